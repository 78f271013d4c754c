// One table of whole conversions (container x video codec x audio codec x copy or encode), each output
// checked for what every conversion must show: it opens and decodes, lasts as long as the input (within
// a frame of video and an encoder frame of audio), loses no frame at the end, starts its audio and
// video together, and has the requested size, rate, sample rate and channels.
#include <cmath>
#include <functional>

#include "tests/engine/TranscodeTestSupport.h"

namespace transcode_tests {
namespace {

struct TConversionCase {
  const char* Name;
  std::function<ClipSpec()> Input;
  const char* InputExt;
  const char* OutputExt;
  OptionList Options;
  const char* VideoCodec;  // expected codec of the output's video, nullptr: no video
  const char* AudioCodec;  // expected codec of the output's audio, nullptr: no audio
  int Width = 0;           // 0: the input's
  int Height = 0;
  double FrameRate = 0;    // 0: the input's
  int SampleRate = 0;      // 0: the input's
  int Channels = 0;        // 0: the input's
  // Extra samples the output's audio may have beyond one encoder frame: the encoder's priming samples
  // where the container cannot tell the decoder to skip them (mp3 in avi or matroska).
  int AudioSlack = 0;
};

void PrintTo(const TConversionCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

ClipSpec WithFrames(ClipSpec ASpec, int AFrames) {
  ASpec.FrameCount = AFrames;
  return ASpec;
}

ClipSpec MonoMkv() {
  ClipSpec spec = testing_support::MkvClip();
  spec.Audio[0].Channels = 1;
  spec.Audio[0].SampleRate = 22050;
  return spec;
}

bool Copies(const OptionList& AOptions, const char* AName) {
  for (const auto& [name, value] : AOptions)
    if (name == AName && value == "copy") return true;
  return false;
}

constexpr int kMp3Priming = 1152;  // two frames of slack in all: the encoder delay and the last frame's padding

const TConversionCase kCases[] = {
    {"MkvCopyToMp4", [] { return testing_support::MkvClip(); }, "mkv", "mp4",
     {{"vcodec", "copy"}, {"acodec", "copy"}}, "h264", "mp3"},
    {"AviCopyToMkv", [] { return testing_support::AviClip(); }, "avi", "mkv",
     {{"vcodec", "copy"}, {"acodec", "copy"}}, "mpeg4", "mp3"},
    {"Mp4ToAviMpeg4Mp3", [] { return testing_support::Mp4Clip(); }, "mp4", "avi",
     {{"vcodec", "mpeg4"}, {"acodec", "libmp3lame"}}, "mpeg4", "mp3", 0, 0, 0, 0, 0, kMp3Priming},
    {"AviPcmToMp4X264Aac", [] { return testing_support::AviPcmClip(); }, "avi", "mp4",
     {{"vcodec", "libx264"}, {"acodec", "libfaac"}}, "h264", "aac"},
    {"MkvVideoCopyAudioEncode", [] { return testing_support::MkvClip(); }, "mkv", "mp4",
     {{"vcodec", "copy"}, {"acodec", "aac"}}, "h264", "aac"},
    {"TsToFlv", [] { return testing_support::MpegTsClip(); }, "ts", "flv", {}, "flv1", "mp3", 0, 0, 0, 0, 0, kMp3Priming},
    {"AviToMpegWithSizeAndRate", [] { return testing_support::AviClip(); }, "avi", "mpg",
     {{"s", "320x240"}, {"r", "30"}, {"ar", "48000"}}, "mpeg1video", "mp2", 320, 240, 30, 48000},
    {"Mp4To3gpH263AmrNb", [] { return testing_support::Mp4Clip(); }, "mp4", "3gp",
     {{"vcodec", "h263"}, {"s", "176x144"}, {"acodec", "libamr_nb"}, {"ar", "8000"}, {"ac", "1"}, {"ab", "12200"}},
     "h263", "amr_nb", 176, 144, 0, 8000, 1},
    {"AviToAsfWmv", [] { return testing_support::AviClip(); }, "avi", "asf",
     {{"vcodec", "wmv2"}, {"acodec", "wmav2"}, {"ac", "1"}}, "wmv2", "wmav2", 0, 0, 0, 0, 1},
    {"WavToMp3", [] { return testing_support::WavClip(); }, "wav", "mp3", {{"ar", "22050"}}, nullptr, "mp3", 0, 0, 0,
     22050},
    {"Mp4ToMovCopy", [] { return WithFrames(testing_support::Mp4Clip(), 30); }, "mp4", "mov",
     {{"vcodec", "copy"}, {"acodec", "copy"}}, "h264", "aac"},
    {"MkvToMkvMonoToStereo", [] { return MonoMkv(); }, "mkv", "mkv",
     {{"vcodec", "mpeg4"}, {"acodec", "libmp3lame"}, {"ac", "2"}}, "mpeg4", "mp3", 0, 0, 0, 0, 2, kMp3Priming},
};

class TranscodeTable : public TranscodeTest, public ::testing::WithParamInterface<TConversionCase> {};

TEST_P(TranscodeTable, OutputIsCompleteAndAsRequested) {
  const TConversionCase& c = GetParam();
  std::string input = Clip(std::string("in.") + c.InputExt, c.Input());
  ASSERT_FALSE(input.empty());
  ProbeResult in = testing_support::ProbeFile(input);
  ASSERT_TRUE(in.Ok) << in.Error;

  TTranscodeFFmpeg ffmpeg;
  TConversion conversion{{input}, {}, c.Options, Dir.File(std::string("out.") + c.OutputExt)};
  ASSERT_TRUE(Convert(ffmpeg, conversion));
  ProbeResult out = testing_support::ProbeFile(conversion.Output);
  ASSERT_TRUE(out.Ok) << out.Error;
  EXPECT_EQ(out.DecodeErrors, 0) << out.Describe();

  const ProbedStream* vin = in.First(AVMEDIA_TYPE_VIDEO);
  const ProbedStream* ain = in.First(AVMEDIA_TYPE_AUDIO);
  const ProbedStream* vout = out.First(AVMEDIA_TYPE_VIDEO);
  const ProbedStream* aout = out.First(AVMEDIA_TYPE_AUDIO);
  ASSERT_EQ(vout != nullptr, c.VideoCodec != nullptr) << out.Describe();
  ASSERT_EQ(aout != nullptr, c.AudioCodec != nullptr) << out.Describe();

  if (vout != nullptr) {
    ASSERT_NE(vin, nullptr);
    EXPECT_EQ(vout->CodecName, c.VideoCodec);
    EXPECT_EQ(vout->Width, c.Width != 0 ? c.Width : vin->Width);
    EXPECT_EQ(vout->Height, c.Height != 0 ? c.Height : vin->Height);
    const double inRate = av_q2d(vin->FrameRate);
    const double rate = c.FrameRate != 0 ? c.FrameRate : inRate;
    EXPECT_NEAR(av_q2d(vout->FrameRate), rate, 0.01) << out.Describe();
    // as long as the input, within one frame; every frame there, none missing in between
    EXPECT_NEAR(vout->Frames / rate, vin->Frames / inRate, 1.0 / rate + 0.001) << out.Describe();
    if (c.FrameRate == 0) EXPECT_EQ(vout->Frames, vin->Frames) << out.Describe();
    EXPECT_LE(vout->LargestGap(), 1.0 / rate + 0.002) << out.Describe();
    // the last picture keeps its display time: the length an mp4-like container stores counts it (it
    // comes from the packets' durations)
    const std::string ext = c.OutputExt;
    if (ext == "mp4" || ext == "mov" || ext == "3gp") {
      EXPECT_NEAR(vout->Duration, vout->Frames / rate, 0.5 / rate) << out.Describe();
    }
    if (Copies(c.Options, "vcodec")) {
      EXPECT_EQ(vout->Packets, vin->Packets);
      EXPECT_EQ(vout->KeyPackets, vin->KeyPackets);
    }
  }
  if (aout != nullptr) {
    ASSERT_NE(ain, nullptr);
    EXPECT_EQ(aout->CodecName, c.AudioCodec);
    EXPECT_EQ(aout->SampleRate, c.SampleRate != 0 ? c.SampleRate : ain->SampleRate);
    EXPECT_EQ(aout->Channels, c.Channels != 0 ? c.Channels : ain->Channels);
    // the same length of sound, within one encoder frame (at most 2048 samples)
    const double inLength = static_cast<double>(ain->Samples) / ain->SampleRate;
    const double outLength = static_cast<double>(aout->Samples) / aout->SampleRate;
    EXPECT_NEAR(outLength, inLength, (2048.0 + c.AudioSlack) / aout->SampleRate + 0.001) << out.Describe();
    if (Copies(c.Options, "acodec")) EXPECT_EQ(aout->Packets, ain->Packets);
  }
  if (vout != nullptr && aout != nullptr) {
    // audio and video start together (within an audio frame)
    EXPECT_NEAR(aout->FirstFrameTime(), vout->FirstFrameTime(), 0.05) << out.Describe();
  }
}

INSTANTIATE_TEST_SUITE_P(Conversions, TranscodeTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TConversionCase>& AInfo) { return AInfo.param.Name; });

}  // namespace
}  // namespace transcode_tests
