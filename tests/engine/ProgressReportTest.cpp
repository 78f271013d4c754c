// The progress report against made-up stream states: the figures of the event, the report line in the
// log, the last report with its size summary.
#include <filesystem>

#include "tests/engine/TranscodeTestSupport.h"

namespace transcode_tests {
namespace {

struct TProgress {
  int Calls = 0;
  int FileIndex = 0, FrameNumber = 0, FPS = 0;
  float Quality = 0, BitRate = 0;
  std::int64_t Size = 0, Duration = 0, Total = 0;
};

// An output with a video and an audio stream record in the states the loop leaves them in.
class ProgressReport : public TranscodeTest {
public:
  void SetUp() override {
    TranscodeTest::SetUp();
    ASSERT_GE(ff::avformat_alloc_output_context2(&FOutput, nullptr, "matroska", nullptr), 0);
    for (AVMediaType type : {AVMEDIA_TYPE_VIDEO, AVMEDIA_TYPE_AUDIO}) {
      AVStream* st = ff::avformat_new_stream(FOutput, nullptr);
      ASSERT_NE(st, nullptr);
      st->time_base = AVRational{1, 1000};
      auto ost = std::make_unique<TAVOutputStream>();
      ost->st = st;
      ost->index = st->index;
      ost->enc_owned.reset(ff::avcodec_alloc_context3(nullptr));
      ost->enc_ctx = ost->enc_owned.get();
      ost->enc_ctx->codec_type = type;
      ost->enc_ctx->width = 160;
      ost->enc_ctx->height = 120;
      ost->encoding_needed = 1;
      ost->show_fps = 1;
      FRecords.push_back(std::move(ost));
    }
    Video().frame_number = 250;
    Video().coded_quality = 3 * 118;
    Video().last_mux_end = 10000;  // 10 s
    Audio().last_mux_end = 9500;   // 9.5 s: while both are fed the report shows what both have written
    // 10240 bytes written so far
    std::string file = Dir.File("out.bin");
    ASSERT_GE(ff::avio_open(&FOutput->pb, file.c_str(), AVIO_FLAG_WRITE), 0);
    std::vector<unsigned char> bytes(10240, 0x55);
    ff::avio_write(FOutput->pb, bytes.data(), static_cast<int>(bytes.size()));
    ff::avio_flush(FOutput->pb);
  }
  void TearDown() override {
    FRecords.clear();
    if (FOutput != nullptr) {
      ff::avio_closep(&FOutput->pb);
      ff::avformat_free_context(FOutput);
    }
  }

  TAVOutputStream& Video() { return *FRecords[0]; }
  TAVOutputStream& Audio() { return *FRecords[1]; }

protected:
  // Reports the records AFirst.. with ten seconds passed since the start of the loop.
  void Report(TTranscodeFFmpeg& AFFmpeg, bool ALast, int AFirst = 0, int AFileIndex = 0, double ASeconds = 10.0) {
    AFFmpeg.Ftimer_start = ff::av_gettime() - static_cast<std::int64_t>(ASeconds * 1000000);
    std::vector<TAVOutputStream*> table;
    for (std::size_t i = AFirst; i < FRecords.size(); ++i) table.push_back(FRecords[i].get());
    AFFmpeg.PrintReport(&FOutput, table.data(), static_cast<int>(table.size()), AFileIndex, ALast);
  }

  static void Listen(TTranscodeFFmpeg& AFFmpeg, TProgress& AProgress) {
    AFFmpeg.SetOnProgress([&AProgress](TCustomFFmpeg*, int AFileIndex, int AFrameNumber, int AFPS, float AQuality,
                                       float ABitRate, std::int64_t ASize, std::int64_t ADuration,
                                       std::int64_t ATotal) {
      ++AProgress.Calls;
      AProgress.FileIndex = AFileIndex;
      AProgress.FrameNumber = AFrameNumber;
      AProgress.FPS = AFPS;
      AProgress.Quality = AQuality;
      AProgress.BitRate = ABitRate;
      AProgress.Size = ASize;
      AProgress.Duration = ADuration;
      AProgress.Total = ATotal;
    });
  }

  AVFormatContext* FOutput = nullptr;
  std::vector<std::unique_ptr<TAVOutputStream>> FRecords;
};

TEST_F(ProgressReport, EventCarriesTheFiguresOfTheStreams) {
  TTranscodeFFmpeg ffmpeg;
  ffmpeg.FTotalOutputDuration = 12345678;
  TProgress p;
  Listen(ffmpeg, p);
  TLogCapture log;
  ffmpeg.Fverbose = 0;
  Report(ffmpeg, false, 0, 1);
  ASSERT_EQ(p.Calls, 1);
  EXPECT_EQ(p.FileIndex, 1);
  EXPECT_EQ(p.FrameNumber, 250);
  EXPECT_EQ(p.FPS, 25);
  EXPECT_FLOAT_EQ(p.Quality, 3.0f);
  EXPECT_EQ(p.Size, 10240);
  EXPECT_EQ(p.Duration, 9500000);
  EXPECT_NEAR(p.BitRate, 10240 * 8 / 9.5 / 1000, 0.01);
  EXPECT_EQ(p.Total, 12345678);
  EXPECT_TRUE(log.Lines().empty()) << log.All();  // with a handler and verbosity 0 nothing is logged

  // under a second the rate is not worked out
  Report(ffmpeg, false, 0, 0, 0.9);
  EXPECT_EQ(p.FPS, 0);
}

TEST_F(ProgressReport, LineWithoutHandlerFollowsTheVerbosity) {
  TTranscodeFFmpeg ffmpeg;
  {
    TLogCapture log;
    ffmpeg.Fverbose = 1;
    Report(ffmpeg, false);
    auto lines = log.Matching("frame=");
    ASSERT_EQ(lines.size(), 1u) << log.All();
    EXPECT_EQ(lines[0].Level, llVerbose);
    EXPECT_EQ(lines[0].Text, "frame=  250 fps= 25 q=3.0 size=      10kB time=9.50 bitrate=   8.6kbits/s");
  }
  {
    TLogCapture log;
    ffmpeg.Fverbose = 0;
    Report(ffmpeg, false);
    EXPECT_TRUE(log.Matching("frame=").empty()) << log.All();
    Report(ffmpeg, true);  // the last report is always logged, with its summary and the output's length
    auto lines = log.Matching("frame=");
    ASSERT_EQ(lines.size(), 1u) << log.All();
    EXPECT_EQ(lines[0].Text, "frame=  250 fps= 25 q=3.0 Lsize=      10kB time=10.00 bitrate=   8.2kbits/s");
    auto summary = log.Matching("muxing overhead");
    ASSERT_EQ(summary.size(), 1u);
    // nothing was encoded in this made-up run: no overhead can be worked out
    EXPECT_EQ(summary[0].Text, "video:0kB audio:0kB global headers:0kB muxing overhead unknown\r\n");
  }
  {
    TLogCapture log;
    ffmpeg.Fvideo_size = 8192;
    ffmpeg.Faudio_size = 1024;
    Report(ffmpeg, true);
    auto summary = log.Matching("muxing overhead");
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_EQ(summary[0].Text, "video:8kB audio:1kB global headers:0kB muxing overhead 11.11%\r\n");
  }
}

TEST_F(ProgressReport, StateCases) {
  struct TCase {
    const char* Name;
    std::function<void(ProgressReport&)> Arrange;
    int First;  // first record reported (1: audio only)
    int Calls, Frame, FPS;
    float Quality;
    std::int64_t Duration;
    bool Last = false;
  };
  const TCase cases[] = {
      {"audio only: no picture figures", [](ProgressReport&) {}, 1, 1, -1, -1, -1.0f, 9500000},
      {"copied video: no quality", [](ProgressReport& T) { T.Video().encoding_needed = 0; }, 0, 1, 250, 25, -1.0f, 9500000},
      {"no picture yet: no report", [](ProgressReport& T) { T.Video().frame_number = 0; }, 0, 0, 0, 0, 0.0f, 0},
      {"nothing written: time unknown",
       [](ProgressReport& T) { T.Audio().last_mux_end = AV_NOPTS_VALUE; }, 1, 1, -1, -1, -1.0f, 0},
      {"finished block: the next video stream counts",
       [](ProgressReport& T) { T.Video().show_fps = 0; }, 0, 1, -1, -1, -1.0f, 9500000},
      // the time follows the output as a whole
      {"a fed stream that wrote nothing yet holds the time at its start",
       [](ProgressReport& T) { T.Video().last_mux_end = AV_NOPTS_VALUE; }, 0, 1, 250, 25, 3.0f, 0},
      {"a stream that has ended no longer holds the time back",
       [](ProgressReport& T) {
         T.Audio().last_mux_end = 2000;
         T.Audio().source_ended = true;
       },
       0, 1, 250, 25, 3.0f, 10000000},
      {"every stream ended: the furthest one",
       [](ProgressReport& T) { T.Video().source_ended = T.Audio().source_ended = true; }, 0, 1, 250, 25, 3.0f, 10000000},
      {"a subtitle stream never holds the time back",
       [](ProgressReport& T) {
         T.Audio().enc_ctx->codec_type = AVMEDIA_TYPE_SUBTITLE;
         T.Audio().last_mux_end = 2000;
       },
       0, 1, 250, 25, 3.0f, 10000000},
      {"last report: the output's length, whatever holds the time",
       [](ProgressReport& T) { T.Audio().last_mux_end = 2000; }, 0, 1, 250, 25, 3.0f, 10000000, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    FRecords.clear();
    FOutput = nullptr;
    SetUp();
    c.Arrange(*this);
    TTranscodeFFmpeg ffmpeg;
    TProgress p;
    Listen(ffmpeg, p);
    Report(ffmpeg, c.Last, c.First);
    ASSERT_EQ(p.Calls, c.Calls);
    if (c.Calls == 0) continue;
    EXPECT_EQ(p.FrameNumber, c.Frame);
    EXPECT_EQ(p.FPS, c.FPS);
    EXPECT_FLOAT_EQ(p.Quality, c.Quality);
    EXPECT_EQ(p.Duration, c.Duration);
  }
}

// A run of reports in which the sound stops (a hole) while the pictures go on, and comes back behind the
// time already reported: the time rises with the pictures meanwhile, and the sound holds it back again
// only once it has come up to it; it never goes back.
TEST_F(ProgressReport, StreamComingBackBehindTheReportedTimeDoesNotPullItBack) {
  TTranscodeFFmpeg ffmpeg;
  TProgress p;
  Listen(ffmpeg, p);
  struct TStep {
    const char* Name;
    std::int64_t Video, Audio;  // milliseconds written
    bool AudioEnded;
    std::int64_t Duration;      // microseconds reported
  };
  const TStep steps[] = {
      {"both fed: the least", 10000, 9500, false, 9500000},
      {"the sound stopped: the pictures", 14000, 9500, true, 14000000},
      {"the sound back at its hole's start: no step back", 14500, 9500, false, 14500000},
      {"the sound written past the hole, still behind", 15000, 14200, false, 15000000},
      {"the sound up to the time: the least again", 16000, 15200, false, 15200000},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.Name);
    Video().last_mux_end = step.Video;
    Audio().last_mux_end = step.Audio;
    Audio().source_ended = step.AudioEnded;
    Report(ffmpeg, false);
    EXPECT_EQ(p.Duration, step.Duration);
  }
}

TEST_F(ProgressReport, LastReportWithoutPicturesIsNotGiven) {
  TTranscodeFFmpeg ffmpeg;
  TProgress p;
  Listen(ffmpeg, p);
  TLogCapture log;
  Video().frame_number = 0;
  Report(ffmpeg, true);
  EXPECT_EQ(p.Calls, 0);
  EXPECT_TRUE(log.Lines().empty()) << log.All();
}

TEST_F(ProgressReport, DuplicatesAndDropsReachTheLogOnceWithAHandler) {
  TTranscodeFFmpeg ffmpeg;
  TProgress p;
  Listen(ffmpeg, p);
  ffmpeg.Fverbose = 0;
  ffmpeg.Fnb_frames_dup = 2;
  ffmpeg.Fnb_frames_drop = 1;
  ffmpeg.FShowDupOrDrop = true;
  TLogCapture log;
  Report(ffmpeg, false);
  Report(ffmpeg, false);
  auto lines = log.Matching("dup=2 drop=1");
  ASSERT_EQ(lines.size(), 1u) << log.All();
  EXPECT_EQ(lines[0].Level, llVerbose);
  EXPECT_FALSE(ffmpeg.FShowDupOrDrop);
  EXPECT_EQ(p.Calls, 2);
}

// PSNR of the last picture during the run, of the whole run in the last report; an error of 0 (the
// encoder gave none) shows 0.00 instead of an infinite value.
TEST_F(ProgressReport, PsnrOfTheLastPictureAndOfTheRun) {
  Video().enc_ctx->flags |= AV_CODEC_FLAG_PSNR;
  const double plane = 160.0 * 120.0 * 255.0 * 255.0;  // scale of the first plane
  struct TCase {
    const char* Name;
    bool Last;
    std::uint64_t Coded[3], Total[3];
    const char* Expected;
  };
  const std::uint64_t y = static_cast<std::uint64_t>(plane / 1000.0), uv = y / 4;
  const TCase cases[] = {
      {"no error known", false, {0, 0, 0}, {0, 0, 0}, "PSNR=Y:0.00 U:0.00 V:0.00 *:0.00 "},
      {"last picture", false, {y, uv, uv}, {0, 0, 0}, "PSNR=Y:30.00 U:30.00 V:30.00 *:30.00 "},
      {"whole run", true, {0, 0, 0}, {y * 250, uv * 250, uv * 2500}, "PSNR=Y:30.00 U:30.00 V:20.00 *:"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    for (int j = 0; j < 3; ++j) {
      Video().coded_error[j] = c.Coded[j];
      Video().total_error[j] = c.Total[j];
    }
    TTranscodeFFmpeg ffmpeg;
    ffmpeg.Fverbose = 1;
    TLogCapture log;
    Report(ffmpeg, c.Last);
    auto lines = log.Matching("frame=");
    ASSERT_EQ(lines.size(), 1u) << log.All();
    EXPECT_NE(lines[0].Text.find(c.Expected), std::string::npos) << lines[0].Text;
    EXPECT_EQ(lines[0].Text.find("inf"), std::string::npos) << lines[0].Text;
    EXPECT_EQ(lines[0].Text.find("nan"), std::string::npos) << lines[0].Text;
  }
}

TEST_F(ProgressReport, QuantiserHistogramBelongsToEachTranscoder) {
  TTranscodeFFmpeg first, second;
  first.Fqp_hist = true;
  second.Fqp_hist = true;
  TLogCapture log;
  first.Fverbose = 1;
  Report(first, false);
  Report(first, false);
  EXPECT_EQ(first.Fqp_histogram[3], 2);
  EXPECT_EQ(second.Fqp_histogram[3], 0);
  auto lines = log.Matching("frame=");
  ASSERT_EQ(lines.size(), 2u);
  // counter 3 is 2 after the second report: round(log2(3)) = 2
  const std::string digits = "0002" + std::string(28, '0');
  EXPECT_NE(lines[1].Text.find("q=3.0 " + digits + "size="), std::string::npos) << lines[1].Text;
}

}  // namespace
}  // namespace transcode_tests
