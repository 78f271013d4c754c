// Editing the conversion list: the row selection that brings the catalogue to a row's stored choices,
// removing the selected row and clearing the list.
// Main thread only.
#include <string_view>

#include "app/FileRows.h"
#include "app/MainForm.h"
#include "app/OutputOptionsFromSettings.h"
#include "catalogue/FormatCatalogue.h"
#include "catalogue/ParameterTexts.h"
#include "platform/Exception.h"

using namespace gui;

void TForm1::lvFilesSelectItem(TObject*, TListItem*, bool) {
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

    bsSkinImagesMenu1.SetItemIndex(menuIndex);  // written directly: no change event
    Button30.Click();                           // its formats; format 0 applied to the row
    bsSkinMenuSpeedButton2.Repaint();
    bsSkinOfficeComboBox1.SetItemIndex(formatIndex);  // the row's preset, applied to the row
    TComboBox* combos[6] = {&bsSkinComboBox1, &bsSkinComboBox2, &bsSkinComboBox3,
                            &bsSkinComboBox4, &bsSkinComboBox9, &bsSkinComboBox10};
    for (int i = 0; i < 6; ++i) combos[i]->SetItemIndex(indexes[i]);  // a changed shown text writes the row

    bsSkinSlider1.SetValue(0);
    if (TListItem* current = lvFiles.Selected()) T_Movie_PLayer_FileName = current->Caption();
    Button31.Click();  // opens the file in the player panel
  } catch (const std::exception&) {
  }
}

void TForm1::btnRemoveClick(TObject*) {
  TListItem* selected = lvFiles.Selected();
  if (!selected) {
    InfoBox("请先选择您需要删除的项目！");
    return;
  }
  const int r = selected->Index();
  const int n = StrToInt(selected->SubItem(file_row::siTaskNumber));
  Quellin->RemoveTask(n - 1);
  lvFiles.Delete(r);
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
    bsSkinSlider1.SetValue(0);
  }
}

void TForm1::btnClearClick(TObject*) {
  Quellin->ClearTasks();
  lvFiles.Clear();
  SetGroupEnabled(TCommandGroup::Add, true);
  for (TCommandGroup group : {TCommandGroup::Remove, TCommandGroup::Rename, TCommandGroup::Clear, TCommandGroup::Start})
    SetGroupEnabled(group, false);
  Button15.Click();
  bsSkinPanel5.Show();
  bsSkinSlider1.SetValue(0);
}
