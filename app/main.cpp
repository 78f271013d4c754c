// Program entry: no arguments. Builds the windows behind the splash picture, shows the main window and
// runs the event loop until it closes.
#include <QApplication>
#include <exception>

#include "app/ProgramStart.h"
#include "app/qt/ProgramProcess.h"
#include "app/qt/QtStartView.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  app_qt::TProgramProcess process(application);
  gui::qt::TQtHost& host = process.Host();
  TSystemShell shell;
  TProgramContext context(TProgramPaths::FromSystem(), shell);
  app_qt::TQtStartView view(host);
  try {
    std::unique_ptr<TProgramWindows> windows = StartProgram(context, view);
    host.Bind(*windows->Form1);
    if (!gui::Application().Terminated()) windows->Form1->Show();  // not when a request ended the start
    return host.Run();
  } catch (const std::exception& error) {
    gui::Application().ShowException(error);
    return 1;
  }
}
