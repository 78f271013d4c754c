// How long pictures stay on the screen and how many of them come: frame skipping falls back once the
// pictures come in time again (after a seek while playing, after a costly stretch), a step shows the
// very next picture, a picture lasts its stream's real time (not the codec's tick), and a file opened
// paused plays from its first picture.
#include <atomic>
#include <memory>

#include "tests/player/PlayerTestSupport.h"

using namespace player_test;
using namespace std::chrono_literals;
using testing_support::TempDir;

namespace {

// Without sound the end is timed from the player's record of its first picture to the moment the end
// reached the test's handler, which a busy machine may delay this much (seconds).
constexpr double kLookLate = 0.25;

class PlayerPictureTimingTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(LoadPlayerLibraries()); }

  // Numbered pictures at ARate a second (a key frame every AGop), with sound or without.
  std::string MakeClip(const std::string& AName, AVRational ARate, int AFrames, int AGop, bool ASound) {
    testing_support::ClipSpec spec = testing_support::FrameNumberClip();
    spec.Format.clear();  // from the name's extension
    spec.Video.FrameRate = ARate;
    spec.Video.GopSize = AGop;
    spec.FrameCount = AFrames;
    if (!ASound) spec.Audio.clear();
    return testing_support::MakeClipOrFail(FDir, AName, spec);
  }

  // Records the pictures queued for the screen in FQueued, each held up by AEach (when given; the hook
  // keeps its own copy, so whatever AEach keeps must be its own too).
  void RecordQueued(const std::function<void(std::int64_t)>& AEach = {}) {
    FPlayer.Hook = true;
    FPlayer.OnHook = FQueued.Hook([AEach](TCustomPlayer*, TBitmap*, std::int64_t APTS) {
      if (AEach) AEach(APTS);
    });
  }

  TempDir FDir;
  // Declared before the player, which calls into them until it is destroyed.
  EventRecorder FEvents;
  TQueuedPictures FQueued;
  TFFPlayer FPlayer;
};

// A seek forward across most of a key-frame interval while playing, at 25 and at 60 pictures a
// second, with sound and without: the pictures decoded from the key frame before the new place are
// left out, so the first picture shown after the seek is the one at the new place (the sound's, which
// runs on from the seek's), and from there the pictures come at the file's rate. Before, with sound,
// the catching up raised frame skipping, which then left one picture in fifteen for the rest of the
// file, and every picture behind the sound was shown on its way (at 60 a second that took longer than
// the rest of the file); without sound the whole key-frame interval played again from its start.
struct SeekCase {
  int Rate;
  bool Sound;
};

void PrintTo(const SeekCase& ACase, std::ostream* AOut) {
  *AOut << ACase.Rate << " pictures a second " << (ACase.Sound ? "with" : "without") << " sound";
}

class PlayerSeekCatchUpTest : public PlayerPictureTimingTest, public ::testing::WithParamInterface<SeekCase> {};

TEST_P(PlayerSeekCatchUpTest, AfterASeekWhilePlayingThePicturesComeAtTheFileRateFromTheNewPlace) {
  const int rate = GetParam().Rate;
  // 12 s, key frames at 0 s and 10 s.
  const std::string clip = MakeClip("seek.mkv", AVRational{rate, 1}, 12 * rate, 10 * rate, GetParam().Sound);
  ASSERT_FALSE(clip.empty());
  RecordQueued();
  FEvents.Attach(FPlayer);
  ASSERT_TRUE(FPlayer.Open(clip, 0, false)) << FPlayer.LastErrMsg();
  ASSERT_TRUE(WaitUntil([&] { return FQueued.Latest() >= 3500000; }, 20000ms)) << FQueued.Latest();
  FPlayer.Seek(std::int64_t(8400000), TSeekFlags{}, false);
  // Two seconds of pictures a second after the catching up.
  ASSERT_TRUE(WaitUntil([&] { return FQueued.Latest() >= 11500000 || FEvents.HasState(psEnd); }, 30000ms))
      << FQueued.Latest();
  EXPECT_EQ(FQueued.Between(4000000, 8000000), 0) << "pictures before the new place after the seek";
  EXPECT_GE(FQueued.Between(9400000, 11400000), 2 * rate * 9 / 10) << "of the " << 2 * rate
                                                                    << " pictures from 9.4 s to 11.4 s";
  FPlayer.Stop(true);
}

INSTANTIATE_TEST_SUITE_P(Rates, PlayerSeekCatchUpTest,
                         ::testing::Values(SeekCase{25, true}, SeekCase{60, true}, SeekCase{25, false}),
                         [](const ::testing::TestParamInfo<SeekCase>& AInfo) {
                           return std::to_string(AInfo.param.Rate) + "fps" + (AInfo.param.Sound ? "WithSound" : "WithoutSound");
                         });

// The first picture of a place (the start of a file opened playing, the place of a seek while playing)
// is a second late to come (the frame hook holds it up, as decoding a 4K key frame does on a busy
// machine): the sound waits for it, so that when it is on the screen the sound's clock stands at its
// time (the sound ran a second ahead, and the pictures had to catch up with it).
struct WaitCase {
  const char* Name;
  std::int64_t Place;  // microseconds: where play starts (0) or the seek goes (a key frame)
};

void PrintTo(const WaitCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

class PlayerSoundWaitTest : public PlayerPictureTimingTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(PlayerSoundWaitTest, TheSoundWaitsForTheFirstPictureOfItsPlace) {
  const std::int64_t place = GetParam().Place;
  const std::string clip = MakeClip("wait.mkv", AVRational{25, 1}, 100, 10, true);  // 4 s
  ASSERT_FALSE(clip.empty());
  RecordQueued([place, heldUp = std::make_shared<std::atomic<bool>>(false)](std::int64_t APTS) {
    if (APTS >= place && !heldUp->exchange(true)) std::this_thread::sleep_for(1s);
  });
  FEvents.Attach(FPlayer);
  ASSERT_TRUE(FPlayer.Open(clip, 0, false)) << FPlayer.LastErrMsg();
  if (place > 0) {
    ASSERT_TRUE(WaitUntil([&] { return SoundClock(FPlayer) >= 1.0; }, 20000ms)) << SoundClock(FPlayer);
    FPlayer.Seek(place, TSeekFlags{}, false);
  }
  const int first = static_cast<int>(place / 40000);
  ASSERT_TRUE(WaitUntil([&] { return ShownNumber(FPlayer) >= first; }, 20000ms)) << ShownNumber(FPlayer);
  const double sound = SoundClock(FPlayer);
  EXPECT_NEAR(sound, ShownNumber(FPlayer) * 0.04, 0.5) << "the sound's clock at the place's first picture";
  FPlayer.Stop(true);
}

INSTANTIATE_TEST_SUITE_P(Places, PlayerSoundWaitTest,
                         ::testing::Values(WaitCase{"OpenedPlaying", 0}, WaitCase{"SeekWhilePlaying", 2400000}),
                         [](const ::testing::TestParamInfo<WaitCase>& AInfo) { return AInfo.param.Name; });

// Pictures that cost twice their time for the first three seconds, then nothing: once the cost is gone
// the pictures come in time again, and after a pause each step shows the very next picture (skipping,
// left where the costly stretch put it, stepped over two or three pictures at a time), with sound and
// without.
class PlayerStepAfterCostTest : public PlayerPictureTimingTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PlayerStepAfterCostTest, EachStepShowsTheNextPicture) {
  const bool sound = GetParam();
  const std::string clip = MakeClip("costly.mkv", AVRational{25, 1}, 200, 12, sound);
  ASSERT_FALSE(clip.empty());
  RecordQueued([](std::int64_t APTS) {
    if (APTS < 3000000) std::this_thread::sleep_for(80ms);
  });
  FEvents.Attach(FPlayer);
  ASSERT_TRUE(FPlayer.Open(clip, 0, false)) << FPlayer.LastErrMsg();
  ASSERT_TRUE(WaitUntil([&] { return ShownNumber(FPlayer) >= 110; }, 20000ms)) << ShownNumber(FPlayer);
  FPlayer.Pause();
  // Settled: the video thread waits out the pause and the pictures it queued have been shown.
  ASSERT_TRUE(WaitUntil([&] {
    TVideoState* is = FPlayer.VideoState();
    if (is == nullptr || !is->video_thread_paused) return false;
    sdl::SDL_mutexP(is->pictq_mutex);
    const bool empty = is->pictq_size == 0;
    sdl::SDL_mutexV(is->pictq_mutex);
    return empty;
  }, 10000ms));
  int shown = -1;
  ASSERT_TRUE(WaitUntil([&] { return (shown = ShownNumber(FPlayer)) >= 0; }, 5000ms));
  for (int step = 1; step <= 3; ++step) {
    FPlayer.StepToNextFrame();
    ASSERT_TRUE(WaitUntil([&] { return FPlayer.Paused() && ShownNumber(FPlayer) != shown; }, 10000ms)) << "step " << step;
    const int next = ShownNumber(FPlayer);
    EXPECT_EQ(next, shown + 1) << "step " << step;
    shown = next;
  }
  FPlayer.Stop(true);
}

INSTANTIATE_TEST_SUITE_P(Sound, PlayerStepAfterCostTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& AInfo) { return AInfo.param ? "WithSound" : "WithoutSound"; });

// MPEG-4 Part 2 at 29.97 pictures a second (AVI): the codec counts time in ticks of 1/30000 s, the
// stream's pictures last 1001 of them. Every picture costs one and a half of its time after decoding:
// frame skipping starts and the picture stays with the sound (taken as one tick long, decoding never
// seemed to keep up, so skipping never started and the pictures fell seconds behind the sound).
TEST_F(PlayerPictureTimingTest, Mpeg4At29_97StaysWithTheSoundWhenPicturesCostMoreThanTheirTime) {
  const AVRational rate{30000, 1001};
  const double frameSeconds = av_q2d(av_inv_q(rate));
  const std::string clip = MakeClip("ntsc.avi", rate, 240, 15, true);  // 8 s
  ASSERT_FALSE(clip.empty());
  FEvents.Attach(FPlayer);
  FPlayer.TriggerEventInMainThread = false;  // the sound's clock is read as the end comes
  FPlayer.Hook = true;
  FPlayer.OnHook = [](TCustomPlayer*, TBitmap*, std::int64_t) { std::this_thread::sleep_for(50ms); };
  ASSERT_TRUE(FPlayer.Open(clip, 0, false)) << FPlayer.LastErrMsg();
  TPlaySamples play;
  ASSERT_TRUE(play.Record(FPlayer, FEvents, true, 30000ms));
  // From 2 s on the sound's clock.
  EXPECT_LE(play.ShownBehindTheSound(2.0, 0.5), 0.25) << "the pictures fell behind the sound";
  EXPECT_LE(play.ShownBehindTheSound(2.0, 0.9), 0.25) << "the pictures fell behind the sound";
  EXPECT_TRUE(EndedOnTime(play, FEvents.DurationSeconds(), true, 0.1, 0.5));
  FPlayer.Stop(true);
}

// A silent file of one MPEG-4 picture that lasts three seconds is shown for those three seconds
// before the end (it ended at once: the picture lasted one tick of the codec's clock).
TEST_F(PlayerPictureTimingTest, AFileOfOneLongPictureEndsAfterItsTime) {
  const std::string clip = MakeClip("still.mkv", AVRational{1, 3}, 1, 1, false);
  ASSERT_FALSE(clip.empty());
  FEvents.Attach(FPlayer);
  ASSERT_TRUE(FPlayer.Open(clip, 0, false)) << FPlayer.LastErrMsg();
  TPlaySamples play;
  ASSERT_TRUE(play.Record(FPlayer, FEvents, false, 20000ms));
  EXPECT_EQ(play.Numbers(), std::vector<int>{0});
  EXPECT_TRUE(EndedOnTime(play, 3.0, false, kLookLate, 1.0));
  FPlayer.Stop(true);
}

// A slide show (a picture a second, no sound) opened paused shows its first slide; play shows every
// slide from there for its second, the last one too, before the end (the paused open showed the second
// slide, and play ran a second short).
TEST_F(PlayerPictureTimingTest, ASlideShowOpenedPausedPlaysEverySlideForItsTime) {
  constexpr int kSlides = 5;
  const std::string clip = MakeClip("slides.mkv", AVRational{1, 1}, kSlides, 1, false);
  ASSERT_FALSE(clip.empty());
  FEvents.Attach(FPlayer);
  ASSERT_TRUE(OpenPausedAndWait(FPlayer, FEvents, clip));
  ASSERT_TRUE(WaitUntil([&] { return ShownNumber(FPlayer) >= 0; }, 10000ms));
  Serve(1500ms);  // a paused open stays on its picture
  EXPECT_EQ(ShownNumber(FPlayer), 0);
  FPlayer.Resume();
  TPlaySamples play;
  ASSERT_TRUE(play.Record(FPlayer, FEvents, false, 20000ms));
  EXPECT_EQ(play.Numbers(), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(EndedOnTime(play, kSlides, false, kLookLate, 1.0));
  FPlayer.Stop(true);
}

}  // namespace
