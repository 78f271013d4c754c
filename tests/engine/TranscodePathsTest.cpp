// The audio and video output paths and the output video filter through whole conversions: rates and
// channels, audio sync over a hole, frame-rate sync over a timestamp jump, crop, size and filter text,
// the statistics file, and the refusals of the paths.
#include <fstream>

#include "tests/engine/OutputPathTestSupport.h"
#include "tests/engine/TranscodeTestSupport.h"

namespace transcode_tests {
namespace {

class TranscodePaths : public TranscodeTest {};

// 1 s of audio only: AChannels channels at 44100 Hz in a WAV file.
ClipSpec AudioClip(int AChannels) {
  ClipSpec spec = testing_support::WavClip();
  spec.Audio.at(0).Channels = AChannels;
  return spec;
}

// ---- audio --------------------------------------------------------------------------------------------

struct AudioRunCase {
  const char* Name;
  int InChannels;
  // The file name also selects the format, and where Options names no encoder, the format's own
  // choice applies.
  const char* Output;
  OptionList Options;
  int Rate;
  int Channels;
};

class TranscodeAudio : public TranscodePaths, public ::testing::WithParamInterface<AudioRunCase> {};

TEST_P(TranscodeAudio, RateAndChannelsAsAskedWithTheWholeLength) {
  const AudioRunCase& c = GetParam();
  std::string input = Clip("in.wav", AudioClip(c.InChannels));
  TTranscodeFFmpeg ffmpeg;
  TConversion conversion{{input}, {}, c.Options, Dir.File(c.Output)};
  ASSERT_TRUE(Convert(ffmpeg, conversion));
  ProbeResult out = testing_support::ProbeFile(conversion.Output);
  ASSERT_TRUE(out.Ok) << out.Error;
  const ProbedStream* a = out.First(AVMEDIA_TYPE_AUDIO);
  ASSERT_NE(a, nullptr) << out.Describe();
  EXPECT_EQ(a->SampleRate, c.Rate);
  EXPECT_EQ(a->Channels, c.Channels);
  // One second holds as many samples per channel as the rate says. At 22050 Hz the margin of 1184
  // accepts 20866 to 23234, which leaves room for an encoder that pads or fills its last frame.
  EXPECT_NEAR(static_cast<double>(a->Samples), c.Rate, 1152 + 32) << out.Describe();  // 1 s, within a frame
  EXPECT_EQ(out.DecodeErrors, 0);
}

// Name becomes the end of the test's name, so it must be unique in the table and consist of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, TranscodeAudio,
    ::testing::Values(AudioRunCase{"HalfRatePcm", 2, "half.wav", {{"ar", "22050"}}, 22050, 2},
                      AudioRunCase{"HalfRateAac", 2, "half.m4a", {{"ar", "22050"}, {"acodec", "aac"}}, 22050, 2},
                      AudioRunCase{"MonoToStereoMp3", 1, "stereo.mp3", {{"ac", "2"}}, 44100, 2},
                      AudioRunCase{"StereoToMonoMp2", 2, "mono.mp2", {{"ac", "1"}, {"ar", "22050"}}, 22050, 1}),
    [](const ::testing::TestParamInfo<AudioRunCase>& AInfo) { return std::string(AInfo.param.Name); });

TEST_F(TranscodePaths, UnsupportedRateTakesTheClosestWithAWarning) {
  // Made before the conversion, since the warning is logged while it runs.
  path_tests::LogCapture log;
  std::string input = Clip("in.wav", AudioClip(2));
  TTranscodeFFmpeg ffmpeg;
  // MP3 has no rate of 11000 Hz. Its neighbours are 11025, 25 away, and 12000, 1000 away, so 11025
  // is expected.
  TConversion conversion{{input}, {}, {{"ar", "11000"}, {"acodec", "libmp3lame"}}, Dir.File("closest.mp3")};
  ASSERT_TRUE(Convert(ffmpeg, conversion));
  EXPECT_TRUE(log.Contains("Requested sampling rate unsupported using closest supported (11025)"));
  ProbeResult out = testing_support::ProbeFile(conversion.Output);
  ASSERT_TRUE(out.Ok);
  EXPECT_EQ(out.First(AVMEDIA_TYPE_AUDIO)->SampleRate, 11025);
}

struct HoleCase {
  const char* Name;
  const char* Async;
  double Length;  // seconds of audio in the output
  double Gap;     // largest gap between its frames
};

class TranscodeAudioHole : public TranscodePaths, public ::testing::WithParamInterface<HoleCase> {};

// The input lasts 1.5 s with 0.5 s of sound missing from 0.4 s on. With async 1 the hole is
// filled: 1.5 s of samples and no gap. With async 0 it stays: 1.0 s of samples and a gap of 0.5 s.
TEST_P(TranscodeAudioHole, HoleFilledUnderAudioSync) {
  const HoleCase& c = GetParam();
  ClipSpec spec = testing_support::MkvClip();  // h264 + mp3
  spec.Duration = 1.5;
  spec.AudioHoleAt = 0.4;
  spec.AudioHoleLength = 0.5;
  std::string input = Clip("hole.mkv", spec);
  TTranscodeFFmpeg ffmpeg;
  TConversion conversion{{input}, {}, {{"async", c.Async}, {"acodec", "mp2"}, {"vcodec", "mpeg4"}},
                         Dir.File("filled.mkv")};
  ASSERT_TRUE(Convert(ffmpeg, conversion));
  ProbeResult out = testing_support::ProbeFile(conversion.Output);
  ASSERT_TRUE(out.Ok);
  const ProbedStream* a = out.First(AVMEDIA_TYPE_AUDIO);
  ASSERT_NE(a, nullptr);
  EXPECT_NEAR(static_cast<double>(a->Samples) / a->SampleRate, c.Length, 0.06) << out.Describe();
  EXPECT_NEAR(a->LargestGap(), c.Gap, 0.06) << out.Describe();
  // Holds with and without sync: the sound after an unfilled hole keeps its times instead of
  // moving forward, so it still ends with the picture.
  EXPECT_NEAR(a->EndTime(), out.First(AVMEDIA_TYPE_VIDEO)->EndTime(), 0.06);
}

INSTANTIATE_TEST_SUITE_P(Table, TranscodeAudioHole,
                         ::testing::Values(HoleCase{"Async", "1", 1.5, 0.0}, HoleCase{"NoSync", "0", 1.0, 0.5}),
                         [](const ::testing::TestParamInfo<HoleCase>& AInfo) { return std::string(AInfo.param.Name); });

TEST_F(TranscodePaths, ImpossibleChannelCountEndsTheTask) {
  std::string input = Clip("in.wav", AudioClip(2));
  TTranscodeFFmpeg ffmpeg;
  TConversion conversion{{input}, {}, {{"ac", "30"}}, Dir.File("many.wav")};
  // The channel count passes here and is refused when the run sets up the conversion of the sound.
  // The rate was not asked to change, so the message shows 44100 Hz on both sides.
  ASSERT_TRUE(Prepare(ffmpeg, conversion));
  ffmpeg.StartConvert(false);
  EXPECT_TRUE(ffmpeg.FatalException());
  EXPECT_FALSE(ffmpeg.Finished());
  EXPECT_EQ(ffmpeg.FatalMessage(), "Can not resample 2 channels @ 44100 Hz to 30 channels @ 44100 Hz");
}

// ---- video --------------------------------------------------------------------------------------------

TEST_F(TranscodePaths, ConstantRateDuplicatesOverATimestampJump) {
  ClipSpec spec = testing_support::AviClip();
  spec.Audio.clear();
  spec.Jump.At = 0.4;
  spec.Jump.By = 0.4;  // ten frames at 25 fps: the picture before the jump fills nine of them
  // Written as Matroska because that format stores a time with each block and so keeps the jump,
  // whereas AVI times its pictures by their position.
  std::string input = Clip("jump.mkv", spec);
  TTranscodeFFmpeg ffmpeg;
  TConversion conversion{{input}, {}, {{"vcodec", "mpeg4"}, {"vsync", "1"}}, Dir.File("cfr.avi")};
  ASSERT_TRUE(Convert(ffmpeg, conversion));
  // and the last picture one more, to the end of its time: the pictures last 1.4 s, as in the input
  EXPECT_EQ(ffmpeg.Fnb_frames_dup, 9 + 1);
  // The added pictures fill time that was empty, so none of the 25 originals has to give way.
  EXPECT_EQ(ffmpeg.Fnb_frames_drop, 0);
  ProbeResult out = testing_support::ProbeFile(conversion.Output);
  ASSERT_TRUE(out.Ok);
  // 35 pictures at 25 fps last 1.4 s: the clip's own second and the 0.4 s of the jump.
  EXPECT_EQ(out.First(AVMEDIA_TYPE_VIDEO)->Frames, 25 + 9 + 1);
}

struct PictureCase {
  const char* Name;
  OptionList Options;
  int Width, Height;
  std::vector<int> Bands;  // band colour index of each equal part, top to bottom
};

class TranscodePicture : public TranscodePaths, public ::testing::WithParamInterface<PictureCase> {};

// Cropping 30 rows from the top removes the red band, index 0, and leaves 1, 2 and 3 as equal
// thirds. The filter text works on the cropped picture, so vflip turns the order into 3, 2, 1 and
// does not bring red back.
TEST_P(TranscodePicture, CroppedRowsAreGone) {
  const PictureCase& c = GetParam();
  ClipSpec spec = testing_support::AviClip();
  spec.Audio.clear();
  spec.FrameCount = 5;
  spec.Video.ColourBands = 4;  // 30 rows each of red, green, blue, yellow
  std::string input = Clip("bands.avi", spec);
  TTranscodeFFmpeg ffmpeg;
  OptionList options = c.Options;
  options.push_back({"vcodec", "mpeg4"});
  options.push_back({"b", "2000000"});
  TConversion conversion{{input}, {}, options, Dir.File("bands.mkv")};
  ASSERT_TRUE(Convert(ffmpeg, conversion));
  std::vector<int> seen;
  ProbeResult out = testing_support::ProbeFile(conversion.Output, true, [&](int, const AVFrame* AFrame) {
    // The first picture is enough for the colours; the size and the number of pictures are checked
    // on the whole stream below.
    if (!seen.empty()) return;
    const int parts = static_cast<int>(c.Bands.size());
    for (int b = 0; b < parts; ++b) {
      // Samples the middle half of each part, since scaling and compression mix the colours at the
      // borders. At height 60 with three parts, part 1 covers rows 20 to 40 and the margin is 60 /
      // 12 = 5, so rows 25 to 35 are averaged.
      int y0 = b * AFrame->height / parts + AFrame->height / (4 * parts);
      int y1 = (b + 1) * AFrame->height / parts - AFrame->height / (4 * parts);
      seen.push_back(testing_support::NearestBand(testing_support::AverageColour(AFrame, 2, y0, AFrame->width - 2, y1)));
    }
  });
  ASSERT_TRUE(out.Ok) << out.Error;
  const ProbedStream* v = out.First(AVMEDIA_TYPE_VIDEO);
  EXPECT_EQ(v->Width, c.Width);
  EXPECT_EQ(v->Height, c.Height);
  EXPECT_EQ(v->Frames, 5);
  EXPECT_EQ(seen, c.Bands);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TranscodePicture,
    ::testing::Values(
        PictureCase{"CropAndSize", {{"croptop", "30"}, {"s", "80x60"}}, 80, 60, {1, 2, 3}},
        PictureCase{"CropSizeAndFilter", {{"croptop", "30"}, {"s", "80x60"}, {"vf", "vflip"}}, 80, 60, {3, 2, 1}},
        PictureCase{"FilterSetsTheSize", {{"croptop", "30"}, {"vf", "scale=80:90"}}, 80, 90, {1, 2, 3}}),
    [](const ::testing::TestParamInfo<PictureCase>& AInfo) { return std::string(AInfo.param.Name); });

TEST_F(TranscodePaths, BadFilterTextEndsTheTask) {
  ClipSpec spec = testing_support::AviClip();
  spec.Duration = 0.2;
  std::string input = Clip("in.avi", spec);
  TTranscodeFFmpeg ffmpeg;
  TConversion conversion{{input}, {}, {{"vf", "nosuchfilter"}}, Dir.File("bad.avi")};
  // The filter text is accepted at this point; it is parsed when the run builds the filter, and
  // that is where it fails.
  ASSERT_TRUE(Prepare(ffmpeg, conversion));
  ffmpeg.StartConvert(false);
  EXPECT_TRUE(ffmpeg.FatalException());
  // The reason follows the prefix.
  const std::string prefix = "Error opening filters: ";
  // rfind with start position 0 can match nowhere but at the beginning, so a result of 0 means
  // that the message starts with the prefix.
  EXPECT_EQ(ffmpeg.FatalMessage().rfind(prefix, 0), 0u) << ffmpeg.FatalMessage();
  EXPECT_GT(ffmpeg.FatalMessage().size(), prefix.size()) << ffmpeg.FatalMessage();
  EXPECT_FALSE(ffmpeg.Finished());
}

TEST_F(TranscodePaths, StatisticsFileHasOneLinePerFrame) {
  ClipSpec spec = testing_support::Mp4Clip();
  spec.FrameCount = 20;
  std::string input = Clip("in.mp4", spec);
  TTranscodeFFmpeg ffmpeg;
  const std::string stats = Dir.File("vstats.log");
  TConversion conversion{{input}, {}, {{"vstats_file", stats}, {"vcodec", "libx264"}}, Dir.File("out.mp4")};
  ASSERT_TRUE(Convert(ffmpeg, conversion));
  // Lines still held in a buffer could be missing if the file were read while the converter has it
  // open.
  ffmpeg.Cleanup();  // closes the statistics file
  std::ifstream file(stats);
  std::string line;
  int lines = 0;
  while (std::getline(file, line)) {
    ++lines;
    EXPECT_EQ(line.rfind("frame= ", 0), 0u) << line;
  }
  EXPECT_EQ(lines, 20);
}

// ---- pictures that change size in the stream ----------------------------------------------------------

struct ResizeRunCase {
  const char* Name;
  OptionList Options;
  int Width, Height;  // of every output picture
};

class TranscodeResize : public TranscodePaths, public ::testing::WithParamInterface<ResizeRunCase> {};

// The output's size is fixed when its encoder opens, so the larger pictures from number 10 on must
// be scaled down to it. The three cases get there with a scaler from the start, through a filter
// graph that changes nothing itself, and with no scaler at the outset.
TEST_P(TranscodeResize, ScaledToTheOpenedSize) {
  const ResizeRunCase& c = GetParam();
  ClipSpec spec = testing_support::MpegTsClip();  // 160 x 120, then 320 x 240 from picture 10
  spec.Duration = 0.8;
  spec.Video.ResizeAt = 10;
  spec.Video.ResizeWidth = 320;
  spec.Video.ResizeHeight = 240;
  std::string input = Clip("resize.ts", spec);
  TTranscodeFFmpeg ffmpeg;
  OptionList options = c.Options;
  options.push_back({"vcodec", "mpeg4"});
  TConversion conversion{{input}, {}, options, Dir.File("resized.mkv")};
  ASSERT_TRUE(Convert(ffmpeg, conversion));
  ProbeResult out = testing_support::ProbeFile(conversion.Output);
  ASSERT_TRUE(out.Ok);
  const ProbedStream* v = out.First(AVMEDIA_TYPE_VIDEO);
  // 0.8 s at 25 fps is 20 pictures, ten of each size: none may be lost where the size changes.
  EXPECT_EQ(v->Frames, 20);
  for (const auto& size : v->FrameSizes) EXPECT_EQ(size, std::make_pair(c.Width, c.Height));
}

INSTANTIATE_TEST_SUITE_P(Table, TranscodeResize,
                         ::testing::Values(ResizeRunCase{"WithScaler", {{"s", "80x60"}}, 80, 60},
                                           ResizeRunCase{"ThroughTheFilterGraph", {{"vf", "null"}}, 160, 120},
                                           ResizeRunCase{"WithoutScaler", {}, 160, 120}),
                         [](const ::testing::TestParamInfo<ResizeRunCase>& AInfo) {
                           return std::string(AInfo.param.Name);
                         });

// ---- join mode ----------------------------------------------------------------------------------------

TEST_F(TranscodePaths, JoinedInputsOfOtherSizesAndRatesAreConverted) {
  ClipSpec first = testing_support::AviPcmClip();  // 160 x 120, 44.1 kHz stereo
  first.Duration = 0.6;
  // Copied after the duration is set, so both inputs last 0.6 s and differ in picture size, sample
  // rate and channels alone.
  ClipSpec second = first;
  second.Video.Width = 320;
  second.Video.Height = 240;
  second.Audio.at(0).SampleRate = 22050;
  second.Audio.at(0).Channels = 1;
  std::string a = Clip("a.avi", first);
  std::string b = Clip("b.avi", second);
  TTranscodeFFmpeg ffmpeg;
  TConversion conversion{{a, b}, {}, {{"vcodec", "mpeg4"}, {"acodec", "mp2"}, {"s", "160x120"}, {"ar", "44100"}, {"ac", "2"}},
                         Dir.File("joined.mkv"), true};
  ASSERT_TRUE(Convert(ffmpeg, conversion));
  ProbeResult out = testing_support::ProbeFile(conversion.Output);
  ASSERT_TRUE(out.Ok);
  const ProbedStream* v = out.First(AVMEDIA_TYPE_VIDEO);
  const ProbedStream* s = out.First(AVMEDIA_TYPE_AUDIO);
  // Each input brings 0.6 s at 25 fps, 15 pictures, so the joined file has 30.
  EXPECT_EQ(v->Frames, 30);
  for (const auto& size : v->FrameSizes) EXPECT_EQ(size, std::make_pair(160, 120));
  EXPECT_EQ(s->SampleRate, 44100);
  EXPECT_NEAR(static_cast<double>(s->Samples) / 44100, 1.2, 0.06) << out.Describe();
  // An mp2 frame holds 1152 samples, about 0.026 s at 44100 Hz. The limit therefore allows hardly
  // more than one frame and shows that the sound runs on across the seam.
  EXPECT_LT(s->LargestGap(), 0.03);
}

// ---- stream copy and the headers of the copied pictures -------------------------------------------------

// The video packets of a file as read: key flag and whether the packet holds the stream's header (an
// MPEG-4 part 2 video object layer start code, 00 00 01 2x) before its picture.
struct TCopiedPacket {
  bool Key = false;
  bool HasHeader = false;
};

// AExtradataSize is -1 when the file cannot be opened or has no video stream, which keeps these
// apart from a stream whose extradata is empty. The packet list is empty in both situations.
std::vector<TCopiedPacket> VideoPackets(const std::string& AFile, int& AExtradataSize) {
  std::vector<TCopiedPacket> result;
  AExtradataSize = -1;
  AVFormatContext* ic = nullptr;
  if (ff::avformat_open_input(&ic, AFile.c_str(), nullptr, nullptr) < 0) return result;
  // The streams are not analysed by decoding first, so the extradata size is what opening the file
  // gives.
  const int video = ff::av_find_best_stream(ic, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (video >= 0) AExtradataSize = ic->streams[video]->codecpar->extradata_size;
  AVPacket* pkt = ff::av_packet_alloc();
  while (video >= 0 && ff::av_read_frame(ic, pkt) >= 0) {
    if (pkt->stream_index == video) {
      TCopiedPacket packet;
      packet.Key = (pkt->flags & AV_PKT_FLAG_KEY) != 0;
      // The bound keeps all four bytes of a start code inside the packet; a packet shorter than
      // that counts as having no header.
      for (int i = 0; i + 3 < pkt->size; ++i) {
        if (pkt->data[i] == 0 && pkt->data[i + 1] == 0 && pkt->data[i + 2] == 1) {
          // The header has to come before the picture, so the search ends here and bytes of the
          // picture's own data cannot be mistaken for one.
          if (pkt->data[i + 3] == 0xB6) break;  // the picture itself
          if ((pkt->data[i + 3] & 0xF0) == 0x20) packet.HasHeader = true;
        }
      }
      result.push_back(packet);
    }
    // Done for packets of each stream, since av_read_frame hands over a new reference every time.
    ff::av_packet_unref(pkt);
  }
  ff::av_packet_free(&pkt);
  ff::avformat_close_input(&ic);
  return result;
}

// A copied stream gets the headers where the output wants them: out of the pictures for a format that
// keeps them globally, in front of every key picture with "vglobal" 2 (and then only there).
TEST_F(TranscodePaths, CopiedPicturesCarryTheirHeadersWhereTheOutputWantsThem) {
  testing_support::ClipSpec inBand = testing_support::AviClip();  // mpeg4: headers in the key pictures
  testing_support::ClipSpec global = testing_support::MkvClip();  // mpeg4: headers in the stream's extradata
  global.Video.Codec = "mpeg4";
  const std::string inBandFile = Clip("inband.avi", inBand);
  const std::string globalFile = Clip("global.mkv", global);
  int extradata = 0;
  {
    // the inputs are as they should be for the cases below
    std::vector<TCopiedPacket> packets = VideoPackets(inBandFile, extradata);
    ASSERT_EQ(packets.size(), 25u);
    // Packet 12 is looked at as well to show that the header is repeated within the stream and not
    // just written at its start.
    EXPECT_TRUE(packets[0].HasHeader && packets[12].HasHeader);
    packets = VideoPackets(globalFile, extradata);
    ASSERT_EQ(packets.size(), 25u);
    EXPECT_GT(extradata, 0);
    EXPECT_FALSE(packets[0].HasHeader);
  }
  struct TCase {
    const char* Name;
    std::string Input;
    const char* Output;
    const char* VGlobal;  // nullptr: not given
    // Expected for each key picture of the output; the other pictures must be without a header in
    // all cases.
    bool HeadersInKeyPictures;
  } cases[] = {
      {"in-band headers into a global-header format", inBandFile, "a.mkv", nullptr, false},
      {"in-band headers into a format without global headers", inBandFile, "b.avi", nullptr, true},
      {"global headers with vglobal 2", globalFile, "c.mkv", "2", true},
      {"global headers into a format without global headers", globalFile, "d.avi", nullptr, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTranscodeFFmpeg ffmpeg;
    OptionList options = {{"vcodec", "copy"}, {"an", ""}};
    // Left out altogether when null, so that these cases test the behaviour without the option.
    if (c.VGlobal != nullptr) options.emplace_back("vglobal", c.VGlobal);
    TConversion conversion{{c.Input}, {}, options, Dir.File(c.Output)};
    ASSERT_TRUE(Convert(ffmpeg, conversion));
    std::vector<TCopiedPacket> packets = VideoPackets(conversion.Output, extradata);
    ASSERT_EQ(packets.size(), 25u);
    for (std::size_t i = 0; i < packets.size(); ++i) {
      // With HeadersInKeyPictures false no packet may hold a header; with true, HasHeader must
      // equal the key flag, so a header missing from a key picture fails just like one in front of
      // another picture.
      EXPECT_EQ(packets[i].HasHeader, packets[i].Key && c.HeadersInKeyPictures) << "packet " << i;
    }
    ProbeResult out = testing_support::ProbeFile(conversion.Output);
    ASSERT_TRUE(out.Ok) << out.Error;
    EXPECT_EQ(out.First(AVMEDIA_TYPE_VIDEO)->Frames, 25);
    // Pictures without a header in their packets must still decode, which shows that the header
    // was moved or kept elsewhere and not lost.
    EXPECT_EQ(out.DecodeErrors, 0);
  }
}

// ---- refusals -----------------------------------------------------------------------------------------

TEST_F(TranscodePaths, FrameSizeTheEncoderRefusesEndsTheTask) {
  ClipSpec spec = testing_support::AviClip();
  spec.Duration = 0.2;
  std::string input = Clip("in.avi", spec);
  TTranscodeFFmpeg ffmpeg;
  // h263 takes only the CIF family of sizes.
  TConversion conversion{{input}, {}, {{"vcodec", "h263"}, {"s", "160x120"}}, Dir.File("h263.avi")};
  ASSERT_TRUE(Prepare(ffmpeg, conversion));
  ffmpeg.StartConvert(false);
  EXPECT_TRUE(ffmpeg.FatalException());
  EXPECT_EQ(ffmpeg.FatalMessage().rfind("Error while opening encoder for output stream #0.0", 0), 0u)
      << ffmpeg.FatalMessage();
}

TEST_F(TranscodePaths, UnknownBitstreamFilterIsRefused) {
  TTranscodeFFmpeg ffmpeg;
  try {
    // The option is refused as soon as it is set, so no input has to be opened. The exception is
    // caught by hand because its text is checked too, and FAIL covers the case that none is
    // thrown.
    ffmpeg.SetOption("vbsf", "nosuchfilter");
    FAIL() << "no exception";
  } catch (const FFmpegException& e) {
    EXPECT_STREQ(e.what(), "Unknown bitstream filter nosuchfilter");
  }
}

}  // namespace
}  // namespace transcode_tests
