// Recordings joined end to end, as a user's recorder and `cat` leave them in MPEG transport and program
// streams: at the join the time stamps of the pictures and of the sound jump together, forward (the
// second recording's clock 40 s or 1000 s on) or back (the second recording's clock behind the first's).
// A jump is no hole in the sound: the pictures and the sound play on across the join without waiting out
// the distance, and after a seek before the join nothing of the second recording is left out for its
// time alone (it lies wholly before the seek's place by its time stamps, within seconds of it). A join
// whose time stamps move on by 10 s or less is no jump: it pauses for its length, as its conversion does.
//
// Judged by the sound's clock (the clock the pictures follow) and the player's record of what it showed
// when; every wait is bounded by the event it waits for, with room for a busy machine.

#include "tests/player/PlayerTestSupport.h"

using namespace player_test;
using namespace std::chrono_literals;
using testing_support::ClipSpec;

namespace {

constexpr double kPart = 8;     // seconds of each recording
constexpr double kBackBy = 10;  // seconds the first recording is stamped later than the second, for a join back

struct JoinCase {
  const char* Name;
  const char* Format;  // muxer
  const char* File;
  const char* Pictures;
  const char* Sound;
  // Seconds the second recording's time stamps lie on from the first's end; < 0: the first recording is
  // stamped from kBackBy on, the second from 0 (its time stamps end before the first's start, so that a
  // seek by time stamp lands in the first).
  double JumpBy;
};

void PrintTo(const JoinCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

const JoinCase kCases[] = {
    {"TsForward40", "mpegts", "fwd40.ts", "mpeg2video", "mp2", 40},
    {"TsForward1000", "mpegts", "fwd1000.ts", "libx264", "mp2", 1000},
    {"MpgForward40", "mpeg", "fwd40.mpg", "mpeg2video", "mp2", 40},
    {"TsBack", "mpegts", "back.ts", "mpeg2video", "mp2", -1},
};

// Numbered pictures at 25 a second (a key frame every 12) with a tone, for ASeconds.
ClipSpec Recording(const JoinCase& ACase, double ASeconds) {
  return NumberedClip(ACase.Format, ACase.Pictures, ACase.Sound, 48000, static_cast<int>(std::lround(ASeconds * 25)), 12);
}

// The joined file: one recording whose stamps jump at kPart by JumpBy, or two recordings of kPart each
// put one after the other byte for byte, the first stamped kBackBy later.
std::string MakeJoined(const JoinCase& ACase) {
  static testing_support::TempDir dir;
  if (ACase.JumpBy >= 0) {
    ClipSpec spec = Recording(ACase, 2 * kPart);
    spec.Jump.At = kPart;
    spec.Jump.By = ACase.JumpBy;
    return testing_support::MakeClipOrFail(dir, ACase.File, spec);
  }
  ClipSpec first = Recording(ACase, kPart);
  first.StartOffset = kBackBy;
  return testing_support::MakeJoinedClipOrFail(dir, ACase.File, {first, Recording(ACase, kPart)});
}

class PlayerTimeStampJumpTest : public ::testing::TestWithParam<JoinCase> {
protected:
  void SetUp() override {
    ASSERT_TRUE(LoadPlayerLibraries());
    FFile = MakeJoined(GetParam());
    ASSERT_FALSE(FFile.empty());
    FEvents.Attach(FPlayer);
    FPlayer.TriggerEventInMainThread = false;
  }
  void TearDown() override { FPlayer.Stop(true); }

  std::string FFile;
  EventRecorder FEvents;  // before the player, which calls it until it is gone
  TFFPlayer FPlayer;
};

// Sought into the first recording while playing: it plays to its end, and the second from its start
// (not from the seek's place on its time line), at once and at the sound's pace, its pictures in step
// with the sound.
TEST_P(PlayerTimeStampJumpTest, PlaysOnAcrossTheJoin) {
  const JoinCase& c = GetParam();
  ASSERT_TRUE(FPlayer.Open(FFile, 0, false)) << FPlayer.LastErrMsg();
  ASSERT_TRUE(WaitUntil([&] { return SoundFromStart(FPlayer) >= 0.3 && ShownNumber(FPlayer) >= 0; }, 10000ms));
  const double start = StartSeconds(FPlayer);
  // Where the second recording starts on the input's time line, and where the first one ends.
  const double firstEnd = start + kPart;
  const double secondStart = c.JumpBy >= 0 ? firstEnd + c.JumpBy : start - kBackBy;
  const double place = 1.5;
  const double seekAt = WallClock();
  FPlayer.Seek(static_cast<std::int64_t>(std::llround(place * 1e6)), TSeekFlags{}, false);
  // The sound reaches the join, then two seconds into the second recording.
  bool joined = false;
  double joinedAt = 0;  // WallClock when the sound's clock met the second recording
  ASSERT_TRUE(WaitUntil([&] {
    const double sound = SoundClock(FPlayer);
    if (!joined && sound >= firstEnd - 0.5) joined = true;
    if (joined && joinedAt == 0 && sound >= secondStart && sound < secondStart + 1 && (c.JumpBy >= 0 || sound < firstEnd - 1))
      joinedAt = WallClock();
    return joinedAt > 0 && sound >= secondStart + 2 && sound < secondStart + 4;
  }, 20000ms)) << "the sound's clock at " << SoundClock(FPlayer) << " s (the second recording from " << secondStart << " s)";
  const double took = WallClock() - seekAt;
  // The rest of the first recording and two seconds of the second, with nothing between them.
  EXPECT_LT(took, (kPart - place + 2) * 1.3 + 1.0) << "the join held the playback";
  // By the player's record: the pictures of the second recording from its start came up, in step with
  // the sound's clock, soon after the last ones of the first.
  const std::vector<TShownPicture::TShownEntry> log = ShownLog(FPlayer);
  double lastOfFirst = std::numeric_limits<double>::quiet_NaN(), firstOfSecond = std::numeric_limits<double>::quiet_NaN();
  int secondsFirstSecond = 0;
  bool past = false;
  for (const TShownPicture::TShownEntry& entry : log) {
    if (entry.At < seekAt) continue;
    const bool ofFirst = !past && entry.PTS >= start + place - 0.5 && entry.PTS < firstEnd;
    if (ofFirst) {
      lastOfFirst = entry.At;
      continue;
    }
    if (std::isnan(lastOfFirst) || entry.PTS < secondStart || entry.PTS >= secondStart + kPart) continue;
    past = true;
    if (std::isnan(firstOfSecond)) firstOfSecond = entry.At;
    if (entry.PTS < secondStart + 1) ++secondsFirstSecond;
    EXPECT_NEAR(entry.PTS, entry.Clock, 0.3) << "picture at " << entry.PTS - secondStart << " s of the second recording";
  }
  ASSERT_FALSE(std::isnan(lastOfFirst)) << "no picture of the first recording after the seek";
  ASSERT_FALSE(std::isnan(firstOfSecond)) << "no picture of the second recording";
  EXPECT_LT(firstOfSecond - lastOfFirst, 0.5) << "the picture stood at the join";
  EXPECT_GE(secondsFirstSecond, 12) << "pictures of the second recording's first second shown";
}

INSTANTIATE_TEST_SUITE_P(Joins, PlayerTimeStampJumpTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<JoinCase>& AInfo) { return AInfo.param.Name; });

// Joins whose time stamps move on by no more than the conversions' jump threshold (10 s): no jump, a pause
// the conversion keeps (the picture held, silence), and so does the player.
using PlayerShortJoinTest = PlayerTimeStampJumpTest;

const JoinCase kShortJoins[] = {
    {"TsForward5", "mpegts", "fwd5.ts", "mpeg2video", "mp2", 5},
    {"MpgForward5", "mpeg", "fwd5.mpg", "mpeg2video", "mp2", 5},
};

// Sought to 1.5 s before the join while playing: the sound's clock runs on through the pause at the wall
// clock's pace, the last picture before the join stays up meanwhile, and the second recording's pictures
// come in step with the clock after it.
TEST_P(PlayerShortJoinTest, PausesAtTheJoinForItsLength) {
  const JoinCase& c = GetParam();
  ASSERT_TRUE(FPlayer.Open(FFile, 0, false)) << FPlayer.LastErrMsg();
  ASSERT_TRUE(WaitUntil([&] { return SoundFromStart(FPlayer) >= 0.3 && ShownNumber(FPlayer) >= 0; }, 10000ms));
  const double start = StartSeconds(FPlayer);
  const double pauseFrom = start + kPart, pauseTo = pauseFrom + c.JumpBy;
  FPlayer.Seek(static_cast<std::int64_t>(std::llround((kPart - 1.5) * 1e6)), TSeekFlags{}, false);
  ASSERT_TRUE(WaitUntil([&] { return SoundClock(FPlayer) >= pauseFrom - 1.3 && SoundClock(FPlayer) < pauseFrom; }, 10000ms))
      << "the sound's clock at " << SoundClock(FPlayer);
  const double runFrom = SoundClock(FPlayer), runAt = WallClock();
  double last = runFrom, largestStep = 0;
  ASSERT_TRUE(WaitUntil([&] {
    const double now = SoundClock(FPlayer);
    largestStep = std::max(largestStep, now - last);
    last = now;
    return now >= pauseTo + 1;
  }, std::chrono::milliseconds(static_cast<int>((pauseTo + 1 - runFrom) * 2000) + 10000)))
      << "the sound's clock at " << SoundClock(FPlayer);
  const double ran = SoundClock(FPlayer) - runFrom, took = WallClock() - runAt;
  EXPECT_GT(took, ran * 0.9) << "the sound's clock ran " << ran << " s in " << took << " s";
  EXPECT_LT(took, ran * 1.3 + 1.0) << "the sound's clock ran " << ran << " s in " << took << " s";
  EXPECT_LT(largestStep, 0.5) << "the sound's clock jumped";
  // By the player's record: nothing came up in the pause, and the pictures after it came at their time.
  int after = 0;
  for (const TShownPicture::TShownEntry& entry : ShownLog(FPlayer)) {
    if (entry.At < runAt) continue;
    EXPECT_FALSE(entry.PTS > pauseFrom + 0.1 && entry.PTS < pauseTo - 0.1) << "a picture at " << entry.PTS - start << " s";
    EXPECT_NEAR(entry.PTS, entry.Clock, 0.3) << "picture at " << entry.PTS - start << " s";
    if (entry.PTS >= pauseTo) ++after;
  }
  EXPECT_GE(after, 12) << "pictures of the second recording shown";
}

INSTANTIATE_TEST_SUITE_P(Joins, PlayerShortJoinTest, ::testing::ValuesIn(kShortJoins),
                         [](const ::testing::TestParamInfo<JoinCase>& AInfo) { return AInfo.param.Name; });

}  // namespace
