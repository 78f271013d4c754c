// Closing the main window while its converter runs: the converter's events are detached first, then
// every conversion is stopped and waited for, so no terminate handling runs any more. Closing while a
// file plays and a batch runs frees the window's logger only after the player stopped (run under
// AddressSanitizer and ThreadSanitizer).
#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include "Src/FFmpegLoader/FFmpegLoader.h"
#include "app/FileRows.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/MediaGenerator.h"

namespace {

using namespace app_test;

class CloseDuringConversionTest : public TAppTest {
protected:
  // A 4-second 320x240 clip, long enough to be closed on mid-way.
  static std::string LongClip(const testing_support::TempDir& ADir, const std::string& AName) {
    testing_support::ClipSpec spec = testing_support::AviPcmClip();
    spec.Duration = 4.0;
    spec.Video.Width = 320;
    spec.Video.Height = 240;
    return testing_support::MakeClipOrFail(ADir, AName, spec);
  }
};

TEST_F(CloseDuringConversionTest, ClosingStopsTheConversionsWithoutTheirEvents) {
  ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries));
  testing_support::TempDir media("tarsimo-media");
  const std::string input = LongClip(media, "in.avi");
  ASSERT_FALSE(input.empty());

  Start();
  TFFmpegVCL& converter = *Main().Quellin;
  for (int i = 0; i < 3; ++i) {
    int task = converter.AddTask(input);
    ASSERT_EQ(task, i) << converter.LastErrMsg();
    ASSERT_TRUE(converter.SetOutputFile(task, media.File("out" + std::to_string(i) + ".avi"))) << converter.LastErrMsg();
  }
  // The handlers own their counts: the window's converter, which calls them, outlives this test's body.
  auto progress = std::make_shared<int>(0);
  auto terminates = std::make_shared<int>(0);
  converter.SetProgressInterval(100);
  converter.SetOnProgress([progress](TCustomFFmpegVCL*, PProgressInfo) { ++*progress; });
  converter.SetOnTerminate([terminates](TCustomFFmpegVCL*, const TTerminateInfo&) { ++*terminates; });
  converter.Start(1);
  // Under way: the first task reported progress.
  ASSERT_TRUE(testing_support::ServeMainThreadUntil([&] { return *progress > 0; }));
  const int terminatesBefore = *terminates;
  ASSERT_LT(terminatesBefore, 4);  // the run is not over

  Main().Show();
  EXPECT_TRUE(Main().Close());
  // Stop(true) came back after the conversions ended; nothing reaches the detached handlers.
  EXPECT_TRUE(converter.Terminated());
  testing_support::ServeMainThreadUntil([] { return false; }, 200);
  EXPECT_EQ(*terminates, terminatesBefore);
  EXPECT_TRUE(gui::Application().Terminated());
}

// The program's way out while a file plays in the panel and a batch converts: the user closes the
// window, the loop ends, the windows are freed. The player's and the conversions' threads log through
// the process's logger until they end; the window's logger goes only after them, and later lines go
// to a logger of the engine's own.
TEST_F(CloseDuringConversionTest, ClosingWhileAFilePlaysAndABatchRuns) {
  ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries));
  ASSERT_TRUE(testing_support::LoadLibrariesForTest(PlayerLibraries));
  testing_support::TempDir media("tarsimo-media");
  std::vector<std::string> clips;
  for (const char* name : {"a.avi", "b.avi", "c.avi"}) {
    clips.push_back(LongClip(media, name));
    ASSERT_FALSE(clips.back().empty());
  }

  Start();
  TForm1& form = Main();
  form.chkOpenPaused.SetChecked(false);  // the added file plays at once
  form.bsSkinComboBox5.SetItemIndex(2);
  form.bsSkinComboBox7.SetItemIndex(1);  // two files at once
  form.FFLogger->SetLogLevel(llDebug);   // every thread logs as much as it can
  Dialogs.AnswerOpenFiles(clips);
  form.Button8.Click();
  ASSERT_EQ(form.lvFiles.Count(), 3);
  ASSERT_TRUE(testing_support::ServeMainThreadUntil([&] {
    const auto& lines = form.mmoLog.Lines();
    return std::find(lines.begin(), lines.end(), "Play") != lines.end();
  }));
  form.Quellin->SetProgressInterval(20);
  form.btnStart.Click();
  ASSERT_TRUE(testing_support::ServeMainThreadUntil(
      [&] { return !form.lvFiles.Item(0).SubItem(file_row::siProgress).empty(); }));
  EXPECT_FALSE(form.FFPlayer.Paused());

  form.Show();
  EXPECT_TRUE(form.Close());
  Windows.reset();
  // Lines logged afterwards on other threads reach no freed logger.
  std::thread([] { DefaultLogger()->Log(nullptr, llError, "after the window"); }).join();
  EXPECT_NE(DefaultLogger().get(), nullptr);
}

}  // namespace
