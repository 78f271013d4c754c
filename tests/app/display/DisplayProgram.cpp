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
//   "open":              the clip stays paused in the panel and nothing is converted.
// Once that is under way it prints "ready" on its standard output; then it runs until its display goes
// away. A power-off that the after-batch action asks for is printed as "power-off".
//
// Commands on the standard input, one a line, after "ready" (see DisplayConnections.h):
//   "cut-window":      the connection of the windows is cut, and Qt finds it out;
//   "cut-window-xlib": the connection of the windows is cut, and the main thread meets it in Xlib first;
//   "cut-player":      the connection of the player's SDL is cut, and the player's event thread meets it.
// A command that cannot be carried out is answered with "cannot <command>".
#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/FileRows.h"
#include "app/MainForm.h"
#include "app/ProgramContext.h"
#include "app/ProgramStart.h"
#include "app/qt/ProgramProcess.h"
#include "gui/model/ScriptedDialogService.h"
#include "tests/app/display/DisplayConnections.h"

namespace {

class TNoWaitView : public IStartView {
public:
  void ShowSplash(TForm7& ASplash) override { ASplash.Show(); }
  void Wait(int) override {}
  void HideSplash(TForm7& ASplash) override { ASplash.Hide(); }
};

class TPrintingShell : public IShell {
public:
  bool OpenDocument(const std::string&) override { return true; }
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

// The commands of the standard input, run on the main thread as their lines come.
class TCommands {
public:
  explicit TCommands(QApplication& AApplication)
      : FApplication(AApplication), FNotifier(STDIN_FILENO, QSocketNotifier::Read) {
    QObject::connect(&FNotifier, &QSocketNotifier::activated, [this] { Read(); });
  }

private:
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
      if (command == "cut-player") done = display_test::CutPlayerConnection();
      if (!done) std::cout << "cannot " << command << std::endl;
    }
  }

  QApplication& FApplication;
  QSocketNotifier FNotifier;
  std::string FPending;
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
  const bool convert = mode != "open";
  const bool paused = mode == "open" || mode == "pause-and-convert";
  const bool box = mode == "box-and-convert";

  // As the program's entry.
  QApplication application(argc, argv);
  app_qt::TProgramProcess process(application);
  gui::qt::TQtHost& host = process.Host();

  gui::TScriptedDialogService dialogs;
  gui::Application().SetDialogs(&dialogs);
  TPrintingShell shell;
  TProgramContext context(TProgramPaths::Make(programFolder, home), shell);
  TNoWaitView view;
  std::unique_ptr<TProgramWindows> windows = StartProgram(context, view);
  TForm1& form = *windows->Form1;
  host.Bind(form);
  form.Show();
  TCommands commands(application);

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
    if (!shown || !converting) return;
    if (box && !boxShown) {
      // The program's own box, through its dialog service; it stays open (its loop runs this timer).
      boxShown = true;
      QTimer::singleShot(0, [&] { host.Dialogs().MessageBox({"提示", "转换进行中。"}); });
      return;
    }
    watch.stop();
    std::cout << "ready" << std::endl;
  });
  watch.start(20);
  const int result = host.Run();
  windows.reset();
  return result;
}
