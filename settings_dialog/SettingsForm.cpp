#include "settings_dialog/SettingsForm.h"

using namespace gui;

TForm6::TForm6() : TFormModel("Form6", "设置选项") {
  SetClientSize(480, 300);
  SetBorderStyle(bsDialog);
  SetPosition(poMainFormCenter);
  bsSkinOfficeComboBox1.SetBounds(16, 20, 440, 44);
  bsSkinButton1.SetBounds(290, 260, 80, 28);
  bsSkinButton1.SetModalResult(mrOk);
  bsSkinButton2.SetBounds(380, 260, 80, 28);
  bsSkinButton2.SetModalResult(mrCancel);
  pnlCommands.SetBounds(600, 0, 120, 60);
  Button2.SetBounds(8, 8, 100, 26);
  Button2.OnClick = [this](TObject* ASender) { Button2Click(ASender); };
  FormCreate(this);
}

void TForm6::FormCreate(TObject*) { Button2.Click(); }

void TForm6::Button2Click(TObject*) {
  // The dialog's own format catalogue fills bsSkinOfficeComboBox1 here.
  ++FFormatListFills;
}
