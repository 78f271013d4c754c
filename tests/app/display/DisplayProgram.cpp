// The program on a real X display, for the tests that take the display away from it: its windows,
// its termination and display-loss handling made as the program's entry makes them, driven by a script
// instead of a user.
//
// Arguments: <program folder> <home folder> <mode> <clip>...; the environment names the display and
// the platforms (QT_QPA_PLATFORM=xcb, SDL_VIDEODRIVER=x11). The script adds the clips (the last one
// opens in the player panel), and by mode:
//   "play-and-convert":  the clip plays and the rows are converted three at a time;
//   "pause-and-convert": the clip stays paused in the panel while the rows are converted;
//   "box-and-convert":   as "play-and-convert", with a message box open over the window;
//   "preview-and-convert": as "play-and-convert", with the live preview on as the options dialog keeps
//                        it ("Show_Preview=1" in the program folder's option.ini, written before start);
//   "play":              the clip plays in the panel and nothing is converted;
//   "open":              the clip stays paused in the panel and nothing is converted.
// Once that is under way (in the preview mode: once a preview window shows pictures) it prints the main
// window's X window id as "window <id>" and then "ready" on its standard output; then it runs until its
// display goes away or its window closes. A power-off that the after-batch action asks for is printed
// as "power-off", a folder or document it opens as "open <path>".
//
// Commands on the standard input, one a line, after "ready" (see DisplayConnections.h):
//   "cut-window":      the connection of the windows is cut, and Qt finds it out;
//   "cut-window-xlib": the connection of the windows is cut, and the main thread meets it in Xlib first;
//   "cut-window-in-preview": the connection of the windows is cut while the main thread paints a preview
//                      picture for a conversion that waits for it, and the main thread meets it in Xlib
//                      there, as a paint that sets the preview window's title through Xlib may;
//   "cut-window-with-paints-waiting": as "cut-window", after the main thread served nothing for half a
//                      second, so that the conversions wait for their preview paints, which the close
//                      then serves;
//   "cut-player":      the connection of the player's SDL is cut, and the player's event thread meets it;
//   "cut-window-writes": only the way to the server of the windows' connection is cut, and the main
//                      thread writes to it in Xlib at once: it meets the cut by a write (with SIGPIPE's
//                      default handling, which would end the process at once) before any read sees the
//                      connection end;
//   "snapshots":       from now on the panel's snapshot button is clicked each time the main thread
//                      serves its events, the pictures saved as JPEG;
//   "cut-player-in-drawing": the connection of the player's SDL is cut while the player's thread draws a
//                      picture, which meets it there, once a snapshot click began during that drawing (use
//                      after "snapshots");
//   "click-snapshot":  one click of the panel's snapshot button (the camera) through the window system's
//                      queue, as the X server's clicks come, the pictures saved as JPEG;
//   "snapshot-clicks-then-cut-player": a hundred such clicks queued; inside the first of them, as its press
//                      reaches the button (Qt delivers the queued clicks one after another without
//                      serving anything else in between), the connection of the player's SDL is cut and
//                      the main thread waits there until the player's thread met it (the program knows the
//                      display lost); then Qt goes on delivering that click's release and the 99 clicks
//                      still queued;
//   "snapshot-clicks-then-cut-window": as that, with the connection of the windows cut instead and waited for
//                      until it is known broken, before Qt finds it out;
//   "renew-window":    the main window becomes a stay-on-top window and then a normal one again, hidden and
//                      shown again each time, so that Qt makes it a new native window each time; then its
//                      X window id is printed anew ("window <id>") and "renewed".
// A command that cannot be carried out is answered with "cannot <command>".
#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/FileRows.h"
#include "app/MainForm.h"
#include "app/ProgramContext.h"
#include "app/ProgramStart.h"
#include "app/qt/ProgramProcess.h"
#include "Src/Previewer/PreviewWindow.h"
#include "gui/model/ScriptedDialogService.h"
#include "gui/qt/QtPreviewWindow.h"
#include "tests/app/display/DisplayConnections.h"
#include "tests/player/PlayerConnectionCut.h"
#include "platform/DisplayLoss.h"

#include <xcb/xcb.h>
#ifdef TARSIMO_HAVE_QPA
#include <qpa/qwindowsysteminterface.h>
#endif

namespace {

class TNoWaitView : public IStartView {
public:
  void ShowSplash(TForm7& ASplash) override { ASplash.Show(); }
  void Wait(int) override {}
  void HideSplash(TForm7& ASplash) override { ASplash.Hide(); }
};

class TPrintingShell : public IShell {
public:
  bool OpenDocument(const std::string& ATarget) override {
    std::cout << "open " << ATarget << std::endl;
    return true;
  }
  bool PowerOff() override {
    std::cout << "power-off" << std::endl;
    return true;
  }
};

bool LogHas(TForm1& AForm, const std::string& AText) {
  const auto& lines = AForm.mmoLog.Lines();
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& ALine) { return ALine.find(AText) != std::string::npos; });
}

// The program's live preview windows with a watch: how many pictures they painted, and a cut of the
// windows' connection made (and met in Xlib) inside the next preview picture's paint, right before its
// title is set.
struct TPreviewWatch {
  std::atomic<int> Paints{0};
  std::atomic<bool> CutInNextCaption{false};
};

class TWatchedPreviewWindow : public IPreviewWindow {
public:
  TWatchedPreviewWindow(QApplication& AApplication, TPreviewWatch& AWatch, std::function<void()> AOnClose)
      : FApplication(AApplication), FWatch(AWatch), FWindow(std::move(AOnClose)) {}
  void Show(int AClientWidth, int AClientHeight) override { FWindow.Show(AClientWidth, AClientHeight); }
  void SetCaption(const std::string& AText) override {
    if (FWatch.CutInNextCaption.exchange(false) &&
        !display_test::CutWindowConnection(FApplication, true))
      std::cout << "cannot cut-window-in-preview" << std::endl;
    FWindow.SetCaption(AText);
  }
  void Paint(const TBitmap& ABitmap) override {
    FWindow.Paint(ABitmap);
    ++FWatch.Paints;
  }

private:
  QApplication& FApplication;
  TPreviewWatch& FWatch;
  gui::qt::TQtPreviewWindow FWindow;
};

// Prints the X window id the main window has now as "window <id>"; false when it has none.
bool PrintWindow(gui::qt::TQtHost& AHost, TForm1& AForm) {
  const gui::qt::TFormBinding* binding = AHost.BindingOf(&AForm);
  const QWindow* handle = binding && binding->Window() ? binding->Window()->windowHandle() : nullptr;
  if (handle == nullptr || handle->handle() == nullptr) return false;
  std::cout << "window " << handle->winId() << std::endl;
  return true;
}

// The commands of the standard input, run on the main thread as their lines come.
class TCommands {
public:
  TCommands(QApplication& AApplication, gui::qt::TQtHost& AHost, TForm1& AForm, TPreviewWatch& APreview)
      : FApplication(AApplication), FHost(AHost), FForm(AForm), FPreview(APreview),
        FNotifier(STDIN_FILENO, QSocketNotifier::Read) {
    QObject::connect(&FNotifier, &QSocketNotifier::activated, [this] { Read(); });
    QObject::connect(&FSnapshots, &QTimer::timeout, [this] {
      ++FSnapshotClicks;
      FForm.bsSkinButton22.Click();
    });
    FForm.bsSkinLinkImage5.OnMouseDown = [this](gui::TObject*, gui::TMouseButton, gui::TShiftState, int, int) {
      CameraPressed();
    };
  }

private:
  bool StartSnapshots() {
    FForm.JPG1.Click();  // the popup's picture type
    FSnapshots.start(0);
    return true;
  }

  // Queues AClicks clicks of the left button on the panel's snapshot button in the window system's
  // queue; false without Qt's window-system interface or a shown button.
  bool QueueSnapshotClicks(int AClicks) {
#ifdef TARSIMO_HAVE_QPA
    const gui::qt::TFormBinding* binding = FHost.BindingOf(&FForm);
    QWidget* camera = binding != nullptr ? binding->WidgetOf(&FForm.bsSkinLinkImage5) : nullptr;
    QWidget* window = binding != nullptr ? binding->Window() : nullptr;
    if (camera == nullptr || window == nullptr || window->windowHandle() == nullptr || !camera->isVisible())
      return false;
    FForm.JPG1.Click();  // the popup's picture type
    const QPoint at = camera->mapTo(window, camera->rect().center());
    const QPoint global = camera->mapToGlobal(camera->rect().center());
    using Async = QWindowSystemInterface::AsynchronousDelivery;
    for (int i = 0; i < AClicks; ++i)
      for (const bool press : {true, false})
        QWindowSystemInterface::handleMouseEvent<Async>(
            window->windowHandle(), QPointF(at), QPointF(global),
            press ? Qt::MouseButtons(Qt::LeftButton) : Qt::MouseButtons(Qt::NoButton), Qt::LeftButton,
            press ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease);
    return true;
#else
    (void)AClicks;
    return false;
#endif
  }

  // Waits (serving nothing) until ADone holds, at most 5 s; returns ADone().
  static bool WaitWithoutServing(const std::function<bool()>& ADone) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!ADone() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return ADone();
  }

  // Queues a hundred snapshot clicks, the cut of ACommand ("snapshot-clicks-then-cut-player" or
  // "-window") armed for the next press that reaches the camera: the first of those clicks' (the test
  // sends the command once the click before has taken its picture, so none of it is left in the queue).
  bool QueueSnapshotClicksThenCut(const std::string& ACommand) {
    FCutInCameraPress = ACommand;
    if (QueueSnapshotClicks(100)) return true;
    FCutInCameraPress.clear();
    return false;
  }

  // The camera's mouse-down handler. With a cut armed it makes it here, inside the delivery of the window
  // system's queue, and waits (serving nothing) until the program can know the connection broken: the
  // player's thread met its cut and marked the display lost, or the windows' connection is known broken
  // (Qt finds that out only at its next look at the connection, after the queue). The rest of the queue
  // is delivered when this returns: this click's release, and the other clicks.
  void CameraPressed() {
    const std::string command = std::exchange(FCutInCameraPress, {});
    if (command.empty()) return;
    bool cut = false;
    if (command == "snapshot-clicks-then-cut-player") {
      cut = player_test::CutPlayerConnection() && WaitWithoutServing([] { return platform::DisplayLost(); });
    } else if (auto* x11 = FApplication.nativeInterface<QNativeInterface::QX11Application>()) {
      cut = display_test::CutWindowConnection(FApplication, false) &&
            WaitWithoutServing([x11] { return xcb_connection_has_error(x11->connection()) != 0; });
    }
    if (!cut) std::cout << "cannot " << command << std::endl;
  }

  bool RenewWindow() {
    for (gui::TFormStyle style : {gui::fsStayOnTop, gui::fsNormal}) {
      FForm.SetFormStyle(style);
      FForm.Hide();
      QCoreApplication::processEvents();
      FForm.Show();
      QCoreApplication::processEvents();
    }
    if (!PrintWindow(FHost, FForm)) return false;
    std::cout << "renewed" << std::endl;
    return true;
  }

  // Runs on the player's thread while it draws a picture: waits until a snapshot click began, and lets
  // it reach the player's picture before the cut.
  void WaitForASnapshotClick() {
    const int before = FSnapshotClicks.load();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (FSnapshotClicks.load() == before && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }

  void Read() {
    char buffer[256];
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got <= 0) {
      FNotifier.setEnabled(false);  // the test closed its end
      return;
    }
    FPending.append(buffer, static_cast<std::size_t>(got));
    for (std::size_t at; (at = FPending.find('\n')) != std::string::npos;) {
      const std::string command = FPending.substr(0, at);
      FPending.erase(0, at + 1);
      bool done = false;
      if (command == "cut-window") done = display_test::CutWindowConnection(FApplication, false);
      if (command == "cut-window-xlib") done = display_test::CutWindowConnection(FApplication, true);
      if (command == "cut-window-with-paints-waiting") {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        done = display_test::CutWindowConnection(FApplication, false);
      }
      if (command == "cut-window-in-preview") done = !FPreview.CutInNextCaption.exchange(true);
      if (command == "cut-player") done = player_test::CutPlayerConnection();
      if (command == "cut-window-writes") done = display_test::CutWindowConnection(FApplication, true, true);
      if (command == "snapshots") done = StartSnapshots();
      if (command == "renew-window") done = RenewWindow();
      if (command == "click-snapshot") done = QueueSnapshotClicks(1);
      if (command == "snapshot-clicks-then-cut-player" || command == "snapshot-clicks-then-cut-window")
        done = QueueSnapshotClicksThenCut(command);
      if (command == "cut-player-in-drawing")
        done = FSnapshots.isActive() && player_test::ArmPlayerConnectionCut(player_test::TPlayerDisplayCall::ShowOverlay, 1,
                                                                            [this] { WaitForASnapshotClick(); });
      if (!done) std::cout << "cannot " << command << std::endl;
    }
  }

  QApplication& FApplication;
  gui::qt::TQtHost& FHost;
  TForm1& FForm;
  TPreviewWatch& FPreview;
  QSocketNotifier FNotifier;
  std::string FPending;
  QTimer FSnapshots;
  std::atomic<int> FSnapshotClicks{0};  // clicks begun; read by the player's thread
  std::string FCutInCameraPress;        // the command whose cut the camera's next press makes; empty: none
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::cerr << "usage: " << argv[0] << " <program folder> <home folder> <mode> <clip>..." << std::endl;
    return 2;
  }
  const std::string programFolder = argv[1];
  const std::string home = argv[2];
  const std::string mode = argv[3];
  const std::vector<std::string> clips(argv + 4, argv + argc);
  const bool convert = mode != "open" && mode != "play";
  const bool paused = mode == "open" || mode == "pause-and-convert";
  const bool box = mode == "box-and-convert";
  const bool preview = mode == "preview-and-convert";
  if (preview) std::ofstream(programFolder + "/option.ini") << "[Options]\nShow_Preview=1\n";

  // As the program's entry.
  QApplication application(argc, argv);
  app_qt::TProgramProcess process(application);
  gui::qt::TQtHost& host = process.Host();
  TPreviewWatch previewWatch;
  SetPreviewWindowFactory([&](std::function<void()> AOnClose) -> std::unique_ptr<IPreviewWindow> {
    return std::make_unique<TWatchedPreviewWindow>(application, previewWatch, std::move(AOnClose));
  });

  gui::TScriptedDialogService dialogs;
  gui::Application().SetDialogs(&dialogs);
  TPrintingShell shell;
  TProgramContext context(TProgramPaths::Make(programFolder, home), shell);
  TNoWaitView view;
  std::unique_ptr<TProgramWindows> windows = StartProgram(context, view);
  TForm1& form = *windows->Form1;
  host.Bind(form);
  form.Show();
  // The player's libraries as its first open loads them, with its drawing calls behind the cuts'
  // wrappers before any file plays.
  if (!form.FFPlayer.LoadAVLib(context.Paths().LibraryFolder())) {
    std::cerr << form.FFPlayer.LastErrMsg() << std::endl;
    return 2;
  }
  player_test::InstallPlayerConnectionCuts();
  TCommands commands(application, host, form, previewWatch);

  QTimer::singleShot(0, [&] {
    form.chkOpenPaused.SetChecked(paused);
    form.bsSkinComboBox5.SetItemIndex(1);  // "关闭计算机" after the batch
    form.bsSkinComboBox7.SetItemIndex(2);  // three files at once
    dialogs.AnswerOpenFiles(clips);
    form.Button8.Click();  // the last row is selected: its file opens in the player
    if (convert) {
      form.Quellin->SetProgressInterval(20);
      form.btnStart.Click();
    }
  });
  bool boxShown = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    const bool shown = LogHas(form, paused ? "Pause" : "Play");
    const bool converting = !convert || (form.lvFiles.Count() > 0 &&
                                         !form.lvFiles.Item(0).SubItem(file_row::siProgress).empty());
    if (!shown || !converting || (preview && previewWatch.Paints == 0)) return;
    if (box && !boxShown) {
      // The program's own box, through its dialog service; it stays open (its loop runs this timer).
      boxShown = true;
      QTimer::singleShot(0, [&] { host.Dialogs().MessageBox({"提示", "转换进行中。"}); });
      return;
    }
    watch.stop();
    PrintWindow(host, form);
    std::cout << "ready" << std::endl;
  });
  watch.start(20);
  const int result = host.Run();
  windows.reset();
  return result;
}
