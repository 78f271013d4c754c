// The output settings dialog "设置选项": created at start with the other windows and never shown. Its
// creation clicks its hidden command button Button2, which fills its own format list.
// Threads: main thread only.
#pragma once

#include "gui/model/Buttons.h"
#include "gui/model/ComboBoxes.h"
#include "gui/model/Containers.h"
#include "gui/model/Form.h"

class TForm6 : public gui::TFormModel {
public:
  TForm6();

  gui::TOfficeComboBox bsSkinOfficeComboBox1{this, "bsSkinOfficeComboBox1"};
  gui::TButton bsSkinButton1{this, "bsSkinButton1", "确定"};
  gui::TButton bsSkinButton2{this, "bsSkinButton2", "取消"};

  gui::TPanel pnlCommands{this, "pnlCommands"};
  gui::TButton Button2{&pnlCommands, "Button2", "填充格式"};

  void FormCreate(gui::TObject* Sender);
  void Button2Click(gui::TObject* Sender);

  // How often Button2 ran (the dialog's catalogue fills the list there).
  int FormatListFills() const { return FFormatListFills; }

private:
  int FFormatListFills = 0;
};
