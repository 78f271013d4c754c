// Recordings whose transport stream lists a sound that FFmpeg's first probing does not meet, converted
// through the main window's own path under an MP4 preset (303): the file added (probed), selected
// (opened in the player) and converted with the batch.
//
// A sound that never comes is left out: the pictures are converted, the row is no failure, and the log
// names the stream left out. A sound that comes 12 s into an M2TS (after 12 MB of pictures) is found and
// converted where it lies.
#include <string>

#include "app/FileRows.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/MediaGenerator.h"

namespace {

using namespace app_test;
using testing_support::ClipSpec;
using testing_support::ProbeResult;

constexpr int kMp4Preset = 303;

class ListedStreamsConversionsTest : public TBatchWindowTest {
protected:
  // Adds AFile under the MP4 preset as the user does and runs the batch; no message is shown.
  void Convert(const std::string& AFile) {
    Start();
    ASSERT_NO_FATAL_FAILURE(ChoosePresetForNewFiles(Main(), kMp4Preset));
    Dialogs.AnswerOpenFiles({AFile});
    Main().btnAdd.Click();
    ASSERT_EQ(Main().lvFiles.Count(), 1);
    ASSERT_NO_FATAL_FAILURE(RunBatch(120000));
    for (const auto& message : Dialogs.Messages()) ADD_FAILURE() << message.Text;
  }
  ProbeResult Output() {
    EXPECT_EQ(Cell(0, file_row::siProgress), "100%");
    ProbeResult out = testing_support::ProbeFile(OutputOf(0));
    EXPECT_TRUE(out.Ok) << out.Error;
    EXPECT_EQ(out.DecodeErrors, 0) << out.Describe();
    return out;
  }
};

TEST_F(ListedStreamsConversionsTest, ASoundThatNeverComesIsLeftOutAndThePicturesAreConverted) {
  const std::string file = testing_support::MakeClipOrFail(Media, "dead.ts", testing_support::SoundTracksMpegTsClip(1));
  ASSERT_FALSE(file.empty());
  std::string error;
  ASSERT_TRUE(testing_support::DropTransportStreamPid(file, 0x101, &error)) << error;
  ASSERT_NO_FATAL_FAILURE(Convert(file));
  const ProbeResult out = Output();
  ASSERT_EQ(out.Count(AVMEDIA_TYPE_VIDEO), 1) << out.Describe();
  EXPECT_EQ(out.Count(AVMEDIA_TYPE_AUDIO), 0) << out.Describe();
  EXPECT_NEAR(out.First(AVMEDIA_TYPE_VIDEO)->EndTime() - std::max(out.StartTime, 0.0), 2.0, 0.1) << out.Describe();
  EXPECT_TRUE(LogHas("Input #0, stream #1: sound that tells no sample rate or channel count"));
}

TEST_F(ListedStreamsConversionsTest, TheLateSoundOfAnM2tsIsConvertedWhereItLies) {
  const std::string file = testing_support::MakeClipOrFail(Media, "late.m2ts", testing_support::LateSoundM2tsClip());
  ASSERT_FALSE(file.empty());
  ASSERT_NO_FATAL_FAILURE(Convert(file));
  const ProbeResult out = Output();
  ASSERT_EQ(out.Count(AVMEDIA_TYPE_VIDEO), 1) << out.Describe();
  ASSERT_EQ(out.Count(AVMEDIA_TYPE_AUDIO), 1) << out.Describe();
  const double start = std::max(out.StartTime, 0.0);
  const testing_support::ProbedStream* sound = out.First(AVMEDIA_TYPE_AUDIO);
  // The tone from 12 s to the end at 14 s (the silence before it may be written out or left as a gap).
  EXPECT_GE(static_cast<double>(sound->Samples) / sound->SampleRate, 1.9) << out.Describe();
  EXPECT_NEAR(sound->EndTime() - start, 14.0, 0.15) << out.Describe();
  EXPECT_NEAR(out.First(AVMEDIA_TYPE_VIDEO)->EndTime() - start, 14.0, 0.15) << out.Describe();
}

}  // namespace
