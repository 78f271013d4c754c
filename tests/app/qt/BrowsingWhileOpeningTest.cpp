// The user browses the conversion list faster than the player opens its files: arrow keys held over the
// list, quick double clicks on "删除文件", with and without a batch running, and at the end a close
// (the window manager's or a termination request) that arrives while a file still opens. The input goes
// through the window system's queue, as the X server's events do, so that it meets the window while the
// main thread waits for the player. The window has to serve every one of them in turn and close normally.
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
};

void PrintTo(const TBrowseCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

class BrowsingWhileOpeningTest : public TMainWindowTest, public ::testing::WithParamInterface<TBrowseCase> {
protected:
  void SetUp() override {
    ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries));
    ASSERT_TRUE(testing_support::LoadLibrariesForTest(PlayerLibraries));
    TMainWindowTest::SetUp();
  }

  // Eleven short clips (one made, the others copies of it).
  std::vector<std::string> MakeClips() {
    testing_support::ClipSpec spec = testing_support::AviPcmClip();
    spec.Duration = 1.0;
    spec.Video.Width = 160;
    spec.Video.Height = 120;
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

  // The user's events of one case: the keys 0 to 40 ms apart, each double click on the remove button
  // with its clicks 0 to 40 ms apart, the close right after the last key.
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
    return events;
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

// Every key and click is served in turn, each row selection opening its file after the open before it
// returned; the window keeps serving its queue, and the close that comes while a file opens closes the
// program normally once that open returned.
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
  std::atomic<bool> sent{false};
  std::thread sender =
      SendUserEvents(window->windowHandle(), UserEvents(browse, removeAt, removeGlobal), sent);
  // The event loop, as the program runs it, until the close ended it.
  while (!gui::Application().Terminated() || !sent.load()) {
    QApplication::processEvents(QEventLoop::AllEvents);
    platform::WaitForMainThreadQueue(std::chrono::milliseconds(2));
  }
  sender.join();

  // The keys reached the list (none was lost): most of them selected another row and opened its file.
  EXPECT_GE(FileOpens() - opensBefore, browse.Keys / 2);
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

INSTANTIATE_TEST_SUITE_P(
    Cases, BrowsingWhileOpeningTest,
    ::testing::Values(TBrowseCase{"keys and double clicks on remove, closed by the window", false, 120, 30,
                                  TEnding::WindowClose},
                      TBrowseCase{"keys during a batch, closed by a termination request", true, 100, 0,
                                  TEnding::TerminationRequest},
                      TBrowseCase{"keys and clicks on the disabled remove during a batch, closed by the window",
                                  true, 60, 20, TEnding::WindowClose}),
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
