// The options dialog "选项": what to do after a batch, the overwrite policy, the thread count and live
// preview, and the CPU use of conversions, kept in the section "Options" of "option.ini".
//
// Created at start after the main window; its creation reads the section (and switches the main
// window's live preview to the stored state). "确定" writes the section and closes; "取消" (or any other
// way the dialog goes away) puts every control back to its state when the dialog was shown, without
// writing.
//
// Threads: main thread only.
#pragma once

#include <string>

#include "app/ProgramContext.h"
#include "gui/model/Buttons.h"
#include "gui/model/ComboBoxes.h"
#include "gui/model/Containers.h"
#include "gui/model/Form.h"
#include "gui/model/TextControls.h"

class TForm1;

class TForm5 : public gui::TFormModel {
public:
  // AMainForm: the window whose converter the preview box switches; must outlive the dialog.
  TForm5(TProgramContext& AContext, TForm1& AMainForm);

  gui::TPanel bsSkinGroupBox1{this, "bsSkinGroupBox1", "转换工作完成后"};
  gui::TRadioButton bsSkinCheckRadioBox1{&bsSkinGroupBox1, "bsSkinCheckRadioBox1", "自动打开输出文件夹"};
  gui::TRadioButton bsSkinCheckRadioBox2{&bsSkinGroupBox1, "bsSkinCheckRadioBox2", "自动关闭计算机"};
  gui::TRadioButton bsSkinCheckRadioBox4{&bsSkinGroupBox1, "bsSkinCheckRadioBox4", " 播放提示音乐"};
  gui::TRadioButton bsSkinCheckRadioBox5{&bsSkinGroupBox1, "bsSkinCheckRadioBox5", "不进行任何操作"};

  gui::TPanel bsSkinGroupBox2{this, "bsSkinGroupBox2", "如果输出文件存在时"};
  gui::TRadioButton bsSkinCheckRadioBox3{&bsSkinGroupBox2, "bsSkinCheckRadioBox3", "直接覆盖输出文件"};
  gui::TRadioButton bsSkinCheckRadioBox6{&bsSkinGroupBox2, "bsSkinCheckRadioBox6", "自动重命名输出文件"};

  gui::TPanel bsSkinGroupBox3{this, "bsSkinGroupBox3", "转换参数"};
  gui::TLabel bsSkinStdLabel1{&bsSkinGroupBox3, "bsSkinStdLabel1", "程序最大运行线程数--（同时进行转换的文件个数）"};
  gui::TComboBox bsSkinComboBox2{&bsSkinGroupBox3, "bsSkinComboBox2"};
  gui::TCheckBox bsSkinCheckRadioBox7{&bsSkinGroupBox3, "bsSkinCheckRadioBox7", "启用多线程模式   （同时进行转换的视频个数）"};
  gui::TCheckBox bsSkinCheckRadioBox8{&bsSkinGroupBox3, "bsSkinCheckRadioBox8", "转换时进行实时视频预览"};

  gui::TPanel bsSkinGroupBox4{this, "bsSkinGroupBox4", "转换时CPU利用方式"};
  gui::TRadioButton bsSkinCheckRadioBox9{&bsSkinGroupBox4, "bsSkinCheckRadioBox9", "系统空闲时进行"};
  gui::TRadioButton bsSkinCheckRadioBox10{&bsSkinGroupBox4, "bsSkinCheckRadioBox10", "最低优先级进行"};
  gui::TRadioButton bsSkinCheckRadioBox11{&bsSkinGroupBox4, "bsSkinCheckRadioBox11", "较低优先级进行"};
  gui::TRadioButton bsSkinCheckRadioBox12{&bsSkinGroupBox4, "bsSkinCheckRadioBox12", "正常优先级进行"};

  gui::TButton bsSkinButton6{this, "bsSkinButton6", "确定"};
  gui::TButton bsSkinButton1{this, "bsSkinButton1", "取消"};

  // Off-screen command buttons.
  gui::TPanel pnlCommands{this, "pnlCommands"};
  gui::TButton Button1{&pnlCommands, "Button1", "读取"};
  gui::TButton Button2{&pnlCommands, "Button2", "保存"};

  void FormCreate(gui::TObject* Sender);
  void FormShow(gui::TObject* Sender);
  void FormHide(gui::TObject* Sender);
  void Button1Click(gui::TObject* Sender);  // read the section "Options"
  void Button2Click(gui::TObject* Sender);  // write it
  void bsSkinButton6Click(gui::TObject* Sender);  // "确定"
  void bsSkinButton1Click(gui::TObject* Sender);  // "取消"
  void bsSkinCheckRadioBox7Click(gui::TObject* Sender);
  void bsSkinCheckRadioBox8Click(gui::TObject* Sender);

private:
  // The controls' states, to put them back when the dialog is cancelled.
  struct TState {
    int AfterDone = 0;
    int Overwrite = 1;
    int ThreadIndex = 0;
    bool MultiThread = true;
    bool Preview = false;
    int Priority = 3;
  };
  TState CurrentState() const;
  void RestoreState(const TState& AState);

  void CheckAfterDone(int AIndex);
  void CheckOverwrite(int AIndex);
  void CheckPriority(int AIndex);
  int AfterDoneIndex() const;
  int OverwriteIndex() const;
  int PriorityIndex() const;

  TProgramContext& FContext;
  TForm1& FMainForm;
  TState FShownState;
  bool FConfirmed = false;
};
