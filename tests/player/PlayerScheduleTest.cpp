// A playing file keeps its schedule: the picture on the screen stays with the sound (or, without sound,
// with the time since play) when pictures cost more to bring to the screen than their time allows or
// stall for a while, and the file ends once its last picture has been shown for its time.
//
// With sound the sound is the player's clock, and it is the test's too: on a busy machine SDL's dummy
// sound device plays slower than the wall clock, and the pictures and the end rightly follow it. Without
// sound the wall clock is the player's clock; there a busy machine may leave a single look at the screen
// late, so the pictures' lateness is judged by its median and its 90th percentile.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>

#include "tests/player/PlayerTestSupport.h"

using namespace player_test;
using namespace std::chrono_literals;
using testing_support::TempDir;

namespace {

class PlayerScheduleTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(LoadPlayerLibraries()); }

  // Numbered pictures at ARate a second, with sound or without.
  std::string MakeClip(const std::string& AName, AVRational ARate, int AFrames, bool ASound) {
    testing_support::ClipSpec spec = testing_support::FrameNumberClip();
    spec.Video.FrameRate = ARate;
    spec.FrameCount = AFrames;
    if (!ASound) spec.Audio.clear();
    return testing_support::MakeClipOrFail(FDir, AName, spec);
  }

  // Opens AFile playing, with AHook as the frame hook (none when empty), and records what is shown
  // (and heard, with ASound) up to the end. The events come on the player's event thread, so that the
  // sound's clock at the end is read as the end comes.
  ::testing::AssertionResult Play(const std::string& AFile, bool ASound, TPlaySamples& APlay,
                                  const THookEvent& AHook = nullptr) {
    FEvents.Attach(FPlayer);
    FPlayer.TriggerEventInMainThread = false;
    FPlayer.Hook = static_cast<bool>(AHook);
    FPlayer.OnHook = AHook;
    if (!FPlayer.Open(AFile, 0, false)) return ::testing::AssertionFailure() << FPlayer.LastErrMsg();
    if (!APlay.Record(FPlayer, FEvents, ASound, 30000ms)) return ::testing::AssertionFailure() << "no end";
    return ::testing::AssertionSuccess();
  }

  TempDir FDir;
  // Declared before the player, which calls into them until it is destroyed.
  EventRecorder FEvents;
  TQueuedPictures FQueued;
  TFFPlayer FPlayer;
};

// How early or late the end may come by the player's clock: the last picture itself lasts 40 ms.
constexpr double kEndEarly = 0.1, kEndLate = 0.5;

// Every picture costs 50 ms after decoding (the frame hook) at 25 pictures a second: the player queues
// only a share of the decoded pictures, so the picture on the screen keeps up with the sound instead of
// playing in slow motion behind it, and the file ends with the sound.
TEST_F(PlayerScheduleTest, PicturesCostlierThanTheirTimeStayWithTheSound) {
  constexpr int kFrames = 200;  // 8 s
  const std::string clip = MakeClip("slow.mkv", AVRational{25, 1}, kFrames, true);
  ASSERT_FALSE(clip.empty());
  TPlaySamples play;
  ASSERT_TRUE(Play(clip, true, play, FQueued.Hook([](TCustomPlayer*, TBitmap*, std::int64_t) { std::this_thread::sleep_for(50ms); })));
  // From 2 s on the sound's clock (frame skipping has settled by then).
  const double median = play.ShownBehindTheSound(2.0, 0.5), worst = play.ShownBehindTheSound(2.0, 0.9);
  EXPECT_LE(median, 0.25) << "the pictures fell behind the sound";
  EXPECT_LE(worst, 0.25) << "the pictures fell behind the sound";
  EXPECT_TRUE(EndedOnTime(play, FEvents.DurationSeconds(), true, kEndEarly, kEndLate));
  EXPECT_GE(FQueued.Distinct(), 40u) << "pictures queued for the screen";
}

// Pictures of a second each, without sound: every one of them is shown, the last one for its whole
// second, before the file ends; and so again when the file, rewound as the panel does at the end, is
// played a second time.
TEST_F(PlayerScheduleTest, ALowFrameRateFileShowsItsLastPictureForItsTimeBeforeTheEnd) {
  constexpr int kFrames = 5;
  const std::string clip = MakeClip("slide.mkv", AVRational{1, 1}, kFrames, false);
  ASSERT_FALSE(clip.empty());
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    TPlaySamples play;
    if (run == 1)
      ASSERT_TRUE(Play(clip, false, play));
    else
      ASSERT_TRUE(play.Record(FPlayer, FEvents, false, 30000ms));
    EXPECT_EQ(play.Numbers(), (std::vector<int>{0, 1, 2, 3, 4}));
    // The last picture is due 4 s after the first and stays for a second.
    EXPECT_GE(play.EndAt, 4.95);
    EXPECT_LE(play.EndAt, 6.0);
    EXPECT_TRUE(WaitUntil([&] { return FEvents.LastPosition() == FEvents.Duration; }, 5000ms)) << FEvents.LastPosition();
    // The panel's end: back to the start, paused; then play.
    FPlayer.Seek(std::int64_t(0), TSeekFlags{sfAny}, false);
    FPlayer.Pause();
    ASSERT_TRUE(WaitUntil([&] { return !FPlayer.Seeking() && ShownNumber(FPlayer) == 0; }, 10000ms));
    FPlayer.Resume();
  }
}

// A file whose pictures stall once for a second in the middle (the frame hook holds one up): the player
// makes the second up again, as it leaves out pictures until the screen is back on the file's time (the
// sound's clock, or without sound the time since play), so the file still ends on time.
class PlayerStallTest : public PlayerScheduleTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PlayerStallTest, AStallIsMadeUpAndTheFileEndsOnTime) {
  const bool sound = GetParam();
  constexpr int kFrames = 100;  // 4 s
  const std::string clip = MakeClip("stall.mkv", AVRational{25, 1}, kFrames, sound);
  ASSERT_FALSE(clip.empty());
  TPlaySamples play;
  ASSERT_TRUE(Play(clip, sound, play, [](TCustomPlayer*, TBitmap*, std::int64_t APTS) {
    if (APTS == 40 * 40000) std::this_thread::sleep_for(1s);
  }));
  // In the file's last second (from 3.0 to 3.8 s on the player's clock) the pictures are on the file's
  // time again: picture n at about n / 25 s.
  if (sound) {
    EXPECT_LE(play.ShownBehindTheSound(3.0, 0.5, 3.8), 0.15) << "the pictures stayed behind the sound";
    EXPECT_LE(play.ShownBehindTheSound(3.0, 0.9, 3.8), 0.25) << "the pictures stayed behind the sound";
  } else {
    EXPECT_LE(play.WallLateness(0.04, 3.0, 3.8, 0.5), 0.15) << "the pictures stayed behind the time since play";
    EXPECT_LE(play.WallLateness(0.04, 3.0, 3.8, 0.9), 0.25) << "the pictures stayed behind the time since play";
  }
  EXPECT_TRUE(EndedOnTime(play, FEvents.DurationSeconds(), sound, kEndEarly, kEndLate));
}

INSTANTIATE_TEST_SUITE_P(Sound, PlayerStallTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& AInfo) { return AInfo.param ? "WithSound" : "WithoutSound"; });

// Writes a file into a FIFO over a given time, in small pieces at an even pace, as a slow source gives
// it (a thread of its own, from construction until the file is written or the object goes).
class TSlowSource {
public:
  TSlowSource(const std::string& AFile, const std::string& AFifo, std::chrono::milliseconds AOver)
      : FFifo(AFifo), FThread([this, AFile, AOver] {
          std::ifstream in(AFile, std::ios::binary);
          const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
          const int fd = ::open(FFifo.c_str(), O_WRONLY);  // waits for the reader
          if (fd < 0) return;
          constexpr std::size_t kPieces = 200;
          const auto start = std::chrono::steady_clock::now();
          for (std::size_t i = 0; i < kPieces && !FStop; ++i) {
            const std::size_t from = bytes.size() * i / kPieces, to = bytes.size() * (i + 1) / kPieces;
            for (std::size_t at = from; at < to && !FStop;) {
              const ssize_t n = ::write(fd, bytes.data() + at, to - at);
              if (n <= 0) break;
              at += static_cast<std::size_t>(n);
            }
            std::this_thread::sleep_until(start + AOver * (i + 1) / kPieces);
          }
          ::close(fd);
        }) {}
  // Stops writing; the reader has gone (or never came: the FIFO's read end is opened here for the
  // writer's open to return).
  ~TSlowSource() {
    FStop = true;
    const int fd = ::open(FFifo.c_str(), O_RDONLY | O_NONBLOCK);
    FThread.join();
    if (fd >= 0) ::close(fd);
  }

private:
  const std::string FFifo;
  std::atomic<bool> FStop{false};
  std::thread FThread;
};

// A file whose pictures come in slower than their rate (read from a source that gives a second of
// pictures in five): leaving pictures out after decoding would not make them come sooner, so none is
// left out for it. The pictures go to the screen as they come, and the file plays to its end.
TEST_F(PlayerScheduleTest, PicturesThatComeInSlowerThanTheirRateAreAllShown) {
  constexpr int kFrames = 100;  // 1 s at 100 pictures a second
  const std::string clip = MakeClip("source.mkv", AVRational{100, 1}, kFrames, false);
  ASSERT_FALSE(clip.empty());
  const std::string fifo = FDir.File("slow.mkv");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  TSlowSource source(clip, fifo, 5000ms);
  TPlaySamples play;
  ASSERT_TRUE(Play(fifo, false, play, FQueued.Hook()));
  const int last = ShownNumber(FPlayer);  // the screen keeps the last picture after the end
  FPlayer.Stop(true);  // before the source goes
  // Frame skipping may shed some pictures before the pictures' pace shows that they come in slower than
  // their rate (more of them on a busy machine, where they come in bursts); skipping raised regardless
  // of the pace leaves far fewer.
  EXPECT_GE(FQueued.Distinct(), 60u) << "of the 100 pictures reached the screen's queue";
  EXPECT_GE(play.Numbers().size(), 10u) << "pictures seen on the screen while playing";
  EXPECT_GE(last, 95) << "the picture on the screen at the end";
}

}  // namespace
