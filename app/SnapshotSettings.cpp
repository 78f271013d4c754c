#include "app/SnapshotSettings.h"

#include <filesystem>
#include <system_error>

namespace {

bool IsAbsolute(const std::string& AFolder) { return !AFolder.empty() && AFolder.front() == '/'; }

bool MakeFolder(const std::string& AFolder) {
  if (!IsAbsolute(AFolder)) return false;  // a relative folder would depend on the current folder
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(AFolder), ec);
  return std::filesystem::is_directory(std::filesystem::path(AFolder), ec);
}

bool IsPictureType(const std::string& AText) {
  for (const char* type : kSnapshotPictureTypes)
    if (AText == type) return true;
  return false;
}

}  // namespace

std::string ReadSnapshotFolder(TProgramContext& AContext) {
  TOptionFile& ini = AContext.OptionFile();
  std::optional<std::string> stored = ini.Read(option_ini::kSnapShotSection, option_ini::kSnapShotDirKey);
  if (stored && IsAbsolute(*stored)) {
    // The stored folder stays the snapshot folder even when it cannot be made (a drive that is not
    // mounted, no permission): the save into it then fails and says so, and the setting is kept.
    MakeFolder(*stored);
    return *stored;
  }
  std::string folder = AContext.Paths().DefaultSnapshotFolder();
  MakeFolder(folder);
  ini.Write(option_ini::kSnapShotSection, option_ini::kSnapShotDirKey, folder);
  return folder;
}

void WriteSnapshotFolder(TProgramContext& AContext, const std::string& AFolder) {
  AContext.OptionFile().Write(option_ini::kSnapShotSection, option_ini::kSnapShotDirKey, AFolder);
}

std::string ReadSnapshotPicture(TProgramContext& AContext) {
  TOptionFile& ini = AContext.OptionFile();
  std::optional<std::string> stored = ini.Read(option_ini::kSnapShotSection, option_ini::kSnapShotPictureKey);
  if (stored && IsPictureType(*stored)) return *stored;
  ini.Write(option_ini::kSnapShotSection, option_ini::kSnapShotPictureKey, "BMP");
  return "BMP";
}

std::string StoredSnapshotPicture(TProgramContext& AContext) {
  std::optional<std::string> stored =
      AContext.OptionFile().Read(option_ini::kSnapShotSection, option_ini::kSnapShotPictureKey);
  return stored && IsPictureType(*stored) ? *stored : "BMP";
}

void WriteSnapshotPicture(TProgramContext& AContext, const std::string& APicture) {
  AContext.OptionFile().Write(option_ini::kSnapShotSection, option_ini::kSnapShotPictureKey,
                              IsPictureType(APicture) ? APicture : "BMP");
}
