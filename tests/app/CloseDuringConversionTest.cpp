// Closing the main window while its converter runs: the converter's events are detached first, then
// every conversion is stopped and waited for, so no terminate handling runs any more.
#include <atomic>

#include "Src/FFmpegLoader/FFmpegLoader.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/MediaGenerator.h"

namespace {

using namespace app_test;

class CloseDuringConversionTest : public TAppTest {};

TEST_F(CloseDuringConversionTest, ClosingStopsTheConversionsWithoutTheirEvents) {
  ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries));
  testing_support::TempDir media("tarsimo-media");
  testing_support::ClipSpec spec = testing_support::AviPcmClip();
  spec.Duration = 4.0;
  spec.Video.Width = 320;
  spec.Video.Height = 240;
  const std::string input = testing_support::MakeClipOrFail(media, "in.avi", spec);
  ASSERT_FALSE(input.empty());

  Start();
  TFFmpegVCL& converter = *Main().Quellin;
  for (int i = 0; i < 3; ++i) {
    int task = converter.AddTask(input);
    ASSERT_EQ(task, i) << converter.LastErrMsg();
    ASSERT_TRUE(converter.SetOutputFile(task, media.File("out" + std::to_string(i) + ".avi"))) << converter.LastErrMsg();
  }
  int progress = 0;
  int terminates = 0;
  converter.SetProgressInterval(100);
  converter.SetOnProgress([&](TCustomFFmpegVCL*, PProgressInfo) { ++progress; });
  converter.SetOnTerminate([&](TCustomFFmpegVCL*, const TTerminateInfo&) { ++terminates; });
  converter.Start(1);
  // Under way: the first task reported progress.
  ASSERT_TRUE(testing_support::ServeMainThreadUntil([&] { return progress > 0; }));
  const int terminatesBefore = terminates;
  ASSERT_LT(terminatesBefore, 4);  // the run is not over

  Main().Show();
  EXPECT_TRUE(Main().Close());
  // Stop(true) came back after the conversions ended; nothing reaches the detached handlers.
  EXPECT_TRUE(converter.Terminated());
  testing_support::ServeMainThreadUntil([] { return false; }, 200);
  EXPECT_EQ(terminates, terminatesBefore);
  EXPECT_TRUE(gui::Application().Terminated());
}

}  // namespace
