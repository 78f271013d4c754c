/*
 * Runs the output settings dialog as a chain of clicks on hidden command buttons. A new category
 * makes Button2 refill the format combo and select its first item, whose click makes Button18 fill
 * the six parameter combos for that format. OK first applies the preset's defaults through Button5
 * and then lays the shown combo texts over them through Button13. The preset code computed from
 * the two item indexes links these steps, and the settings are changed in place through the host.
 */
#include "settings_dialog/SettingsForm.h"

#include <array>
#include <string>

#include "settings_dialog/DialogChoices.h"
#include "settings_dialog/DialogFormatCatalogue.h"
#include "settings_dialog/DialogPresetDefaults.h"
#include "settings_dialog/DialogReadBack.h"

using namespace gui;
using catalogue::TParamCombo;

// The host is only borrowed here and must outlive the form.
TForm6::TForm6(ISettingsDialogHost& AHost) : TForm6(&AHost, nullptr) {}

// Passing get() beside std::move works in either evaluation order, because the target constructor
// takes an rvalue reference: the pointer is not emptied until FOwnHost is initialised.
TForm6::TForm6(std::unique_ptr<ISettingsDialogHost> AOwnHost) : TForm6(AOwnHost.get(), std::move(AOwnHost)) {}

// The order of the body matters: the controls are laid out before the events are wired, so
// selecting the first category raises nothing, and the events are wired before FormCreate, whose
// click depends on them to fill the combos.
TForm6::TForm6(ISettingsDialogHost* AHost, std::unique_ptr<ISettingsDialogHost>&& AOwnHost)
    : TFormModel("Form6", "设置选项"), FOwnHost(std::move(AOwnHost)), FHost(AHost) {
  Quellin = std::make_unique<TFFmpegVCL>();
  LayOutControls();
  WireEvents();
  FormCreate(this);
}

TForm6::~TForm6() = default;

void TForm6::LayOutControls() {
  SetClientSize(958, 474);
  SetBorderStyle(bsSingle);
  SetBorderIcons(0);  // the skinned frame draws the caption buttons
  bsSkinForm1.SetCaptionButtons(sbSystemMenu | sbMinimize | sbMaximize | sbRollUp);
  bsSkinForm1.SetShowIcon(false);
  SetPosition(poMainFormCenter);
  SetFont({"Tahoma", -11});

  // Pictures are added in category order because each category item below uses its own index as
  // its picture index.
  for (int category = 0; category < settings_dialog::DialogCategoryCount; ++category)
    ImageList1.Add(std::string(kSettingsCategoryPicturePrefix) + std::to_string(category));

  bsSkinPanel2.SetBounds(39, 36, 625, 109);
  bsSkinStdLabel1.SetBounds(17, 48, 60, 13);

  bsSkinOfficeComboBox2.SetBounds(83, 33, 126, 51);
  bsSkinOfficeComboBox2.SetImages(&ImageList1);
  bsSkinOfficeComboBox2.ListBoxShowItemTitles = false;
  bsSkinOfficeComboBox2.ListBoxWidth = 119;
  bsSkinOfficeComboBox2.ListBoxSkinName = "resizetoolpanel";
  bsSkinOfficeComboBox2.ListItemHeight = 50;
  bsSkinOfficeComboBox2.DropDownCount = 4;
  int picture = 0;
  for (std::string_view caption : settings_dialog::DialogCategoryCaptions()) {
    TOfficeItem item;
    item.Caption = std::string(caption);
    item.ImageIndex = picture++;
    bsSkinOfficeComboBox2.AddItem(std::move(item));
  }
  bsSkinOfficeComboBox2.SetItemIndex(0);  // before the events are wired: raises nothing

  bsSkinOfficeComboBox1.SetBounds(215, 33, 400, 51);
  bsSkinOfficeComboBox1.ShowItemImage = false;
  bsSkinOfficeComboBox1.ListBoxShowItemTitles = true;
  bsSkinOfficeComboBox1.ListBoxShowLines = true;
  bsSkinOfficeComboBox1.ListBoxSkinName = "listbox";
  bsSkinOfficeComboBox1.ListItemHeight = 60;
  bsSkinOfficeComboBox1.DropDownCount = 4;

  bsSkinPageControl1.SetBounds(39, 171, 625, 222);
  bsSkinPageControl1.SetActivePageIndex(0);

  bsSkinStdLabel2.SetBounds(19, 24, 80, 13);
  bsSkinComboBox1.SetBounds(16, 43, 289, 20);
  bsSkinStdLabel3.SetBounds(342, 24, 80, 13);
  bsSkinComboBox2.SetBounds(342, 43, 251, 20);
  bsSkinStdLabel4.SetBounds(16, 69, 80, 13);
  bsSkinComboBox9.SetBounds(14, 88, 291, 20);
  bsSkinStdLabel5.SetBounds(342, 69, 80, 13);
  bsSkinComboBox4.SetBounds(342, 88, 251, 20);
  bsSkinStdLabel6.SetBounds(16, 114, 80, 13);
  bsSkinComboBox3.SetBounds(16, 133, 289, 20);
  bsSkinStdLabel7.SetBounds(342, 114, 80, 13);
  bsSkinComboBox10.SetBounds(342, 133, 251, 20);
  for (TComboBox* combo : {&bsSkinComboBox1, &bsSkinComboBox2, &bsSkinComboBox3, &bsSkinComboBox4,
                           &bsSkinComboBox9, &bsSkinComboBox10})
    combo->DropDownCount = 8;

  bsSkinButton2.SetBounds(480, 416, 69, 25);
  bsSkinButton3.SetBounds(594, 416, 69, 25);

  // Right of the client area: the command buttons are never seen.
  Panel1.SetBounds(690, 161, 305, 305);
  int top = 8;
  for (TButton* button : {&Button6, &Button5, &Button7, &Button2, &Button11, &Button13, &Button18}) {
    button->SetBounds(8, top, 200, 25);
    top += 33;
  }
}

void TForm6::WireEvents() {
  Button2.OnClick = [this](TObject* ASender) { Button2Click(ASender); };
  Button5.OnClick = [this](TObject* ASender) { Button5Click(ASender); };
  Button6.OnClick = [this](TObject* ASender) { Button6Click(ASender); };
  Button13.OnClick = [this](TObject* ASender) { Button13Click(ASender); };
  Button18.OnClick = [this](TObject* ASender) { Button18Click(ASender); };
  bsSkinOfficeComboBox2.OnChange = [this](TObject* ASender) { bsSkinOfficeComboBox2Change(ASender); };
  bsSkinOfficeComboBox1.OnClick = [this](TObject* ASender) { bsSkinOfficeComboBox1Click(ASender); };
  bsSkinButton2.OnClick = [this](TObject* ASender) { bsSkinButton2Click(ASender); };
  bsSkinButton3.OnClick = [this](TObject* ASender) { bsSkinButton3Click(ASender); };
}

// Fills the dialog for the preselected first category: Button2 loads its formats, selects format 0
// and so reaches Button18, which loads the parameters of code 100.
void TForm6::FormCreate(TObject*) { Button2.Click(); }

void TForm6::bsSkinOfficeComboBox2Change(TObject*) { Button2.Click(); }

void TForm6::bsSkinOfficeComboBox1Click(TObject*) { Button18.Click(); }

// Button5 must come first, since it writes the preset's values over the same fields that Button13
// then fills from the combos. For code 101 the preset stores 816000, and a combo showing 1200 kbps
// then makes it 1200000; in reverse order the user's choice would be lost.
void TForm6::bsSkinButton2Click(TObject*) {
  Button5.Click();
  Button13.Click();  // a conversion error ends the handler here: the dialog stays open
  Close();
}

void TForm6::bsSkinButton3Click(TObject*) { Close(); }

// The third category and its second format have the indexes 2 and 1, which gives 100 * 3 + 1 =
// 301.
int TForm6::ChosenPresetCode() const {
  return settings_dialog::DialogPresetCode(bsSkinOfficeComboBox2.ItemIndex(), bsSkinOfficeComboBox1.ItemIndex());
}

// The control numbers do not follow the parameter order: bsSkinComboBox9 stands third and
// bsSkinComboBox4 last. Code that handles a parameter should go through this mapping.
TComboBox& TForm6::ParamCombo(TParamCombo ACombo) {
  return catalogue::OfCombo(ACombo, bsSkinComboBox1, bsSkinComboBox2, bsSkinComboBox9, bsSkinComboBox3,
                            bsSkinComboBox10, bsSkinComboBox4);
}

void TForm6::Button6Click(TObject*) { FHost->CurrentOutputSettings().Reset(); }

// The returned row is not needed: for a code without one, the call still settles the output path.
// Folder and overwrite choice are read at this moment, so changes made in the other windows while
// the dialog was open count.
void TForm6::Button5Click(TObject*) {
  const int code = ChosenPresetCode();
  FHost->SetPresetNumber(code);
  const catalogue::TCollisionPolicy policy = FHost->OverwriteOutputFiles() ? catalogue::TCollisionPolicy::Overwrite
                                                                           : catalogue::TCollisionPolicy::Rename;
  settings_dialog::ApplyDialogPresetDefaults(code, FHost->OutputFolder(), policy, FHost->CurrentOutputSettings());
}

// The old items must go first, or the indexes would no longer match the format part of the preset
// code. A category index out of range yields an empty list.
void TForm6::Button2Click(TObject*) {
  bsSkinOfficeComboBox1.ClearItems();
  bsSkinOfficeComboBox1.Repaint();
  for (const settings_dialog::TDialogFormat& format :
       settings_dialog::DialogFormatList(bsSkinOfficeComboBox2.ItemIndex())) {
    TOfficeItem item;
    item.Title = std::string(format.Title);
    item.Caption = std::string(format.Caption);
    bsSkinOfficeComboBox1.AddItem(std::move(item));
  }
  bsSkinOfficeComboBox1.Repaint();
  bsSkinOfficeComboBox1.SetItemIndex(0);  // raises the click event, also when item 0 was selected already
}

// Reads all six texts, those of disabled combos included, so an audio-only format needs
// convertible texts in its video combos too.
void TForm6::Button13Click(TObject*) {
  const catalogue::TParamTexts texts =
      catalogue::ReadParamTexts([this](TParamCombo ACombo) { return ParamCombo(ACombo).Text(); });
  settings_dialog::ReadBackDialogParams(texts, FHost->CurrentOutputSettings());
}

void TForm6::Button18Click(TObject*) {
  const std::array<TComboBox*, 6> clearOrder = {&bsSkinComboBox1, &bsSkinComboBox2, &bsSkinComboBox3,
                                                &bsSkinComboBox4, &bsSkinComboBox9, &bsSkinComboBox10};
  for (TComboBox* combo : clearOrder) combo->ClearItems();  // the shown texts stay
  // Undoes the disabling done by an audio-only format chosen earlier.
  for (TComboBox* combo : clearOrder) combo->SetEnabled(true);

  const int code = ChosenPresetCode();
  FHost->SetPresetNumber(code);
  FHost->CurrentOutputSettings().Video_DisableVideo = false;
  const settings_dialog::TDialogChoiceRow* row = settings_dialog::FindDialogChoices(code);
  // For a code without choices the combos stay enabled, with empty lists and their previous texts.
  if (!row) return;

  for (TParamCombo which : catalogue::FillOrder) {
    const settings_dialog::TDialogChoice& choice = row->Of(which);
    TComboBox& combo = ParamCombo(which);
    for (std::string_view item : choice.Items().Items) combo.AddItem(std::string(item));
    // The default can be selected only after the items are in the list.
    combo.SetItemIndex(choice.DefaultIndex);
  }
  // Leaves just bsSkinComboBox3 and bsSkinComboBox10, the sample rate and audio bitrate, open to
  // the user. The other four were filled above all the same, because the read-back converts their
  // texts.
  if (row->AudioOnly)
    for (TComboBox* combo : {&bsSkinComboBox1, &bsSkinComboBox2, &bsSkinComboBox4, &bsSkinComboBox9})
      combo->SetEnabled(false);
}
