#include "catalogue/OutputFileName.h"

#include <filesystem>
#include <system_error>

namespace catalogue {

namespace {

// Splits a file-name part into base and extension at its last '.'.
void SplitExtension(std::string_view AName, std::string_view& ABase, std::string_view& AExt) {
  const std::size_t dot = AName.rfind('.');
  if (dot == std::string_view::npos) {
    ABase = AName;
    AExt = {};
  } else {
    ABase = AName.substr(0, dot);
    AExt = AName.substr(dot);
  }
}

// Overwriting is the user's choice for files that exist; a name another row uses is never free.
bool NameTaken(std::string_view AFolder, const std::string& AName, TCollisionPolicy APolicy,
               const TUsedNames& AUsedNames) {
  if (AUsedNames.contains(AName)) return true;
  return APolicy == TCollisionPolicy::Rename && OutputFileExists(JoinOutputPath(AFolder, AName));
}

}  // namespace

std::string FileNamePart(std::string_view APath) {
  const std::size_t slash = APath.rfind('/');
  return std::string(slash == std::string_view::npos ? APath : APath.substr(slash + 1));
}

std::string ChangeFileExt(std::string_view AFileName, std::string_view AExt) {
  const std::string name = FileNamePart(AFileName);
  std::string_view base, ext;
  SplitExtension(name, base, ext);
  std::string result(base);
  result += AExt;
  return result;
}

std::string JoinOutputPath(std::string_view AFolder, std::string_view AName) {
  std::string path(AFolder);
  if (path.empty() || path.back() != '/') path += '/';
  path += AName;
  return path;
}

bool OutputFileExists(const std::string& APath) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(APath, error);
  return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

std::string ResolveOutputName(std::string_view AFolder, std::string_view AName, TCollisionPolicy APolicy,
                              const TUsedNames& AUsedNames) {
  std::string name = FileNamePart(AName);
  if (name.empty() || !NameTaken(AFolder, name, APolicy, AUsedNames)) return name;
  std::string_view base, ext;
  SplitExtension(name, base, ext);
  for (unsigned long long n = 1;; ++n) {
    std::string candidate(base);
    candidate += '_';
    candidate += std::to_string(n);
    candidate += ext;
    if (!NameTaken(AFolder, candidate, APolicy, AUsedNames)) return candidate;
  }
}

std::string OutputPathForInput(std::string_view AFolder, std::string_view AInputFileName, std::string_view AExt,
                               TCollisionPolicy APolicy, const TUsedNames& AUsedNames) {
  return JoinOutputPath(AFolder, ResolveOutputName(AFolder, ChangeFileExt(AInputFileName, AExt), APolicy, AUsedNames));
}

std::string OutputNameForFormatChange(std::string_view AFolder, std::string_view ARowOutputName,
                                      std::string_view AExt, TCollisionPolicy APolicy,
                                      const TUsedNames& AUsedNames) {
  return ResolveOutputName(AFolder, ChangeFileExt(ARowOutputName, AExt), APolicy, AUsedNames);
}

}  // namespace catalogue
