// The splash picture shown while the other windows are built: no border, centred on the desktop, one
// picture of 518 x 335 filling it.
// Threads: main thread only.
#pragma once

#include "gui/model/Buttons.h"
#include "gui/model/Form.h"

class TForm7 : public gui::TFormModel {
public:
  TForm7();

  gui::TImage Image1{this, "Image1"};
};
