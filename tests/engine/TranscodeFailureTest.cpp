// Runs that cannot be done, or not wholly: each ends with its message as the fatal message, one
// terminate notification and no stray output file; read and decoding errors in the middle of an input.
#include <cmath>
#include <filesystem>
#include <fstream>

#include "Src/FFUtils.h"
#include "tests/engine/PacketCallFailure.h"
#include "tests/engine/TranscodeTestSupport.h"

namespace transcode_tests {
namespace {

// The outcome of a run that is expected to fail.
struct TFailedRun {
  // The defaults describe a successful run without a notification, so a result that Run did not
  // fill in cannot pass for a failed run.
  bool Finished = true;
  bool Fatal = false;
  std::string Message;
  int Terminations = 0;
};

class TranscodeFailure : public TranscodeTest {
protected:
  // Expects a converter whose files are already open. The outcome is read straight after
  // StartConvert(false), so this relies on the run being over when that call returns. The handler
  // keeps a reference to the local result: set another one before starting the same converter
  // again after Run has returned.
  static TFailedRun Run(TTranscodeFFmpeg& AFFmpeg) {
    TFailedRun result;
    AFFmpeg.SetOnTerminate([&result](TCustomFFmpeg*) { ++result.Terminations; });
    AFFmpeg.StartConvert(false);
    result.Finished = AFFmpeg.Finished();
    result.Fatal = AFFmpeg.FatalException();
    result.Message = AFFmpeg.FatalMessage();
    return result;
  }
};

// Each case gets through Prepare and is refused by the run itself, which is why the message is
// looked up in the converter's fatal state afterwards.
TEST_F(TranscodeFailure, SetUpRefusalsEndTheRunWithTheirMessage) {
  struct TCase {
    const char* Name;
    OptionList Options;
    // Null where the options alone cause the refusal; otherwise it changes the opened converter
    // before the run starts.
    std::function<void(TTranscodeFFmpeg&)> Arrange;  // after the files are open
    const char* Message;
  };
  // A map value gives input file and stream, then optionally the file and stream to sync with.
  // "0:1" followed by "0:0" offers audio stream #0.1 to the video output, and "0:1:1:0" asks for
  // sync stream #1.0 although there is a single input. In map_meta_data the output file comes
  // first, so "3:0" fails on the output and "0:2" on the input.
  const TCase cases[] = {
      {"copy with volume", {{"vcodec", "copy"}, {"acodec", "copy"}, {"vol", "512"}}, nullptr,
       "-acodec copy and -vol are incompatible (frames are not decoded)"},
      {"copy with post hooks", {{"vcodec", "copy"}, {"acodec", "copy"}},
       [](TTranscodeFFmpeg& F) { F.SetPostHooks(TPostHooks{phHBITMAP}); },
       "-vcodec copy and PostHooks are incompatible (frames are not decoded)"},
      {"copy with custom hook", {{"vcodec", "copy"}, {"acodec", "copy"}},
       [](TTranscodeFFmpeg& F) {
         // The body can be empty: that a hook is set is enough for the refusal, and no picture has
         // to reach it.
         F.SetOnCustomHook([](TCustomFFmpeg*, TBitmap*, int, std::int64_t, bool&, bool&) {});
       },
       "-vcodec copy and CustomHook are incompatible (frames are not decoded)"},
      {"encoder refuses the size", {{"vcodec", "h263"}, {"acodec", "libmp3lame"}, {"s", "200x100"}}, nullptr,
       "Error while opening encoder for output stream #0.0 (Video) - maybe incorrect parameters such as bit_rate, "
       "rate, width or height. Please check error log message to find out more detail information."},
      {"no decoder", {{"vcodec", "mpeg4"}, {"acodec", "libmp3lame"}},
       [](TTranscodeFFmpeg& F) {
         // Both ways to a decoder are closed: the one already chosen is cleared, and the stream's
         // codec id becomes AV_CODEC_ID_NONE. That constant is 0, hence "codec id 0" in the
         // message.
         F.Finput_setups[0].streams[0].decoder = nullptr;
         F.Finput_files[0]->streams[0]->codecpar->codec_id = AV_CODEC_ID_NONE;
       },
       "Decoder (codec id 0) not found for input stream #0.0 (Video)"},
      {"map to another kind", {{"vcodec", "mpeg4"}, {"acodec", "libmp3lame"}, {"map", "0:1"}, {"map", "0:0"}}, nullptr,
       "Codec type mismatch for mapping #0.1 (Audio) -> #0.0 (Video)"},
      {"too few maps", {{"vcodec", "mpeg4"}, {"acodec", "libmp3lame"}, {"map", "0:0"}}, nullptr,
       "Number of stream maps must match number of output streams"},
      {"map past the input's streams", {{"vcodec", "mpeg4"}, {"acodec", "libmp3lame"}, {"map", "0:0"}, {"map", "0:5"}},
       nullptr, "Could not find input stream #0.5"},
      {"map with a sync stream that is not there",
       {{"vcodec", "mpeg4"}, {"acodec", "libmp3lame"}, {"map", "0:0"}, {"map", "0:1:1:0"}}, nullptr,
       "Could not find sync stream #1.0"},
      {"metadata map to an output that is not there", {{"vcodec", "mpeg4"}, {"acodec", "libmp3lame"}, {"map_meta_data", "3:0"}},
       nullptr, "Invalid output file index 3 map_meta_data(3,0)"},
      {"metadata map from an input that is not there", {{"vcodec", "mpeg4"}, {"acodec", "libmp3lame"}, {"map_meta_data", "0:2"}},
       nullptr, "Invalid input file index 2 map_meta_data(0,2)"},
      {"pass-1 log file that cannot be made",
       {{"vcodec", "mpeg4"}, {"acodec", "libmp3lame"}, {"pass", "1"}, {"passlogfile", "/nonexistent-folder/log"}}, nullptr,
       "Cannot write log file /nonexistent-folder/log-0.log for pass-1 encoding"},
  };
  std::string input = Clip("in.mkv", testing_support::MkvClip());
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTranscodeFFmpeg ffmpeg;
    // The cases share one output path, so a file left behind by one could still be there when the
    // next one checks that none exists.
    TConversion conversion{{input}, {}, c.Options, Dir.File("out.avi")};
    ASSERT_TRUE(Prepare(ffmpeg, conversion));
    if (c.Arrange) c.Arrange(ffmpeg);
    TFailedRun run = Run(ffmpeg);
    EXPECT_FALSE(run.Finished);
    EXPECT_TRUE(run.Fatal);
    EXPECT_EQ(run.Message, c.Message);
    EXPECT_EQ(run.Terminations, 1);
    // the set-up failed before the file was made
    EXPECT_FALSE(std::filesystem::exists(conversion.Output));
  }
}

// Refusals that need more than one input or an output without streams.
// avcodec_open2 that records every open ("enc:" or "dec:" and the codec's name) and, while Fail is set,
// refuses it.
class TRecordedOpens {
public:
  // The library's function is saved before it is replaced. The state is static because a plain
  // function pointer cannot carry an object, so one recorder may live at a time: a second would
  // save Open itself as FOriginal, and Open would then call itself without end.
  TRecordedOpens() {
    FOriginal = ff::avcodec_open2;
    FOpens.clear();
    ff::avcodec_open2 = &Open;
  }
  // Runs on each way out of the enclosing block, a failed ASSERT included, so later tests get the
  // library's function back.
  ~TRecordedOpens() { ff::avcodec_open2 = FOriginal; }
  // Neither the constructor nor the destructor touches this flag; a test sets it after making the
  // recorder and has to clear it again.
  static inline bool Fail = false;
  const std::vector<std::string>& Opens() const { return FOpens; }

private:
  static int Open(AVCodecContext* AContext, const AVCodec* ACodec, AVDictionary** AOptions) {
    // Recorded before the refusal below, so an open that is refused still appears in the list.
    FOpens.push_back(std::string(ff::av_codec_is_encoder(ACodec) ? "enc:" : "dec:") + ACodec->name);
    if (Fail) return AVERROR(EINVAL);
    return FOriginal(AContext, ACodec, AOptions);
  }
  static inline decltype(ff::avcodec_open2) FOriginal = nullptr;
  static inline std::vector<std::string> FOpens;
};

// The encoders open before the decoders; only the decoder of a text subtitle that is encoded opens
// first (its encoder takes the decoder's style header). When both kinds would fail, the encoder's
// failure is the one reported.
TEST_F(TranscodeFailure, EncodersOpenBeforeDecoders) {
  std::string input = Clip("in.mkv", testing_support::SubtitleClip());
  const OptionList options = {{"vcodec", "mpeg4"}, {"acodec", "libmp3lame"}, {"scodec", "ass"}};
  {
    TRecordedOpens opens;
    TRecordedOpens::Fail = false;
    TTranscodeFFmpeg ffmpeg;
    ASSERT_TRUE(Convert(ffmpeg, TConversion{{input}, {}, options, Dir.File("out.mkv")}));
    // The whole list is compared and the recorder was in place before Convert, so an extra or
    // repeated open through this pointer fails the test just as a wrong order does.
    EXPECT_EQ(opens.Opens(), (std::vector<std::string>{"dec:srt", "enc:mpeg4", "enc:libmp3lame", "enc:ass",
                                                       "dec:mpeg4", "dec:aac"}));
    // The probe comes after the check of the list because the recorder is still installed and
    // would add any open made through the same pointer.
    ProbeResult out = testing_support::ProbeFile(Dir.File("out.mkv"));
    ASSERT_TRUE(out.Ok) << out.Error;
    ASSERT_NE(out.First(AVMEDIA_TYPE_SUBTITLE), nullptr) << out.Describe();
    EXPECT_EQ(out.First(AVMEDIA_TYPE_SUBTITLE)->SubtitleTexts.size(), 3u) << out.Describe();
  }
  {
    TRecordedOpens opens;
    // With each open refused, the first one attempted decides the message. Sound and subtitles are
    // switched off, which leaves one encoder and one decoder to compete.
    TRecordedOpens::Fail = true;
    TTranscodeFFmpeg ffmpeg;
    ASSERT_TRUE(Prepare(ffmpeg, TConversion{{input}, {}, {{"vcodec", "mpeg4"}, {"an", ""}, {"sn", ""}}, Dir.File("both.mkv")}));
    TFailedRun run = Run(ffmpeg);
    TRecordedOpens::Fail = false;
    EXPECT_FALSE(run.Finished);
    EXPECT_EQ(run.Message,
              "Error while opening encoder for output stream #0.0 (Video) - maybe incorrect parameters such as bit_rate, "
              "rate, width or height. Please check error log message to find out more detail information.");
    // A single entry shows that the run stopped at the encoder and did not go on to try the
    // decoder.
    EXPECT_EQ(opens.Opens(), std::vector<std::string>{"enc:mpeg4"});
  }
}

TEST_F(TranscodeFailure, OutputsWithoutAFittingInputStreamAreRefused) {
  std::string clip = Clip("in.mkv", testing_support::MkvClip());
  ClipSpec silentSpec = testing_support::MkvClip();
  // Without its sound this clip still has a picture stream, so in the joined case the video finds
  // its match in both inputs and the audio does not.
  silentSpec.Audio.clear();
  std::string silent = Clip("silent.mkv", silentSpec);
  struct TCase {
    const char* Name;
    TConversion Conversion;
    const char* Message;
  };
  const TCase cases[] = {
      {"output without streams", {{clip}, {}, {{"vn", ""}, {"an", ""}}, Dir.File("empty.mkv")},
       "Output file #0 does not contain any stream"},
      // the joined output has the first input's kinds; the second input has no sound for it
      {"joined input without sound",
       {{clip, silent}, {}, {{"vcodec", "mpeg4"}, {"acodec", "libmp3lame"}}, Dir.File("joined.mkv"), true},
       "Could not find input stream matching output stream #1.1 (Audio)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTranscodeFFmpeg ffmpeg;
    // Opening the files succeeds in both cases; the streams are matched to the outputs when the
    // run starts.
    ASSERT_TRUE(Prepare(ffmpeg, c.Conversion));
    TFailedRun run = Run(ffmpeg);
    EXPECT_FALSE(run.Finished);
    EXPECT_TRUE(run.Fatal);
    EXPECT_EQ(run.Message, c.Message);
    EXPECT_EQ(run.Terminations, 1);
    EXPECT_FALSE(std::filesystem::exists(c.Conversion.Output));
  }
}

TEST_F(TranscodeFailure, FailedHeaderEndsTheRun) {
  // avi cannot hold subtitles: the muxer refuses its header
  std::string input = Clip("in.mkv", testing_support::SubtitleClip());
  TTranscodeFFmpeg ffmpeg;
  TConversion conversion{{input}, {}, {{"vcodec", "copy"}, {"acodec", "copy"}, {"scodec", "copy"}, {"f", "avi"}},
                         Dir.File("out.avi")};
  ASSERT_TRUE(Prepare(ffmpeg, conversion));
  TFailedRun run = Run(ffmpeg);
  // Whether avi accepts a subtitle stream depends on the library that was loaded. If it does, no
  // header fails and there is nothing to check.
  if (run.Finished) GTEST_SKIP() << "this library's avi muxer takes subtitles";
  // the muxer's reason, which it gives as a warning, follows the usual text
  EXPECT_EQ(run.Message.rfind("Could not write header for output file #0 (incorrect codec parameters ?): Subtitle", 0),
            0u)
      << run.Message;
  EXPECT_EQ(run.Terminations, 1);
  // what the muxer wrote of its header holds no packet: removed
  EXPECT_FALSE(std::filesystem::exists(conversion.Output));
}

// ---- errors while reading -------------------------------------------------------------------------------

// av_read_frame that gives AFailAfter packets and then AError.
using TReadFailure = TPacketCallFailure<ff::av_read_frame>;

TEST_F(TranscodeFailure, ReadErrorFinishesTheOutputButFailsTheRun) {
  std::string input = Clip("in.avi", testing_support::AviPcmClip());
  TTranscodeFFmpeg ffmpeg;
  TConversion conversion{{input}, {}, {{"vcodec", "mpeg4"}, {"acodec", "libmp3lame"}}, Dir.File("out.mp4")};
  ASSERT_TRUE(Prepare(ffmpeg, conversion));
  // Declared outside the block so that the outcome outlives the replaced read function.
  TFailedRun run;
  {
    // Replaced after Prepare and restored before the probe: opening the input and checking the
    // output both need reads that work. The run gets 20 packets and then the error.
    TReadFailure failure(20, AVERROR(EIO));
    run = Run(ffmpeg);
  }
  EXPECT_FALSE(run.Finished);
  EXPECT_TRUE(run.Fatal);
  // The expected text is built from the same error code, so it does not depend on how the library
  // words EIO.
  EXPECT_EQ(run.Message, FormatAVError("Error while reading input file #0", AVERROR(EIO)));
  EXPECT_EQ(run.Terminations, 1);
  // what was read is in a complete file
  ProbeResult out = testing_support::ProbeFile(conversion.Output);
  ASSERT_TRUE(out.Ok) << out.Error;
  ASSERT_NE(out.First(AVMEDIA_TYPE_VIDEO), nullptr);
  EXPECT_GT(out.First(AVMEDIA_TYPE_VIDEO)->Frames, 0);
  // The clip has 25 pictures and at most 20 packets were read, so a full count would mean that the
  // error did not cut the input short.
  EXPECT_LT(out.First(AVMEDIA_TYPE_VIDEO)->Frames, 25);
}

TEST_F(TranscodeFailure, EndOfFileIsAnOrdinaryEnd) {
  std::string input = Clip("in.avi", testing_support::AviPcmClip());
  TTranscodeFFmpeg ffmpeg;
  TConversion conversion{{input}, {}, {{"vcodec", "mpeg4"}, {"acodec", "libmp3lame"}}, Dir.File("out.mp4")};
  ASSERT_TRUE(Prepare(ffmpeg, conversion));
  TFailedRun run;
  {
    // The cut is the same as in the test before, after 20 packets; the error code alone makes the
    // difference between a failed run and a finished one.
    TReadFailure failure(20, AVERROR_EOF);
    run = Run(ffmpeg);
  }
  EXPECT_TRUE(run.Finished);
  EXPECT_FALSE(run.Fatal) << run.Message;
}

// av_read_frame that asks to try again on every other call, ATimes times in all.
class TTryAgain {
public:
  // The counters start afresh here because they are static and would otherwise carry over from an
  // earlier object. As with the other replacements of library functions, one object at a time.
  explicit TTryAgain(int ATimes) {
    FOriginal = ff::av_read_frame;
    FLeft = ATimes;
    FCalls = 0;
    ff::av_read_frame = &Read;
  }
  ~TTryAgain() { ff::av_read_frame = FOriginal; }
  static int Left() { return FLeft; }

private:
  static int Read(AVFormatContext* AContext, AVPacket* APacket) {
    // Calls are counted from 0 and the odd ones are refused while any refusals are left. With
    // ATimes 6, calls 1, 3, 5, 7, 9 and 11 are refused and every later call goes straight to the
    // library.
    if (FLeft > 0 && FCalls++ % 2 == 1) {
      --FLeft;
      // The library is not called here, so no packet is lost: the next call delivers the one that
      // was due.
      return AVERROR(EAGAIN);
    }
    return FOriginal(AContext, APacket);
  }
  static inline decltype(ff::av_read_frame) FOriginal = nullptr;
  static inline int FLeft = 0;
  static inline int FCalls = 0;
};

TEST_F(TranscodeFailure, InputThatAsksToTryAgainIsReadLater) {
  std::string input = Clip("in.mkv", testing_support::MkvClip());
  TTranscodeFFmpeg ffmpeg;
  TConversion conversion{{input}, {}, {{"vcodec", "mpeg4"}, {"acodec", "libmp3lame"}}, Dir.File("out.mkv")};
  {
    TTryAgain again(6);
    ASSERT_TRUE(Convert(ffmpeg, conversion));
    // Proves that all six refusals took place; without this the picture count below would also
    // hold for a run that met none.
    EXPECT_EQ(TTryAgain::Left(), 0);
  }
  ProbeResult out = testing_support::ProbeFile(conversion.Output);
  ASSERT_TRUE(out.Ok) << out.Error;
  ASSERT_NE(out.First(AVMEDIA_TYPE_VIDEO), nullptr);
  EXPECT_EQ(out.First(AVMEDIA_TYPE_VIDEO)->Frames, 25);
}

TEST_F(TranscodeFailure, TruncatedInputConvertsWhatIsThere) {
  std::string input = Clip("in.avi", testing_support::AviPcmClip());
  std::string cut = Dir.File("cut.avi");
  {
    // The block closes both streams, so the shortened copy is completely written before the
    // conversion opens it.
    std::ifstream in(input, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream out(cut, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));
  }
  TTranscodeFFmpeg ffmpeg;
  TConversion conversion{{cut}, {}, {{"vcodec", "mpeg4"}, {"acodec", "libmp3lame"}}, Dir.File("out.mkv")};
  ASSERT_TRUE(Prepare(ffmpeg, conversion));
  TFailedRun run = Run(ffmpeg);
  // Finished is left unchecked on purpose of the case itself: a cut file may count as an ordinary
  // end or as a read error, but either way there is one notification and a readable output.
  EXPECT_EQ(run.Terminations, 1);
  ProbeResult out = testing_support::ProbeFile(conversion.Output);
  ASSERT_TRUE(out.Ok) << out.Error;
  ASSERT_NE(out.First(AVMEDIA_TYPE_VIDEO), nullptr);
  EXPECT_GT(out.First(AVMEDIA_TYPE_VIDEO)->Frames, 0);
  EXPECT_LT(out.First(AVMEDIA_TYPE_VIDEO)->Frames, 25);
}

// ---- decoding errors -----------------------------------------------------------------------------------

// av_read_frame that cuts the AWhich-th packet of stream AStream to one byte.
class TBrokenPacket {
public:
  // AWhich counts from 0 within the stream: (1, 5) breaks the sixth packet of stream 1.
  TBrokenPacket(int AStream, int AWhich) {
    FOriginal = ff::av_read_frame;
    FStream = AStream;
    FWhich = AWhich;
    FCount = 0;
    ff::av_read_frame = &Read;
  }
  ~TBrokenPacket() { ff::av_read_frame = FOriginal; }

private:
  static int Read(AVFormatContext* AContext, AVPacket* APacket) {
    int ret = FOriginal(AContext, APacket);
    // The order of the tests matters: FCount advances just for packets that were read and belong
    // to the stream, so failed reads and other streams do not shift the choice. The packet is
    // shortened after the read and keeps its stream index and times.
    if (ret >= 0 && APacket->stream_index == FStream && FCount++ == FWhich) ff::av_shrink_packet(APacket, 1);
    return ret;
  }
  static inline decltype(ff::av_read_frame) FOriginal = nullptr;
  static inline int FStream = 0;
  static inline int FWhich = 0;
  static inline int FCount = 0;
};

TEST_F(TranscodeFailure, DecodingErrorCostsOnePacketUnlessItIsFatal) {
  // 16-bit stereo PCM: a packet of one byte cannot be decoded
  std::string input = Clip("in.avi", testing_support::AviPcmClip());
  for (bool fatal : {false, true}) {
    SCOPED_TRACE(fatal ? "xerror" : "logged");
    TLogCapture log;
    TTranscodeFFmpeg ffmpeg;
    OptionList options = {{"vcodec", "mpeg4"}, {"acodec", "libmp3lame"}};
    if (fatal) options.push_back({"xerror", ""});
    TConversion conversion{{input}, {}, options, Dir.File(fatal ? "fatal.mkv" : "out.mkv")};
    ASSERT_TRUE(Prepare(ffmpeg, conversion));
    TFailedRun run;
    {
      // Limited to the run, so that the probe of the output further down reads whole packets.
      TBrokenPacket broken(1, 5);
      run = Run(ffmpeg);
    }
    const std::string message = "Error while decoding stream #0.1 (Audio)";
    if (fatal) {
      EXPECT_FALSE(run.Finished);
      EXPECT_EQ(run.Message, message);
    } else {
      EXPECT_TRUE(run.Finished);
      EXPECT_FALSE(run.Fatal) << run.Message;
      auto lines = log.Matching(message);
      // One line for one broken packet: the packets after it decode again. The assertion also
      // guards the access to lines[0].
      ASSERT_EQ(lines.size(), 1u) << log.All();
      EXPECT_EQ(lines[0].Level, llVerbose);
      ProbeResult out = testing_support::ProbeFile(conversion.Output);
      ASSERT_TRUE(out.Ok) << out.Error;
      EXPECT_EQ(out.First(AVMEDIA_TYPE_VIDEO)->Frames, 25);
    }
    EXPECT_EQ(run.Terminations, 1);
  }
}

// ---- volume ------------------------------------------------------------------------------------------------

TEST(TranscodeVolume, ScalesEverySampleFormat) {
  // This test has no fixture of its own to load the libraries, and the calls through ff:: below
  // need them.
  ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries));
  // Format, sample count and channel layout have to be set before av_frame_get_buffer, which works
  // out the planes and their size from them. The returned pointer owns the frame.
  auto frameOf = [](AVSampleFormat AFormat, int ASamples) {
    AVFrame* frame = ff::av_frame_alloc();
    frame->format = AFormat;
    frame->nb_samples = ASamples;
    ff::av_channel_layout_default(&frame->ch_layout, 2);
    EXPECT_GE(ff::av_frame_get_buffer(frame, 0), 0);
    return TAVFramePtr(frame);
  };
  {
    // Interleaved stereo: two samples of two channels are four values in one plane. A volume of
    // 256 leaves the sound as it is, so 512 doubles it: 20000 would become 40000 and stops at
    // 32767.
    TAVFramePtr f = frameOf(AV_SAMPLE_FMT_S16, 2);
    auto* s = reinterpret_cast<std::int16_t*>(f->data[0]);
    s[0] = 20000, s[1] = -20000, s[2] = 100, s[3] = -3;
    TTranscodeFFmpeg::ApplyVolume(f.get(), 512);
    EXPECT_EQ(s[0], 32767);
    EXPECT_EQ(s[1], -32768);
    EXPECT_EQ(s[2], 200);
    EXPECT_EQ(s[3], -6);
    // The first call left -6 here. Starting from -3 again makes the halving meet a fraction, -1.5,
    // and so shows the rounding.
    s[3] = -3;
    TTranscodeFFmpeg::ApplyVolume(f.get(), 128);
    EXPECT_EQ(s[3], -1);  // (-384 + 128) >> 8
  }
  {
    TAVFramePtr f = frameOf(AV_SAMPLE_FMT_FLTP, 2);
    // Planar formats keep each channel in a plane of its own, so scaling data[0] alone would leave
    // the right channel unchanged.
    auto* l = reinterpret_cast<float*>(f->data[0]);
    auto* r = reinterpret_cast<float*>(f->data[1]);
    l[0] = 0.25f, l[1] = 0.75f, r[0] = -0.25f, r[1] = -0.75f;
    TTranscodeFFmpeg::ApplyVolume(f.get(), 512);
    EXPECT_FLOAT_EQ(l[0], 0.5f);
    EXPECT_FLOAT_EQ(l[1], 1.0f);  // clipped
    EXPECT_FLOAT_EQ(r[0], -0.5f);  // every plane
    EXPECT_FLOAT_EQ(r[1], -1.0f);
  }
  {
    TAVFramePtr f = frameOf(AV_SAMPLE_FMT_U8, 1);
    // Unsigned samples are silent at 128, so the distance from 128 is what doubles: 50 becomes
    // 100, giving 228, and -100 becomes -200, giving -72, which is held at 0.
    f->data[0][0] = 128 + 50;
    f->data[0][1] = 128 - 100;
    TTranscodeFFmpeg::ApplyVolume(f.get(), 512);
    EXPECT_EQ(f->data[0][0], 228);
    EXPECT_EQ(f->data[0][1], 0);
  }
  {
    TAVFramePtr f = frameOf(AV_SAMPLE_FMT_S32P, 1);
    // Doubling 1 << 30 gives 2^31, one more than a 32-bit sample can hold, so it is clipped; the
    // negative value in the other plane still fits.
    reinterpret_cast<std::int32_t*>(f->data[0])[0] = 1 << 30;
    reinterpret_cast<std::int32_t*>(f->data[1])[0] = -(1 << 29);
    TTranscodeFFmpeg::ApplyVolume(f.get(), 512);
    EXPECT_EQ(reinterpret_cast<std::int32_t*>(f->data[0])[0], INT32_MAX);
    EXPECT_EQ(reinterpret_cast<std::int32_t*>(f->data[1])[0], -(1 << 30));
  }
}

}  // namespace
}  // namespace transcode_tests

namespace transcode_tests {
namespace {

// Root mean square of the 16-bit samples of a decoded wav file.
double SoundLevel(const std::string& APath) {
  double sum = 0.0;
  std::int64_t count = 0;
  ProbeResult probe = testing_support::ProbeFile(APath, true, [&](int, const AVFrame* AFrame) {
    // Pictures and sound in another format are passed over; if nothing else comes, count stays 0
    // and the expectation below reports it.
    if (AFrame->width > 0 || AFrame->format != AV_SAMPLE_FMT_S16) return;
    const auto* s = reinterpret_cast<const std::int16_t*>(AFrame->data[0]);
    // This format is interleaved, so the values of all channels lie one after another in data[0].
    const int n = AFrame->nb_samples * AFrame->ch_layout.nb_channels;
    for (int i = 0; i < n; ++i) sum += static_cast<double>(s[i]) * s[i];
    count += n;
  });
  EXPECT_TRUE(probe.Ok) << probe.Error;
  EXPECT_GT(count, 0);
  // The expectation above does not end the function, so an empty count must be kept out of the
  // division.
  return count > 0 ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
}

// The volume works on the decoder's own sample format: float planar (mp3) and 16-bit (pcm) sound both
// come out at half the level with volume 128.
TEST_F(TranscodeFailure, VolumeHalvesTheSoundOfEveryDecoderFormat) {
  struct TCase {
    const char* Name;
    ClipSpec Spec;
    const char* Ext;
  };
  const TCase cases[] = {{"float planar", testing_support::Mp3Clip(), "mp3"},
                         {"16-bit", testing_support::WavClip(), "wav"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string input = Clip(std::string("in.") + c.Ext, c.Spec);
    double levels[2] = {0.0, 0.0};
    // The run at 256 is the reference: both runs decode and encode alike, so the ratio of their
    // levels shows the volume alone.
    for (int volume : {256, 128}) {
      TTranscodeFFmpeg ffmpeg;
      TConversion conversion{{input}, {}, {{"acodec", "pcm_s16le"}, {"vol", std::to_string(volume)}},
                             Dir.File(std::string(c.Ext) + std::to_string(volume) + ".wav")};
      ASSERT_TRUE(Convert(ffmpeg, conversion));
      levels[volume == 256 ? 0 : 1] = SoundLevel(conversion.Output);
    }
    // Keeps a silent or almost silent reference out of the division below, where the ratio would
    // mean nothing.
    ASSERT_GT(levels[0], 100.0);
    EXPECT_NEAR(levels[1] / levels[0], 0.5, 0.01);
  }
}

}  // namespace
}  // namespace transcode_tests
