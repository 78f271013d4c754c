// Files with two sound tracks (a film in two languages), in the containers that carry them: switching the
// sound track while the file plays goes on from the place the playback is at, with the new track's
// sound in step with the pictures, not from where the player's read-ahead had read to (seconds on);
// also while paused, and after the pictures' end, where the sound alone goes on.
//
// Judged by the sound's clock (the clock the pictures follow and the position), against the wall clock
// and the player's record of what it showed; every wait is bounded by the event it waits for.
#include "tests/player/PlayerTestSupport.h"

using namespace player_test;
using namespace std::chrono_literals;
using testing_support::ClipSpec;

namespace {

struct SwitchCase {
  const char* Name;
  const char* Format;
  const char* File;
  const char* Pictures;
  const char* Sound;
  double PicturesLength;  // seconds of pictures from 0
  double SoundLength;     // seconds of both sound tracks from 0
  double SwitchAt;        // seconds on the sound's clock
};

void PrintTo(const SwitchCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

const SwitchCase kCases[] = {
    {"Mkv", "matroska", "two.mkv", "libx264", "aac", 40, 40, 4},
    {"Mp4", "mp4", "two.mp4", "libx264", "aac", 40, 40, 4},
    {"Ts", "mpegts", "two.ts", "mpeg2video", "mp2", 40, 40, 4},
    // Switched where the pictures are over and the sound goes on alone.
    {"MkvAfterThePictures", "matroska", "twoshort.mkv", "libx264", "aac", 3, 40, 6},
};

// Numbered pictures (a key frame every 12) and two sound tracks of different tones.
ClipSpec TwoSounds(const SwitchCase& ACase) {
  ClipSpec spec = Spans(ACase.Format, ACase.Pictures, ACase.Sound, 0, ACase.PicturesLength, 0, ACase.SoundLength);
  testing_support::AudioTrackSpec second = spec.Audio[0];
  second.ToneHz = 660;
  spec.Audio.push_back(second);
  return spec;
}

class PlayerSoundSwitchTest : public ::testing::TestWithParam<std::tuple<SwitchCase, bool>> {
protected:
  void SetUp() override {
    ASSERT_TRUE(LoadPlayerLibraries());
    const SwitchCase& c = std::get<0>(GetParam());
    FFile = ClipMadeOnce(c.File, [&c] { return TwoSounds(c); });
    ASSERT_FALSE(FFile.empty());
    FEvents.Attach(FPlayer);
    FPlayer.TriggerEventInMainThread = false;
  }
  void TearDown() override { FPlayer.Stop(true); }

  double Sound() { return SoundFromStart(FPlayer); }
  double Position() { return static_cast<double>(FPlayer.CurrentPTS()) / 1e6; }

  std::string FFile;
  EventRecorder FEvents;
  TFFPlayer FPlayer;
};

TEST_P(PlayerSoundSwitchTest, TheNewTrackPlaysFromThePlace) {
  const SwitchCase& c = std::get<0>(GetParam());
  const bool paused = std::get<1>(GetParam());
  ASSERT_TRUE(FPlayer.Open(FFile, 0, false)) << FPlayer.LastErrMsg();
  ASSERT_TRUE(WaitUntil([&] { return Sound() >= c.SwitchAt; }, 15000ms)) << "the sound's clock at " << Sound();
  if (paused) {
    FPlayer.Pause();
    ASSERT_TRUE(WaitUntil([&] { return FEvents.HasState(psPause); }, 5000ms));
    Serve(200ms);
  }
  const int first = FPlayer.AudioStreamIndex();
  const int other = first == 1 ? 2 : 1;
  const double before = Sound();
  FPlayer.SetAudioStreamIndex(other);
  EXPECT_EQ(FPlayer.AudioStreamIndex(), other);
  if (paused) {
    // The position stands where the playback was, and play goes on from there.
    Serve(300ms);
    EXPECT_NEAR(Sound(), before, 0.1) << "the sound's clock after the switch while paused";
    EXPECT_NEAR(Position(), before, 0.1) << "the position after the switch while paused";
    FPlayer.Resume();
  }
  // The sound's clock goes on from where it was, at the wall clock's pace: a second on, no more than a
  // second and a half later (the read-ahead held many seconds of sound: the new track came from there).
  const double switchedAt = WallClock();
  ASSERT_TRUE(WaitUntil([&] { return Sound() >= before + 1.0; }, 5000ms)) << "the sound's clock at " << Sound();
  EXPECT_LT(Sound(), before + 1.6) << "the new sound came from further on";
  EXPECT_LT(WallClock() - switchedAt, 2.5) << "the new sound stood";
  EXPECT_TRUE(NextPositionIsTheSounds(FPlayer, 0.3)) << "the position beside the sound";
  // The pictures shown since go with the sound's clock.
  if (before < c.PicturesLength) {
    for (const TShownPicture::TShownEntry& entry : ShownLog(FPlayer))
      if (entry.At > switchedAt + 0.5) EXPECT_NEAR(entry.PTS, entry.Clock, 0.3) << "picture at " << entry.PTS;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, PlayerSoundSwitchTest, ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<SwitchCase, bool>>& AInfo) {
                           return std::string(std::get<0>(AInfo.param).Name) + (std::get<1>(AInfo.param) ? "Paused" : "Playing");
                         });

}  // namespace
