/*
 * Gives the form and its stretched image the same size, so the two must be changed together.
 */
#include "app/SplashForm.h"

#include "app/MainForm.h"

using namespace gui;

TForm7::TForm7() : TFormModel("Form7") {
  SetClientSize(518, 335);
  SetBorderStyle(bsNone);
  SetBorderIcons(0);
  SetPosition(poScreenCenter);
  SetFormStyle(fsStayOnTop);
  Image1.SetBounds(0, 0, 518, 335);
  Image1.SetStretch(true);
  Image1.SetPicture(app_pictures::kSplash);
}
