/*
 * Checks the test clip generator by round trip: a ClipSpec describes a clip, MakeClipOrFail writes
 * it into a temporary folder, and ProbeFile reads it back for comparison with what was asked. A
 * table of presets goes through one shared parameterised test, while the other tests start from a
 * preset, change a few fields and check just the effect of those. Some tests also pass ProbeFile a
 * callback that receives the decoded pictures, to check frame number strips and colour bands after
 * conversion by the scaler. The FFmpeg libraries are loaded at run time, so the fixture must load
 * them before a test body runs.
 */
#include <gtest/gtest.h>

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>

#include "Src/FFmpegLoader/FFmpegApi.h"
#include "Src/FFmpegLoader/FFmpegLoader.h"
#include "Src/PaddedPicture.h"
#include "tests/support/MediaGenerator.h"
#include "tests/support/TestSupport.h"

using namespace testing_support;

namespace {

// GoogleTest builds a new fixture object for each test, so each test gets its own FDir and file
// names need to be distinct only within one test.
class MediaGenerator : public ::testing::Test {
protected:
  // A fatal failure in SetUp makes GoogleTest skip the test body, so no body calls through the
  // ff:: functions when loading has failed.
  void SetUp() override { ASSERT_TRUE(LoadLibrariesForTest(ConverterLibraries)); }
  TempDir FDir{"mediagen"};
};

// ---- presets ----------------------------------------------------------------------------------------

struct PresetCase {
  const char* Name;
  const char* File;
  // Holds the preset function rather than a finished spec, so the spec is built when the test runs
  // and not during static initialisation of the table.
  std::function<ClipSpec()> Make;
  const char* Format;      // demuxer name as probed (prefix)
  // Tested through its first character: an empty string means that no video stream is expected,
  // and Width and Height are then not looked at.
  const char* VideoCodec;  // "" none
  // Names as the encoders are called, in stream order. An entry "libmp3lame" is therefore expected
  // to be probed as "mp3".
  std::vector<const char*> AudioCodecs;
  int Width, Height;
  bool Subtitle;
};

// GoogleTest finds this by argument-dependent lookup and prints the preset's name; without it a
// failing case would show its parameter as raw bytes.
void PrintTo(const PresetCase& c, std::ostream* os) { *os << c.Name; }

class MediaGeneratorPreset : public MediaGenerator, public ::testing::WithParamInterface<PresetCase> {};

// Compares one preset with its probe in three steps: the container and its stream counts, then the
// video stream if there is one, then the audio streams in order. The expected audio rate and
// channel count come from the spec itself, so the table doesn't repeat them.
TEST_P(MediaGeneratorPreset, ProbesAsAsked) {
  const PresetCase& c = GetParam();
  const ClipSpec spec = c.Make();
  std::string file = MakeClipOrFail(FDir, c.File, spec);
  ASSERT_FALSE(file.empty());
  ProbeResult probe = ProbeFile(file);
  ASSERT_TRUE(probe.Ok) << probe.Error;
  SCOPED_TRACE(probe.Describe());
  // rfind with position 0 matches only at the start. FFmpeg's demuxer for mp4 has a name that
  // lists several formats and begins with "mov", so a full comparison would fail.
  EXPECT_EQ(probe.FormatName.rfind(c.Format, 0), 0u);
  EXPECT_EQ(probe.DecodeErrors, 0);
  EXPECT_EQ(probe.Count(AVMEDIA_TYPE_VIDEO), *c.VideoCodec ? 1 : 0);
  EXPECT_EQ(probe.Count(AVMEDIA_TYPE_AUDIO), static_cast<int>(c.AudioCodecs.size()));
  EXPECT_EQ(probe.Count(AVMEDIA_TYPE_SUBTITLE), c.Subtitle ? 1 : 0);
  EXPECT_NEAR(probe.Duration, 1.0, 0.1);
  EXPECT_EQ(probe.ProgramCount, std::string(c.Format) == "mpegts" ? 1 : 0);

  double videoStart = 0;
  if (const ProbedStream* video = probe.First(AVMEDIA_TYPE_VIDEO)) {
    EXPECT_EQ(video->CodecName, c.VideoCodec);
    EXPECT_EQ(video->Width, c.Width);
    EXPECT_EQ(video->Height, c.Height);
    // av_cmp_q compares the values of the fractions, so an equal rate stored with other terms,
    // such as 50/2, passes too.
    EXPECT_EQ(av_cmp_q(video->FrameRate, AVRational{25, 1}), 0);
    EXPECT_EQ(video->Frames, 25) << "no picture lost or added";
    // Measured from the first picture because a container may start its time stamps above zero. 25
    // pictures at 25 per second, the last one's duration included, make 1.0 second.
    EXPECT_NEAR(video->EndTime() - video->FirstFrameTime(), 1.0, 0.001);
    EXPECT_EQ(video->KeyFrames, (std::vector<std::int64_t>{0, 12, 24})) << "default GOP of 12";
    videoStart = video->FirstFrameTime();
  }
  int audioIndex = 0;
  for (const ProbedStream& audio : probe.Streams) {
    if (audio.Kind != AVMEDIA_TYPE_AUDIO) continue;
    // audioIndex counts audio streams only, so it matches the order of spec.Audio and AudioCodecs
    // wherever the video and subtitle streams stand.
    const AudioTrackSpec& want = spec.Audio[audioIndex];
    EXPECT_EQ(audio.CodecName, std::string(c.AudioCodecs[audioIndex]) == "libmp3lame" ? "mp3" : c.AudioCodecs[audioIndex]);
    EXPECT_EQ(audio.SampleRate, want.SampleRate);
    EXPECT_EQ(audio.Channels, want.Channels);
    // Within one codec frame (mp2 pads its last frame, mp3 decoders may add their own delay).
    EXPECT_NEAR(static_cast<double>(audio.Samples) / audio.SampleRate, 1.0, 0.06);
    if (*c.VideoCodec) {
      EXPECT_NEAR(audio.FirstFrameTime(), videoStart, 0.03) << "audio and video start together";
    }
    EXPECT_LT(audio.LargestGap(), 0.002);
    ++audioIndex;
  }
}

// The video column holds codec names as probed, the audio column encoder names. OddSize is odd in
// both directions, so a 4:2:0 picture needs its chroma planes rounded up: 175 by 97 luma goes with
// 88 by 49 chroma.
const PresetCase kPresets[] = {
    {"Avi", "clip.avi", AviClip, "avi", "mpeg4", {"libmp3lame"}, 160, 120, false},
    {"AviPcm", "clip_pcm.avi", AviPcmClip, "avi", "mpeg4", {"pcm_s16le"}, 160, 120, false},
    {"Mp4", "clip.mp4", Mp4Clip, "mov", "h264", {"aac"}, 160, 120, false},
    {"Mp4Mpeg4", "clip_mpeg4.mp4", Mp4Mpeg4Clip, "mov", "mpeg4", {"aac"}, 160, 120, false},
    {"Mkv", "clip.mkv", MkvClip, "matroska", "h264", {"libmp3lame"}, 160, 120, false},
    {"MpegTs", "clip.ts", MpegTsClip, "mpegts", "mpeg2video", {"mp2"}, 160, 120, false},
    {"Wav", "clip.wav", WavClip, "wav", "", {"pcm_s16le"}, 0, 0, false},
    {"Mp3", "clip.mp3", Mp3Clip, "mp3", "", {"libmp3lame"}, 0, 0, false},
    {"TwoAudio", "two_audio.mkv", TwoAudioClip, "matroska", "mpeg4", {"aac", "libmp3lame"}, 160, 120, false},
    {"Subtitle", "subtitle.mkv", SubtitleClip, "matroska", "mpeg4", {"aac"}, 160, 120, true},
    {"AssSubtitle", "ass.mkv", AssSubtitleClip, "matroska", "mpeg4", {"aac"}, 160, 120, true},
    {"OddSize", "odd.avi", OddSizeClip, "avi", "mpeg4", {"pcm_s16le"}, 175, 97, false},
};

// The name becomes the suffix of the test's name. GoogleTest demands that these are unique and
// made of letters, digits and underscores, so a new preset needs such a Name.
INSTANTIATE_TEST_SUITE_P(All, MediaGeneratorPreset, ::testing::ValuesIn(kPresets),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- particular clips -------------------------------------------------------------------------------

TEST_F(MediaGenerator, FrameNumbersReadBackInOrderWithKeyFramesEveryTen) {
  std::string file = MakeClipOrFail(FDir, "numbers.mkv", FrameNumberClip());
  ASSERT_FALSE(file.empty());
  ProbeResult probe = ProbeFile(file);
  ASSERT_TRUE(probe.Ok) << probe.Error;
  const ProbedStream* video = probe.First(AVMEDIA_TYPE_VIDEO);
  ASSERT_NE(video, nullptr);
  std::vector<int> expected(40);
  for (int i = 0; i < 40; ++i) expected[i] = i;
  EXPECT_EQ(video->FrameNumbers, expected);
  // 40 pictures with a key frame every ten give 0, 10, 20 and 30. The packets flagged as key must
  // agree with that count of four.
  EXPECT_EQ(video->KeyFrames, (std::vector<std::int64_t>{0, 10, 20, 30}));
  EXPECT_EQ(video->KeyPackets, 4);
  const ProbedStream* audio = probe.First(AVMEDIA_TYPE_AUDIO);
  ASSERT_NE(audio, nullptr);
  // 44100 * 40 / 25 is exactly 70560, and the comparison has no tolerance: a codec that pads its
  // last frame would break it.
  EXPECT_EQ(audio->Samples, 44100 * 40 / 25) << "the sound lasts as long as the 40 pictures";
}

// Reads each picture's number in three ways: from the decoded frame by the probe itself, from a
// scaled BGR bitmap, and from an AVFrame over the same scaled pixels. All three lists must be 0 to
// 29, which shows that the strip survives lossy coding, reordering and shrinking to 121 by 67.
TEST_F(MediaGenerator, FrameNumbersSurviveH264BFramesScalingAndBgr) {
  ClipSpec spec = FrameNumberClip();
  spec.Format = "mp4";
  spec.Video.Codec = "libx264";
  spec.Video.Width = 320;
  spec.Video.Height = 240;
  spec.Video.MaxBFrames = 2;
  spec.Video.CodecOptions = {{"preset", "veryfast"}};
  spec.FrameCount = 30;
  spec.Audio.clear();
  std::string file = MakeClipOrFail(FDir, "numbers.mp4", spec);
  ASSERT_FALSE(file.empty());
  std::vector<int> scaled, bgr;
  // A failed ASSERT inside the callback returns from the callback only, not from the test. That
  // picture then adds no number, so the comparisons of scaled and bgr after the probe fail as
  // well.
  ProbeResult probe = ProbeFile(file, true, [&](int, const AVFrame* frame) {
    // The same picture scaled down to an odd size and as a BGR picture.
    SwsContext* sws = ff::sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), 121, 67,
                                         AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
    ASSERT_NE(sws, nullptr);
    TPaddedPicture pixels;  // the scaler writes past a row's end
    ASSERT_TRUE(pixels.Prepare(AV_PIX_FMT_BGR24, 121, 67));
    ff::sws_scale(sws, frame->data, frame->linesize, 0, frame->height, pixels.Data(), pixels.Linesize());
    ff::sws_freeContext(sws);
    TBitmap bitmap(121, 67);
    // Copied row by row because the two pictures may have different strides. Just the 121 * 3 =
    // 363 bytes of real pixels per row are taken, without the padding.
    for (int y = 0; y < 67; ++y) std::copy_n(pixels.Data()[0] + y * pixels.Linesize()[0], 121 * 3, bitmap.ScanLine(y));
    bgr.push_back(ReadFrameNumber(bitmap));
    // This frame only borrows the pixels: no buffer reference is set, so av_frame_free releases
    // the frame structure and leaves the memory to the padded picture, which must outlive the
    // read.
    AVFrame* small = ff::av_frame_alloc();
    small->format = AV_PIX_FMT_BGR24, small->width = 121, small->height = 67;
    small->data[0] = pixels.Data()[0], small->linesize[0] = pixels.Linesize()[0];
    scaled.push_back(ReadFrameNumber(small));
    ff::av_frame_free(&small);
  });
  ASSERT_TRUE(probe.Ok) << probe.Error;
  const ProbedStream* video = probe.First(AVMEDIA_TYPE_VIDEO);
  ASSERT_NE(video, nullptr);
  std::vector<int> expected(30);
  for (int i = 0; i < 30; ++i) expected[i] = i;
  EXPECT_EQ(video->FrameNumbers, expected) << "in presentation order despite B-frames";
  EXPECT_EQ(scaled, expected);
  EXPECT_EQ(bgr, expected);
  EXPECT_EQ(video->KeyFrames, (std::vector<std::int64_t>{0, 10, 20}));
}

// -1 is the answer for "no number": for ordinary pictures without the strip, for a tiny luma plane
// and for a null frame. It can't be mistaken for a real number, since those start at 0.
TEST_F(MediaGenerator, PictureWithoutStripReadsMinusOne) {
  ClipSpec spec = AviPcmClip();
  spec.Audio.clear();
  spec.FrameCount = 3;
  std::string file = MakeClipOrFail(FDir, "plain.avi", spec);
  ProbeResult probe = ProbeFile(file);
  // Fatal, because the next line dereferences the stream.
  ASSERT_NE(probe.First(AVMEDIA_TYPE_VIDEO), nullptr);
  EXPECT_EQ(probe.First(AVMEDIA_TYPE_VIDEO)->FrameNumbers, (std::vector<int>{-1, -1, -1}));
  std::uint8_t tiny[8 * 8] = {};
  EXPECT_EQ(ReadFrameNumberFromLuma(tiny, 8, 8, 8), -1);
  EXPECT_EQ(ReadFrameNumber(nullptr), -1);
}

// Paints eight horizontal bands and checks that each still comes out nearest to its own colour,
// once measured on the decoded frame and once on a bitmap converted from it. Agreement of both
// covers the two AverageColour overloads.
TEST_F(MediaGenerator, ColourBandsKeepTheirColours) {
  ClipSpec spec = AviPcmClip();
  spec.Audio.clear();
  spec.FrameCount = 2;
  spec.Video.Width = 160;
  // 128 rows over 8 bands make 16 rows each, the height of an MPEG-4 macroblock, so no macroblock
  // straddles two colours.
  spec.Video.Height = 128;
  spec.Video.ColourBands = 8;
  std::string file = MakeClipOrFail(FDir, "bands.avi", spec);
  std::vector<int> bands, bitmapBands;
  ProbeResult probe = ProbeFile(file, true, [&](int, const AVFrame* frame) {
    // The first picture is enough; once bands is filled, later pictures are ignored, which keeps
    // the list at eight entries.
    if (!bands.empty()) return;
    TBitmap bitmap(frame->width, frame->height);
    SwsContext* sws = ff::sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                         frame->width, frame->height, AV_PIX_FMT_BGR24, SWS_POINT, nullptr, nullptr, nullptr);
    ASSERT_NE(sws, nullptr);
    TPaddedPicture pixels;  // the scaler writes past a row's end: not into the bitmap's rows
    ASSERT_TRUE(pixels.Prepare(AV_PIX_FMT_BGR24, frame->width, frame->height));
    ff::sws_scale(sws, frame->data, frame->linesize, 0, frame->height, pixels.Data(), pixels.Linesize());
    ff::sws_freeContext(sws);
    // BGR24 is a packed format with a single plane, so the other three pointers and strides stay
    // zero.
    std::uint8_t* dst[4] = {bitmap.Data()};
    const int stride[4] = {bitmap.RowSize()};
    pixels.CopyTo(dst, stride);
    for (int band = 0; band < 8; ++band) {
      // The measured area stays clear of the edges, where coding and chroma subsampling blend
      // neighbouring colours. Band 2, for example, covers rows 32 to 48 and is averaged from 36 to
      // 44, between columns 8 and 152.
      int top = band * frame->height / 8, bottom = (band + 1) * frame->height / 8;
      bands.push_back(NearestBand(AverageColour(frame, 8, top + 4, frame->width - 8, bottom - 4)));
      bitmapBands.push_back(NearestBand(AverageColour(bitmap, 8, top + 4, frame->width - 8, bottom - 4)));
    }
  });
  ASSERT_TRUE(probe.Ok) << probe.Error;
  EXPECT_EQ(bands, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(bitmapBands, bands);
}

// Shifts time stamps or leaves out sound, then checks that the gap shows up in the right stream
// with the right size. A jump moves time stamps without losing pictures or samples, while a hole
// removes samples without moving the end of the sound.
TEST_F(MediaGenerator, TimestampJumpAndAudioHole) {
  struct Case {
    const char* Name;
    // The case without a jump passes -1 here and clears both flags; likewise a HoleAt of -1 stands
    // for no hole.
    double JumpAt, JumpBy;
    bool JumpVideo, JumpAudio;
    double HoleAt;
    double VideoGap, AudioGap;
  } cases[] = {
      {"jump in both", 0.5, 3.0, true, true, -1, 3.0, 3.0},
      {"jump in video only", 0.4, 1.0, true, false, -1, 1.0, 0.0},
      {"audio hole", -1, 0, false, false, 0.3, 0.0, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ClipSpec spec = MkvClip();
    // With PCM sound there is no encoder padding, so the sample count can be checked to within 50
    // samples, about 1.1 ms at 44100 Hz.
    spec.Video.Codec = "mpeg4";
    spec.Audio[0].Codec = "pcm_s16le";
    spec.Jump = TimestampJump{c.JumpAt, c.JumpBy, c.JumpVideo, c.JumpAudio};
    spec.AudioHoleAt = c.HoleAt;
    // c refers to the array element itself, so the pointer difference is the case's index and the
    // files become gap0.mkv, gap1.mkv and gap2.mkv.
    std::string file = MakeClipOrFail(FDir, std::string("gap") + std::to_string(&c - cases) + ".mkv", spec);
    ProbeResult probe = ProbeFile(file);
    ASSERT_TRUE(probe.Ok) << probe.Error;
    SCOPED_TRACE(probe.Describe());
    const ProbedStream* video = probe.First(AVMEDIA_TYPE_VIDEO);
    const ProbedStream* audio = probe.First(AVMEDIA_TYPE_AUDIO);
    ASSERT_TRUE(video != nullptr && audio != nullptr);
    EXPECT_EQ(video->Frames, 25);
    EXPECT_NEAR(video->LargestGap(), c.VideoGap, 0.002);
    EXPECT_NEAR(audio->LargestGap(), c.AudioGap, 0.03);
    // Uses the measured gap, not the nominal half second, because the hole is only known to within
    // 0.03 s. A gap of 0.49 would call for 0.51 * 44100 = 22491 samples.
    double expectedSamples = c.HoleAt >= 0 ? (1.0 - audio->LargestGap()) * 44100 : 44100;
    EXPECT_NEAR(static_cast<double>(audio->Samples), expectedSamples, 50) << "the file keeps milliseconds";
    // Only a jump in one stream separates the ends. With both shifted it is 3 - 3 = 0, with video
    // alone 0 - 1 = -1, so the sound ends a second earlier; a hole leaves 0.
    EXPECT_NEAR(audio->EndTime() - video->EndTime(), (c.JumpAudio ? c.JumpBy : 0) - (c.JumpVideo ? c.JumpBy : 0), 0.03);
  }
}

TEST_F(MediaGenerator, RatesOffsetsAndMetadata) {
  ClipSpec spec = Mp4Clip();
  spec.Video.FrameRate = AVRational{30000, 1001};
  spec.Video.Width = 320;
  spec.Video.Height = 240;
  // 30 pictures at 30000/1001 per second last 1.001 s, for which 48000 Hz sound needs 48048
  // samples. The tolerance of 2048 used below equals two aac frames of 1024.
  spec.FrameCount = 30;
  spec.Audio[0].SampleRate = 48000;
  spec.Audio[0].Channels = 1;
  spec.Audio[0].Language = "eng";
  spec.Metadata = {{"title", "测试 clip"}, {"artist", "Someone"}};
  // Keeps the codecs of the mp4 preset but writes them into another container, so Format has to
  // agree with the .mkv name chosen below.
  spec.Format = "matroska";
  spec.StartOffset = 1.4;
  std::string file = MakeClipOrFail(FDir, "rates.mkv", spec);
  ProbeResult probe = ProbeFile(file);
  ASSERT_TRUE(probe.Ok) << probe.Error;
  SCOPED_TRACE(probe.Describe());
  const ProbedStream* video = probe.First(AVMEDIA_TYPE_VIDEO);
  const ProbedStream* audio = probe.First(AVMEDIA_TYPE_AUDIO);
  ASSERT_TRUE(video != nullptr && audio != nullptr);
  EXPECT_EQ(av_cmp_q(video->FrameRate, AVRational{30000, 1001}), 0);
  EXPECT_EQ(video->Frames, 30);
  EXPECT_NEAR(video->FirstFrameTime(), 1.4, 0.02);
  EXPECT_NEAR(probe.StartTime, 1.4, 0.03);
  EXPECT_EQ(audio->SampleRate, 48000);
  EXPECT_EQ(audio->Channels, 1);
  EXPECT_EQ(audio->Language, "eng");
  EXPECT_NEAR(audio->FirstFrameTime(), 1.4, 0.03);
  // aac adds its priming frame and pads the last one.
  EXPECT_NEAR(static_cast<double>(audio->Samples), 48000 * 30 * 1001 / 30000.0, 2048);
  OptionList want = {{"title", "测试 clip"}, {"artist", "Someone"}};
  for (const auto& entry : want) {
    bool found = false;
    // Tag names are compared without regard to case, as a container may store them in another
    // case; values must match byte for byte, UTF-8 included. Further tags in the file are ignored.
    for (const auto& [key, value] : probe.Metadata) found = found || (strcasecmp(key.c_str(), entry.first.c_str()) == 0 && value == entry.second);
    EXPECT_TRUE(found) << entry.first;
  }
}

// Streams are expected in a fixed order: video, both audio tracks, then the subtitle. The
// languages and the second track's 22050 Hz show that no track took over another's settings.
TEST_F(MediaGenerator, SubtitleCuesAndTwoAudioStreams) {
  ClipSpec spec = SubtitleClip();
  spec.Audio = TwoAudioClip().Audio;
  spec.Subtitle.Language = "chi";
  std::string file = MakeClipOrFail(FDir, "subs.mkv", spec);
  ProbeResult probe = ProbeFile(file);
  ASSERT_TRUE(probe.Ok) << probe.Error;
  SCOPED_TRACE(probe.Describe());
  // Fatal, because the fixed indexes up to 3 below rely on it.
  ASSERT_EQ(probe.Streams.size(), 4u);
  EXPECT_EQ(probe.Streams[1].Language, "eng");
  EXPECT_EQ(probe.Streams[2].Language, "chi");
  EXPECT_EQ(probe.Streams[2].SampleRate, 22050);
  const ProbedStream& subtitle = probe.Streams[3];
  EXPECT_EQ(subtitle.Kind, AVMEDIA_TYPE_SUBTITLE);
  EXPECT_EQ(subtitle.CodecName, "subrip");
  EXPECT_EQ(subtitle.Language, "chi");
  EXPECT_EQ(subtitle.SubtitleTexts, (std::vector<std::string>{"First line", "第二行", "Third line"}));
  ASSERT_EQ(subtitle.SubtitleStarts.size(), 3u);
  EXPECT_NEAR(subtitle.SubtitleStarts[0], 0.1, 0.002);
  EXPECT_NEAR(subtitle.SubtitleStarts[2], 0.7, 0.002);
}

// Each case spoils one thing in a spec that otherwise works, and the error text must name the
// culprit. MakeClip is called directly, since here a failure is the expected outcome.
TEST_F(MediaGenerator, BadRequestsFailWithReason) {
  struct Case {
    const char* Name;
    std::function<void(ClipSpec&)> Change;
    const char* File;
    // Looked for as a substring, so the rest of the message may change freely as long as this part
    // stays in it.
    const char* Reason;
  } cases[] = {
      {"unknown encoder", [](ClipSpec& s) { s.Video.Codec = "nosuchcodec"; }, "a.avi", "nosuchcodec"},
      {"audio encoder as video", [](ClipSpec& s) { s.Video.Codec = "aac"; }, "a.avi", "not a video encoder"},
      {"unknown muxer", [](ClipSpec& s) { s.Format = "nosuchformat"; }, "a.avi", "nosuchformat"},
      {"no muxer for extension", [](ClipSpec& s) { s.Format.clear(); }, "a.unknownext", "a.unknownext"},
      {"rate the encoder lacks", [](ClipSpec& s) { s.Audio[0] = AudioTrackSpec{"mp2", 11025}; }, "a.avi", "11025"},
      {"option nobody takes", [](ClipSpec& s) { s.Video.CodecOptions = {{"nosuchoption", "1"}}; }, "a.avi",
       "nosuchoption"},
      {"no stream", [](ClipSpec& s) { s.HasVideo = false, s.Audio.clear(); }, "a.avi", "no stream"},
      {"unwritable folder", [](ClipSpec&) {}, "missing/a.avi", "cannot create"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Built anew in each round, so that one case's change doesn't leak into the next.
    ClipSpec spec = AviPcmClip();
    c.Change(spec);
    std::string error;
    EXPECT_FALSE(MakeClip(FDir.File(c.File), spec, &error));
    EXPECT_NE(error.find(c.Reason), std::string::npos) << error;
  }
}

TEST_F(MediaGenerator, ProbeOfMissingOrEmptyFileFails) {
  ProbeResult missing = ProbeFile(FDir.File("none.avi"));
  EXPECT_FALSE(missing.Ok);
  EXPECT_FALSE(missing.Error.empty());
  { std::ofstream(FDir.File("empty.avi")); }
  // The temporary stream above has created the file and closed it again with zero bytes, so this
  // failure comes from the content and not from a missing file.
  EXPECT_FALSE(ProbeFile(FDir.File("empty.avi")).Ok);
}

}  // namespace

namespace {

TEST_F(MediaGenerator, StillImages) {
  struct Case {
    const char* File;
    ClipSpec Spec;
    const char* Codec;
  } cases[] = {{"still.jpg", JpegImage(), "mjpeg"}, {"still.png", PngImage(), "png"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    std::string file = MakeClipOrFail(FDir, c.File, c.Spec);
    ProbeResult probe = ProbeFile(file);
    ASSERT_TRUE(probe.Ok) << probe.Error;
    // Passes when the name contains "image2" or "_pipe", as either makes the left side false.
    // FFmpeg may probe a still image as, for example, "png_pipe".
    EXPECT_EQ(probe.FormatName.find("image2") == std::string::npos && probe.FormatName.find("_pipe") == std::string::npos, false)
        << probe.FormatName;
    ASSERT_EQ(probe.Streams.size(), 1u);
    EXPECT_EQ(probe.Streams[0].CodecName, c.Codec);
    EXPECT_EQ(probe.Streams[0].Frames, 1);
    EXPECT_EQ(probe.Streams[0].Width, 160);
  }
}

// Changes the picture size within one stream, from 160 by 120 to 240 by 176 at picture 10. Numbers
// running from 0 to 19 without a break show that no picture is lost or repeated at the change.
TEST_F(MediaGenerator, SizeChangeMidStreamInTransportStream) {
  ClipSpec spec = MpegTsClip();
  spec.Video.FrameNumberPattern = true;
  spec.Video.ResizeAt = 10;
  spec.Video.ResizeWidth = 240;
  spec.Video.ResizeHeight = 176;
  spec.FrameCount = 20;
  std::string file = MakeClipOrFail(FDir, "resize.ts", spec);
  ProbeResult probe = ProbeFile(file);
  ASSERT_TRUE(probe.Ok) << probe.Error;
  SCOPED_TRACE(probe.Describe());
  const ProbedStream* video = probe.First(AVMEDIA_TYPE_VIDEO);
  ASSERT_NE(video, nullptr);
  // Fatal, because the loop indexes FrameSizes and FrameNumbers up to 19.
  ASSERT_EQ(video->Frames, 20);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(video->FrameSizes[i], (i < 10 ? std::make_pair(160, 120) : std::make_pair(240, 176))) << i;
    EXPECT_EQ(video->FrameNumbers[i], i);
  }
  // 0 and 12 come from the GOP of 12, and 10 from the change of size. The GOP goes on counting
  // from the start of the clip; counted from picture 10, the next key frame would be 22, past the
  // end.
  EXPECT_EQ(video->KeyFrames, (std::vector<std::int64_t>{0, 10, 12}));
}

// Of 40 packets the first three are left out, among them the key frame 0. That leaves 37 packets,
// key frames 10, 20 and 30, and a first packet that isn't a key one. Decoding isn't checked,
// because the pictures before number 10 have lost their reference.
TEST_F(MediaGenerator, StreamCutAfterItsKeyFrame) {
  ClipSpec spec = FrameNumberClip();
  spec.Video.DropFirstPackets = 3;
  std::string file = MakeClipOrFail(FDir, "cut.mkv", spec);
  ProbeResult probe = ProbeFile(file);
  ASSERT_TRUE(probe.Ok) << probe.Error;
  const ProbedStream* video = probe.First(AVMEDIA_TYPE_VIDEO);
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(video->Packets, 37);
  EXPECT_EQ(video->KeyPackets, 3);
  EXPECT_FALSE(video->FirstPacketKey);
}

TEST_F(MediaGenerator, DataStreamChaptersAndAspect) {
  ClipSpec ts = MpegTsClip();
  ts.DataPackets = 5;
  std::string tsFile = MakeClipOrFail(FDir, "data.ts", ts);
  ProbeResult tsProbe = ProbeFile(tsFile);
  ASSERT_TRUE(tsProbe.Ok) << tsProbe.Error;
  SCOPED_TRACE(tsProbe.Describe());
  ASSERT_EQ(tsProbe.Streams.size(), 3u);
  EXPECT_EQ(tsProbe.Streams[2].Kind, AVMEDIA_TYPE_DATA);
  EXPECT_EQ(tsProbe.Streams[2].Packets, 5);

  ClipSpec mkv = MkvClip();
  // The chapters share the boundary 0.5, so the second one's start also shows that the times
  // aren't shifted.
  mkv.Chapters = {{0, 0.5, "Opening"}, {0.5, 1.0, "第二章"}};
  mkv.Video.SampleAspect = AVRational{4, 3};
  std::string mkvFile = MakeClipOrFail(FDir, "chapters.mkv", mkv);
  ProbeResult mkvProbe = ProbeFile(mkvFile, false);
  ASSERT_TRUE(mkvProbe.Ok) << mkvProbe.Error;
  ASSERT_EQ(mkvProbe.Chapters.size(), 2u);
  EXPECT_EQ(mkvProbe.Chapters[1].Title, "第二章");
  EXPECT_NEAR(mkvProbe.Chapters[1].Start, 0.5, 0.001);
  EXPECT_NEAR(mkvProbe.Chapters[1].End, 1.0, 0.001);
  ASSERT_NE(mkvProbe.First(AVMEDIA_TYPE_VIDEO), nullptr);
  EXPECT_EQ(av_cmp_q(mkvProbe.First(AVMEDIA_TYPE_VIDEO)->SampleAspect, AVRational{4, 3}), 0);
}

// Adds a second video track that must keep its own settings. Both tracks last one second, so the
// picture counts follow each track's rate: 30 for the first and 25 for the second.
TEST_F(MediaGenerator, FurtherVideoTracksWithTheirOwnSizeShapeAndRate) {
  ClipSpec spec = MkvClip();
  spec.Video.FrameRate = AVRational{30, 1};
  spec.Video.FrameNumberPattern = true;
  VideoTrackSpec second;
  second.Width = 96;
  second.Height = 64;
  second.SampleAspect = AVRational{3, 2};
  spec.MoreVideo.push_back(second);
  std::string file = MakeClipOrFail(FDir, "two_videos.mkv", spec);
  ProbeResult probe = ProbeFile(file);
  ASSERT_TRUE(probe.Ok) << probe.Error;
  SCOPED_TRACE(probe.Describe());
  EXPECT_EQ(probe.DecodeErrors, 0);
  ASSERT_EQ(probe.Streams.size(), 3u);
  const ProbedStream& first = probe.Streams[0];
  const ProbedStream& other = probe.Streams[1];
  ASSERT_EQ(other.Kind, AVMEDIA_TYPE_VIDEO);
  EXPECT_EQ(probe.Streams[2].Kind, AVMEDIA_TYPE_AUDIO);
  EXPECT_EQ(first.CodecName, "h264");
  EXPECT_EQ(other.CodecName, "mpeg4");
  EXPECT_EQ(first.Frames, 30);
  EXPECT_EQ(other.Frames, 25);
  EXPECT_EQ(first.FrameNumbers.front(), 0);
  // The strip was asked for on the first track only, so -1 shows that the further track doesn't
  // inherit it.
  EXPECT_EQ(other.FrameNumbers.front(), -1) << "no strip asked";
  EXPECT_EQ(other.Width, 96);
  EXPECT_EQ(other.Height, 64);
  EXPECT_EQ(av_cmp_q(other.SampleAspect, AVRational{3, 2}), 0);
  EXPECT_NEAR(other.EndTime() - other.FirstFrameTime(), 1.0, 0.001);
}

}  // namespace
