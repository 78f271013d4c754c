// The output settings dialog "设置选项" (TForm6): a second front end to the main window's current output
// settings with a catalogue of its own — a category combo of 12 dialog categories, a format combo with
// the formats of the chosen category (DialogFormatCatalogue.h), six parameter combos filled with the
// chosen format's choice lists and default items (DialogChoices.h), and per-format default output
// settings (DialogPresetDefaults.h).
//
// Created hidden at program start after the main window and the options dialog, and never shown by the
// program. Its creation clicks Button2, which lists the formats of category 0 and selects format 0; that
// selection runs the format combo's click handler, which clicks Button18 and so fills the six combos for
// code 100 and writes 100 into the main window's All_Trant_Number and False into Video_DisableVideo.
//
// Operations sit behind the plain command buttons of Panel1 (outside the client area); a handler runs
// another by clicking its button:
//   Button6  "初始化数据"             reset of the current output settings
//   Button5  "根据combox添加数据"     the chosen format's preset defaults and output path
//   Button2  "添加combox"             the format list of the chosen category, format 0 selected
//   Button13 "确认预置选项数据"       read-back of the six parameter combos
//   Button18 "根据combox添加预设选项" the six parameter combos for the chosen format
//   Button7  "确认oo数据", Button11 "onchange用": no handler
// Wiring: category combo OnChange -> Button2; format combo OnClick -> Button18; "确定" -> Button5,
// Button13, then the dialog closes (hides); "取消" -> closes. The dialog keeps no settings of its own.
//
// A read-back that meets a bitrate text without a number raises Exception (DialogReadBack.h); under "确定"
// the dialog then stays open, and the binding shows the error.
//
// Threads: a user-interface object: created, used and destroyed on the main thread; its handlers write
// the host's fields without a lock, as the main window's own handlers do.
#pragma once

#include <memory>

#include "Src/FFmpegVCL/FFmpegVCL.h"
#include "catalogue/OutputFileName.h"
#include "catalogue/ParameterChoices.h"
#include "gui/model/Buttons.h"
#include "gui/model/ComboBoxes.h"
#include "gui/model/Containers.h"
#include "gui/model/Form.h"
#include "gui/model/Pictures.h"
#include "gui/model/Skins.h"
#include "gui/model/TextControls.h"
#include "settings_dialog/SettingsDialogHost.h"

// Picture of dialog category n in ImageList1: kSettingsCategoryPicturePrefix + n.
inline constexpr const char* kSettingsCategoryPicturePrefix = "tarsimo:settings-category:";

class TForm6 : public gui::TFormModel {
public:
  // A dialog on a host it owns (the program's host reads and writes the other windows). Runs the creation
  // cascade.
  explicit TForm6(std::unique_ptr<ISettingsDialogHost> AOwnHost);
  // A dialog on any host (not owned; it must outlive the dialog). Runs the creation cascade.
  explicit TForm6(ISettingsDialogHost& AHost);
  ~TForm6() override;

  // ---- non-visual components ------------------------------------------------------------------------
  // The skin's frame: caption buttons for the system menu, minimise, maximise and roll-up; no icon.
  gui::TSkinForm bsSkinForm1{this, "bsSkinForm1"};
  gui::TImageList ImageList1{this, "ImageList1", 32, 32};  // one picture per dialog category
  // The converter component the dialog owns: default settings, never used by the dialog.
  std::unique_ptr<TFFmpegVCL> Quellin;

  // ---- format choice ----------------------------------------------------------------------------------
  gui::TPanel bsSkinPanel2{this, "bsSkinPanel2"};
  gui::TLabel bsSkinStdLabel1{&bsSkinPanel2, "bsSkinStdLabel1", "输出格式："};
  gui::TOfficeComboBox bsSkinOfficeComboBox2{&bsSkinPanel2, "bsSkinOfficeComboBox2"};  // dialog category
  gui::TOfficeComboBox bsSkinOfficeComboBox1{&bsSkinPanel2, "bsSkinOfficeComboBox1"};  // format

  // ---- parameter pages ----------------------------------------------------------------------------------
  gui::TPageControl bsSkinPageControl1{this, "bsSkinPageControl1"};
  gui::TTabSheet bsSkinTabSheet1{&bsSkinPageControl1, "bsSkinTabSheet1", "标准参数设置"};
  gui::TTabSheet bsSkinTabSheet2{&bsSkinPageControl1, "bsSkinTabSheet2", "剪辑设置"};
  gui::TTabSheet FilterSheet{&bsSkinPageControl1, "滤镜设置", "滤镜设置"};
  gui::TTabSheet bsSkinTabSheet3{&bsSkinPageControl1, "bsSkinTabSheet3", "文字水印"};

  gui::TLabel bsSkinStdLabel2{&bsSkinTabSheet1, "bsSkinStdLabel2", "视频分辨率："};
  gui::TComboBox bsSkinComboBox1{&bsSkinTabSheet1, "bsSkinComboBox1"};  // frame size
  gui::TLabel bsSkinStdLabel3{&bsSkinTabSheet1, "bsSkinStdLabel3", "视频比特率："};
  gui::TComboBox bsSkinComboBox2{&bsSkinTabSheet1, "bsSkinComboBox2"};  // video bitrate
  gui::TLabel bsSkinStdLabel4{&bsSkinTabSheet1, "bsSkinStdLabel4", "视频帧率："};
  gui::TComboBox bsSkinComboBox9{&bsSkinTabSheet1, "bsSkinComboBox9"};  // frame rate
  gui::TLabel bsSkinStdLabel5{&bsSkinTabSheet1, "bsSkinStdLabel5", "视频缩放："};
  gui::TComboBox bsSkinComboBox4{&bsSkinTabSheet1, "bsSkinComboBox4"};  // aspect
  gui::TLabel bsSkinStdLabel6{&bsSkinTabSheet1, "bsSkinStdLabel6", "音频比特率："};
  gui::TComboBox bsSkinComboBox3{&bsSkinTabSheet1, "bsSkinComboBox3"};  // audio bitrate
  gui::TLabel bsSkinStdLabel7{&bsSkinTabSheet1, "bsSkinStdLabel7", "音频采样率："};
  gui::TComboBox bsSkinComboBox10{&bsSkinTabSheet1, "bsSkinComboBox10"};  // sample rate

  gui::TButton bsSkinButton2{this, "bsSkinButton2", "确定"};
  gui::TButton bsSkinButton3{this, "bsSkinButton3", "取消"};

  // ---- command buttons (off-screen) --------------------------------------------------------------------
  gui::TPanel Panel1{this, "Panel1"};
  gui::TButton Button6{&Panel1, "Button6", "初始化数据"};
  gui::TButton Button5{&Panel1, "Button5", "根据combox添加数据"};
  gui::TButton Button7{&Panel1, "Button7", "确认oo数据"};
  gui::TButton Button2{&Panel1, "Button2", "添加combox"};
  gui::TButton Button11{&Panel1, "Button11", "onchange用"};
  gui::TButton Button13{&Panel1, "Button13", "确认预置选项数据"};
  gui::TButton Button18{&Panel1, "Button18", "根据combox添加预设选项"};

  // ---- handlers -------------------------------------------------------------------------------------
  void FormCreate(gui::TObject* Sender);                   // clicks Button2
  void bsSkinOfficeComboBox2Change(gui::TObject* Sender);  // clicks Button2
  void bsSkinOfficeComboBox1Click(gui::TObject* Sender);   // clicks Button18
  void bsSkinButton2Click(gui::TObject* Sender);           // OK: Button5, Button13, close
  void bsSkinButton3Click(gui::TObject* Sender);           // Cancel: close

  // Resets the current output settings (TCurrentOutputSettings::Reset; Video_AddFileName kept).
  void Button6Click(gui::TObject* Sender);
  // Stores the chosen code in All_Trant_Number and applies its preset defaults and output path
  // (ApplyDialogPresetDefaults; the overwrite radio decides between overwriting and numbering).
  void Button5Click(gui::TObject* Sender);
  // Empties the format combo, lists the chosen category's formats (title and caption) and selects item 0,
  // which runs the format combo's click handler.
  void Button2Click(gui::TObject* Sender);
  // Reads the six combos' shown texts into the current output settings (ReadBackDialogParams).
  void Button13Click(gui::TObject* Sender);
  // Empties and enables the six combos, stores the chosen code in All_Trant_Number, sets
  // Video_DisableVideo to False, and for a code with a choice row fills each combo in fill order and
  // selects its default item; an audio-only format then disables the four video combos.
  void Button18Click(gui::TObject* Sender);

  // The combo model of a parameter combo.
  gui::TComboBox& ParamCombo(catalogue::TParamCombo ACombo);
  // The dialog preset code of the two office combos' item indexes.
  int ChosenPresetCode() const;

  ISettingsDialogHost& Host() { return *FHost; }

private:
  TForm6(ISettingsDialogHost* AHost, std::unique_ptr<ISettingsDialogHost>&& AOwnHost);
  void LayOutControls();
  void WireEvents();

  std::unique_ptr<ISettingsDialogHost> FOwnHost;  // the program's host, when the dialog made it
  ISettingsDialogHost* FHost;
};
