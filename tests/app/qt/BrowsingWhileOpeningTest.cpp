// The user browses the conversion list faster than the player opens its files: arrow keys held over the
// list, quick double clicks on "删除文件", with and without a batch running, and at the end a close
// (the window manager's or a termination request) that arrives while a file still opens. The input goes
// through the window system's queue, as the X server's events do, so that it meets the window while the
// main thread waits for the player. The window serves the user's events in turn and closes normally; a
// termination request goes ahead of the input still queued: the program is closing, and no row selection
// is served after the request.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDevice>
#include <QPointingDevice>
#include <QWindow>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#if TARSIMO_HAVE_QPA
#include <qpa/qwindowsysteminterface.h>
#endif

#include "Src/FFmpegLoader/FFmpegLoader.h"
#include "app/FileRows.h"
#include "app/ProgramTermination.h"
#include "platform/MainThread.h"
#include "tests/app/qt/MainWindowFixture.h"
#include "tests/support/MediaGenerator.h"

namespace {

using main_window_test::TMainWindowTest;

// Ends the process when it is still alive at its limit: a window that stopped serving its events would
// hang the run instead of failing the test.
class TWatchdog {
public:
  TWatchdog(std::chrono::seconds ALimit, std::string AWhat)
      : FThread([this, ALimit, what = std::move(AWhat)] {
          std::unique_lock<std::mutex> lock(FMutex);
          if (FChanged.wait_for(lock, ALimit, [this] { return FDone; })) return;
          std::fprintf(stderr, "the window stopped serving its events: %s\n", what.c_str());
          std::fflush(stderr);
          std::_Exit(1);
        }) {}
  ~TWatchdog() {
    {
      std::lock_guard<std::mutex> lock(FMutex);
      FDone = true;
    }
    FChanged.notify_all();
    FThread.join();
  }

private:
  std::mutex FMutex;
  std::condition_variable FChanged;
  bool FDone = false;
  std::thread FThread;
};

#if TARSIMO_HAVE_QPA

// One event of the user, as the window system delivers it, after a gap.
struct TUserEvent {
  enum TKind { KeyPress, KeyRelease, ButtonPress, ButtonRelease, CloseRequest, TerminationRequest } Kind;
  int Key = 0;
  QPoint At;      // in the window
  QPoint Global;  // on the screen
  int GapMs = 0;
};

// The ways the browsing ends.
enum class TEnding { WindowClose, TerminationRequest };

struct TBrowseCase {
  const char* Name;
  bool Batch;        // a batch converts meanwhile
  int Keys;          // arrow key presses: five down, five up, ...
  int RemoveEvery;   // a double click on "删除文件" after every so many keys; 0 for none
  TEnding Ending;
  int KeysAfterEnd;  // arrow key presses right after the close or the request
};

void PrintTo(const TBrowseCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

// The main window with the converter's and the player's libraries, clips to browse and the user's events
// sent through the window system.
class TBrowsingTest : public TMainWindowTest {
protected:
  void SetUp() override {
    ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries));
    ASSERT_TRUE(testing_support::LoadLibrariesForTest(PlayerLibraries));
    TMainWindowTest::SetUp();
  }

  // Eleven clips of ASeconds (one made, the others copies of it).
  std::vector<std::string> MakeClips(double ASeconds = 1.0, int AWidth = 160, int AHeight = 120) {
    testing_support::ClipSpec spec = testing_support::AviPcmClip();
    spec.Duration = ASeconds;
    spec.Video.Width = AWidth;
    spec.Video.Height = AHeight;
    std::vector<std::string> clips{testing_support::MakeClipOrFail(FMedia, "clip00.avi", spec)};
    if (clips[0].empty()) return {};
    for (int i = 1; i < 11; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "clip%02d.avi", i);
      std::filesystem::copy_file(clips[0], FMedia.File(name));
      clips.push_back(FMedia.File(name));
    }
    return clips;
  }

  // Sends AEvents to AWindow from a thread of its own, each after its gap, through the window system's
  // queue (the main thread takes them when it processes its events); sets ADone after the last one.
  static std::thread SendUserEvents(QWindow* AWindow, std::vector<TUserEvent> AEvents, std::atomic<bool>& ADone) {
    // Qt's default devices exist before another thread names them.
    QInputDevice::primaryKeyboard();
    QPointingDevice::primaryPointingDevice();
    return std::thread([AWindow, events = std::move(AEvents), &ADone] {
      using Async = QWindowSystemInterface::AsynchronousDelivery;
      for (const TUserEvent& event : events) {
        std::this_thread::sleep_for(std::chrono::milliseconds(event.GapMs));
        switch (event.Kind) {
          case TUserEvent::KeyPress:
          case TUserEvent::KeyRelease:
            QWindowSystemInterface::handleKeyEvent<Async>(
                AWindow, event.Kind == TUserEvent::KeyPress ? QEvent::KeyPress : QEvent::KeyRelease, event.Key,
                Qt::NoModifier);
            break;
          case TUserEvent::ButtonPress:
          case TUserEvent::ButtonRelease: {
            const bool press = event.Kind == TUserEvent::ButtonPress;
            QWindowSystemInterface::handleMouseEvent<Async>(
                AWindow, QPointF(event.At), QPointF(event.Global),
                press ? Qt::MouseButtons(Qt::LeftButton) : Qt::MouseButtons(Qt::NoButton), Qt::LeftButton,
                press ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease);
            break;
          }
          case TUserEvent::CloseRequest: QWindowSystemInterface::handleCloseEvent<Async>(AWindow); break;
          case TUserEvent::TerminationRequest: std::raise(SIGTERM); break;
        }
      }
      // A call queued after the user's events: the main thread still serves its queue.
      platform::QueueInMainThread([&ADone] { ADone = true; });
    });
  }

  // How many files the panel opened so far (each open logs the file's size).
  int FileOpens() {
    int opens = 0;
    for (const std::string& line : Main().mmoLog.Lines()) opens += line.rfind("duration: ", 0) == 0 ? 1 : 0;
    return opens;
  }

  testing_support::TempDir FMedia{"tarsimo-media"};
};

class BrowsingWhileOpeningTest : public TBrowsingTest, public ::testing::WithParamInterface<TBrowseCase> {
protected:
  // The user's events of one case: the keys 0 to 40 ms apart, each double click on the remove button
  // with its clicks 0 to 40 ms apart, the close right after the last key, then the keys after the end
  // all at once.
  std::vector<TUserEvent> UserEvents(const TBrowseCase& ACase, QPoint ARemoveAt, QPoint ARemoveGlobal) {
    std::mt19937 random(31);
    std::uniform_int_distribution<int> gap(0, 40);
    std::vector<TUserEvent> events;
    for (int i = 0; i < ACase.Keys; ++i) {
      const int key = (i / 5) % 2 == 0 ? Qt::Key_Down : Qt::Key_Up;
      events.push_back({TUserEvent::KeyPress, key, {}, {}, gap(random)});
      events.push_back({TUserEvent::KeyRelease, key, {}, {}, 0});
      if (ACase.RemoveEvery > 0 && i % ACase.RemoveEvery == ACase.RemoveEvery - 1)
        for (int click = 0; click < 2; ++click) {
          events.push_back({TUserEvent::ButtonPress, 0, ARemoveAt, ARemoveGlobal, gap(random)});
          events.push_back({TUserEvent::ButtonRelease, 0, ARemoveAt, ARemoveGlobal, 0});
        }
    }
    events.push_back({ACase.Ending == TEnding::WindowClose ? TUserEvent::CloseRequest : TUserEvent::TerminationRequest,
                      0, {}, {}, 0});
    for (int i = 0; i < ACase.KeysAfterEnd; ++i) {
      events.push_back({TUserEvent::KeyPress, i % 2 == 0 ? Qt::Key_Down : Qt::Key_Up, {}, {}, 0});
      events.push_back({TUserEvent::KeyRelease, i % 2 == 0 ? Qt::Key_Down : Qt::Key_Up, {}, {}, 0});
    }
    return events;
  }
};

// Every key and click is served in turn, each row selection opening its file after the open before it
// returned; the window keeps serving its queue, and the close that comes while a file opens closes the
// program normally once that open returned. A termination request closes it ahead of the keys still
// queued. Nothing the user does after the close selects a row.
TEST_P(BrowsingWhileOpeningTest, EveryEventIsServedInTurnAndTheWindowClosesNormally) {
  const TBrowseCase& browse = GetParam();
  TWatchdog watchdog(std::chrono::seconds(180), browse.Name);
  TCloseOnTerminationRequest closeOnRequest;
  const std::vector<std::string> clips = MakeClips();
  ASSERT_EQ(clips.size(), 11u);

  TForm1& form = Main();
  QWidget* window = ShowMain();
  form.bsSkinComboBox5.SetItemIndex(2);  // nothing after a batch
  FDialogs.AnswerOpenFiles(clips);
  form.Button8.Click();
  ASSERT_EQ(form.lvFiles.Count(), 11);
  if (browse.Batch) {
    form.bsSkinComboBox7.SetItemIndex(1);  // two files at once
    form.lvFiles.SetItemIndex(-1);
    form.btnStart.Click();
    ASSERT_FALSE(form.Quellin->Terminated());
  }
  form.lvFiles.SetItemIndex(0);  // the first row's file opens
  WidgetOf(form.lvFiles)->setFocus();
  QApplication::processEvents();

  QWidget* remove = WidgetOf(form.bsSkinButton7);
  ASSERT_NE(remove, nullptr);
  const QPoint removeAt = remove->mapTo(window, remove->rect().center());
  const QPoint removeGlobal = remove->mapToGlobal(remove->rect().center());
  const int opensBefore = FileOpens();
  // Every row selection opens its file through Button31.
  int opensAfterTheEnd = 0;
  const std::function<void(gui::TObject*)> open = form.Button31.OnClick;
  form.Button31.OnClick = [&](gui::TObject* ASender) {
    if (gui::Application().Terminated()) ++opensAfterTheEnd;
    open(ASender);
  };
  std::atomic<bool> sent{false};
  std::thread sender =
      SendUserEvents(window->windowHandle(), UserEvents(browse, removeAt, removeGlobal), sent);
  EXPECT_EQ(FHost->Run(), 0);  // the program's event loop, until the close ended it
  sender.join();

  if (browse.Ending == TEnding::WindowClose) {
    // The keys reached the list (none was lost): most of them selected another row and opened its file.
    EXPECT_GE(FileOpens() - opensBefore, browse.Keys / 2);
  } else {
    // The keys before the request were served; those still queued when it came were dropped.
    EXPECT_GE(FileOpens() - opensBefore, 1);
  }
  EXPECT_EQ(opensAfterTheEnd, 0);
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(form.Visible());
  // Each double click on the enabled remove removed two rows; during a batch the command is off.
  const int removed = browse.RemoveEvery > 0 && !browse.Batch ? 2 * (browse.Keys / browse.RemoveEvery) : 0;
  EXPECT_EQ(form.lvFiles.Count(), 11 - removed);
  // The file in the panel is the selected row's: the last selection's open was the last one.
  ASSERT_NE(form.lvFiles.Selected(), nullptr);
  EXPECT_EQ(form.FFPlayer.FileName(), form.lvFiles.Selected()->Caption());
  if (browse.Batch) {
    EXPECT_TRUE(form.Quellin->Terminated());  // the close stopped the batch
  }
  FWindows.reset();
}

// A user browsing quickly during a batch sends a termination request (Ctrl+C, a logout) with hundreds of
// keys still queued.
class TerminationWhileBrowsingTest : public TBrowsingTest {
protected:
  // Rounds of ten Down and ten Up presses, each with its release, all queued at once.
  static std::vector<TUserEvent> ArrowRounds(int ARounds) {
    std::vector<TUserEvent> events;
    for (int round = 0; round < ARounds; ++round)
      for (int key : {Qt::Key_Down, Qt::Key_Up})
        for (int i = 0; i < 10; ++i) {
          events.push_back({TUserEvent::KeyPress, key, {}, {}, 0});
          events.push_back({TUserEvent::KeyRelease, key, {}, {}, 0});
        }
    return events;
  }

  // In the process of its own: a batch of eleven clips converts two at a time while the user's arrow keys
  // select row after row, each selection opening its file in the panel. Once every key is queued in the
  // window system, a termination request comes in the middle of a selection's open (the signal handled
  // on the main thread, as the system mostly delivers it). The program's event loop runs until it
  // ended; then the windows are freed as the program's entry frees them and every output is decoded.
  // Prints what it saw and exits with the event loop's exit code.
  void RequestTerminationWithKeysQueued() {
    TWatchdog watchdog(std::chrono::seconds(150), "a termination request with keys queued");
    TCloseOnTerminationRequest closeOnRequest;  // as the program's entry does, before the start
    const std::vector<std::string> clips = MakeClips(4.0, 320, 240);
    if (clips.size() != 11u) std::_Exit(2);

    TForm1& form = Main();
    QWidget* window = ShowMain();
    form.bsSkinComboBox5.SetItemIndex(2);  // nothing after a batch
    FDialogs.AnswerOpenFiles(clips);
    form.Button8.Click();
    form.bsSkinComboBox7.SetItemIndex(1);  // two files at once
    form.lvFiles.SetItemIndex(-1);
    form.btnStart.Click();
    form.lvFiles.SetItemIndex(0);  // the first row's file opens
    WidgetOf(form.lvFiles)->setFocus();
    QApplication::processEvents();
    const std::string outputFolder = form.FileOutPutPath;

    // Every row selection opens its file through Button31: counted from the request on.
    std::atomic<bool> allQueued{false};
    int opensWithAllQueued = 0;
    bool requested = false;
    bool batchRunning = false;
    int opensAfterRequest = 0;
    const std::function<void(gui::TObject*)> open = form.Button31.OnClick;
    form.Button31.OnClick = [&](gui::TObject* ASender) {
      if (requested) {
        ++opensAfterRequest;
      } else if (allQueued.load() && ++opensWithAllQueued == 2) {
        requested = true;
        batchRunning = !form.Quellin->Terminated();
        std::raise(SIGTERM);
      }
      open(ASender);
    };
    const std::vector<TUserEvent> keys = ArrowRounds(15);
    std::thread sender = SendUserEvents(window->windowHandle(), keys, allQueued);
    const int exitCode = FHost->Run();  // the program's event loop
    sender.join();
    const bool conversionsStopped = form.Quellin->Terminated();
    FWindows.reset();  // as the program's entry frees the windows after its loop

    const testing_support::FolderDecoding decoding = testing_support::DecodeEveryFile(outputFolder);
    std::fprintf(stderr,
                 "keys %zu, requested %d, batch running %d, opens after the request %d, exit code %d, "
                 "conversions stopped %d, outputs %d, not decoding %d\n",
                 keys.size() / 2, requested, batchRunning, opensAfterRequest, exitCode, conversionsStopped,
                 decoding.Files, decoding.NotDecoding);
    std::fflush(stderr);
    for (const testing_support::TempDir* folder : {&FProgram, &FHome, &FMedia})
      std::filesystem::remove_all(folder->Path());
    std::_Exit(exitCode);
  }
};

// The close goes ahead of the keys still queued: it runs as soon as the open under way returned, no row
// selection is served after the request, the program ends with status 0, and every file of the stopped
// batch decodes.
TEST_F(TerminationWhileBrowsingTest, TheCloseGoesAheadOfTheQueuedKeys) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RequestTerminationWithKeysQueued(), ::testing::ExitedWithCode(0),
              "keys 300, requested 1, batch running 1, opens after the request 0, exit code 0, "
              "conversions stopped 1, outputs [1-9][0-9]*, not decoding 0");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrowsingWhileOpeningTest,
    ::testing::Values(TBrowseCase{"keys and double clicks on remove, closed by the window", false, 120, 30,
                                  TEnding::WindowClose, 20},
                      TBrowseCase{"keys during a batch, closed by a termination request", true, 100, 0,
                                  TEnding::TerminationRequest, 20},
                      TBrowseCase{"keys and clicks on the disabled remove during a batch, closed by the window",
                                  true, 60, 20, TEnding::WindowClose, 20}),
    [](const ::testing::TestParamInfo<TBrowseCase>& AInfo) {
      std::string name;
      for (const char* c = AInfo.param.Name; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      return name;
    });

#else

TEST(BrowsingWhileOpeningTest, NeedsQtsWindowSystemInterface) {
  GTEST_SKIP() << "Qt's private headers (qpa/qwindowsysteminterface.h) are not installed";
}

#endif

}  // namespace
