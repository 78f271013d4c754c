// The main window's player panel: opening the selected row's file in Panel6, play, pause, stop, sound
// off and on, the volume, the seek slider, the player's events, and the snapshot commands (through
// TSnapshots). Main thread only (see the block "player panel" in MainForm.h), except the frame hook.
#include <cstdio>
#include <iterator>

#include "app/FileRows.h"
#include "app/MainForm.h"
#include "Src/AVProbe/AVProbe.h"
#include "gui/model/BitmapCanvas.h"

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
  bsSkinButton13.OnClick = clickOf(&TForm1::bsSkinButton13Click);
  bsSkinButton14.OnClick = clickOf(&TForm1::bsSkinButton14Click);
  bsSkinButton15.OnClick = clickOf(&TForm1::bsSkinButton15Click);
  bsSkinButton16.OnClick = clickOf(&TForm1::bsSkinButton16Click);
  bsSkinButton20.OnClick = clickOf(&TForm1::bsSkinButton20Click);
  TrackBar2.OnChange = clickOf(&TForm1::TrackBar2Change);
  TrackBar1.OnChange = clickOf(&TForm1::TrackBar1Change);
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
  bsSkinSlider1.OnChange = clickOf(&TForm1::bsSkinSlider1Change);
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
  FFPlayer.OnHook = [this](TCustomPlayer* ASender, TBitmap* ABitmap, std::int64_t APTS) {
    FFPlayerHook(ASender, ABitmap, APTS);
  };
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
  for (TControl* child : Controls())
    if (child->IsWindowed() && child->Name() == screen) {
      FScreenControl = child;
      break;
    }
  const int video = cboVideoDriver.ItemIndex();
  FFPlayer.VideoDriver = video == 1 ? vdDirectDraw : video == 2 ? vdGDI : vdDefault;
  const int audio = cboAudioDriver.ItemIndex();
  FFPlayer.AudioDriver = audio == 1 ? adDirectSound : audio == 2 ? adWaveOut : adDefault;
  // Open stops what plays first: no file is open until the new one's OnFileOpen.
  FDuration = 0;
  OpenInPanel();
}

void TForm1::OpenInPanel() {
  ClearPlayerFailure();
  if (FFPlayer.Open(T_Movie_PLayer_FileName, Panel6.Handle(), chkOpenPaused.Checked())) return;
  mmoLog.AddLine(FFPlayer.LastErrMsg());
  FPlayerFailure = CannotPlayText(FFPlayer.LastOpenFailure(), FFPlayer.LastErrMsg());
  bsSkinStatusPanel1.SetCaption(FPlayerFailure);
}

void TForm1::ClearPlayerFailure() {
  if (FPlayerFailure.empty()) return;
  if (bsSkinStatusPanel1.Caption() == FPlayerFailure) bsSkinStatusPanel1.SetCaption("");
  FPlayerFailure.clear();
}

std::string TForm1::CannotPlayText(TOpenFailure AFailure, const std::string& AReason) {
  if (AFailure == ofSoundDevice) return "无法播放：这个文件只有声音，而声音设备无法打开（没有声卡，或声音设备正被占用）";
  return "无法播放：" + AReason;
}

void TForm1::bsSkinButton13Click(TObject*) {
  // A file that could not be opened does not play: the status says why again.
  if (!FPlayerFailure.empty()) bsSkinStatusPanel1.SetCaption(FPlayerFailure);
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
    OpenInPanel();
    lvFiles.SetFocus();
  } catch (const std::exception&) {
    FFPlayer.Stop(true);
  }
}

void TForm1::bsSkinButton16Click(TObject*) {
  FFPlayer.SetMute(true);
  bsSkinLinkImage4.SetVisible(false);
  bsSkinButton16.SetVisible(false);
  bsSkinLinkImage7.SetVisible(true);
  bsSkinButton20.SetVisible(true);
}

void TForm1::bsSkinButton20Click(TObject*) {
  FFPlayer.SetMute(false);
  bsSkinLinkImage7.SetVisible(false);
  bsSkinButton20.SetVisible(false);
  bsSkinLinkImage4.SetVisible(true);
  bsSkinButton16.SetVisible(true);
}

void TForm1::TrackBar2Change(TObject*) { FFPlayer.SetAudioVolume(TrackBar2.Position()); }

void TForm1::TrackBar1Change(TObject*) {}

void TForm1::lvFilesClick(TObject*) {
  if (!lvFiles.Selected()) StopPlayback();
}

void TForm1::StopPlayback() {
  FDuration = 0;
  ClearPlayerFailure();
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
  if (!FPlayerFailure.empty()) {
    // Nothing plays: the slider goes back to the start, and the status says why.
    bsSkinSlider1.SetValue(0);
    bsSkinStatusPanel1.SetCaption(FPlayerFailure);
  }
  FFPlayer.Pause();
  const int maxValue = bsSkinSlider1.MaxValue();
  // A slider without range (never the case with the layout's 256 pixels) seeks to the start.
  const std::int64_t target = maxValue > 0 ? FDuration * bsSkinSlider1.Value() / maxValue : 0;
  FFPlayer.Seek(target, TSeekFlags{}, false);
  FFPlayer.Resume();
  bsSkinSlider1_down_UP = "UP";
}

void TForm1::bsSkinSlider1Change(TObject*) {}

void TForm1::bsSkinSlider1Click(TObject*) {}

// ---- the player's events ----------------------------------------------------------------------------

const char* TForm1::PlayStateName(TPlayState AState) {
  const int index = static_cast<int>(AState);
  return index >= 0 && index < static_cast<int>(std::size(PlayStateNames)) ? PlayStateNames[index] : "";
}

namespace {

// "%f" of a time in microseconds, in seconds.
std::string Seconds(std::int64_t AMicroseconds) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", static_cast<double>(AMicroseconds) / 1000000.0);
  return text;
}

}  // namespace

void TForm1::FFPlayerFileOpen(TCustomPlayer*, std::int64_t ADuration, int AFrameWidth, int AFrameHeight,
                              int& AScreenWidth, int& AScreenHeight) {
  mmoLog.AddLine(FFPlayer.AVProbe()->FileInfoText());
  char line[160];
  std::snprintf(line, sizeof line, "duration: %f, frame size: %dx%d", static_cast<double>(ADuration) / 1000000.0,
                AFrameWidth, AFrameHeight);
  mmoLog.AddLine(line);
  if (FScreenControl) {
    AScreenWidth = FScreenControl->Width();
    AScreenHeight = FScreenControl->Height();
  } else {
    const TSize desktop = Application().DesktopSize();
    AScreenWidth = desktop.Width;
    AScreenHeight = desktop.Height;
  }
  FDuration = ADuration;
  Label2.SetCaption(Seconds(ADuration));
  Label3.SetCaption("0.0");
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
  FillStreamLists();
}

void TForm1::FillStreamLists() {
  for (TComboBox* list : {&cboVideo, &cboAudio, &cboSubtitle}) {
    list->ClearItems();
    list->SetItemIndex(-1);  // the shown text goes with the items
  }
  TAVProbe& probe = *FFPlayer.AVProbe();
  for (int index = 0; index < probe.StreamCount(); ++index) {
    const std::string number = std::to_string(index);
    if (probe.IsVideoStream(index))
      cboVideo.AddItem("Video#" + number);
    else if (probe.IsAudioStream(index))
      cboAudio.AddItem("Audio#" + number);
    else if (probe.IsSubtitleStream(index))
      cboSubtitle.AddItem("Subtitle#" + number);
  }
  const int video = FFPlayer.VideoStreamIndex();
  const int audio = FFPlayer.AudioStreamIndex();
  cboVideo.SetEnabled(cboVideo.ItemCount() >= 2 && video >= 0);
  cboVideo.SetItemIndex(cboVideo.IndexOf("Video#" + std::to_string(video)));
  cboAudio.SetEnabled(cboAudio.ItemCount() >= 2 && audio >= 0);
  cboAudio.SetItemIndex(cboAudio.IndexOf("Audio#" + std::to_string(audio)));
  // Subtitles are shown over the pictures: without a video stream there is nothing to choose. The
  // entry "Subtitle#-1" stands for no subtitles.
  cboSubtitle.SetEnabled(cboSubtitle.ItemCount() >= 1 && video >= 0);
  if (cboSubtitle.Enabled()) {
    std::vector<std::string> entries = cboSubtitle.Items();
    cboSubtitle.ClearItems();
    cboSubtitle.AddItem("Subtitle#-1");
    for (const std::string& entry : entries) cboSubtitle.AddItem(entry);
    cboSubtitle.SetItemIndex(cboSubtitle.IndexOf("Subtitle#" + std::to_string(FFPlayer.SubtitleStreamIndex())));
  }
}

void TForm1::FFPlayerPosition(TCustomPlayer*, std::int64_t APTS) {
  if (bsSkinSlider1_down_UP != "UP") return;
  Label3.SetCaption(Seconds(APTS));
  // Past a length the file's header lists short, the player's length grows with the play: so do the
  // slider's range, the length shown and the length its rows in the list show (a late report of a file
  // played before is no growth).
  if (FDuration > 0 && APTS > FDuration && FFPlayer.Length() > FDuration) {
    FDuration = FFPlayer.Length();
    Label2.SetCaption(Seconds(FDuration));
    for (int i = 0; i < lvFiles.Count(); ++i)
      if (TListItem& row = lvFiles.Item(i); row.Caption() == T_Movie_PLayer_FileName)
        row.SetSubItem(file_row::siDuration, DurationText(FDuration));
  }
  // With no file open (FDuration 0) the report is a late one of a stopped playback: the slider stays.
  if (APTS >= 0 && FDuration > 0)
    bsSkinSlider1.SetValue(static_cast<int>(static_cast<std::int64_t>(bsSkinSlider1.MaxValue()) * APTS / FDuration));
}

void TForm1::FFPlayerState(TCustomPlayer*, TPlayState AState) {
  mmoLog.AddLine(PlayStateName(AState));
  switch (AState) {
    case psPlay:
    case psResume:
      if (chkStayOnTop.Checked()) SetFormStyle(fsStayOnTop);
      break;
    case psPause:
    case psStep:
      SetFormStyle(fsNormal);
      break;
    case psStop:
      SetFormStyle(fsNormal);
      // Panel6 shows its own colour again over the last picture, unless another file opened meanwhile
      // (the stop of the earlier playback arrives after the new file's opening).
      if (FFPlayer.PlayState() == psStop) Panel6.SetForeignDrawing(false);
      Panel6.Repaint();
      break;
    case psEnd:
      FFPlayer.Seek(std::int64_t{0}, TSeekFlags{sfAny}, false);
      FFPlayer.Pause();
      break;
  }
}

void TForm1::FFPlayerHook(TCustomPlayer*, TBitmap* ABitmap, std::int64_t APTS) {
  IBitmapPainter* painter = Application().BitmapPainter();
  if (!painter || !ABitmap) return;
  TCanvasFont font;
  font.Name = "Tahoma";
  font.Size = 12;
  font.Color = clWhite;
  font.Bold = true;
  font.Underline = true;
  painter->TextOut(*ABitmap, 10, 10, "Quellin - Time Stamp: " + std::to_string(APTS), font);
  const TPictureKey& icon = Application().Icon();
  const TSize size = painter->PictureSize(icon);
  painter->Draw(*ABitmap, ABitmap->Width() - size.Width - 10, ABitmap->Height() - size.Height - 10, icon);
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
