/*
 * Sets up a small fixed dialog in its constructor, placing the controls the class holds as
 * members, and closes it from the button's click handler.
 */
#include "app/AboutForm.h"

#include "app/MainForm.h"

using namespace gui;

TForm2::TForm2() : TFormModel("Form2", "关于软件") {
  SetClientSize(380, 220);
  SetBorderStyle(bsDialog);
  SetBorderIcons(biSystemMenu);
  SetPosition(poMainFormCenter);
  Image1.SetBounds(20, 24, 64, 64);
  Image1.SetPicture(app_pictures::kAdd);
  bsSkinStdLabel1.SetBounds(100, 30, 260, 24);
  bsSkinStdLabel2.SetBounds(100, 62, 260, 20);
  bsSkinButton1.SetBounds(280, 176, 82, 28);
  bsSkinButton1.Default = true;
  bsSkinButton1.Cancel = true;
  // The handler keeps a bare pointer to the form; the button is a member, so it is destroyed
  // together with the form.
  bsSkinButton1.OnClick = [this](TObject* ASender) { bsSkinButton1Click(ASender); };
}

void TForm2::bsSkinButton1Click(TObject*) { Close(); }
