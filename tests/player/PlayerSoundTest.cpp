// The sound output, read back through SDL's disk audio driver: the tone is played, and Mute and the
// volume silence it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <vector>

#include "Src/FFPlay/PlayerState.h"
#include "Src/FFmpegLoader/SdlApi.h"
#include "tests/player/PlayerTestSupport.h"

using namespace player_test;
using namespace std::chrono_literals;
using testing_support::TempDir;

namespace {

// Plays AFile to its end through SDL's disk audio driver (the file ARawFile) and returns the signed
// 16-bit samples handed to the device, interleaved. ASetUp prepares the player before the open,
// AWhilePlaying looks at it once it is open; empty with a test failure when it does not play.
std::vector<std::int16_t> PlayToDisk(const std::string& AFile, const std::string& ARawFile,
                                     const std::function<void(TCustomPlayer&)>& ASetUp,
                                     const std::function<void(TCustomPlayer&)>& AWhilePlaying = {}) {
  {
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv output("SDL_DISKAUDIOFILE", ARawFile);
    ScopedEnv delay("SDL_DISKAUDIODELAY", "10");
    EventRecorder events;
    TFFPlayer player;
    events.Attach(player);
    if (ASetUp) ASetUp(player);
    if (!player.Open(AFile, 0, false)) {
      ADD_FAILURE() << "open failed: " << player.LastErrMsg();
      return {};
    }
    if (AWhilePlaying) AWhilePlaying(player);
    const bool ended = WaitUntil([&] { return events.HasState(psEnd); }, 15000ms);
    player.Stop(true);
    if (!ended) {
      ADD_FAILURE() << "no psEnd";
      return {};
    }
  }
  std::vector<std::int16_t> samples;
  std::ifstream in(ARawFile, std::ios::binary);
  std::int16_t sample;
  while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) samples.push_back(sample);
  return samples;
}

// Root mean square of the samples.
double RmsOf(const std::vector<std::int16_t>& ASamples) {
  double sum = 0;
  for (std::int16_t sample : ASamples) sum += static_cast<double>(sample) * sample;
  return ASamples.empty() ? 0 : std::sqrt(sum / static_cast<double>(ASamples.size()));
}

struct SoundCase {
  const char* Name;
  bool Mute;
  int Volume;
  bool Audible;
};

void PrintTo(const SoundCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

class PlayerSoundTest : public ::testing::TestWithParam<SoundCase> {};

TEST_P(PlayerSoundTest, PlaysTheToneUnlessSilenced) {
  ASSERT_TRUE(LoadPlayerLibraries());
  TempDir dir;
  testing_support::ClipSpec spec = testing_support::WavClip();
  spec.Duration = 0.5;
  std::string file = testing_support::MakeClipOrFail(dir, "tone.wav", spec);
  ASSERT_FALSE(file.empty());
  const SoundCase& c = GetParam();
  const std::vector<std::int16_t> samples = PlayToDisk(file, dir.File("out.raw"), [&](TCustomPlayer& APlayer) {
    APlayer.SetMute(c.Mute);
    APlayer.SetAudioVolume(c.Volume);
  });
  const double rms = RmsOf(samples);
  ASSERT_GT(samples.size(), 20000u);  // about half a second of stereo sound at 44.1 kHz, and more silence
  if (c.Audible)
    EXPECT_GT(rms, 3000.0);  // a sine of half full scale, diluted by the silence after its end
  else
    EXPECT_EQ(rms, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Output, PlayerSoundTest,
                         ::testing::Values(SoundCase{"Plain", false, 128, true}, SoundCase{"Muted", true, 128, false},
                                           SoundCase{"VolumeZero", false, 0, false}),
                         [](const ::testing::TestParamInfo<SoundCase>& AInfo) { return AInfo.param.Name; });

// Strength of the tone AHz in one channel of interleaved 16-bit samples (Goertzel), any scale.
double TonePower(const std::vector<std::int16_t>& ASamples, int AChannels, int AChannel, double AHz, int ARate) {
  const double coeff = 2.0 * std::cos(2.0 * M_PI * AHz / ARate);
  double s1 = 0, s2 = 0;
  for (std::size_t i = static_cast<std::size_t>(AChannel); i < ASamples.size(); i += static_cast<std::size_t>(AChannels)) {
    const double s0 = ASamples[i] + coeff * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - coeff * s1 * s2;
}

struct ChannelCase {
  const char* Name;
  const char* File;            // the file's name: its extension gives the format
  const char* Codec;
  int Channels;
  std::uint64_t SourceLayout;  // source channel c plays the tone (c + 1) x kBaseHz
  // Per device channel (in the order SDL 1.2 plays them; as many as the device opens with), the source
  // channels heard there (1-based).
  std::vector<std::set<int>> Heard;
};

void PrintTo(const ChannelCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

class PlayerChannelOrderTest : public ::testing::TestWithParam<ChannelCase> {};

// Every channel of a multichannel source reaches the device channel of its speaker: SDL 1.2 plays 4
// channels as front left, right, rear left, right and 6 as front left, right, centre, LFE, rear left,
// right. A decoder that can mix down itself (AC-3) is asked for stereo instead, and the device opens
// with two channels. Read back through SDL's disk audio driver.
TEST_P(PlayerChannelOrderTest, EachChannelComesOutOfItsSpeaker) {
  constexpr double kBaseHz = 300;
  constexpr int kRate = 44100;
  const ChannelCase& c = GetParam();
  const int deviceChannels = static_cast<int>(c.Heard.size());
  ASSERT_TRUE(LoadPlayerLibraries());
  TempDir dir;
  testing_support::ClipSpec spec = testing_support::WavClip();
  spec.Format.clear();
  spec.Duration = 0.5;
  spec.Audio[0].Codec = c.Codec;
  spec.Audio[0].Channels = c.Channels;
  spec.Audio[0].ChannelMask = c.SourceLayout;
  spec.Audio[0].ToneHz = kBaseHz;
  spec.Audio[0].Amplitude = 0.3;
  spec.Audio[0].SampleRate = kRate;
  std::string file = testing_support::MakeClipOrFail(dir, c.File, spec);
  ASSERT_FALSE(file.empty());
  const std::vector<std::int16_t> samples = PlayToDisk(file, dir.File("out.raw"), {}, [&](TCustomPlayer& APlayer) {
    ASSERT_NE(APlayer.VideoState(), nullptr);
    EXPECT_EQ(APlayer.VideoState()->audio_channels, deviceChannels);
  });
  ASSERT_GT(samples.size(), static_cast<std::size_t>(deviceChannels * kRate / 4));
  for (int channel = 0; channel < deviceChannels; ++channel) {
    std::vector<double> power;
    for (int source = 1; source <= c.Channels; ++source)
      power.push_back(TonePower(samples, deviceChannels, channel, source * kBaseHz, kRate));
    const double strongest = *std::max_element(power.begin(), power.end());
    std::set<int> heard;
    for (int source = 1; source <= c.Channels; ++source)
      if (strongest > 0 && power[source - 1] > 0.05 * strongest) heard.insert(source);
    EXPECT_EQ(heard, c.Heard[channel]) << "device channel " << channel;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PlayerChannelOrderTest,
    ::testing::Values(
        // front left, right, back left, right: each on its own speaker
        ChannelCase{"Quad", "tone.wav", "pcm_s16le", 4, AV_CH_LAYOUT_QUAD, {{1}, {2}, {3}, {4}}},
        // front left, right, centre, back centre: the centre in both front speakers, the back centre in
        // both rear ones
        ChannelCase{"FourPointZero", "tone.wav", "pcm_s16le", 4, AV_CH_LAYOUT_4POINT0, {{1, 3}, {2, 3}, {4}, {4}}},
        // front left, right, centre, LFE, side left, right: the sides on the rear speakers
        ChannelCase{"FivePointOne", "tone.wav", "pcm_s16le", 6, AV_CH_LAYOUT_5POINT1, {{1}, {2}, {3}, {4}, {5}, {6}}},
        ChannelCase{"FivePointOneBack", "tone.wav", "pcm_s16le", 6, AV_CH_LAYOUT_5POINT1_BACK,
                    {{1}, {2}, {3}, {4}, {5}, {6}}},
        // the same through FLAC's decoder, which gives every channel as it is
        ChannelCase{"FlacFivePointOne", "tone.flac", "flac", 6, AV_CH_LAYOUT_5POINT1, {{1}, {2}, {3}, {4}, {5}, {6}}},
        // AC-3's decoder mixes down to stereo: the centre in both speakers, each side with its front, no LFE
        ChannelCase{"Ac3FivePointOne", "tone.ac3", "ac3", 6, AV_CH_LAYOUT_5POINT1, {{1, 3, 5}, {2, 3, 6}}}),
    [](const ::testing::TestParamInfo<ChannelCase>& AInfo) { return AInfo.param.Name; });

// Rows of the screen that are white from the left edge to the right one (read under the data lock).
std::vector<int> WhiteRows(TCustomPlayer& APlayer) {
  std::vector<int> rows;
  if (!APlayer.LockData(std::chrono::milliseconds(5000))) return rows;
  SDL_Surface* screen = APlayer.Fscreen;
  if (screen != nullptr && screen->format->BytesPerPixel == 4 && sdl::SDL_LockSurface(screen) == 0) {
    const Uint32 white = sdl::SDL_MapRGB(screen->format, 255, 255, 255);
    for (int y = 0; y < screen->h; ++y) {
      const auto* row = reinterpret_cast<const Uint32*>(static_cast<const std::uint8_t*>(screen->pixels) + y * screen->pitch);
      bool all = true;
      for (int x = 0; x < screen->w && all; ++x) all = row[x] == white;
      if (all) rows.push_back(y);
    }
    sdl::SDL_UnlockSurface(screen);
  }
  APlayer.UnlockData();
  return rows;
}

// A six-channel FLAC file plays on a six-channel device, and the wave display draws one band per
// channel: five separator lines on the 640 x 480 window. (Under ThreadSanitizer this also checks that
// the display reads the sound the audio callback keeps for it under the same lock.)
TEST(PlayerAudioDisplayTest, SixChannelsShowSixWaveBands) {
  ASSERT_TRUE(LoadPlayerLibraries());
  TempDir dir;
  testing_support::ClipSpec spec;
  spec.Format = "flac";
  spec.HasVideo = false;
  spec.Duration = 2.0;
  testing_support::AudioTrackSpec audio;
  audio.Codec = "flac";
  audio.Channels = 6;
  audio.ToneHz = 220;
  audio.Amplitude = 0.3;
  spec.Audio.push_back(audio);
  std::string file = testing_support::MakeClipOrFail(dir, "six.flac", spec);
  ASSERT_FALSE(file.empty());
  TFFPlayer player;
  player.SetShowAudio(saWave);
  ASSERT_TRUE(player.Open(file, 0, false)) << player.LastErrMsg();
  ASSERT_NE(player.VideoState(), nullptr);
  EXPECT_EQ(player.VideoState()->audio_channels, 6);
  // Past 0.5 s the sound kept for the display (2^17 samples, 6 channels) wraps around: the callback then
  // overwrites what the display has read.
  ASSERT_TRUE(WaitUntil([&] { return player.CurrentPTS() > 1200000; }, 10000ms));
  const std::vector<int> expected{80, 160, 240, 320, 400};
  EXPECT_TRUE(WaitUntil([&] { return WhiteRows(player) == expected; }, 5000ms)) << [&] {
    std::string text;
    for (int row : WhiteRows(player)) text += std::to_string(row) + " ";
    return text;
  }();
  player.Stop(true);
}

}  // namespace
