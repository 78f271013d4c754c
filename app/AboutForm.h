// The about box "关于软件": the product's name and version; "确定" closes it.
// Threads: main thread only.
#pragma once

#include "gui/model/Buttons.h"
#include "gui/model/Form.h"
#include "gui/model/TextControls.h"

class TForm2 : public gui::TFormModel {
public:
  TForm2();

  gui::TImage Image1{this, "Image1"};
  gui::TLabel bsSkinStdLabel1{this, "bsSkinStdLabel1", "TarsimoMOV视频转换器"};
  gui::TLabel bsSkinStdLabel2{this, "bsSkinStdLabel2", "版本 1.0"};
  gui::TButton bsSkinButton1{this, "bsSkinButton1", "确定"};

  void bsSkinButton1Click(gui::TObject* Sender);
};
