// The main window's chrome: help, web site and about box commands, and the status text that follows
// the pointer over the window's controls.
// Main thread only.
#include "app/AboutForm.h"
#include "app/MainForm.h"

using namespace gui;

// Opens the help document and the web address through the form's context, shows the about dialog,
// and ties pointer movement to the status panel's text and the link images' pictures.
// WireChromeEvents assigns the click and status text handlers outright, replacing what those
// events held. WireLinkImagePictures then wraps the handlers it finds on the link images, so one
// pointer move changes the picture first and the status text second. Wiring in the opposite order
// would drop the picture change on movement.
const char* TForm1::WebSiteAddress() { return "http://www.tarsimo.com/"; }

void TForm1::N15Click(TObject*) { FContext.OpenDocument(FContext.Paths().HelpFileName()); }
void TForm1::Button1Click(TObject*) { FContext.OpenDocument(FContext.Paths().HelpFileName()); }
void TForm1::N19Click(TObject*) { FContext.OpenDocument(WebSiteAddress()); }
void TForm1::bsSkinButton24Click(TObject*) { FContext.OpenDocument(WebSiteAddress()); }

// Without an about dialog the command does nothing.
void TForm1::N5Click(TObject*) {
  if (FAboutDialog) FAboutDialog->ShowModal();
}

void TForm1::WireChromeEvents() {
  N15.OnClick = [this](TObject* ASender) { N15Click(ASender); };
  Button1.OnClick = [this](TObject* ASender) { Button1Click(ASender); };
  N19.OnClick = [this](TObject* ASender) { N19Click(ASender); };
  bsSkinButton24.OnClick = [this](TObject* ASender) { bsSkinButton24Click(ASender); };
  N5.OnClick = [this](TObject* ASender) { N5Click(ASender); };

  // The returned handler keeps only the pointer AText, not a copy of the characters, so the text
  // must live as long as the handler. String literals do; the c_str() of a local string would not.
  auto showText = [this](const char* AText) {
    return [this, AText](TObject*, TShiftState, int, int) { bsSkinStatusPanel1.SetCaption(AText); };
  };
  const std::pair<TControl*, const char*> texts[] = {
      {&bsSkinMenuSpeedButton1, "添加需要转换的视频和音频"},
      {&bsSkinButton7, "删除选中的转换列表"},
      {&bsSkinSpeedButton1, "删除选中的转换列表"},
      {&bsSkinButton8, "清空转换列表"},
      {&bsSkinSpeedButton2, "清空转换列表"},
      {&bsSkinButton9, "软件皮肤设置"},
      {&bsSkinButton19, "软件转换设置"},
      {&bsSkinButton24, "访问软件网站"},
      {&bsSkinButton2, "开始转换视频和音频"},
      {&bsSkinButton10, "停止全部视频的转换"},
      {&bsSkinButton11, "暂停视频的转换"},
      {&bsSkinButton12, "恢复视频的转换"},
      {&bsSkinButton5, "选择视频输出目录"},
      {&bsSkinButton6, "打开视频输出目录"},
      {&bsSkinSpeedButton3, "视频列表下移"},
      {&bsSkinSpeedButton4, "视频列表上移"},
      {&bsSkinSpeedButton5, "输出的视频重命名"},
      {&bsSkinMenuSpeedButton2, "选择输出视频类别"},
      {&bsSkinLinkImage2, "暂停"},
      {&bsSkinLinkImage3, "停止"},
      {&bsSkinLinkImage4, "静音"},
      {&bsSkinLinkImage5, "捕捉视频快照"},
      {&bsSkinLinkImage6, "视频快照设置"},
      {&bsSkinLinkImage7, "取消声音"},
  };
  for (const auto& [control, text] : texts) control->OnMouseMove = showText(text);
  // Over the play command: why the panel's file cannot be played, where it could not be opened.
  bsSkinLinkImage1.OnMouseMove = [this](TObject*, TShiftState, int, int) {
    // FPlayerFailure is read at each move, so the text follows the player's current state.
    // showText would fix one text at wiring time.
    bsSkinStatusPanel1.SetCaption(FPlayerFailure.empty() ? std::string("播放") : FPlayerFailure);
  };
  // The buttons in the table get no leave handler here, so their text stays until the pointer
  // moves over one of these surfaces. The casts give the braced list the single element type that
  // the loop needs.
  for (TControl* control : {static_cast<TControl*>(this), static_cast<TControl*>(&lvFiles),
                            static_cast<TControl*>(&bsSkinToolBar2), static_cast<TControl*>(&bsSkinPageControl1),
                            static_cast<TControl*>(&bsSkinPanel1), static_cast<TControl*>(&bsSkinPanel3),
                            static_cast<TControl*>(&bsSkinPanel7), static_cast<TControl*>(&bsSkinTabSheet1),
                            static_cast<TControl*>(&bsSkinTabSheet2), static_cast<TControl*>(&bsSkinTabSheet4),
                            static_cast<TControl*>(&bsSkinStdLabel1), static_cast<TControl*>(&Image1)})
    control->OnMouseMove = showText("");
  bsSkinTabSheet3.OnMouseLeave = [this](TObject*) { bsSkinStatusPanel1.SetCaption(""); };
}

std::vector<TForm1::TLinkImagePictures> TForm1::LinkImagePictures() {
  // The entries are matched to the fields of TLinkImagePictures by position, so their order within
  // a row matters.
  return {
      {&bsSkinLinkImage1, &bsSkinLinkImage8, &bsSkinLinkImage10, &bsSkinLinkImage9},
      {&bsSkinLinkImage2, &bsSkinLinkImage11, &bsSkinLinkImage13, &bsSkinLinkImage12},
      {&bsSkinLinkImage3, &bsSkinLinkImage14, &bsSkinLinkImage16, &bsSkinLinkImage15},
      {&bsSkinLinkImage4, &bsSkinLinkImage17, &bsSkinLinkImage19, &bsSkinLinkImage18},
      {&bsSkinLinkImage5, &bsSkinLinkImage20, &bsSkinLinkImage22, &bsSkinLinkImage21},
      {&bsSkinLinkImage6, &bsSkinLinkImage23, &bsSkinLinkImage25, &bsSkinLinkImage24},
      {&bsSkinLinkImage7, &bsSkinLinkImage26, &bsSkinLinkImage28, &bsSkinLinkImage27},
  };
}

// Runs after the status texts and the player's handlers are wired: each picture change comes before
// the handler that was there.
void TForm1::WireLinkImagePictures() {
  for (const TLinkImagePictures& pictures : LinkImagePictures()) {
    TLinkImage* image = pictures.Image;
    // The capture copies the existing handler before the assignment replaces it. The pictures are
    // copied too, because the list from LinkImagePictures is gone once the loop ends. A second
    // wiring would wrap the wrappers.
    image->OnMouseMove = [image, pictures, text = image->OnMouseMove](TObject* ASender, TShiftState AShift, int AX,
                                                                       int AY) {
      // While the left button is held the image stays pressed.
      image->SetPicture((AShift & ssLeft) ? pictures.Pressed->Picture() : pictures.Over->Picture());
      if (text) text(ASender, AShift, AX, AY);
    };
    // Any button shows the pressed picture, but the move handler tests only ssLeft: with the right
    // button held, the next move brings back the Over picture.
    image->OnMouseDown = [image, pictures, down = image->OnMouseDown](TObject* ASender, TMouseButton AButton,
                                                                       TShiftState AShift, int AX, int AY) {
      image->SetPicture(pictures.Pressed->Picture());
      if (down) down(ASender, AButton, AShift, AX, AY);
    };
    // Leaving shows the Left picture even while a button is held.
    image->OnMouseLeave = [image, pictures, leave = image->OnMouseLeave](TObject* ASender) {
      image->SetPicture(pictures.Left->Picture());
      if (leave) leave(ASender);
    };
  }
}
