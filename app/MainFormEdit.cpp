// Editing the conversion list: the row selection that brings the catalogue to a row's stored choices,
// removing the selected row and clearing the list.
// Main thread only.
#include <filesystem>
#include <string_view>

#include "app/FileRows.h"
#include "app/MainForm.h"
#include "app/OutputOptionsFromSettings.h"
#include "catalogue/FormatCatalogue.h"
#include "catalogue/ParameterChoices.h"
#include "catalogue/ParameterTexts.h"
#include "platform/Exception.h"

using namespace gui;

void TForm1::lvFilesSelectItem(TObject*, TListItem*, bool) {
  // Another row selected while the rename box is open finishes the rename as leaving the box does (the
  // selection by code or keys leaves the box nothing to do first): a name goes to the box's row, an
  // empty one keeps the box over that row.
  if (edt.Visible() && lvFiles.Selected() && lvFiles.Selected() != FRenameRow) FinishRename();
  // The handler also runs for the row losing the selection; it works on the current row only. Any
  // failure (no row selected, a row without codes) ends it silently.
  try {
    TListItem* row = lvFiles.Selected();
    if (!row) return;
    const int code = StrToInt(row->SubItem(file_row::siSelectionCode));
    const std::string indexText = row->SubItem(file_row::siParameterIndex);
    const int menuIndex = code / 100 - 1;
    const int formatIndex = code - 100 * (code / 100);
    int indexes[6];
    for (int i = 0; i < 6; ++i) {
      if (indexText.size() < static_cast<std::size_t>(2 * i + 2)) return;
      indexes[i] = StrToInt(indexText.substr(static_cast<std::size_t>(2 * i), 2));
    }

    // The passage through format 0 and back to the row's format keeps the row's output name.
    struct TShowingRowChoices {
      bool& Flag;
      bool Before = Flag;
      ~TShowingRowChoices() { Flag = Before; }
    } showing{FShowingRowChoices};
    FShowingRowChoices = true;
    bsSkinImagesMenu1.SetItemIndex(menuIndex);  // written directly: no change event
    Button30.Click();                           // its formats; format 0 applied to the row
    bsSkinMenuSpeedButton2.Repaint();
    bsSkinOfficeComboBox1.SetItemIndex(formatIndex);  // the row's preset, applied to the row
    TComboBox* combos[6] = {&bsSkinComboBox1, &bsSkinComboBox2, &bsSkinComboBox3,
                            &bsSkinComboBox4, &bsSkinComboBox9, &bsSkinComboBox10};
    for (int i = 0; i < 6; ++i) combos[i]->SetItemIndex(indexes[i]);  // a changed shown text writes the row
    // A combo whose stored item reads as the default item ran nothing: the row takes every position
    // and value the combos now show, so that a second selection finds the same.
    if (catalogue::FindPresetChoices(ChosenPresetCode())) WriteParamCombosIntoRow(*row);

    bsSkinSlider1.SetValue(0);
    if (TListItem* current = lvFiles.Selected()) T_Movie_PLayer_FileName = current->Caption();
    Button31.Click();  // opens the file in the player panel
  } catch (const std::exception&) {
  }
}

const char* TForm1::NothingToRemoveText() { return "请先选择您需要删除的项目！"; }
const char* TForm1::NothingToRenameText() { return "请先选中您需要重命名的项目！"; }

void TForm1::btnRemoveClick(TObject*) {
  TListItem* selected = lvFiles.Selected();
  if (!selected) {
    InfoBox(NothingToRemoveText());
    return;
  }
  const int r = selected->Index();
  const int n = StrToInt(selected->SubItem(file_row::siTaskNumber));
  if (selected == FRenameRow) EndRename();  // the box would lie over a row that is gone
  Quellin->RemoveTask(n - 1);
  lvFiles.Delete(r);
  PlaceRenameBox();  // the rows below moved up
  FSlots->MarkDeleted(r);
  for (int i = 0; i < lvFiles.Count(); ++i) {
    TListItem& row = lvFiles.Item(i);
    const int number = StrToInt(row.SubItem(file_row::siTaskNumber));
    if (number > n) row.SetSubItem(file_row::siTaskNumber, std::to_string(number - 1));
  }
  const bool rowsLeft = lvFiles.Count() > 0;
  for (TCommandGroup group : {TCommandGroup::Remove, TCommandGroup::Rename, TCommandGroup::Clear, TCommandGroup::Start})
    SetGroupEnabled(group, rowsLeft);
  lvFiles.SetFocus();
  if (rowsLeft) {
    lvFiles.SetItemIndex(0);
    lvFiles.SetFocus();
  } else {
    bsSkinPanel5.Show();
    StopPlayerPanel();
  }
}

void TForm1::btnClearClick(TObject*) {
  Quellin->ClearTasks();
  FTaskRows.clear();
  EndRename();
  lvFiles.Clear();
  SetGroupEnabled(TCommandGroup::Add, true);
  for (TCommandGroup group : {TCommandGroup::Remove, TCommandGroup::Rename, TCommandGroup::Clear, TCommandGroup::Start})
    SetGroupEnabled(group, false);
  Button15.Click();
  bsSkinPanel5.Show();
  StopPlayerPanel();
}

void TForm1::MoveSelectedRow(int ADelta) {
  TListItem* selected = lvFiles.Selected();
  if (!selected) return;
  const int from = selected->Index();
  const int to = from + ADelta;
  if (to < 0 || to >= lvFiles.Count()) return;
  // A name typed in the rename box goes with its file: the rename finishes before the rows swap, as
  // leaving the box finishes it (the move commands take no focus from the box).
  FinishRename();
  lvFiles.BeginUpdate();
  TListItem& temporary = lvFiles.Add();
  temporary.Assign(lvFiles.Item(from));
  lvFiles.Item(from).Assign(lvFiles.Item(to));
  lvFiles.Item(to).Assign(temporary);
  // The tasks of a batch follow their files: progress, the end and a failure go to the file's new row.
  for (int& row : FTaskRows) {
    if (row == from) row = to;
    else if (row == to) row = from;
  }
  // A rename box left open (an empty name) follows its file too.
  if (FRenameRow == &lvFiles.Item(from)) FRenameRow = &lvFiles.Item(to);
  else if (FRenameRow == &lvFiles.Item(to)) FRenameRow = &lvFiles.Item(from);
  PlaceRenameBox();
  lvFiles.SetItemIndex(to);  // the row selection runs for the moved file
  lvFiles.SetFocus();
  lvFiles.Delete(lvFiles.Count() - 1);
  lvFiles.EndUpdate();
}

void TForm1::bsSkinButton3Click(TObject*) { MoveSelectedRow(-1); }
void TForm1::bsSkinSpeedButton4Click(TObject*) { MoveSelectedRow(-1); }
void TForm1::bsSkinButton4Click(TObject*) { MoveSelectedRow(1); }
void TForm1::bsSkinSpeedButton3Click(TObject*) { MoveSelectedRow(1); }

void TForm1::StartRename(bool AAskWhenNoRow) {
  TListItem* row = lvFiles.Selected();
  if (!row) {
    if (AAskWhenNoRow) InfoBox(NothingToRenameText());
    return;
  }
  // The rename commands are off during a batch, the double click is not: a row of the batch keeps the
  // name of the file its task writes.
  if (SelectedRowInRun()) {
    InfoBox(RowInRunText());
    return;
  }
  FRenameRow = row;
  PlaceRenameBox();
  edt.SetText(std::filesystem::path(row->SubItem(file_row::siOutputName)).stem().string());
  edt.Show();
  edt.SetFocus();
}

void TForm1::PlaceRenameBox() {
  const int index = lvFiles.IndexOf(FRenameRow);
  if (index < 0) return;
  // The box goes inside the list, over the output column of its row.
  edt.SetParent(&lvFiles);
  const int left = lvFiles.Column(0).Width + lvFiles.Left() + lvFiles.Column(1).Width + lvFiles.Column(2).Width + 2;
  edt.SetBounds(left, lvFiles.Item(index).Top(), lvFiles.Column(3).Width, edt.Height());
}

void TForm1::FinishRename() {
  if (edt.Visible()) edtExit(&edt);
}

void TForm1::EndRename() {
  FRenameRow = nullptr;
  edt.Hide();
}

std::string TForm1::RenameExtension(const TListItem& ARow) const {
  // The selected row's format is the one the format combo shows; another row's is its stored choice
  // (the rename box can be left after the selection went to another row).
  if (lvFiles.Selected() != &ARow) {
    try {
      const catalogue::TSelection choice =
          catalogue::DecodeSelectionCode(StrToInt(ARow.SubItem(file_row::siSelectionCode)));
      if (const catalogue::TFormatItem* format =
              catalogue::FindFormat(catalogue::PresetCodeOfMenu(choice.MenuIndex, choice.FormatIndex)))
        return catalogue::OutputExtensionOfCaption(format->Caption);
    } catch (const std::exception&) {
    }
  }
  return catalogue::OutputExtensionOfCaption(bsSkinOfficeComboBox1.ShownText());
}

void TForm1::bsSkinButton21Click(TObject*) { StartRename(true); }
void TForm1::bsSkinSpeedButton5Click(TObject*) { StartRename(true); }
void TForm1::N26Click(TObject*) { StartRename(true); }
void TForm1::lvFilesDblClick(TObject*) { StartRename(false); }

void TForm1::edtExit(TObject*) {
  if (!edt.Visible()) return;
  if (edt.Text().empty()) return;  // the name stays, and so does the box
  // The name goes to the row the rename started on, also when the selection went meanwhile (a click
  // beside the rows, another row), as long as that row is still in the list.
  const int renamed = lvFiles.IndexOf(FRenameRow);
  TListItem* row = renamed >= 0 ? &lvFiles.Item(renamed) : nullptr;
  EndRename();
  if (!row) return;
  // The file of a row of the running batch is named already (Start ends an open rename first).
  if (RowInRun(row)) {
    InfoBox(RowInRunText());
    return;
  }
  const std::string ext = RenameExtension(*row);
  // A rename names a file in the output folder, never a folder: a name with a folder part would write
  // wherever it leads.
  if (edt.Text().find('/') != std::string::npos) {
    InfoBox(OutputNameHasFolderText());
    return;
  }
  const std::string folder = Video_OutPut_Folder_Edit.Text();
  std::string name = edt.Text() + ext;
  // A name the file system cannot take would only fail when its batch starts.
  if (!catalogue::OutputNameFits(folder, name)) {
    InfoBox(OutputNameTooLongText(catalogue::OutputNameLimit(folder)));
    return;
  }
  // The name stays as it was when the new one would write over an input or another row's output.
  if (IsListedInput(catalogue::JoinOutputPath(folder, name))) {
    InfoBox(OutputIsInputText());
    return;
  }
  if (RowOutputNames(row).contains(name)) {
    InfoBox(OutputNameUsedText());
    return;
  }
  // Under "自动重命名" an existing file is never written over: the name becomes the next free one.
  if (OutputCollisionPolicy() == catalogue::TCollisionPolicy::Rename)
    name = catalogue::ResolveOutputName(folder, name, catalogue::TCollisionPolicy::Rename,
                                        OutputNamesTaken(row->Caption(), row));
  row->SetSubItem(file_row::siOutputName, name);
  const int slot = row->Index();
  if (slot < kSlotCount) OO1[static_cast<std::size_t>(slot)].FileName = folder + "/" + name;
}
