// The settings file "option.ini": every value is a text; a value that is missing, empty or "Error"
// counts as missing (the reads pass "Error" as their default).
//
// A write that cannot be done (a read-only program folder, a full disk) is reported to the user once,
// in a message box, the first time it happens; later failures are silent. The caller keeps its setting
// in memory and goes on either way.
//
// Threads: main thread only (the report is a message box).
#pragma once

#include <optional>
#include <string>

#include "gui/IniFile.h"

namespace option_ini {

inline constexpr const char* kOutPathSection = "OutPath";
inline constexpr const char* kOutPathKey = "OutPath";
inline constexpr const char* kSkinSection = "Skin";
inline constexpr const char* kSkinKey = "SetSkin";
inline constexpr const char* kSnapShotSection = "SnapShot";
inline constexpr const char* kSnapShotDirKey = "Dir";
inline constexpr const char* kSnapShotPictureKey = "Picture";
inline constexpr const char* kOptionsSection = "Options";
inline constexpr const char* kThreadCountKey = "Thread_Count";
inline constexpr const char* kAfterDoneKey = "After_Done";
inline constexpr const char* kShowPreviewKey = "Show_Preview";
inline constexpr const char* kThreadPriorityKey = "Thread_Priority";
inline constexpr const char* kOverwriteFileKey = "Overwrite_File";

// The default every read passes.
inline constexpr const char* kMissing = "Error";

}  // namespace option_ini

class TOptionFile {
public:
  explicit TOptionFile(std::string AFileName) : FIni(std::move(AFileName)) {}

  const std::string& FileName() const { return FIni.FileName(); }
  // True when the file exists (as a file).
  bool Exists() const;

  // The stored text, or nothing when it is missing, empty or "Error".
  std::optional<std::string> Read(const std::string& ASection, const std::string& AKey) const;
  // Writes the text; false when the file could not be written (reported once, see above).
  bool Write(const std::string& ASection, const std::string& AKey, const std::string& AValue);

  // True once a write has failed.
  bool WriteFailed() const { return FWriteFailed; }

  // The text of the report shown for a failed write (the file's error message included).
  static std::string WriteFailureText(const std::string& AErrorMessage);

private:
  gui::TIniFile FIni;
  bool FWriteFailed = false;
};
