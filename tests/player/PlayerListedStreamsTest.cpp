// Transport streams that list a sound FFmpeg's first probing does not meet, played as the panel plays
// them: a sound that never comes is left out of the choice (the log names it) and another sound that
// can be played is chosen, the one a conversion takes; a sound that comes after more than the first
// probing reads, in an M2TS, is found and plays.
#include <mutex>

#include "Src/FFPlay/PlayerState.h"
#include "Src/FFmpegLogger/FFmpegLogger.h"
#include "tests/player/PlayerTestSupport.h"

using namespace player_test;
using namespace std::chrono_literals;
using testing_support::TempDir;

namespace {

class PlayerListedStreamsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(LoadPlayerLibraries());
    DefaultLogger()->SetTriggerEventInMainThread(false);
    DefaultLogger()->SetOnLog([this](const void*, std::uint32_t, TLogLevel ALevel, const std::string& AText) {
      std::lock_guard<std::mutex> guard(FLock);
      if (ALevel == llError) FErrors += AText + "\n";
    });
  }
  void TearDown() override { DefaultLogger()->SetOnLog(nullptr); }

  std::string Errors() {
    std::lock_guard<std::mutex> guard(FLock);
    return FErrors;
  }

  TempDir FDir;
  std::mutex FLock;
  std::string FErrors;
};

// Two sounds, the first of which (PID 0x101) carries nothing: the second plays, the one a conversion
// takes, and the log names the first. (A file whose only sound never comes: PlayerStreamTest.)
TEST_F(PlayerListedStreamsTest, ASoundThatNeverComesIsLeftOutAndTheOtherSoundPlays) {
  const std::string file = testing_support::MakeClipOrFail(FDir, "deadfirst.ts", testing_support::SoundTracksMpegTsClip(2));
  ASSERT_FALSE(file.empty());
  std::string error;
  ASSERT_TRUE(testing_support::DropTransportStreamPid(file, 0x101, &error)) << error;
  TFFPlayer player;
  ASSERT_TRUE(player.Open(file, 0, false)) << player.LastErrMsg();
  EXPECT_EQ(player.VideoStreamIndex(), 0);
  EXPECT_EQ(player.AudioStreamIndex(), 2);
  // The clock the player follows is the sound's, and it runs.
  EXPECT_TRUE(WaitUntil([&] { return SoundFromStart(player) >= 0.5; }, 5000ms)) << SoundFromStart(player);
  player.Stop(true);
  EXPECT_NE(Errors().find("stream #1 holds sound that tells no sample rate or channel count"), std::string::npos)
      << Errors();
}

// An M2TS whose sound (AAC, 48 kHz) starts 12 s in, after 12 MB of pictures: the sound is found and,
// from a seek to 12.5 s, plays.
TEST_F(PlayerListedStreamsTest, TheLateSoundOfAnM2tsIsFoundAndPlays) {
  const std::string file = testing_support::MakeClipOrFail(FDir, "late.m2ts", testing_support::LateSoundM2tsClip());
  ASSERT_FALSE(file.empty());
  TFFPlayer player;
  ASSERT_TRUE(player.Open(file, 0, false)) << player.LastErrMsg();
  ASSERT_EQ(player.AudioStreamIndex(), 1) << Errors();
  {
    std::lock_guard<std::recursive_mutex> guard(player.FStateLock);
    ASSERT_NE(player.VideoState(), nullptr);
    EXPECT_EQ(player.VideoState()->audio_freq, 48000);
  }
  ASSERT_TRUE(WaitingSeekEnds(player, 12.5, 10000ms));
  EXPECT_TRUE(WaitUntil([&] { return SoundFromStart(player) >= 13.0; }, 5000ms)) << SoundFromStart(player);
  player.Stop(true);
  EXPECT_EQ(Errors().find("tells no sample rate"), std::string::npos) << Errors();
}

}  // namespace
