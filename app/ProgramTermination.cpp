#include "app/ProgramTermination.h"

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
