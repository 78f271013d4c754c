#include "app/ProgramTermination.h"

#include "gui/model/Form.h"

TCloseOnTerminationRequest::TCloseOnTerminationRequest() : FRequests([](int) { CloseProgram(); }) {}

void TCloseOnTerminationRequest::CloseProgram() {
  gui::TApplication& application = gui::Application();
  if (application.Terminated()) return;
  // The main window's close never refuses; when it did, the application would end all the same.
  gui::TFormModel* main = application.MainForm();
  if (!main || !main->Close()) application.Terminate();
}
