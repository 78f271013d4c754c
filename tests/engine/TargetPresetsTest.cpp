// The target option and the named presets, applied to a transcoder and read back from its pending
// options; every built-in preset is taken through the generic options into a real libx264 encoder.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <mutex>

#include "Src/FFUtils.h"
#include "Src/FFmpeg/FFmpeg.h"
#include "Src/FFmpeg/PresetTables.h"
#include "Src/FFmpegLogger/FFmpegLogger.h"
#include "tests/support/MediaGenerator.h"
#include "tests/support/TestSupport.h"

namespace {

// The using-declarations republish protected members of the base class, so a test can set a
// starting value directly and read back what an option recorded without running a conversion.
class TOptionsFFmpeg : public TCustomFFmpeg {
public:
  explicit TOptionsFFmpeg(int AMaxFiles = 1) : TCustomFFmpeg(AMaxFiles) { Reset(); }
  using TCustomFFmpeg::FOptions;
  using TCustomFFmpeg::Faudio_channels;
  using TCustomFFmpeg::Faudio_codec_name;
  using TCustomFFmpeg::Faudio_sample_rate;
  using TCustomFFmpeg::Fframe_aspect_ratio;
  using TCustomFFmpeg::Fframe_height;
  using TCustomFFmpeg::Fframe_pix_fmt;
  using TCustomFFmpeg::Fframe_rate;
  using TCustomFFmpeg::Fframe_width;
  using TCustomFFmpeg::Finput_files;
  using TCustomFFmpeg::Flast_asked_format;
  using TCustomFFmpeg::Fmux_preload;
  using TCustomFFmpeg::Fnb_input_files;
  using TCustomFFmpeg::Fvideo_codec_name;
  using TCustomFFmpeg::Fvideo_stream_copy;

  // The value recorded for a generic codec option of a media type, or for a format option; "" when none.
  std::string Codec(AVMediaType AType, const char* AName) const { return Entry(FOptions.avcodec_opts[AType], AName); }
  std::string Format(const char* AName) const { return Entry(FOptions.avformat_opts, AName); }

private:
  // The name is matched with its case. A missing entry and an entry with an empty value both come
  // back as "", so an expectation of "" cannot tell the two apart.
  static std::string Entry(const AVDictionary* ADict, const char* AName) {
    const AVDictionaryEntry* entry = ff::av_dict_get(ADict, AName, nullptr, AV_DICT_MATCH_CASE);
    return entry != nullptr ? entry->value : "";
  }
};

class TargetPresets : public ::testing::Test {
protected:
  // A fatal assertion in SetUp keeps gtest from running the test body, so no test calls into
  // libraries that failed to load.
  void SetUp() override { ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries)); }
};

// Runs the call and hands back the text of its FFmpegException. A call that throws nothing gives
// "", so comparing with an expected message also fails when the call was accepted. An exception of
// another type is not caught here and fails the test through gtest.
template <typename Call>
std::string Refusal(Call ACall) {
  try {
    ACall();
  } catch (const FFmpegException& e) {
    return e.what();
  }
  return "";
}

// Collects the logger's lines while it lives.
class LogCapture {
public:
  LogCapture() {
    DefaultLogger()->SetTriggerEventInMainThread(false);
    // The handler captures this, so the capture has to outlive its registration, which the
    // destructor ends. FLines is touched only under FLock, here and in Count, so a line logged on
    // another thread cannot collide with a count in progress.
    DefaultLogger()->SetOnLog([this](const void*, std::uint32_t, TLogLevel ALevel, const std::string& AText) {
      std::lock_guard<std::mutex> lock(FLock);
      FLines.push_back({ALevel, AText});
    });
  }
  // The handler goes first, because it points into this object. Delivery in the main thread is
  // then switched on whatever it was before the capture. The tests declare the capture ahead of
  // their transcoders, so it is destroyed after them and lines logged while they are torn down
  // still find it alive.
  ~LogCapture() {
    DefaultLogger()->SetOnLog(nullptr);
    DefaultLogger()->SetTriggerEventInMainThread(true);
  }
  // Level and whole text must both match. Lines are not cleared between calls, so a count that
  // stays at 1 after a second action means that the action logged nothing more of the kind.
  int Count(TLogLevel ALevel, const std::string& AText) {
    std::lock_guard<std::mutex> lock(FLock);
    int count = 0;
    for (const auto& line : FLines)
      if (line.first == ALevel && line.second == AText) ++count;
    return count;
  }

private:
  std::mutex FLock;
  std::vector<std::pair<TLogLevel, std::string>> FLines;
};

}  // namespace

TEST_F(TargetPresets, TargetsByNorm) {
  // In the DV rows "" means that the target records no such option or codec name, and an aspect of
  // 0 that it sets no ratio. AV_PIX_FMT_NONE marks the targets that leave the pixel format open.
  // The film rows share the 480 lines of NTSC and differ in the rate, 24000/1001. The blanks
  // around "pal-dv50" in the last row check that the text is trimmed before it is split.
  struct Case {
    const char* Target;
    int Width, Height;
    AVRational Rate;
    const char* Gop;
    const char* Format;
    const char* VideoCodec;
    const char* AudioCodec;
    AVPixelFormat PixFmt;
    int SampleRate;
    float Aspect;
  } cases[] = {
      {"pal-vcd", 352, 288, {25, 1}, "15", "vcd", "mpeg1video", "mp2", AV_PIX_FMT_NONE, 44100, 4.0f / 3},
      {"ntsc-vcd", 352, 240, {30000, 1001}, "18", "vcd", "mpeg1video", "mp2", AV_PIX_FMT_NONE, 44100, 4.0f / 3},
      {"pal-svcd", 480, 576, {25, 1}, "15", "svcd", "mpeg2video", "mp2", AV_PIX_FMT_NONE, 44100, 4.0f / 3},
      {"film-svcd", 480, 480, {24000, 1001}, "18", "svcd", "mpeg2video", "mp2", AV_PIX_FMT_NONE, 44100, 4.0f / 3},
      {"film-dvd", 720, 480, {24000, 1001}, "18", "dvd", "mpeg2video", "ac3", AV_PIX_FMT_NONE, 48000, 16.0f / 9},
      {"pal-dvd", 720, 576, {25, 1}, "15", "dvd", "mpeg2video", "ac3", AV_PIX_FMT_NONE, 48000, 16.0f / 9},
      {"pal-dv", 720, 576, {25, 1}, "", "dv", "", "", AV_PIX_FMT_YUV420P, 48000, 0.0f},
      {"ntsc-dv", 720, 480, {30000, 1001}, "", "dv", "", "", AV_PIX_FMT_YUV411P, 48000, 0.0f},
      {"film-dv50", 720, 480, {24000, 1001}, "", "dv", "", "", AV_PIX_FMT_YUV422P, 48000, 0.0f},
      {" pal-dv50 ", 720, 576, {25, 1}, "", "dv", "", "", AV_PIX_FMT_YUV422P, 48000, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Target);
    TOptionsFFmpeg ffmpeg;
    // Starting from one channel makes the expected 2 below the target's own doing. A count of 6 is
    // kept, as the SVCD part of the next test shows.
    ffmpeg.Faudio_channels = 1;
    ffmpeg.OptTarget(c.Target);
    EXPECT_EQ(ffmpeg.Fframe_width, c.Width);
    EXPECT_EQ(ffmpeg.Fframe_height, c.Height);
    EXPECT_EQ(ffmpeg.Fframe_rate.num, c.Rate.num);
    EXPECT_EQ(ffmpeg.Fframe_rate.den, c.Rate.den);
    EXPECT_EQ(ffmpeg.Codec(AVMEDIA_TYPE_VIDEO, "g"), c.Gop);
    EXPECT_EQ(ffmpeg.Flast_asked_format, c.Format);
    EXPECT_EQ(ffmpeg.Fvideo_codec_name, c.VideoCodec);
    EXPECT_EQ(ffmpeg.Faudio_codec_name, c.AudioCodec);
    EXPECT_EQ(ffmpeg.Fframe_pix_fmt, c.PixFmt);
    EXPECT_EQ(ffmpeg.Faudio_sample_rate, c.SampleRate);
    EXPECT_EQ(ffmpeg.Faudio_channels, 2);
    EXPECT_FLOAT_EQ(ffmpeg.Fframe_aspect_ratio, c.Aspect);
  }
}

TEST_F(TargetPresets, TargetRatesAndMuxSettings) {
  TOptionsFFmpeg vcd;
  vcd.OptTarget("pal-vcd");
  // The rate, its maximum and its minimum are the same for VCD, which asks the encoder for a
  // constant bit rate.
  EXPECT_EQ(vcd.Codec(AVMEDIA_TYPE_VIDEO, "b"), "1150000");
  EXPECT_EQ(vcd.Codec(AVMEDIA_TYPE_VIDEO, "maxrate"), "1150000");
  EXPECT_EQ(vcd.Codec(AVMEDIA_TYPE_VIDEO, "minrate"), "1150000");
  EXPECT_EQ(vcd.Codec(AVMEDIA_TYPE_VIDEO, "bufsize"), "327680");
  EXPECT_EQ(vcd.Codec(AVMEDIA_TYPE_AUDIO, "ab"), "224000");
  EXPECT_EQ(vcd.Format("packetsize"), "2324");
  EXPECT_EQ(vcd.Format("muxrate"), "1411200");
  EXPECT_FLOAT_EQ(vcd.Fmux_preload, 0.44f);

  TOptionsFFmpeg svcd;
  svcd.Faudio_channels = 6;
  svcd.OptTarget("ntsc-svcd");
  EXPECT_EQ(svcd.Faudio_channels, 6);
  EXPECT_EQ(svcd.Codec(AVMEDIA_TYPE_VIDEO, "maxrate"), "2516000");
  EXPECT_EQ(svcd.Codec(AVMEDIA_TYPE_VIDEO, "scan_offset"), "1");  // the SVCD scan offset of the MPEG-2 encoder
  // No muxrate entry is recorded for SVCD, unlike for VCD and DVD.
  EXPECT_EQ(svcd.Format("muxrate"), "");
  EXPECT_FLOAT_EQ(svcd.Fmux_preload, 0.5f);

  TOptionsFFmpeg dvd;
  dvd.OptTarget("pal-dvd");
  EXPECT_EQ(dvd.Codec(AVMEDIA_TYPE_VIDEO, "b"), "6000000");
  EXPECT_EQ(dvd.Codec(AVMEDIA_TYPE_AUDIO, "ab"), "448000");
  EXPECT_EQ(dvd.Format("packetsize"), "2048");
  EXPECT_EQ(dvd.Format("muxrate"), "10080000");

  // DV records neither a bit rate nor a video codec name, which is why TargetEncodersOpen has to
  // name the DV encoder itself.
  TOptionsFFmpeg dv;
  dv.OptTarget("pal-dv");
  EXPECT_EQ(dv.Codec(AVMEDIA_TYPE_VIDEO, "b"), "");
  EXPECT_EQ(dv.Fvideo_codec_name, "");
}

TEST_F(TargetPresets, AspectRatioOnlyWhenNoneIsSet) {
  // One capture serves both transcoders: the first must bring the count to 1 and the second must
  // leave it there.
  LogCapture log;
  TOptionsFFmpeg fresh;
  fresh.OptTarget("pal-dvd");
  EXPECT_FLOAT_EQ(fresh.Fframe_aspect_ratio, 16.0f / 9);
  EXPECT_EQ(log.Count(llInfo, "Assuming 16:9 for aspect ratio"), 1);

  TOptionsFFmpeg set;
  // The order matters: the ratio has to be set before the target, which assumes 16:9 only where it
  // finds none.
  set.OptAspect("4:3");
  set.OptTarget("pal-dvd");
  EXPECT_FLOAT_EQ(set.Fframe_aspect_ratio, 4.0f / 3);
  EXPECT_EQ(log.Count(llInfo, "Assuming 16:9 for aspect ratio"), 1);
}

TEST_F(TargetPresets, NormWorkedOutFromTheFrameRate) {
  LogCapture log;
  TOptionsFFmpeg none;
  // A target without a norm prefix takes the norm from the frame rate. After Reset there is no
  // usable rate, so the target is refused before it sets a size.
  EXPECT_EQ(Refusal([&] { none.OptTarget("vcd"); }), "frame_rate is invalid.");
  EXPECT_EQ(none.Fframe_width, 0);

  TOptionsFFmpeg pal;
  pal.OptFrameRate("25");
  pal.OptTarget("vcd");
  EXPECT_EQ(pal.Fframe_height, 288);
  EXPECT_EQ(log.Count(llVerbose, "Assuming PAL for target."), 1);

  TOptionsFFmpeg ntsc;
  // 24000/1001 is about 23.976 pictures a second. It is taken for NTSC, so the recorded rate
  // becomes 30000/1001, whereas an explicit "film-dvd" would keep 24000/1001.
  ntsc.OptFrameRate("24000/1001");
  ntsc.OptTarget("dvd");
  EXPECT_EQ(ntsc.Fframe_height, 480);
  EXPECT_EQ(ntsc.Fframe_rate.num, 30000);  // film rates count as NTSC when worked out
  EXPECT_EQ(log.Count(llVerbose, "Assuming NTSC for target."), 1);

  // A rate that tells nothing, no inputs: the default norm.
  TOptionsFFmpeg byDefault;
  // 10 pictures a second fits neither norm, so the third argument of SetTarget decides: "pal"
  // gives 576 lines and "ntsc" gives 480.
  byDefault.OptFrameRate("10");
  byDefault.SetTarget("dvd", "auto", "pal");
  EXPECT_EQ(byDefault.Fframe_height, 576);
  TOptionsFFmpeg byNtsc;
  byNtsc.OptFrameRate("10");
  byNtsc.SetTarget("dvd", "auto", "ntsc");
  EXPECT_EQ(byNtsc.Fframe_height, 480);
  TOptionsFFmpeg byOption;
  byOption.OptFrameRate("10");
  byOption.OptTarget("dvd");  // the option's default norm is NTSC
  EXPECT_EQ(byOption.Fframe_height, 480);
}

TEST_F(TargetPresets, NormWorkedOutFromAnInput) {
  testing_support::TempDir dir;
  testing_support::ClipSpec spec;
  spec.Video.FrameRate = AVRational{30000, 1001};
  spec.FrameCount = 5;
  std::string file = testing_support::MakeClipOrFail(dir, "ntsc.mp4", spec);
  ASSERT_FALSE(file.empty());
  AVFormatContext* input = nullptr;
  ASSERT_EQ(ff::avformat_open_input(&input, file.c_str(), nullptr, nullptr), 0);
  ASSERT_GE(ff::avformat_find_stream_info(input, nullptr), 0);

  TOptionsFFmpeg ffmpeg;
  // The test lends its own opened context to the transcoder, in the first input slot, so the
  // search for a norm has a stream to look at.
  ffmpeg.Finput_files[0] = input;
  ffmpeg.Fnb_input_files = 1;
  ffmpeg.OptFrameRate("10");
  // The rate of 10 tells nothing and the default is PAL, which would give 576 lines. The 480
  // expected below can therefore come only from the clip's 30000/1001.
  ffmpeg.SetTarget("dvd", "auto", "pal");
  EXPECT_EQ(ffmpeg.Fframe_height, 480);
  // The context is taken back before it is closed. Otherwise the transcoder would still hold a
  // pointer to freed memory when it is destroyed at the end of the test.
  ffmpeg.Fnb_input_files = 0;
  ffmpeg.Finput_files[0] = nullptr;
  ff::avformat_close_input(&input);
}

TEST_F(TargetPresets, UnknownTargets) {
  TOptionsFFmpeg ffmpeg;
  // With a rate of 25 the norm can be worked out, so "cd" and "" are refused for their name and
  // not for an invalid frame rate.
  ffmpeg.OptFrameRate("25");
  // Both halves are matched with their case: "PAL-vcd" fails on the norm here, and "VCD" on the
  // type in the SetTarget call below. "pal-" has a norm but no type.
  for (const char* bad : {"PAL-vcd", "pal-", "cd", "pal-xvcd", ""})
    EXPECT_EQ(Refusal([&] { ffmpeg.OptTarget(bad); }), "Unknown target type") << bad;
  EXPECT_EQ(Refusal([&] { ffmpeg.SetTarget("VCD", "pal", "pal"); }), "Unknown target type");
  // None of the refusals above may leave part of a target behind.
  EXPECT_EQ(ffmpeg.Fframe_width, 0);
  EXPECT_EQ(ffmpeg.Fvideo_codec_name, "");
}

TEST_F(TargetPresets, BuiltInPresetLookup) {
  TOptionsFFmpeg ffmpeg;
  // The full name is found whatever its case. The values are recorded as the text of the preset,
  // so "normal" stays a word until a codec context takes it.
  ffmpeg.OptPreset("vpre", "LIBX264-MEDIUM");
  EXPECT_EQ(ffmpeg.Codec(AVMEDIA_TYPE_VIDEO, "refs"), "3");
  EXPECT_EQ(ffmpeg.Codec(AVMEDIA_TYPE_VIDEO, "direct-pred"), "1");
  EXPECT_EQ(ffmpeg.Codec(AVMEDIA_TYPE_VIDEO, "b-pyramid"), "normal");

  // The short name needs the codec; without one it is a file name.
  TOptionsFFmpeg noCodec;
  EXPECT_EQ(Refusal([&] { noCodec.OptPreset("vpre", "slow"); }), "Preset \"slow\" not found");
  TOptionsFFmpeg withCodec;
  // The codec has to come first, because the short name is looked up together with it: "slow"
  // after libx264 finds "libx264-slow".
  withCodec.OptVideoCodec("libx264");
  withCodec.OptPreset("vpre", "slow");
  EXPECT_EQ(withCodec.Codec(AVMEDIA_TYPE_VIDEO, "refs"), "5");
  // "fpre" never looks in the built-in table.
  EXPECT_EQ(Refusal([&] { withCodec.OptPreset("fpre", "libx264-slow"); }), "Preset \"libx264-slow\" not found");
  // Empty texts: nothing.
  withCodec.OptPreset("vpre", "");
  withCodec.OptPreset("", "slow");
}

TEST_F(TargetPresets, PresetFiles) {
  testing_support::TempDir dir;
  auto write = [&](const char* AName, const std::string& AText) {
    // Binary mode keeps the carriage returns as written on every platform. The stream is a
    // temporary that closes at the end of this statement, so the file is complete before its path
    // is returned.
    std::ofstream(dir.File(AName), std::ios::binary) << AText;
    return dir.File(AName);
  };
  // Mixes the line ends "\r\n", "\r" and "\n" with empty lines, leading blanks and a key in
  // capitals. The two codec keys go to the codec names and the others become video options; "+mv4"
  // keeps its plus sign.
  const std::string good = write("good.ffpreset", "  vcodec=mpeg4\r\nACODEC=mp2\r\rg=12\nflags=+mv4\n\n");
  TOptionsFFmpeg ffmpeg;
  ffmpeg.OptPreset("fpre", good);
  EXPECT_EQ(ffmpeg.Fvideo_codec_name, "mpeg4");
  EXPECT_EQ(ffmpeg.Faudio_codec_name, "mp2");
  EXPECT_EQ(ffmpeg.Codec(AVMEDIA_TYPE_VIDEO, "g"), "12");
  EXPECT_EQ(ffmpeg.Codec(AVMEDIA_TYPE_VIDEO, "flags"), "+mv4");
  // The word "copy" as a codec switches on stream copy.
  ffmpeg.OptPreset("vpre", write("copy.ffpreset", "vcodec=copy"));
  EXPECT_EQ(ffmpeg.Fvideo_stream_copy, 1);

  // Only empty lines: nothing.
  TOptionsFFmpeg blank;
  blank.OptPreset("apre", write("blank.ffpreset", "\r\n  \n\n"));
  EXPECT_EQ(blank.FOptions.opt_names.size(), 0u);
  blank.OptPreset("apre", write("empty.ffpreset", ""));

  // A line of bad syntax is refused; the lines before it stay applied, the ones after it are not.
  struct Bad {
    const char* Text;
    // The line as the message quotes it, already trimmed: "  bf=  " is reported as "bf=". The
    // three cases lack the equals sign, the name and the value.
    const char* Line;
  } bad[] = {{"g=12\ncrf\nbf=2", "crf"}, {"g=12\n=5\nbf=2", "=5"}, {"g=12\n  bf=  \nbf=2\n", "bf="}};
  for (const Bad& b : bad) {
    TOptionsFFmpeg refused;
    // Each pass overwrites the same file, since opening it for output truncates it.
    const std::string file = write("bad.ffpreset", b.Text);
    EXPECT_EQ(Refusal([&] { refused.OptPreset("fpre", file); }), file + ": Invalid syntax: \"" + b.Line + "\"");
    EXPECT_EQ(refused.Codec(AVMEDIA_TYPE_VIDEO, "g"), "12");
    EXPECT_EQ(refused.Codec(AVMEDIA_TYPE_VIDEO, "bf"), "");
  }

  // An option the libraries refuse: the lines before it stay applied.
  TOptionsFFmpeg rejected;
  // A leading "#" does not start a comment in a preset. "#comment=1" has valid syntax, so it is
  // passed on as an option named "#comment" and refused with a different message than a syntax
  // error.
  const std::string unknown = write("unknown.ffpreset", "g=12\n#comment=1\nbf=2");
  EXPECT_EQ(Refusal([&] { rejected.OptPreset("vpre", unknown); }),
            unknown + ": Invalid option or argument: \"#comment=1\", parsed as \"#comment\" = \"1\"");
  EXPECT_EQ(rejected.Codec(AVMEDIA_TYPE_VIDEO, "g"), "12");
  EXPECT_EQ(rejected.Codec(AVMEDIA_TYPE_VIDEO, "bf"), "");
  // A bad line of a built-in name is reported under the name that was found.
  EXPECT_EQ(Refusal([&] { rejected.OptPreset("vpre", dir.File("missing.ffpreset")); }),
            "Preset \"" + dir.File("missing.ffpreset") + "\" not found");
  EXPECT_EQ(Refusal([&] { rejected.OptPreset("fpre", dir.Path().string()); }),
            "Preset \"" + dir.Path().string() + "\" not found");  // a folder is no preset file
}

// ---- every built-in preset, through the generic options, opens libx264 ----------------------------------

namespace {

// "vpre" with the preset's short name after "vcodec" libx264, the recorded options applied to a libx264
// context, which must open and encode one frame.
void CheckPresetThroughOptions(const std::string& name) {
  SCOPED_TRACE(name);
  TOptionsFFmpeg ffmpeg;
  ffmpeg.OptVideoCodec("libx264");
  ffmpeg.OptPreset("vpre", name);
  // A fatal assertion leaves only this helper, so the caller's loop still goes on to the next
  // preset.
  ASSERT_FALSE(ffmpeg.FOptions.opt_names.empty());

  const AVCodec* codec = ff::avcodec_find_encoder_by_name("libx264");
  ASSERT_NE(codec, nullptr);
  AVCodecContext* context = ff::avcodec_alloc_context3(codec);
  ASSERT_NE(context, nullptr);
  context->width = 64;
  context->height = 48;
  context->pix_fmt = AV_PIX_FMT_YUV420P;
  context->time_base = AVRational{1, 25};
  context->thread_count = 1;
  // The recorded options reach the context only here, before it is opened. The flags limit them to
  // video encoding parameters, and 0 means that all were accepted.
  EXPECT_EQ(ApplyFFOptions(ffmpeg.FOptions, context, ffmpeg.FOptions.avcodec_opts[AVMEDIA_TYPE_VIDEO],
                           AV_OPT_FLAG_VIDEO_PARAM | AV_OPT_FLAG_ENCODING_PARAM),
            0);
  int opened = ff::avcodec_open2(context, codec, nullptr);
  EXPECT_EQ(opened, 0) << ff::ErrorText(opened);
  if (opened == 0) {
    AVFrame* frame = ff::av_frame_alloc();
    frame->width = 64;
    frame->height = 48;
    frame->format = AV_PIX_FMT_YUV420P;
    ASSERT_GE(ff::av_frame_get_buffer(frame, 0), 0);
    // In YUV 4:2:0 the luma plane is 64 by 48 and each chroma plane 32 by 24. Rows are addressed
    // through linesize, which may be wider than the picture. The largest value, 63 * 3 + 47 = 236,
    // fits a byte.
    for (int plane = 0; plane < 3; ++plane)
      for (int y = 0; y < (plane == 0 ? 48 : 24); ++y)
        for (int x = 0; x < (plane == 0 ? 64 : 32); ++x)
          frame->data[plane][y * frame->linesize[plane] + x] = static_cast<std::uint8_t>(x * 3 + y);
    frame->pts = 0;
    EXPECT_EQ(ff::avcodec_send_frame(context, frame), 0);
    // A null frame tells the encoder that no more input follows. Without it an encoder that looks
    // ahead may hold the only frame back, and the loop below would end with no packet.
    EXPECT_EQ(ff::avcodec_send_frame(context, nullptr), 0);
    AVPacket* packet = ff::av_packet_alloc();
    int packets = 0;
    while (ff::avcodec_receive_packet(context, packet) == 0) {
      ++packets;
      ff::av_packet_unref(packet);
    }
    EXPECT_EQ(packets, 1);
    ff::av_packet_free(&packet);
    ff::av_frame_free(&frame);
  }
  ff::avcodec_free_context(&context);
}

}  // namespace

TEST_F(TargetPresets, EveryBuiltInPresetOpensLibx264) {
  // "libx264-" is 8 characters long, so "libx264-slow" is passed as "slow" and the lookup has to
  // put the codec back in front. This relies on every name in the table having that prefix.
  for (const TOptionsPreset& preset : OptionsPresets()) CheckPresetThroughOptions(preset.Name.substr(8));
}

// ---- the encoders of every target open with the target's settings -------------------------------------

namespace {

// Opens AEncoder with the recorded options of its media type and sends one frame; "" on success, else
// what failed.
std::string OpenWithOptions(TOptionsFFmpeg& AFFmpeg, const char* AEncoder) {
  const AVCodec* codec = ff::avcodec_find_encoder_by_name(AEncoder);
  if (codec == nullptr) return std::string("no encoder ") + AEncoder;
  AVCodecContext* context = ff::avcodec_alloc_context3(codec);
  AVFrame* frame = ff::av_frame_alloc();
  // Holds the first failure. Each later step runs only while it is empty, so a failed step falls
  // through to the two frees at the end without a return of its own.
  std::string failure;
  int flags = AV_OPT_FLAG_ENCODING_PARAM;
  if (codec->type == AVMEDIA_TYPE_VIDEO) {
    context->width = AFFmpeg.Fframe_width;
    context->height = AFFmpeg.Fframe_height;
    // Targets that leave the pixel format open are tried with YUV420P; the DV targets bring their
    // own, such as YUV411P for "ntsc-dv".
    context->pix_fmt = AFFmpeg.Fframe_pix_fmt != AV_PIX_FMT_NONE ? AFFmpeg.Fframe_pix_fmt : AV_PIX_FMT_YUV420P;
    // The time base is the inverse of the frame rate, so 30000/1001 becomes 1001/30000 and one
    // tick lasts one picture.
    context->time_base = AVRational{AFFmpeg.Fframe_rate.den, AFFmpeg.Fframe_rate.num};
    context->framerate = AFFmpeg.Fframe_rate;
    flags |= AV_OPT_FLAG_VIDEO_PARAM;
    frame->width = context->width;
    frame->height = context->height;
    frame->format = context->pix_fmt;
  } else {
    context->sample_rate = AFFmpeg.Faudio_sample_rate;
    context->sample_fmt = codec->sample_fmts[0];
    ff::av_channel_layout_default(&context->ch_layout, AFFmpeg.Faudio_channels);
    context->time_base = AVRational{1, context->sample_rate};
    flags |= AV_OPT_FLAG_AUDIO_PARAM;
  }
  int result = ApplyFFOptions(AFFmpeg.FOptions, context, AFFmpeg.FOptions.avcodec_opts[codec->type], flags);
  if (result < 0) failure = "options refused";
  if (failure.empty() && (result = ff::avcodec_open2(context, codec, nullptr)) < 0)
    failure = "open: " + ff::ErrorText(result);
  // The sound frame can be described only now, because the encoder sets frame_size when it opens.
  // The picture's size was known from the target before that.
  if (failure.empty() && codec->type == AVMEDIA_TYPE_AUDIO) {
    frame->nb_samples = context->frame_size;
    frame->format = context->sample_fmt;
    frame->sample_rate = context->sample_rate;
    ff::av_channel_layout_copy(&frame->ch_layout, &context->ch_layout);
  }
  if (failure.empty() && (result = ff::av_frame_get_buffer(frame, 0)) < 0) failure = "frame buffer";
  if (failure.empty()) {
    // Fills whole buffers, padding included, so the encoder reads defined bytes in any pixel or
    // sample format.
    for (int plane = 0; plane < AV_NUM_DATA_POINTERS && frame->buf[plane] != nullptr; ++plane)
      std::memset(frame->buf[plane]->data, 0x40, frame->buf[plane]->size);
    frame->pts = 0;
    // It is enough that the encoder accepts the frame; no packet is read back.
    if ((result = ff::avcodec_send_frame(context, frame)) < 0) failure = "send: " + ff::ErrorText(result);
  }
  ff::av_frame_free(&frame);
  ff::avcodec_free_context(&context);
  return failure;
}

}  // namespace

TEST_F(TargetPresets, TargetEncodersOpen) {
  struct Case {
    const char* Target;
    const char* VideoEncoder;
    const char* AudioEncoder;
  } cases[] = {
      {"pal-vcd", "mpeg1video", "mp2"},      {"ntsc-vcd", "mpeg1video", "mp2"},
      {"pal-svcd", "mpeg2video", "mp2"},     {"film-svcd", "mpeg2video", "mp2"},
      {"pal-dvd", "mpeg2video", "ac3"},      {"ntsc-dvd", "mpeg2video", "ac3"},
      {"pal-dv", "dvvideo", nullptr},        {"ntsc-dv", "dvvideo", nullptr},
      {"pal-dv50", "dvvideo", nullptr},      {"ntsc-dv50", "dvvideo", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Target);
    TOptionsFFmpeg ffmpeg;
    ffmpeg.OptTarget(c.Target);
    // The DV targets record no codec name, so there is nothing to compare for them and the encoder
    // comes from the table alone.
    if (ffmpeg.Fvideo_codec_name != "") {
      EXPECT_EQ(ffmpeg.Fvideo_codec_name, c.VideoEncoder);
    }
    EXPECT_EQ(OpenWithOptions(ffmpeg, c.VideoEncoder), "");
    // The DV rows have no sound encoder, as their targets name none.
    if (c.AudioEncoder != nullptr) {
      EXPECT_EQ(ffmpeg.Faudio_codec_name, c.AudioEncoder);
      EXPECT_EQ(OpenWithOptions(ffmpeg, c.AudioEncoder), "");
    }
  }
}
