// The Qt side of the program: one host per process, created after the QApplication.
//
// The host
//  - makes the GUI thread serve the main-thread call queue: a call queued from any thread posts a wake
//    event to the application (platform::SetMainThreadWakeHook), whose handling runs
//    platform::ServeMainThreadQueue(); platform::PumpMessages lets Qt process its pending events except
//    the user's input, which waits for the event loop;
//  - drops the user's input once the program is closing (a termination request came, the application
//    ended, or the display is gone), the input already queued included: the close (or the end without a
//    display) then runs as soon as the operation under way returns, ahead of any key or click still
//    waiting, and nothing the user does starts a command on the closing window;
//  - installs the Qt dialog service, the modal runner, the cursor position, the desktop's size (the
//    primary screen's), the bitmap painter and the termination of the event loop into the application
//    object (gui::Application());
//  - binds forms to windows and keeps those bindings, and tells OnWindowDestroyed when another program
//    destroyed the window of a bound form (the window system's destruction, not a close the window
//    manager asks for, which reaches the form as the user's close);
//  - applies the skins as style sheets;
//  - installs Qt's own Simplified-Chinese translation (from the Qt translations package), so that Qt's
//    standard dialogs and buttons speak the program's language.
//
// Main thread only (except the wake hook, which any thread may trigger).
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <functional>
#include <memory>
#include <unordered_map>

#include "gui/model/Form.h"
#include "gui/qt/QtBitmapPainter.h"
#include "gui/qt/QtDialogService.h"
#include "gui/qt/QtFormBinding.h"

class QApplication;
class QTranslator;
struct xcb_connection_t;

namespace gui::qt {

class TQtHost : public QObject, private QAbstractNativeEventFilter {
  Q_OBJECT

public:
  explicit TQtHost(QApplication& AApplication);
  // Removes the hooks and the services it installed and destroys the bindings that are left.
  ~TQtHost() override;
  TQtHost(const TQtHost&) = delete;
  TQtHost& operator=(const TQtHost&) = delete;

  // The binding of AForm, created (with all its widgets) on first use. It goes when the form is
  // destroyed or when Unbind is called.
  TFormBinding& Bind(TFormModel& AForm);
  void Unbind(TFormModel& AForm);
  TFormBinding* BindingOf(const TFormModel* AForm) const;

  TQtDialogService& Dialogs() { return *FDialogs; }

  // Restyles every window with skin AIndex (0..10; other values are ignored).
  void ApplySkin(int AIndex);
  int CurrentSkin() const { return FSkin; }

  // Runs the event loop until Application().Terminate(); returns the loop's exit code.
  int Run();

  // True when Qt's Simplified-Chinese translation was found and installed.
  bool QtTranslated() const { return FQtTranslated; }

  // Called on the main thread, from the window system's events (possibly inside a wait of the main
  // thread), when the window of a bound form was destroyed by another program; the form's model and its
  // binding stay. Unset: nothing happens.
  std::function<void(TFormModel& AForm)> OnWindowDestroyed;

protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
  bool nativeEventFilter(const QByteArray& AEventType, void* AMessage, qintptr* AResult) override;
  // True once the display is known lost (platform::DisplayLost) or Qt's X connection has broken.
  bool DisplayGone() const;
  void FocusChanged(QWidget* AOld, QWidget* ANew);

  QApplication& FApplication;
  xcb_connection_t* FXcbConnection = nullptr;  // Qt's X connection; nullptr on other platforms
  std::unique_ptr<TQtDialogService> FDialogs;
  TQtBitmapPainter FBitmapPainter;
  std::unordered_map<const TFormModel*, std::unique_ptr<TFormBinding>> FForms;
  std::unordered_map<const TFormModel*, int> FFormListeners;
  int FSkin = -1;
  std::unique_ptr<QTranslator> FQtTranslator;
  bool FQtTranslated = false;
};

}  // namespace gui::qt
