#include "gui/qt/QtHost.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QScreen>
#include <QLibraryInfo>
#include <QTranslator>
#include <QWindow>
#include <atomic>

#include <xcb/xcb.h>

#include "gui/model/Skins.h"
#include "gui/qt/QtNativePanel.h"
#include "gui/qt/QtSkins.h"
#include "platform/DisplayLoss.h"
#include "platform/MainThread.h"
#include "platform/TerminationSignals.h"

namespace gui::qt {

namespace {

// The event that wakes the GUI thread to serve the main-thread call queue.
const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// Set while a wake event is on its way, so that a burst of queued calls posts one event.
std::atomic<bool> WakePending{false};

void PostWake() {
  if (WakePending.exchange(true)) return;
  if (QCoreApplication* application = QCoreApplication::instance())
    QCoreApplication::postEvent(application, new QEvent(kWakeEvent));
  else
    WakePending = false;
}

// The user's input as the window system delivers it: keys (with the shortcuts they make), the mouse, the
// wheel, touch and tablet, context-menu requests, the window manager's close of a window.
bool IsUserInput(const QEvent& AEvent) {
  switch (AEvent.type()) {
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride: return true;
    case QEvent::Close: return AEvent.spontaneous();
    default: return AEvent.spontaneous() && AEvent.isInputEvent();
  }
}

// A font that can show the Chinese texts, when the system has one.
void ChooseFont(QApplication& AApplication) {
  const QStringList families = QFontDatabase::families();
  for (const char* name : {"WenQuanYi Micro Hei", "WenQuanYi Zen Hei", "Noto Sans CJK SC", "Droid Sans Fallback"}) {
    if (families.contains(name)) {
      QFont font(name);
      font.setPointSize(9);
      AApplication.setFont(font);
      return;
    }
  }
}

// The catalogue of Qt's own texts in Simplified Chinese ("qt_zh_CN" names the base, widget and other
// module catalogues), from Qt's translations folder.
std::unique_ptr<QTranslator> LoadQtChinese() {
  auto translator = std::make_unique<QTranslator>();
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  for (const char* name : {"qt_zh_CN", "qtbase_zh_CN"})
    if (translator->load(QString::fromLatin1(name), folder)) return translator;
  return nullptr;
}

}  // namespace

TQtHost::TQtHost(QApplication& AApplication) : FApplication(AApplication) {
  platform::MarkMainThread();
  FQtTranslator = LoadQtChinese();
  FQtTranslated = FQtTranslator && QCoreApplication::installTranslator(FQtTranslator.get());
  QApplication::setQuitOnLastWindowClosed(false);
  QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
  ChooseFont(AApplication);
  FDialogs = std::make_unique<TQtDialogService>(*this);

  if (auto* x11 = AApplication.nativeInterface<QNativeInterface::QX11Application>())
    FXcbConnection = x11->connection();
  AApplication.installEventFilter(this);
  AApplication.installNativeEventFilter(this);
  WakePending = false;
  platform::SetMainThreadWakeHook(PostWake);
  // The main thread pumps while it waits for another thread (a player's open or stop, a converter's
  // stop): painting and the window system's own events go on, the user's keys, clicks and close requests
  // stay queued until the wait returned, so that none of them starts a command inside the one that waits.
  platform::SetEventPumpHook([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
  // Calls queued before the host existed.
  if (platform::PendingMainThreadCalls() > 0) PostWake();

  TApplication& application = Application();
  application.SetDialogs(FDialogs.get());
  application.SetModalRunner([this](TFormModel& AForm) { Bind(AForm).RunModal(); });
  application.SetCursorProvider([] {
    QPoint at = QCursor::pos();
    return TPoint{at.x(), at.y()};
  });
  application.SetDesktopSizeProvider([] {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? TSize{screen->size().width(), screen->size().height()} : TApplication::kDefaultDesktopSize;
  });
  application.SetBitmapPainter(&FBitmapPainter);
  application.SetTerminateHook([] { QCoreApplication::exit(0); });
  ApplySkin(0);

  QObject::connect(&AApplication, &QApplication::focusChanged, this,
                   [this](QWidget* AOld, QWidget* ANew) { FocusChanged(AOld, ANew); });
}

TQtHost::~TQtHost() {
  platform::SetMainThreadWakeHook(nullptr);
  platform::SetEventPumpHook(nullptr);
  TApplication& application = Application();
  if (application.InstalledDialogs() == FDialogs.get()) application.SetDialogs(nullptr);
  application.SetModalRunner(nullptr);
  application.SetCursorProvider(nullptr);
  application.SetDesktopSizeProvider(nullptr);
  if (application.BitmapPainter() == &FBitmapPainter) application.SetBitmapPainter(nullptr);
  application.SetTerminateHook(nullptr);
  for (auto& [form, listener] : FFormListeners) const_cast<TFormModel*>(form)->RemoveListener(listener);
  FFormListeners.clear();
  FForms.clear();
  FApplication.removeEventFilter(this);
  FApplication.removeNativeEventFilter(this);
  if (FQtTranslator) QCoreApplication::removeTranslator(FQtTranslator.get());
}

TFormBinding& TQtHost::Bind(TFormModel& AForm) {
  if (TFormBinding* existing = BindingOf(&AForm)) return *existing;
  auto binding = std::make_unique<TFormBinding>(*this, AForm);
  TFormBinding& result = *binding;
  FForms[&AForm] = std::move(binding);
  const TFormModel* key = &AForm;
  FFormListeners[key] = AForm.AddListener([this, key](TComponent&, const TChange& AChange) {
    if (AChange.Kind != TChangeKind::Destroyed) return;
    FFormListeners.erase(key);
    auto it = FForms.find(key);
    if (it == FForms.end()) return;
    // Deleted later: the form may be destroyed from inside one of its own event handlers.
    it->second.release()->deleteLater();
    FForms.erase(it);
  });
  return result;
}

void TQtHost::Unbind(TFormModel& AForm) {
  auto listener = FFormListeners.find(&AForm);
  if (listener != FFormListeners.end()) {
    AForm.RemoveListener(listener->second);
    FFormListeners.erase(listener);
  }
  FForms.erase(&AForm);
}

TFormBinding* TQtHost::BindingOf(const TFormModel* AForm) const {
  auto it = FForms.find(AForm);
  return it == FForms.end() ? nullptr : it->second.get();
}

void TQtHost::ApplySkin(int AIndex) {
  if (AIndex < 0 || AIndex >= kSkinCount || AIndex == FSkin) return;
  FSkin = AIndex;
  FApplication.setStyleSheet(SkinStyleSheet(AIndex));
  // Every window repainted whole, the screens that another library draws into included: their own
  // drawing is asked for again, so that no picture of the skin before stays anywhere.
  for (auto& [form, binding] : FForms) {
    QWidget* window = binding ? binding->Window() : nullptr;
    if (!window) continue;
    window->update();
    for (TNativePanelWidget* screen : window->findChildren<TNativePanelWidget*>()) screen->update();
  }
}

int TQtHost::Run() {
  if (Application().Terminated()) return 0;
  return QApplication::exec();
}

bool TQtHost::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (AEvent->type() == kWakeEvent && AWatched == &FApplication) {
    WakePending = false;
    Guarded([] { platform::ServeMainThreadQueue(); });
    return true;
  }
  // The program is closing: a termination request came (its close runs at the next return to the event
  // loop), or the application ended, or the display is gone (the end runs at the next return to the event
  // loop, if not already). What the user still types or clicks is moot, that already queued included: it
  // is dropped, so that the close does not wait behind it and no command starts on the closing window.
  if (IsUserInput(*AEvent) && (platform::TerminationRequested() || Application().Terminated() || DisplayGone()))
    return true;
  return QObject::eventFilter(AWatched, AEvent);
}

bool TQtHost::DisplayGone() const {
  // Qt's connection may have broken before anything told the program: Qt finds out only when it next
  // takes the window system's events in, which may come after the input queued before.
  return platform::DisplayLost() || (FXcbConnection != nullptr && xcb_connection_has_error(FXcbConnection) != 0);
}

bool TQtHost::nativeEventFilter(const QByteArray& AEventType, void* AMessage, qintptr*) {
  if (AEventType != "xcb_generic_event_t" || !OnWindowDestroyed) return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(AMessage);
  if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY) return false;
  const xcb_window_t destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window;
  // A window Qt destroyed itself (to make it anew, or at the end) is no longer the form's native window
  // by the time its destruction is reported: only the native window a form has now was destroyed by
  // another. That is the one of the widget's window handle: the widget's own id (internalWinId) stays the
  // old one when Qt makes a new native window for it (after a change of the stay-on-top hint, say).
  for (auto& [form, binding] : FForms) {
    const QWidget* window = binding ? binding->Window() : nullptr;
    const QWindow* handle = window != nullptr ? window->windowHandle() : nullptr;
    // winId() of a window handle without a native window would make one: none, none destroyed.
    if (handle == nullptr || handle->handle() == nullptr || handle->winId() != destroyed) continue;
    TFormModel* model = const_cast<TFormModel*>(form);
    Guarded([this, model] { OnWindowDestroyed(*model); });
    break;
  }
  return false;
}

void TQtHost::FocusChanged(QWidget*, QWidget* ANew) {
  TControlBinding* binding = TControlBinding::Of(ANew);
  if (!binding || !binding->Model()) return;
  TControl* control = binding->Model();
  // Focus inside a control's parts (a combo's popup, a list's viewport) belongs to the control.
  while (control && !control->CanFocus() && control->Parent()) control = control->Parent();
  TFormModel* form = control ? control->Form() : nullptr;
  if (!form || form->ActiveControl() == control) return;
  Guarded([form, control] { form->UserFocusControl(control); });
}

}  // namespace gui::qt
