// The audio output path: resampling and format conversion into whole encoder frames, audio sync in
// samples, the end of the input, and refused conversions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/engine/OutputPathTestSupport.h"

using namespace path_tests;
using testing_support::ProbeFile;
using testing_support::ProbeResult;

namespace {

struct AudioSource {
  AVSampleFormat Format;
  int Rate;
  int Channels;
};

// Feeds ASeconds of sine from ASource in blocks of ABlock samples to ost; ist.pts follows the samples,
// shifted by AShift(seconds into the input) microseconds.
template <typename Shift>
void FeedAudio(TPathFFmpeg& f, TTestOutput& out, TAVOutputStream& ost, TTestInput& in, const AudioSource& ASource,
               double ASeconds, int ABlock, Shift AShift) {
  const std::int64_t total = std::llround(ASeconds * ASource.Rate);
  for (std::int64_t first = 0; first < total; first += ABlock) {
    const int n = static_cast<int>(std::min<std::int64_t>(ABlock, total - first));
    TAVFramePtr frame = MakeAudioFrame(ASource.Format, ASource.Rate, ASource.Channels, n, first);
    const double at = static_cast<double>(first) / ASource.Rate;
    in.ist.pts = std::llround(at * 1000000.0) + AShift(at);
    f.DoAudioOut(out.Context(), &ost, &in.ist, frame.get());
  }
}

void FeedAudio(TPathFFmpeg& f, TTestOutput& out, TAVOutputStream& ost, TTestInput& in, const AudioSource& ASource,
               double ASeconds, int ABlock) {
  FeedAudio(f, out, ost, in, ASource, ASeconds, ABlock, [](double) { return std::int64_t{0}; });
}

// An audio output stream of AEncoder at ARate Hz with AChannels channels (the encoder's first sample
// format).
TAVOutputStream& AddAudio(TTestOutput& AOut, TTestInput& AIn, const char* AEncoder, int ARate, int AChannels,
                          std::int64_t ABitRate = 0) {
  TAVOutputStream& ost = AOut.AddStream(AEncoder, &AIn.ist);
  AVCodecContext* enc = ost.enc_ctx;
  enc->sample_rate = ARate;
  enc->time_base = AVRational{1, ARate};
  ff::av_channel_layout_default(&enc->ch_layout, AChannels);
  enc->sample_fmt = ost.encoder->sample_fmts != nullptr ? ost.encoder->sample_fmts[0] : AV_SAMPLE_FMT_S16;
  if (ABitRate > 0) enc->bit_rate = ABitRate;
  ost.audio_resample = 0;
  return ost;
}

}  // namespace

// ---- conversions --------------------------------------------------------------------------------------

struct AudioConversionCase {
  const char* Name;
  AudioSource Source;
  const char* Encoder;
  const char* File;
  int Rate;
  int Channels;
};

class AudioConversionTest : public OutputPathTest, public ::testing::WithParamInterface<AudioConversionCase> {};

TEST_P(AudioConversionTest, GivesTheRequestedRateChannelsAndLength) {
  const AudioConversionCase& c = GetParam();
  TPathFFmpeg f;
  TTestInput in(AVMEDIA_TYPE_AUDIO, AVRational{1, c.Source.Rate});
  std::string path = Dir.File(c.File);
  TTestOutput out(path);
  TAVOutputStream& ost = AddAudio(out, in, c.Encoder, c.Rate, c.Channels);
  ASSERT_TRUE(out.Open());
  const int frameSize = std::max(ost.enc_ctx->frame_size, 1);

  FeedAudio(f, out, ost, in, c.Source, 1.0, 1000);
  out.Finish(f);
  EXPECT_EQ(ost.audio_resample, c.Source.Rate != c.Rate || c.Source.Channels != c.Channels ? 1 : 0);
  EXPECT_GT(f.Faudio_size, 0);

  ProbeResult probe = ProbeFile(path);
  ASSERT_TRUE(probe.Ok) << probe.Error;
  const testing_support::ProbedStream* a = probe.First(AVMEDIA_TYPE_AUDIO);
  ASSERT_NE(a, nullptr) << probe.Describe();
  EXPECT_EQ(a->SampleRate, c.Rate);
  EXPECT_EQ(a->Channels, c.Channels);
  // One second of samples at the new rate, within one encoder frame (and the resampler's few taps).
  EXPECT_NEAR(static_cast<double>(a->Samples), c.Rate, frameSize + 32) << probe.Describe();
  EXPECT_EQ(probe.DecodeErrors, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AudioConversionTest,
    ::testing::Values(
        AudioConversionCase{"S16At44100To22050Pcm", {AV_SAMPLE_FMT_S16, 44100, 2}, "pcm_s16le", "half.wav", 22050, 2},
        AudioConversionCase{"MonoFloatPlanarToStereoAac", {AV_SAMPLE_FMT_FLTP, 44100, 1}, "aac", "stereo.mp4", 44100, 2},
        AudioConversionCase{"PlanarS16At48000ToMonoMp2", {AV_SAMPLE_FMT_S16P, 48000, 2}, "mp2", "mono.mkv", 44100, 1},
        AudioConversionCase{"S32At22050ToMp3", {AV_SAMPLE_FMT_S32, 22050, 2}, "libmp3lame", "up.mp3", 44100, 2},
        AudioConversionCase{"DoubleToS32Pcm", {AV_SAMPLE_FMT_DBL, 48000, 2}, "pcm_s32le", "s32.wav", 48000, 2},
        AudioConversionCase{"U8ToFlacAt8000", {AV_SAMPLE_FMT_U8, 44100, 2}, "flac", "low.flac", 8000, 2}),
    [](const ::testing::TestParamInfo<AudioConversionCase>& AInfo) { return std::string(AInfo.param.Name); });

TEST_F(OutputPathTest, SamplesOfAnotherWidthKeepTheirValues) {
  // Float input into a 32-bit PCM encoder: the sine's peak (0.5 of full scale) must arrive as such,
  // which fails when the conversion takes samples for 16-bit ones.
  TPathFFmpeg f;
  TTestInput in(AVMEDIA_TYPE_AUDIO, AVRational{1, 48000});
  std::string path = Dir.File("peak.wav");
  TTestOutput out(path);
  TAVOutputStream& ost = AddAudio(out, in, "pcm_s32le", 48000, 1);
  ASSERT_TRUE(out.Open());
  FeedAudio(f, out, ost, in, {AV_SAMPLE_FMT_FLT, 48000, 1}, 0.1, 480);
  out.Finish(f);

  double peak = 0;
  ProbeResult probe = ProbeFile(path, true, [&](int, const AVFrame* AFrame) {
    ASSERT_EQ(AFrame->format, AV_SAMPLE_FMT_S32);
    const auto* samples = reinterpret_cast<const std::int32_t*>(AFrame->data[0]);
    for (int i = 0; i < AFrame->nb_samples; ++i) peak = std::max(peak, std::fabs(samples[i] / 2147483648.0));
  });
  ASSERT_TRUE(probe.Ok);
  EXPECT_EQ(probe.First(AVMEDIA_TYPE_AUDIO)->Samples, 4800);
  EXPECT_NEAR(peak, 0.5, 0.01);
}

// ---- whole frames -------------------------------------------------------------------------------------

TEST_F(OutputPathTest, ShortBlocksWaitForAWholeEncoderFrame) {
  TPathFFmpeg f;
  TTestInput in(AVMEDIA_TYPE_AUDIO, AVRational{1, 44100});
  TTestOutput out(Dir.File("short.mkv"));
  TAVOutputStream& ost = AddAudio(out, in, "mp2", 44100, 2);
  ASSERT_TRUE(out.Open());
  ASSERT_EQ(ost.enc_ctx->frame_size, 1152);

  TAVFramePtr first = MakeAudioFrame(AV_SAMPLE_FMT_S16, 44100, 2, 700, 0);
  in.ist.pts = 0;
  f.DoAudioOut(out.Context(), &ost, &in.ist, first.get());
  f.PlaceHeldSound(out.Context(), &ost, true);  // placed at once, not held for the stamps after it
  EXPECT_EQ(ost.sync_opts, 0);  // nothing encoded yet
  EXPECT_EQ(ff::av_audio_fifo_size(ost.fifo.get()), 700);

  TAVFramePtr second = MakeAudioFrame(AV_SAMPLE_FMT_S16, 44100, 2, 700, 700);
  in.ist.pts = 700 * 1000000LL / 44100;
  f.DoAudioOut(out.Context(), &ost, &in.ist, second.get());
  f.PlaceHeldSound(out.Context(), &ost, true);
  EXPECT_EQ(ost.sync_opts, 1152);  // one frame went to the encoder, the rest waits
  EXPECT_EQ(ff::av_audio_fifo_size(ost.fifo.get()), 1400 - 1152);
  out.Finish(f);
}

struct AudioLastFrameCase {
  const char* Name;
  const char* Encoder;
  const char* File;
  int Samples;
  int Expected;  // decoded samples
};

class AudioLastFrameTest : public OutputPathTest, public ::testing::WithParamInterface<AudioLastFrameCase> {};

TEST_P(AudioLastFrameTest, RemainderIsPaddedUnlessTheEncoderTakesASmallFrame) {
  const AudioLastFrameCase& c = GetParam();
  TPathFFmpeg f;
  TTestInput in(AVMEDIA_TYPE_AUDIO, AVRational{1, 44100});
  std::string path = Dir.File(c.File);
  TTestOutput out(path);
  TAVOutputStream& ost = AddAudio(out, in, c.Encoder, 44100, 2);
  ASSERT_TRUE(out.Open());
  FeedAudio(f, out, ost, in, {AV_SAMPLE_FMT_S16, 44100, 2}, static_cast<double>(c.Samples) / 44100, 1000);
  // The remainder waits: held to be placed by the stamps after it, or in the FIFO.
  EXPECT_TRUE(!ost.held_sound.empty() || ff::av_audio_fifo_size(ost.fifo.get()) > 0);
  out.Finish(f);
  EXPECT_TRUE(ost.held_sound.empty());
  EXPECT_EQ(ff::av_audio_fifo_size(ost.fifo.get()), 0);
  ProbeResult probe = ProbeFile(path);
  ASSERT_TRUE(probe.Ok);
  EXPECT_EQ(probe.First(AVMEDIA_TYPE_AUDIO)->Samples, c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Table, AudioLastFrameTest,
                         ::testing::Values(AudioLastFrameCase{"Mp2Pads", "mp2", "pad.mp2", 3000, 3 * 1152},
                                           AudioLastFrameCase{"FlacTakesASmallFrame", "flac", "small.flac", 5000, 5000}),
                         [](const ::testing::TestParamInfo<AudioLastFrameCase>& AInfo) {
                           return std::string(AInfo.param.Name);
                         });

// ---- audio sync ---------------------------------------------------------------------------------------

struct AudioSyncCase {
  const char* Name;
  int SyncMethod;
  double StartAt;     // seconds: time stamp of the first sample
  double JumpAt;      // seconds into the input where the time stamps jump (< 0: never)
  double JumpBy;      // seconds added from there on
  double Samples;     // expected output length, seconds
  double Gap;         // expected largest gap between output frames, seconds
  const char* Logged; // a line of the verbose log, or ""
  const char* Encoder = "mp2";  // its first sample format is the FIFO's
};

class AudioSyncTest : public OutputPathTest, public ::testing::WithParamInterface<AudioSyncCase> {};

TEST_P(AudioSyncTest, FillsOrCutsInSamples) {
  const AudioSyncCase& c = GetParam();
  LogCapture log;
  TPathFFmpeg f;
  f.Faudio_sync_method = c.SyncMethod;
  f.Fverbose = 3;
  TTestInput in(AVMEDIA_TYPE_AUDIO, AVRational{1, 44100});
  std::string path = Dir.File("sync.mkv");
  TTestOutput out(path);
  TAVOutputStream& ost = AddAudio(out, in, c.Encoder, 44100, 2);
  ASSERT_TRUE(out.Open());
  // Planar float input: the sync must count samples, not bytes of 16-bit ones.
  FeedAudio(f, out, ost, in, {AV_SAMPLE_FMT_FLTP, 44100, 2}, 1.0, 1024, [&](double AAt) {
    std::int64_t shift = std::llround(c.StartAt * 1000000.0);
    if (c.JumpAt >= 0 && AAt >= c.JumpAt) shift += std::llround(c.JumpBy * 1000000.0);
    return shift;
  });
  out.Finish(f);

  ProbeResult probe = ProbeFile(path);
  ASSERT_TRUE(probe.Ok);
  const testing_support::ProbedStream* a = probe.First(AVMEDIA_TYPE_AUDIO);
  ASSERT_NE(a, nullptr);
  EXPECT_NEAR(static_cast<double>(a->Samples) / 44100, c.Samples, 1152.0 / 44100 + 0.001) << probe.Describe();
  EXPECT_NEAR(a->LargestGap(), c.Gap, 0.03);
  EXPECT_NEAR(a->FirstFrameTime(), c.SyncMethod != 0 ? 0.0 : c.StartAt, 0.03);
  if (*c.Logged != 0) {
    std::string lines;
    for (const auto& line : log.Lines()) lines += line.second + "\n";
    EXPECT_TRUE(log.Contains(c.Logged)) << lines;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, AudioSyncTest,
    ::testing::Values(
        // A 0.5 s hole in the time stamps: filled with silence under audio sync (22050 samples less the
        // truncation of the microsecond time stamps), a gap without it.
        AudioSyncCase{"HoleFilled", 1, 0.0, 0.5, 0.5, 1.5, 0.0, "adding 22049 audio samples of silence"},
        // The same with 32-bit planar samples waiting in the FIFO (640 of them when the hole comes): the
        // samples already taken in count as samples, whatever their width.
        AudioSyncCase{"HoleFilledBehindWideSamples", 1, 0.0, 0.5, 0.5, 1.5, 0.0, "adding 22049 audio samples of silence",
                      "libmp3lame"},
        AudioSyncCase{"HoleKeptWithoutSync", 0, 0.0, 0.5, 0.5, 1.0, 0.5, ""},
        // A late start: silence in front, so that the audio starts at 0 with the video.
        AudioSyncCase{"LateStartFilled", 1, 0.25, -1, 0, 1.25, 0.0, "audio samples of silence"},
        // Time stamps that go back 0.3 s: the overlap is cut.
        AudioSyncCase{"OverlapCut", 1, 0.0, 0.5, -0.3, 0.7, 0.0, "discarding"},
        // Small drift, after a first correction, is left to the resampler's compensation.
        AudioSyncCase{"SmallDriftCompensated", 100, 0.01, 0.5, 0.002, 1.01, 0.0, "compensating audio timestamp drift"}),
    [](const ::testing::TestParamInfo<AudioSyncCase>& AInfo) { return std::string(AInfo.param.Name); });

TEST_F(OutputPathTest, BlockCutEntirelyByTheSyncKeepsTheStart) {
  TPathFFmpeg f;
  f.Faudio_sync_method = 1;
  TTestInput in(AVMEDIA_TYPE_AUDIO, AVRational{1, 44100});
  TTestOutput out(Dir.File("cut.mkv"));
  TAVOutputStream& ost = AddAudio(out, in, "mp2", 44100, 2);
  ASSERT_TRUE(out.Open());
  ost.sync_opts = 44100;  // one second is already out
  TAVFramePtr frame = MakeAudioFrame(AV_SAMPLE_FMT_S16, 44100, 2, 1000, 0);
  in.ist.pts = 0;  // this block lies entirely before that
  f.DoAudioOut(out.Context(), &ost, &in.ist, frame.get());
  EXPECT_EQ(in.ist.is_start, 1);
  EXPECT_EQ(ff::av_audio_fifo_size(ost.fifo.get()), 0);
  out.Finish(f);
}

// ---- refused conversions ------------------------------------------------------------------------------

TEST_F(OutputPathTest, ImpossibleChannelLayoutIsRefused) {
  TPathFFmpeg f;
  TTestInput in(AVMEDIA_TYPE_AUDIO, AVRational{1, 44100});
  TTestOutput out(Dir.File("many.wav"));
  TAVOutputStream& ost = AddAudio(out, in, "pcm_s16le", 44100, 30);  // no layout is known for 30 channels
  TAVFramePtr frame = MakeAudioFrame(AV_SAMPLE_FMT_S16, 44100, 2, 1000, 0);
  try {
    f.DoAudioOut(out.Context(), &ost, &in.ist, frame.get());
    FAIL() << "no exception";
  } catch (const FFmpegException& e) {
    EXPECT_STREQ(e.what(), "Can not resample 2 channels @ 44100 Hz to 30 channels @ 44100 Hz");
  }
}
