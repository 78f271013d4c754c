// Output names that would destroy a file the batch needs: an output that is an input of the list (its
// own row's or another's), and two rows writing one file. The add and a format change avoid such names
// (OutputNamesTaken), a rename to one is refused, and Start refuses a list that holds one however it
// came about (another output folder chosen since, links in the folder).
// Main thread only.
#include <algorithm>
#include <map>

#include "Src/MyUtils.h"
#include "app/FileRows.h"
#include "app/MainForm.h"
#include "catalogue/OutputFileName.h"

using namespace gui;

const char* TForm1::OutputIsInputText() {
  return "输出文件不能是转换列表中的输入文件，否则输入文件会被覆盖！请换一个名称。";
}
const char* TForm1::OutputNameUsedText() { return "列表中的其他文件已使用该输出文件名！请换一个名称。"; }
const char* TForm1::OutputConflictsText() {
  return "下列文件的输出文件是转换列表中的输入文件，或与列表中其他文件的输出文件相同，转换没有开始。"
         "请重命名输出文件或更换输出目录：";
}

const char* TForm1::OutputNameHasFolderText() {
  return "输出文件名不能包含文件夹（“/”），文件只能写在输出目录中！请换一个名称。";
}

std::string TForm1::OutputNameTooLongText(std::size_t ALimit) {
  return "文件名太长！输出文件名（含扩展名）最多只能有" + std::to_string(ALimit) +
         "个字节（一个汉字占3个字节）。请换一个较短的名称。";
}

const char* TForm1::RowInRunText() {
  return "该文件正在转换中，不能更改它的输出格式和文件名！请等转换结束或停止转换后再更改。";
}

bool TForm1::IsListedInput(const std::string& AFileName) const {
  for (int r = 0; r < lvFiles.Count(); ++r)
    if (SameFile(AFileName, lvFiles.Item(r).Caption())) return true;
  return false;
}

catalogue::TUsedNames TForm1::OutputNamesTaken(const std::string& AInputFile, const TListItem* AExcept) const {
  catalogue::TUsedNames names = RowOutputNames(AExcept);
  const std::string folder = Video_OutPut_Folder_Edit.Text();
  auto takeInputName = [&](const std::string& AInput) {
    const std::string name = catalogue::FileNamePart(AInput);
    const std::string inFolder = catalogue::JoinOutputPath(folder, name);
    if (!name.empty() && catalogue::OutputFileExists(inFolder) && SameFile(inFolder, AInput)) names.insert(name);
  };
  takeInputName(AInputFile);
  for (int r = 0; r < lvFiles.Count(); ++r) takeInputName(lvFiles.Item(r).Caption());
  return names;
}

bool TForm1::RowOutputsCanBeWritten() {
  std::map<std::string, int> inputs;  // file identity of every row's input
  for (int r = 0; r < lvFiles.Count(); ++r) inputs.emplace(FileIdentity(lvFiles.Item(r).Caption()), r);
  std::string conflicts;
  std::map<std::string, int> outputs;  // file identity of each output met so far
  for (int r = 0; r < lvFiles.Count(); ++r) {
    const TListItem& row = lvFiles.Item(r);
    const std::string name = row.SubItemCount() > file_row::siOutputName ? row.SubItem(file_row::siOutputName) : "";
    if (name.empty()) continue;
    const std::string output = catalogue::JoinOutputPath(FileOutPutPath, name);
    const std::string identity = FileIdentity(output);
    if (!outputs.emplace(identity, r).second || inputs.contains(identity))
      conflicts += "\n" + row.Caption() + " → " + output;
  }
  if (conflicts.empty()) return true;
  InfoBox(OutputConflictsText() + conflicts);
  return false;
}

void TForm1::RenameRowsOntoExistingFiles() {
  if (OutputCollisionPolicy() != catalogue::TCollisionPolicy::Rename) return;
  for (int r = 0; r < lvFiles.Count(); ++r) {
    TListItem& row = lvFiles.Item(r);
    if (row.SubItemCount() <= file_row::siOutputName) continue;
    const std::string name = row.SubItem(file_row::siOutputName);
    if (name.empty() || !catalogue::OutputFileExists(catalogue::JoinOutputPath(FileOutPutPath, name))) continue;
    const std::string freeName = catalogue::ResolveOutputName(FileOutPutPath, name, catalogue::TCollisionPolicy::Rename,
                                                              OutputNamesTaken(row.Caption(), &row));
    mmoLog.AddLine("***Output exists: " + name + " -> " + freeName);
    row.SetSubItem(file_row::siOutputName, freeName);
  }
}

TNextOutputName TForm1::NextFreeOutputName() const {
  if (OutputCollisionPolicy() != catalogue::TCollisionPolicy::Rename) return {};
  // The names the rows and their inputs hold at Start; the tasks' own new files are on the disk.
  return [folder = FileOutPutPath, used = OutputNamesTaken("", nullptr)](const std::string& ARequested,
                                                                         const std::vector<std::string>& ATaken) {
    catalogue::TUsedNames names = used;
    for (const std::string& taken : ATaken) names.insert(catalogue::FileNamePart(taken));
    return catalogue::JoinOutputPath(
        folder, catalogue::ResolveOutputName(folder, ARequested, catalogue::TCollisionPolicy::Rename, names));
  };
}

void TForm1::QuellinOutputRenamed(TCustomFFmpegVCL*, const TOutputRenamedInfo& AInfo) {
  const std::string oldName = catalogue::FileNamePart(AInfo.OldName);
  const std::string newName = catalogue::FileNamePart(AInfo.NewName);
  mmoLog.AddLine("***Output exists: " + oldName + " -> " + newName);
  const int row = RowOfTask(AInfo.TaskIndex);
  if (row >= 0) lvFiles.Item(row).SetSubItem(file_row::siOutputName, newName);
}

bool TForm1::RowInRun(const TListItem* ARow) const {
  if (!ARow || !FRunActive) return false;
  return std::find(FTaskRows.begin(), FTaskRows.end(), ARow->Index()) != FTaskRows.end();
}

bool TForm1::SelectedRowInRun() const { return RowInRun(lvFiles.Selected()); }
