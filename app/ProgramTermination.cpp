#include "app/ProgramTermination.h"

#include <cstdio>
#include <cstdlib>

#include "gui/model/Form.h"
#include "platform/MainThread.h"

TCloseOnTerminationRequest::TCloseOnTerminationRequest() : FRequests([](int) { CloseProgram(); }) {}

void TCloseOnTerminationRequest::CloseProgram() {
  // A request that comes while the main thread waits for another thread (a file opening in the player,
  // a stop) is served once that wait returned: the close never runs inside another operation.
  if (platform::InMainThreadWait()) {
    platform::QueueInMainThreadOutsideWaits(&CloseProgram);
    return;
  }
  gui::TApplication& application = gui::Application();
  if (application.Terminated()) return;
  // The main window's close never refuses; when it did, the application would end all the same.
  gui::TFormModel* main = application.MainForm();
  if (!main || !main->Close()) application.Terminate();
}

void EndProgramWithoutDisplay() {
  // From here on the waits serve the main-thread queue only: processing the display's events would
  // reach the broken connection again.
  platform::SetEventPumpHook(nullptr);
  try {
    // The close query of the main window is its close work; the window itself is not hidden.
    gui::TFormModel* main = gui::Application().MainForm();
    if (main != nullptr && main->OnCloseQuery) {
      bool canClose = true;
      main->OnCloseQuery(main, canClose);
    }
  } catch (...) {
    // Nothing is shown any more; the end goes on.
  }
  std::fflush(nullptr);
  std::_Exit(1);
}
