// A termination request (SIGTERM, SIGINT) sent to the program while a file is open in the player panel
// and a batch converts, with "关闭计算机" chosen as the after-batch action: the program ends through its
// normal close, soon, the conversions stopped and no shutdown asked for. Each case runs in a process of
// its own, which starts the program as the program does and serves its main thread until it ends.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "app/FileRows.h"
#include "app/ProgramTermination.h"
#include "tests/app/AppTestSupport.h"

namespace {

using namespace app_test;

class TerminationRequestTest : public TBatchWindowTest {
protected:
  // In the process of its own: starts the program, opens a file in the player, starts a batch, raises
  // ASignal and serves the main thread until the program ended. It prints what it saw and exits with 0
  // when the program ended (with 1 when it did not end within half a minute).
  void RequestTerminationDuringABatch(int ASignal) {
    TCloseOnTerminationRequest closeOnRequest;  // as the program's entry does, before the start
    std::vector<std::string> clips;
    for (const char* name : {"a.avi", "b.avi", "c.avi", "d.avi"}) clips.push_back(Clip(name, 4.0, 320, 240));
    Start();
    TForm1& form = Main();
    form.bsSkinComboBox5.SetItemIndex(1);  // "关闭计算机" after the batch
    Dialogs.AnswerOpenFiles(clips);
    form.Button8.Click();  // the last row is selected: its file opens in the player
    const bool opened = testing_support::ServeMainThreadUntil([&] { return LogHas("Pause"); });
    form.Quellin->SetProgressInterval(20);
    form.btnStart.Click();
    const bool converting = testing_support::ServeMainThreadUntil(
        [&] { return !form.lvFiles.Item(0).SubItem(file_row::siProgress).empty(); });
    const bool running = !form.Quellin->Terminated();

    std::raise(ASignal);
    const bool ended = testing_support::ServeMainThreadUntil([] { return gui::Application().Terminated(); }, 30000);
    int finished = 0;
    for (int row = 0; row < form.lvFiles.Count(); ++row)
      if (form.lvFiles.Item(row).SubItem(file_row::siProgress) == "100%") ++finished;
    std::cerr << "opened " << opened << ", converting " << converting << ", running " << running << ", ended "
              << ended << ", conversions stopped " << form.Quellin->Terminated() << ", finished "
              << finished << "/" << clips.size() << ", power-offs " << Shell.PowerOffs << std::endl;
    Windows.reset();  // as the program's entry frees the windows after its loop
    for (const std::string& folder : {ProgramFolder(), Home(), Media.Path().string()})
      std::filesystem::remove_all(folder);
    std::_Exit(ended ? 0 : 1);
  }
};

TEST_F(TerminationRequestTest, ARequestEndsTheProgramWithoutTheAfterBatchAction) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int signal : platform::kTerminationSignals) {
    SCOPED_TRACE(strsignal(signal));
    EXPECT_EXIT(RequestTerminationDuringABatch(signal), ::testing::ExitedWithCode(0),
                "opened 1, converting 1, running 1, ended 1, conversions stopped 1, finished [0-3]/4, power-offs 0");
  }
}

}  // namespace
