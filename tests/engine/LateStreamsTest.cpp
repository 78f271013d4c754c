// Streams whose first packet comes after what FFmpeg's first probing reads, in MPEG transport and
// program streams (which list their streams before the packets come): sound that starts after 12 MB of
// pictures, and a song's cover stored as a track of one picture, whose packet the demuxer gives out at
// the input's end. The media information probe tells their parameters, and the conversion converts them:
// the sound from its own start, the one picture for the whole sound (both failed at once with "Cannot
// determine format of input stream").
#include <gtest/gtest.h>

#include <algorithm>

#include "Src/AVProbe/AVProbe.h"
#include "tests/engine/TranscodeTestSupport.h"

using namespace transcode_tests;

namespace {

struct TLateStreamCase {
  const char* Name;
  const char* File;
  ClipSpec (*Spec)();
  // The stream that comes late: the sound from 12 s on after 14 s of 640x360 pictures, or the one
  // picture (160x120, numbered 0) of a 10 s song.
  bool LateSound;
};

void PrintTo(const TLateStreamCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

ClipSpec LateSoundTs() { return testing_support::LateSoundMpegClip("mpegts"); }
ClipSpec LateSoundPs() { return testing_support::LateSoundMpegClip("mpeg"); }
ClipSpec OnePictureSongTs() { return testing_support::OnePictureSongMpegClip("mpegts", "libx264"); }
ClipSpec OnePictureSongPs() { return testing_support::OnePictureSongMpegClip("mpeg", "mpeg2video"); }

class LateStreams : public TranscodeTest, public ::testing::WithParamInterface<TLateStreamCase> {};

TEST_P(LateStreams, TheProbeTellsTheirParametersAndTheConversionConvertsThem) {
  const TLateStreamCase& c = GetParam();
  const std::string input = Clip(c.File, c.Spec());
  ASSERT_FALSE(input.empty());

  TAVProbe probe;
  ASSERT_TRUE(probe.LoadFile(input)) << probe.LastErrMsg();
  const TAudioStreamInfo sound = probe.FirstAudioStreamInfo();
  EXPECT_EQ(sound.SampleRate, 44100);
  EXPECT_EQ(sound.Channels, 2);
  const TVideoStreamInfo picture = probe.FirstVideoStreamInfo();
  EXPECT_EQ(picture.Width, c.LateSound ? 640 : 160);
  EXPECT_EQ(picture.Height, c.LateSound ? 360 : 120);
  EXPECT_EQ(picture.PixFmt, AV_PIX_FMT_YUV420P);

  TTranscodeFFmpeg ffmpeg;
  std::vector<int> numbers;
  TConversion conversion{{input}, {}, {{"vcodec", "mpeg4"}, {"acodec", "mp2"}}, Dir.File("out.mkv")};
  ASSERT_TRUE(Convert(ffmpeg, conversion));
  const ProbeResult out = testing_support::ProbeFile(conversion.Output, true, [&](int, const AVFrame* AFrame) {
    if (AFrame->width > 0) numbers.push_back(testing_support::ReadFrameNumber(AFrame));
  });
  ASSERT_TRUE(out.Ok) << out.Error;
  EXPECT_EQ(out.DecodeErrors, 0) << out.Describe();
  const ProbedStream* video = out.First(AVMEDIA_TYPE_VIDEO);
  const ProbedStream* audio = out.First(AVMEDIA_TYPE_AUDIO);
  ASSERT_NE(video, nullptr) << out.Describe();
  ASSERT_NE(audio, nullptr) << out.Describe();
  const double start = std::max(out.StartTime, 0.0);
  const double soundLength = static_cast<double>(audio->Samples) / audio->SampleRate;
  if (c.LateSound) {
    // The pictures whole, and the sound where it lies in the input: its tone begins 12 s in (the
    // silence before it may be written out or left as a gap).
    EXPECT_NEAR(video->EndTime() - start, 14.0, 0.1) << out.Describe();
    EXPECT_GE(soundLength, 1.9) << out.Describe();
    EXPECT_NEAR(audio->EndTime() - start, 14.0, 0.1) << out.Describe();
    ASSERT_EQ(numbers.size(), 350u) << out.Describe();
    for (std::size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], static_cast<int>(i)) << "picture " << i;
  } else {
    // The one picture stands for the whole sound.
    EXPECT_NEAR(soundLength, 10.0, 0.1) << out.Describe();
    EXPECT_LT(video->FirstFrameTime() - start, 0.1) << out.Describe();
    EXPECT_NEAR(video->EndTime() - start, 10.0, 0.15) << out.Describe();
    EXPECT_LT(video->LargestGap(), 0.1) << out.Describe();
    ASSERT_GT(numbers.size(), 1u) << out.Describe();
    for (int number : numbers) EXPECT_EQ(number, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, LateStreams,
                         ::testing::Values(TLateStreamCase{"SoundLateTransportStream", "late.ts", LateSoundTs, true},
                                           TLateStreamCase{"SoundLateProgramStream", "late.mpg", LateSoundPs, true},
                                           TLateStreamCase{"OnePictureSongTransportStream", "song.ts", OnePictureSongTs, false},
                                           TLateStreamCase{"OnePictureSongProgramStream", "song.mpg", OnePictureSongPs, false}),
                         [](const ::testing::TestParamInfo<TLateStreamCase>& AInfo) { return AInfo.param.Name; });

}  // namespace
