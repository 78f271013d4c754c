// The subtitle output path (DVB subtitles as a show and a clear packet, text subtitles with their
// duration, subtitles without a time) and the bitstream filters of WriteFrame.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/engine/OutputPathTestSupport.h"

using namespace path_tests;
using testing_support::ProbeFile;
using testing_support::ProbeResult;

namespace {

// Hand-made subtitles go through DoSubtitleOut and hand-made audio packets through WriteFrame, and
// the results are judged from the file read back, the captured log or the stream's last_mux_end. A
// subtitle test sets up its encoder with AddSubtitle before opening the output, since the encoder
// needs those settings when it opens, and calls Finish before it reads the file. The filter tests
// build their own stream into the null muxer, so they leave no file to read. Both paths are tried
// with Fexit_on_error off, where a problem is logged, and on, where it throws.
constexpr AVRational kInput90k{1, 90000};

// FFmpeg's text subtitle encoders parse an ASS header like this one when they open, and look up
// the style named in each event, here Default.
const char* const kAssHeader =
    "[Script Info]\r\nScriptType: v4.00+\r\nPlayResX: 384\r\nPlayResY: 288\r\n\r\n[V4+ Styles]\r\n"
    "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, "
    "Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, "
    "MarginR, MarginV, Encoding\r\n"
    "Style: Default,Arial,16,&Hffffff,&Hffffff,&H0,&H0,0,0,0,0,100,100,0,0,1,1,0,2,10,10,10,0\r\n\r\n"
    "[Events]\r\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\r\n";

// A subtitle of one rectangle shown from AStart to AEnd milliseconds after its time stamp: a 32 x 16
// bitmap of four colours, or the dialogue text AText.
struct TestSubtitle {
  // Sub points to Rects, Rects to Rect, and Rect into the vectors or the string of this same
  // object. A copy would still point into the original, so use it in place and keep it alive
  // during the call. None of it comes from FFmpeg's allocator, so avsubtitle_free must not be
  // given Sub.
  AVSubtitle Sub{};
  AVSubtitleRect Rect{};
  AVSubtitleRect* Rects[1] = {&Rect};
  std::vector<std::uint8_t> Indices, Palette;
  std::string Ass;

  TestSubtitle(std::uint32_t AStart, std::uint32_t AEnd, const char* AText = nullptr) {
    Sub.start_display_time = AStart;
    Sub.end_display_time = AEnd;
    Sub.num_rects = 1;
    Sub.rects = Rects;
    if (AText != nullptr) {
      // FFmpeg's form of an ASS event: read order, layer, style, name, three margins, effect, then
      // the text. It carries no times; these come from the display times and the time stamp.
      Ass = std::string("0,0,Default,,0,0,0,,") + AText;
      Rect.type = SUBTITLE_ASS;
      Rect.ass = Ass.data();
      // Format 1 marks text subtitles; bitmaps keep the 0 from the initialiser.
      Sub.format = 1;
      return;
    }
    Rect.type = SUBTITLE_BITMAP;
    Rect.x = 100;
    Rect.y = 400;
    Rect.w = 32;
    Rect.h = 16;
    Rect.nb_colors = 4;
    Indices.resize(32 * 16);
    // Gives four vertical stripes 8 pixels wide: pixels 0 to 7 take colour 0, 8 to 15 colour 1,
    // and pixel 32, the first of the second row, is 32 / 8 % 4 = 0 again.
    for (std::size_t i = 0; i < Indices.size(); ++i) Indices[i] = static_cast<std::uint8_t>((i / 8) % 4);
    Palette = {0, 0, 0, 0, 255, 255, 255, 255, 0, 0, 255, 255, 255, 0, 0, 255};
    Rect.data[0] = Indices.data();
    Rect.linesize[0] = 32;
    Rect.data[1] = Palette.data();
    Rect.linesize[1] = 16;
  }
};

// Time stamps (seconds) and durations of the packets of stream 0 of APath, in file order.
void ReadPackets(const std::string& APath, std::vector<double>& ATimes, std::vector<double>& ADurations) {
  AVFormatContext* ctx = nullptr;
  // A failed ASSERT leaves only this function. The caller goes on with empty lists, and its own
  // check of their size then stops the test.
  ASSERT_GE(ff::avformat_open_input(&ctx, APath.c_str(), nullptr, nullptr), 0);
  AVPacket* pkt = ff::av_packet_alloc();
  while (ff::av_read_frame(ctx, pkt) >= 0) {
    if (pkt->stream_index == 0) {
      // Packet times count ticks of the stream's time base: with ticks of 1/1000 s, a pts of 1500
      // becomes 1.5 s.
      const double tb = av_q2d(ctx->streams[0]->time_base);
      ATimes.push_back(static_cast<double>(pkt->pts) * tb);
      ADurations.push_back(static_cast<double>(pkt->duration) * tb);
    }
    ff::av_packet_unref(pkt);
  }
  ff::av_packet_free(&pkt);
  ff::avformat_close_input(&ctx);
}

TAVOutputStream& AddSubtitle(TTestOutput& AOut, TTestInput& AIn, const char* AEncoder) {
  TAVOutputStream& ost = AOut.AddStream(AEncoder, &AIn.ist);
  ost.enc_ctx->time_base = AVRational{1, 1000};
  // The bitmap at 100, 400 with 32 x 16 pixels ends at 132, 416 and so lies inside this picture.
  ost.enc_ctx->width = 720;
  ost.enc_ctx->height = 576;
  // The codec context frees its subtitle header with FFmpeg's allocator, so it must get a copy
  // from av_strdup and not the constant itself.
  ost.enc_ctx->subtitle_header = reinterpret_cast<std::uint8_t*>(ff::av_strdup(kAssHeader));
  ost.enc_ctx->subtitle_header_size = static_cast<int>(std::strlen(kAssHeader));
  return ost;
}

}  // namespace

TEST_F(OutputPathTest, DvbSubtitleGivesAShowAndAClearPacket) {
  TPathFFmpeg f;
  TTestInput in(AVMEDIA_TYPE_SUBTITLE, kInput90k);
  std::string path = Dir.File("dvb.mkv");
  TTestOutput out(path);
  TAVOutputStream& ost = AddSubtitle(out, in, "dvbsub");
  ASSERT_TRUE(out.Open());
  TestSubtitle sub(0, 2000);
  f.DoSubtitleOut(out.Context(), &ost, &in.ist, &sub.Sub, 90000);  // at 1 s, shown for 2 s
  out.Finish(f);
  EXPECT_EQ(sub.Sub.num_rects, 1u);  // the subtitle keeps its regions

  std::vector<double> times, durations;
  ReadPackets(path, times, durations);
  // One subtitle must give two packets, the second being the one that clears the picture: 90000 /
  // 90000 = 1 s, plus 2000 ms is 3 s.
  ASSERT_EQ(times.size(), 2u);
  EXPECT_NEAR(times[0], 1.0, 0.002);
  EXPECT_NEAR(times[1], 3.0, 0.002);  // cleared at the end display time
}

TEST_F(OutputPathTest, TextSubtitleCarriesItsTimeAndDuration) {
  TPathFFmpeg f;
  TTestInput in(AVMEDIA_TYPE_SUBTITLE, kInput90k);
  std::string path = Dir.File("text.mkv");
  TTestOutput out(path);
  TAVOutputStream& ost = AddSubtitle(out, in, "subrip");
  ASSERT_TRUE(out.Open());
  TestSubtitle sub(500, 1500, "Hello");
  f.DoSubtitleOut(out.Context(), &ost, &in.ist, &sub.Sub, 90000);
  out.Finish(f);

  std::vector<double> times, durations;
  ReadPackets(path, times, durations);
  ASSERT_EQ(times.size(), 1u);
  EXPECT_NEAR(times[0], 1.5, 0.002);  // its time stamp plus the start display time
  // The duration is the end minus the start display time: 1500 - 500 = 1000 ms.
  EXPECT_NEAR(durations[0], 1.0, 0.002);
  ProbeResult probe = ProbeFile(path);
  ASSERT_TRUE(probe.Ok);
  const testing_support::ProbedStream* s = probe.First(AVMEDIA_TYPE_SUBTITLE);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->SubtitleTexts.size(), 1u);
  EXPECT_EQ(s->SubtitleTexts[0], "Hello");
}

TEST_F(OutputPathTest, SubtitleWithoutTimeIsSkippedOrFatal) {
  LogCapture log;
  TPathFFmpeg f;
  TTestInput in(AVMEDIA_TYPE_SUBTITLE, kInput90k);
  std::string path = Dir.File("notime.mkv");
  TTestOutput out(path);
  TAVOutputStream& ost = AddSubtitle(out, in, "subrip");
  ASSERT_TRUE(out.Open());
  TestSubtitle sub(0, 1000, "Lost");
  // With Fexit_on_error off, the missing time only costs this subtitle: the call logs and returns.
  // The same call throws once the flag is set below.
  f.DoSubtitleOut(out.Context(), &ost, &in.ist, &sub.Sub, AV_NOPTS_VALUE);
  EXPECT_TRUE(log.Contains("Subtitle packets must have a pts"));
  f.Fexit_on_error = true;
  EXPECT_THROW(f.DoSubtitleOut(out.Context(), &ost, &in.ist, &sub.Sub, AV_NOPTS_VALUE), FFmpegException);
  EXPECT_EQ(ost.last_mux_end, AV_NOPTS_VALUE);  // nothing reached the muxer
  out.Finish(f);
}

// ---- bitstream filters --------------------------------------------------------------------------------

namespace {

// A copied AAC stream into the null muxer, with the ADTS-to-ASC filter, which refuses packets that
// carry no ADTS header.
struct FilteredCopy {
  AVFormatContext* Ctx = nullptr;
  TAVOutputStream Ost;

  FilteredCopy() {
    EXPECT_GE(ff::avformat_alloc_output_context2(&Ctx, nullptr, "null", nullptr), 0);
    AVStream* st = ff::avformat_new_stream(Ctx, nullptr);
    // The stream is given no extradata. With extradata the filter would take packets lacking an
    // ADTS header as already converted and pass them on, and neither test would see a failure.
    st->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
    st->codecpar->codec_id = AV_CODEC_ID_AAC;
    st->codecpar->sample_rate = 44100;
    ff::av_channel_layout_default(&st->codecpar->ch_layout, 2);
    st->time_base = AVRational{1, 44100};
    Ost.st = st;
    Ost.mux_timebase = st->time_base;
    AVBSFContext* bsf = nullptr;
    EXPECT_GE(ff::av_bsf_alloc(ff::av_bsf_get_by_name("aac_adtstoasc"), &bsf), 0);
    // The filter's input parameters and time base must be set between its allocation and
    // av_bsf_init, which reads them.
    ff::avcodec_parameters_copy(bsf->par_in, st->codecpar);
    bsf->time_base_in = st->time_base;
    EXPECT_GE(ff::av_bsf_init(bsf), 0);
    Ost.bsfs.emplace_back(bsf);
    EXPECT_GE(ff::avformat_write_header(Ctx, nullptr), 0);
  }
  // The trailer needs the context, so it is written before the context is freed. The null muxer
  // opens no file, so there is none to close.
  ~FilteredCopy() {
    ff::av_write_trailer(Ctx);
    ff::avformat_free_context(Ctx);
  }
  void Write(TPathFFmpeg& f, std::int64_t APts) {
    TAVPacketPtr pkt(ff::av_packet_alloc());
    ASSERT_GE(ff::av_new_packet(pkt.get(), 64), 0);
    // Zero bytes cannot hold the ADTS sync word, whose bits are all ones, so the filter reports
    // invalid data.
    std::memset(pkt->data, 0, 64);
    pkt->pts = pkt->dts = APts;
    pkt->duration = 1024;
    f.WriteFrame(Ctx, pkt.get(), &Ost);
  }
};

}  // namespace

TEST_F(OutputPathTest, FailingBitstreamFilterLogsAndWritesThePacket) {
  LogCapture log;
  TPathFFmpeg f;
  FilteredCopy copy;
  copy.Write(f, 0);
  EXPECT_TRUE(log.Contains("aac_adtstoasc failed for stream 0, codec copy: Invalid data found when processing input"));
  // The end is the packet's pts plus its duration, 0 + 1024, in ticks of 1/44100 s; it would not
  // have moved if the packet had been dropped.
  EXPECT_EQ(copy.Ost.last_mux_end, 1024);  // the packet went on as it was
}

TEST_F(OutputPathTest, FailingBitstreamFilterIsFatalWithExitOnError) {
  TPathFFmpeg f;
  f.Fexit_on_error = true;
  FilteredCopy copy;
  try {
    copy.Write(f, 0);
    // Reached only when Write did not throw; without it the test would pass silently in that case.
    FAIL() << "no exception";
  } catch (const FFmpegException& e) {
    // The exception carries the same text that the other test finds in the log.
    EXPECT_STREQ(e.what(), "aac_adtstoasc failed for stream 0, codec copy: Invalid data found when processing input");
  }
}
