// The probe's file and stream information and its information text, on generated clips.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <regex>
#include <sstream>
#include <vector>

#include "Src/AVProbe/AVProbe.h"
#include "Src/AVProbe/AVProbeText.h"
#include "Src/FFUtils.h"
#include "tests/support/MediaGenerator.h"
#include "tests/support/TestSupport.h"

using namespace testing_support;

namespace {

// Gives each test its own temporary folder and its own probe, so no loaded file or error text
// carries over from one test to another.
class AVProbeInfo : public ::testing::Test {
protected:
  // The library functions are loaded at run time and must be there before a clip is made or
  // probed. A fatal failure in SetUp keeps the test body from running.
  void SetUp() override { ASSERT_TRUE(LoadLibrariesForTest(ConverterLibraries)); }

  // Makes the clip and loads it into FProbe.
  std::string Load(const std::string& AName, const ClipSpec& ASpec) {
    std::string path = MakeClipOrFail(FDir, AName, ASpec);
    // EXPECT and not ASSERT, because the fatal macros return without a value and cannot be used in
    // a function that returns a string. After a failed load the test goes on and its own checks
    // fail too.
    EXPECT_TRUE(FProbe.LoadFile(path)) << FProbe.LastErrMsg();
    return path;
  }

  // Declared before the probe so that it is destroyed after it: the probe is gone before the
  // folder object that holds its clip.
  TempDir FDir{"probe_info"};
  TAVProbe FProbe;
};

// The lines of an information text; fails when a line does not end with "\r\n".
std::vector<std::string> Lines(const std::string& AText) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < AText.size()) {
    // For "a\r\nb\r\n" the ends are found at 1 and 4, the start moves from 0 to 3 to 6, and the
    // loop stops at the size with two lines. An empty text gives no lines and no failure.
    std::size_t end = AText.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "unterminated last line: " << AText.substr(start);
      break;
    }
    std::string line = AText.substr(start, end - start);
    // Catches a bare "\n" in the middle of what the "\r\n" search took for one line.
    EXPECT_EQ(line.find('\n'), std::string::npos) << "line feed without carriage return in: " << line;
    lines.push_back(line);
    start = end + 2;
  }
  return lines;
}

// Searching backwards from position 0 can match at the very start alone, which makes rfind a
// prefix test. Indented lines therefore count only if the prefix has the same indent.
int CountLinesStartingWith(const std::vector<std::string>& ALines, const std::string& APrefix) {
  int count = 0;
  for (const std::string& line : ALines)
    if (line.rfind(APrefix, 0) == 0) ++count;
  return count;
}

// Gives the number of lines, one past the last index, when nothing matches. Callers need to know
// that the line exists before they index with the result, either by a count or by comparing with
// size().
std::size_t IndexOfLineStartingWith(const std::vector<std::string>& ALines, const std::string& APrefix) {
  for (std::size_t i = 0; i < ALines.size(); ++i)
    if (ALines[i].rfind(APrefix, 0) == 0) return i;
  return ALines.size();
}

}  // namespace

TEST_F(AVProbeInfo, AviClipGivesSizesDurationsStreamsAndText) {
  std::string path = Load("clip.avi", AviClip());
  EXPECT_EQ(FProbe.FormatName(), "avi");
  EXPECT_EQ(FProbe.FileSize(), static_cast<std::int64_t>(std::filesystem::file_size(path)));
  EXPECT_EQ(FProbe.StreamCount(), 2);
  // AVI has no programs, which is why the text further down lists the streams directly.
  EXPECT_EQ(FProbe.ProgramCount(), 0);
  EXPECT_EQ(FProbe.VideoStreamCount(), 1);
  EXPECT_EQ(FProbe.AudioStreamCount(), 1);
  EXPECT_EQ(FProbe.SubtitleStreamCount(), 0);
  EXPECT_EQ(FProbe.FirstVideoStreamIndex(), 0);
  EXPECT_EQ(FProbe.FirstAudioStreamIndex(), 1);
  // A kind that the file lacks gives -1, so the index can be tested before it is used.
  EXPECT_EQ(FProbe.FirstSubtitleStreamIndex(), -1);
  EXPECT_TRUE(FProbe.IsVideoStream(0));
  EXPECT_TRUE(FProbe.IsAudioStream(1));
  EXPECT_FALSE(FProbe.IsSubtitleStream(1));

  TFileStreamInfo info = FProbe.FileStreamInfo();
  // File times are in microseconds; the clip may last from 0.94 to 1.06 seconds.
  EXPECT_NEAR(info.Duration, 1000000, 60000);
  EXPECT_EQ(info.StartTime, 0);
  EXPECT_GT(info.BitRate, 0);

  std::vector<std::string> lines = Lines(FProbe.FileInfoText());
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(lines[0], "File Name: " + path);
  EXPECT_EQ(lines[1], "Format Name: avi");
  EXPECT_EQ(lines[2], "Format Long Name: AVI (Audio Video Interleaved)");
  EXPECT_EQ(lines[3], "File Size: " + FormatByteSize(FProbe.FileSize()));
  EXPECT_EQ(lines[4], "Duration: " + FormatDuration(info.Duration));
  EXPECT_EQ(lines[5], "StartTime: 0.000000");
  // The division drops the remainder: 345678 bit/s would be shown as 345 kb/s.
  EXPECT_EQ(lines[6], "Bit Rate: " + std::to_string(info.BitRate / 1000) + " kb/s");
  EXPECT_EQ(lines[7], "Metadata:");
  // The muxing library writes this tag itself, with its version after "Lavf", so just the start of
  // the line is compared. Tag names are padded to 16 characters before the colon.
  EXPECT_EQ(lines[8].rfind("  software        : Lavf", 0), 0u) << lines[8];
  // Without programs every stream is listed once, in stream order.
  ASSERT_EQ(CountLinesStartingWith(lines, "Stream #0"), 1);
  // These fatal counts also ensure that the index lookups below find a line.
  ASSERT_EQ(CountLinesStartingWith(lines, "Stream #1"), 1);
  std::string video = lines[IndexOfLineStartingWith(lines, "Stream #0")];
  std::string audio = lines[IndexOfLineStartingWith(lines, "Stream #1")];
  EXPECT_LT(IndexOfLineStartingWith(lines, "Stream #0"), IndexOfLineStartingWith(lines, "Stream #1"));
  // The expression has to match the whole line. The loose parts stand for codec details that may
  // vary, while the time base, size, rates and start time are fixed.
  EXPECT_TRUE(std::regex_match(video, std::regex(R"(Stream #0, 1/25: Video: mpeg4 .*, 160x120 .*)"
                                                 R"(, 25 fps, 25 tbr, 25 tbn, 25 tbc, StartTime: 0\.000000, )"
                                                 R"(Duration: 00:00:01\.0\d\d)")))
      << video;
  EXPECT_TRUE(std::regex_match(audio, std::regex(R"(Stream #1, \d+/\d+: Audio: mp3.*44100 Hz, stereo.*)"
                                                 R"(, StartTime: 0\.000000, Duration: 00:00:01\.\d\d\d)")))
      << audio;
}

TEST_F(AVProbeInfo, TwoAudioStreamsAndTheStreamRecords) {
  Load("two.mkv", TwoAudioClip());
  EXPECT_EQ(FProbe.StreamCount(), 3);
  EXPECT_EQ(FProbe.VideoStreamCount(), 1);
  EXPECT_EQ(FProbe.AudioStreamCount(), 2);
  EXPECT_EQ(FProbe.FirstAudioStreamIndex(), 1);

  TAudioStreamInfo first = FProbe.AudioStreamInfo(1);
  EXPECT_EQ(first.Language, "eng");
  // The name is the short codec name followed by the long one in parentheses, so the prefix with
  // "(" pins the short name exactly.
  EXPECT_EQ(first.CodecName.rfind("aac(", 0), 0u) << first.CodecName;
  EXPECT_EQ(first.SampleRate, 44100);
  EXPECT_EQ(first.Channels, 2);
  EXPECT_EQ(first.SampleFormat, AV_SAMPLE_FMT_FLTP);
  EXPECT_NEAR(first.StartTimeScaled, 0, 60000);
  EXPECT_EQ(first.StartTimeScaled, first.StartTime * 1000);  // matroska's time base is 1/1000

  TAudioStreamInfo second = FProbe.AudioStreamInfo(2);
  EXPECT_EQ(second.Language, "chi");
  EXPECT_EQ(second.CodecName.rfind("mp3", 0), 0u) << second.CodecName;
  EXPECT_EQ(second.SampleRate, 22050);
  EXPECT_EQ(second.Channels, 1);

  // The call without an index must pick stream 1, the first audio stream, although the file has a
  // second one with other values.
  TAudioStreamInfo byDefault = FProbe.FirstAudioStreamInfo();
  EXPECT_EQ(byDefault.SampleRate, first.SampleRate);
  EXPECT_EQ(byDefault.Language, first.Language);

  TVideoStreamInfo video = FProbe.FirstVideoStreamInfo();
  EXPECT_EQ(video.Width, 160);
  EXPECT_EQ(video.Height, 120);
  EXPECT_EQ(video.PixFmt, AV_PIX_FMT_YUV420P);
  EXPECT_EQ(video.FrameRate.num, 25);
  EXPECT_EQ(video.FrameRate.den, 1);
  EXPECT_FLOAT_EQ(video.AspectRatio, 160.0f / 120.0f);
  EXPECT_EQ(video.CodecName.rfind("mpeg4(", 0), 0u) << video.CodecName;
  EXPECT_EQ(video.Duration, AV_NOPTS_VALUE);  // matroska gives streams no duration
  // The two fields mark a missing duration differently: the raw value keeps the library's
  // AV_NOPTS_VALUE, the scaled one is -1.
  EXPECT_EQ(video.DurationScaled, -1);

  // The language shows in the stream line; the second audio stream follows the first.
  std::vector<std::string> lines = Lines(FProbe.FileInfoText());
  EXPECT_EQ(CountLinesStartingWith(lines, "Stream #1(eng), 1/1000: Audio: aac"), 1);
  EXPECT_EQ(CountLinesStartingWith(lines, "Stream #2(chi), 1/1000: Audio: mp3"), 1);
}

// A wrong query does not throw: it returns a record with its reset values and leaves the reason in
// LastErrMsg. The clip has three streams, so 3 is the first index out of range.
TEST_F(AVProbeInfo, WrongKindsAndIndexesGiveResetRecordsAndTheirMessages) {
  Load("two.mkv", TwoAudioClip());
  struct Case {
    const char* Name;
    std::function<bool(TAVProbe&)> Query;  // true when the query gave its reset result
    std::string Message;
  } cases[] = {
      {"audio record of the video stream", [](TAVProbe& p) { return p.AudioStreamInfo(0).SampleRate == -1; },
       "stream #0 is not audio stream."},
      {"video record of an audio stream",
       [](TAVProbe& p) {
         // Taken once, so that the four checks look at the same record.
         TVideoStreamInfo v = p.VideoStreamInfo(2);
         return v.Width == -1 && v.AspectRatio == -1.0f && v.FrameRate.num == -1 && v.CodecName.empty();
       },
       "stream #2 is not video stream."},
      {"subtitle record of a file without subtitles",
       [](TAVProbe& p) { return p.FirstSubtitleStreamInfo().CodecName.empty(); }, "no subtitle stream."},
      {"index past the streams", [](TAVProbe& p) { return p.AudioStreamInfo(3).Channels == -1; },
       "stream index #3 is invalid."},
      {"kind test at StreamCount", [](TAVProbe& p) { return !p.IsVideoStream(p.StreamCount()); },
       "stream index #3 is invalid."},
      {"kind test of a negative index", [](TAVProbe& p) { return !p.IsAudioStream(-1); },
       "stream index #-1 is invalid."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The query has to run before the message is read, and the message before the next query,
    // since the cases share one probe and its last error text.
    EXPECT_TRUE(c.Query(FProbe));
    EXPECT_EQ(FProbe.LastErrMsg(), c.Message);
  }
}

TEST_F(AVProbeInfo, TransportStreamListsProgramStreamsFirstAndOnlyOnce) {
  ClipSpec spec = MpegTsClip();
  // Shifts the stream times to start at 1.4 seconds, so that a start time other than zero reaches
  // both the record and the text.
  spec.StartOffset = 1.4;
  spec.DataPackets = 5;
  Load("clip.ts", spec);
  EXPECT_EQ(FProbe.FormatName(), "mpegts");
  EXPECT_EQ(FProbe.ProgramCount(), 1);
  // The data stream counts as a stream but as none of the three kinds.
  EXPECT_EQ(FProbe.StreamCount(), 3);
  // One less than the stream count: the data stream belongs to none of these three counters.
  EXPECT_EQ(FProbe.VideoStreamCount() + FProbe.AudioStreamCount() + FProbe.SubtitleStreamCount(), 2);
  TFileStreamInfo info = FProbe.FileStreamInfo();
  EXPECT_NEAR(info.StartTime, 1400000, 100000);

  std::vector<std::string> lines = Lines(FProbe.FileInfoText());
  std::size_t program = IndexOfLineStartingWith(lines, "Program ");
  // Guards the indexing below, since a missing program line would give an index past the end.
  ASSERT_LT(program, lines.size());
  // The program number is followed by the provider and the service name, joined by "@".
  EXPECT_EQ(lines[program], "Program 1 FFmpeg@Service01");
  EXPECT_EQ(lines[program + 1], "  Metadata:");
  // The bracket holds the stream's id in the transport stream, in hexadecimal, and 1/90000 is the
  // clock of that format. A count of exactly one shows that a stream listed under its program is
  // not listed again afterwards.
  EXPECT_EQ(CountLinesStartingWith(lines, "Stream #0[0x100], 1/90000: Video: mpeg2video"), 1);
  EXPECT_EQ(CountLinesStartingWith(lines, "Stream #1[0x101], 1/90000: Audio: mp2"), 1);
  EXPECT_EQ(CountLinesStartingWith(lines, "Stream #2[0x102], 1/90000: Data: "), 1);
  EXPECT_LT(program, IndexOfLineStartingWith(lines, "Stream #0"));
  EXPECT_EQ(lines[IndexOfLineStartingWith(lines, "StartTime: ")], "StartTime: " + SecondsText(info.StartTime));
  std::string video = lines[IndexOfLineStartingWith(lines, "Stream #0")];
  // The codec time base of MPEG-2 video counts fields, two to a frame, which gives 50 tbc at 25
  // fps. The start time is matched up to its first decimal because the remaining digits are not
  // fixed.
  EXPECT_NE(video.find(", 25 fps, 25 tbr, 90k tbn, 50 tbc, StartTime: 1.4"), std::string::npos) << video;
}

TEST_F(AVProbeInfo, NtscFrameRate) {
  ClipSpec spec = Mp4Mpeg4Clip();
  spec.Video.FrameRate = {30000, 1001};
  spec.FrameCount = 15;
  Load("ntsc.mp4", spec);
  TVideoStreamInfo video = FProbe.FirstVideoStreamInfo();
  EXPECT_EQ(video.FrameRate.num, 30000);
  EXPECT_EQ(video.FrameRate.den, 1001);
  // 15 frames of 1001/30000 s last 500500 microseconds. The LL suffix matters: the product
  // 15015000000 does not fit into 32 bits.
  EXPECT_NEAR(video.DurationScaled, 15 * 1001000000LL / 30000, 1000);
  std::vector<std::string> lines = Lines(FProbe.FileInfoText());
  std::string line = lines[IndexOfLineStartingWith(lines, "Stream #0")];
  // The rate 30000/1001 is rounded to two decimals, while the time base of 30000 is a whole number
  // of thousands and is shortened to "30k".
  EXPECT_NE(line.find(", 29.97 fps, 29.97 tbr, 30k tbn, 30k tbc, StartTime: 0.000000, Duration: 00:00:00.500"),
            std::string::npos)
      << line;
}

TEST_F(AVProbeInfo, FileTagsFillTheFileRecordAndTheText) {
  ClipSpec spec = Mp4Mpeg4Clip();
  // Each tag feeds one field of the record, some under another name or type: "artist" becomes
  // Author, "date" the number Year, and "creation_time" the TimeStamp.
  spec.Metadata = {{"title", "A title"},      {"artist", "An artist"}, {"album", "An album"},
                   {"comment", "A comment"},  {"genre", "Pop"},        {"copyright", "(c) Us"},
                   {"date", "2010"},          {"track", "3/12"},       {"creation_time", "2010-05-06T07:08:09Z"}};
  Load("tags.mp4", spec);
  TFileStreamInfo info = FProbe.FileStreamInfo();
  EXPECT_EQ(info.Title, "A title");
  EXPECT_EQ(info.Author, "An artist");
  EXPECT_EQ(info.Album, "An album");
  EXPECT_EQ(info.Comment, "A comment");
  EXPECT_EQ(info.Genre, "Pop");
  EXPECT_EQ(info.Copyright, "(c) Us");
  EXPECT_EQ(info.Year, 2010);
  // Just the number before the slash of "3/12" is kept; the total is dropped.
  EXPECT_EQ(info.Track, 3);
  // 2010-05-06T07:08:09Z in seconds since 1970, in UTC.
  EXPECT_EQ(info.TimeStamp, 1273129689);

  std::vector<std::string> lines = Lines(FProbe.FileInfoText());
  // The text shows local time, so the expected line is built through the same conversion and holds
  // in whatever time zone the test runs.
  EXPECT_EQ(CountLinesStartingWith(
                lines, "Time Stamp: " + DateTimeText("yyyy-mm-dd hh:nn:ss", UnixTimeToLocal(1273129689))),
            1);
  EXPECT_EQ(CountLinesStartingWith(lines, "  title           : A title"), 1);
  EXPECT_EQ(CountLinesStartingWith(lines, "  artist          : An artist"), 1);
}

TEST_F(AVProbeInfo, PixelAspect) {
  ClipSpec spec = AviPcmClip();
  spec.Video.SampleAspect = {4, 3};
  Load("wide.avi", spec);
  // Pixels of 4:3 stretch the 160 columns to 213.33, and 213.33 / 120 is 1.778, the 16:9 that the
  // stream line shows as DAR.
  EXPECT_FLOAT_EQ(FProbe.FirstVideoStreamInfo().AspectRatio, 160.0f * 4 / 3 / 120);
  std::vector<std::string> lines = Lines(FProbe.FileInfoText());
  std::string line = lines[IndexOfLineStartingWith(lines, "Stream #0")];
  EXPECT_NE(line.find("[SAR 4:3 DAR 16:9]"), std::string::npos) << line;
}

TEST_F(AVProbeInfo, SubtitleRecord) {
  ClipSpec spec = SubtitleClip();
  spec.Subtitle.Language = "fre";
  Load("subs.mkv", spec);
  EXPECT_EQ(FProbe.SubtitleStreamCount(), 1);
  EXPECT_EQ(FProbe.FirstSubtitleStreamIndex(), 2);
  TSubtitleStreamInfo info = FProbe.FirstSubtitleStreamInfo();
  EXPECT_EQ(info.Language, "fre");
  EXPECT_EQ(info.CodecName, "srt(SubRip subtitle)");
}

TEST(AVProbeText, FormatFPS) {
  struct Case {
    double Rate;
    const char* Label;
    const char* Text;
  } cases[] = {
      {30000.0 / 1001, "fps", ", 29.97 fps"}, {25, "fps", ", 25 fps"},      {90000, "tbn", ", 90k tbn"},
      {1000, "tbn", ", 1k tbn"},              {12800, "tbn", ", 12800 tbn"}, {60000.0 / 1001, "tbc", ", 59.94 tbc"},
      {23.976, "tbr", ", 23.98 tbr"},         {0.5, "fps", ", 0.50 fps"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatFPS(c.Rate, c.Label), c.Text) << c.Rate;
}

TEST(AVProbeText, MetadataBlock) {
  // This test has no fixture, so it loads the libraries itself before the first ff:: call.
  ASSERT_TRUE(LoadLibrariesForTest(ProbeLibraries));
  AVDictionary* onlyLanguage = nullptr;
  ff::av_dict_set(&onlyLanguage, "language", "eng", 0);
  // The language is left out of the block because the stream line already shows it. When nothing
  // else remains, the result is empty and not a lone "Metadata:" heading, just as for a null
  // dictionary.
  EXPECT_EQ(MetadataBlock(onlyLanguage, ""), "");
  EXPECT_EQ(MetadataBlock(nullptr, ""), "");

  AVDictionary* tags = nullptr;
  ff::av_dict_set(&tags, "TIT2", "Song", 0);
  ff::av_dict_set(&tags, "language", "eng", 0);
  ff::av_dict_set(&tags, "a_rather_long_key_name", "v", 0);
  // The indent applies to the heading, and the tags go two spaces deeper. TIT2 is translated to
  // "title" and padded to 16 characters; the 22-character name is not cut and gets no padding.
  EXPECT_EQ(MetadataBlock(tags, "  "),
            "  Metadata:\r\n"
            "    title           : Song\r\n"
            "    a_rather_long_key_name: v\r\n");
  // The test owns both dictionaries, as av_dict_set allocated them through the pointers, and has
  // to free them itself.
  ff::av_dict_free(&onlyLanguage);
  ff::av_dict_free(&tags);

  EXPECT_EQ(MetadataKeyName("TYER"), "year");
  EXPECT_EQ(MetadataKeyName("TSOP"), "authorsort");
  EXPECT_EQ(MetadataKeyName("tit2"), "tit2");  // frame ids match exactly
}

// Microseconds are written as seconds with six decimals. In -23220 the whole part is 0, so the
// minus sign cannot come from it, and the smallest 64-bit value has no positive counterpart, so
// simply negating the input would overflow.
TEST(AVProbeText, SecondsText) {
  EXPECT_EQ(SecondsText(1429089), "1.429089");
  EXPECT_EQ(SecondsText(0), "0.000000");
  EXPECT_EQ(SecondsText(-23220), "-0.023220");
  EXPECT_EQ(SecondsText(std::numeric_limits<std::int64_t>::min()), "-9223372036854.775808");
}
