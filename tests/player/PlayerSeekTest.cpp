// Seeking in the containers whose time stamps made trouble: H.264 in MPEG-TS, Ogg and MPEG-PS.
#include <cmath>

#include "Src/FFPlay/PlayerState.h"
#include "tests/player/PlayerTestSupport.h"

using namespace player_test;
using namespace std::chrono_literals;
using testing_support::TempDir;

namespace {

constexpr std::int64_t kFrameUs = 40000;  // 25 fps

// 3 s of numbered pictures (a key frame every 10) with a tone (none when AAudio is empty).
testing_support::ClipSpec NumberedClip(const std::string& AFormat, const std::string& AVideo, const std::string& AAudio,
                                       int ASampleRate) {
  return player_test::NumberedClip(AFormat, AVideo, AAudio, ASampleRate, 75, 10);
}

int ShownFrameNumber(TCustomPlayer& APlayer, std::int64_t& APTS) {
  return testing_support::ReadFrameNumber(*APlayer.CurrentFrame(APTS));
}

class PlayerSeekTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(LoadPlayerLibraries()); }
  // Opens AFile playing and waits until 0.3 s have played.
  static ::testing::AssertionResult OpenPlaying(TCustomPlayer& APlayer, const std::string& AFile) {
    if (!APlayer.Open(AFile, 0, false)) return ::testing::AssertionFailure() << "open failed: " << APlayer.LastErrMsg();
    if (!WaitUntil([&] { return APlayer.CurrentPTS() > 300000; }, 10000ms))
      return ::testing::AssertionFailure() << "does not play";
    return ::testing::AssertionSuccess();
  }
  TempDir FDir;
};

// After a seek while playing the pictures go on from the new position up to the end of the file, the
// position stays within the file, and a step still pauses.
TEST_F(PlayerSeekTest, H264InMpegTsPlaysOnAfterASeek) {
  auto spec = NumberedClip("mpegts", "libx264", "mp2", 48000);
  spec.Video.DropFirstPackets = 3;
  spec.Video.MaxBFrames = 2;
  std::string file = testing_support::MakeClipOrFail(FDir, "h264.ts", spec);
  ASSERT_FALSE(file.empty());
  EventRecorder events;
  TFFPlayer player;
  events.Attach(player);
  ASSERT_TRUE(OpenPlaying(player, file));
  player.Seek(std::int64_t(1200000), TSeekFlags{}, true);
  ASSERT_TRUE(WaitUntil([&] { return !player.Seeking(); }, 10000ms));
  // Pictures of the new position come and move on.
  ASSERT_TRUE(WaitUntil([&] { return player.CurrentPTS() >= 2000000; }, 10000ms)) << player.CurrentPTS();
  std::int64_t pts = -1;
  int number = ShownFrameNumber(player, pts);
  EXPECT_GE(number, 45) << "pts " << pts;
  EXPECT_NEAR(number, static_cast<double>(pts) / kFrameUs, 1.0);

  ASSERT_TRUE(WaitUntil([&] { return events.HasState(psEnd); }, 15000ms));
  Serve(500ms);
  EXPECT_LE(player.CurrentPTS(), events.Duration);
  number = ShownFrameNumber(player, pts);
  EXPECT_GE(number, 72) << "the picture froze; pts " << pts;

  player.Seek(std::int64_t(0), TSeekFlags{}, true);
  player.Pause();
  ASSERT_TRUE(WaitUntil([&] { return !player.Seeking(); }, 10000ms));
  player.StepToNextFrame();
  EXPECT_TRUE(WaitUntil([&] { return player.Paused(); }, 10000ms)) << "a step never paused again";
  player.Stop(true);
}

// A transport stream as broadcast and recorders write it: H.264 with B-frames, a key frame only every
// 2 s (the last one 1 s before the end), a start time of 1.4 s. Its seeks land on any picture, and the
// decoder shows nothing before the next key frame. A seek lands on the key frame at or before the
// target: pictures come for every target, also one past the last key frame and the rewind to 0.
TEST_F(PlayerSeekTest, H264InMpegTsWithLongKeyFrameDistanceLandsOnTheKeyFrameBeforeTheTarget) {
  auto spec = NumberedClip("mpegts", "libx264", "mp2", 48000);
  spec.Video.GopSize = 50;
  spec.Video.MaxBFrames = 2;
  spec.StartOffset = 1.4;
  std::string file = testing_support::MakeClipOrFail(FDir, "broadcast.ts", spec);
  ASSERT_FALSE(file.empty());
  EventRecorder events;
  TFFPlayer player;
  events.Attach(player);
  ASSERT_TRUE(OpenPlaying(player, file));
  // While playing, past the last key frame: the pictures go on to the end.
  player.Seek(std::int64_t(2400000), TSeekFlags{}, true);
  ASSERT_TRUE(WaitUntil([&] { return events.HasState(psEnd); }, 15000ms));
  Serve(300ms);
  std::int64_t pts = -1;
  int number = ShownFrameNumber(player, pts);
  EXPECT_GE(number, 72) << "the picture froze; pts " << pts;
  EXPECT_LE(player.CurrentPTS(), events.Duration);

  // While paused: the picture shown is the key frame at or before the target, and the position is its time.
  player.Pause();
  struct Case {
    std::int64_t Target;
    int KeyFrame;
  };
  for (const Case& c : {Case{1200000, 0}, Case{2400000, 50}, Case{0, 0}, Case{2000000, 50}, Case{600000, 0}}) {
    player.Seek(c.Target, TSeekFlags{}, true);
    ASSERT_TRUE(WaitUntil([&] { return !player.Seeking(); }, 10000ms)) << "no picture after a seek to " << c.Target;
    Serve(200ms);
    number = ShownFrameNumber(player, pts);
    EXPECT_EQ(number, c.KeyFrame) << "target " << c.Target << ", pts " << pts;
    EXPECT_NEAR(static_cast<double>(pts), c.KeyFrame * kFrameUs, 1000.0) << c.Target;
    EXPECT_NEAR(static_cast<double>(player.CurrentPTS()), c.KeyFrame * kFrameUs, 1000.0) << c.Target;
  }
  // And playing on from there, a step pauses again on the next picture.
  player.StepToNextFrame();
  EXPECT_TRUE(WaitUntil([&] { return player.Paused() && ShownFrameNumber(player, pts) == 1; }, 10000ms))
      << ShownFrameNumber(player, pts);
  player.Stop(true);
}

// The demuxers of these containers land on sound that starts well before the pictures of the new
// position; the pictures must not wait for that sound (they ran at half speed until it had played).
TEST_F(PlayerSeekTest, SoundAndPicturesAgreeRightAfterASeek) {
  struct Case {
    const char* Name;
    testing_support::ClipSpec Spec;
  };
  for (const Case& c : {Case{"a.ogg", NumberedClip("ogg", "libtheora", "libvorbis", 44100)},
                        Case{"a.mpg", NumberedClip("mpeg", "mpeg2video", "mp2", 44100)}}) {
    std::string file = testing_support::MakeClipOrFail(FDir, c.Name, c.Spec);
    ASSERT_FALSE(file.empty());
    TFFPlayer player;
    ASSERT_TRUE(OpenPlaying(player, file)) << c.Name;
    player.Seek(std::int64_t(1800000), TSeekFlags{}, true);
    TVideoState* is = player.VideoState();
    ASSERT_NE(is, nullptr);
    // Once the first pictures of the new position are shown, the sound plays at their time.
    ASSERT_TRUE(WaitUntil([&] { return player.CurrentPTS() >= 1500000; }, 10000ms)) << c.Name;
    Serve(300ms);
    double smallest = 1e9;
    for (int i = 0; i < 5; ++i) {
      smallest = std::min(smallest, std::fabs(GetAudioClock(is) - GetVideoClock(is)));
      Serve(50ms);
    }
    EXPECT_LT(smallest, 0.2) << c.Name;
    player.Stop(true);
  }
}

// A relative byte seek counts from the position the demuxer has read to, not from the end of the
// input's read-ahead buffer: with a few packets read, a distance of 0 stays near the start.
TEST_F(PlayerSeekTest, RelativeByteSeekStartsAtTheReadPosition) {
  testing_support::ClipSpec spec = NumberedClip("mpegts", "mpeg2video", "", 0);
  spec.Video.BitRate = 200000;
  std::string file = testing_support::MakeClipOrFail(FDir, "video.ts", spec);
  ASSERT_FALSE(file.empty());
  EventRecorder events;
  TFFPlayer player;
  events.Attach(player);
  ASSERT_TRUE(OpenPausedAndWait(player, events, file));
  Serve(300ms);  // the read thread has filled the video queue (a few packets) and waits
  player.Seek(0.0, TSeekFlags{sfByte}, true);
  ASSERT_TRUE(WaitUntil([&] { return !player.Seeking(); }, 10000ms));
  Serve(200ms);
  EXPECT_LT(player.CurrentPTS(), 1000000);
  player.Stop(true);
}

}  // namespace
