// Phone videos stored turned (a display matrix in the MP4 track) converted through the converter
// component: the output's pictures are upright, its size and crop are those of the upright picture,
// and it carries no matrix any more; a copied stream keeps the stored pictures and their matrix.
#include <gtest/gtest.h>

#include <optional>

#include "tests/engine/ConverterTestSupport.h"
#include "tests/support/TurnedPictures.h"

using converter_tests::RunBatch;
using converter_tests::TJob;
using testing_support::ProbeResult;
using testing_support::TurnCase;

namespace {

// The stream's first decoded picture as quadrant colours, with the probe of the file.
struct FirstPicture {
  ProbeResult Probe;
  std::optional<std::array<int, 4>> Quadrants;
  int Width = 0, Height = 0;
};

FirstPicture ReadFirstPicture(const std::string& APath) {
  FirstPicture result;
  result.Probe = testing_support::ProbeFile(APath, true, [&](int, const AVFrame* AFrame) {
    if (result.Quadrants || AFrame->width <= 0) return;
    result.Quadrants = testing_support::QuadrantColours(AFrame);
    result.Width = AFrame->width;
    result.Height = AFrame->height;
  });
  return result;
}

class TurnedVideoTest : public ::testing::TestWithParam<TurnCase> {
protected:
  void SetUp() override { ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries)); }
  testing_support::TempDir FDir{"turned_video"};
};

// One input through a size-keeping MP4 preset, a fixed-size AVI preset, a cropping one and a copy.
TEST_P(TurnedVideoTest, ConvertedPicturesAreUprightAndCarryNoMatrix) {
  const TurnCase& c = GetParam();
  const std::string input = testing_support::MakeClipOrFail(FDir, "phone.mp4", testing_support::TurnedClip(c));
  ASSERT_FALSE(input.empty());
  const FirstPicture stored = ReadFirstPicture(input);
  ASSERT_EQ(stored.Probe.Count(AVMEDIA_TYPE_VIDEO), 1) << stored.Probe.Error;
  const std::vector<std::int32_t> matrix = stored.Probe.First(AVMEDIA_TYPE_VIDEO)->DisplayMatrix;
  ASSERT_EQ(matrix.size(), 9u) << "the clip has no display matrix";
  ASSERT_EQ(stored.Quadrants, (std::array<int, 4>{0, 1, 2, 3}));

  const int uprightWidth = c.SwapsSides ? testing_support::kTurnedHeight : testing_support::kTurnedWidth;
  const int uprightHeight = c.SwapsSides ? testing_support::kTurnedWidth : testing_support::kTurnedHeight;
  const std::array<int, 4>& up = c.Upright;
  struct Preset {
    const char* Output;
    const char* VideoCodec;
    const char* FrameSize;
    int CropTop;                    // pixels of the upright picture; 0: none
    int Width, Height;              // of the output
    std::array<int, 4> Quadrants;   // of the output's first picture
    bool KeepsMatrix;
  };
  const Preset presets[] = {
      {"kept.mp4", "mpeg4", "", 0, uprightWidth, uprightHeight, up, false},
      {"fixed.avi", "mpeg4", "176x144", 0, 176, 144, up, false},
      // Cropping away the upper half leaves the lower quadrants, each stretched over its side.
      {"cropped.mp4", "mpeg4", "", uprightHeight / 2, uprightWidth, uprightHeight / 2, {up[2], up[3], up[2], up[3]},
       false},
      {"copied.mp4", "copy", "", 0, testing_support::kTurnedWidth, testing_support::kTurnedHeight, {0, 1, 2, 3}, true},
  };
  std::vector<TJob> jobs;
  for (const Preset& preset : presets) {
    TJob job;
    job.Input = input;
    job.Output = FDir.File(preset.Output);
    job.Options.VideoCodec = preset.VideoCodec;
    job.Options.FrameSize = preset.FrameSize;
    if (preset.CropTop > 0) job.Options.CropTop = preset.CropTop;
    jobs.push_back(job);
  }
  std::map<int, TTerminateInfo> infos = RunBatch(jobs);
  for (std::size_t i = 0; i < std::size(presets); ++i) {
    const Preset& preset = presets[i];
    SCOPED_TRACE(preset.Output);
    EXPECT_TRUE(infos[static_cast<int>(i)].Finished) << infos[static_cast<int>(i)].ExceptionMsg;
    const FirstPicture out = ReadFirstPicture(jobs[i].Output);
    ASSERT_EQ(out.Probe.Count(AVMEDIA_TYPE_VIDEO), 1) << out.Probe.Error << out.Probe.Describe();
    const testing_support::ProbedStream* video = out.Probe.First(AVMEDIA_TYPE_VIDEO);
    EXPECT_EQ(video->Width, preset.Width);
    EXPECT_EQ(video->Height, preset.Height);
    EXPECT_EQ(out.Probe.DecodeErrors, 0);
    EXPECT_EQ(video->Frames, 10);
    ASSERT_TRUE(out.Quadrants.has_value());
    EXPECT_EQ(*out.Quadrants, preset.Quadrants);
    if (preset.KeepsMatrix)
      EXPECT_EQ(video->DisplayMatrix, matrix);
    else
      EXPECT_TRUE(video->DisplayMatrix.empty()) << "the upright pictures would be turned again";
  }
}

INSTANTIATE_TEST_SUITE_P(Turns, TurnedVideoTest, ::testing::ValuesIn(testing_support::TurnCases()),
                         [](const ::testing::TestParamInfo<TurnCase>& AInfo) { return AInfo.param.Name; });

}  // namespace
