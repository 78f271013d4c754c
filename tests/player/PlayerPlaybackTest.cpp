// Playback of generated clips: open, position, end, pause, seek, step, capture and stop.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <set>

#include "Src/AVProbe/AVProbe.h"
#include "Src/FFPlay/PlayerState.h"
#include "tests/player/PlayerTestSupport.h"

using namespace player_test;
using namespace std::chrono_literals;
using testing_support::TempDir;

namespace {

constexpr std::int64_t kFrameUs = 40000;  // 25 fps

class PlayerPlaybackTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(LoadPlayerLibraries());
    FThreadsBefore = BaselineThreadCount();
    FClip = testing_support::MakeClipOrFail(FDir, "numbers.mkv", testing_support::FrameNumberClip());
    ASSERT_FALSE(FClip.empty());
  }

  // Five numbered pictures, red above the number strip.
  std::string MakeRedClip() {
    testing_support::ClipSpec spec = testing_support::FrameNumberClip();
    spec.FrameCount = 5;
    spec.Video.ColourBands = 1;
    return testing_support::MakeClipOrFail(FDir, "red.mkv", spec);
  }

  // Every engine and component thread is gone once the player stopped.
  void ExpectNoThreadLeft() {
    EXPECT_TRUE(WaitUntil([this] { return ThreadCount() <= FThreadsBefore; }, 10000ms))
        << ThreadCount() << " threads, " << FThreadsBefore << " before";
  }

  TempDir FDir;
  std::string FClip;
  int FThreadsBefore = 0;
};

// The frame number drawn in the captured picture agrees with the time the capture reports.
void ExpectCaptureMatchesTime(TCustomPlayer& APlayer) {
  std::int64_t pts = 0;
  TBitmap* bitmap = APlayer.CurrentFrame(pts);
  ASSERT_NE(bitmap, nullptr);
  ASSERT_EQ(bitmap->Width(), 160);
  ASSERT_EQ(bitmap->Height(), 120);
  ASSERT_GE(pts, 0);
  int number = testing_support::ReadFrameNumber(*bitmap);
  EXPECT_EQ(number, static_cast<int>(std::llround(static_cast<double>(pts) / kFrameUs)));
}

TEST_F(PlayerPlaybackTest, PlaysToTheEndReportingOpenPositionsAndStates) {
  EventRecorder events;
  {
    TFFPlayer player;
    events.Attach(player);
    ASSERT_TRUE(player.Open(FClip, 0, false)) << player.LastErrMsg();
    EXPECT_EQ(player.FileName(), FClip);
    EXPECT_EQ(events.FileOpens, 1);
    EXPECT_NEAR(static_cast<double>(events.Duration), 1600000.0, 50000.0);
    EXPECT_EQ(events.FrameWidth, 160);
    EXPECT_EQ(events.FrameHeight, 120);
    EXPECT_EQ(player.AVProbe()->StreamCount(), 2);
    EXPECT_EQ(player.VideoStreamIndex(), 0);
    EXPECT_EQ(player.AudioStreamIndex(), 1);

    ASSERT_TRUE(WaitUntil([&] { return events.HasState(psEnd); }, 15000ms));
    // The last position is exactly the duration.
    EXPECT_TRUE(WaitUntil([&] { return events.LastPosition() == events.Duration; }, 5000ms)) << events.LastPosition();
    {
      std::lock_guard<std::mutex> guard(events.Lock);
      ASSERT_GE(events.Positions.size(), 5u);
      for (std::size_t i = 1; i < events.Positions.size(); ++i)
        EXPECT_GE(events.Positions[i], events.Positions[i - 1]) << i;
      EXPECT_EQ(events.States.front(), psPlay);
      for (bool main : events.OnMainThread) EXPECT_TRUE(main);
    }
    player.Stop(true);
    EXPECT_TRUE(player.Paused());  // nothing open
    EXPECT_EQ(player.VideoStreamIndex(), -1);
    EXPECT_TRUE(WaitUntil([&] { return events.HasState(psStop); }, 10000ms));
    EXPECT_EQ(player.PlayState(), psStop);
  }
  ExpectNoThreadLeft();
}

// Pictures that fall behind the wall clock during a plain play: the reported position holds at the
// picture still to come and never goes back when that picture is shown.
struct HeldUpCase {
  const char* Name;
  const char* AudioDriver;
  const char* AudioDelayMs;  // with "disk": the time one device buffer of 1024 frames takes
  int SlowPicture;           // the frame hook holds this picture (counted from 1) up; 0 none
  int Framedrop;             // 0: late pictures are shown all the same
};

void PrintTo(const HeldUpCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

class PlayerHeldUpPicturesTest : public PlayerPlaybackTest, public ::testing::WithParamInterface<HeldUpCase> {};

TEST_P(PlayerHeldUpPicturesTest, ReportedPositionsNeverGoBack) {
  const HeldUpCase& c = GetParam();
  ScopedEnv driver("SDL_AUDIODRIVER", c.AudioDriver);
  ScopedEnv output("SDL_DISKAUDIOFILE", FDir.File("out.raw"));
  ScopedEnv delay("SDL_DISKAUDIODELAY", c.AudioDelayMs);
  EventRecorder events;
  {
    std::atomic<int> pictures{0};
    TFFPlayer player;
    events.Attach(player);
    player.framedrop = c.Framedrop;
    if (c.SlowPicture > 0) {
      player.Hook = true;
      player.OnHook = [&](TCustomPlayer*, TBitmap*, std::int64_t) {
        if (++pictures == c.SlowPicture) std::this_thread::sleep_for(250ms);
      };
    }
    ASSERT_TRUE(PlayToTheEnd(player, events, FClip));
    EXPECT_TRUE(WaitUntil([&] { return events.LastPosition() == events.Duration; }, 5000ms)) << events.LastPosition();
    player.Stop(true);
  }
  std::lock_guard<std::mutex> guard(events.Lock);
  ASSERT_GE(events.Positions.size(), 5u);
  for (std::size_t i = 1; i < events.Positions.size(); ++i)
    EXPECT_GE(events.Positions[i], events.Positions[i - 1]) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerHeldUpPicturesTest,
    ::testing::Values(
        // The sound plays at half speed: pictures wait for it, twice their frame time on screen.
        HeldUpCase{"SoundSlowerThanThePictures", "disk", "46", 0, 1},
        // The video thread stalls on one picture: the queue runs dry while the last one stays on screen,
        // and the late pictures are all shown.
        HeldUpCase{"APictureHeldUpOnItsWay", "dummy", "0", 20, 0}),
    [](const ::testing::TestParamInfo<HeldUpCase>& AInfo) { return std::string(AInfo.param.Name); });

// The file-open handler reads the file's programs and tags (the window logs them), which reading a
// transport stream adds to and rewrites: no packet is read while the handler runs.
TEST_F(PlayerPlaybackTest, NothingIsReadWhileTheFileOpenHandlerRuns) {
  const std::string file = testing_support::MakeClipOrFail(FDir, "programs.ts", testing_support::MpegTsClip());
  ASSERT_FALSE(file.empty());
  int queuedAtStart = -1, queuedAtEnd = -1;
  {
    TFFPlayer player;
    player.OnFileOpen = [&](TCustomPlayer* APlayer, std::int64_t, int, int, int&, int&) {
      TVideoState* is = APlayer->VideoState();
      queuedAtStart = is->videoq.Count() + is->audioq.Count();
      std::this_thread::sleep_for(300ms);
      queuedAtEnd = is->videoq.Count() + is->audioq.Count();
    };
    ASSERT_TRUE(player.Open(file, 0, true)) << player.LastErrMsg();
    // Only the queues' flush marks.
    EXPECT_LE(queuedAtStart, 2);
    EXPECT_EQ(queuedAtEnd, queuedAtStart) << "packets were read while the handler ran";
    // Reading starts once the handler returned: the paused file shows its first picture.
    EXPECT_TRUE(WaitUntil([&] { return player.PlayState() == psPause && !player.Seeking(); }, 10000ms));
    std::int64_t pts = -1;
    EXPECT_NE(player.CurrentFrame(pts), nullptr);
    player.Stop(true);
  }
  ExpectNoThreadLeft();
}

TEST_F(PlayerPlaybackTest, OpenedPausedHoldsItsPositionAndCapturesTheShownPicture) {
  EventRecorder events;
  TFFPlayer player;
  events.Attach(player);
  std::int64_t pts = 0;
  EXPECT_EQ(player.CurrentFrame(pts)->Width(), 0);  // nothing open yet
  EXPECT_EQ(pts, -1);
  ASSERT_TRUE(player.Open(FClip, 0, true)) << player.LastErrMsg();
  ASSERT_TRUE(WaitUntil([&] { return events.HasState(psPause); }, 10000ms));
  EXPECT_TRUE(player.Paused());
  Serve(200ms);
  std::int64_t held = player.CurrentPTS();
  Serve(300ms);
  EXPECT_EQ(player.CurrentPTS(), held);
  EXPECT_LE(held, 2 * kFrameUs);
  ExpectCaptureMatchesTime(player);
  TBitmap* first = player.CurrentFrame();
  EXPECT_EQ(player.CurrentFrame(), first);  // the same object, reused

  // Pause on a paused file changes nothing; Resume plays on.
  std::size_t states = events.States.size();
  player.Pause();
  Serve(50ms);
  EXPECT_EQ(events.States.size(), states);
  player.Resume();
  EXPECT_FALSE(player.Paused());
  ASSERT_TRUE(WaitUntil([&] { return player.CurrentPTS() > held + 200000; }, 10000ms));
  EXPECT_TRUE(WaitUntil([&] { return events.HasState(psResume); }, 5000ms)) << [&] {
    std::string text;
    std::lock_guard<std::mutex> guard(events.Lock);
    for (TPlayState s : events.States) text += std::to_string(s) + " ";
    return text;
  }();
  player.Stop(true);
}

// Opens the red clip paused 20 times; after each open, serves the main thread's queue (without waiting)
// and calls ATakePicture until it returns true, at most 5 s. ATakePicture returns false while there is
// no picture yet, and true once it checked one.
void OpenAgainAndAgainTakingThePicture(const std::string& AClip, const std::function<bool(TFFPlayer&)>& ATakePicture) {
  TFFPlayer player;
  for (int run = 0; run < 20 && !::testing::Test::HasFailure(); ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    ASSERT_TRUE(player.Open(AClip, 0, true)) << player.LastErrMsg();
    const auto end = std::chrono::steady_clock::now() + 5000ms;
    bool taken = false;
    while (!taken && std::chrono::steady_clock::now() < end) {
      platform::PumpMessages();
      taken = ATakePicture(player);
    }
    EXPECT_TRUE(taken) << "no picture within 5 s";
    player.Stop(true);
  }
}

// The red clip's picture: red above its frame number. Returns that number (-1 when it cannot be read).
int ExpectRedPicture(const TBitmap& APicture) {
  const testing_support::Rgb top = testing_support::AverageColour(APicture, 0, 0, APicture.Width(), APicture.Height() / 4);
  EXPECT_EQ(testing_support::NearestBand(top), 0) << top.R << "," << top.G << "," << top.B;
  return testing_support::ReadFrameNumber(APicture);
}

// A capture taken at any moment after an open is the file's picture with its own time, or the black
// "no picture yet": never an overlay that was made for the first picture but not yet written (all
// zeros, dark green). The window for that is short, so the clip is opened and captured at once, again
// and again.
TEST_F(PlayerPlaybackTest, CaptureRightAfterOpeningIsThePictureOrNothing) {
  const std::string clip = MakeRedClip();
  ASSERT_FALSE(clip.empty());
  OpenAgainAndAgainTakingThePicture(clip, [](TFFPlayer& APlayer) {
    std::int64_t pts = -1;
    const TBitmap captured = *APlayer.CurrentFrame(pts);
    EXPECT_EQ(captured.Width(), 160);
    EXPECT_EQ(captured.Height(), 120);
    if (::testing::Test::HasFailure()) return true;
    if (testing_support::AllBlack(captured)) return false;  // no picture yet
    const int number = ExpectRedPicture(captured);
    EXPECT_GE(pts, 0);
    EXPECT_EQ(number, static_cast<int>(std::llround(static_cast<double>(pts) / kFrameUs)));
    return true;
  });
}

// The same for the screen: a redraw asked for right after an open (the window exposed) draws the
// file's picture or leaves the screen black, never the overlay made for the first picture before it
// was written.
TEST_F(PlayerPlaybackTest, RedrawRightAfterOpeningShowsThePictureOrNothing) {
  const std::string clip = MakeRedClip();
  ASSERT_FALSE(clip.empty());
  OpenAgainAndAgainTakingThePicture(clip, [](TFFPlayer& APlayer) {
    // One expose at a time: a full event queue would lose the player's own events.
    SDL_Event expose{};
    expose.type = SDL_VIDEOEXPOSE;
    if (sdl::SDL_PeepEvents(&expose, 1, SDL_PEEKEVENT, SDL_VIDEOEXPOSEMASK) == 0) sdl::SDL_PushEvent(&expose);
    const TBitmap shown = ShownPicture(APlayer);
    if (shown.Empty()) return false;  // nothing drawn yet
    EXPECT_GE(ExpectRedPicture(shown), 0);
    return true;
  });
}

// Play asked for before the first picture of a file opened paused is on screen (a quick click on play
// after selecting a row): the pictures come from then on and the file plays to its end.
TEST_F(PlayerPlaybackTest, PlayRightAfterOpeningPausedPlaysToTheEnd) {
  for (int i = 0; i < 3; ++i) {
    EventRecorder events;
    TFFPlayer player;
    events.Attach(player);
    ASSERT_TRUE(player.Open(FClip, 0, true)) << player.LastErrMsg();
    player.Resume();
    EXPECT_FALSE(player.Paused());
    ASSERT_TRUE(WaitUntil([&] { return events.HasState(psEnd); }, 10000ms)) << "run " << i << ": " << player.CurrentPTS();
    EXPECT_TRUE(WaitUntil([&] { return events.LastPosition() == events.Duration; }, 5000ms)) << events.LastPosition();
    std::int64_t pts = -1;
    EXPECT_GE(testing_support::ReadFrameNumber(*player.CurrentFrame(pts)), 38) << "run " << i << ", pts " << pts;
    player.Stop(true);
  }
}

TEST_F(PlayerPlaybackTest, PauseWhilePlayingStopsThePosition) {
  EventRecorder events;
  // The times of the pictures handed to the queue (the frame hook sees each one).
  std::mutex lock;
  std::vector<std::int64_t> queued;
  TFFPlayer player;
  events.Attach(player);
  player.Hook = true;
  player.OnHook = [&](TCustomPlayer*, TBitmap*, std::int64_t APTS) {
    std::lock_guard<std::mutex> guard(lock);
    queued.push_back(APTS);
  };
  auto queuedSoFar = [&] {
    std::lock_guard<std::mutex> guard(lock);
    return queued;
  };
  ASSERT_TRUE(player.Open(FClip, 0, false)) << player.LastErrMsg();
  ASSERT_TRUE(WaitUntil([&] { return player.CurrentPTS() > 200000; }, 10000ms));
  player.Pause();
  EXPECT_TRUE(player.Paused());
  const std::int64_t atPause = player.CurrentPTS();
  const std::size_t queuedAtPause = queuedSoFar().size();
  // The position follows the sound, which stops with the pause (after the sound already handed to the
  // device); the pictures queued before the pause are still shown when due (later on a slow machine).
  // Once the video thread waits out the pause and the queue is empty, the position rests, and stays.
  TVideoState* is = player.VideoState();
  ASSERT_NE(is, nullptr);
  std::int64_t last = -1;
  auto settled = [&] {
    sdl::SDL_mutexP(is->pictq_mutex);
    const bool empty = is->pictq_size == 0;
    sdl::SDL_mutexV(is->pictq_mutex);
    const std::int64_t now = player.CurrentPTS();
    const bool still = now == last;
    last = now;
    return is->video_thread_paused && empty && still;
  };
  ASSERT_TRUE(WaitUntil([&] {
    Serve(50ms);
    return settled();
  }, 10000ms)) << "position " << player.CurrentPTS() << ", " << queuedSoFar().size() << " pictures queued";
  const std::int64_t held = player.CurrentPTS();
  Serve(300ms);
  EXPECT_EQ(player.CurrentPTS(), held);
  EXPECT_TRUE(events.HasState(psPause));
  // The sound stopped within what it had handed to the device: the position rests close to where it
  // was at the pause.
  EXPECT_GE(held, atPause);
  EXPECT_LE(held, atPause + 150000);
  // Counted in pictures (a loaded machine queues only some of the decoded ones): decoding stopped after
  // the picture it was putting into the queue.
  const std::vector<std::int64_t> pictures = queuedSoFar();
  EXPECT_LE(pictures.size(), queuedAtPause + 1) << "pictures were decoded after the pause";
  player.Stop(true);
}

TEST_F(PlayerPlaybackTest, SeekLandsOnTheKeyFrameBeforeItsTarget) {
  EventRecorder events;
  TFFPlayer player;
  events.Attach(player);
  ASSERT_TRUE(player.Open(FClip, 0, true)) << player.LastErrMsg();
  ASSERT_TRUE(WaitUntil([&] { return events.HasState(psPause); }, 10000ms));
  player.Seek(std::int64_t(1000000), TSeekFlags{}, true);  // key frames every 10 pictures: frame 20
  EXPECT_TRUE(player.Paused());
  ASSERT_TRUE(WaitUntil([&] { return !player.Seeking() && player.CurrentPTS() >= 20 * kFrameUs; }, 10000ms))
      << player.CurrentPTS();
  Serve(100ms);
  EXPECT_EQ(player.CurrentPTS(), 20 * kFrameUs);
  // Playing on from there shows pictures of the new position, and the capture agrees with them.
  player.Resume();
  ASSERT_TRUE(WaitUntil([&] { return player.CurrentPTS() >= 25 * kFrameUs; }, 10000ms));
  player.Pause();
  Serve(100ms);  // a picture being queued when the pause came is complete now
  ExpectCaptureMatchesTime(player);
  std::int64_t pts = 0;
  player.CurrentFrame(pts);
  EXPECT_GE(pts, 20 * kFrameUs);
  player.Stop(true);
}

TEST_F(PlayerPlaybackTest, StepShowsOnePictureAndPausesAgain) {
  EventRecorder events;
  TFFPlayer player;
  events.Attach(player);
  ASSERT_TRUE(player.Open(FClip, 0, true)) << player.LastErrMsg();
  ASSERT_TRUE(WaitUntil([&] { return events.HasState(psPause); }, 10000ms));
  Serve(100ms);
  std::int64_t before = player.CurrentPTS();
  player.StepToNextFrame();
  ASSERT_TRUE(WaitUntil([&] { return player.Paused() && player.CurrentPTS() > before; }, 10000ms));
  Serve(200ms);
  EXPECT_TRUE(player.Paused());
  EXPECT_LE(player.CurrentPTS(), before + 2 * kFrameUs);
  EXPECT_EQ(player.PlayState(), psStep);
  player.Stop(true);
}

// A seek while paused after a step shows the picture of the seek and stays on it: step mode lets no
// further picture through.
TEST_F(PlayerPlaybackTest, SeekAfterAStepStaysOnTheSeeksPicture) {
  EventRecorder events;
  TFFPlayer player;
  events.Attach(player);
  ASSERT_TRUE(OpenPausedAndWait(player, events, FClip));
  Serve(100ms);
  const std::int64_t before = player.CurrentPTS();
  player.StepToNextFrame();
  ASSERT_TRUE(WaitUntil([&] { return player.Paused() && player.CurrentPTS() > before; }, 10000ms));
  player.Seek(std::int64_t(1000000), TSeekFlags{}, true);  // key frames every 10 pictures: frame 20
  ASSERT_TRUE(WaitUntil([&] { return !player.Seeking() && player.CurrentPTS() == 20 * kFrameUs; }, 10000ms))
      << player.CurrentPTS();
  Serve(500ms);
  EXPECT_TRUE(player.Paused());
  EXPECT_EQ(player.CurrentPTS(), 20 * kFrameUs);
  ExpectCaptureMatchesTime(player);
  player.Stop(true);
}

TEST_F(PlayerPlaybackTest, ResizeAndAspectWhilePausedKeepThePicture) {
  EventRecorder events;
  TFFPlayer player;
  events.Attach(player);
  ASSERT_TRUE(player.Open(FClip, 0, true)) << player.LastErrMsg();
  ASSERT_TRUE(WaitUntil([&] { return events.HasState(psPause); }, 10000ms));
  player.PostScreenResize(320, 200);
  ASSERT_TRUE(WaitUntil([&] { return player.ScreenWidth == 320 && player.ScreenHeight == 200; }, 10000ms));
  player.SetAspectRatio(16.0f / 9.0f);
  player.PostScreenExpose();
  Serve(100ms);
  EXPECT_TRUE(player.Paused());
  ExpectCaptureMatchesTime(player);
  player.Stop(true);
}

TEST_F(PlayerPlaybackTest, SecondOpenReplacesTheFirstPlayback) {
  EventRecorder events;
  TFFPlayer player;
  events.Attach(player);
  ASSERT_TRUE(player.Open(FClip, 0, false)) << player.LastErrMsg();
  ASSERT_TRUE(WaitUntil([&] { return player.CurrentPTS() > 100000; }, 10000ms));
  ASSERT_TRUE(player.Open(FClip, 0, true)) << player.LastErrMsg();
  EXPECT_EQ(events.FileOpens, 2);
  ASSERT_TRUE(WaitUntil([&] { return player.Paused() && player.CurrentPTS() >= 0; }, 10000ms));
  player.Stop(true);
  EXPECT_EQ(player.VideoStreamIndex(), -1);
}

TEST_F(PlayerPlaybackTest, AudioOnlyFilePlaysToTheEndWithoutPictures) {
  std::string wav = testing_support::MakeClipOrFail(FDir, "tone.wav", testing_support::WavClip());
  ASSERT_FALSE(wav.empty());
  EventRecorder events;
  {
    TFFPlayer player;
    events.Attach(player);
    ASSERT_TRUE(player.Open(wav, 0, false)) << player.LastErrMsg();
    EXPECT_EQ(events.FrameWidth, -1);
    EXPECT_EQ(player.VideoStreamIndex(), -1);
    EXPECT_EQ(player.AudioStreamIndex(), 0);
    std::int64_t pts = 0;
    EXPECT_EQ(player.CurrentFrame(pts)->Width(), 0);
    EXPECT_EQ(pts, -1);
    ASSERT_TRUE(WaitUntil([&] { return events.HasState(psEnd); }, 15000ms));
    EXPECT_GE(events.PositionCount(), 3u);
    // The sound's own end (whole encoder frames) may lie a little before the container's duration.
    EXPECT_NEAR(static_cast<double>(events.LastPosition()), static_cast<double>(events.Duration), 30000.0);
    player.Stop(true);
  }
  ExpectNoThreadLeft();
}

// The audio callback decodes a frame (the audio clock moves on to the frame's end) and copies it for the
// audio display under the display's sample lock before the frame goes to the device; holding that lock
// holds the callback right there. The audio clock read meanwhile on another thread (the position of a
// sound-only file) must not be later than once the callback went on: mp3 frames of 1152 samples against
// device buffers of 1024 leave part of each new frame for the next buffer.
TEST_F(PlayerPlaybackTest, AudioClockReadWhileTheCallbackIsHeldUpIsNeverAhead) {
  std::string mp3 = testing_support::MakeClipOrFail(FDir, "tone.mp3", testing_support::Mp3Clip());
  ASSERT_FALSE(mp3.empty());
  TFFPlayer player;  // no video: the wave display is shown, which the callback feeds
  ASSERT_TRUE(player.Open(mp3, 0, false)) << player.LastErrMsg();
  TVideoState* is = player.VideoState();
  ASSERT_NE(is->show_audio, 0);
  ASSERT_TRUE(WaitUntil([&] { return GetAudioClock(is) > 0.1; }, 5000ms));
  double held = 0;
  {
    std::lock_guard<std::mutex> guard(is->sample_lock);
    std::this_thread::sleep_for(150ms);  // several device buffers: the callback is waiting for the lock
    held = GetAudioClock(is);
  }
  std::this_thread::sleep_for(5ms);  // the callback ends its buffer; the next one comes a buffer later
  const double after = GetAudioClock(is);
  EXPECT_LE(held, after);
  player.Stop(true);
}

TEST_F(PlayerPlaybackTest, AudioDisplayModesCycleWithoutChangingTheProperty) {
  std::string wav = testing_support::MakeClipOrFail(FDir, "tone.wav", testing_support::WavClip());
  ASSERT_FALSE(wav.empty());
  TFFPlayer player;
  player.SetShowAudio(saRDFT);
  ASSERT_TRUE(player.Open(wav, 0, false)) << player.LastErrMsg();
  ASSERT_NE(player.VideoState(), nullptr);
  EXPECT_EQ(player.VideoState()->show_audio, saRDFT);
  ASSERT_TRUE(WaitUntil([&] { return player.CurrentPTS() > 200000; }, 10000ms));  // the spectrum scrolls
  std::vector<int> modes;
  for (int i = 0; i < 3; ++i) {
    player.ToggleAudioDisplay();
    modes.push_back(player.VideoState()->show_audio);
    Serve(60ms);  // each mode draws a few times
  }
  EXPECT_EQ(modes, (std::vector<int>{saNone, saWave, saRDFT}));
  EXPECT_EQ(player.ShowAudio(), saRDFT);
  player.Stop(true);
}

TEST_F(PlayerPlaybackTest, EventsRunInTheEventThreadWhenNotSentToTheMainThread) {
  EventRecorder events;
  TFFPlayer player;
  player.TriggerEventInMainThread = false;
  events.Attach(player);
  ASSERT_TRUE(player.Open(FClip, 0, false)) << player.LastErrMsg();
  ASSERT_TRUE(WaitUntil([&] { return events.PositionCount() >= 3; }, 10000ms));
  player.Stop(true);
  std::lock_guard<std::mutex> guard(events.Lock);
  for (bool main : events.OnMainThread) EXPECT_FALSE(main);
}

TEST_F(PlayerPlaybackTest, HookSeesEveryShownPictureAndItsDrawingIsShown) {
  std::mutex lock;
  std::vector<int> numbers;
  TFFPlayer player;
  player.Hook = true;
  player.OnHook = [&](TCustomPlayer*, TBitmap* ABitmap, std::int64_t APTS) {
    std::lock_guard<std::mutex> guard(lock);
    int number = testing_support::ReadFrameNumber(*ABitmap);
    EXPECT_EQ(number, static_cast<int>(std::llround(static_cast<double>(APTS) / kFrameUs)));
    numbers.push_back(number);
    ABitmap->Fill(ColorRGB(255, 255, 255));  // drawn into the shown picture
  };
  ASSERT_TRUE(player.Open(FClip, 0, true)) << player.LastErrMsg();
  ASSERT_TRUE(WaitUntil([&] {
    std::lock_guard<std::mutex> guard(lock);
    return !numbers.empty();
  }, 3000ms));
  Serve(100ms);
  TBitmap* shown = player.CurrentFrame();
  ASSERT_EQ(shown->Width(), 160);
  testing_support::Rgb colour = testing_support::AverageColour(*shown, 0, 0, 160, 120);
  EXPECT_GT(colour.R, 230);
  EXPECT_GT(colour.G, 230);
  EXPECT_GT(colour.B, 230);
  player.Stop(true);
  EXPECT_EQ(numbers.front(), 0);
}

// The panel's handling of the end: the position stops at the duration, a step still pauses, and a
// rewind to the start shows picture 0 at position 0 (a picture stamped 0 is a picture at 0).
TEST_F(PlayerPlaybackTest, AfterTheEndThePositionHoldsAndARewindShowsTheStart) {
  EventRecorder events;
  TFFPlayer player;
  events.Attach(player);
  ASSERT_TRUE(player.Open(FClip, 0, false)) << player.LastErrMsg();
  ASSERT_TRUE(WaitUntil([&] { return events.HasState(psEnd); }, 15000ms));
  const std::int64_t duration = events.Duration;
  Serve(800ms);
  EXPECT_LE(player.CurrentPTS(), duration);
  EXPECT_GE(player.CurrentPTS(), duration - 3 * kFrameUs);

  player.StepToNextFrame();
  EXPECT_TRUE(WaitUntil([&] { return player.Paused(); }, 10000ms)) << "a step at the end never pauses";

  player.Seek(std::int64_t(0), TSeekFlags{}, true);
  player.Pause();
  ASSERT_TRUE(WaitUntil([&] { return !player.Seeking(); }, 10000ms));
  EXPECT_TRUE(WaitUntil([&] { return player.CurrentPTS() == 0; }, 5000ms)) << player.CurrentPTS();
  Serve(200ms);
  EXPECT_EQ(player.CurrentPTS(), 0);
  std::int64_t pts = -1;
  TBitmap* shown = player.CurrentFrame(pts);
  EXPECT_EQ(pts, 0);
  EXPECT_EQ(testing_support::ReadFrameNumber(*shown), 0);
  player.Stop(true);
}

// A seek while paused shows the picture at the new position; the capture returns that picture, for a
// seek forward and one back to the start alike.
TEST_F(PlayerPlaybackTest, CaptureAfterAPausedSeekIsThePictureOnScreen) {
  EventRecorder events;
  TFFPlayer player;
  events.Attach(player);
  ASSERT_TRUE(OpenPausedAndWait(player, events, FClip));
  struct Case {
    std::int64_t Target;
    int Frame;  // key frames every 10 pictures
  };
  for (const Case& c : {Case{1000000, 20}, Case{0, 0}, Case{1250000, 30}}) {
    player.Seek(c.Target, TSeekFlags{}, true);
    ASSERT_TRUE(WaitUntil([&] { return !player.Seeking() && player.CurrentPTS() == c.Frame * kFrameUs; }, 10000ms))
        << c.Target << ": " << player.CurrentPTS();
    Serve(200ms);
    EXPECT_TRUE(player.Paused());
    std::int64_t pts = -1;
    TBitmap* shown = player.CurrentFrame(pts);
    EXPECT_EQ(pts, c.Frame * kFrameUs) << c.Target;
    EXPECT_EQ(testing_support::ReadFrameNumber(*shown), c.Frame) << c.Target;
  }
  player.Stop(true);
}

// A hook handler that resizes the bitmap, empties it or throws anything leaves the picture as decoded;
// the error is logged and the playback goes on.
TEST_F(PlayerPlaybackTest, MisbehavingHookLeavesThePictureAndKeepsPlaying) {
  struct Case {
    const char* Name;
    std::function<void(TBitmap*)> Handler;
  };
  const Case cases[] = {
      {"taller", [](TBitmap* ABitmap) { ABitmap->SetSize(ABitmap->Width(), ABitmap->Height() + 16); }},
      {"narrower", [](TBitmap* ABitmap) { ABitmap->SetSize(ABitmap->Width() / 2, ABitmap->Height()); }},
      {"emptied", [](TBitmap* ABitmap) { ABitmap->SetSize(0, 0); }},
      {"throws an int", [](TBitmap*) { throw 42; }},
      {"throws Exception", [](TBitmap*) { throw Exception("hook failed"); }},
  };
  std::mutex lock;
  std::vector<std::string> errors;
  DefaultLogger()->SetOnLog([&](const void*, std::uint32_t, TLogLevel ALevel, const std::string& AText) {
    std::lock_guard<std::mutex> guard(lock);
    if (ALevel == llError && AText.find("OnHook") != std::string::npos) errors.push_back(AText);
  });
  for (const Case& c : cases) {
    {
      std::lock_guard<std::mutex> guard(lock);
      errors.clear();
    }
    std::atomic<int> calls{0};
    TFFPlayer player;
    player.Hook = true;
    player.OnHook = [&](TCustomPlayer*, TBitmap* ABitmap, std::int64_t) {
      ++calls;
      ABitmap->Fill(ColorRGB(255, 255, 255));  // would show if the bitmap were copied back
      c.Handler(ABitmap);
    };
    ASSERT_TRUE(player.Open(FClip, 0, false)) << player.LastErrMsg();
    ASSERT_TRUE(WaitUntil([&] { return player.CurrentPTS() >= 10 * kFrameUs; }, 10000ms)) << c.Name;
    player.Pause();
    Serve(100ms);
    EXPECT_GE(calls, 5) << c.Name;
    ExpectCaptureMatchesTime(player);
    EXPECT_TRUE(WaitUntil([&] {
      std::lock_guard<std::mutex> guard(lock);
      return !errors.empty();
    }, 5000ms)) << c.Name;
    player.Stop(true);
  }
  DefaultLogger()->SetOnLog(nullptr);
}

// Video filters whose output size changes from one picture to the next (scale with per-picture
// expressions): every picture is shown at its own size, the capture agrees with it, and the file plays
// to its end.
TEST_F(PlayerPlaybackTest, PicturesChangingSizeInTheFiltersAreShownAtTheirSize) {
  EventRecorder events;
  TFFPlayer player;
  events.Attach(player);
  player.VideoFilters = "scale=w='160+32*mod(n,2)':h='120+24*mod(n,2)':eval=frame";
  ASSERT_TRUE(OpenPausedAndWait(player, events, FClip));  // a picture is on screen from here on
  player.Resume();
  std::set<int> widths;
  ASSERT_TRUE(WaitUntil([&] {
    std::int64_t pts = -1;
    TBitmap* shown = player.CurrentFrame(pts);
    if (shown->Width() > 0) {
      widths.insert(shown->Width());
      EXPECT_EQ(shown->Height() * 4, shown->Width() * 3);
      EXPECT_EQ(testing_support::ReadFrameNumber(*shown), static_cast<int>(std::llround(static_cast<double>(pts) / kFrameUs)));
    }
    return events.HasState(psEnd);
  }, 15000ms));
  EXPECT_EQ(widths, (std::set<int>{160, 192}));
  player.Stop(true);
}

// An aspect ratio SDL cannot show and a seek distance that is no number are refused; the playback
// goes on and valid values still work.
TEST_F(PlayerPlaybackTest, InvalidAspectRatioAndSeekDistanceAreRefused) {
  EventRecorder events;
  TFFPlayer player;
  events.Attach(player);
  ASSERT_TRUE(OpenPausedAndWait(player, events, FClip));
  for (float ratio : {1e30f, -1e30f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), 1e-30f}) {
    player.SetAspectRatio(ratio);
    EXPECT_EQ(player.AspectRatio(), 0.0f) << ratio;
  }
  player.SetAspectRatio(2.0f);
  EXPECT_EQ(player.AspectRatio(), 2.0f);
  player.SetAspectRatio(-1.0f);  // fill the surface
  EXPECT_EQ(player.AspectRatio(), -1.0f);
  for (double delta : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300}) {
    player.Seek(delta, TSeekFlags{}, false);
    EXPECT_FALSE(player.Seeking()) << delta;
    player.Seek(delta, TSeekFlags{sfByte}, false);
    EXPECT_FALSE(player.Seeking()) << delta;
  }
  player.Seek(0.8, TSeekFlags{}, true);
  EXPECT_TRUE(WaitUntil([&] { return !player.Seeking() && player.CurrentPTS() >= 10 * kFrameUs; }, 10000ms))
      << player.CurrentPTS();
  ExpectCaptureMatchesTime(player);
  player.Stop(true);
}

}  // namespace
