// The main window's settings in "option.ini": the output folder and the skin, the output folder's
// browse and open buttons, the skin chooser and the options dialog's commands.
#include <filesystem>
#include <system_error>

#include "app/MainForm.h"
#include "app/OptionsDialog.h"
#include "app/OutputOptionsFromSettings.h"
#include "platform/Exception.h"

using namespace gui;

bool TForm1::FolderExists(const std::string& AFolder) {
  std::error_code ec;
  return !AFolder.empty() && std::filesystem::is_directory(std::filesystem::path(AFolder), ec);
}

bool TForm1::ForceFolder(const std::string& AFolder) {
  // Only absolute folders: a relative one would land wherever the program happened to be started.
  if (AFolder.empty() || AFolder.front() != '/') return false;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(AFolder), ec);
  return FolderExists(AFolder);
}

void TForm1::UseOutputFolder(const std::string& AFolder, bool AWrite) {
  Video_OutPut_Folder_Edit.SetText(AFolder);
  FileOutPutPath = AFolder;
  if (AWrite) FContext.OptionFile().Write(option_ini::kOutPathSection, option_ini::kOutPathKey, AFolder);
}

void TForm1::Button17Click(TObject*) {
  TOptionFile& ini = FContext.OptionFile();
  if (ini.Exists()) {
    std::optional<std::string> stored = ini.Read(option_ini::kOutPathSection, option_ini::kOutPathKey);
    if (stored && ForceFolder(*stored)) {
      UseOutputFolder(*stored, false);
      return;
    }
  }
  // No file, no value, or a folder that cannot be made: the default folder, made and stored. When even
  // that one cannot be made, its name is kept all the same.
  std::string folder = FContext.Paths().DefaultOutputFolder();
  ForceFolder(folder);
  UseOutputFolder(folder, true);
}

void TForm1::Button16Click(TObject*) {
  if (FolderExists(FileOutPutPath))
    FContext.OptionFile().Write(option_ini::kOutPathSection, option_ini::kOutPathKey, FileOutPutPath);
}

void TForm1::Button3Click(TObject*) {
  TOptionFile& ini = FContext.OptionFile();
  if (!ini.Exists()) {
    ini.Write(option_ini::kSkinSection, option_ini::kSkinKey, "0");  // the designed skin stays
    return;
  }
  if (std::optional<std::string> stored = ini.Read(option_ini::kSkinSection, option_ini::kSkinKey)) {
    try {
      if (bsSkinData1.SetSkinIndex(StrToInt(*stored))) return;
    } catch (const Exception&) {
      // not a number: as a missing value
    }
  }
  // Missing, not a number or no such skin: skin 0, stored as such.
  bsSkinData1.SetSkinIndex(0);
  ini.Write(option_ini::kSkinSection, option_ini::kSkinKey, "0");
}

void TForm1::ReadFilesAtOnce() {
  // "0" (none chosen), a missing value and one outside the box's items leave its first item, "1".
  const std::optional<std::string> stored =
      FContext.OptionFile().Read(option_ini::kOptionsSection, option_ini::kThreadCountKey);
  const int index = stored ? bsSkinComboBox7.IndexOf(*stored) : -1;
  bsSkinComboBox7.SetItemIndex(index >= 0 ? index : 0);
}

void TForm1::bsSkinComboBox7Change(TObject*) {
  // Only a change: the box set from the file at start writes nothing.
  TOptionFile& ini = FContext.OptionFile();
  const std::string count = bsSkinComboBox7.Text();
  if (ini.Read(option_ini::kOptionsSection, option_ini::kThreadCountKey) != count)
    ini.Write(option_ini::kOptionsSection, option_ini::kThreadCountKey, count);
}

void TForm1::Button4Click(TObject*) {
  FContext.OptionFile().Write(option_ini::kSkinSection, option_ini::kSkinKey, std::to_string(bsSkinData1.SkinIndex()));
}

void TForm1::ChooseSkin() {
  bsSelectSkinDialog1.Execute();
  Button4.Click();
}

void TForm1::bsSkinButton9Click(TObject*) { ChooseSkin(); }
void TForm1::N23Click(TObject*) { ChooseSkin(); }

void TForm1::bsSkinButton5Click(TObject*) {
  // The dialog opens at the output folder; its own folder, which the snapshot folder command shares,
  // changes only when the user confirms.
  const std::string confirmedBefore = bsSkinSelectDirectoryDialog2.Directory;
  bsSkinSelectDirectoryDialog2.Directory = FileOutPutPath;
  if (!bsSkinSelectDirectoryDialog2.Execute()) {  // cancelled: the output folder stays
    bsSkinSelectDirectoryDialog2.Directory = confirmedBefore;
    return;
  }
  const std::string folder = bsSkinSelectDirectoryDialog2.Directory;
  if (!FolderExists(folder)) return;
  Video_OutPut_Folder_Edit.SetText(folder);
  FileOutPutPath = folder;
  Button16.Click();
  lvFiles.SetFocus();
}

void TForm1::bsSkinButton6Click(TObject*) {
  Button20.Click();
  lvFiles.SetFocus();
}

void TForm1::Button20Click(TObject*) { FContext.OpenDocument(Video_OutPut_Folder_Edit.Text()); }

void TForm1::Video_OutPut_Folder_EditClick(TObject*) { lvFiles.SetFocus(); }

void TForm1::ShowOptionsDialog() {
  if (FOptionsDialog) FOptionsDialog->ShowModal();
}

void TForm1::bsSkinButton1Click(TObject*) { ShowOptionsDialog(); }
void TForm1::bsSkinButton19Click(TObject*) { ShowOptionsDialog(); }
void TForm1::Button26Click(TObject*) { ShowOptionsDialog(); }
void TForm1::N24Click(TObject*) { ShowOptionsDialog(); }
