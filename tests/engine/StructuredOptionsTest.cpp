// The options with structured values, applied to a transcoder and read back from its tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "Src/FFmpeg/FFmpeg.h"
#include "Src/MyUtils.h"
#include "tests/plugins/FrameHookTestState.h"
#include "tests/support/TestSupport.h"

namespace {

// Each test hands option texts to the Opt methods of a transcoder object and then compares the
// fields and tables they filled; no conversion is run. The derived class re-exposes members of the
// base as public, so a test can read that state and, for the input file count, also set it.
// Refused texts arrive as exceptions, which Refusal turns into their messages, and several tests
// then check that the values stored earlier are still in place. Calls within a test mostly share
// one object, so later expectations depend on the calls made before them.
class TOptionsFFmpeg : public TCustomFFmpeg {
public:
  explicit TOptionsFFmpeg(int AMaxFiles = 1) : TCustomFFmpeg(AMaxFiles) {}
  using TCustomFFmpeg::FFirstHook;
  using TCustomFFmpeg::Faudio_bitstream_filters;
  using TCustomFFmpeg::Finput_files_ts_scale;
  using TCustomFFmpeg::Finput_ts_offset;
  using TCustomFFmpeg::Finter_matrix;
  using TCustomFFmpeg::Fintra_matrix;
  using TCustomFFmpeg::Fmeta_data_maps;
  using TCustomFFmpeg::Fmetadata;
  using TCustomFFmpeg::Fnb_input_files;
  using TCustomFFmpeg::Fnb_meta_data_maps;
  using TCustomFFmpeg::Fnb_stream_maps;
  using TCustomFFmpeg::Frecording_time;
  using TCustomFFmpeg::Frecording_timestamp;
  using TCustomFFmpeg::Fstart_time;
  using TCustomFFmpeg::Fstream_maps;
  using TCustomFFmpeg::Fstreamid_map;
  using TCustomFFmpeg::Fsubtitle_bitstream_filters;
  using TCustomFFmpeg::FTotalOutputDuration;
  using TCustomFFmpeg::Fusing_vhook;
  using TCustomFFmpeg::Fvideo_bitstream_filters;
  using TCustomFFmpeg::Fvideo_rc_override_string;
  using TCustomFFmpeg::Fvstats_filename;
};

class StructuredOptions : public ::testing::Test {
protected:
  // A failed ASSERT in SetUp makes gtest skip the test body, so no option is applied without the
  // libraries.
  void SetUp() override { ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries)); }
};

// Runs ACall and returns the FFmpegException's message ("" when none was raised).
template <typename Call>
std::string Refusal(Call ACall) {
  // Only FFmpegException is turned into text. An exception of an unrelated type leaves this
  // function and fails the test, which is why the EConvertError cases use EXPECT_THROW instead.
  try {
    ACall();
  } catch (const FFmpegException& e) {
    return e.what();
  }
  // The messages expected by the tests are not empty, so a call that was wrongly accepted fails
  // the comparison.
  return "";
}

// Builds ACount consecutive numbers from AFirst, with a comma before each but the first:
// Numbers(3, 8) gives "8,9,10". A count of zero gives an empty text.
std::string Numbers(int ACount, int AFirst = 1) {
  std::string text;
  for (int i = 0; i < ACount; ++i) text += (i ? "," : "") + std::to_string(AFirst + i);
  return text;
}

}  // namespace

TEST_F(StructuredOptions, MapsAppendUntilTheTablesAreFull) {
  TOptionsFFmpeg ffmpeg(1);  // room for 20 stream maps and 1 metadata map
  ffmpeg.OptMap("0.1:1.0");
  // With no part after a colon, the mapped file is also the sync file, so "1" gives 1 for both.
  ffmpeg.OptMap("1");
  ASSERT_EQ(ffmpeg.Fnb_stream_maps, 2);
  EXPECT_EQ(ffmpeg.Fstream_maps[0].file_index, 0);
  EXPECT_EQ(ffmpeg.Fstream_maps[0].stream_index, 1);
  EXPECT_EQ(ffmpeg.Fstream_maps[0].sync_file_index, 1);
  EXPECT_EQ(ffmpeg.Fstream_maps[0].sync_stream_index, 0);
  EXPECT_EQ(ffmpeg.Fstream_maps[1].file_index, 1);
  EXPECT_EQ(ffmpeg.Fstream_maps[1].sync_file_index, 1);
  // Two maps are already stored, so stream numbers 2 to 19 add the remaining 18 and the next call
  // meets a full table.
  for (int i = 2; i < 20; ++i) ffmpeg.OptMap("0." + std::to_string(i));
  EXPECT_EQ(Refusal([&] { ffmpeg.OptMap("0.0"); }), "Too many stream maps: at most 20");
  EXPECT_EQ(ffmpeg.Fnb_stream_maps, 20);
  EXPECT_EQ(ffmpeg.Fstream_maps.size(), 20u);

  ffmpeg.OptMapMetaData("0:1");
  EXPECT_EQ(ffmpeg.Fnb_meta_data_maps, 1);
  EXPECT_EQ(ffmpeg.Fmeta_data_maps[0].out_file, 0);
  EXPECT_EQ(ffmpeg.Fmeta_data_maps[0].in_file, 1);
  // The refused text names input 0 while the stored entry holds input 1, so an overwritten entry
  // would show in the checks below.
  EXPECT_EQ(Refusal([&] { ffmpeg.OptMapMetaData("0:0"); }), "Too many metadata maps: at most 1");
  EXPECT_EQ(ffmpeg.Fnb_meta_data_maps, 1);
  EXPECT_EQ(ffmpeg.Fmeta_data_maps[0].in_file, 1);
}

TEST_F(StructuredOptions, Times) {
  TOptionsFFmpeg ffmpeg;
  // Times are kept in microseconds: 1 min 30 s is 90 s, or 90000000. The same call also sets the
  // total output duration.
  ffmpeg.OptRecordingTime("t", "00:01:30");
  EXPECT_EQ(ffmpeg.Frecording_time, 90000000);
  EXPECT_EQ(ffmpeg.FTotalOutputDuration, 90000000);
  ffmpeg.OptStartTime("ss", "1.5");
  EXPECT_EQ(ffmpeg.Fstart_time, 1500000);
  ffmpeg.OptInputTsOffset("itsoffset", "-2");
  EXPECT_EQ(ffmpeg.Finput_ts_offset, -2000000);
  ffmpeg.OptRecTimestamp("timestamp", "2010-01-02T03:04:05.6Z");
  EXPECT_EQ(ffmpeg.Frecording_timestamp, 1262401446);  // rounded to whole seconds
  // The fraction .6 above went up to second 46 and .4 here goes down to 45; the pair tells
  // rounding apart from cutting off or always rounding up.
  ffmpeg.OptRecTimestamp("timestamp", "2010-01-02T03:04:05.4Z");
  EXPECT_EQ(ffmpeg.Frecording_timestamp, 1262401445);

  struct Bad {
    std::string Option, Text, Message;
  } bad[] = {
      {"t", "abc", "Invalid duration specification for t: abc"},
      {"ss", "1:xx", "Invalid duration specification for ss: 1:xx"},
      {"itsoffset", "", "Invalid duration specification for itsoffset: "},
      {"timestamp", "yesterday", "Invalid date specification for timestamp: yesterday"},
  };
  for (const Bad& b : bad) {
    // The option name of the row picks the method to call. A row matching none of the names would
    // call nothing, yield an empty message and fail below.
    std::string message = Refusal([&] {
      if (b.Option == "t") ffmpeg.OptRecordingTime(b.Option, b.Text);
      if (b.Option == "ss") ffmpeg.OptStartTime(b.Option, b.Text);
      if (b.Option == "itsoffset") ffmpeg.OptInputTsOffset(b.Option, b.Text);
      if (b.Option == "timestamp") ffmpeg.OptRecTimestamp(b.Option, b.Text);
    });
    EXPECT_EQ(message, b.Message) << b.Text;
  }
  // Nothing changed by the refused values.
  EXPECT_EQ(ffmpeg.Frecording_time, 90000000);
  EXPECT_EQ(ffmpeg.FTotalOutputDuration, 90000000);
  EXPECT_EQ(ffmpeg.Fstart_time, 1500000);
  EXPECT_EQ(ffmpeg.Finput_ts_offset, -2000000);
  EXPECT_EQ(ffmpeg.Frecording_timestamp, 1262401445);

  // AV_NOPTS_VALUE stands for no time and leaves the earlier 90 s alone, while the real value
  // after it replaces both the recording time and the total duration.
  ffmpeg.SetRecordingTime(AV_NOPTS_VALUE);
  EXPECT_EQ(ffmpeg.Frecording_time, 90000000);
  ffmpeg.SetRecordingTime(5000000);
  EXPECT_EQ(ffmpeg.Frecording_time, 5000000);
  EXPECT_EQ(ffmpeg.FTotalOutputDuration, 5000000);
}

TEST_F(StructuredOptions, TimeStampScales) {
  TOptionsFFmpeg ffmpeg(2);
  ffmpeg.OptInputTsScale("0:0.5");
  EXPECT_EQ(ffmpeg.Finput_files_ts_scale[0][0], 0.5);
  // Valid stream indexes run from 0 to 19, so these are the nearest values outside on either side.
  // Both give the same message, the negative one too.
  for (const char* bad : {"20:2", "-1:2"})
    EXPECT_EQ(Refusal([&] { ffmpeg.OptInputTsScale(bad); }), "stream index over MAX_STREAMS(20)") << bad;
  ffmpeg.Fnb_input_files = 1;  // the row of the next input
  ffmpeg.OptInputTsScale("19:3");
  EXPECT_EQ(ffmpeg.Finput_files_ts_scale[1][19], 3.0);
  // The scale went to row 1 only; the same stream index in row 0 keeps its zero.
  EXPECT_EQ(ffmpeg.Finput_files_ts_scale[0][19], 0.0);
  ffmpeg.Fnb_input_files = 2;  // every input slot taken: there is no next row
  EXPECT_EQ(Refusal([&] { ffmpeg.OptInputTsScale("0:2"); }), "max input files 2 reached");
  // The count was raised by hand without opening an input, so it goes back to zero before the
  // object is destroyed.
  ffmpeg.Fnb_input_files = 0;
}

TEST_F(StructuredOptions, MetadataPairs) {
  TOptionsFFmpeg ffmpeg;
  EXPECT_EQ(Refusal([&] { ffmpeg.OptMetadata("title"); }), "Missing =");
  EXPECT_TRUE(ffmpeg.Fmetadata.empty());
  ffmpeg.OptMetadata("title=");
  // The text is split at its first equals sign, so the value keeps the later one: key "a", value
  // "b=c". An empty value, as in "title=", is accepted.
  ffmpeg.OptMetadata("a=b=c");
  // Key and value come separately here but join the same list, after the parsed pairs.
  ffmpeg.AddMetadata("year", "2010");
  ASSERT_EQ(ffmpeg.Fmetadata.size(), 3u);
  EXPECT_EQ(ffmpeg.Fmetadata[0].key, "title");
  EXPECT_EQ(ffmpeg.Fmetadata[0].value, "");
  EXPECT_EQ(ffmpeg.Fmetadata[1].key, "a");
  EXPECT_EQ(ffmpeg.Fmetadata[1].value, "b=c");
  EXPECT_EQ(ffmpeg.Fmetadata[2].key, "year");
}

TEST_F(StructuredOptions, StreamIds) {
  TOptionsFFmpeg ffmpeg;
  ffmpeg.OptStreamId("streamid", "2:301");
  // Both numbers may be hexadecimal: 0x3 is index 3 and 0x20 is 32.
  ffmpeg.OptStreamId("streamid", "0x3:0x20");
  EXPECT_EQ(ffmpeg.Fstreamid_map[2], 301);
  EXPECT_EQ(ffmpeg.Fstreamid_map[3], 32);
  ffmpeg.OptStreamId("", "4:5");  // empty texts: nothing
  ffmpeg.OptStreamId("streamid", "");
  EXPECT_EQ(ffmpeg.Fstreamid_map[4], 0);

  // The colon and a text on both sides of it are required; each of these lacks at least one of
  // them.
  for (const char* bad : {"3", ":5", "3:", ":"})
    EXPECT_EQ(Refusal([&] { ffmpeg.OptStreamId("streamid", bad); }),
              std::string("Invalid value \"") + bad +
                  "\" for option \"streamid\", required syntax is \"index:value\"");
  // The last text holds the largest 32-bit int: it still reads as a number, and is refused for its
  // range and not for its syntax.
  for (const char* outside : {"20:5", "-1:5", "2147483647:1"})
    EXPECT_EQ(Refusal([&] { ffmpeg.OptStreamId("streamid", outside); }),
              std::string("Invalid value \"") + outside +
                  "\" for option \"streamid\", the stream index must be 0 to 19");
  // A part that is not wholly a number raises EConvertError, be it the index or a value with
  // trailing letters.
  EXPECT_THROW(ffmpeg.OptStreamId("streamid", "x:5"), EConvertError);
  EXPECT_THROW(ffmpeg.OptStreamId("streamid", "1:5x"), EConvertError);
  // Comparing the whole table shows that no refused call wrote anything, not even "1:5x", whose
  // index is valid.
  std::array<int, 20> expected{};
  expected[2] = 301;
  expected[3] = 32;
  EXPECT_EQ(ffmpeg.Fstreamid_map, expected);
}

TEST_F(StructuredOptions, BitstreamFilters) {
  TOptionsFFmpeg ffmpeg;
  ffmpeg.OptBitstreamFilter("vbsf", "h264_mp4toannexb");
  ffmpeg.OptBitstreamFilter("vbsf", "noise=100");  // arguments are ignored
  ffmpeg.OptBitstreamFilter("absf", "aac_adtstoasc");
  ffmpeg.OptBitstreamFilter("sbsf", "null");
  ffmpeg.OptBitstreamFilter("vbsf", "=noise");  // nothing
  ffmpeg.OptBitstreamFilter("", "noise");       // nothing
  // Names are kept in the order of the calls, and "noise=100" is stored without its argument. The
  // option name decides which of the three lists receives the filter.
  EXPECT_EQ(ffmpeg.Fvideo_bitstream_filters, (std::vector<std::string>{"h264_mp4toannexb", "noise"}));
  EXPECT_EQ(ffmpeg.Faudio_bitstream_filters, (std::vector<std::string>{"aac_adtstoasc"}));
  EXPECT_EQ(ffmpeg.Fsubtitle_bitstream_filters, (std::vector<std::string>{"null"}));
  // The message has lost the outer blanks of the text but keeps the argument.
  EXPECT_EQ(Refusal([&] { ffmpeg.OptBitstreamFilter("vbsf", " nosuchfilter=1 "); }),
            "Unknown bitstream filter nosuchfilter=1");
  EXPECT_EQ(ffmpeg.Fvideo_bitstream_filters.size(), 2u);
}

TEST_F(StructuredOptions, QuantiserMatrices) {
  TOptionsFFmpeg ffmpeg;
  ffmpeg.OptIntraMatrix(Numbers(64));
  ASSERT_EQ(ffmpeg.Fintra_matrix.size(), 64u);
  EXPECT_EQ(ffmpeg.Fintra_matrix[0], 1);
  EXPECT_EQ(ffmpeg.Fintra_matrix[63], 64);
  // Of the 70 numbers 8 to 77 only the first 64 are taken, so the last coefficient is 8 + 63 = 71.
  ffmpeg.OptInterMatrix(Numbers(70, 8));
  ASSERT_EQ(ffmpeg.Finter_matrix.size(), 64u);
  EXPECT_EQ(ffmpeg.Finter_matrix[63], 71);

  // After the 63rd number, coefficient 62 counted from 0, no comma leads on to another, so the
  // message names 62. In the same way "1,2" below stops at coefficient 1.
  const std::string short63 = Numbers(63, 100);
  EXPECT_EQ(Refusal([&] { ffmpeg.OptIntraMatrix(short63); }),
            "Syntax error in matrix \"" + short63 + "\" at coeff 62");
  // The refused matrix leaves the one set before in place.
  EXPECT_EQ(ffmpeg.Fintra_matrix[0], 1);
  // A partly applied matrix would show 100 + 62 = 162 here.
  EXPECT_EQ(ffmpeg.Fintra_matrix[62], 63);
  TOptionsFFmpeg fresh;
  EXPECT_EQ(Refusal([&] { fresh.OptInterMatrix("1,2"); }), "Syntax error in matrix \"1,2\" at coeff 1");
  // The two numbers read before the error are not kept: a matrix that was never set stays empty.
  EXPECT_TRUE(fresh.Finter_matrix.empty());
}

TEST_F(StructuredOptions, RateControlOverrideAndStatisticsFile) {
  TOptionsFFmpeg ffmpeg;
  ffmpeg.OptRcOverride("0,100,2/101,200,-3");
  EXPECT_EQ(ffmpeg.Fvideo_rc_override_string, "0,100,2/101,200,-3");
  ffmpeg.OptVStatsFile("/tmp/stats.log");
  EXPECT_EQ(ffmpeg.Fvstats_filename, "/tmp/stats.log");
  // Switching statistics on replaces the file name given before with one built from a time of day,
  // six digits for hours, minutes and seconds.
  ffmpeg.OptVStats(true);
  EXPECT_TRUE(std::regex_match(ffmpeg.Fvstats_filename, std::regex(".*/vstats_[0-2][0-9][0-5][0-9][0-5][0-9]\\.log")))
      << ffmpeg.Fvstats_filename;
  // rfind with position 0 can match only at the start, so this checks that the name begins with
  // the program's path.
  EXPECT_EQ(ffmpeg.Fvstats_filename.rfind(GetExePath(), 0), 0u);
  ffmpeg.OptVStats(false);
  EXPECT_EQ(ffmpeg.Fvstats_filename, "");
}

TEST_F(StructuredOptions, VideoHooks) {
  const std::string library = std::string(TEST_PLUGIN_DIR) + "/frame_hook_test.so";
  // A folder with a blank in its name: the words are separated by '|'.
  testing_support::TempDir dir("hook dir");
  const std::string copy = dir.File("my hook.so");
  std::filesystem::copy_file(library, copy);

  TOptionsFFmpeg ffmpeg;
  EXPECT_FALSE(ffmpeg.Fusing_vhook);
  ffmpeg.OptVideoHook(copy + "|a b|c");
  // Without a '|' the words are split at blanks, giving the library and "4". The text above has a
  // '|', so the blanks in its path and in "a b" survive.
  ffmpeg.OptVideoHook(library + " 4");
  EXPECT_TRUE(ffmpeg.Fusing_vhook);
  // Hooks are linked in the order they were added. These are ASSERTs because the lines below
  // follow both pointers.
  ASSERT_NE(ffmpeg.FFirstHook, nullptr);
  ASSERT_NE(ffmpeg.FFirstHook->next, nullptr);
  // The cast holds only because both files are the same test plugin, whose context is a
  // FrameHookTestState.
  auto* first = static_cast<FrameHookTestState*>(ffmpeg.FFirstHook->ctx);
  auto* second = static_cast<FrameHookTestState*>(ffmpeg.FFirstHook->next->ctx);
  EXPECT_EQ(first->argc, 3);
  EXPECT_STREQ(first->words[0], copy.c_str());
  EXPECT_STREQ(first->words[1], "a b");
  EXPECT_STREQ(first->words[2], "c");
  EXPECT_EQ(second->argc, 2);
  EXPECT_EQ(second->add, 4);

  TOptionsFFmpeg refused;
  const std::string noProcess = std::string(TEST_PLUGIN_DIR) + "/frame_hook_no_process.so";
  // The message repeats the whole option text, arguments included. A refused hook neither joins
  // the list nor sets the flag, as the last two checks show.
  EXPECT_EQ(Refusal([&] { refused.OptVideoHook(noProcess + " x"); }),
            "Failed to add video hook function: " + noProcess + " x");
  EXPECT_EQ(Refusal([&] { refused.OptVideoHook(""); }), "Failed to add video hook function: ");
  EXPECT_FALSE(refused.Fusing_vhook);
  EXPECT_EQ(refused.FFirstHook, nullptr);
}
