// Stream copy through the transcoding run.
#include <cmath>

#include "tests/engine/TranscodeTestSupport.h"

namespace transcode_tests {
namespace {

class TranscodeCopy : public TranscodeTest {};

TEST_F(TranscodeCopy, MatroskaToMp4KeepsEveryPacket) {
  std::string input = Clip("in.mkv", testing_support::MkvClip());
  ProbeResult in = testing_support::ProbeFile(input);
  ASSERT_TRUE(in.Ok) << in.Error;
  TTranscodeFFmpeg ffmpeg;
  TConversion conversion{{input}, {}, {{"vcodec", "copy"}, {"acodec", "copy"}}, Dir.File("out.mp4")};
  ASSERT_TRUE(Convert(ffmpeg, conversion));
  ProbeResult out = testing_support::ProbeFile(conversion.Output);
  ASSERT_TRUE(out.Ok) << out.Error;
  // These counts are asserted, not merely expected, because vout and aout are dereferenced below
  // without a null check.
  ASSERT_EQ(out.Count(AVMEDIA_TYPE_VIDEO), 1) << out.Describe();
  ASSERT_EQ(out.Count(AVMEDIA_TYPE_AUDIO), 1) << out.Describe();
  const ProbedStream* vin = in.First(AVMEDIA_TYPE_VIDEO);
  const ProbedStream* vout = out.First(AVMEDIA_TYPE_VIDEO);
  EXPECT_EQ(vout->CodecName, "h264");
  // A copied stream is neither decoded nor encoded again, so its packets and the pictures decoded
  // from them must match the input one for one.
  EXPECT_EQ(vout->Packets, vin->Packets);
  EXPECT_EQ(vout->Frames, vin->Frames);
  EXPECT_EQ(vout->Width, vin->Width);
  const ProbedStream* ain = in.First(AVMEDIA_TYPE_AUDIO);
  const ProbedStream* aout = out.First(AVMEDIA_TYPE_AUDIO);
  EXPECT_EQ(aout->Packets, ain->Packets);
  // The margin is just over 0.04 s, the length of one picture at 25 fps, because the two
  // containers store times in different units.
  EXPECT_NEAR(vout->EndTime(), vin->EndTime(), 0.041) << out.Describe();
  EXPECT_NEAR(aout->FirstFrameTime(), vout->FirstFrameTime(), 0.05) << out.Describe();
  EXPECT_EQ(out.DecodeErrors, 0);
}

}  // namespace
}  // namespace transcode_tests
