// What the program's entry sets up around its windows once the QApplication exists, in this order:
// numbers in the "C" form, the Qt host (the main-thread queue served by the event loop), then, before
// anything starts (the player's SDL included), the close on a termination request (also when another
// program destroys the main window) and the end on the loss of the display, and the program's pictures
// and live preview windows. The tests that run the program in a process of their own make the same.
//
// One per process, on the main thread, kept until the event loop ended.
#pragma once

#include <QApplication>

#include "app/ProgramTermination.h"
#include "gui/qt/QtDisplayLoss.h"
#include "gui/qt/QtHost.h"

namespace app_qt {

class TProgramProcess {
public:
  explicit TProgramProcess(QApplication& AApplication);
  TProgramProcess(const TProgramProcess&) = delete;
  TProgramProcess& operator=(const TProgramProcess&) = delete;

  gui::qt::TQtHost& Host() { return FHost; }

private:
  // Qt took the user's locale for everything; numbers go back to the "C" form first.
  struct TNumbersInCForm {
    TNumbersInCForm();
  } FNumbers;
  gui::qt::TQtHost FHost;
  TCloseOnTerminationRequest FCloseOnRequest;
  gui::qt::TDisplayLossWatch FDisplayLoss;
};

}  // namespace app_qt
