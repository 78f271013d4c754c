// Program entry: no arguments. Builds the windows behind the splash picture, shows the main window and
// runs the event loop until it closes.
#include <QApplication>
#include <clocale>
#include <exception>

#include "app/ProgramStart.h"
#include "app/ProgramTermination.h"
#include "app/qt/AppPictures.h"
#include "app/qt/QtStartView.h"
#include "gui/qt/QtDisplayLoss.h"
#include "gui/qt/QtHost.h"
#include "gui/qt/QtPreviewWindow.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // Qt took the user's locale for everything; numbers stay in the "C" form: FFmpeg reads option values
  // such as the frame rate "29.97" with strtod, which would stop at the '.' under a locale with a
  // decimal comma. The character set (LC_CTYPE) stays the user's: file names for FFmpeg are converted
  // with it.
  std::setlocale(LC_NUMERIC, "C");
  gui::qt::TQtHost host(application);
  app_qt::RegisterAppPictures();
  gui::qt::RegisterQtPreviewWindows();

  // Before anything starts (the player's SDL included): a termination request closes the program, and
  // so does the loss of the display.
  TCloseOnTerminationRequest closeOnRequest;
  gui::qt::TDisplayLossWatch displayLoss(EndProgramWithoutDisplay);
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
