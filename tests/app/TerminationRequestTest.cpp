// Termination requests (SIGTERM, SIGINT, SIGHUP) sent to the program while a file is open in the player
// panel and a batch converts, with "关闭计算机" chosen as the after-batch action: the program ends through
// its normal close, the conversions stopped with their files finished, and no shutdown asked for; a
// request repeated during the close does not cut it short. Only several more requests, or one that
// comes when the close has gone on too long, end the process at once. Each case runs in a process of
// its own, which starts the program as the program does and serves its main thread until it ends.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <thread>

#include "app/FileRows.h"
#include "app/ProgramTermination.h"
#include "tests/app/AppTestSupport.h"

namespace {

using namespace app_test;
using namespace std::chrono_literals;

// One termination request: its signal, and the time after the request before it.
struct TRequest {
  int Signal;
  std::chrono::milliseconds After{0};
};

std::string Describe(const std::vector<TRequest>& ARequests) {
  std::string text;
  for (const TRequest& request : ARequests)
    text += std::string(text.empty() ? "" : ", then ") + strsignal(request.Signal) +
            (request.After.count() > 0 ? " " + std::to_string(request.After.count()) + " ms later" : "");
  return text;
}

class TerminationRequestTest : public TBatchWindowTest {
public:
  void StartProgram() { Start(); }
  void FreeWindows() { Windows.reset(); }

protected:
  // In the process of its own: starts the program, opens a file in the player, starts a batch of four
  // files two at a time, sends ARequests (the first on the main thread, the others from a thread of
  // their own while the main thread serves) and serves the main thread until the program ended. Then
  // frees the windows as the program's entry does and decodes every output. It prints what it saw and
  // exits with 0 when the program ended (with 1 when it did not end within half a minute).
  void RequestTerminationDuringABatch(const std::vector<TRequest>& ARequests) {
    TCloseOnTerminationRequest closeOnRequest;  // as the program's entry does, before the start
    std::vector<std::string> clips;
    for (const char* name : {"a.avi", "b.avi", "c.avi", "d.avi"}) clips.push_back(Clip(name, 4.0, 320, 240));
    Start();
    TForm1& form = Main();
    form.bsSkinComboBox5.SetItemIndex(1);  // "关闭计算机" after the batch
    form.bsSkinComboBox7.SetItemIndex(1);  // two files at once
    Dialogs.AnswerOpenFiles(clips);
    form.Button8.Click();  // the last row is selected: its file opens in the player
    const bool opened = testing_support::ServeMainThreadUntil([&] { return LogHas("Pause"); });
    form.Quellin->SetProgressInterval(20);
    form.btnStart.Click();
    const bool converting = testing_support::ServeMainThreadUntil(
        [&] { return !form.lvFiles.Item(0).SubItem(file_row::siProgress).empty(); });
    const bool running = !form.Quellin->Terminated();
    const std::string outputFolder = form.FileOutPutPath;

    std::raise(ARequests.front().Signal);
    std::thread later([&] {
      for (std::size_t i = 1; i < ARequests.size(); ++i) {
        std::this_thread::sleep_for(ARequests[i].After);
        ::kill(::getpid(), ARequests[i].Signal);
      }
    });
    const bool ended = testing_support::ServeMainThreadUntil([] { return gui::Application().Terminated(); }, 30000);
    later.join();  // every request was delivered while the program was still there
    int finished = 0;
    for (int row = 0; row < form.lvFiles.Count(); ++row)
      if (form.lvFiles.Item(row).SubItem(file_row::siProgress) == "100%") ++finished;
    const bool conversionsStopped = form.Quellin->Terminated();
    Windows.reset();  // as the program's entry frees the windows after its loop

    const testing_support::FolderDecoding decoding = testing_support::DecodeEveryFile(outputFolder);
    std::cerr << "opened " << opened << ", converting " << converting << ", running " << running << ", ended "
              << ended << ", conversions stopped " << conversionsStopped << ", finished " << finished << "/"
              << clips.size() << ", power-offs " << Shell.PowerOffs << ", outputs " << decoding.Files
              << ", not decoding " << decoding.NotDecoding << std::endl;
    testing_support::ExitRemovingTempDirs(ended ? 0 : 1);
  }
};

// In the process of its own: the program ends on a termination request, its windows are freed and its
// request handling goes as the program's entry ends; then the request comes again, as a second `kill`
// a moment after the first does while the process is still there. Prints that it lived through it.
void RequestAgainAfterTheClose(TerminationRequestTest& ATest, int ASignal) {
  bool ended = false;
  {
    TCloseOnTerminationRequest closeOnRequest;
    ATest.StartProgram();
    std::raise(ASignal);
    ended = testing_support::ServeMainThreadUntil([] { return gui::Application().Terminated(); }, 30000);
    ATest.FreeWindows();
  }
  std::raise(ASignal);
  std::cerr << "ended " << ended << ", lived through the repeated request" << std::endl;
  testing_support::ExitRemovingTempDirs(0);
}

// Every termination signal alone, a request repeated during the close, and a logout's hang-up followed
// at once by its terminate.
TEST_F(TerminationRequestTest, ARequestEndsTheProgramWithoutTheAfterBatchAction) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::vector<std::vector<TRequest>> cases = {
      {{SIGTERM}},
      {{SIGINT}},
      {{SIGHUP}},
      {{SIGTERM}, {SIGTERM, 100ms}},
      {{SIGHUP}, {SIGTERM}},
  };
  for (const std::vector<TRequest>& requests : cases) {
    SCOPED_TRACE(Describe(requests));
    EXPECT_EXIT(RequestTerminationDuringABatch(requests), ::testing::ExitedWithCode(0),
                "opened 1, converting 1, running 1, ended 1, conversions stopped 1, finished [0-3]/4, "
                "power-offs 0, outputs [1-4], not decoding 0");
  }
}

// A request repeated while the process finishes its end, after the close the first one started: the
// process was ending on a request already, and still ends as that close does, not by the signal.
TEST_F(TerminationRequestTest, ARequestRepeatedAfterTheCloseLeavesTheEndAsItWas) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    EXPECT_EXIT(RequestAgainAfterTheClose(*this, signal), ::testing::ExitedWithCode(0),
                "ended 1, lived through the repeated request");
  }
}

// In the process of its own: sends ARequests, all at once, to a process whose main thread does not
// serve its queue (a close that hangs) and prints how many it lived through.
void RequestDuringAHungClose(const std::vector<TRequest>& ARequests, platform::TForcedEnd AForcedEnd) {
  platform::TTerminationRequests requests([](int) {}, AForcedEnd);
  int lived = 0;
  for (const TRequest& request : ARequests) {
    std::this_thread::sleep_for(request.After);
    std::raise(request.Signal);
    std::cerr << "lived through " << ++lived << std::endl;
  }
  std::_Exit(0);
}

// The way out of a close that hangs: the fourth request of any of the signals ends the process with the
// default action of its signal, and so does a further request once the close has gone on for the time
// the program allows it.
TEST(ForcedEndTest, OnlyTheFourthRequestOrALateOneEndsAHungClose) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const platform::TForcedEnd program;  // what the program uses
  EXPECT_EQ(program.Requests, 4);
  EXPECT_EXIT(RequestDuringAHungClose({{SIGTERM}, {SIGTERM}, {SIGTERM}}, program), ::testing::ExitedWithCode(0),
              "lived through 3");
  EXPECT_EXIT(RequestDuringAHungClose({{SIGHUP}, {SIGINT}, {SIGTERM}, {SIGTERM}}, program),
              ::testing::KilledBySignal(SIGTERM), "lived through 3");
  const platform::TForcedEnd soon{4, 500ms};
  EXPECT_EXIT(RequestDuringAHungClose({{SIGTERM}, {SIGHUP}}, soon), ::testing::ExitedWithCode(0), "lived through 2");
  EXPECT_EXIT(RequestDuringAHungClose({{SIGTERM}, {SIGHUP, 600ms}}, soon), ::testing::KilledBySignal(SIGHUP),
              "lived through 1");
}

}  // namespace
