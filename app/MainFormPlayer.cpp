// The main window's player panel: opening the selected row's file in Panel6, play, pause, stop, sound
// off and on, the seek slider, the player's events, and the snapshot commands (through TSnapshots).
// Main thread only (see the block "player panel" in MainForm.h).
#include <cstdio>

#include "app/MainForm.h"
#include "Src/AVProbe/AVProbe.h"

using namespace gui;

void TForm1::WirePlayerEvents() {
  auto clickOf = [this](void (TForm1::*AHandler)(TObject*)) {
    return [this, AHandler](TObject* ASender) { (this->*AHandler)(ASender); };
  };
  Button31.OnClick = clickOf(&TForm1::Button31Click);
  bsSkinLinkImage1.OnClick = clickOf(&TForm1::bsSkinButton13Click);
  bsSkinLinkImage2.OnClick = clickOf(&TForm1::bsSkinButton14Click);
  bsSkinLinkImage3.OnClick = clickOf(&TForm1::bsSkinButton15Click);
  bsSkinLinkImage4.OnClick = clickOf(&TForm1::bsSkinButton16Click);
  bsSkinLinkImage7.OnClick = clickOf(&TForm1::bsSkinButton20Click);
  bsSkinLinkImage5.OnClick = clickOf(&TForm1::bsSkinButton22Click);
  bsSkinLinkImage6.OnClick = clickOf(&TForm1::bsSkinButton23Click);
  bsSkinLinkImage6.SetPopupMenu(&bsSkinPopupMenu2);
  bsSkinLinkImage6.OnMouseDown = [this](TObject* ASender, TMouseButton AButton, TShiftState AShift, int AX, int AY) {
    bsSkinLinkImage6MouseDown(ASender, AButton, AShift, AX, AY);
  };
  bsSkinButton22.OnClick = clickOf(&TForm1::bsSkinButton22Click);
  bsSkinButton23.OnClick = clickOf(&TForm1::bsSkinButton23Click);
  bsSkinButton23.SetPopupMenu(&bsSkinPopupMenu2);
  bsSkinButton23.OnMouseDown = [this](TObject* ASender, TMouseButton AButton, TShiftState AShift, int AX, int AY) {
    bsSkinButton23MouseDown(ASender, AButton, AShift, AX, AY);
  };
  MenuItem1.OnClick = clickOf(&TForm1::MenuItem1Click);
  MenuItem2.OnClick = clickOf(&TForm1::MenuItem2Click);
  for (TMenuItem* item : {&BMP1, &JPG1, &GIF1, &PNG1}) item->SetRadioItem(true);
  FSnapshots.MarkStoredPictureType();  // the stored type from the start, not BMP whatever is stored
  BMP1.OnClick = clickOf(&TForm1::BMP1Click);
  JPG1.OnClick = clickOf(&TForm1::JPG1Click);
  GIF1.OnClick = clickOf(&TForm1::GIF1Click);
  PNG1.OnClick = clickOf(&TForm1::PNG1Click);
  btnCapture.OnClick = clickOf(&TForm1::btnCaptureClick);

  bsSkinSlider1.OnMouseDown = [this](TObject* ASender, TMouseButton AButton, TShiftState AShift, int AX, int AY) {
    bsSkinSlider1MouseDown(ASender, AButton, AShift, AX, AY);
  };
  bsSkinSlider1.OnMouseUp = [this](TObject* ASender, TMouseButton AButton, TShiftState AShift, int AX, int AY) {
    bsSkinSlider1MouseUp(ASender, AButton, AShift, AX, AY);
  };
  lvFiles.OnClick = clickOf(&TForm1::lvFilesClick);

  // The host window sends SDL no window events of its own: the panel reports repaints and sizes. The
  // player draws the panel from a file's opening to its stop; otherwise the panel shows its colour.
  Panel6.OnRepaint = [this] { FFPlayer.PostScreenExpose(); };
  Panel6.OnResize = [this](int AWidth, int AHeight) { FFPlayer.PostScreenResize(AWidth, AHeight); };

  FFPlayer.OnFileOpen = [this](TCustomPlayer* ASender, std::int64_t ADuration, int AFrameWidth, int AFrameHeight,
                               int& AScreenWidth, int& AScreenHeight) {
    FFPlayerFileOpen(ASender, ADuration, AFrameWidth, AFrameHeight, AScreenWidth, AScreenHeight);
  };
  FFPlayer.OnPosition = [this](TCustomPlayer* ASender, std::int64_t APTS) { FFPlayerPosition(ASender, APTS); };
  FFPlayer.OnState = [this](TCustomPlayer* ASender, TPlayState AState) { FFPlayerState(ASender, AState); };
}

// ---- opening and the panel's buttons ----------------------------------------------------------------

void TForm1::Button31Click(TObject*) {
  if (!FFPlayer.AVLibLoaded() && !FFPlayer.LoadAVLib(FContext.Paths().LibraryFolder())) {
    mmoLog.AddLine(FFPlayer.LastErrMsg());
    return;
  }
  // The screen list names the control whose size is offered as the screen size; the picture always
  // goes to Panel6.
  FScreenControl = nullptr;
  const std::string screen = cboScreens.ItemIndex() >= 0 ? cboScreens.Item(cboScreens.ItemIndex()) : std::string();
  if (screen == Panel6.Name()) {
    FScreenControl = &Panel6;
  } else {
    for (int order = 0;; ++order) {
      TControl* child = ChildWithTabOrder(order);
      if (!child) break;
      if (child->Name() == screen) {
        FScreenControl = child;
        break;
      }
    }
  }
  const int video = cboVideoDriver.ItemIndex();
  FFPlayer.VideoDriver = video == 1 ? vdDirectDraw : video == 2 ? vdGDI : vdDefault;
  const int audio = cboAudioDriver.ItemIndex();
  FFPlayer.AudioDriver = audio == 1 ? adDirectSound : audio == 2 ? adWaveOut : adDefault;
  // Open stops what plays first: no file is open until the new one's OnFileOpen.
  FDuration = 0;
  if (!FFPlayer.Open(T_Movie_PLayer_FileName, Panel6.Handle(), chkOpenPaused.Checked()))
    mmoLog.AddLine(FFPlayer.LastErrMsg());
}

void TForm1::bsSkinButton13Click(TObject*) {
  FFPlayer.Resume();
  lvFiles.SetFocus();
}

void TForm1::bsSkinButton14Click(TObject*) {
  FFPlayer.Pause();
  lvFiles.SetFocus();
}

void TForm1::bsSkinButton15Click(TObject*) {
  if (!lvFiles.Selected()) return;
  try {
    StopPlayback();
    if (!FFPlayer.Open(T_Movie_PLayer_FileName, Panel6.Handle(), chkOpenPaused.Checked()))
      mmoLog.AddLine(FFPlayer.LastErrMsg());
    lvFiles.SetFocus();
  } catch (const std::exception&) {
    FFPlayer.Stop(true);
  }
}

void TForm1::bsSkinButton16Click(TObject*) {
  FFPlayer.SetMute(true);
  bsSkinLinkImage4.SetVisible(false);
  bsSkinLinkImage7.SetVisible(true);
}

void TForm1::bsSkinButton20Click(TObject*) {
  FFPlayer.SetMute(false);
  bsSkinLinkImage7.SetVisible(false);
  bsSkinLinkImage4.SetVisible(true);
}

void TForm1::lvFilesClick(TObject*) {
  if (!lvFiles.Selected()) StopPlayback();
}

void TForm1::StopPlayback() {
  FDuration = 0;
  FFPlayer.Stop(true);
}

void TForm1::StopPlayerPanel() {
  StopPlayback();
  bsSkinSlider1.SetValue(0);
}

// ---- seek slider ------------------------------------------------------------------------------------

void TForm1::bsSkinSlider1MouseDown(TObject*, TMouseButton, TShiftState, int, int) {
  bsSkinSlider1_down_UP = "Down";
  FFPlayer.Pause();
}

void TForm1::bsSkinSlider1MouseUp(TObject*, TMouseButton, TShiftState, int, int) {
  FFPlayer.Pause();
  const int maxValue = bsSkinSlider1.MaxValue();
  // A slider without range (never the case with the layout's 256 pixels) seeks to the start.
  const std::int64_t target = maxValue > 0 ? FDuration * bsSkinSlider1.Value() / maxValue : 0;
  FFPlayer.Seek(target, TSeekFlags{}, false);
  FFPlayer.Resume();
  bsSkinSlider1_down_UP = "UP";
}

// ---- the player's events ----------------------------------------------------------------------------

const char* TForm1::PlayStateName(TPlayState AState) {
  static const char* const kNames[] = {"Play", "Pause", "Resume", "Step", "Stop", "End"};
  const int index = static_cast<int>(AState);
  return index >= 0 && index < 6 ? kNames[index] : "";
}

void TForm1::FFPlayerFileOpen(TCustomPlayer*, std::int64_t ADuration, int AFrameWidth, int AFrameHeight,
                              int& AScreenWidth, int& AScreenHeight) {
  mmoLog.AddLine(FFPlayer.AVProbe()->FileInfoText());
  char line[160];
  std::snprintf(line, sizeof line, "duration: %f, frame size: %dx%d", static_cast<double>(ADuration) / 1000000.0,
                AFrameWidth, AFrameHeight);
  mmoLog.AddLine(line);
  const TControl* screen = FScreenControl ? FScreenControl : static_cast<const TControl*>(&Panel6);
  AScreenWidth = screen->Width();
  AScreenHeight = screen->Height();
  FDuration = ADuration;
  Panel6.SetForeignDrawing(true);
  bsSkinSlider1.SetMaxValue(bsSkinSlider1.Width());
  bsSkinSlider1.SetValue(0);
  FTrackChanging = true;
  try {
    bsSkinSlider1.SetValue(0);
  } catch (...) {
    FTrackChanging = false;
    throw;
  }
  FTrackChanging = false;
}

void TForm1::FFPlayerPosition(TCustomPlayer*, std::int64_t APTS) {
  if (bsSkinSlider1_down_UP != "UP") return;
  // With no file open (FDuration 0) the report is a late one of a stopped playback: the slider stays.
  if (APTS >= 0 && FDuration > 0)
    bsSkinSlider1.SetValue(static_cast<int>(static_cast<std::int64_t>(bsSkinSlider1.MaxValue()) * APTS / FDuration));
}

void TForm1::FFPlayerState(TCustomPlayer*, TPlayState AState) {
  mmoLog.AddLine(PlayStateName(AState));
  switch (AState) {
    case psStop:
      // Panel6 shows its own colour again over the last picture, unless another file opened meanwhile
      // (the stop of the earlier playback arrives after the new file's opening).
      if (FFPlayer.PlayState() == psStop) Panel6.SetForeignDrawing(false);
      Panel6.Repaint();
      break;
    case psEnd:
      FFPlayer.Seek(std::int64_t{0}, TSeekFlags{sfAny}, false);
      FFPlayer.Pause();
      break;
    default:
      break;
  }
}

// ---- snapshots --------------------------------------------------------------------------------------

void TForm1::bsSkinButton22Click(TObject*) {
  const TBitmap frame = *FFPlayer.CurrentFrame();  // the command works on its own copy
  FSnapshots.TakeSnapshot(frame, T_Movie_PLayer_FileName);
}

void TForm1::bsSkinButton23Click(TObject*) { FSnapshots.ShowPictureType(); }

void TForm1::bsSkinLinkImage6MouseDown(TObject*, TMouseButton AButton, TShiftState, int, int) {
  PopUpSnapshotMenu(AButton);
}

void TForm1::bsSkinButton23MouseDown(TObject*, TMouseButton AButton, TShiftState, int, int) {
  PopUpSnapshotMenu(AButton);
}

void TForm1::PopUpSnapshotMenu(TMouseButton AButton) {
  if (AButton != mbLeft) return;
  const TPoint at = Application().CursorPos();
  bsSkinPopupMenu2.Popup(at.X, at.Y);
}

void TForm1::MenuItem1Click(TObject*) { FSnapshots.OpenFolder(); }
void TForm1::MenuItem2Click(TObject*) { FSnapshots.ChooseFolder(bsSkinSelectDirectoryDialog2); }
void TForm1::BMP1Click(TObject*) { FSnapshots.ChoosePictureType("BMP"); }
void TForm1::JPG1Click(TObject*) { FSnapshots.ChoosePictureType("JPG"); }
void TForm1::GIF1Click(TObject*) { FSnapshots.ChoosePictureType("GIF"); }
void TForm1::PNG1Click(TObject*) { FSnapshots.ChoosePictureType("PNG"); }

void TForm1::btnCaptureClick(TObject*) {
  const TBitmap frame = *FFPlayer.CurrentFrame();
  FSnapshots.Capture(frame, SavePictureDialog1);
}
