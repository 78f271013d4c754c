/*
 * Checks FFmpeg helper functions against exact expected results: report texts, option recording
 * and picture-to-bitmap conversion. Tests that need the FFmpeg libraries sit on a fixture that
 * loads them before the body runs; the others call the helpers without that step. The option tests
 * follow one path: AllocFFOptions prepares the set, SetFFOption checks a text and files it in
 * dictionaries, and ApplyFFOptions or FFOptionsToDict carries the entries on to a context or a new
 * dictionary. The bitmap tests pass pictures to PictureToBitmap and look at the context that keeps
 * scaler, buffer and bitmap between calls. The default logger is shared by all tests, so those
 * that change it set it back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <mutex>
#include <vector>

#include "Src/FFUtils.h"
#include "Src/FFmpegLogger/FFmpegLogger.h"
#include "tests/support/TestSupport.h"

using testing_support::TempDir;

namespace {

// Collects the lines the logger delivers, on the logging thread.
class LogCapture {
public:
  // Delivery through the main thread is switched off first, because no test here serves that
  // thread while its body runs. The handler captures this, so it must not stay registered longer
  // than the object lives.
  LogCapture() {
    DefaultLogger()->SetTriggerEventInMainThread(false);
    DefaultLogger()->SetOnLog([this](const void*, std::uint32_t, TLogLevel ALevel, const std::string& AText) {
      std::lock_guard<std::mutex> lock(FMutex);
      FLines.push_back({ALevel, AText});
    });
  }
  // Unregisters the handler before FMutex and FLines are destroyed. Keep one capture alive at a
  // time, since this clears the logger's handler whoever set it.
  ~LogCapture() {
    DefaultLogger()->SetOnLog(nullptr);
    DefaultLogger()->SetTriggerEventInMainThread(true);
  }
  // Returns a copy made under the lock, so the caller can loop over it while further lines arrive.
  std::vector<std::pair<TLogLevel, std::string>> Lines() {
    std::lock_guard<std::mutex> lock(FMutex);
    return FLines;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(FMutex);
    FLines.clear();
  }

private:
  // Guards FLines, since the handler runs on whichever thread logs.
  std::mutex FMutex;
  std::vector<std::pair<TLogLevel, std::string>> FLines;
};

std::string DictValue(const AVDictionary* ADict, const char* AKey) {
  const AVDictionaryEntry* entry = ff::av_dict_get(ADict, AKey, nullptr, AV_DICT_MATCH_CASE);
  return entry != nullptr ? entry->value : "<none>";
}

// Reads an option back as FFmpeg prints it. The child search also reaches options private to an
// encoder or muxer. av_opt_get allocates the text, so it is copied and then released with av_free.
std::string OptionText(void* AObject, const char* AName) {
  std::uint8_t* value = nullptr;
  if (ff::av_opt_get(AObject, AName, AV_OPT_SEARCH_CHILDREN, &value) < 0) return "<error>";
  std::string text = value != nullptr ? reinterpret_cast<char*>(value) : "";
  ff::av_free(value);
  return text;
}

// A failed assertion in SetUp keeps the test body from running, so no ff:: call is made without
// the libraries.
class FFUtilsWithLibraries : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries)); }
};

}  // namespace

// ---- report texts ---------------------------------------------------------------------------------

TEST(FFUtils, FormatDuration) {
  // Times are in microseconds and are cut, not rounded: the last case ends in 59.999999 s and
  // prints 59.999 instead of moving on to the next minute.
  struct Case {
    std::int64_t Time;
    const char* Text;
  } cases[] = {
      {AV_NOPTS_VALUE, "N/A"},
      {0, "00:00:00.000"},
      {999, "00:00:00.000"},           // below a millisecond is dropped
      {1999, "00:00:00.001"},
      {3723004000LL, "01:02:03.004"},  // 1 h 2 min 3.004 s
      {25LL * 3600 * 1000000, "25:00:00.000"},   // hours are not wrapped at 24
      {100LL * 3600 * 1000000 + 59999999, "100:00:59.999"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDuration(c.Time), c.Text) << c.Time;
}

TEST(FFUtils, FrameDuration) {
  // Microseconds per frame, 1000000 * den / num, with the fraction dropped: 30000/1001 gives
  // 33366.67 and so 33366. A zero in either part falls back to 40000, the duration at 25 frames
  // per second. The last case needs 64-bit arithmetic, as its result is 10^12.
  struct Case {
    AVRational Rate;
    std::int64_t Duration;
  } cases[] = {{{25, 1}, 40000},  {{30000, 1001}, 33366}, {{24000, 1001}, 41708}, {{0, 0}, 40000},
               {{0, 1}, 40000},   {{25, 0}, 40000},       {{1, 1000000}, 1000000000000LL}};
  for (const Case& c : cases) EXPECT_EQ(FrameDuration(c.Rate), c.Duration) << c.Rate.num << "/" << c.Rate.den;
}

TEST(FFUtils, FormatAVErrorTexts) {
  // Several codes share one text, and the wording is the helper's own: EINVAL reads as invalid
  // data here, not as the system's "Invalid argument".
  struct Case {
    int Code;
    const char* Text;
  } cases[] = {
      {AVERROR(ENOENT), "No such file or directory"},
      {AVERROR(EIO), "I/O error"},
      {AVERROR(ENOMEM), "Not enough memory"},
      {AVERROR_INVALIDDATA, "Invalid data found when processing input"},
      {AVERROR(EINVAL), "Invalid data found when processing input"},
      {AVERROR_EOF, "End of file"},
      {AVERROR(EDOM), "Number syntax expected in filename"},
      {AVERROR_DEMUXER_NOT_FOUND, "Unknown format"},
      {AVERROR_MUXER_NOT_FOUND, "Unknown format"},
      {AVERROR(EILSEQ), "Unknown format"},
      {AVERROR_PROTOCOL_NOT_FOUND, "Unsupported network protocol"},
      {AVERROR(EPROTONOSUPPORT), "Unsupported network protocol"},
      {AVERROR_PATCHWELCOME, "Not yet implemented in FFmpeg"},
      {-1163346256, "Not yet implemented in FFmpeg"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatAVError("in.avi", c.Code), std::string("in.avi: ") + c.Text) << c.Code;
  // The overload with an output string must give the same text as the returning one.
  std::string text;
  FormatAVError("x", AVERROR_EOF, text);
  EXPECT_EQ(text, "x: End of file");
}

// Codes outside the table get FFmpeg's own text; a code FFmpeg has no text for, the numbered one.
TEST_F(FFUtilsWithLibraries, FormatAVErrorTextsOutsideTheTable) {
  // -1 is AVERROR(EPERM), because EPERM is 1 and AVERROR negates it; that is why it reads as a
  // permission error.
  struct Case {
    int Code;
    const char* Text;
  } cases[] = {
      {AVERROR(ENOSPC), "No space left on device"},
      {-1, "Operation not permitted"},
      {AVERROR(EAGAIN), "Resource temporarily unavailable"},
      {AVERROR(EPIPE), "Broken pipe"},  // no longer the end of file
      {AVERROR_BSF_NOT_FOUND, "Bitstream filter not found"},
      {-123456, "Error number -123456 occurred"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatAVError("out.avi", c.Code), std::string("out.avi: ") + c.Text) << c.Code;
}

TEST(FFUtils, CodecTypeName) {
  // The order follows FFmpeg's AVMediaType values, video 0 to attachment 4. The values just
  // outside, -1 and 5, must not index past the names.
  const char* names[] = {"Video", "Audio", "Data", "Subtitle", "Attachment"};
  for (int type = 0; type < 5; ++type) EXPECT_EQ(CodecTypeName(type), names[type]);
  EXPECT_EQ(CodecTypeName(-1), "Unknown");
  EXPECT_EQ(CodecTypeName(5), "Unknown");
}

TEST_F(FFUtilsWithLibraries, GetCodecName) {
  // Short name and long name in parentheses, without a blank between.
  EXPECT_EQ(GetCodecName(AV_CODEC_ID_MPEG4, 0, true), "mpeg4(MPEG-4 part 2)");
  EXPECT_EQ(GetCodecName(AV_CODEC_ID_PCM_S16LE, 0, false), "pcm_s16le(PCM signed 16-bit little-endian)");
  // Without a codec to supply a long name, the short name stands alone, with no empty parentheses.
  EXPECT_EQ(GetCodecName(AV_CODEC_ID_MPEG2TS, 0, false), "mpeg2ts");
  // No encoder exists for VP6: the codec id's own name.
  EXPECT_EQ(GetCodecName(AV_CODEC_ID_VP6, 0, true), "vp6");
  // With no codec id the tag is described instead. MKTAG puts its first character in the lowest
  // byte, so 'a' (0x61) ends up last in the hexadecimal number.
  EXPECT_EQ(GetCodecName(AV_CODEC_ID_NONE, MKTAG('a', 'b', 'c', 'd'), false), "abcd / 0x64636261");
  // The characters are shown only when they are printable; otherwise just the number remains,
  // padded to at least four digits.
  EXPECT_EQ(GetCodecName(AV_CODEC_ID_NONE, 0x1F, false), "0x001f");
  // One unprintable byte, here 0x7F, is enough to drop the character form.
  EXPECT_EQ(GetCodecName(AV_CODEC_ID_NONE, MKTAG('a', 'b', 'c', 0x7F), false), "0x7f636261");

  AVCodecContext* ctx = ff::avcodec_alloc_context3(nullptr);
  ASSERT_NE(ctx, nullptr);
  // No codec is attached to the context, so the name has to come from codec_id alone. The long
  // name brings parentheses of its own, hence the doubled closing one.
  ctx->codec_id = AV_CODEC_ID_MP2;
  std::string name;
  GetCodecName(ctx, false, name);
  EXPECT_EQ(name, "mp2(MP2 (MPEG audio layer 2))");
  ff::avcodec_free_context(&ctx);
}

TEST_F(FFUtilsWithLibraries, GetMetadataValue) {
  AVDictionary* metadata = nullptr;
  // The non-ASCII title checks that the UTF-8 bytes come back unchanged.
  ff::av_dict_set(&metadata, "title", "片名 1", 0);
  EXPECT_EQ(GetMetadataValue(metadata, "TITLE", "none"), "片名 1");  // keys compared case-insensitively
  EXPECT_EQ(GetMetadataValue(metadata, "artist", "none"), "none");
  // A null dictionary, as for a file without metadata, gives the default instead of failing.
  EXPECT_EQ(GetMetadataValue(nullptr, "title", "-"), "-");
  ff::av_dict_free(&metadata);
}

TEST(FFUtils, ReadFileToBuffer) {
  TempDir dir("readfile");
  // The length is passed because the text holds a zero byte, at which the constructor would
  // otherwise stop: 7 characters, the zero and 6 more make 14.
  std::string content("line 1\n\0line 2", 14);
  // The temporary stream closes at the end of the statement, so the content is on disk before it
  // is read.
  std::ofstream(dir.File("preset.txt"), std::ios::binary) << content;
  std::ofstream(dir.File("empty.txt"), std::ios::binary);
  std::string buffer = "old";
  EXPECT_EQ(ReadFileToBuffer(dir.File("preset.txt"), buffer), 0);
  EXPECT_EQ(buffer, content);
  // A zero follows the content without counting in size(), so the buffer can also be read as a C
  // string.
  EXPECT_EQ(buffer.c_str()[buffer.size()], '\0');
  EXPECT_EQ(ReadFileToBuffer(dir.File("empty.txt"), buffer), 0);
  EXPECT_TRUE(buffer.empty());
  // Refilled so that the check below proves that a failed read empties the buffer and leaves no
  // old content behind.
  buffer = "old";
  EXPECT_EQ(ReadFileToBuffer(dir.File("missing.txt"), buffer), -1);
  EXPECT_TRUE(buffer.empty());
  // A path that exists but is a directory fails like a missing file.
  EXPECT_EQ(ReadFileToBuffer(dir.Path().string(), buffer), -1);
}

// ---- generic options ------------------------------------------------------------------------------

TEST_F(FFUtilsWithLibraries, SetFFOptionRefusesUnknownNamesAndBlankTexts) {
  LogCapture log;
  TFFOptions options;
  AllocFFOptions(options, SWS_BICUBIC);
  struct Case {
    const char* Name;
    const char* Value;
  } cases[] = {{"no_such_option", "1"}, {"", "1"}, {"  ", "1"}, {"b", ""}, {"b", " \t"}, {"xno_such_option", "1"}};
  // "b" is a valid option, so its two cases are refused for the blank value alone.
  for (const Case& c : cases) EXPECT_FALSE(SetFFOption(options, c.Name, c.Value)) << c.Name;
  EXPECT_TRUE(options.opt_names.empty());
  // A dictionary is created by its first entry, so a null pointer shows that nothing was recorded.
  for (AVDictionary* dict : options.avcodec_opts) EXPECT_EQ(dict, nullptr);
  EXPECT_EQ(options.avformat_opts, nullptr);
  EXPECT_EQ(options.sws_opts, nullptr);
  // More serious levels have lower numbers, so this allows informational lines but no warning or
  // error.
  for (const auto& line : log.Lines()) EXPECT_GT(line.first, llWarning) << line.second;  // no message
}

// A codec option goes into each media type whose flag it has (data and attachment take all).
TEST_F(FFUtilsWithLibraries, SetFFOptionRecordsPerMediaType) {
  TFFOptions options;
  AllocFFOptions(options, SWS_BICUBIC);
  ASSERT_TRUE(SetFFOption(options, "b", "1000000"));  // video and audio
  EXPECT_EQ(DictValue(options.avcodec_opts[AVMEDIA_TYPE_VIDEO], "b"), "1000000");
  EXPECT_EQ(DictValue(options.avcodec_opts[AVMEDIA_TYPE_AUDIO], "b"), "1000000");
  EXPECT_EQ(DictValue(options.avcodec_opts[AVMEDIA_TYPE_DATA], "b"), "1000000");
  EXPECT_EQ(DictValue(options.avcodec_opts[AVMEDIA_TYPE_SUBTITLE], "b"), "<none>");
  EXPECT_EQ(DictValue(options.avcodec_opts[AVMEDIA_TYPE_ATTACHMENT], "b"), "1000000");

  ASSERT_TRUE(SetFFOption(options, "ar", "22050"));  // audio only
  EXPECT_EQ(DictValue(options.avcodec_opts[AVMEDIA_TYPE_AUDIO], "ar"), "22050");
  EXPECT_EQ(DictValue(options.avcodec_opts[AVMEDIA_TYPE_VIDEO], "ar"), "<none>");

  // A name that is no option but one with a leading media letter: "acutoff" is the audio "cutoff",
  // "vg" the video "g".
  ASSERT_TRUE(SetFFOption(options, "acutoff", "15000"));
  ASSERT_TRUE(SetFFOption(options, "vg", "12"));
  EXPECT_EQ(DictValue(options.avcodec_opts[AVMEDIA_TYPE_AUDIO], "cutoff"), "15000");
  EXPECT_EQ(DictValue(options.avcodec_opts[AVMEDIA_TYPE_VIDEO], "g"), "12");
  // The stripped name goes only to the media type its letter stands for, even though the same call
  // without the letter could reach others.
  EXPECT_EQ(DictValue(options.avcodec_opts[AVMEDIA_TYPE_VIDEO], "cutoff"), "<none>");
  EXPECT_EQ(DictValue(options.avcodec_opts[AVMEDIA_TYPE_AUDIO], "g"), "<none>");
  EXPECT_EQ(DictValue(options.avcodec_opts[AVMEDIA_TYPE_AUDIO], "acutoff"), "<none>");
  // "ab" is an audio option of its own in this FFmpeg.
  ASSERT_TRUE(SetFFOption(options, "ab", "64000"));
  EXPECT_EQ(DictValue(options.avcodec_opts[AVMEDIA_TYPE_AUDIO], "ab"), "64000");
  EXPECT_EQ(DictValue(options.avcodec_opts[AVMEDIA_TYPE_VIDEO], "ab"), "<none>");
  // Names are listed in the order they were set and without the media letter. "ab" appears as
  // itself because an exact option name wins over the split into "a" and "b"; otherwise it would
  // have replaced the audio bit rate.
  EXPECT_EQ(options.opt_names, (std::vector<std::string>{"b", "ar", "cutoff", "g", "ab"}));

  FreeFFOptions(options);
  EXPECT_TRUE(options.opt_names.empty());
  // The pointers are reset as well as released, so the freed set holds no dangling dictionary.
  EXPECT_EQ(options.avcodec_opts[AVMEDIA_TYPE_VIDEO], nullptr);
}

// A bad value is refused with one error line and leaves what was recorded before.
TEST_F(FFUtilsWithLibraries, SetFFOptionRefusesBadValuesWithOneErrorLine) {
  LogCapture log;
  TFFOptions options;
  AllocFFOptions(options, SWS_BICUBIC);
  // A good value comes first, so that the end of the test can show it survived the refused "fast".
  // The log is then cleared to count only errors from the cases.
  ASSERT_TRUE(SetFFOption(options, "b", "500k"));
  log.Clear();
  struct Case {
    const char* Name;
    const char* Value;
  } cases[] = {{"b", "fast"}, {"crf", "abc"}, {"g", "1.5.3"}, {"fflags", "+nosuchflag"}, {"ab", "much"}};
  for (const Case& c : cases) {
    EXPECT_FALSE(SetFFOption(options, c.Name, c.Value)) << c.Name;
    std::vector<std::string> errors;
    for (const auto& line : log.Lines())
      if (line.first <= llError) errors.push_back(line.second);
    // Comparing whole vectors demands exactly one error, even for "b", which belongs to several
    // media types.
    EXPECT_EQ(errors, std::vector<std::string>{std::string("Invalid value \"") + c.Value + "\" for option \"" +
                                               c.Name + "\""})
        << c.Name;
    log.Clear();
  }
  EXPECT_EQ(options.opt_names, std::vector<std::string>{"b"});
  // The text is kept as typed; "500k" is not turned into a number at this stage.
  EXPECT_EQ(DictValue(options.avcodec_opts[AVMEDIA_TYPE_VIDEO], "b"), "500k");
  EXPECT_EQ(DictValue(options.avcodec_opts[AVMEDIA_TYPE_AUDIO], "b"), "500k");
  EXPECT_EQ(options.avformat_opts, nullptr);
}

// Options private to one encoder (libx264's preset and crf) are known and reach a real encoder context
// together with the public ones, long values uncut.
TEST_F(FFUtilsWithLibraries, ApplyFFOptionsSetsPublicAndPrivateCodecOptions) {
  const AVCodec* x264 = ff::avcodec_find_encoder_by_name("libx264");
  // libx264 is an optional part of FFmpeg, so its absence skips the test and does not fail it.
  if (x264 == nullptr) GTEST_SKIP() << "no libx264 in this FFmpeg build";
  TFFOptions options;
  AllocFFOptions(options, SWS_BICUBIC);
  std::string separator(400, 'x');
  ASSERT_TRUE(SetFFOption(options, "preset", "veryfast"));
  ASSERT_TRUE(SetFFOption(options, "crf", "23"));
  // "vb" splits into the video letter and "b", so the value shows up as the context's bit_rate
  // further down.
  ASSERT_TRUE(SetFFOption(options, "vb", "777000"));
  ASSERT_TRUE(SetFFOption(options, "ar", "8000"));
  ASSERT_TRUE(SetFFOption(options, "dump_separator", separator));
  EXPECT_EQ(DictValue(options.avcodec_opts[AVMEDIA_TYPE_VIDEO], "preset"), "veryfast");
  EXPECT_EQ(DictValue(options.avcodec_opts[AVMEDIA_TYPE_AUDIO], "crf"), "<none>");

  // Allocated for this encoder, because preset and crf exist only in the private data that comes
  // with it.
  AVCodecContext* ctx = ff::avcodec_alloc_context3(x264);
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(ApplyFFOptions(options, ctx, options.avcodec_opts[AVMEDIA_TYPE_VIDEO],
                           AV_OPT_FLAG_VIDEO_PARAM | AV_OPT_FLAG_ENCODING_PARAM),
            0);
  EXPECT_EQ(OptionText(ctx, "preset"), "veryfast");
  // crf is a floating-point option, so FFmpeg prints it with six decimals. The dictionary below
  // still holds the "23" that was typed.
  EXPECT_EQ(OptionText(ctx, "crf"), "23.000000");
  EXPECT_EQ(ctx->bit_rate, 777000);
  EXPECT_EQ(ctx->sample_rate, 0);  // an audio option is not in the video dictionary
  EXPECT_EQ(OptionText(ctx, "dump_separator"), separator);

  // Flags that the option lacks keep it out: "b" is no subtitle option.
  AVCodecContext* other = ff::avcodec_alloc_context3(nullptr);
  // Leaving out an option for its flags is no error, so the result is still 0.
  ASSERT_EQ(ApplyFFOptions(options, other, options.avcodec_opts[AVMEDIA_TYPE_VIDEO], AV_OPT_FLAG_SUBTITLE_PARAM), 0);
  // Only the inequality is checked, since the default bit rate is FFmpeg's choice.
  EXPECT_NE(other->bit_rate, 777000);
  ff::avcodec_free_context(&other);

  // The same values as a dictionary for avcodec_open2, filtered the same way.
  AVDictionary* dict = FFOptionsToDict(options, options.avcodec_opts[AVMEDIA_TYPE_VIDEO], ff::avcodec_get_class(),
                                       AV_OPT_FLAG_VIDEO_PARAM | AV_OPT_FLAG_ENCODING_PARAM);
  EXPECT_EQ(DictValue(dict, "preset"), "veryfast");
  EXPECT_EQ(DictValue(dict, "crf"), "23");
  EXPECT_EQ(DictValue(dict, "b"), "777000");
  // The returned dictionary belongs to the caller and is released apart from the options.
  ff::av_dict_free(&dict);
  ff::avcodec_free_context(&ctx);
}

TEST_F(FFUtilsWithLibraries, FormatAndScalerOptions) {
  TFFOptions options;
  AllocFFOptions(options, SWS_BICUBIC);
  // Until sws_flags is recorded, the value given to AllocFFOptions applies.
  EXPECT_EQ(FFOptionsSwsFlags(options), SWS_BICUBIC);
  ASSERT_TRUE(SetFFOption(options, "fflags", "+genpts"));
  ASSERT_TRUE(SetFFOption(options, "movflags", "+faststart"));  // private to the mov/mp4 muxers
  ASSERT_TRUE(SetFFOption(options, "sws_flags", "bilinear"));
  EXPECT_EQ(DictValue(options.avformat_opts, "fflags"), "+genpts");
  EXPECT_EQ(DictValue(options.sws_opts, "sws_flags"), "bilinear");
  // Format and scaler options must not leak into the codec dictionaries.
  EXPECT_EQ(options.avcodec_opts[AVMEDIA_TYPE_VIDEO], nullptr);
  EXPECT_EQ(FFOptionsSwsFlags(options), SWS_BILINEAR);

  AVFormatContext* oc = nullptr;
  // The format name selects the mp4 muxer, whose private options include movflags.
  ASSERT_GE(ff::avformat_alloc_output_context2(&oc, nullptr, "mp4", nullptr), 0);
  EXPECT_EQ(ApplyFFOptions(options, oc, options.avformat_opts, AV_OPT_FLAG_ENCODING_PARAM), 0);
  EXPECT_TRUE(oc->flags & AVFMT_FLAG_GENPTS);
  // FFmpeg prints flag options as eight hexadecimal digits, not by name.
  EXPECT_EQ(OptionText(oc, "movflags"), "0x00000080");  // faststart
  ff::avformat_free_context(oc);

  // For an input: the demuxing options only (movflags is a muxer's).
  AVDictionary* dict = FFOptionsToDict(options, options.avformat_opts, ff::avformat_get_class(),
                                       AV_OPT_FLAG_DECODING_PARAM);
  // fflags serves both reading and writing, so it passes this filter as well as the encoding one
  // above.
  EXPECT_EQ(DictValue(dict, "fflags"), "+genpts");
  EXPECT_EQ(DictValue(dict, "movflags"), "<none>");
  ff::av_dict_free(&dict);
}

TEST_F(FFUtilsWithLibraries, DebugOptionRaisesTheLogLevel) {
  // The level is remembered because the logger outlives this test.
  TLogLevel before = DefaultLogger()->LogLevel();
  DefaultLogger()->SetLogLevel(llInfo);
  TFFOptions options;
  AllocFFOptions(options, SWS_BICUBIC);
  // Zero sets no debug flag, so the level stays; only a value that switches some debugging on
  // raises it.
  ASSERT_TRUE(SetFFOption(options, "debug", "0"));
  EXPECT_EQ(DefaultLogger()->LogLevel(), llInfo);
  ASSERT_TRUE(SetFFOption(options, "debug", "pict"));
  EXPECT_EQ(DefaultLogger()->LogLevel(), llDebug);
  DefaultLogger()->SetLogLevel(before);
}

// ---- pictures to bitmaps --------------------------------------------------------------------------

namespace {

// av_frame_free wants the address of a pointer, which the by-value parameter provides.
struct FrameDeleter {
  void operator()(AVFrame* AFrame) const { ff::av_frame_free(&AFrame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

// Format and size must be set before av_frame_get_buffer, which works out the planes from them.
// Alignment 0 leaves the row padding to FFmpeg, so callers must step by linesize and not by width.
FramePtr MakeFrame(AVPixelFormat AFormat, int AWidth, int AHeight) {
  FramePtr frame(ff::av_frame_alloc());
  frame->format = AFormat;
  frame->width = AWidth;
  frame->height = AHeight;
  EXPECT_GE(ff::av_frame_get_buffer(frame.get(), 0), 0);
  return frame;
}

// Leaves room for rounding in the conversion from YUV to RGB.
bool Near(int A, int B) { return std::abs(A - B) <= 4; }

}  // namespace

// A YUV picture with red above and blue below comes out as those colours in BGR order.
TEST_F(FFUtilsWithLibraries, PictureToBitmapConvertsYuv) {
  FramePtr frame = MakeFrame(AV_PIX_FMT_YUV420P, 16, 8);
  // Limited-range values: Y 81, U 90, V 240 is red and Y 41, U 240, V 110 is blue.
  for (int y = 0; y < 8; ++y) std::memset(frame->data[0] + y * frame->linesize[0], y < 4 ? 81 : 41, 16);
  // The chroma planes have half the size both ways, 8 by 4, so their row 2 starts the blue half at
  // picture row 4.
  for (int y = 0; y < 4; ++y) {
    std::memset(frame->data[1] + y * frame->linesize[1], y < 2 ? 90 : 240, 8);
    std::memset(frame->data[2] + y * frame->linesize[2], y < 2 ? 240 : 110, 8);
  }
  TRGBConvertContext context;
  ASSERT_TRUE(PictureToBitmap(context, frame.get()));
  ASSERT_TRUE(context.Bitmap);
  EXPECT_EQ(context.Bitmap->Width(), 16);
  EXPECT_EQ(context.Bitmap->Height(), 8);
  EXPECT_NE(context.toRGB_convert_ctx, nullptr);
  // Rows 3 and 4 at the colour border are left out, as chroma scaling may blend them.
  for (int y : {0, 2, 5, 7}) {
    for (int x : {0, 7, 15}) {
      const std::uint8_t* p = context.Bitmap->ScanLine(y) + 3 * x;
      int b = p[0], g = p[1], r = p[2];
      if (y < 4)
        EXPECT_TRUE(Near(r, 255) && Near(g, 0) && Near(b, 0)) << x << "," << y << ": " << r << " " << g << " " << b;
      else
        EXPECT_TRUE(Near(r, 0) && Near(g, 0) && Near(b, 255)) << x << "," << y << ": " << r << " " << g << " " << b;
    }
  }
}

// BGR24 of odd width goes through the scaler; the bitmap gets exactly the pixels.
TEST_F(FFUtilsWithLibraries, PictureToBitmapOddWidthGoesThroughTheScaler) {
  FramePtr frame = MakeFrame(AV_PIX_FMT_BGR24, 15, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 15; ++x) {
      std::uint8_t* p = frame->data[0] + y * frame->linesize[0] + 3 * x;
      // Each channel follows its own formula, so swapped channels or shifted pixels would show.
      // The largest values, 224, 180 and 17, fit a byte.
      p[0] = static_cast<std::uint8_t>(x * 16);
      p[1] = static_cast<std::uint8_t>(y * 60);
      p[2] = static_cast<std::uint8_t>(x + y);
    }
  TRGBConvertContext context;
  ASSERT_TRUE(PictureToBitmap(context, frame.get()));
  EXPECT_NE(context.toRGB_convert_ctx, nullptr);
  // After a conversion the reference points at the context's own picture, not at the source frame.
  EXPECT_EQ(context.RGBPictureRefData, context.RGBPicture.Data());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 15; ++x)
      EXPECT_EQ(context.Bitmap->Pixel(x, y), ColorRGB(x + y, y * 60, x * 16)) << x << "," << y;
}

// A BGR24 picture of even size whose rows already have the bitmap's padding is copied without the
// scaler; the buffer and scaler of a converting context are reused for the next picture.
TEST_F(FFUtilsWithLibraries, PictureToBitmapCopiesMatchingRowsAndReusesBuffers) {
  const int width = 14, height = 6, stride = TBitmap::RowSizeFor(width);  // 42 bytes padded to 44
  // Green is never written and stays 0, as do the two padding bytes of each row.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(stride * height), 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      pixels[y * stride + 3 * x] = static_cast<std::uint8_t>(10 * x);
      pixels[y * stride + 3 * x + 2] = static_cast<std::uint8_t>(30 * y);
    }
  const std::uint8_t* data[4] = {pixels.data(), nullptr, nullptr, nullptr};
  const int linesize[4] = {stride, 0, 0, 0};
  TRGBConvertContext context;
  ASSERT_TRUE(PictureToBitmap(context, data, linesize, AV_PIX_FMT_BGR24, width, height));
  EXPECT_EQ(context.toRGB_convert_ctx, nullptr);
  EXPECT_EQ(context.RGBPicture.Buffer(), nullptr);
  // Without a conversion the context refers to the caller's plane array itself, so that array must
  // live as long as the reference is used.
  EXPECT_EQ(context.RGBPictureRefData, data);
  // At x 13 and y 5, blue is 10 * 13 = 130 and red is 30 * 5 = 150.
  EXPECT_EQ(context.Bitmap->Pixel(13, 5), ColorRGB(150, 0, 130));

  // Another stride forces the scaler; the second same-sized call allocates nothing new.
  FramePtr frame = MakeFrame(AV_PIX_FMT_YUV420P, 32, 16);
  ASSERT_TRUE(PictureToBitmap(context, frame.get()));
  const std::uint8_t* buffer = context.RGBPicture.Buffer();
  SwsContext* scaler = context.toRGB_convert_ctx;
  TBitmap* bitmap = context.Bitmap.get();
  // Ensures the comparisons below do not pass merely because both pointers are null.
  ASSERT_NE(buffer, nullptr);
  ASSERT_TRUE(PictureToBitmap(context, frame.get()));
  EXPECT_EQ(context.RGBPicture.Buffer(), buffer);
  EXPECT_EQ(context.toRGB_convert_ctx, scaler);
  EXPECT_EQ(context.Bitmap.get(), bitmap);
  // A smaller picture keeps the large enough buffer.
  FramePtr small = MakeFrame(AV_PIX_FMT_YUV420P, 16, 8);
  // 16 by 8 needs less room than the 32 by 16 before it, so only the bitmap changes size.
  ASSERT_TRUE(PictureToBitmap(context, small.get()));
  EXPECT_EQ(context.RGBPicture.Buffer(), buffer);
  EXPECT_EQ(context.Bitmap->Width(), 16);

  // A zero width is refused even with valid pixel data.
  EXPECT_FALSE(PictureToBitmap(context, data, linesize, AV_PIX_FMT_BGR24, 0, height));
  // Reset releases scaler, buffer and bitmap and puts the pixel format back to BGR24, so the
  // context starts afresh.
  ResetRGBConvertContext(context);
  EXPECT_EQ(context.RGBPicture.Buffer(), nullptr);
  EXPECT_EQ(context.toRGB_convert_ctx, nullptr);
  EXPECT_FALSE(context.Bitmap);
  EXPECT_EQ(context.RGBPicture.Capacity(), 0u);
  EXPECT_EQ(context.RGBPixFmt, AV_PIX_FMT_BGR24);
}
