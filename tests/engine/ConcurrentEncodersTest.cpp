// Several identical conversions running at once must not disturb each other: for each video encoder the
// presets use, a batch of identical jobs on four threads gives outputs that decode cleanly to the same
// pictures.
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "tests/engine/ConverterTestSupport.h"

using converter_tests::TEventLog;
using converter_tests::TTestConverter;
using converter_tests::TTestTask;
using testing_support::ClipSpec;
using testing_support::ProbeResult;
using testing_support::ServeMainThreadUntil;

namespace {

struct EncoderCase {
  const char* Encoder;
  const char* Extension;
  const char* FrameSize;  // "" keeps the source's
  // Largest mean absolute luma difference allowed between two outputs. 0 for encoders that give the
  // same pictures from the same input. libx264 does not repeat itself exactly within one process even
  // one job after another: on processors where it takes its AVX-512 routines, its macroblock-tree rate
  // control reads an entry of a per-frame cost table it has not written, so its output follows whatever
  // an earlier conversion left in that heap memory (the pictures, options and timestamps it gets are
  // identical). Its outputs need only be as close as two sound encodings of one input.
  double Tolerance = 0;
};

std::ostream& operator<<(std::ostream& AOut, const EncoderCase& ACase) { return AOut << ACase.Encoder; }

// The luma plane of every decoded picture, in decoding order.
using Pictures = std::vector<std::vector<std::uint8_t>>;

void AddLuma(Pictures& APictures, const AVFrame* AFrame) {
  std::vector<std::uint8_t> luma;
  luma.reserve(static_cast<std::size_t>(AFrame->width) * AFrame->height);
  for (int y = 0; y < AFrame->height; ++y) {
    const std::uint8_t* row = AFrame->data[0] + static_cast<std::ptrdiff_t>(y) * AFrame->linesize[0];
    luma.insert(luma.end(), row, row + AFrame->width);
  }
  APictures.push_back(std::move(luma));
}

// Largest mean absolute difference of one picture pair (255 when the sizes differ).
double LargestPictureDifference(const Pictures& A, const Pictures& B) {
  if (A.size() != B.size()) return 255;
  double worst = 0;
  for (std::size_t i = 0; i < A.size(); ++i) {
    if (A[i].size() != B[i].size() || A[i].empty()) return 255;
    double sum = 0;
    for (std::size_t k = 0; k < A[i].size(); ++k) sum += std::abs(A[i][k] - B[i][k]);
    worst = std::max(worst, sum / static_cast<double>(A[i].size()));
  }
  return worst;
}

class ConcurrentEncoders : public ::testing::TestWithParam<EncoderCase> {
protected:
  void SetUp() override { ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries)); }
  testing_support::TempDir FDir{"concurrent_encoders"};
};

}  // namespace

// Eight identical jobs of a 2 s H.264/AAC clip with Start(4): each finishes, decodes without an error
// and gives exactly the pictures of the first job.
TEST_P(ConcurrentEncoders, IdenticalJobsGiveIdenticalOutputs) {
  const EncoderCase& c = GetParam();
  ClipSpec spec = testing_support::Mp4Clip();
  spec.Duration = 2.0;
  spec.Video.Width = 320;
  spec.Video.Height = 240;
  std::string input = testing_support::MakeClipOrFail(FDir, "in.mp4", spec);
  ASSERT_FALSE(input.empty());

  constexpr int kJobs = 8;
  TEventLog log;
  TTestConverter converter;
  converter.ConfigureTask = [](TTestTask& ATask) { ATask.Polling = false; };
  log.Attach(converter);
  std::vector<std::string> outputs;
  for (int i = 0; i < kJobs; ++i) {
    int index = converter.AddTask(input);
    ASSERT_EQ(index, i) << converter.LastErrMsg();
    TOutputOptions options;
    options.VideoCodec = c.Encoder;
    options.VideoBitrate = 800000;
    options.FrameSize = c.FrameSize;
    options.DisableAudio = true;
    outputs.push_back(FDir.File("out" + std::to_string(i) + "." + c.Extension));
    ASSERT_TRUE(converter.SetOutputFile(index, outputs.back(), &options)) << converter.LastErrMsg();
  }
  converter.Start(4);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return log.FinalSeen(); }, 300000));
  for (const TTerminateInfo& info : log.Terminates()) {
    if (info.TaskIndex < 0) continue;
    EXPECT_TRUE(info.Finished) << info.TaskIndex << ": " << info.ExceptionMsg;
  }

  std::vector<Pictures> pictures(kJobs);
  for (int i = 0; i < kJobs; ++i) {
    ProbeResult out = testing_support::ProbeFile(outputs[i], true, [&](int, const AVFrame* AFrame) {
      if (AFrame->width > 0) AddLuma(pictures[i], AFrame);
    });
    ASSERT_TRUE(out.Ok) << outputs[i] << ": " << out.Error;
    EXPECT_EQ(out.DecodeErrors, 0) << outputs[i];
    ASSERT_EQ(out.Count(AVMEDIA_TYPE_VIDEO), 1) << out.Describe();
    EXPECT_EQ(pictures[i].size(), 50u) << outputs[i];
  }
  for (int i = 1; i < kJobs; ++i)
    EXPECT_LE(LargestPictureDifference(pictures[i], pictures[0]), c.Tolerance)
        << "output " << i << " differs from output 0 (" << c.Encoder << ")";
}

INSTANTIATE_TEST_SUITE_P(VideoEncoders, ConcurrentEncoders,
                         ::testing::Values(EncoderCase{"libxvid", "avi", ""}, EncoderCase{"mpeg4", "avi", ""},
                                           EncoderCase{"libx264", "mp4", "", 2.0}, EncoderCase{"mpeg2video", "mpg", ""},
                                           EncoderCase{"flv", "flv", ""}, EncoderCase{"wmv2", "wmv", ""},
                                           EncoderCase{"h263", "3gp", "176x144"}),
                         [](const ::testing::TestParamInfo<EncoderCase>& AInfo) { return std::string(AInfo.param.Encoder); });
