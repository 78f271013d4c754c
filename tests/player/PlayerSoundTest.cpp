// The sound output, read back through SDL's disk audio driver: the tone is played, and Mute and the
// volume silence it.
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "Src/FFPlay/PlayerState.h"
#include "Src/FFmpegLoader/SdlApi.h"
#include "tests/player/PlayerTestSupport.h"

using namespace player_test;
using namespace std::chrono_literals;
using testing_support::TempDir;

namespace {

// Root mean square of the signed 16-bit samples in the file, and their count.
double RmsOf(const std::string& APath, std::size_t& ACount) {
  std::ifstream in(APath, std::ios::binary);
  std::int16_t sample;
  double sum = 0;
  ACount = 0;
  while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) {
    sum += static_cast<double>(sample) * sample;
    ++ACount;
  }
  return ACount == 0 ? 0 : std::sqrt(sum / static_cast<double>(ACount));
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
  std::string raw = dir.File("out.raw");
  {
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv output("SDL_DISKAUDIOFILE", raw);
    ScopedEnv delay("SDL_DISKAUDIODELAY", "10");
    EventRecorder events;
    TFFPlayer player;
    events.Attach(player);
    player.SetMute(GetParam().Mute);
    player.SetAudioVolume(GetParam().Volume);
    ASSERT_TRUE(player.Open(file, 0, false)) << player.LastErrMsg();
    ASSERT_TRUE(WaitUntil([&] { return events.HasState(psEnd); }, 15000ms));
    player.Stop(true);
  }
  std::size_t count = 0;
  double rms = RmsOf(raw, count);
  ASSERT_GT(count, 20000u);  // about half a second of stereo sound at 44.1 kHz, and more silence
  if (GetParam().Audible)
    EXPECT_GT(rms, 3000.0);  // a sine of half full scale, diluted by the silence after its end
  else
    EXPECT_EQ(rms, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Output, PlayerSoundTest,
                         ::testing::Values(SoundCase{"Plain", false, 128, true}, SoundCase{"Muted", true, 128, false},
                                           SoundCase{"VolumeZero", false, 0, false}),
                         [](const ::testing::TestParamInfo<SoundCase>& AInfo) { return AInfo.param.Name; });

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
