// The main window's side of the format catalogue: the category menu, the format list of the chosen
// category, the chosen preset's defaults and parameter combos, the selected row that follows them, and
// the current output settings.
//
// The cascade of a format change (every write of the format combo's item index, by code or by the user):
//   Button33  refills the six parameter combos; each combo whose shown text changes runs its change
//             handler, which with a row selected writes the combo's position and value into the row;
//   then, with a row selected only:
//   Button32  writes the preset's defaults into the current output settings and the row's sub-items
//             10 to 23, the row's sub-items 15 to 20 with the values the six combos show;
//   Button13  reads the six combos into the current output settings;
//   the row's output name takes the format's extension (under the collision rule; not while the row
//   selection brings back the row's own format) and its selection code is rewritten.
// Main thread only.
#include <array>

#include "app/FileRows.h"
#include "app/MainForm.h"
#include "app/OutputOptionsFromSettings.h"
#include "catalogue/FormatCatalogue.h"
#include "catalogue/ParameterTexts.h"
#include "catalogue/PresetDefaults.h"

using namespace gui;
using catalogue::TParamCombo;

void TForm1::WireCatalogueEvents() {
  Button11.OnClick = [this](TObject* ASender) { Button11Click(ASender); };
  Button13.OnClick = [this](TObject* ASender) { Button13Click(ASender); };
  Button32.OnClick = [this](TObject* ASender) { Button32Click(ASender); };
  Button33.OnClick = [this](TObject* ASender) { Button33Click(ASender); };
  bsSkinComboBox1.OnChange = [this](TObject* ASender) { bsSkinComboBox1Change(ASender); };
  bsSkinComboBox2.OnChange = [this](TObject* ASender) { bsSkinComboBox2Change(ASender); };
  bsSkinComboBox3.OnChange = [this](TObject* ASender) { bsSkinComboBox3Change(ASender); };
  bsSkinComboBox4.OnChange = [this](TObject* ASender) { bsSkinComboBox4Change(ASender); };
  bsSkinComboBox9.OnChange = [this](TObject* ASender) { bsSkinComboBox9Change(ASender); };
  bsSkinComboBox10.OnChange = [this](TObject* ASender) { bsSkinComboBox10Change(ASender); };
}

void TForm1::FillCategoryMenu() {
  bsPngImageList4.Clear();
  for (int id = 0; id < catalogue::CategoryCount; ++id)
    bsPngImageList4.Add(std::string(app_pictures::kCategoryPrefix) + std::to_string(id));
  bsSkinImagesMenu1.ClearItems();
  for (const catalogue::TCategoryMenuItem& item : catalogue::CategoryMenu()) {
    std::string caption(item.Caption);
    bsSkinImagesMenu1.AddItem({caption, item.CategoryId, caption});
  }
  bsSkinImagesMenu1.SetImages(&bsPngImageList4);
  bsSkinImagesMenu1.ColumnsCount = 3;
  bsSkinImagesMenu1.ShowHints = true;
}

void TForm1::Button30Click(TObject*) {
  bsSkinOfficeComboBox1.ClearItems();
  bsSkinOfficeComboBox1.Repaint();
  int categoryId = catalogue::CategoryIdOfMenuIndex(bsSkinImagesMenu1.ItemIndex());
  for (const catalogue::TFormatItem& format : catalogue::FormatList(categoryId)) {
    TOfficeItem item;
    item.Caption = std::string(format.Caption);
    item.ImageIndex = format.ImageIndex;
    bsSkinOfficeComboBox1.AddItem(std::move(item));
  }
  bsSkinOfficeComboBox1.Repaint();
  bsSkinOfficeComboBox1.SetItemIndex(0);  // raises the change event, also when it was 0 already
}

void TForm1::bsSkinImagesMenu1Change(TObject*) {
  // The format combo and the parameter combos are off during a batch; the category menu is not, and its
  // format 0 would go to the selected row while the row's task writes the file of its old format.
  if (SelectedRowInRun()) {
    const int code = StrToInt(lvFiles.Selected()->SubItem(file_row::siSelectionCode));
    bsSkinImagesMenu1.SetItemIndex(catalogue::DecodeSelectionCode(code).MenuIndex);  // back, no change event
    bsSkinMenuSpeedButton2.Repaint();
    InfoBox(RowInRunText());
    return;
  }
  Button30.Click();
}

void TForm1::bsSkinOfficeComboBox1Change(TObject*) {
  Button33.Click();
  const std::string ext = catalogue::OutputExtensionOfCaption(bsSkinOfficeComboBox1.ShownText());
  TListItem* row = lvFiles.Selected();
  if (!row) return;
  Button32.Click();
  Button13.Click();

  // The new extension may name a file that exists already, another row's output or an input of the list:
  // the collision rule applies to it as to a new file. A name that the extension leaves as it was is
  // kept, and so is the name of a row whose choices the selection only brings back (its name belongs to
  // its own format).
  const std::string oldName = row->SubItem(file_row::siOutputName);
  const std::string newName = catalogue::ChangeFileExt(oldName, ext);
  if (newName != oldName && !FShowingRowChoices)
    row->SetSubItem(file_row::siOutputName,
                    catalogue::OutputNameForFormatChange(Video_OutPut_Folder_Edit.Text(), oldName, ext,
                                                         OutputCollisionPolicy(),
                                                         OutputNamesTaken(row->Caption(), row)));
  row->SetSubItem(file_row::siSelectionCode,
                  std::to_string(catalogue::SelectionCode(bsSkinImagesMenu1.ItemIndex(),
                                                          bsSkinOfficeComboBox1.ItemIndex())));
  lvFiles.SetFocus();
}

int TForm1::ChosenPresetCode() const {
  return catalogue::PresetCodeOfMenu(bsSkinImagesMenu1.ItemIndex(), bsSkinOfficeComboBox1.ItemIndex());
}

catalogue::TCollisionPolicy TForm1::OutputCollisionPolicy() const {
  return bsSkinComboBox6.ItemIndex() == static_cast<int>(catalogue::TCollisionPolicy::Rename)
             ? catalogue::TCollisionPolicy::Rename
             : catalogue::TCollisionPolicy::Overwrite;
}

catalogue::TUsedNames TForm1::RowOutputNames(const TListItem* AExcept) const {
  catalogue::TUsedNames names;
  for (int r = 0; r < lvFiles.Count(); ++r) {
    const TListItem& row = lvFiles.Item(r);
    if (&row == AExcept || row.SubItemCount() <= file_row::siOutputName) continue;
    const std::string& name = row.SubItem(file_row::siOutputName);
    if (!name.empty()) names.insert(name);
  }
  return names;
}

void TForm1::Button32Click(TObject*) {
  Button6.Click();
  const int code = ChosenPresetCode();
  All_Trant_Number = code;
  // The output path takes the extension the format's caption shows, as a row switched to the format does.
  catalogue::ApplyPresetToNewFile(code, Video_OutPut_Folder_Edit.Text(), OutputCollisionPolicy(),
                                  OutputNamesTaken(VideoSettings.Video_AddFileName, nullptr), VideoSettings);

  if (TListItem* row = lvFiles.Selected()) {
    const std::array<std::string, 14> texts = catalogue::RowSettingsTexts(VideoSettings);
    for (std::size_t i = 0; i < texts.size(); ++i)
      row->SetSubItem(catalogue::FirstSettingsSubItem + static_cast<int>(i), texts[i]);
    if (catalogue::FindPresetChoices(code)) WriteParamCombosIntoRow(*row);
  }
}

void TForm1::WriteParamCombosIntoRow(TListItem& ARow) {
  // A default item's value can differ from the preset's own value of the field (preset 100 keeps
  // 816000 bit/s while its video bitrate combo shows "900 kbps"); a disc preset's default item still
  // stands for the target. Read on a copy: the current output settings take the combos in Button13.
  TCurrentOutputSettings shown = VideoSettings;
  std::string indexes = ARow.SubItem(file_row::siParameterIndex);
  for (TParamCombo combo : catalogue::ReadOrder) {
    const int index = ParamCombo(combo).ItemIndex();
    if (index < 0) continue;
    indexes = catalogue::ReplaceParamIndex(indexes, combo, index);
    ARow.SetSubItem(catalogue::RowSubItemOf(combo), ApplyParamCombo(combo, catalogue::TAutoSampleRate::Empty, shown));
  }
  ARow.SetSubItem(file_row::siParameterIndex, indexes);
}

TComboBox& TForm1::ParamCombo(TParamCombo ACombo) {
  return catalogue::OfCombo(ACombo, bsSkinComboBox1, bsSkinComboBox2, bsSkinComboBox9, bsSkinComboBox3,
                            bsSkinComboBox10, bsSkinComboBox4);
}

void TForm1::Button33Click(TObject*) {
  std::array<TComboBox*, 6> combos = {&bsSkinComboBox1, &bsSkinComboBox2, &bsSkinComboBox3,
                                      &bsSkinComboBox4, &bsSkinComboBox9, &bsSkinComboBox10};
  for (TComboBox* combo : combos) combo->ClearItems();  // the shown texts stay

  const int code = ChosenPresetCode();
  All_Trant_Number = code;
  VideoSettings.Video_DisableVideo = false;
  if (const catalogue::TPresetChoices* choices = catalogue::FindPresetChoices(code)) {
    for (TParamCombo which : catalogue::FillOrder) {
      const catalogue::TChoice& choice = choices->Of(which);
      TComboBox& combo = ParamCombo(which);
      for (std::string_view item : choice.Items().Items) combo.AddItem(std::string(item));
      combo.SetItemIndex(choice.DefaultIndex);  // runs the change handler when the shown text changes
    }
  }
  EnableParamCombos();
}

void TForm1::EnableParamCombos() {
  const catalogue::TPresetChoices* choices = catalogue::FindPresetChoices(ChosenPresetCode());
  const bool on = FOptionControlsOn && !SelectedRowInRun();
  const bool videoOn = on && !(choices && choices->VideoOff);
  for (TComboBox* combo : {&bsSkinComboBox1, &bsSkinComboBox2, &bsSkinComboBox4, &bsSkinComboBox9})
    combo->SetEnabled(videoOn);
  for (TComboBox* combo : {&bsSkinComboBox3, &bsSkinComboBox10}) combo->SetEnabled(on);
}

// A disc preset's combo left on its default item keeps the target's value (see ApplyPresetParam).
std::string TForm1::ApplyParamCombo(TParamCombo ACombo, catalogue::TAutoSampleRate AAuto) {
  return ApplyParamCombo(ACombo, AAuto, VideoSettings);
}

std::string TForm1::ApplyParamCombo(TParamCombo ACombo, catalogue::TAutoSampleRate AAuto,
                                    TCurrentOutputSettings& ASettings) {
  const TComboBox& combo = ParamCombo(ACombo);
  return catalogue::ApplyPresetParam(ChosenPresetCode(), ACombo, combo.ItemIndex(), combo.Text(), AAuto,
                                     ASettings);
}

void TForm1::Button13Click(TObject*) {
  for (TParamCombo combo : catalogue::ReadOrder) ApplyParamCombo(combo, catalogue::TAutoSampleRate::Auto);
}

void TForm1::ParamComboChange(TParamCombo ACombo) {
  TListItem* row = lvFiles.Selected();
  if (!row) return;
  const TComboBox& combo = ParamCombo(ACombo);
  row->SetSubItem(file_row::siParameterIndex,
                  catalogue::ReplaceParamIndex(row->SubItem(file_row::siParameterIndex), ACombo, combo.ItemIndex()));
  const std::string value = ApplyParamCombo(ACombo, catalogue::TAutoSampleRate::Empty);
  row->SetSubItem(catalogue::RowSubItemOf(ACombo), value);
  lvFiles.SetFocus();
}

void TForm1::bsSkinComboBox1Change(TObject*) { ParamComboChange(TParamCombo::Size); }
void TForm1::bsSkinComboBox2Change(TObject*) { ParamComboChange(TParamCombo::VideoBitrate); }
void TForm1::bsSkinComboBox3Change(TObject*) { ParamComboChange(TParamCombo::AudioBitrate); }
void TForm1::bsSkinComboBox4Change(TObject*) { ParamComboChange(TParamCombo::Aspect); }
void TForm1::bsSkinComboBox9Change(TObject*) { ParamComboChange(TParamCombo::FrameRate); }
void TForm1::bsSkinComboBox10Change(TObject*) { ParamComboChange(TParamCombo::SampleRate); }

void TForm1::Button11Click(TObject*) {}

void TForm1::Button6Click(TObject*) { VideoSettings.Reset(); }

void TForm1::Button7Click(TObject*) { SettingsToOutputOptions(VideoSettings, AOO, TSettingsCopy::DormantCopy); }
