// The main window's controls: places, sizes, captions, items and initial states.
#include "app/FileRows.h"
#include "app/MainForm.h"

using namespace gui;

namespace {

// Off-screen panels start right of the client area, where the user never sees them.
constexpr int kOffScreenLeft = 1000;

// Stacks the controls in list order, all at one size. AStep runs from top to top, so the gap is
// AStep less AHeight: with top 10, height 24 and step 36 the tops are 10 and 46, with 12 pixels
// between. A step below the height would make neighbours overlap.
void LayOutColumn(std::initializer_list<TControl*> AControls, int ALeft, int ATop, int AWidth, int AHeight, int AStep) {
  int top = ATop;
  for (TControl* control : AControls) {
    control->SetBounds(ALeft, top, AWidth, AHeight);
    top += AStep;
  }
}

}  // namespace

// Coordinates count from each control's parent, so equal numbers on different parents do not
// collide. The order matters where later steps read earlier ones: the pointer pictures and the
// mirror buttons take their pictures and hints from the link images, which must be set up before
// them. Lists are filled by appending, so this is meant to run once, on empty controls.
void TForm1::LayOutControls() {
  SetCaption("TarsimoMOV视频转换器");
  SetClientSize(868, 515);
  SetBorderStyle(bsSingle);
  SetBorderIcons(biSystemMenu | biMinimize);
  bsSkinForm1.SetCaptionButtons(sbSystemMenu | sbMinimize);
  SetPosition(poScreenCenter);

  // Menu: the items start as the window's commands allow them before the list has rows.
  N22.SetVisible(false);
  for (TMenuItem* item : {&N13, &N14, &N26, &N7, &N8, &N10, &N11}) item->SetEnabled(false);
  N15.SetShortCut("F1");
  bsSkinMainMenuBar1.SetBounds(0, 0, 868, 22);
  bsSkinMainMenuBar1.SetMainMenu(&MainMenu1);

  // Tool bar: large picture buttons.
  bsSkinToolBar2.SetBounds(0, 22, 868, 89);
  struct ToolButton {
    TControl* Control;
    const char* Picture;
    const char* Hint;
  };
  const ToolButton toolButtons[] = {
      {&bsSkinMenuSpeedButton1, app_pictures::kAdd, "添加需要转换的视频和音频"},
      {&bsSkinButton7, app_pictures::kRemove, "删除选中的转换列表"},
      {&bsSkinButton8, app_pictures::kClear, "清空转换列表"},
      {&bsSkinButton9, app_pictures::kSkin, "软件皮肤设置"},
      {&bsSkinButton24, app_pictures::kWeb, "访问软件网站"},
  };
  // Buttons 108 wide at a step of 114 leave gaps of 6, with lefts 8, 122, 236, 350 and 464. The
  // loop ends with left at 578, which bsSkinButton19 takes below as the next free place; a new
  // table entry therefore shifts that button too.
  int left = 8;
  for (const ToolButton& button : toolButtons) {
    button.Control->SetBounds(left, 4, 108, 80);
    button.Control->SetHint(button.Hint);
    left += 114;
  }
  // The table holds plain TControl pointers and its loop sets only places and hints, so these
  // glyphs are set on the buttons by name. The remove and clear buttons get theirs from the
  // command groups.
  bsSkinButton9.SetGlyph(app_pictures::kSkin);
  bsSkinButton24.SetGlyph(app_pictures::kWeb);
  bsSkinButton19.SetBounds(left, 4, 108, 80);
  bsSkinButton19.SetGlyph(app_pictures::kOptions);
  bsSkinButton19.SetHint("软件转换设置");
  bsSkinButton19.SetVisible(false);
  bsPngImageList1.Add(app_pictures::kAdd);
  bsSkinMenuSpeedButton1.SetImages(&bsPngImageList1);
  bsSkinMenuSpeedButton1.SetImageIndex(0);
  bsSkinMenuSpeedButton1.SetSkinPopupMenu(&bsSkinPopupMenu1);

  // The list panel and the empty-list picture over it.
  bsSkinPanel1.SetBounds(6, 115, 575, 227);
  // The list stops at 196 of the panel's 227 pixels, which leaves the strip for the speed buttons
  // placed from 199 to 224.
  lvFiles.SetBounds(0, 0, 575, 196);
  file_row::SetUpColumns(lvFiles);
  lvFiles.GridLines = true;
  lvFiles.RowSelect = true;
  lvFiles.ReadOnly = true;
  int speedLeft = 6;
  for (TSpeedButton* button : {&bsSkinSpeedButton1, &bsSkinSpeedButton2, &bsSkinSpeedButton3, &bsSkinSpeedButton4,
                               &bsSkinSpeedButton5}) {
    button->SetBounds(speedLeft, 199, 65, 25);
    speedLeft += 70;
  }
  // The two move buttons stay enabled even with an empty list: MoveSelectedRow returns at once
  // when no row is selected or the target lies outside the list.
  bsSkinSpeedButton1.SetEnabled(false);
  bsSkinSpeedButton2.SetEnabled(false);
  bsSkinSpeedButton5.SetEnabled(false);
  bsSkinSpeedButton1.SetHint("删除选中的转换列表");
  bsSkinSpeedButton2.SetHint("清空转换列表");
  bsSkinSpeedButton3.SetHint("视频列表下移");
  bsSkinSpeedButton4.SetHint("视频列表上移");
  bsSkinSpeedButton5.SetHint("输出的视频重命名");
  // Only the height set here lasts. PlaceRenameBox replaces left, top and width with those of the
  // row's output column each time a rename starts, and passes the height back unchanged.
  edt.SetBounds(0, 0, 80, lvFiles.RowHeight);
  edt.SetBordered(false);
  // Visibility is also the sign of an open rename: FinishRename and edtExit do nothing while the
  // box is hidden, so it must start that way.
  edt.SetVisible(false);

  // These bounds repeat those of bsSkinPanel1 and have to change with them, or parts of the list
  // would show beside the picture.
  bsSkinPanel5.SetBounds(6, 115, 575, 227);
  bsSkinPanel5.SetBevelOuter(bvNone);
  Image1.SetBounds(0, 0, 575, 227);
  Image1.SetStretch(true);
  Image1.SetPicture(app_pictures::kEmptyList);

  // The player group, with the screen Panel6 (a child of the window) over its upper area.
  bsSkinPanel3.SetBounds(586, 121, 271, 227);
  bsSkinPanel3.SetCaptionMode(true);
  // As a child of the window the screen does not follow bsSkinPanel3, so the two must be moved
  // together. In the group's own coordinates it spans 28 to 164 (149 + 136 - 121), and the slider
  // starts exactly at 164.
  Panel6.SetBounds(595, 149, 251, 136);
  Panel6.SetColor(0x000000);
  bsSkinSlider1.SetBounds(7, 164, 256, 26);
  bsSkinSlider1.Increment = 5;
  // The link images and their three pictures each (pointer over, pressed, pointer gone; the last is
  // also the picture they start with), on an off-screen panel.
  struct LinkImage {
    TLinkImage* Control;
    int Left, Top, Width, Height;
    const char* Picture;
    const char* Hint;
  };
  const LinkImage linkImages[] = {
      {&bsSkinLinkImage1, 15, 192, 32, 29, app_pictures::kPlay, "播放"},
      {&bsSkinLinkImage2, 53, 192, 28, 27, app_pictures::kPause, "暂停"},
      {&bsSkinLinkImage3, 91, 192, 28, 27, app_pictures::kStop, "停止"},
      {&bsSkinLinkImage4, 139, 190, 30, 27, app_pictures::kMute, "静音"},
      {&bsSkinLinkImage7, 140, 190, 27, 29, app_pictures::kSoundOn, "静音"},
      {&bsSkinLinkImage5, 189, 190, 28, 29, app_pictures::kSnapshot, "快照"},
      {&bsSkinLinkImage6, 229, 190, 26, 29, app_pictures::kSnapshotSettings, "设置"},
  };
  pnlLinkImages.SetBounds(kOffScreenLeft + 1060, 0, 120, 260);
  // Counts on across all link images, three copies to a row, so each image fills one row of the
  // grid. Index 4, for example, falls in column 1 of row 1, at left 40 and top 38. The cells of 36
  // by 34 are larger than the largest image, 32 by 29.
  int pictureIndex = 0;
  for (const LinkImage& image : linkImages) {
    image.Control->SetBounds(image.Left, image.Top, image.Width, image.Height);
    image.Control->SetHint(image.Hint);
    image.Control->SetShowHint(true);
    image.Control->SetPicture(image.Picture);
  }
  for (const TLinkImagePictures& pictures : LinkImagePictures()) {
    // The base picture is read back from the link image, so the loop above must have set it; the
    // pressed and pointer-over names are this name with a suffix.
    const std::string picture = pictures.Image->Picture();
    pictures.Over->SetPicture(picture + app_pictures::kOverSuffix);
    pictures.Pressed->SetPicture(picture + app_pictures::kPressedSuffix);
    pictures.Left->SetPicture(picture);
    for (TLinkImage* copy : {pictures.Over, pictures.Left, pictures.Pressed}) {
      copy->SetBounds(4 + (pictureIndex % 3) * 36, 4 + (pictureIndex / 3) * 34, pictures.Image->Width(),
                      pictures.Image->Height());
      ++pictureIndex;
    }
  }
  // Both sound images start visible at one place; the mute image lies on top and takes the clicks.
  bsSkinLinkImage4.BringToFront();

  // The page control of the output settings.
  bsSkinPageControl1.SetBounds(6, 346, 575, 112);
  bsSkinStdLabel1.SetBounds(12, 30, 70, 20);
  bsSkinMenuSpeedButton2.SetBounds(84, 6, 150, 72);
  bsSkinMenuSpeedButton2.SetImages(&bsPngImageList4);
  bsSkinMenuSpeedButton2.SetImageIndex(0);
  bsSkinMenuSpeedButton2.SetSkinImagesMenu(&bsSkinImagesMenu1);
  bsSkinMenuSpeedButton2.SetHint("选择输出视频类别");
  bsSkinOfficeComboBox1.SetBounds(244, 18, 318, 44);
  bsSkinOfficeComboBox1.SetImages(&bsPngImageList7);
  bsSkinOfficeComboBox1.ListItemHeight = 60;
  bsSkinOfficeComboBox1.ListHeaderHeight = 20;
  bsSkinOfficeComboBox1.DropDownCount = 3;

  // Labels start 4 pixels lower than their combos and are 4 shorter, so both end on the same line
  // (14 + 20 and 10 + 24 are both 34). The common step of 36 keeps the pairs level in the second
  // row.
  LayOutColumn({&bsSkinStdLabel2, &bsSkinStdLabel4}, 12, 14, 90, 20, 36);
  LayOutColumn({&bsSkinComboBox1, &bsSkinComboBox9}, 102, 10, 170, 24, 36);
  LayOutColumn({&bsSkinStdLabel3, &bsSkinStdLabel5}, 292, 14, 90, 20, 36);
  LayOutColumn({&bsSkinComboBox2, &bsSkinComboBox4}, 382, 10, 170, 24, 36);
  LayOutColumn({&bsSkinStdLabel6, &bsSkinStdLabel7}, 12, 14, 90, 20, 36);
  LayOutColumn({&bsSkinComboBox3, &bsSkinComboBox10}, 102, 10, 170, 24, 36);

  bsSkinStdLabel8.SetBounds(12, 22, 70, 20);
  Video_OutPut_Folder_Edit.SetBounds(82, 18, 330, 24);
  // The folder is not typed here, yet this text counts: the rename and the search for taken names
  // both read the output folder from it.
  Video_OutPut_Folder_Edit.SetReadOnly(true);
  bsSkinButton5.SetBounds(420, 16, 65, 28);
  bsSkinButton5.SetHint("选择视频输出目录");
  bsSkinButton6.SetBounds(492, 16, 65, 28);
  bsSkinButton6.SetHint("打开视频输出目录");

  LayOutColumn({&bsSkinStdLabel9, &bsSkinStdLabel11}, 12, 14, 110, 20, 36);
  LayOutColumn({&bsSkinComboBox5, &bsSkinComboBox7}, 122, 10, 150, 24, 36);
  LayOutColumn({&bsSkinStdLabel10, &bsSkinStdLabel12}, 292, 14, 110, 20, 36);
  LayOutColumn({&bsSkinComboBox6, &bsSkinComboBox8}, 402, 10, 150, 24, 36);
  for (const char* item : {"打开输出文件夹", "关闭计算机", "不进行任何操作"}) bsSkinComboBox5.AddItem(item);
  bsSkinComboBox5.SetItemIndex(0);
  for (const char* item : {"直接覆盖", "自动重命名"}) bsSkinComboBox6.AddItem(item);
  // Index 1 is "自动重命名", so by default an existing file is not written over but the output gets a
  // free name.
  bsSkinComboBox6.SetItemIndex(1);
  // The items run from 1 to 19, so an item's index is its count less one: index 0 below reads "1".
  for (int count = 1; count <= 19; ++count) bsSkinComboBox7.AddItem(std::to_string(count));
  bsSkinComboBox7.SetItemIndex(0);
  for (const char* item : {"系统空闲时", "最低优先级", "较低优先级", "正常优先级"}) bsSkinComboBox8.AddItem(item);
  bsSkinComboBox8.SetItemIndex(3);

  bsSkinCheckRadioBox8.SetBounds(12, 14, 260, 22);

  // The batch panel: pause and resume share one place.
  bsSkinPanel7.SetBounds(586, 352, 272, 108);
  bsSkinButton2.SetBounds(10, 8, 252, 52);
  bsSkinButton2.SetHint("开始转换视频和音频");
  bsSkinButton10.SetBounds(10, 68, 120, 32);
  bsSkinButton10.SetHint("停止全部视频的转换");
  bsSkinButton11.SetBounds(142, 68, 120, 32);
  bsSkinButton11.SetHint("暂停视频的转换");
  bsSkinButton12.SetBounds(142, 68, 120, 32);
  bsSkinButton12.SetHint("恢复视频的转换");
  // One of the two buttons at this place has to be hidden, and pause is the one shown first.
  bsSkinButton12.SetVisible(false);

  // The skinned command buttons' two pictures each, on an off-screen panel. The command groups give the
  // buttons their pictures; they start disabled (WireCommandEvents).
  const struct {
    TImage* Image;
    const char* Picture;
    bool Disabled;
  } buttonPictures[] = {
      {&Image4, app_pictures::kStart, true},    {&Image5, app_pictures::kStart, false},
      {&Image6, app_pictures::kPause, true},    {&Image7, app_pictures::kPause, false},
      {&Image8, app_pictures::kResume, true},   {&Image9, app_pictures::kResume, false},
      {&Image10, app_pictures::kStop, true},    {&Image11, app_pictures::kStop, false},
      {&Image12, app_pictures::kClear, true},   {&Image13, app_pictures::kClear, false},
      {&Image14, app_pictures::kRemove, true},  {&Image15, app_pictures::kRemove, false},
      {&Image16, app_pictures::kRename, false}, {&Image17, app_pictures::kRename, true},
  };
  pnlButtonPictures.SetBounds(kOffScreenLeft + 1200, 0, 100, 300);
  // Two pictures to a row, 44 apart across and 40 down. Picture 5 lands in column 1 of row 2, at
  // left 48 and top 84; the 14 pictures fill seven rows and end at 280, within the panel's 300.
  int buttonPicture = 0;
  for (const auto& picture : buttonPictures) {
    picture.Image->SetBounds(4 + (buttonPicture % 2) * 44, 4 + (buttonPicture / 2) * 40, 40, 36);
    picture.Image->SetPicture(std::string(picture.Picture) + (picture.Disabled ? app_pictures::kDisabledSuffix : ""));
    ++buttonPicture;
  }

  bsSkinStatusBar1.SetBounds(0, 480, 868, 35);
  bsSkinStatusPanel1.SetBounds(4, 4, 860, 27);

  // Off-screen panels: hidden command buttons and the command groups' plain buttons.
  pnlCommands.SetBounds(kOffScreenLeft, 0, 400, 560);
  // The places follow the panel's own child order, three to a row, so a control added to the panel
  // gets a cell without an entry here. The third column ends at 388 (8 + 2 * 130 + 120), within
  // the panel's 400.
  int index = 0;
  for (TControl* control : pnlCommands.Controls()) {
    control->SetBounds(8 + (index % 3) * 130, 8 + (index / 3) * 30, 120, 26);
    ++index;
  }
  pnlEngine.SetBounds(kOffScreenLeft + 420, 0, 400, 560);
  LayOutColumn({&btnAdd, &btnRemove, &btnClear, &btnStart, &btnStop, &btnPause, &btnResume, &chkThreadMode, &chkPreview},
               8, 8, 120, 26, 30);
  ListBox1.SetBounds(140, 8, 250, 300);
  // The adding button is left out of this list, since adding is what fills an empty list.
  for (TButton* button : {&btnRemove, &btnClear, &btnStart, &btnStop, &btnPause, &btnResume}) button->SetEnabled(false);
  chkThreadMode.SetChecked(true);

  // The player's settings and the log, and the skinned buttons of the player's commands, where the
  // design puts them: right of the client area.
  Panel5.SetBounds(1226, 483, 420, 560);
  // Twelve controls at a step of 30 end at 362, just above the log at 380. Two more in this column
  // would run into it.
  LayOutColumn({&cboScreens, &cboVideoDriver, &cboAudioDriver, &chkOpenPaused, &chkStayOnTop, &chkMute, &chkHook,
                &chkWaterMark, &chkDisableDisplay, &chkDisableAudio, &chkDisableVideo, &btnCapture},
               8, 8, 180, 24, 30);
  LayOutColumn({&TrackBar2, &TrackBar1, &Label2, &Label3, &cboVideo, &cboAudio, &cboSubtitle, &cboAspectRatio}, 200,
               8, 200, 26, 32);
  mmoLog.SetBounds(8, 380, 400, 170);
  mmoLog.SetReadOnly(true);
  for (const char* item : {"Default", "x11", "dummy"}) cboVideoDriver.AddItem(item);
  cboVideoDriver.SetItemIndex(0);
  for (const char* item : {"Default", "pulse", "alsa"}) cboAudioDriver.AddItem(item);
  cboAudioDriver.SetItemIndex(0);
  chkOpenPaused.SetChecked(true);
  // The range comes before the position because 128 is its upper end.
  TrackBar2.SetRange(0, 128);
  TrackBar2.SetPosition(128);
  TrackBar2.PageSize = 10;
  TrackBar2.Frequency = 20;
  TrackBar2.TickMarks = tmBoth;
  for (TComboBox* streams : {&cboVideo, &cboAudio, &cboSubtitle}) streams->SetEnabled(false);
  for (const char* item : {"keeping original (0)", "scaling to fit (-1)", "4:3", "16:9", "1.85:1", "2.35:1"})
    cboAspectRatio.AddItem(item);
  cboAspectRatio.SetItemIndex(0);

  Panel7.SetBounds(1256, 467, 200, 160);
  LayOutColumn({&bsSkinButton13, &bsSkinButton14, &bsSkinButton15, &bsSkinButton16}, 8, 8, 86, 28, 36);
  LayOutColumn({&bsSkinButton20, &bsSkinButton17, &bsSkinButton22, &bsSkinButton23}, 102, 8, 86, 28, 36);
  // Each button carries its link image's hint and picture; the sound-on and full-screen buttons start
  // hidden.
  const struct {
    TButton* Button;
    const TLinkImage* Image;
  } mirrors[] = {
      {&bsSkinButton13, &bsSkinLinkImage1}, {&bsSkinButton14, &bsSkinLinkImage2}, {&bsSkinButton15, &bsSkinLinkImage3},
      {&bsSkinButton16, &bsSkinLinkImage4}, {&bsSkinButton20, &bsSkinLinkImage7}, {&bsSkinButton22, &bsSkinLinkImage5},
      {&bsSkinButton23, &bsSkinLinkImage6},
  };
  // Hint and glyph are read from the link image at this moment; a later change of the image's
  // picture does not reach the button through this loop. bsSkinButton17 has no entry in the table
  // and gets neither here.
  for (const auto& mirror : mirrors) {
    mirror.Button->SetHint(mirror.Image->Hint());
    mirror.Button->SetGlyph(mirror.Image->Picture());
  }
  // Here the sound-on button is hidden, whereas its link image stays visible underneath the mute
  // image.
  bsSkinButton20.SetVisible(false);
  bsSkinButton17.SetVisible(false);

  // Dialogs.
  OpenDialog1.Title = "打开文件";
  OpenDialog1.AllowMultiSelect = false;
  OpenDialog1.Filter = "All files|*.*";
  OpenDialog2.Title = "打开文件";
  OpenDialog2.AllowMultiSelect = true;
  OpenDialog2.Filter = "All files|*.*";
  bsSkinSelectDirectoryDialog1.Title = "选择目录";
  bsSkinSelectDirectoryDialog2.Title = "选择输出目录";
  bsSelectSkinDialog1.Title = "Select skin";
  bsSelectSkinDialog1.SkinData = &bsSkinData1;

  // Format item pictures (0 and 1) and the category pictures (one per category id).
  bsPngImageList7.Add(std::string(app_pictures::kFormatItem) + "0");
  bsPngImageList7.Add(std::string(app_pictures::kFormatItem) + "1");
  FillCategoryMenu();
}
