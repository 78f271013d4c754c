/*
 * Carries the five values of the Options section between option.ini and the dialog's controls. The
 * constructor lays out the window, wires the handlers and then loads the file through Button1;
 * confirming stores the controls through Button2. Showing the dialog takes a snapshot of the
 * controls, and hiding it without confirmation puts that snapshot back. The controls themselves
 * hold the choices for the run, so other code can read them directly, as TMainWindowSettingsHost
 * does.
 */
#include "app/OptionsDialog.h"

#include "app/MainForm.h"
#include "app/OptionFile.h"

using namespace gui;

namespace {

constexpr int kThreadCountMax = 19;

}  // namespace

TForm5::TForm5(TProgramContext& AContext, TForm1& AMainForm)
    : TFormModel("Form5", "选项"), FContext(AContext), FMainForm(AMainForm) {
  SetClientSize(470, 392);
  SetBorderStyle(bsDialog);
  SetBorderIcons(0);
  SetPosition(poMainFormCenter);

  bsSkinGroupBox1.SetBounds(10, 8, 450, 78);
  bsSkinGroupBox1.SetCaptionMode(true);
  bsSkinCheckRadioBox1.SetBounds(16, 22, 200, 22);
  bsSkinCheckRadioBox2.SetBounds(232, 22, 200, 22);
  bsSkinCheckRadioBox4.SetBounds(16, 48, 200, 22);
  bsSkinCheckRadioBox5.SetBounds(232, 48, 200, 22);
  bsSkinCheckRadioBox1.SetChecked(true);

  bsSkinGroupBox2.SetBounds(10, 92, 450, 54);
  bsSkinGroupBox2.SetCaptionMode(true);
  bsSkinCheckRadioBox3.SetBounds(16, 22, 200, 22);
  bsSkinCheckRadioBox6.SetBounds(232, 22, 200, 22);
  bsSkinCheckRadioBox6.SetChecked(true);

  bsSkinGroupBox3.SetBounds(10, 152, 450, 118);
  bsSkinGroupBox3.SetCaptionMode(true);
  bsSkinStdLabel1.SetBounds(16, 24, 420, 20);
  bsSkinComboBox2.SetBounds(16, 48, 120, 24);
  for (int count = 1; count <= kThreadCountMax; ++count) bsSkinComboBox2.AddItem(std::to_string(count));
  bsSkinComboBox2.SetItemIndex(0);
  bsSkinCheckRadioBox7.SetBounds(150, 48, 290, 22);
  bsSkinCheckRadioBox7.SetChecked(true);
  // Hidden but checked, so the user cannot turn off the storing of the thread count in
  // Button2Click.
  bsSkinCheckRadioBox7.SetVisible(false);
  bsSkinCheckRadioBox8.SetBounds(16, 84, 300, 22);

  bsSkinGroupBox4.SetBounds(10, 276, 450, 78);
  bsSkinGroupBox4.SetCaptionMode(true);
  bsSkinCheckRadioBox9.SetBounds(16, 22, 200, 22);
  bsSkinCheckRadioBox10.SetBounds(232, 22, 200, 22);
  bsSkinCheckRadioBox11.SetBounds(16, 48, 200, 22);
  bsSkinCheckRadioBox12.SetBounds(232, 48, 200, 22);
  bsSkinCheckRadioBox12.SetChecked(true);

  bsSkinButton6.SetBounds(284, 360, 82, 28);
  bsSkinButton6.Default = true;
  bsSkinButton1.SetBounds(376, 360, 82, 28);
  bsSkinButton1.Cancel = true;

  pnlCommands.SetBounds(600, 0, 200, 80);
  Button1.SetBounds(8, 8, 80, 26);
  Button2.SetBounds(100, 8, 80, 26);

  OnShow = [this](TObject* ASender) { FormShow(ASender); };
  OnHide = [this](TObject* ASender) { FormHide(ASender); };
  Button1.OnClick = [this](TObject* ASender) { Button1Click(ASender); };
  Button2.OnClick = [this](TObject* ASender) { Button2Click(ASender); };
  bsSkinButton6.OnClick = [this](TObject* ASender) { bsSkinButton6Click(ASender); };
  bsSkinButton1.OnClick = [this](TObject* ASender) { bsSkinButton1Click(ASender); };
  bsSkinCheckRadioBox7.OnClick = [this](TObject* ASender) { bsSkinCheckRadioBox7Click(ASender); };
  bsSkinCheckRadioBox8.OnClick = [this](TObject* ASender) { bsSkinCheckRadioBox8Click(ASender); };

  // Comes last, since loading clicks Button1 and may check the preview box, and both need their
  // handlers in place by then.
  FormCreate(this);
}

void TForm5::FormCreate(TObject*) { Button1.Click(); }

// The file is not read again here: the controls as they stand at this showing are what a cancel
// returns to.
void TForm5::FormShow(TObject*) {
  FShownState = CurrentState();
  FConfirmed = false;
}

void TForm5::FormHide(TObject*) {
  if (!FConfirmed) RestoreState(FShownState);
  FConfirmed = false;
}

void TForm5::bsSkinButton6Click(TObject*) {
  Button2.Click();
  // Set before Close, because FormHide would otherwise take the closing for a cancel and restore
  // the old state. A failed write does not prevent it: the choices then hold for this run.
  FConfirmed = true;
  Close();
}

void TForm5::bsSkinButton1Click(TObject*) { Close(); }

void TForm5::bsSkinCheckRadioBox7Click(TObject*) { bsSkinComboBox2.SetEnabled(bsSkinCheckRadioBox7.Checked()); }

void TForm5::bsSkinCheckRadioBox8Click(TObject*) {
  // The preview switches at once, before any confirmation, and a cancel reverts it through
  // RestoreState. While Quellin is null only the box changes.
  if (!FMainForm.Quellin) return;
  FMainForm.Quellin->SetPreview(bsSkinCheckRadioBox8.Checked());
  FMainForm.ShowLivePreviewState();
}

// The buttons of this choice are numbered 1, 2, 4 and 5, because 3 belongs to the overwrite
// choice: index 2 checks bsSkinCheckRadioBox4. An index out of range falls back to the first
// button.
void TForm5::CheckAfterDone(int AIndex) {
  TRadioButton* buttons[] = {&bsSkinCheckRadioBox1, &bsSkinCheckRadioBox2, &bsSkinCheckRadioBox4, &bsSkinCheckRadioBox5};
  buttons[AIndex >= 0 && AIndex < 4 ? AIndex : 0]->SetChecked(true);
}

// Index 0 is the choice to overwrite, as TMainWindowSettingsHost reads bsSkinCheckRadioBox3, so a
// stored "0" means yes and "1" means no.
void TForm5::CheckOverwrite(int AIndex) {
  (AIndex == 0 ? bsSkinCheckRadioBox3 : bsSkinCheckRadioBox6).SetChecked(true);
}

// An index out of range falls back to the last button, matching the default of 3 in Button1Click.
void TForm5::CheckPriority(int AIndex) {
  TRadioButton* buttons[] = {&bsSkinCheckRadioBox9, &bsSkinCheckRadioBox10, &bsSkinCheckRadioBox11, &bsSkinCheckRadioBox12};
  buttons[AIndex >= 0 && AIndex < 4 ? AIndex : 3]->SetChecked(true);
}

// Inverse of CheckAfterDone; 0 is also the answer when no button is checked.
int TForm5::AfterDoneIndex() const {
  if (bsSkinCheckRadioBox2.Checked()) return 1;
  if (bsSkinCheckRadioBox4.Checked()) return 2;
  if (bsSkinCheckRadioBox5.Checked()) return 3;
  return 0;
}

int TForm5::OverwriteIndex() const { return bsSkinCheckRadioBox3.Checked() ? 0 : 1; }

int TForm5::PriorityIndex() const {
  if (bsSkinCheckRadioBox9.Checked()) return 0;
  if (bsSkinCheckRadioBox10.Checked()) return 1;
  if (bsSkinCheckRadioBox11.Checked()) return 2;
  return 3;
}

void TForm5::Button1Click(TObject*) {
  using namespace option_ini;
  TOptionFile& ini = FContext.OptionFile();
  // Without a file the defaults are stored and also set directly, with no reading back, so the
  // dialog shows valid choices even if the writes fail.
  if (!ini.Exists()) {
    ini.Write(kOptionsSection, kThreadCountKey, "0");
    ini.Write(kOptionsSection, kAfterDoneKey, "0");
    ini.Write(kOptionsSection, kShowPreviewKey, "0");
    ini.Write(kOptionsSection, kThreadPriorityKey, "3");
    ini.Write(kOptionsSection, kOverwriteFileKey, "1");
    bsSkinComboBox2.SetItemIndex(0);
    CheckAfterDone(0);
    bsSkinCheckRadioBox8.SetChecked(false);
    CheckPriority(3);
    CheckOverwrite(1);
    return;
  }

  // Thread count: "0" (none chosen) and "1" show the first item; "2" to "19" show that count.
  std::optional<std::string> threads = ini.Read(kOptionsSection, kThreadCountKey);
  int threadIndex = threads ? bsSkinComboBox2.IndexOf(*threads) : -1;
  // For example, "7" is found at index 6 and kept, "0" is not in the list but stays in the file,
  // and "25" is replaced by "0".
  if (!threads || (threadIndex < 0 && *threads != "0")) ini.Write(kOptionsSection, kThreadCountKey, "0");
  bsSkinComboBox2.SetItemIndex(threadIndex > 0 ? threadIndex : 0);

  // A value outside the ones a key can take is written back with the key's default.
  auto choice = [&](const char* AKey, std::initializer_list<const char*> AValues, int ADefault) {
    // The value lists run upwards from "0", so the position returned is the stored number itself.
    // A priority of "9" matches nothing, so "3" is stored and 3 returned; a missing value goes the
    // same way.
    std::optional<std::string> value = ini.Read(kOptionsSection, AKey);
    int index = 0;
    for (const char* allowed : AValues) {
      if (value && *value == allowed) return index;
      ++index;
    }
    ini.Write(kOptionsSection, AKey, std::to_string(ADefault));
    return ADefault;
  };
  CheckAfterDone(choice(kAfterDoneKey, {"0", "1", "2", "3"}, 0));
  CheckPriority(choice(kThreadPriorityKey, {"0", "1", "2", "3"}, 3));
  CheckOverwrite(choice(kOverwriteFileKey, {"0", "1"}, 1));
  // Checking the preview box runs its click handler: the converter's live preview follows the file.
  bsSkinCheckRadioBox8.SetChecked(choice(kShowPreviewKey, {"0", "1"}, 0) == 1);
}

void TForm5::Button2Click(TObject*) {
  using namespace option_ini;
  TOptionFile& ini = FContext.OptionFile();
  // Stores the shown text, so a "0" in the file, shown as the first item, becomes "1" on
  // confirming even if the list was not touched.
  if (bsSkinCheckRadioBox7.Checked()) ini.Write(kOptionsSection, kThreadCountKey, bsSkinComboBox2.Text());
  ini.Write(kOptionsSection, kAfterDoneKey, std::to_string(AfterDoneIndex()));
  ini.Write(kOptionsSection, kShowPreviewKey, bsSkinCheckRadioBox8.Checked() ? "1" : "0");
  ini.Write(kOptionsSection, kThreadPriorityKey, std::to_string(PriorityIndex()));
  ini.Write(kOptionsSection, kOverwriteFileKey, std::to_string(OverwriteIndex()));
}

TForm5::TState TForm5::CurrentState() const {
  TState state;
  state.AfterDone = AfterDoneIndex();
  state.Overwrite = OverwriteIndex();
  state.ThreadIndex = bsSkinComboBox2.ItemIndex();
  state.MultiThread = bsSkinCheckRadioBox7.Checked();
  state.Preview = bsSkinCheckRadioBox8.Checked();
  state.Priority = PriorityIndex();
  return state;
}

// Sets only the controls: the dialog stores its choices on confirming, so a cancel has nothing to
// undo in the file.
void TForm5::RestoreState(const TState& AState) {
  CheckAfterDone(AState.AfterDone);
  CheckOverwrite(AState.Overwrite);
  bsSkinComboBox2.SetItemIndex(AState.ThreadIndex);
  bsSkinCheckRadioBox7.SetChecked(AState.MultiThread);
  bsSkinCheckRadioBox8.SetChecked(AState.Preview);  // switches the live preview back as well
  CheckPriority(AState.Priority);
}
