// Fitting a stream's sample rate, sample format and pixel format to the lists an encoder declares.
// The encoders are described by hand, so that ties and the MJPEG exception can be set up exactly.
#include <gtest/gtest.h>

#include <string>

#include "Src/FFmpeg/CodecChoices.h"
#include "tests/engine/OutputPathTestSupport.h"

using path_tests::LogCapture;

namespace {

// ---- sample rate --------------------------------------------------------------------------------------

struct RateCase {
  const char* Name;
  int Requested;
  int Chosen;
  // Whether a warning is expected; false also requires that the warning text is absent.
  bool Warned;
};

// Each table row runs as a test of its own with a fresh context, so no rate carries over from one
// row to the next.
class SampleRateChoiceTest : public ::testing::TestWithParam<RateCase> {};

TEST_P(SampleRateChoiceTest, NearestListedRateFirstOfEquals) {
  const RateCase& c = GetParam();
  // 22050 and 24000 lie 1975 apart: 23025 is half-way and goes to 22050, listed first.
  static const int kRates[] = {44100, 22050, 24000, 8000, 0};
  AVCodec encoder{};
  // FFmpeg ends this list with 0, so the terminator in kRates is what stops a search through it.
  encoder.supported_samplerates = kRates;
  AVCodecContext ctx{};
  ctx.sample_rate = c.Requested;
  // The capture has to exist before the call below, or the warning would be missed.
  LogCapture log;
  ChooseSampleRate(&ctx, &encoder);
  EXPECT_EQ(ctx.sample_rate, c.Chosen);
  const std::string warning =
      "Requested sampling rate unsupported using closest supported (" + std::to_string(c.Chosen) + ")";
  EXPECT_EQ(log.Contains(warning), c.Warned);
  if (c.Warned) {
    // Containing the text is not enough: each captured line is a pair of level and text, and the
    // matching ones must be logged as warnings.
    for (const auto& line : log.Lines()) {
      if (line.second.find("Requested sampling rate") != std::string::npos) {
        EXPECT_EQ(line.first, llWarning);
      }
    }
  }
}

// The distances decide: 23025 is 975 from both 22050 and 24000, so list order settles it; 48000 is
// 3900 above 44100; 11025 is 3025 from 8000 but 11025 from 22050; 23999 misses 24000 by 1 and is
// still replaced with a warning.
INSTANTIATE_TEST_SUITE_P(Table, SampleRateChoiceTest,
                         ::testing::Values(RateCase{"ListedKeptSilently", 24000, 24000, false},
                                           RateCase{"HalfWayTakesTheFirstListed", 23025, 22050, true},
                                           RateCase{"NearestAbove", 48000, 44100, true},
                                           RateCase{"NearestBelow", 11025, 8000, true},
                                           RateCase{"JustBelowAListedRate", 23999, 24000, true}),
                         [](const ::testing::TestParamInfo<RateCase>& AInfo) { return std::string(AInfo.param.Name); });

TEST(SampleRateChoice, EncoderWithoutAListKeepsTheRate) {
  AVCodec encoder{};
  AVCodecContext ctx{};
  ctx.sample_rate = 12345;
  // The zeroed encoder has a null rate list; the next call passes no encoder at all. Both must
  // leave the context alone, so one check after the two calls covers them.
  ChooseSampleRate(&ctx, &encoder);
  ChooseSampleRate(&ctx, nullptr);
  EXPECT_EQ(ctx.sample_rate, 12345);
}

// ---- sample format ------------------------------------------------------------------------------------

TEST(SampleFormatChoice, ListedKeptElseTheFirstListed) {
  // The planar float format comes first, so it is the fallback. S32 goes to FLTP although S16 is
  // listed too: there is no search for a closest format, unlike with sample rates.
  static const AVSampleFormat kFormats[] = {AV_SAMPLE_FMT_FLTP, AV_SAMPLE_FMT_S16, AV_SAMPLE_FMT_NONE};
  AVCodec encoder{};
  encoder.sample_fmts = kFormats;
  const struct {
    AVSampleFormat Requested, Chosen;
  } cases[] = {{AV_SAMPLE_FMT_S16, AV_SAMPLE_FMT_S16},
               {AV_SAMPLE_FMT_FLTP, AV_SAMPLE_FMT_FLTP},
               {AV_SAMPLE_FMT_S32, AV_SAMPLE_FMT_FLTP},
               {AV_SAMPLE_FMT_U8P, AV_SAMPLE_FMT_FLTP}};
  for (const auto& c : cases) {
    AVCodecContext ctx{};
    ctx.sample_fmt = c.Requested;
    ChooseSampleFormat(&ctx, &encoder);
    EXPECT_EQ(ctx.sample_fmt, c.Chosen) << static_cast<int>(c.Requested);
  }
  // One context goes through both calls, first without an encoder and then with one that has no
  // list, so a change made by either shows in the final check.
  AVCodecContext unlisted{};
  unlisted.sample_fmt = AV_SAMPLE_FMT_DBL;
  ChooseSampleFormat(&unlisted, nullptr);
  AVCodec noList{};
  ChooseSampleFormat(&unlisted, &noList);
  EXPECT_EQ(unlisted.sample_fmt, AV_SAMPLE_FMT_DBL);
}

// ---- pixel format -------------------------------------------------------------------------------------

struct PixelCase {
  const char* Name;
  AVCodecID Codec;
  // Goes into strict_std_compliance: the rows use 0 for the normal case and -1 for the loose one.
  int Strictness;
  AVPixelFormat Requested;
  AVPixelFormat Chosen;
};

class PixelFormatChoiceTest : public ::testing::TestWithParam<PixelCase> {};

TEST_P(PixelFormatChoiceTest, ListedKeptElseTheFirstListed) {
  const PixelCase& c = GetParam();
  // The full-range formats only, as a JPEG encoder lists them.
  static const AVPixelFormat kFormats[] = {AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_YUVJ422P, AV_PIX_FMT_NONE};
  AVCodec encoder{};
  encoder.pix_fmts = kFormats;
  AVCodecContext ctx{};
  // The codec id is set on the context only; the encoder's own id stays zero, so the MJPEG
  // exception has to be decided from the context.
  ctx.codec_id = c.Codec;
  ctx.strict_std_compliance = c.Strictness;
  ctx.pix_fmt = c.Requested;
  ChoosePixelFormat(&ctx, &encoder);
  EXPECT_EQ(ctx.pix_fmt, c.Chosen);
}

// The loose rows differ from the plain ones in one respect at a time: YUV420P is replaced at
// strictness 0 and kept at -1, 4:4:4 is replaced even at -1, and the same loose request under
// another codec id falls back to the first listed format, YUVJ420P.
INSTANTIATE_TEST_SUITE_P(
    Table, PixelFormatChoiceTest,
    ::testing::Values(
        PixelCase{"ListedKept", AV_CODEC_ID_MJPEG, 0, AV_PIX_FMT_YUVJ422P, AV_PIX_FMT_YUVJ422P},
        PixelCase{"UnlistedReplaced", AV_CODEC_ID_MJPEG, 0, AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUVJ420P},
        // MJPEG with a loose strictness keeps the limited-range planar 4:2:0 and 4:2:2 formats.
        PixelCase{"LooseMjpegKeeps420", AV_CODEC_ID_MJPEG, -1, AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV420P},
        PixelCase{"LooseMjpegKeeps422", AV_CODEC_ID_MJPEG, -1, AV_PIX_FMT_YUV422P, AV_PIX_FMT_YUV422P},
        PixelCase{"LooseMjpegReplaces444", AV_CODEC_ID_MJPEG, -1, AV_PIX_FMT_YUV444P, AV_PIX_FMT_YUVJ420P},
        PixelCase{"LooseOtherCodecReplaces", AV_CODEC_ID_LJPEG, -1, AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUVJ420P}),
    [](const ::testing::TestParamInfo<PixelCase>& AInfo) { return std::string(AInfo.param.Name); });

}  // namespace
