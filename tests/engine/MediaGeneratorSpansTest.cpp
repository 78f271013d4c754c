// The generator's sound files with covers, clips whose pictures and sound cover different spans, and
// the long sound files for seeking, each checked by probing what was written.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Src/FFmpegLoader/FFmpegApi.h"
#include "Src/FFmpegLoader/FFmpegLoader.h"
#include "tests/support/MediaGenerator.h"
#include "tests/support/TestSupport.h"

using namespace testing_support;

namespace {

class MediaGeneratorSpans : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(LoadLibrariesForTest(ConverterLibraries)); }
  TempDir FDir{"mediaspans"};
};

std::vector<int> Count(int AFrom, int ATo) {
  std::vector<int> numbers;
  for (int i = AFrom; i < ATo; ++i) numbers.push_back(i);
  return numbers;
}

// ---- covers ----------------------------------------------------------------------------------------

TEST_F(MediaGeneratorSpans, SoundFilesCarryTheirCoverAsAnAttachedPicture) {
  struct Case {
    const char* Name;
    const char* File;
    std::function<ClipSpec()> Make;
    const char* Cover;        // the cover's encoder, also its codec name as probed
    int Width, Height, Number;
    const char* Format;       // demuxer name (prefix)
    const char* AudioCodec;   // as probed
  } cases[] = {
      {"mp3 with a JPEG cover", "jpeg.mp3", Mp3CoverClip, "mjpeg", 160, 120, 37, "mp3", "mp3"},
      {"mp3 with a PNG cover", "png.mp3", Mp3CoverClip, "png", 96, 64, 5, "mp3", "mp3"},
      {"m4a with a PNG cover", "png.m4a", M4aCoverClip, "png", 160, 120, 4242, "mov", "aac"},
      {"mp4 with a JPEG cover", "jpeg.mp4", [] { ClipSpec s = M4aCoverClip(); s.Format = "mp4"; return s; }, "mjpeg",
       200, 150, 16383, "mov", "aac"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ClipSpec spec = c.Make();
    spec.Duration = 2.5;
    spec.Cover = CoverSpec{c.Cover, c.Width, c.Height, c.Number};
    std::string file = MakeClipOrFail(FDir, c.File, spec);
    ASSERT_FALSE(file.empty());
    ProbeResult probe = ProbeFile(file);
    ASSERT_TRUE(probe.Ok) << probe.Error;
    SCOPED_TRACE(probe.Describe());
    EXPECT_EQ(probe.FormatName.rfind(c.Format, 0), 0u);
    EXPECT_EQ(probe.DecodeErrors, 0);
    ASSERT_EQ(probe.Count(AVMEDIA_TYPE_AUDIO), 1);
    ASSERT_EQ(probe.Count(AVMEDIA_TYPE_VIDEO), 1);
    const ProbedStream& audio = *probe.First(AVMEDIA_TYPE_AUDIO);
    const ProbedStream& cover = *probe.First(AVMEDIA_TYPE_VIDEO);
    EXPECT_EQ(audio.CodecName, c.AudioCodec);
    EXPECT_FALSE(audio.AttachedPicture());
    EXPECT_TRUE(cover.AttachedPicture());
    EXPECT_EQ(cover.CodecName, c.Cover);
    EXPECT_EQ(cover.Width, c.Width);
    EXPECT_EQ(cover.Height, c.Height);
    EXPECT_EQ(cover.Packets, 1);
    EXPECT_EQ(cover.FrameNumbers, std::vector<int>{c.Number}) << "one picture that decodes, with its number";
    // The cover takes no time: the file lasts as long as its sound (mp3 adds the encoder's delay).
    EXPECT_NEAR(probe.Duration, 2.5, 0.06);
    EXPECT_NEAR(static_cast<double>(audio.Samples) / audio.SampleRate, 2.5, 0.06);
    EXPECT_LT(audio.LargestGap(), 0.002);
  }
}

// A cover damaged but for its start keeps no size; one whose picture data is damaged keeps the size of
// its header. Neither decodes, and the sound is whole.
TEST_F(MediaGeneratorSpans, DamagedCoversKeepTheirHeaderAtMost) {
  struct Case {
    const char* Name;
    const char* Codec;
    CoverDamage Damage;
    int Width, Height;  // as probed
  } cases[] = {
      {"JPEG but its start marker", "mjpeg", CoverDamage::AllButStart, 0, 0},
      {"PNG but its start", "png", CoverDamage::AllButStart, 0, 0},
      {"PNG picture data", "png", CoverDamage::PictureData, 160, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ClipSpec spec = Mp3CoverClip();
    spec.Cover.Codec = c.Codec;
    spec.Cover.Damage = c.Damage;
    std::string file = MakeClipOrFail(FDir, "damaged.mp3", spec);
    ASSERT_FALSE(file.empty());
    ProbeResult probe = ProbeFile(file);
    ASSERT_TRUE(probe.Ok) << probe.Error;
    SCOPED_TRACE(probe.Describe());
    ASSERT_EQ(probe.Count(AVMEDIA_TYPE_VIDEO), 1);
    const ProbedStream& cover = *probe.First(AVMEDIA_TYPE_VIDEO);
    EXPECT_TRUE(cover.AttachedPicture());
    EXPECT_EQ(cover.Packets, 1);
    EXPECT_EQ(cover.Frames, 0);
    EXPECT_EQ(cover.Width, c.Width);
    EXPECT_EQ(cover.Height, c.Height);
    const ProbedStream& audio = *probe.First(AVMEDIA_TYPE_AUDIO);
    EXPECT_NEAR(static_cast<double>(audio.Samples) / audio.SampleRate, 1.0, 0.06);
  }
}

// ---- pictures and sound over different spans --------------------------------------------------------

struct SpanCase {
  const char* Name;
  const char* File;
  const char* Format;
  const char* VideoCodec;
  const char* AudioCodec;
  int SampleRate, Channels;
  AVRational FrameRate;
  int MaxBFrames;
  double Duration;
  int FrameCount;
  double VideoStart, VideoLength, AudioStart, AudioLength;
  // expected
  int Pictures;
  double VideoEnd;
  double AudioEnd;
  double AudioEndSlack;  // the decoded sound may run this much longer (priming kept, last frame padded)
};

void PrintTo(const SpanCase& c, std::ostream* os) { *os << c.Name; }

class MediaGeneratorSpan : public MediaGeneratorSpans, public ::testing::WithParamInterface<SpanCase> {};

TEST_P(MediaGeneratorSpan, StreamsStartAndEndWhereAsked) {
  const SpanCase& c = GetParam();
  ClipSpec spec;
  spec.Format = c.Format;
  spec.Duration = c.Duration;
  spec.FrameCount = c.FrameCount;
  spec.Video.Codec = c.VideoCodec;
  spec.Video.FrameRate = c.FrameRate;
  spec.Video.MaxBFrames = c.MaxBFrames;
  spec.Video.FrameNumberPattern = true;
  AudioTrackSpec audio;
  audio.Codec = c.AudioCodec;
  audio.SampleRate = c.SampleRate;
  audio.Channels = c.Channels;
  spec.Audio.push_back(audio);
  spec.VideoStart = c.VideoStart;
  spec.VideoLength = c.VideoLength;
  spec.AudioStart = c.AudioStart;
  spec.AudioLength = c.AudioLength;
  std::string file = MakeClipOrFail(FDir, c.File, spec);
  ASSERT_FALSE(file.empty());
  ProbeResult probe = ProbeFile(file);
  ASSERT_TRUE(probe.Ok) << probe.Error;
  SCOPED_TRACE(probe.Describe());
  EXPECT_EQ(probe.DecodeErrors, 0);
  const ProbedStream* video = probe.First(AVMEDIA_TYPE_VIDEO);
  const ProbedStream* sound = probe.First(AVMEDIA_TYPE_AUDIO);
  ASSERT_TRUE(video != nullptr && sound != nullptr);

  // (Not the stream's start_time: for one picture every 5 s from 3 s in matroska the demuxer stops
  // reading ahead before the first picture and reports the file's start, 0.)
  EXPECT_NEAR(video->FirstFrameTime(), c.VideoStart, 0.001);
  EXPECT_NEAR(video->EndTime(), c.VideoEnd, 0.001);
  EXPECT_EQ(video->FrameNumbers, Count(0, c.Pictures)) << "counted from 0 at the first picture";
  EXPECT_LT(video->LargestGap(), 0.001);

  EXPECT_NEAR(sound->FirstFrameTime(), c.AudioStart, 0.001);
  EXPECT_GE(sound->EndTime(), c.AudioEnd - 0.001);
  EXPECT_LE(sound->EndTime(), c.AudioEnd + c.AudioEndSlack);
  EXPECT_LT(sound->LargestGap(), 0.002);

  EXPECT_NEAR(probe.Duration, std::max(c.VideoEnd, c.AudioEnd), c.AudioEndSlack + 0.001);
}

// aac: one priming frame (kept in front of a sound that starts later) and a padded last frame; mp3
// (libmp3lame) likewise about a frame of delay; pcm exact.
constexpr double kAac441 = 2 * 1024 / 44100.0, kMp3441 = 2 * 1152 / 44100.0, kPcm = 0.001;

const SpanCase kSpans[] = {
    {"Mp4PicturesFrom3s", "late_pictures.mp4", "mp4", "libx264", "aac", 44100, 2, {25, 1}, 0, 6, 0,
     3, -1, 0, -1, 75, 6, 6, kAac441},
    {"MkvPicturesFrom3s", "late_pictures.mkv", "matroska", "libx264", "libmp3lame", 44100, 2, {25, 1}, 0, 6, 0,
     3, -1, 0, -1, 75, 6, 6, kMp3441},
    {"Mp4BFramesFrom3s", "late_bframes.mp4", "mp4", "libx264", "aac", 44100, 2, {25, 1}, 2, 5, 0,
     3, -1, 0, -1, 50, 5, 5, kAac441},
    {"Mp4SoundFrom3s", "late_sound.mp4", "mp4", "libx264", "aac", 44100, 2, {25, 1}, 0, 6, 0,
     0, -1, 3, -1, 150, 6, 6, kAac441},
    {"MkvSoundFrom3s", "late_sound.mkv", "matroska", "mpeg4", "libmp3lame", 44100, 2, {25, 1}, 0, 6, 0,
     0, -1, 3, -1, 150, 6, 6, kMp3441},
    {"MkvAacSoundFrom3s", "late_aac.mkv", "matroska", "mpeg4", "aac", 44100, 2, {25, 1}, 0, 6, 0,
     0, -1, 3, -1, 150, 6, 6, kAac441},
    {"Mp4PicturesFor2sSoundFor15s", "short_pictures.mp4", "mp4", "libx264", "aac", 44100, 2, {25, 1}, 0, 15, 0,
     0, 2, 0, -1, 50, 2, 15, kAac441},
    {"MkvPicturesFor5sSoundFor200s", "long_sound.mkv", "matroska", "mpeg4", "pcm_s16le", 22050, 1, {25, 1}, 0, 200, 0,
     0, 5, 0, -1, 125, 5, 200, kPcm},
    {"Mp4SoundFrom1sFor2s", "sound_inside.mp4", "mp4", "mpeg4", "aac", 44100, 2, {25, 1}, 0, 6, 0,
     0, -1, 1, 2, 150, 6, 3, kAac441},
    {"Mp4PictureEvery5s", "slow.mp4", "mp4", "mpeg4", "aac", 44100, 2, {1, 5}, 0, 0, 3,
     0, -1, 0, -1, 3, 15, 15, kAac441},
    {"MkvPictureEvery5sFrom3s", "slow_late.mkv", "matroska", "libx264", "pcm_s16le", 44100, 2, {1, 5}, 0, 0, 3,
     3, -1, 0, -1, 3, 18, 18, kPcm},
};

INSTANTIATE_TEST_SUITE_P(All, MediaGeneratorSpan, ::testing::ValuesIn(kSpans),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(MediaGeneratorSpans, ImpossibleSpansFailWithReason) {
  struct Case {
    const char* Name;
    std::function<void(ClipSpec&)> Change;
    const char* Reason;
  } cases[] = {
      {"pictures before 0", [](ClipSpec& s) { s.VideoStart = -1; }, "before 0"},
      {"sound before 0", [](ClipSpec& s) { s.AudioStart = -0.5; }, "before 0"},
      {"pictures after the end", [](ClipSpec& s) { s.VideoStart = 1; }, "pictures start"},
      {"sound after the end", [](ClipSpec& s) { s.AudioStart = 2; }, "sound starts"},
      {"frame count and length", [](ClipSpec& s) { s.FrameCount = 5, s.VideoLength = 1; }, "FrameCount or VideoLength"},
      {"empty cover", [](ClipSpec& s) { s.Cover = CoverSpec{"png", 0, 120}; }, "cover size"},
      {"cover of no picture codec", [](ClipSpec& s) { s.Cover.Codec = "aac"; }, "not a video encoder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ClipSpec spec = AviPcmClip();
    c.Change(spec);
    std::string error;
    EXPECT_FALSE(MakeClip(FDir.File("bad.avi"), spec, &error));
    EXPECT_NE(error.find(c.Reason), std::string::npos) << error;
  }
}

// ---- long sound files for seeking -------------------------------------------------------------------

TEST_F(MediaGeneratorSpans, NoiseKeepsLosslessSoundFromShrinking) {
  struct Case {
    double Noise;
    bool Dense;  // the packets take at least 85 % of the 16-bit samples' bytes
  } cases[] = {{0.5, true}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Noise);
    ClipSpec spec = WavClip();
    spec.Format = "flac";
    spec.Duration = 2;
    spec.Audio[0].Codec = "flac";  // 16-bit samples
    spec.Audio[0].SampleRate = 16000;
    spec.Audio[0].Channels = 1;
    spec.Audio[0].Amplitude = 0.25;
    spec.Audio[0].Noise = c.Noise;
    std::string file = MakeClipOrFail(FDir, c.Dense ? "noise.flac" : "tone.flac", spec);
    ASSERT_FALSE(file.empty());
    ProbeResult probe = ProbeFile(file);
    ASSERT_TRUE(probe.Ok) << probe.Error;
    const ProbedStream* audio = probe.First(AVMEDIA_TYPE_AUDIO);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->Samples, 32000);
    EXPECT_EQ(audio->Bytes >= 0.85 * audio->Samples * 2, c.Dense) << audio->Bytes << " bytes";
  }
}

TEST_F(MediaGeneratorSpans, LongSoundFilesHoldMoreThanTheReadAheadPastTheirMiddle) {
  constexpr std::int64_t kReadAhead = 15 * 1024 * 1024;  // the player's queue of packets
  struct Case {
    const char* Name;
    const char* File;
    ClipSpec Spec;
    const char* AudioCodec;
    const char* Cover;
    double Seconds;
  } cases[] = {
      {"mp3", "long.mp3", LongMp3Clip(), "mp3", "mjpeg", 900},
      {"m4a", "long.m4a", LongM4aClip(), "alac", "png", 1200},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Spec.Cover.Number = 77;
    const auto began = std::chrono::steady_clock::now();
    std::string file = MakeClipOrFail(FDir, c.File, c.Spec);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    ASSERT_FALSE(file.empty());
    RecordProperty(std::string(c.Name) + "_seconds_to_make", std::to_string(took));
    std::printf("%s: %.0f s of sound, %.1f MB, made in %.2f s\n", c.File, c.Seconds,
                std::filesystem::file_size(file) / 1e6, took);

    ProbeResult probe = ProbeFile(file);
    ASSERT_TRUE(probe.Ok) << probe.Error;
    SCOPED_TRACE(probe.Describe());
    EXPECT_EQ(probe.DecodeErrors, 0);
    EXPECT_NEAR(probe.Duration, c.Seconds, 0.1);
    const ProbedStream* audio = probe.First(AVMEDIA_TYPE_AUDIO);
    const ProbedStream* cover = probe.First(AVMEDIA_TYPE_VIDEO);
    ASSERT_TRUE(audio != nullptr && cover != nullptr);
    EXPECT_EQ(audio->CodecName, c.AudioCodec);
    EXPECT_TRUE(cover->AttachedPicture());
    EXPECT_EQ(cover->CodecName, c.Cover);
    EXPECT_EQ(cover->FrameNumbers, std::vector<int>{77});
    EXPECT_LT(audio->LargestGap(), 0.002);
    EXPECT_NEAR(audio->EndTime(), c.Seconds, 0.1);
    // The bytes of the sound packets from the middle on (one packet per decoded frame here).
    ASSERT_EQ(audio->PacketSizes.size(), audio->FrameTimes.size());
    std::int64_t after = 0;
    for (std::size_t i = 0; i < audio->FrameTimes.size(); ++i)
      if (audio->FrameTimes[i] >= c.Seconds / 2) after += audio->PacketSizes[i];
    EXPECT_GT(after, kReadAhead);
  }
}

// ---- pictures written last ------------------------------------------------------------------------

// Pictures from 1 s on written late (as an encoder that gives its last pictures only when the whole
// file is done leaves them): at the file's end they come after all the sound; written at 6 s, after the
// sound before 6 s and before the sound after it. Every picture still decodes in its order.
struct WrittenLateCase {
  const char* Name;
  double At;           // VideoTrackSpec::WrittenLateAt
  double SoundBefore;  // seconds: the sound up to here lies before them in the file
  double SoundAfter;   // seconds: the sound from here on lies after them (> 12: none)
};

class MediaGeneratorWrittenLate : public MediaGeneratorSpans, public ::testing::WithParamInterface<WrittenLateCase> {};

TEST_P(MediaGeneratorWrittenLate, PicturesWrittenLateLieBetweenTheSound) {
  ClipSpec spec;
  spec.Format = "matroska";
  spec.Duration = 12;
  spec.Video.FrameNumberPattern = true;
  spec.VideoLength = 2;
  spec.Video.WrittenLastFrom = 1.0;
  spec.Video.WrittenLateAt = GetParam().At;
  spec.Audio.push_back(AudioTrackSpec{});
  const std::string file = MakeClipOrFail(FDir, "last.mkv", spec);
  ASSERT_FALSE(file.empty());
  // The packets in the file's order: (is a picture, seconds).
  std::vector<std::pair<bool, double>> order;
  AVFormatContext* ic = nullptr;
  ASSERT_GE(ff::avformat_open_input(&ic, file.c_str(), nullptr, nullptr), 0);
  AVPacket* pkt = ff::av_packet_alloc();
  ASSERT_NE(pkt, nullptr);
  while (ff::av_read_frame(ic, pkt) >= 0) {
    const AVStream* st = ic->streams[pkt->stream_index];
    order.emplace_back(st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO, pkt->pts * av_q2d(st->time_base));
    ff::av_packet_unref(pkt);
  }
  ff::av_packet_free(&pkt);
  ff::avformat_close_input(&ic);
  std::size_t firstLatePicture = order.size(), lastLatePicture = 0, latePictures = 0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (order[i].first && order[i].second >= 1.0 - 1e-6) {
      firstLatePicture = std::min(firstLatePicture, i);
      lastLatePicture = i;
      ++latePictures;
    }
  }
  EXPECT_EQ(latePictures, 25u);
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (order[i].first) continue;
    if (order[i].second < GetParam().SoundBefore) {
      EXPECT_LT(i, firstLatePicture) << "the sound of " << order[i].second << " s";
    }
    if (order[i].second >= GetParam().SoundAfter) {
      EXPECT_GT(i, lastLatePicture) << "the sound of " << order[i].second << " s";
    }
  }
  const ProbeResult probe = ProbeFile(file);
  ASSERT_TRUE(probe.Ok) << probe.Error;
  const ProbedStream* video = probe.First(AVMEDIA_TYPE_VIDEO);
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(video->FrameNumbers, Count(0, 50));
}

INSTANTIATE_TEST_SUITE_P(Places, MediaGeneratorWrittenLate,
                         ::testing::Values(WrittenLateCase{"AtTheEnd", -1, 12.0, 99.0},
                                           WrittenLateCase{"AtSixSeconds", 6.0, 5.9, 6.5}),
                         [](const ::testing::TestParamInfo<WrittenLateCase>& AInfo) { return AInfo.param.Name; });

}  // namespace
