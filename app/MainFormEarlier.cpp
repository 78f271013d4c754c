// The main window's earlier catalogue: the earlier category combo and its three operations (the format
// list of an earlier category, the parameter combos and the defaults of an earlier preset). No command of
// the window runs them; their buttons lie on the off-screen command panel.
//
// Writing the format combo's item index (Button2) runs that combo's change handler, which belongs to the
// live catalogue; writing a parameter combo's item index (Button18) runs that combo's change handler
// whenever its shown text changes. Main thread only.
#include <array>
#include <string>

#include "app/MainForm.h"
#include "catalogue/PresetDefaults.h"
#include "catalogue/earlier/EarlierCatalogue.h"
#include "catalogue/earlier/EarlierChoices.h"
#include "catalogue/earlier/EarlierPresetDefaults.h"

using namespace gui;
using catalogue::TParamCombo;
namespace earlier = catalogue::earlier;

namespace {

// The earlier category pictures are drawn from the category pictures of the live menu; ImageList1 needs
// the first 20 of them.
constexpr int kEarlierPictureCount = 20;

}  // namespace

void TForm1::SetUpEarlierCatalogue() {
  for (int picture = 0; picture < kEarlierPictureCount; ++picture)
    ImageList1.Add(std::string(app_pictures::kCategoryPrefix) + std::to_string(picture));

  // Below the visible part of the tab sheet "输出格式", as designed: the user never reaches it.
  bsSkinOfficeComboBox2.SetBounds(521, 126, 126, 51);
  bsSkinOfficeComboBox2.SetImages(&ImageList1);
  bsSkinOfficeComboBox2.ShowItemTitle = false;
  bsSkinOfficeComboBox2.ListBoxShowItemTitles = false;
  bsSkinOfficeComboBox2.ListItemHeight = 50;
  bsSkinOfficeComboBox2.DropDownCount = 4;
  for (const earlier::TCategory& category : earlier::Categories()) {
    TOfficeItem item;
    item.Caption = std::string(category.Caption);
    item.ImageIndex = category.ImageIndex;
    bsSkinOfficeComboBox2.AddItem(std::move(item));
  }
  bsSkinOfficeComboBox2.SetItemIndex(0);  // the design's selection, before any handler is wired

  Button2.OnClick = [this](TObject* ASender) { Button2Click(ASender); };
  Button5.OnClick = [this](TObject* ASender) { Button5Click(ASender); };
  Button18.OnClick = [this](TObject* ASender) { Button18Click(ASender); };
  bsSkinOfficeComboBox2.OnChange = [this](TObject* ASender) { bsSkinOfficeComboBox2Change(ASender); };
}

void TForm1::bsSkinOfficeComboBox2Change(TObject*) {}

int TForm1::ChosenEarlierPresetCode() const {
  return earlier::PresetCode(bsSkinOfficeComboBox2.ItemIndex(), bsSkinOfficeComboBox1.ItemIndex());
}

void TForm1::Button2Click(TObject*) {
  bsSkinOfficeComboBox1.ClearItems();
  bsSkinOfficeComboBox1.Refresh();
  bsSkinOfficeComboBox1.Repaint();
  const auto formats = earlier::FormatList(bsSkinOfficeComboBox2.ItemIndex());
  if (!formats.empty()) {
    for (std::size_t i = 0; i < formats.size(); ++i) {
      TOfficeItem item;
      item.Title = std::string(formats[i].Title);
      item.Caption = std::string(formats[i].Caption);
      item.ImageIndex = earlier::FormatImageIndex(static_cast<int>(i));
      bsSkinOfficeComboBox1.AddItem(std::move(item));
    }
    bsSkinOfficeComboBox1.Refresh();
    bsSkinOfficeComboBox1.Repaint();
  }
  // Raises the change event, also when the index was 0 already and also on an empty list (a category
  // out of range), where the index then names no format and the format's caption reads empty.
  bsSkinOfficeComboBox1.SetItemIndex(0);
}

void TForm1::Button18Click(TObject*) {
  const std::array<TComboBox*, 6> combos = {&bsSkinComboBox1, &bsSkinComboBox2, &bsSkinComboBox3,
                                            &bsSkinComboBox4, &bsSkinComboBox9, &bsSkinComboBox10};
  for (TComboBox* combo : combos) combo->ClearItems();  // the shown texts stay
  for (TComboBox* combo : combos) combo->SetEnabled(true);

  const int code = ChosenEarlierPresetCode();
  All_Trant_Number = code;
  VideoSettings.Video_DisableVideo = false;
  const earlier::TPresetChoices* choices = earlier::FindPresetChoices(code);
  if (!choices) return;

  for (TParamCombo which : catalogue::FillOrder) {
    const earlier::TChoice& choice = choices->Of(which);
    TComboBox& combo = ParamCombo(which);
    for (std::string_view item : choice.Items().Items) combo.AddItem(std::string(item));
    combo.SetItemIndex(choice.DefaultIndex);  // runs the change handler when the shown text changes
  }
  if (choices->VideoOff())
    for (TComboBox* combo : {&bsSkinComboBox1, &bsSkinComboBox2, &bsSkinComboBox4, &bsSkinComboBox9})
      combo->SetEnabled(false);
}

void TForm1::Button5Click(TObject*) {
  Button6.Click();
  const int code = ChosenEarlierPresetCode();
  All_Trant_Number = code;
  earlier::ApplyPreset(code, Video_OutPut_Folder_Edit.Text(), OutputCollisionPolicy(),
                       OutputNamesTaken(VideoSettings.Video_AddFileName, nullptr), VideoSettings);

  if (TListItem* row = lvFiles.Selected()) {
    const std::array<std::string, 14> texts = catalogue::RowSettingsTexts(VideoSettings);
    for (std::size_t i = 0; i < texts.size(); ++i)
      row->SetSubItem(catalogue::FirstSettingsSubItem + static_cast<int>(i), texts[i]);
  }
}
