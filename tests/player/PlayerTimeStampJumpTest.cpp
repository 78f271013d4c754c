// Recordings joined end to end, as a user's recorder and `cat` leave them in MPEG transport and program
// streams: at the join the time stamps of the pictures and of the sound jump together, forward (the
// second recording's clock 40 s or 1000 s on) or back (the second recording's clock behind the first's).
// A jump is no hole in the sound: the pictures and the sound play on across the join without waiting out
// the distance, and after a seek before the join nothing of the second recording is left out for its
// time alone (it lies wholly before the seek's place by its time stamps, within seconds of it). The
// position follows the file's time stamps and jumps with them. So too where the recordings differ at the
// join: H.264 with B-frames on both sides, the first recording's sound ending seconds before its
// pictures, the second's starting seconds after them or missing, a second sound track chosen before the
// join, a new picture size and sample rate after it. A join whose time stamps move on by 10 s or less is
// no jump: it pauses for its length, as its conversion does.
//
// Judged by the sound's clock (the clock the pictures follow) and the player's record of what it showed
// when; every wait is bounded by the event it waits for, with room for a busy machine.

#include <sstream>

#include "tests/player/PlayerTestSupport.h"

using namespace player_test;
using namespace std::chrono_literals;
using testing_support::ClipSpec;

namespace {

constexpr double kPart = 8;     // seconds of each recording
constexpr double kBackBy = 10;  // seconds the first recording is stamped later than the second, for a join back

struct JoinCase;
// The two recordings of a join with a shape of its own, each kPart long, the second stamped JumpBy on
// from the first's end.
using JoinParts = std::vector<ClipSpec> (*)(const JoinCase&);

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
  // The recordings joined; nullptr: the same recording on both sides (a forward jump made as one
  // recording whose time stamps jump).
  JoinParts Parts = nullptr;
  // > 0: the recordings have two sound tracks, and the other one is chosen this many seconds (on the
  // sound's clock) before the join.
  double SwitchBefore = 0;
};

void PrintTo(const JoinCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

// A recording of kPart: numbered pictures at 25 a second (a key frame every 12) and a tone, each over
// the span given (seconds from the recording's start), stamped from AOffset on.
ClipSpec Part(const JoinCase& ACase, double AOffset, double ASoundFrom = 0, double ASoundLength = kPart) {
  ClipSpec spec = Spans(ACase.Format, ACase.Pictures, ACase.Sound, 0, kPart, ASoundFrom, ASoundLength);
  spec.Duration = kPart;
  spec.StartOffset = AOffset;
  spec.Audio[0].SampleRate = 48000;
  return spec;
}
// The first recording's clock starts at 1 s: past the delay an MPEG program stream's muxer puts before
// times that start at 0, which it then adds to neither recording (so that the second lies JumpBy on
// from the first's end in the file as in the recordings).
constexpr double kFirstOffset = 1;
// The second recording's clock: JumpBy on from the first's end.
double SecondOffset(const JoinCase& ACase) { return kFirstOffset + kPart + ACase.JumpBy; }

std::vector<ClipSpec> SameOnBothSides(const JoinCase& ACase) {
  return {Part(ACase, kFirstOffset), Part(ACase, SecondOffset(ACase))};
}
std::vector<ClipSpec> FirstSoundEndsEarly(const JoinCase& ACase) {
  return {Part(ACase, kFirstOffset, 0, kPart - 3), Part(ACase, SecondOffset(ACase))};
}
std::vector<ClipSpec> SecondSoundStartsLate(const JoinCase& ACase) {
  return {Part(ACase, kFirstOffset), Part(ACase, SecondOffset(ACase), 3, kPart - 3)};
}
std::vector<ClipSpec> SecondWithoutSound(const JoinCase& ACase) {
  ClipSpec second = Part(ACase, SecondOffset(ACase));
  second.Audio.clear();
  return {Part(ACase, kFirstOffset), second};
}
std::vector<ClipSpec> TwoSoundTracks(const JoinCase& ACase) {
  std::vector<ClipSpec> parts = SameOnBothSides(ACase);
  for (ClipSpec& part : parts) {
    testing_support::AudioTrackSpec other = part.Audio[0];
    other.ToneHz = 660;
    part.Audio.push_back(other);
  }
  return parts;
}
// 160x120 pictures and 44.1 kHz sound, then 320x240 and 48 kHz.
std::vector<ClipSpec> NewSizeAndRate(const JoinCase& ACase) {
  std::vector<ClipSpec> parts = SameOnBothSides(ACase);
  parts[0].Audio[0].SampleRate = 44100;
  parts[1].Video.Width = 320;
  parts[1].Video.Height = 240;
  return parts;
}

const JoinCase kCases[] = {
    {"TsForward40", "mpegts", "fwd40.ts", "mpeg2video", "mp2", 40},
    {"TsForward1000", "mpegts", "fwd1000.ts", "libx264", "mp2", 1000},
    {"MpgForward40", "mpeg", "fwd40.mpg", "mpeg2video", "mp2", 40},
    {"TsBack", "mpegts", "back.ts", "mpeg2video", "mp2", -1},
    // Two recordings of H.264 with B-frames (x264's defaults): pictures decoded before the join are
    // shown after the first recording's last one that is decoded.
    {"TsH264BFrames", "mpegts", "h264.ts", "libx264", "aac", 1000, SameOnBothSides},
    {"MpgH264BFrames", "mpeg", "h264.mpg", "libx264", "mp2", 1000, SameOnBothSides},
    // The first recording's sound ends 3 s before its pictures: silence up to the join.
    {"TsFirstSoundEndsEarly", "mpegts", "early.ts", "mpeg2video", "mp2", 1000, FirstSoundEndsEarly},
    {"MpgFirstSoundEndsEarly", "mpeg", "early.mpg", "mpeg2video", "mp2", 1000, FirstSoundEndsEarly},
    // The second recording's sound starts 3 s after its pictures: silence after the join.
    {"TsSecondSoundStartsLate", "mpegts", "late.ts", "mpeg2video", "mp2", 1000, SecondSoundStartsLate},
    {"MpgSecondSoundStartsLate", "mpeg", "late.mpg", "mpeg2video", "mp2", 1000, SecondSoundStartsLate},
    // The second recording has no sound: its pictures play on the sound's clock running through silence.
    {"TsSecondWithoutSound", "mpegts", "mute.ts", "mpeg2video", "mp2", 1000, SecondWithoutSound},
    {"MpgSecondWithoutSound", "mpeg", "mute.mpg", "mpeg2video", "mp2", 1000, SecondWithoutSound},
    // Two sound tracks, the second one chosen 6 s before the join (it is read again from the place).
    {"TsSoundTrackSwitchedBefore", "mpegts", "two.ts", "mpeg2video", "mp2", 1000, TwoSoundTracks, 6},
    {"MpgSoundTrackSwitchedBefore", "mpeg", "two.mpg", "mpeg2video", "mp2", 1000, TwoSoundTracks, 6},
    // A new picture size and sample rate after the join.
    {"TsNewSizeAndRate", "mpegts", "change.ts", "libx264", "aac", 1000, NewSizeAndRate},
    {"MpgNewSizeAndRate", "mpeg", "change.mpg", "libx264", "mp2", 1000, NewSizeAndRate},
};

// Numbered pictures at 25 a second (a key frame every 12) with a tone, for ASeconds.
ClipSpec Recording(const JoinCase& ACase, double ASeconds) {
  return NumberedClip(ACase.Format, ACase.Pictures, ACase.Sound, 48000, static_cast<int>(std::lround(ASeconds * 25)), 12);
}

// The joined file: the recordings of its shape put one after the other byte for byte, one recording
// whose stamps jump at kPart by JumpBy, or two recordings of kPart each, the first stamped kBackBy later.
std::string MakeJoined(const JoinCase& ACase) {
  static testing_support::TempDir dir;
  if (ACase.Parts != nullptr) return testing_support::MakeJoinedClipOrFail(dir, ACase.File, ACase.Parts(ACase));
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

// Sought into the first recording while playing (6.5 s before the join): it plays to its end, and the
// second from its start (not from the seek's place on its time line), at once and at the sound's pace,
// its pictures in step with the sound's clock, which runs on through silence where a recording has no
// sound; the position follows the file's time stamps, jumping once at the join.
TEST_P(PlayerTimeStampJumpTest, PlaysOnAcrossTheJoin) {
  const JoinCase& c = GetParam();
  ASSERT_TRUE(FPlayer.Open(FFile, 0, false)) << FPlayer.LastErrMsg();
  ASSERT_TRUE(WaitUntil([&] { return SoundFromStart(FPlayer) >= 0.3 && ShownNumber(FPlayer) >= 0; }, 10000ms));
  const double start = StartSeconds(FPlayer);
  // Where the second recording starts on the input's time line, and where the first one ends.
  const double firstEnd = start + kPart;
  const double secondStart = c.JumpBy >= 0 ? firstEnd + c.JumpBy : start - kBackBy;
  const int firstTrack = FPlayer.AudioStreamIndex();
  const int otherTrack = firstTrack == 1 ? 2 : 1;
  const double place = 1.5;
  const double seekAt = WallClock();
  FPlayer.Seek(static_cast<std::int64_t>(std::llround(place * 1e6)), TSeekFlags{}, false);
  // The sound reaches the join, then two seconds into the second recording. From 2.5 s before the join on
  // (long after the seek), what is shown and the position are watched.
  bool switched = c.SwitchBefore <= 0, watching = false, joined = false;
  double watchedFrom = 0;          // WallClock when the watch began
  std::size_t positionsFrom = 0;   // the position events from then on
  double joinedAt = 0;  // WallClock when the sound's clock met the second recording
  double before = std::numeric_limits<double>::quiet_NaN(), after = before;  // the clock around the watch's start
  ASSERT_TRUE(WaitUntil([&] {
    const double sound = SoundClock(FPlayer);
    const bool inFirst = sound >= start + place && sound < firstEnd;
    if (!switched && inFirst && sound >= firstEnd - c.SwitchBefore) {
      FPlayer.SetAudioStreamIndex(otherTrack);
      switched = true;
    }
    if (!watching && std::isnan(after) && sound >= firstEnd - 2.5) {
      after = sound;
      watching = inFirst;
      watchedFrom = WallClock();
      positionsFrom = FEvents.PositionCount();
    }
    if (std::isnan(after) && sound >= start + place) before = sound;
    if (!joined && sound >= firstEnd - 0.5) joined = true;
    if (joined && joinedAt == 0 && sound >= secondStart && sound < secondStart + 1 && (c.JumpBy >= 0 || sound < firstEnd - 1))
      joinedAt = WallClock();
    return joinedAt > 0 && sound >= secondStart + 2 && sound < secondStart + 4;
  }, 20000ms)) << "the sound's clock at " << SoundClock(FPlayer) << " s (the second recording from " << secondStart << " s)"
                << (joinedAt == 0 ? "; it stood in no time of the second recording's first second" : "");
  const double took = WallClock() - seekAt;
  ASSERT_TRUE(watching) << "the sound's clock went from " << before - start << " s to " << after - start
                        << " s, past the first recording's last seconds (up to " << kPart << " s)";
  // The rest of the first recording and two seconds of the second, with nothing between them.
  EXPECT_LT(took, (kPart - place + 2) * 1.3 + 1.0) << "the join held the playback";
  if (c.SwitchBefore > 0) {
    EXPECT_EQ(FPlayer.AudioStreamIndex(), otherTrack) << "the sound track chosen";
  }
  // By the player's record: the pictures of the second recording from its start came up soon after the
  // last ones of the first, in step with the sound's clock, and no picture from the watch on came ahead
  // of it (a busy machine may hold the pictures before the join up, never bring them early).
  const std::vector<TShownPicture::TShownEntry> log = ShownLog(FPlayer);
  double lastOfFirst = std::numeric_limits<double>::quiet_NaN(), firstOfSecond = std::numeric_limits<double>::quiet_NaN();
  int secondsFirstSecond = 0, judged = 0, outOfStep = 0;
  std::ostringstream firstOutOfStep;
  auto judge = [&](const TShownPicture::TShownEntry& AEntry, bool ALateToo) {
    ++judged;
    const bool early = AEntry.PTS - AEntry.Clock > 0.3, late = ALateToo && AEntry.Clock - AEntry.PTS > 0.3;
    if ((early || late) && outOfStep++ == 0)
      firstOutOfStep << "the picture of " << AEntry.PTS - start << " s came with the sound's clock at " << AEntry.Clock - start << " s";
  };
  bool past = false;
  for (const TShownPicture::TShownEntry& entry : log) {
    if (entry.At < seekAt) continue;
    const bool ofFirst = !past && entry.PTS >= start + place - 0.5 && entry.PTS < firstEnd;
    const bool ofSecond = !std::isnan(lastOfFirst) && entry.PTS >= secondStart && entry.PTS < secondStart + kPart;
    if (entry.At >= watchedFrom || ofSecond) judge(entry, ofSecond);
    if (ofFirst) {
      lastOfFirst = entry.At;
      continue;
    }
    if (!ofSecond) continue;
    past = true;
    if (std::isnan(firstOfSecond)) firstOfSecond = entry.At;
    if (entry.PTS < secondStart + 1) ++secondsFirstSecond;
  }
  EXPECT_EQ(outOfStep, 0) << outOfStep << " of " << judged << " pictures out of step with the sound; " << firstOutOfStep.str();
  ASSERT_FALSE(std::isnan(lastOfFirst)) << "no picture of the first recording after the seek";
  ASSERT_FALSE(std::isnan(firstOfSecond)) << "no picture of the second recording";
  EXPECT_LT(firstOfSecond - lastOfFirst, 0.5) << "the picture stood at the join";
  EXPECT_GE(secondsFirstSecond, 12) << "pictures of the second recording's first second shown";
  // The position (seconds from the file's start) in the file's time stamps: in the first recording, then
  // in the second, running on in each.
  std::vector<double> stamps;
  {
    std::lock_guard<std::mutex> guard(FEvents.Lock);
    for (std::size_t i = positionsFrom; i < FEvents.Positions.size(); ++i)
      stamps.push_back(start + static_cast<double>(FEvents.Positions[i]) / 1e6);
  }
  bool inSecond = false;
  double last = -std::numeric_limits<double>::infinity();
  for (const double stamp : stamps) {
    const bool ofFirst = stamp >= firstEnd - 2.8 && stamp <= firstEnd + 0.3;
    const bool ofSecond = stamp >= secondStart - 0.3 && stamp <= secondStart + kPart;
    ASSERT_TRUE(ofFirst || ofSecond) << "the position at " << stamp - start << " s, the recordings at "
                                     << firstEnd - kPart - start << "-" << firstEnd - start << " s and from "
                                     << secondStart - start << " s";
    if (ofSecond && !inSecond) {
      inSecond = true;
      last = stamp;
    }
    EXPECT_FALSE(inSecond && !ofSecond) << "the position went back to " << stamp - start << " s of the first recording";
    EXPECT_GE(stamp, last - 0.05) << "the position stepped back from " << last - start << " s";
    last = std::max(last, stamp);
  }
  EXPECT_TRUE(inSecond) << "no position in the second recording";
  EXPECT_GE(last, secondStart + 1.5) << "the position's last report";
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
