#include "catalogue/OutputFileName.h"

#include <unistd.h>

#include <climits>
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

// ABase + ATail, ABase cut at a character boundary so that the whole stays within ALimit bytes (the cut
// base may become empty when the tail alone fills the limit).
std::string FittedName(std::string_view ABase, std::string_view ATail, std::size_t ALimit) {
  std::size_t keep = ABase.size();
  if (keep + ATail.size() > ALimit) {
    keep = ALimit > ATail.size() ? ALimit - ATail.size() : 0;
    // Back to the first byte of a character: UTF-8 continuation bytes are 10xxxxxx.
    while (keep > 0 && keep < ABase.size() && (static_cast<unsigned char>(ABase[keep]) & 0xC0) == 0x80) --keep;
  }
  return std::string(ABase.substr(0, keep)) + std::string(ATail);
}

// ABase + "_" + AN + AExt, fitted to ALimit bytes.
std::string NumberedName(std::string_view ABase, unsigned long long AN, std::string_view AExt, std::size_t ALimit) {
  return FittedName(ABase, "_" + std::to_string(AN) + std::string(AExt), ALimit);
}

}  // namespace

std::size_t OutputNameLimit(std::string_view AFolder) {
  const std::string folder = AFolder.empty() ? std::string(".") : std::string(AFolder);
  const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  return limit > 0 ? static_cast<std::size_t>(limit) : static_cast<std::size_t>(NAME_MAX);
}

bool OutputNameFits(std::string_view AFolder, std::string_view AName) {
  return AName.size() <= OutputNameLimit(AFolder);
}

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
  const std::string requested = FileNamePart(AName);
  if (requested.empty()) return requested;
  std::string_view base, ext;
  SplitExtension(requested, base, ext);
  const std::size_t limit = OutputNameLimit(AFolder);
  // A name the file system cannot hold (a long input name with a longer extension) loses whole
  // characters from the end of its base, as a numbered name does.
  const std::string name = FittedName(base, ext, limit);
  if (!NameTaken(AFolder, name, APolicy, AUsedNames)) return name;
  for (unsigned long long n = 1;; ++n) {
    const std::string candidate = NumberedName(base, n, ext, limit);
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
