// The main window "TarsimoMOV视频转换器": the conversion list with its slot table, the output format
// catalogue, the player panel, the batch commands, the settings kept in "option.ini", and the engine
// components it owns (the converter Quellin and the logger FFLogger).
//
// The window follows its designed layout: a client area of 868 x 515 with the menu bar, the tool bar,
// the list panel (and the empty-list picture over it), the player group, the page control of the output
// settings, the batch panel and the status bar. Operations sit behind hidden command buttons on panels
// outside the client area, and one handler runs another by clicking its button.
//
// Threads: a user-interface object: created, used and destroyed on the main thread. The converter's and
// the logger's events reach it on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Src/FFPlay/FFPlay.h"
#include "Src/FFmpeg/OptionRecords.h"
#include "Src/FFmpegLogger/FFmpegLogger.h"
#include "Src/FFmpegVCL/FFmpegVCL.h"
#include "app/FileFailures.h"
#include "app/ProgramContext.h"
#include "app/SlotTable.h"
#include "app/Snapshots.h"
#include "catalogue/CurrentOutputSettings.h"
#include "catalogue/OutputFileName.h"
#include "catalogue/ParameterChoices.h"
#include "catalogue/ParameterTexts.h"
#include "gui/model/Buttons.h"
#include "gui/model/ComboBoxes.h"
#include "gui/model/Containers.h"
#include "gui/model/Dialogs.h"
#include "gui/model/Form.h"
#include "gui/model/ListView.h"
#include "gui/model/Menus.h"
#include "gui/model/Pictures.h"
#include "gui/model/Skins.h"
#include "gui/model/Sliders.h"
#include "gui/model/TextControls.h"

class TForm2;
class TForm5;
class TForm6;

// Picture keys of the pictures the program draws itself (registered with the Qt binding at start).
namespace app_pictures {
inline constexpr const char* kSplash = "tarsimo:splash";
inline constexpr const char* kEmptyList = "tarsimo:empty-list";
inline constexpr const char* kAdd = "tarsimo:add";
inline constexpr const char* kRemove = "tarsimo:remove";
inline constexpr const char* kClear = "tarsimo:clear";
inline constexpr const char* kRename = "tarsimo:rename";
inline constexpr const char* kSkin = "tarsimo:skin";
inline constexpr const char* kOptions = "tarsimo:options";
inline constexpr const char* kWeb = "tarsimo:web";
inline constexpr const char* kStart = "tarsimo:start";
inline constexpr const char* kStop = "tarsimo:stop";
inline constexpr const char* kPause = "tarsimo:pause";
inline constexpr const char* kResume = "tarsimo:resume";
inline constexpr const char* kPlay = "tarsimo:play";
inline constexpr const char* kMute = "tarsimo:mute";
inline constexpr const char* kSoundOn = "tarsimo:sound-on";
inline constexpr const char* kSnapshot = "tarsimo:snapshot";
inline constexpr const char* kSnapshotSettings = "tarsimo:snapshot-settings";
inline constexpr const char* kFormatItem = "tarsimo:format-item";
// The program's icon (the application's and its windows'), 32 x 32.
inline constexpr const char* kProgramIcon = "tarsimo:icon";
// A skinned command button's picture while it is disabled: its enabled picture's key followed by this.
inline constexpr const char* kDisabledSuffix = ":disabled";
// A link image's pictures with the pointer over it and pressed: its picture key followed by these.
inline constexpr const char* kOverSuffix = ":over";
inline constexpr const char* kPressedSuffix = ":pressed";
// Picture of category id n: kCategoryPrefix + n.
inline constexpr const char* kCategoryPrefix = "tarsimo:category:";
}  // namespace app_pictures

class TForm1 : public gui::TFormModel {
public:
  // Builds the window and runs its creation (FormCreate): slots freed, output folder and skin read from
  // "option.ini", dialog filters set, the first category's formats listed, the screen list filled.
  explicit TForm1(TProgramContext& AContext);
  // Detaches the components' events (when closing did not already) and frees them.
  ~TForm1() override;

  // The dialogs created after the main window; the window's commands show them. Not owned.
  void AttachDialogs(TForm2* AAbout, TForm5* AOptions, TForm6* ASettings);
  TForm2* AboutDialog() const { return FAboutDialog; }
  TForm5* OptionsDialog() const { return FOptionsDialog; }
  TForm6* SettingsDialog() const { return FSettingsDialog; }

  TProgramContext& Context() { return FContext; }

private:
  // First members: the slot table references below are bound to FSlots.
  TProgramContext& FContext;
  std::unique_ptr<TSlotTable> FSlots;

public:

  // ---- non-visual components ------------------------------------------------------------------------
  gui::TSkinData bsSkinData1{this, "bsSkinData1", 1};
  // The skin's frame in place of the window manager's: the window is not resizable, so its caption bar
  // offers minimise and close only (a window manager's frame would offer a maximise that does nothing).
  gui::TSkinForm bsSkinForm1{this, "bsSkinForm1"};
  gui::TImageList bsPngImageList1{this, "bsPngImageList1", 48, 48};  // the add button's picture
  gui::TImageList bsPngImageList4{this, "bsPngImageList4", 32, 32};  // category pictures (by category id)
  gui::TImageList bsPngImageList7{this, "bsPngImageList7", 32, 32};  // format item pictures 0 and 1
  gui::TImagesMenu bsSkinImagesMenu1{this, "bsSkinImagesMenu1"};     // the category menu
  gui::TOpenDialog OpenDialog1{this, "OpenDialog1"};
  gui::TOpenDialog OpenDialog2{this, "OpenDialog2"};
  gui::TSavePictureDialog SavePictureDialog1{this, "SavePictureDialog1"};
  gui::TSelectDirectoryDialog bsSkinSelectDirectoryDialog1{this, "bsSkinSelectDirectoryDialog1"};
  gui::TSelectDirectoryDialog bsSkinSelectDirectoryDialog2{this, "bsSkinSelectDirectoryDialog2"};
  gui::TSelectSkinDialog bsSelectSkinDialog1{this, "bsSelectSkinDialog1"};

  // Main menu.
  gui::TMainMenu MainMenu1{this, "MainMenu1"};
  gui::TMenuItem N1{&MainMenu1.Items(), "N1", "文件"};
  gui::TMenuItem Item111{&N1, "Item111", "添加一个文件"};
  gui::TMenuItem Item121{&N1, "Item121", "添加多个文件"};
  gui::TMenuItem N21{&N1, "N21", "添加整个目录"};
  gui::TMenuItem N3{&N1, "N3", "-"};
  gui::TMenuItem N4{&N1, "N4", "退出"};
  gui::TMenuItem N2{&MainMenu1.Items(), "N2", "编辑"};
  gui::TMenuItem N111{&N2, "N111", "上移文件"};
  gui::TMenuItem N2221{&N2, "N2221", "下移文件"};
  gui::TMenuItem N6{&N2, "N6", "-"};
  gui::TMenuItem N13{&N2, "N13", "删除选择"};
  gui::TMenuItem N14{&N2, "N14", "清空文件"};
  gui::TMenuItem N9{&N2, "N9", "-"};
  gui::TMenuItem N26{&N2, "N26", "重新命名"};
  gui::TMenuItem N16{&MainMenu1.Items(), "N16", "动作"};
  gui::TMenuItem N7{&N16, "N7", "开始转换"};
  gui::TMenuItem N8{&N16, "N8", "停止转换"};
  gui::TMenuItem N12{&N16, "N12", "-"};
  gui::TMenuItem N10{&N16, "N10", "暂停转换"};
  gui::TMenuItem N11{&N16, "N11", "继续继续"};
  gui::TMenuItem N22{&MainMenu1.Items(), "N22", "功能"};
  gui::TMenuItem N24{&N22, "N24", "转换设置"};
  gui::TMenuItem N23{&N22, "N23", "软件皮肤"};
  gui::TMenuItem N17{&MainMenu1.Items(), "N17", "帮助"};
  gui::TMenuItem N15{&N17, "N15", "帮助系统"};
  gui::TMenuItem N18{&N17, "N18", "-"};
  gui::TMenuItem N19{&N17, "N19", "官方网站"};
  gui::TMenuItem N5{&N17, "N5", "关于软件"};

  // Add pop-up menu of the tool bar's add button, and the player's snapshot pop-up menu.
  gui::TPopupMenu bsSkinPopupMenu1{this, "bsSkinPopupMenu1"};
  gui::TMenuItem N11111{&bsSkinPopupMenu1.Items(), "N11111", "添加一个文件"};
  gui::TMenuItem N2222{&bsSkinPopupMenu1.Items(), "N2222", "添加多个文件"};
  gui::TMenuItem N3331{&bsSkinPopupMenu1.Items(), "N3331", "添加整个目录"};
  gui::TPopupMenu bsSkinPopupMenu2{this, "bsSkinPopupMenu2"};

  // ---- visible controls -----------------------------------------------------------------------------
  gui::TMainMenuBar bsSkinMainMenuBar1{this, "bsSkinMainMenuBar1"};

  gui::TToolBar bsSkinToolBar2{this, "bsSkinToolBar2"};
  gui::TMenuSpeedButton bsSkinMenuSpeedButton1{&bsSkinToolBar2, "bsSkinMenuSpeedButton1", "添加文件"};
  gui::TButton bsSkinButton7{&bsSkinToolBar2, "bsSkinButton7", "删除文件"};
  gui::TButton bsSkinButton8{&bsSkinToolBar2, "bsSkinButton8", "清空列表"};
  gui::TButton bsSkinButton9{&bsSkinToolBar2, "bsSkinButton9", "软件皮肤"};
  gui::TButton bsSkinButton19{&bsSkinToolBar2, "bsSkinButton19", "转换设置"};
  gui::TButton bsSkinButton24{&bsSkinToolBar2, "bsSkinButton24", "访问网站"};

  // The conversion list and its speed buttons.
  gui::TPanel bsSkinPanel1{this, "bsSkinPanel1"};
  gui::TListView lvFiles{&bsSkinPanel1, "lvFiles"};
  gui::TSpeedButton bsSkinSpeedButton1{&bsSkinPanel1, "bsSkinSpeedButton1", "删除"};
  gui::TSpeedButton bsSkinSpeedButton2{&bsSkinPanel1, "bsSkinSpeedButton2", "清空"};
  gui::TSpeedButton bsSkinSpeedButton3{&bsSkinPanel1, "bsSkinSpeedButton3", "下移"};
  gui::TSpeedButton bsSkinSpeedButton4{&bsSkinPanel1, "bsSkinSpeedButton4", "上移"};
  gui::TSpeedButton bsSkinSpeedButton5{&bsSkinPanel1, "bsSkinSpeedButton5", "重命名"};
  gui::TEdit edt{&bsSkinPanel1, "edt"};  // the rename box, shown over the output column while renaming

  // The picture covering the list area while the list is empty.
  gui::TPanel bsSkinPanel5{this, "bsSkinPanel5"};
  gui::TImage Image1{&bsSkinPanel5, "Image1"};

  // The player group "视频预览".
  gui::TPanel bsSkinPanel3{this, "bsSkinPanel3", "视频预览"};
  gui::TSlider bsSkinSlider1{&bsSkinPanel3, "bsSkinSlider1"};
  gui::TLinkImage bsSkinLinkImage1{&bsSkinPanel3, "bsSkinLinkImage1"};  // play
  gui::TLinkImage bsSkinLinkImage2{&bsSkinPanel3, "bsSkinLinkImage2"};  // pause
  gui::TLinkImage bsSkinLinkImage3{&bsSkinPanel3, "bsSkinLinkImage3"};  // stop
  gui::TLinkImage bsSkinLinkImage4{&bsSkinPanel3, "bsSkinLinkImage4"};  // mute
  gui::TLinkImage bsSkinLinkImage7{&bsSkinPanel3, "bsSkinLinkImage7"};  // sound back on (at the mute's place)
  gui::TLinkImage bsSkinLinkImage5{&bsSkinPanel3, "bsSkinLinkImage5"};  // snapshot
  gui::TLinkImage bsSkinLinkImage6{&bsSkinPanel3, "bsSkinLinkImage6"};  // snapshot settings
  // The player's screen: a child of the window itself, lying over the group's upper area.
  gui::TNativePanel Panel6{this, "Panel6"};

  // The page control of the output settings.
  gui::TPageControl bsSkinPageControl1{this, "bsSkinPageControl1"};
  gui::TTabSheet bsSkinTabSheet1{&bsSkinPageControl1, "bsSkinTabSheet1", "输出格式"};
  gui::TLabel bsSkinStdLabel1{&bsSkinTabSheet1, "bsSkinStdLabel1", "输出格式："};
  gui::TMenuSpeedButton bsSkinMenuSpeedButton2{&bsSkinTabSheet1, "bsSkinMenuSpeedButton2", "AVI视频"};
  gui::TOfficeComboBox bsSkinOfficeComboBox1{&bsSkinTabSheet1, "bsSkinOfficeComboBox1"};
  gui::TTabSheet bsSkinTabSheet2{&bsSkinPageControl1, "bsSkinTabSheet2", "视频参数"};
  gui::TLabel bsSkinStdLabel2{&bsSkinTabSheet2, "bsSkinStdLabel2", "视频分辨率："};
  gui::TComboBox bsSkinComboBox1{&bsSkinTabSheet2, "bsSkinComboBox1"};
  gui::TLabel bsSkinStdLabel3{&bsSkinTabSheet2, "bsSkinStdLabel3", "视频比特率："};
  gui::TComboBox bsSkinComboBox2{&bsSkinTabSheet2, "bsSkinComboBox2"};
  gui::TLabel bsSkinStdLabel4{&bsSkinTabSheet2, "bsSkinStdLabel4", "视频帧率："};
  gui::TComboBox bsSkinComboBox9{&bsSkinTabSheet2, "bsSkinComboBox9"};
  gui::TLabel bsSkinStdLabel5{&bsSkinTabSheet2, "bsSkinStdLabel5", "视频缩放："};
  gui::TComboBox bsSkinComboBox4{&bsSkinTabSheet2, "bsSkinComboBox4"};
  gui::TTabSheet bsSkinTabSheet3{&bsSkinPageControl1, "bsSkinTabSheet3", "音频参数"};
  gui::TLabel bsSkinStdLabel6{&bsSkinTabSheet3, "bsSkinStdLabel6", "音频比特率："};
  gui::TComboBox bsSkinComboBox3{&bsSkinTabSheet3, "bsSkinComboBox3"};
  gui::TLabel bsSkinStdLabel7{&bsSkinTabSheet3, "bsSkinStdLabel7", "音频采样率："};
  gui::TComboBox bsSkinComboBox10{&bsSkinTabSheet3, "bsSkinComboBox10"};
  gui::TTabSheet bsSkinTabSheet4{&bsSkinPageControl1, "bsSkinTabSheet4", "输出目录"};
  gui::TLabel bsSkinStdLabel8{&bsSkinTabSheet4, "bsSkinStdLabel8", "输出目录："};
  gui::TEdit Video_OutPut_Folder_Edit{&bsSkinTabSheet4, "Video_OutPut_Folder_Edit"};
  gui::TButton bsSkinButton5{&bsSkinTabSheet4, "bsSkinButton5", "浏览"};
  gui::TButton bsSkinButton6{&bsSkinTabSheet4, "bsSkinButton6", "打开"};
  gui::TTabSheet bsSkinTabSheet5{&bsSkinPageControl1, "bsSkinTabSheet5", "转换设置"};
  gui::TLabel bsSkinStdLabel9{&bsSkinTabSheet5, "bsSkinStdLabel9", "转换完成后："};
  gui::TComboBox bsSkinComboBox5{&bsSkinTabSheet5, "bsSkinComboBox5"};
  gui::TLabel bsSkinStdLabel10{&bsSkinTabSheet5, "bsSkinStdLabel10", "输出文件存在时："};
  gui::TComboBox bsSkinComboBox6{&bsSkinTabSheet5, "bsSkinComboBox6"};
  gui::TLabel bsSkinStdLabel11{&bsSkinTabSheet5, "bsSkinStdLabel11", "同时转换的文件数："};
  gui::TComboBox bsSkinComboBox7{&bsSkinTabSheet5, "bsSkinComboBox7"};
  gui::TLabel bsSkinStdLabel12{&bsSkinTabSheet5, "bsSkinStdLabel12", "CPU利用方式："};
  gui::TComboBox bsSkinComboBox8{&bsSkinTabSheet5, "bsSkinComboBox8"};
  gui::TTabSheet bsSkinTabSheet6{&bsSkinPageControl1, "bsSkinTabSheet6", "其他设置"};
  gui::TCheckBox bsSkinCheckRadioBox8{&bsSkinTabSheet6, "bsSkinCheckRadioBox8", "转换时进行实时视频预览"};

  // The batch panel.
  gui::TPanel bsSkinPanel7{this, "bsSkinPanel7"};
  gui::TButton bsSkinButton2{&bsSkinPanel7, "bsSkinButton2", "开始转换"};
  gui::TButton bsSkinButton10{&bsSkinPanel7, "bsSkinButton10", "停止"};
  gui::TButton bsSkinButton11{&bsSkinPanel7, "bsSkinButton11", "暂停"};
  gui::TButton bsSkinButton12{&bsSkinPanel7, "bsSkinButton12", "继续"};

  gui::TStatusBar bsSkinStatusBar1{this, "bsSkinStatusBar1"};
  gui::TStatusPanel bsSkinStatusPanel1{&bsSkinStatusBar1, "bsSkinStatusPanel1"};

  // ---- off-screen panels ----------------------------------------------------------------------------
  // Hidden command buttons.
  gui::TPanel pnlCommands{this, "pnlCommands"};
  gui::TButton Button1{&pnlCommands, "Button1", "帮助"};
  gui::TButton Button3{&pnlCommands, "Button3", "读取皮肤"};
  gui::TButton Button4{&pnlCommands, "Button4", "保存皮肤"};
  gui::TButton Button6{&pnlCommands, "Button6", "初始化数据"};
  gui::TButton Button7{&pnlCommands, "Button7", "确认oo数据"};
  gui::TButton Button8{&pnlCommands, "Button8", "添加多个文件"};
  gui::TButton Button11{&pnlCommands, "Button11", "onchange用"};
  gui::TButton Button12{&pnlCommands, "Button12", "添加整个目录"};
  gui::TButton Button13{&pnlCommands, "Button13", "确认预置选项数据"};
  gui::TButton Button14{&pnlCommands, "Button14", "重建任务"};
  gui::TButton Button15{&pnlCommands, "Button15", "初始化数组"};
  gui::TButton Button16{&pnlCommands, "Button16", "保存输出目录"};
  gui::TButton Button17{&pnlCommands, "Button17", "读取输出目录"};
  gui::TButton Button20{&pnlCommands, "Button20", "打开输出目录"};
  gui::TButton Button21{&pnlCommands, "Button21", "设置过滤器"};
  gui::TButton Button22{&pnlCommands, "Button22", "禁用选项"};
  gui::TButton Button23{&pnlCommands, "Button23", "启用选项"};
  gui::TButton Button25{&pnlCommands, "Button25", "关机"};
  gui::TButton Button26{&pnlCommands, "Button26", "转换设置"};
  gui::TButton Button27{&pnlCommands, "Button27", "上移"};
  gui::TButton button28{&pnlCommands, "button28", "重建任务列表"};
  gui::TButton Button29{&pnlCommands, "Button29", "提示音"};
  gui::TButton Button30{&pnlCommands, "Button30", "新添加combox"};
  gui::TButton Button31{&pnlCommands, "Button31", "打开播放视频"};
  gui::TButton Button32{&pnlCommands, "Button32", "new根据combox添加数据"};
  gui::TButton Button33{&pnlCommands, "Button33", "new根据combox添加预设选项"};
  gui::TButton bsSkinButton1{&pnlCommands, "bsSkinButton1", "转换设置"};
  gui::TButton bsSkinButton3{&pnlCommands, "bsSkinButton3", "上移"};
  gui::TButton bsSkinButton4{&pnlCommands, "bsSkinButton4", "下移"};
  gui::TButton bsSkinButton21{&pnlCommands, "bsSkinButton21", "重命名"};

  // The plain buttons of the command groups, the log and the converter's off-screen switches.
  gui::TPanel pnlEngine{this, "pnlEngine"};
  gui::TButton btnAdd{&pnlEngine, "btnAdd", "Add"};
  gui::TButton btnRemove{&pnlEngine, "btnRemove", "Remove"};
  gui::TButton btnClear{&pnlEngine, "btnClear", "Clear"};
  gui::TButton btnStart{&pnlEngine, "btnStart", "Start"};
  gui::TButton btnStop{&pnlEngine, "btnStop", "Stop"};
  gui::TButton btnPause{&pnlEngine, "btnPause", "Pause"};
  gui::TButton btnResume{&pnlEngine, "btnResume", "Resume"};
  gui::TCheckBox chkThreadMode{&pnlEngine, "chkThreadMode", "Thread Mode"};
  gui::TCheckBox chkPreview{&pnlEngine, "chkPreview", "Preview"};
  gui::TListBox ListBox1{&pnlEngine, "ListBox1"};

  // The player's settings, off-screen, with the window's log. Only the code changes them, and most
  // keep their design values: default drivers, Panel6 as the screen, files open paused, no stay on
  // top, full volume. The stream lists and the two labels show what the open file holds.
  gui::TPanel Panel5{this, "Panel5"};
  gui::TComboBox cboScreens{&Panel5, "cboScreens"};
  gui::TComboBox cboVideoDriver{&Panel5, "cboVideoDriver"};
  gui::TComboBox cboAudioDriver{&Panel5, "cboAudioDriver"};
  gui::TCheckBox chkOpenPaused{&Panel5, "chkOpenPaused", "Open Paused"};
  gui::TCheckBox chkStayOnTop{&Panel5, "chkStayOnTop", "Stay On Top"};
  gui::TTrackBar TrackBar2{&Panel5, "TrackBar2"};  // the volume, 0 to 128
  gui::TTrackBar TrackBar1{&Panel5, "TrackBar1"};
  gui::TLabel Label2{&Panel5, "Label2", "N/A"};  // the open file's duration in seconds
  gui::TLabel Label3{&Panel5, "Label3", "N/A"};  // the playing position in seconds
  // The open file's streams by kind ("Video#n", "Audio#n", "Subtitle#n" for stream index n) with the
  // played one selected; choosing in them switches nothing.
  gui::TComboBox cboVideo{&Panel5, "cboVideo"};
  gui::TComboBox cboAudio{&Panel5, "cboAudio"};
  gui::TComboBox cboSubtitle{&Panel5, "cboSubtitle"};
  gui::TComboBox cboAspectRatio{&Panel5, "cboAspectRatio"};
  gui::TCheckBox chkMute{&Panel5, "chkMute", "Mute"};
  gui::TCheckBox chkHook{&Panel5, "chkHook", "Enable Hook"};
  gui::TCheckBox chkWaterMark{&Panel5, "chkWaterMark", "Water Mark"};
  gui::TCheckBox chkDisableDisplay{&Panel5, "chkDisableDisplay", "Disable Display"};
  gui::TCheckBox chkDisableAudio{&Panel5, "chkDisableAudio", "Disable Audio"};
  gui::TCheckBox chkDisableVideo{&Panel5, "chkDisableVideo", "Disable Video"};
  gui::TMemo mmoLog{&Panel5, "mmoLog"};

  // The pictures of the player's link images, three per image (pointer over, pressed, pointer gone),
  // which the chrome copies onto the visible images.
  gui::TPanel pnlLinkImages{this, "pnlLinkImages"};
  gui::TLinkImage bsSkinLinkImage8{&pnlLinkImages, "bsSkinLinkImage8"};
  gui::TLinkImage bsSkinLinkImage9{&pnlLinkImages, "bsSkinLinkImage9"};
  gui::TLinkImage bsSkinLinkImage10{&pnlLinkImages, "bsSkinLinkImage10"};
  gui::TLinkImage bsSkinLinkImage11{&pnlLinkImages, "bsSkinLinkImage11"};
  gui::TLinkImage bsSkinLinkImage12{&pnlLinkImages, "bsSkinLinkImage12"};
  gui::TLinkImage bsSkinLinkImage13{&pnlLinkImages, "bsSkinLinkImage13"};
  gui::TLinkImage bsSkinLinkImage14{&pnlLinkImages, "bsSkinLinkImage14"};
  gui::TLinkImage bsSkinLinkImage15{&pnlLinkImages, "bsSkinLinkImage15"};
  gui::TLinkImage bsSkinLinkImage16{&pnlLinkImages, "bsSkinLinkImage16"};
  gui::TLinkImage bsSkinLinkImage17{&pnlLinkImages, "bsSkinLinkImage17"};
  gui::TLinkImage bsSkinLinkImage18{&pnlLinkImages, "bsSkinLinkImage18"};
  gui::TLinkImage bsSkinLinkImage19{&pnlLinkImages, "bsSkinLinkImage19"};
  gui::TLinkImage bsSkinLinkImage20{&pnlLinkImages, "bsSkinLinkImage20"};
  gui::TLinkImage bsSkinLinkImage21{&pnlLinkImages, "bsSkinLinkImage21"};
  gui::TLinkImage bsSkinLinkImage22{&pnlLinkImages, "bsSkinLinkImage22"};
  gui::TLinkImage bsSkinLinkImage23{&pnlLinkImages, "bsSkinLinkImage23"};
  gui::TLinkImage bsSkinLinkImage24{&pnlLinkImages, "bsSkinLinkImage24"};
  gui::TLinkImage bsSkinLinkImage25{&pnlLinkImages, "bsSkinLinkImage25"};
  gui::TLinkImage bsSkinLinkImage26{&pnlLinkImages, "bsSkinLinkImage26"};
  gui::TLinkImage bsSkinLinkImage27{&pnlLinkImages, "bsSkinLinkImage27"};
  gui::TLinkImage bsSkinLinkImage28{&pnlLinkImages, "bsSkinLinkImage28"};

  // The pictures of the skinned command buttons, two per button (enabled / disabled), which the command
  // groups copy onto the buttons (see TSkinnedButtonPictures).
  gui::TPanel pnlButtonPictures{this, "pnlButtonPictures"};
  gui::TImage Image4{&pnlButtonPictures, "Image4"};    // start, disabled
  gui::TImage Image5{&pnlButtonPictures, "Image5"};    // start
  gui::TImage Image6{&pnlButtonPictures, "Image6"};    // pause, disabled
  gui::TImage Image7{&pnlButtonPictures, "Image7"};    // pause
  gui::TImage Image8{&pnlButtonPictures, "Image8"};    // resume, disabled
  gui::TImage Image9{&pnlButtonPictures, "Image9"};    // resume
  gui::TImage Image10{&pnlButtonPictures, "Image10"};  // stop, disabled
  gui::TImage Image11{&pnlButtonPictures, "Image11"};  // stop
  gui::TImage Image12{&pnlButtonPictures, "Image12"};  // clear, disabled
  gui::TImage Image13{&pnlButtonPictures, "Image13"};  // clear
  gui::TImage Image14{&pnlButtonPictures, "Image14"};  // remove, disabled
  gui::TImage Image15{&pnlButtonPictures, "Image15"};  // remove
  gui::TImage Image16{&pnlButtonPictures, "Image16"};  // rename
  gui::TImage Image17{&pnlButtonPictures, "Image17"};  // rename, disabled

  // ---- engine components ----------------------------------------------------------------------------
  // The process's logger: created by the window unless one is registered already (then that one is
  // used and not freed).
  TFFLogger* FFLogger = nullptr;
  // The converter component.
  std::unique_ptr<TFFmpegVCL> Quellin;

  // ---- state ------------------------------------------------------------------------------------------
  std::int64_t FDuration = 0;
  bool FTrackChanging = false;
  gui::TControl* FScreenControl = nullptr;
  TSlotTable& Slots() { return *FSlots; }
  std::array<TInputOptions, kSlotCount>& IO1;
  std::array<TOutputOptions, kSlotCount>& OO1;
  std::string FileOutPutPath;
  TOutputOptions AOO;
  TCurrentOutputSettings VideoSettings;  // the current output settings (the Video_ fields)
  std::string T_Movie_PLayer_FileName;
  std::string bsSkinSlider1_down_UP;
  int All_Trant_Number = 0;

  // ---- handlers ---------------------------------------------------------------------------------------
  void FormCreate(gui::TObject* Sender);
  void FormCloseQuery(gui::TObject* Sender, bool& CanClose);

  void Button15Click(gui::TObject* Sender);  // every slot free
  void Button17Click(gui::TObject* Sender);  // read the output folder
  void Button16Click(gui::TObject* Sender);  // store the output folder
  void Button21Click(gui::TObject* Sender);  // open-file dialog filters
  void Button3Click(gui::TObject* Sender);   // read the skin
  void Button4Click(gui::TObject* Sender);   // store the skin
  // "同时转换的文件数" (bsSkinComboBox7) keeps its count as "Thread_Count" of "option.ini": read at
  // start (a value that is none of its items, "0" included, gives "1"), and written on every change.
  void ReadFilesAtOnce();
  void bsSkinComboBox7Change(gui::TObject* Sender);
  void Button6Click(gui::TObject* Sender);   // reset the current output settings
  void Button7Click(gui::TObject* Sender);   // current output settings into AOO
  void Button20Click(gui::TObject* Sender);  // open the output folder
  void Button26Click(gui::TObject* Sender);  // options dialog
  void Button30Click(gui::TObject* Sender);  // fill the format list of the current category
  // A category picked: its formats listed (Button30), unless the selected row belongs to the running or
  // paused batch: then the menu goes back to the row's category and a message says why.
  void bsSkinImagesMenu1Change(gui::TObject* Sender);
  void bsSkinOfficeComboBox1Change(gui::TObject* Sender);
  void bsSkinButton1Click(gui::TObject* Sender);   // options dialog
  void bsSkinButton19Click(gui::TObject* Sender);  // options dialog
  void N24Click(gui::TObject* Sender);             // options dialog
  void bsSkinButton9Click(gui::TObject* Sender);   // skin chooser
  void N23Click(gui::TObject* Sender);             // skin chooser
  void bsSkinButton5Click(gui::TObject* Sender);   // choose the output folder
  void bsSkinButton6Click(gui::TObject* Sender);   // open the output folder
  void Video_OutPut_Folder_EditClick(gui::TObject* Sender);
  void N4Click(gui::TObject* Sender);  // close the window
  void bsSkinCheckRadioBox8Click(gui::TObject* Sender);  // live preview
  void chkPreviewClick(gui::TObject* Sender);            // live preview
  // The box "转换时进行实时视频预览" shows the converter's live preview after another control switched it
  // (the options dialog's box, which "option.ini" sets at start, or chkPreview).
  void ShowLivePreviewState();
  void FFLoggerLog(const void* Sender, std::uint32_t AThreadID, TLogLevel ALogLevel, const std::string& ALogMsg);

  // ---- catalogue: presets, parameter combos and the selected row ---------------------------------------
  // All on the main thread. The chosen preset is the category menu's item index (mapped onto a category
  // id) with the format combo's item index; its code goes to All_Trant_Number on every run.

  // Applies the chosen preset: resets the current output settings, writes the preset's defaults into
  // them, builds Video_OutPutFileName for Video_AddFileName in the output folder (the collision combo
  // bsSkinComboBox6 decides between overwriting and renaming; renaming also avoids the output names
  // of the list's rows; the extension is the one the format's caption shows), and, with a row selected,
  // rewrites that row's sub-items 10 to 23 (15 to 20 and its parameter index string from what the six
  // combos show).
  void Button32Click(gui::TObject* Sender);
  // Refills the six parameter combos with the chosen preset's lists and selects the default items (each
  // combo whose shown text changes runs its change handler at once); then enables them as
  // EnableParamCombos says. A code without choices leaves the combos empty.
  void Button33Click(gui::TObject* Sender);
  // Enables the six parameter combos while the option controls are switched on (Button23; off from
  // Start, Button22) and the selected row's file is no task of the running or paused batch: a row of the
  // batch keeps the settings its file is converted with. The four video combos of an audio-only preset
  // stay disabled.
  void EnableParamCombos();
  // Reads the six combos' shown texts into the current output settings (automatic sample rate "AUTO").
  void Button13Click(gui::TObject* Sender);
  // The six parameter combos' change handlers: with a row selected, the combo's position goes into the
  // row's parameter index string and its value into the current output settings and the row.
  void bsSkinComboBox1Change(gui::TObject* Sender);   // frame size
  void bsSkinComboBox2Change(gui::TObject* Sender);   // video bitrate
  void bsSkinComboBox3Change(gui::TObject* Sender);   // audio bitrate
  void bsSkinComboBox4Change(gui::TObject* Sender);   // aspect
  void bsSkinComboBox9Change(gui::TObject* Sender);   // frame rate
  void bsSkinComboBox10Change(gui::TObject* Sender);  // sample rate
  void Button11Click(gui::TObject* Sender);           // does nothing

  // The combo model of a parameter combo.
  gui::TComboBox& ParamCombo(catalogue::TParamCombo ACombo);
  // Preset code of the category menu's and the format combo's item indexes; -1 without a category.
  int ChosenPresetCode() const;
  // The collision combo's policy: renaming at item index 1, else overwriting.
  catalogue::TCollisionPolicy OutputCollisionPolicy() const;
  // The output names (sub-item 2) of every row but AExcept (which may be nullptr); empty names left out.
  catalogue::TUsedNames RowOutputNames(const gui::TListItem* AExcept) const;
  // The names an output of AInputFile may not take in the output folder: RowOutputNames(AExcept), and the
  // name of AInputFile and of every row's input that lies in the output folder (by any path or link).
  catalogue::TUsedNames OutputNamesTaken(const std::string& AInputFile, const gui::TListItem* AExcept) const;
  // True when AFileName is the same file as a row's input (SameFile).
  bool IsListedInput(const std::string& AFileName) const;

private:
  void WireCatalogueEvents();
  void ParamComboChange(catalogue::TParamCombo ACombo);
  // The option controls are switched on (SetOptionControlsEnabled).
  bool FOptionControlsOn = true;
  // Writes what the six parameter combos show into ARow: each combo's position into its parameter
  // index string and its value into its sub-item (15 to 20); a combo without a selection is left out.
  // The row then converts with what the combos show, and selecting it again shows the same items.
  void WriteParamCombosIntoRow(gui::TListItem& ARow);
  // Set while the row selection brings the catalogue to the selected row's stored choices: the format
  // changes it makes re-apply the row's own preset and leave the row's output name as it is.
  bool FShowingRowChoices = false;
  // Reads one parameter combo into ASettings (the current output settings unless given); returns the
  // value's row text.
  std::string ApplyParamCombo(catalogue::TParamCombo ACombo, catalogue::TAutoSampleRate AAuto);
  std::string ApplyParamCombo(catalogue::TParamCombo ACombo, catalogue::TAutoSampleRate AAuto,
                              TCurrentOutputSettings& ASettings);

public:
  // ---- earlier catalogue: the dormant 17-category catalogue --------------------------------------------
  // An older arrangement of the presets kept beside the live catalogue: its category combo and three
  // operations behind hidden buttons of the off-screen command panel, which no code clicks. They fill the
  // same format combo, the same six parameter combos and the same fields (All_Trant_Number, the current
  // output settings, the selected row) as the live catalogue. All on the main thread (MainFormEarlier.cpp).
  // The earlier preset code is 100 * (bsSkinOfficeComboBox2's item index + 1) + the format combo's item
  // index, both taken as they are (-1 for no selection).
  gui::TImageList ImageList1{this, "ImageList1", 32, 32};  // pictures of the earlier categories
  // The earlier category combo: 17 categories, item 0 selected; below the visible part of its tab sheet,
  // and no code writes its item index.
  gui::TOfficeComboBox bsSkinOfficeComboBox2{&bsSkinTabSheet1, "bsSkinOfficeComboBox2"};
  gui::TButton Button2{&pnlCommands, "Button2", "添加combox"};
  gui::TButton Button5{&pnlCommands, "Button5", "根据combox添加数据"};
  gui::TButton Button18{&pnlCommands, "Button18", "根据combox添加预设选项"};

  // Refills the format combo with the chosen earlier category's formats (title, caption, picture 0/1
  // alternating) and writes its item index 0, which runs the format combo's change handler once, after the
  // list is complete. A category index outside 0..16 leaves the combo empty; then the write selects nothing
  // and no change handler runs (there is no format to take an extension from).
  void Button2Click(gui::TObject* Sender);
  // Applies the chosen earlier preset: resets the current output settings (Button6), writes the preset's
  // defaults, builds Video_OutPutFileName for Video_AddFileName in the output folder under the collision
  // combo's rule (renaming also avoids the rows' output names), and, with a row selected, rewrites that
  // row's sub-items 10 to 23. A code without an entry leaves the reset values and the path folder + "/".
  void Button5Click(gui::TObject* Sender);
  // Refills the six parameter combos with the chosen earlier preset's lists and selects the defaults (each
  // combo whose shown text changes runs its change handler at once); disables the four video combos of an
  // audio-only preset. A code without choices leaves the combos empty and enabled.
  void Button18Click(gui::TObject* Sender);
  void bsSkinOfficeComboBox2Change(gui::TObject* Sender);  // does nothing
  int ChosenEarlierPresetCode() const;

private:
  // Pictures, items and place of the earlier category combo, and the operations' events.
  void SetUpEarlierCatalogue();
  // ---- end of the earlier catalogue ---------------------------------------------------------------------

public:
  // ---- rows ---------------------------------------------------------------------------------------------
  // True when the list can take ACount more rows (it holds at most kSlotCount); otherwise shows the
  // message "转换列表最多只能容纳501个文件！" and returns false.
  bool CheckRowRoom(int ACount = 1);
  // Appends a row for an input file (caption and 24 empty sub-items) when there is room; nullptr after
  // the message of CheckRowRoom.
  gui::TListItem* AddFileRow(const std::string& AFileName);

  // The text of the message shown when the list is full.
  static const char* ListFullText();

  // ---- commands: adding files, the task list at Start, batch control and progress, editing the list ----
  // All handlers run on the main thread; the converter delivers its progress and terminate events there
  // too (the window serves the main-thread queue), so no field below needs a lock.

  // The command groups: the controls offering one command, always enabled and disabled together.
  enum class TCommandGroup { Add, Remove, Rename, Clear, Start, Stop, Pause, Resume };
  // Enables or disables every control of the group; the group's skinned button also takes the picture
  // of that state (SetSkinnedButtonEnabled).
  void SetGroupEnabled(TCommandGroup AGroup, bool AEnabled);
  // A group's skinned button and the two off-screen images holding its pictures; all nullptr for the
  // add group, which has none.
  struct TSkinnedButtonPictures {
    gui::TButton* Button;
    gui::TImage* Enabled;
    gui::TImage* Disabled;
  };
  TSkinnedButtonPictures SkinnedButtonPictures(TCommandGroup AGroup);
  // Enables or disables the group's skinned button alone, giving it the picture of that state.
  void SetSkinnedButtonEnabled(TCommandGroup AGroup, bool AEnabled);
  // True when every control of the group is enabled; false when every one is disabled. Raises
  // Exception when the controls disagree, or when the skinned button shows the picture of the other
  // state: they are switched together, except that a stop enables the skinned start button
  // bsSkinButton2 alone (ask the controls themselves then).
  bool GroupEnabled(TCommandGroup AGroup) const;

  // Adding files: one file (OpenDialog1), several files (OpenDialog2, taken from the last chosen to the
  // first) and every file directly in a folder (bsSkinSelectDirectoryDialog1). Each file is probed,
  // gets a converter task with the current output settings at once, a row and a slot; the last row is
  // then selected. Failures are logged to mmoLog, and one message names the files not added and why;
  // the list holds at most kSlotCount rows. A named pipe, socket or device is never opened (opening a
  // pipe waits for a writer): it is named among the files not added, and the others are added.
  void btnAddClick(gui::TObject* Sender);
  void Button8Click(gui::TObject* Sender);
  void Button12Click(gui::TObject* Sender);

  // Start: makes the output folder again when it is gone (a message names it when it cannot be made,
  // and nothing starts); under "自动重命名" gives a row whose output file has come to exist the next free
  // name; refuses, with a message, a list in which a row's output is an input of the list
  // or another row's output; otherwise rebuilds the converter's task list from the rows (row r is task r,
  // built on slot r; a row whose task or output cannot be set up fails at once) and runs it with
  // StartThreadCount files at once, pause shown (not resume). Pause and resume hold and release the
  // whole run (no file starts while it is paused). Stop ends every file and returns once the run's end
  // was reported: the end then shows BatchStoppedText and runs no after-batch action. While the stop
  // waits nothing of the run is offered; afterwards the skinned start button is.
  void button28Click(gui::TObject* Sender);
  void btnStartClick(gui::TObject* Sender);
  void btnStopClick(gui::TObject* Sender);
  void btnPauseClick(gui::TObject* Sender);
  void btnResumeClick(gui::TObject* Sender);
  void bsSkinButton2Click(gui::TObject* Sender);   // start (also menu N7)
  void bsSkinButton10Click(gui::TObject* Sender);  // stop (also menu N8)
  void bsSkinButton11Click(gui::TObject* Sender);  // pause (also menu N10)
  void bsSkinButton12Click(gui::TObject* Sender);  // resume (also menu N11)
  void Button22Click(gui::TObject* Sender);        // option controls off during a batch
  void Button23Click(gui::TObject* Sender);        // option controls on again
  void Button25Click(gui::TObject* Sender);        // power the computer off (through the shell)
  // The converter's events (main thread): progress into row TaskIndex; a task's end ("100%" when
  // finished, "失败" when it failed); the run's end (status text, which counts the failed files instead
  // of the completion text, command groups, the after-batch action of bsSkinComboBox5 (the output
  // folder is opened only when it exists), then one warning box naming the failed files and why).
  void QuellinProgress(TCustomFFmpegVCL* Sender, PProgressInfo AProgressInfo);
  // "nn%" of ACurrent out of ATotal (> 0) microseconds, 0 to 99: "100%" is the finished task's.
  static std::string ShownPercent(std::int64_t ACurrent, std::int64_t ATotal);
  void QuellinTerminate(TCustomFFmpegVCL* Sender, const TTerminateInfo& ATerminateInfo);
  // A task of the run writes under another name than its row's (taken since Start): the row shows the
  // name written, and the log says so as for a name taken before Start. Main thread.
  void QuellinOutputRenamed(TCustomFFmpegVCL* Sender, const TOutputRenamedInfo& AInfo);
  // The thread count Start hands to the converter: the number of files converted at once chosen in
  // "同时转换的文件数" (bsSkinComboBox7), 1 for a text that is no whole number above 0.
  int StartThreadCount() const;
  // Status texts at the end of a run that ended by itself, and of one the user stopped.
  static const char* BatchDoneText();
  static const char* BatchStoppedText();
  static const char* EmptyFolderText();
  // Reason given for a chosen file that is gone by the time it is added.
  static const char* FileGoneText();
  // How many files the process keeps free for the window: its boxes, dialogs and the player open files
  // of their own (a box that cannot get one leaves the window waiting on the display for good). An add
  // stops before it would take them, with OpenFileLimitText as the reason.
  static constexpr long kOpenFilesKeptForTheWindow = 64;
  static std::string OpenFileLimitText();
  // Reason given for a file whose conversion ended unfinished without an error message or a stop.
  static const char* UnfinishedText();

  // Editing the list: the row selection brings the catalogue to the selected row's stored choices and
  // opens its file in the player (any failure inside it is ignored); remove and clear.
  void lvFilesSelectItem(gui::TObject* Sender, gui::TListItem* Item, bool Selected);
  void btnRemoveClick(gui::TObject* Sender);
  void btnClearClick(gui::TObject* Sender);
  // Moving the selected row up or down swaps the two rows' texts (task numbers and settings included);
  // the slots and the converter's tasks stay where they are, and a running batch's progress follows the
  // moved files.
  void bsSkinButton3Click(gui::TObject* Sender);      // up (menu N111)
  void bsSkinSpeedButton4Click(gui::TObject* Sender);  // up
  void bsSkinButton4Click(gui::TObject* Sender);      // down (menu N2221)
  void bsSkinSpeedButton3Click(gui::TObject* Sender);  // down
  // Renaming the selected row's output: the edit box edt over the output column; leaving it with a
  // name gives the row it was opened for that name with its format's extension, unless the name holds
  // a folder part or would make the output an input of the list or another row's output (then a message
  // says so and the name stays). Under "自动重命名" a name of an existing file becomes the next free
  // one. Selecting another row, moving a row and starting a batch finish the rename as leaving the box
  // does; an empty name keeps the row's name and the box, over its row (a moved row takes it along).
  // Removing the row or clearing the list ends the rename, and Start ends a box left empty. A row of a
  // running or paused batch is not renamed (a message says so).
  void bsSkinButton21Click(gui::TObject* Sender);
  void bsSkinSpeedButton5Click(gui::TObject* Sender);
  void N26Click(gui::TObject* Sender);
  void lvFilesDblClick(gui::TObject* Sender);
  void edtExit(gui::TObject* Sender);
  // Operations that no command reaches (MainFormDormant.cpp). Button14Click rebuilds the converter's
  // tasks from the slots: one task per slot in the state "Full", its input the slot's input record and
  // its output the output folder + the file name part of the slot's output record. Button27Click moves
  // the selected row up like the move-up command and swaps the two rows' slots. Button29Click plays
  // "sounds/ring001.wav" of the program's folder, when it exists, without waiting for it.
  void Button14Click(gui::TObject* Sender);
  void Button27Click(gui::TObject* Sender);
  void Button29Click(gui::TObject* Sender);
  static const char* NothingToRemoveText();
  static const char* NothingToRenameText();
  // A rename refused: the name would make the row's output an input of the list, or another row's output.
  static const char* OutputIsInputText();
  static const char* OutputNameUsedText();
  // A rename refused: the name holds a folder part ("/").
  static const char* OutputNameHasFolderText();
  // A rename refused: the output file name (extension included) is longer than the ALimit bytes the
  // output folder's file system takes.
  static std::string OutputNameTooLongText(std::size_t ALimit);
  // A format change or rename refused: the selected row's file belongs to the running (or paused) batch.
  static const char* RowInRunText();
  // Start refused: the head of the message, followed by one line per row whose output is an input of
  // the list or the output of a row above it ("input → output").
  static const char* OutputConflictsText();

  // Chrome: help (the help document beside the program), the web site and the about box, each opened
  // through the shell (a box says so when the opener cannot be started) or shown modally; the status text follows the pointer over the window's controls.
  void N15Click(gui::TObject* Sender);             // help (F1)
  void Button1Click(gui::TObject* Sender);         // help
  void N19Click(gui::TObject* Sender);             // web site
  void bsSkinButton24Click(gui::TObject* Sender);  // web site
  void N5Click(gui::TObject* Sender);              // about box
  static const char* WebSiteAddress();

  // The player's link images and their three pictures: the pointer over the image, the image pressed,
  // the pointer gone. A mouse move shows the first (the second while the left button is held), a
  // mouse-down the second, a mouse leave the third; the status text follows the pointer too.
  struct TLinkImagePictures {
    gui::TLinkImage* Image;
    gui::TLinkImage* Over;
    gui::TLinkImage* Pressed;
    gui::TLinkImage* Left;
  };
  std::vector<TLinkImagePictures> LinkImagePictures();

private:
  enum class TAddOutcome { Added, Skipped, Ended };
  void WireCommandEvents();
  // Loads the converter's libraries when they are not loaded; false (LastErrMsg logged) on failure.
  bool EnsureConverterLibraries();
  // Steps of one file's add. ASlot: the slot the previous file of the run took (taken again when no
  // slot is free); updated to this file's slot. AReason: why the file was not added (Skipped, Ended).
  TAddOutcome AddOneFile(const std::string& AFileName, int& ASlot, std::string& AReason);
  // Adds AFiles from the last to the first; false when a failure ended the run early. The files not
  // added go to ANotAdded with their reasons, those not tried after an early end last (AUntried of them,
  // with file_failures::kUntriedReason).
  bool AddFiles(const std::vector<std::string>& AFiles, TFileFailures& ANotAdded, int& AUntried);
  // The end of an add: every file not added is named with its reason in the log, and one box shows
  // ALead (may be empty) and file_failures::NotAddedText, with the whole list in its details when the
  // text cannot name every file. No box when both are empty.
  void ReportNotAdded(const std::string& ALead, const TFileFailures& ANotAdded, int AUntried);
  void LogBlock(const std::string& ALine);
  void SelectLastRow();
  void SetOptionControlsEnabled(bool AEnabled);
  void MoveSelectedRow(int ADelta);
  void WireChromeEvents();
  void WireDormantOperations();
  void WireLinkImagePictures();
  // The row of converter task ATaskIndex in the current run; -1 when it has none.
  int RowOfTask(int ATaskIndex) const;
  // Before Start: true when every row's output file can be written; otherwise shows OutputConflictsText
  // with the rows whose output is an input of the list or the output of a row above, and returns false.
  bool RowOutputsCanBeWritten();
  // Before Start under "自动重命名": a row whose output file has come to exist since it was named takes
  // the next free name (the rule of the add), shown in its row, so that no existing file is written over.
  void RenameRowsOntoExistingFiles();
  // The converter's rule for an output name taken when its task starts: under "自动重命名" the next free
  // name (the rule of the add, avoiding the names the rows and their inputs hold at Start and every name
  // found taken), so that a file that appears during the batch is never written over; under "直接覆盖"
  // none (the file is written over).
  TNextOutputName NextFreeOutputName() const;
  // True while a batch runs or is paused and the selected row's file is one of its tasks: the row keeps
  // its format and settings until the batch is over (it names the file its task writes).
  bool SelectedRowInRun() const;
  // The same for ARow (nullptr: false).
  bool RowInRun(const gui::TListItem* ARow) const;
  // Row of each task of the run built by button28Click. Normally task t is row t; a row whose task
  // could not be built has no task, and the rows after it keep their own progress. A row moved later
  // takes its task along (MoveSelectedRow). Empty before the first run (then task t is row t).
  std::vector<int> FTaskRows;
  // The user stopped the current run (set by Stop, cleared by Start): its end runs no after-batch action.
  bool FRunStopped = false;
  // A run was started and its end has not been handled yet (set by Start, cleared by the run's end).
  bool FRunActive = false;
  // The files of the current run that failed, in the order they failed (Start clears it): a row without
  // a task, or a task that ended without finishing and was not stopped. Their rows show "失败"; the
  // run's end names them in one box.
  TFileFailures FRunFailures;
  // Rows of the current run, for the status text at its end.
  int FRunRowCount = 0;
  // Records ARow's file as failed for AReason (logged) and shows "失败" in its progress column.
  void MarkRowFailed(int ARow, const std::string& AReason);
  // Rows still showing a failure of an earlier run go back to an empty progress.
  void ClearFailureMarks();
  void StartRename(bool AAskWhenNoRow);
  // Puts the rename box over the output column of its row (FRenameRow); nothing when it has none.
  void PlaceRenameBox();
  // While the rename box is shown: what leaving it does (edtExit); an empty name keeps the box.
  void FinishRename();
  // Hides the rename box; no row is being renamed afterwards.
  void EndRename();
  // The extension a rename of ARow gives: that of the format the format combo shows when ARow is the
  // selected row, else that of the row's own stored format.
  std::string RenameExtension(const gui::TListItem& ARow) const;
  // The row a rename started on: the box's name goes to it, also when the box is left while another
  // row or no row is selected; it follows its file when rows are moved.
  const gui::TListItem* FRenameRow = nullptr;

public:
  // ---- player panel: the preview of the selected row's file, its controls and the snapshots ----------
  // All handlers run on the main thread: the player raises OnFileOpen inside Open (called here) and
  // delivers OnPosition and OnState through the main-thread queue. bsSkinSlider1_down_UP, FDuration and
  // FTrackChanging are touched on the main thread only. Defined in MainFormPlayer.cpp.
  //
  // Skinned buttons off-screen that run the link images' handlers: play, pause, stop, sound off and
  // (hidden until sound is off) sound on; the full-screen button is hidden and does nothing.
  gui::TPanel Panel7{this, "Panel7"};
  gui::TButton bsSkinButton13{&Panel7, "bsSkinButton13", "播放"};
  gui::TButton bsSkinButton14{&Panel7, "bsSkinButton14", "暂停"};
  gui::TButton bsSkinButton15{&Panel7, "bsSkinButton15", "停止"};
  gui::TButton bsSkinButton16{&Panel7, "bsSkinButton16", "静音"};
  gui::TButton bsSkinButton20{&Panel7, "bsSkinButton20", "静音"};
  gui::TButton bsSkinButton17{&Panel7, "bsSkinButton17", "全屏"};

  // The player, owned by the window; declared after the controls so that it is freed (stopped and
  // joined) before them.
  TFFPlayer FFPlayer;
  // The snapshot settings popup bsSkinPopupMenu2 and its items.
  gui::TMenuItem MenuItem1{&bsSkinPopupMenu2.Items(), "MenuItem1", "打开快照目录"};
  gui::TMenuItem MenuItem2{&bsSkinPopupMenu2.Items(), "MenuItem2", "设置快照目录"};
  gui::TMenuItem MenuItem3{&bsSkinPopupMenu2.Items(), "MenuItem3", "-"};
  gui::TMenuItem N27{&bsSkinPopupMenu2.Items(), "N27", "快照保存类型"};
  gui::TMenuItem BMP1{&N27, "BMP1", "BMP文件"};
  gui::TMenuItem JPG1{&N27, "JPG1", "JPG文件"};
  gui::TMenuItem GIF1{&N27, "GIF1", "GIF文件"};
  gui::TMenuItem PNG1{&N27, "PNG1", "PNG文件"};
  // The hidden capture command (save under a name from SavePictureDialog1).
  gui::TButton btnCapture{&Panel5, "btnCapture", "Capture"};
  // Skinned buttons of the snapshot commands beside the link images 5 and 6, off-screen: the snapshot
  // (hint "快照") and the snapshot settings (hint "设置", with the snapshot pop-up menu).
  gui::TButton bsSkinButton22{&Panel7, "bsSkinButton22", "快照"};
  gui::TButton bsSkinButton23{&Panel7, "bsSkinButton23", "设置"};

  // Opens T_Movie_PLayer_FileName in Panel6 (libraries loaded first; drivers from cboVideoDriver and
  // cboAudioDriver; paused when chkOpenPaused is checked). Failures go to mmoLog.
  void Button31Click(gui::TObject* Sender);
  void bsSkinButton13Click(gui::TObject* Sender);  // play (Resume)
  void bsSkinButton14Click(gui::TObject* Sender);  // pause
  void bsSkinButton15Click(gui::TObject* Sender);  // stop: with a row selected, stop and open again
  // Sound off and on: the player's Mute, and the visible one of each pair of mute and sound-on
  // controls (link images 4 and 7, buttons 16 and 20) offers the other.
  void bsSkinButton16Click(gui::TObject* Sender);  // sound off
  void bsSkinButton20Click(gui::TObject* Sender);  // sound on
  // The player's volume := TrackBar2's position.
  void TrackBar2Change(gui::TObject* Sender);
  void TrackBar1Change(gui::TObject* Sender);  // does nothing
  void bsSkinButton22Click(gui::TObject* Sender);  // snapshot of the shown picture
  void bsSkinButton23Click(gui::TObject* Sender);  // picture type marks from "option.ini"
  // The left button opens the snapshot pop-up menu bsSkinPopupMenu2 at the pointer; other buttons do
  // nothing here (the right one opens it as the control's context menu).
  void bsSkinLinkImage6MouseDown(gui::TObject* Sender, gui::TMouseButton Button, gui::TShiftState Shift, int X, int Y);
  void bsSkinButton23MouseDown(gui::TObject* Sender, gui::TMouseButton Button, gui::TShiftState Shift, int X, int Y);
  void MenuItem1Click(gui::TObject* Sender);  // open the snapshot folder
  void MenuItem2Click(gui::TObject* Sender);  // choose the snapshot folder
  void BMP1Click(gui::TObject* Sender);
  void JPG1Click(gui::TObject* Sender);
  void GIF1Click(gui::TObject* Sender);
  void PNG1Click(gui::TObject* Sender);
  void btnCaptureClick(gui::TObject* Sender);
  // Seek slider: pressed pauses and keeps position reports off the slider; released seeks to
  // FDuration * Value / MaxValue and plays.
  void bsSkinSlider1MouseDown(gui::TObject* Sender, gui::TMouseButton Button, gui::TShiftState Shift, int X, int Y);
  void bsSkinSlider1MouseUp(gui::TObject* Sender, gui::TMouseButton Button, gui::TShiftState Shift, int X, int Y);
  // The slider's own changes (keyboard, code) seek nothing: both do nothing.
  void bsSkinSlider1Change(gui::TObject* Sender);
  void bsSkinSlider1Click(gui::TObject* Sender);
  // With no row selected the player stops.
  void lvFilesClick(gui::TObject* Sender);
  // The player's events.
  // A file opened: the probe's report and the duration in the log; the screen size offered (the
  // control named in cboScreens, else the desktop); the duration in Label2, the position 0 in Label3;
  // the slider's range; the stream lists filled (see cboVideo).
  void FFPlayerFileOpen(TCustomPlayer* Sender, std::int64_t ADuration, int AFrameWidth, int AFrameHeight,
                        int& AScreenWidth, int& AScreenHeight);
  // While the slider is not held: Label3 shows the position. The slider follows only the open file:
  // FDuration is the open file's duration, 0 from the moment the window stops the player (or opens
  // another file) until OnFileOpen, and position reports move it only while it is above 0; reports of
  // a stopped playback can still arrive after its stop.
  void FFPlayerPosition(TCustomPlayer* Sender, std::int64_t APTS);
  // The state's name in the log; with chkStayOnTop checked the window stays on top while playing
  // (psPlay, psResume) and is normal again on pause, step and stop; at the end the player rewinds and
  // pauses.
  void FFPlayerState(TCustomPlayer* Sender, TPlayState AState);
  // The player's frame hook (bound, but nothing switches the player's Hook on): writes
  // "Quellin - Time Stamp: <APTS>" in white bold underlined 12-point Tahoma at 10,10 and draws the
  // program's icon with its right and bottom edges 10 pixels inside the picture's. Runs in the
  // player's video thread: it touches no control, only the picture and the application's bitmap
  // painter (nothing is drawn without one).
  void FFPlayerHook(TCustomPlayer* Sender, TBitmap* ABitmap, std::int64_t APTS);
  // Stops the player (waiting for it) and puts the slider back to 0: the list was cleared or lost its
  // last row.
  void StopPlayerPanel();
  // Names of the player states in the log, by TPlayState.
  static constexpr const char* PlayStateNames[] = {"Play", "Pause", "Resume", "Step", "Stop", "End"};
  // The status text of a file the panel cannot play: why, as the player's last Open tells it
  // (AFailure, and in words AReason).
  static std::string CannotPlayText(TOpenFailure AFailure, const std::string& AReason);
  // The status text of a file the panel could not open (CannotPlayText), while it stays selected
  // without playing; empty otherwise. The status shows it when the open fails, and again where it
  // would show the play command's hint, or the play command or the slider is used.
  std::string FPlayerFailure;
  // PlayStateNames[AState]; an empty text for a state outside the table.
  static const char* PlayStateName(TPlayState AState);

private:
  void WirePlayerEvents();
  // Steps of FFPlayerFileOpen: the open file's streams into cboVideo, cboAudio and cboSubtitle, the
  // played ones selected; a list is enabled when there is a choice (subtitles only with a video).
  void FillStreamLists();
  // Stops the player, waiting for it; no file is open afterwards (FDuration 0).
  void StopPlayback();
  // Opens T_Movie_PLayer_FileName in Panel6; a failure goes to mmoLog and, with its reason, to the
  // status (FPlayerFailure).
  void OpenInPanel();
  // The status text after a failed open goes (FPlayerFailure empty), and with it from the status.
  void ClearPlayerFailure();
  void PopUpSnapshotMenu(gui::TMouseButton AButton);
  TSnapshots FSnapshots{FContext, {&BMP1, &JPG1, &GIF1, &PNG1}};
  // ---- end of the player panel ---------------------------------------------------------------------------

public:

private:
  void LayOutControls();
  void WireEvents();
  void FillCategoryMenu();
  void FillScreenList();
  void PrepareSavePictureDialog();
  void ShowOptionsDialog();
  void ChooseSkin();
  void DetachComponentEvents();

  // The output folder: made with its parents; false when it does not exist afterwards.
  static bool ForceFolder(const std::string& AFolder);
  // True when AFolder names an existing folder.
  static bool FolderExists(const std::string& AFolder);
  // Takes AFolder as the output folder (shown and kept) and writes it to "option.ini".
  void UseOutputFolder(const std::string& AFolder, bool AWrite);

  std::unique_ptr<TFFLogger> FOwnLogger;
  TForm2* FAboutDialog = nullptr;
  TForm5* FOptionsDialog = nullptr;
  TForm6* FSettingsDialog = nullptr;
};
