// The program on a real X display, for the tests that take the display away from it: its windows,
// its termination and display-loss handling made as the program's entry makes them, driven by a script
// instead of a user.
//
// Arguments: <program folder> <home folder> <mode> <clip>...; the environment names the display and
// the platforms (QT_QPA_PLATFORM=xcb, SDL_VIDEODRIVER=x11). The script adds the clips (the last one
// opens in the player panel), and by mode:
//   "play-and-convert": the clip plays and the rows are converted two at a time;
//   "open":             the clip stays paused in the panel and nothing is converted.
// Once that is under way it prints "ready" on its standard output; then it runs until its display goes
// away. A power-off that the after-batch action asks for is printed as "power-off".
#include <QApplication>
#include <QTimer>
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
  const bool convert = mode == "play-and-convert";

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

  QTimer::singleShot(0, [&] {
    form.chkOpenPaused.SetChecked(!convert);
    form.bsSkinComboBox5.SetItemIndex(1);  // "关闭计算机" after the batch
    form.bsSkinComboBox7.SetItemIndex(1);  // two files at once
    dialogs.AnswerOpenFiles(clips);
    form.Button8.Click();  // the last row is selected: its file opens in the player
    if (convert) {
      form.Quellin->SetProgressInterval(20);
      form.btnStart.Click();
    }
  });
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    const bool shown = LogHas(form, convert ? "Play" : "Pause");
    const bool converting = !convert || (form.lvFiles.Count() > 0 &&
                                         !form.lvFiles.Item(0).SubItem(file_row::siProgress).empty());
    if (!shown || !converting) return;
    watch.stop();
    std::cout << "ready" << std::endl;
  });
  watch.start(20);
  const int result = host.Run();
  windows.reset();
  return result;
}
