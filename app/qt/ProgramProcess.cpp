#include "app/qt/ProgramProcess.h"

#include <clocale>

#include "app/qt/AppPictures.h"
#include "gui/qt/QtPreviewWindow.h"
#include "platform/MainThread.h"

namespace app_qt {

TProgramProcess::TNumbersInCForm::TNumbersInCForm() {
  // FFmpeg reads option values such as the frame rate "29.97" with strtod, which would stop at the '.'
  // under a locale with a decimal comma. The character set (LC_CTYPE) stays the user's: file names for
  // FFmpeg are converted with it.
  std::setlocale(LC_NUMERIC, "C");
}

TProgramProcess::TProgramProcess(QApplication& AApplication)
    : FHost(AApplication), FDisplayLoss(EndProgramWithoutDisplay) {
  FHost.OnWindowDestroyed = [](gui::TFormModel& AForm) {
    // Another program destroyed the main window (it did not ask it to close): nobody is left at the
    // program, which ends as a termination request ends it, once the event being handled returned.
    if (&AForm == gui::Application().MainForm())
      platform::QueueInMainThreadOutsideWaits(&TCloseOnTerminationRequest::CloseProgram);
  };
  RegisterAppPictures();
  gui::qt::RegisterQtPreviewWindows();
}

}  // namespace app_qt
