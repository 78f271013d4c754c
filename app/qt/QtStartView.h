// The start view of the program: the splash window on screen, and a wait during which Qt keeps
// serving its events and the main-thread queue.
// Threads: main thread only.
#pragma once

#include "app/ProgramStart.h"
#include "gui/qt/QtHost.h"

namespace app_qt {

class TQtStartView : public IStartView {
public:
  explicit TQtStartView(gui::qt::TQtHost& AHost) : FHost(AHost) {}

  void ShowSplash(TForm7& ASplash) override;
  void Wait(int AMilliseconds) override;
  void HideSplash(TForm7& ASplash) override;

private:
  gui::qt::TQtHost& FHost;
};

}  // namespace app_qt
