// Pictures that reach the screen late, as on a busy machine: the first pictures of a file opened paused
// coming long after the playback started, every picture of a file costing more than its time, and a
// picture the play thread comes to late. The player always shows the picture it has: a late picture
// gives way only to a newer one already queued.
#include <atomic>
#include <set>

#include "tests/player/PlayerTestSupport.h"

using namespace player_test;
using namespace std::chrono_literals;
using testing_support::TempDir;

namespace {

constexpr std::int64_t kFrameUs = 40000;  // 25 fps

class PlayerLatePicturesTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(LoadPlayerLibraries());
    FClip = testing_support::MakeClipOrFail(FDir, "numbers.mkv", testing_support::FrameNumberClip());
    ASSERT_FALSE(FClip.empty());
  }

  TempDir FDir;
  std::string FClip;  // 40 numbered pictures with sound, a key frame every 10
};

// The number of the captured picture, checked against the time the capture gives; -1 for no picture.
int CapturedNumber(TCustomPlayer& APlayer) {
  std::int64_t pts = -1;
  const TBitmap& captured = *APlayer.CurrentFrame(pts);
  const int number = testing_support::ReadFrameNumber(captured);
  if (number >= 0) {
    EXPECT_EQ(number, static_cast<int>(std::llround(static_cast<double>(pts) / kFrameUs)));
  }
  return number;
}

// The file-open handler runs after the start of the video queue has set the pictures' timing, and no
// packet is read before it returns: the first pictures come a second after their times. The paused
// file shows its picture all the same, the capture and a redraw give it, and play shows the pictures
// that follow up to the end.
TEST_F(PlayerLatePicturesTest, AFileOpenedPausedWhosePicturesComeLateShowsThemAndPlaysOn) {
  EventRecorder events;
  TFFPlayer player;
  events.Attach(player);
  const TFileOpenEvent recording = player.OnFileOpen;
  player.OnFileOpen = [recording](TCustomPlayer* APlayer, std::int64_t ADuration, int AWidth, int AHeight,
                                  int& AScreenWidth, int& AScreenHeight) {
    recording(APlayer, ADuration, AWidth, AHeight, AScreenWidth, AScreenHeight);
    std::this_thread::sleep_for(1s);
  };
  ASSERT_TRUE(OpenPausedAndWait(player, events, FClip));
  // The paused open holds on the file's first picture.
  ASSERT_TRUE(WaitUntil([&] { return ShownNumber(player) == 0; }, 10000ms)) << "shown: " << ShownNumber(player);
  EXPECT_EQ(CapturedNumber(player), 0);

  // A redraw of a screen that lost its content draws that picture again.
  ASSERT_TRUE(player.LockData(5000ms));
  sdl::SDL_FillRect(player.Fscreen, nullptr, 0);
  player.UnlockData();
  ASSERT_EQ(ShownNumber(player), -1);
  player.PostScreenExpose();
  EXPECT_TRUE(WaitUntil([&] { return ShownNumber(player) == 0; }, 10000ms)) << "shown: " << ShownNumber(player);

  // Play times the pictures from its own moment: they come to the screen one after another.
  player.Resume();
  std::set<int> seen;
  ASSERT_TRUE(WaitUntil([&] {
    seen.insert(ShownNumber(player));
    return events.HasState(psEnd);
  }, 20000ms));
  EXPECT_GE(*seen.rbegin(), 20) << "the pictures did not move on";
  EXPECT_TRUE(WaitUntil([&] { return CapturedNumber(player) >= 38; }, 5000ms)) << CapturedNumber(player);
  player.Stop(true);
}

// Holds the play thread up (it serves each of its events under its data lock) for AHeld out of every
// APeriod, from a thread of its own, while it lives.
class TPlayThreadHolder {
public:
  TPlayThreadHolder(TCustomPlayer& APlayer, std::chrono::milliseconds AHeld, std::chrono::milliseconds APeriod)
      : FThread([this, &APlayer, AHeld, APeriod] {
          while (!FStop) {
            if (APlayer.LockData(1000ms)) {
              std::this_thread::sleep_for(AHeld);
              APlayer.UnlockData();
            }
            std::this_thread::sleep_for(APeriod - AHeld);
          }
        }) {}
  ~TPlayThreadHolder() {
    FStop = true;
    FThread.join();
  }

private:
  std::atomic<bool> FStop{false};
  std::thread FThread;
};

// Every picture costs five times its time after decoding (the frame hook holds each one up, at 100
// pictures a second), and the play thread, held up as on a busy machine, comes to many of them later
// still. What the user sees keeps up with the sound: the pictures go on coming to the screen to the end,
// the picture shown stays with the sound's clock, the position moves to the end and the sound plays on,
// and the file ends with the sound. The sound is the clock of it all: on a busy machine SDL's dummy
// sound device plays slower than the wall clock.
TEST_F(PlayerLatePicturesTest, PicturesThatAllComeLateWhilePlayingAreStillShown) {
  testing_support::ClipSpec spec = testing_support::FrameNumberClip();
  spec.Video.FrameRate = AVRational{100, 1};
  spec.FrameCount = 600;
  const std::string clip = testing_support::MakeClipOrFail(FDir, "fast.mkv", spec);
  ASSERT_FALSE(clip.empty());
  EventRecorder events;
  TFFPlayer player;
  events.Attach(player);
  player.TriggerEventInMainThread = false;  // the sound's clock at the end is read as the end comes
  player.Hook = true;
  player.OnHook = [&](TCustomPlayer*, TBitmap*, std::int64_t) { std::this_thread::sleep_for(5 * 10ms); };
  ASSERT_TRUE(player.Open(clip, 0, false)) << player.LastErrMsg();
  TPlaySamples play;
  {
    TPlayThreadHolder holder(player, 30ms, 40ms);
    ASSERT_TRUE(play.Record(player, events, true, 30000ms));
  }
  EXPECT_GE(play.Numbers().size(), 15u) << "pictures shown while playing";
  EXPECT_GE(ShownNumber(player), 570) << "the pictures stopped coming to the screen";
  // Frame skipping takes a few seconds to shed four fifths of the pictures' cost; from 4 s on the
  // sound's clock the picture shown keeps up with the sound.
  EXPECT_LE(play.ShownBehindTheSound(4.0, 0.5), 0.25) << "the pictures fell behind the sound";
  EXPECT_LE(play.ShownBehindTheSound(4.0, 0.9), 0.25) << "the pictures fell behind the sound";
  EXPECT_TRUE(EndedOnTime(play, events.DurationSeconds(), true, 0.1, 0.5));
  EXPECT_TRUE(WaitUntil([&] { return events.LastPosition() == events.Duration; }, 5000ms)) << events.LastPosition();
  EXPECT_GE(events.PositionCount(), 10u);
  player.Stop(true);
}

// The picture of a paused seek reaches the queue late (the frame hook holds it up, as decoding from
// the key frame before the target does on a busy machine): it is shown, and a step after it shows the
// very next picture. A late picture is no reason for the video thread to leave the next ones out.
TEST_F(PlayerLatePicturesTest, AStepAfterAPictureThatCameLateShowsTheNextPicture) {
  EventRecorder events;
  TFFPlayer player;
  events.Attach(player);
  constexpr std::int64_t kSeekPicture = 20 * kFrameUs;  // a key frame
  player.Hook = true;
  player.OnHook = [](TCustomPlayer*, TBitmap*, std::int64_t APTS) {
    if (APTS == kSeekPicture) std::this_thread::sleep_for(300ms);
  };
  ASSERT_TRUE(OpenPausedAndWait(player, events, FClip));
  ASSERT_TRUE(WaitUntil([&] { return ShownNumber(player) == 0; }, 10000ms));
  player.Seek(kSeekPicture, TSeekFlags{}, true);
  ASSERT_TRUE(WaitUntil([&] { return ShownNumber(player) == 20; }, 10000ms)) << "shown: " << ShownNumber(player);
  for (int next = 21; next <= 23; ++next) {
    player.StepToNextFrame();
    ASSERT_TRUE(WaitUntil([&] { return player.Paused() && ShownNumber(player) != next - 1; }, 10000ms));
    EXPECT_EQ(ShownNumber(player), next);
    EXPECT_EQ(CapturedNumber(player), next);
  }
  player.Stop(true);
}

}  // namespace
