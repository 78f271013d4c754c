/*
 * Turns the settings file's outcomes into plain answers: an absent value reads as nothing, and a
 * failed write returns false after at most one message box.
 */
#include "app/OptionFile.h"

#include <filesystem>
#include <system_error>

#include "gui/model/Dialogs.h"
#include "gui/model/Form.h"

bool TOptionFile::Exists() const {
  // With the error code, a path that cannot be examined counts as absent instead of throwing.
  std::error_code ec;
  return std::filesystem::is_regular_file(FIni.FileName(), ec);
}

std::optional<std::string> TOptionFile::Read(const std::string& ASection, const std::string& AKey) const {
  std::string value = FIni.ReadString(ASection, AKey, option_ini::kMissing);
  if (value.empty() || value == option_ini::kMissing) return std::nullopt;
  return value;
}

bool TOptionFile::Write(const std::string& ASection, const std::string& AKey, const std::string& AValue) {
  try {
    FIni.WriteString(ASection, AKey, AValue);
    return true;
  } catch (const gui::EIniFileException& error) {
    bool first = !FWriteFailed;
    // Set before the box is shown, so a write failing while it is open raises no second one.
    FWriteFailed = true;
    if (first) {
      gui::Application().Dialogs().MessageBox(
          {gui::kMessageCaption, WriteFailureText(error.Message()), gui::TMsgIcon::Warning, gui::TMsgButtons::Ok});
    }
    return false;
  }
}

std::string TOptionFile::WriteFailureText(const std::string& AErrorMessage) {
  return "无法保存设置文件，本次运行的设置不会被保存。\n" + AErrorMessage;
}
