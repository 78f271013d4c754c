// Recordings joined end to end, as a user's recorder and `cat` leave them in MPEG transport and program
// streams: at the join the time stamps of the pictures and of the sound jump together, forward (the
// second recording's clock 40 s or 1000 s on) or back (the second recording's clock behind the first's).
// A jump is no hole in the sound: the pictures and the sound play on across the join without waiting out
// the distance, and after a seek before the join nothing of the second recording is left out for its
// time alone (it lies wholly before the seek's place by its time stamps, within seconds of it). The
// position follows the file's time stamps and jumps with them; where the second recording is stamped
// before the file's start, it goes on from the first one's end in playing time. So too where the recordings differ at the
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
  // in the second, running on in each. A second recording stamped before the file's start goes on from
  // the first one's end in playing time.
  const double secondPosition = c.JumpBy >= 0 ? secondStart : firstEnd;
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
    const bool ofSecond = stamp >= secondPosition - 0.3 && stamp <= secondPosition + kPart;
    ASSERT_TRUE(ofFirst || ofSecond) << "the position at " << stamp - start << " s, the recordings at "
                                     << firstEnd - kPart - start << "-" << firstEnd - start << " s and from "
                                     << secondPosition - start << " s";
    if (ofSecond && !inSecond) {
      inSecond = true;
      last = stamp;
    }
    EXPECT_FALSE(inSecond && !ofSecond) << "the position went back to " << stamp - start << " s of the first recording";
    EXPECT_GE(stamp, last - 0.05) << "the position stepped back from " << last - start << " s";
    last = std::max(last, stamp);
  }
  EXPECT_TRUE(inSecond) << "no position in the second recording";
  EXPECT_GE(last, secondPosition + 1.5) << "the position's last report";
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

// Seeks in joined recordings: a place no recording covers (between the first recording's end and the
// second one's start by the time stamps) lands on the second recording's first picture and plays on
// from there; a place in the second recording lands there, also where the demuxer, or the search for
// the key frame stepping back from the place, lands in the first recording (AC-3, whose parser gives
// the first recording's last sound out after the second one's first picture); a relative step moves by
// its amount of playing time across the join, back and forth, also back across a join not read since
// the last seek; the position stays within the file's
// length and follows the pictures on both sides of the join, also where the second recording is stamped
// before the first one's start. H.264 with B-frames, as x264 writes it by default.
//
// Judged by the player's own record of the pictures it showed (their time stamps and the clock they
// followed) and by the position it reported.

// What a row does, in order: a waiting seek to a place (Value: seconds from the first recording's end,
// by its time stamps), a waiting relative step (Value: seconds of playing time), or play on until the
// sound's clock is a second into the second recording.
// PlayTo: play on until the sound's clock is at Value (seconds from the first recording's end).
enum class TJoinAction { SeekTo, StepBy, PlayIntoTheSecond, PlayTo };
struct TJoinStep {
  TJoinAction Action;
  double Value = 0;
};

struct TJoinSeekCase {
  JoinCase Join;
  std::vector<TJoinStep> Steps;
};

void PrintTo(const TJoinSeekCase& ACase, std::ostream* AOut) { *AOut << ACase.Join.Name; }

// Both recordings in an M2TS as a camera or the ffmpeg tool writes it: a key frame every 10 s (x264's
// default), and several sound frames to a PES packet (the muxer may hold the sound back up to 0.7 s), so
// that the demuxer gives the last of them out only once the next PES packet of the sound begins.
std::vector<ClipSpec> M2tsOnBothSides(const JoinCase& ACase) {
  std::vector<ClipSpec> parts = SameOnBothSides(ACase);
  for (ClipSpec& part : parts) {
    part.Video.GopSize = 250;
    part.FormatOptions = {{"mpegts_m2ts_mode", "1"}, {"max_delay", "700000"}};
  }
  return parts;
}

// Both recordings as the ffmpeg tool writes them by default: a key frame every 10 s (x264's default),
// so that each recording's one key frame is its first picture (the search for the key frame before a
// place in the second recording steps back across the join), and several sound frames to a PES packet
// (the muxer holds the sound back up to 0.7 s: the demuxer gives the first recording's last sound out
// only once the second one's sound begins, after its first pictures).
std::vector<ClipSpec> TenSecondKeys(const JoinCase& ACase) {
  std::vector<ClipSpec> parts = SameOnBothSides(ACase);
  for (ClipSpec& part : parts) {
    part.Video.GopSize = 250;
    part.Video.Width = 320;
    part.Video.Height = 240;
    part.FormatOptions = {{"max_delay", "700000"}};
  }
  return parts;
}
// The same with the second recording's sound starting 0.5 s after its pictures: the first recording's
// last sound comes out only after more of the second one's pictures.
std::vector<ClipSpec> TenSecondKeysSecondSoundLate(const JoinCase& ACase) {
  std::vector<ClipSpec> parts = TenSecondKeys(ACase);
  parts[1].AudioStart = 0.5;
  parts[1].AudioLength = kPart - 0.5;
  return parts;
}
// The same with AC-3 at 448 kbit/s, a broadcast's rate: the read-ahead holds some 6 s of it.
std::vector<ClipSpec> Ac3At448(const JoinCase& ACase) {
  std::vector<ClipSpec> parts = TenSecondKeys(ACase);
  for (ClipSpec& part : parts) part.Audio[0].BitRate = 448000;
  return parts;
}

const TJoinSeekCase kJoinSeeks[] = {
    {{"TsBetweenTheRecordings", "mpegts", "gap.ts", "libx264", "aac", 40, SameOnBothSides},
     {{TJoinAction::SeekTo, 20}}},
    {{"TsAacSecondSoundLateBetweenTheRecordings", "mpegts", "gap-aac-late.ts", "libx264", "aac", 80, TenSecondKeysSecondSoundLate},
     {{TJoinAction::SeekTo, 50}}},
    {{"MpgBetweenTheRecordings", "mpeg", "gap.mpg", "libx264", "mp2", 40, SameOnBothSides},
     {{TJoinAction::SeekTo, 20}}},
    // AC-3, whose parser gives the first recording's last sound out after the second one's first
    // pictures, once the search for the key frame has ended.
    {{"TsAc3SecondSoundLateBetweenTheRecordings", "mpegts", "gap-ac3-late.ts", "libx264", "ac3", 80, TenSecondKeysSecondSoundLate},
     {{TJoinAction::SeekTo, 50}}},
    // Steps forward across the join: once the reading has crossed it (but not reached the step's
    // place), and before the reading has come to it.
    {{"TsAc3At448StepOnAcrossTheReadJoin", "mpegts", "step-ac3.ts", "libx264", "ac3", 40, Ac3At448},
     {{TJoinAction::SeekTo, -4}, {TJoinAction::PlayTo, -2}, {TJoinAction::StepBy, 7}}},
    {{"TsAc3At448StepOnAcrossAJoinNotRead", "mpegts", "step-ac3-ahead.ts", "libx264", "ac3", 40, Ac3At448},
     {{TJoinAction::SeekTo, -7.5}, {TJoinAction::StepBy, 9}}},
    // 2 s into the second recording, whose one key frame is its first picture: the search for the key
    // frame steps back into the first recording.
    {{"M2tsAc3InTheSecondsFirstKeyInterval", "mpegts", "ac3.m2ts", "libx264", "ac3", 1000, M2tsOnBothSides},
     {{TJoinAction::SeekTo, 1002}}},
    {{"TsStepBackAndForth", "mpegts", "steps.ts", "libx264", "mp2", 40, SameOnBothSides},
     {{TJoinAction::SeekTo, -1.5}, {TJoinAction::PlayIntoTheSecond}, {TJoinAction::StepBy, -3}, {TJoinAction::StepBy, 3}}},
    // Sought into the second recording: the step back crosses a join that was not read since.
    {{"TsStepBackBeforeTheSeek", "mpegts", "back-steps.ts", "libx264", "aac", 40, SameOnBothSides},
     {{TJoinAction::SeekTo, 40}, {TJoinAction::PlayIntoTheSecond}, {TJoinAction::StepBy, -4}}},
    // The position's bounds: a step back past the file's start lands at its start, the position at 0.
    {{"TsStepBackPastTheStart", "mpegts", "before-start.ts", "libx264", "mp2", 40, SameOnBothSides},
     {{TJoinAction::SeekTo, -7}, {TJoinAction::StepBy, -5}}},
    {{"TsBackBelowTheFirstsStart", "mpegts", "back.ts", "libx264", "mp2", -1},
     {{TJoinAction::SeekTo, -1.5}, {TJoinAction::PlayIntoTheSecond}, {TJoinAction::StepBy, -5}}},
    // H.264 with B-frames in MPEG program streams, whose key frames may come without a time stamp: sought
    // into the second recording, then back into the first; stepped back across the join; sought in one
    // recording.
    {{"MpgH264SeekBackIntoTheFirst", "mpeg", "back-h264.mpg", "libx264", "mp2", 40, SameOnBothSides},
     {{TJoinAction::SeekTo, 42}, {TJoinAction::SeekTo, -4}}},
    {{"MpgH264StepBackIntoTheFirst", "mpeg", "step-h264.mpg", "libx264", "mp2", 40, SameOnBothSides},
     {{TJoinAction::SeekTo, -1.5}, {TJoinAction::PlayIntoTheSecond}, {TJoinAction::StepBy, -4}}},
    {{"MpgH264OneRecording", "mpeg", "one-h264.mpg", "libx264", "mp2", 0},
     {{TJoinAction::SeekTo, -4}}},
    // A step forward across the join onto a key frame that comes without a time stamp.
    {{"MpgH264StepOnAcrossTheJoin", "mpeg", "step-on-h264.mpg", "libx264", "mp2", 40, TenSecondKeys},
     {{TJoinAction::SeekTo, -3}, {TJoinAction::StepBy, 5}}},
};

class PlayerJoinSeekTest : public ::testing::TestWithParam<TJoinSeekCase> {
protected:
  void SetUp() override {
    ASSERT_TRUE(LoadPlayerLibraries());
    FFile = MakeJoined(GetParam().Join);
    ASSERT_FALSE(FFile.empty());
    FEvents.Attach(FPlayer);
    FPlayer.TriggerEventInMainThread = false;
  }
  void TearDown() override { FPlayer.Stop(true); }

  // The recordings' time stamps (seconds), known once the file is open.
  void Measure() {
    FStart = StartSeconds(FPlayer);
    FFirstEnd = FStart + kPart;
    const double jumpBy = GetParam().Join.JumpBy;
    FSecondStart = jumpBy >= 0 ? FFirstEnd + jumpBy : FStart - kBackBy;
  }
  bool InSecond(double AStamp) const { return AStamp >= FSecondStart - 0.5 && AStamp < FSecondStart + kPart + 0.5; }
  // Seconds of playing time from the file's start to the time stamp AStamp, and back.
  double PlayingTimeOf(double AStamp) const { return InSecond(AStamp) ? kPart + AStamp - FSecondStart : AStamp - FStart; }
  double StampOfPlayingTime(double ATime) const { return ATime < kPart ? FStart + ATime : FSecondStart + ATime - kPart; }
  // The position the player tells for AStamp: its time stamp from the file's start, or its playing time
  // where the second recording is stamped before the file's start.
  double PositionOf(double AStamp) const {
    return GetParam().Join.JumpBy < 0 && InSecond(AStamp) ? PlayingTimeOf(AStamp) : AStamp - FStart;
  }
  // The positions reported from the AFrom-th on, in seconds.
  std::vector<double> PositionsFrom(std::size_t AFrom) {
    std::lock_guard<std::mutex> guard(FEvents.Lock);
    std::vector<double> positions;
    for (std::size_t i = AFrom; i < FEvents.Positions.size(); ++i) positions.push_back(static_cast<double>(FEvents.Positions[i]) / 1e6);
    return positions;
  }
  // Runs ASeek, a waiting seek, on a thread of its own, serving the main thread's queue meanwhile.
  ::testing::AssertionResult SeekAndWait(const std::function<void()>& ASeek) {
    std::atomic<bool> returned{false};
    std::thread seeker([&] {
      ASeek();
      returned = true;
    });
    const bool ended = WaitUntil([&] { return returned.load(); }, 10000ms);
    if (!ended) FPlayer.Stop(true);
    seeker.join();
    return ended ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "the seek did not end";
  }
  // After a seek that is to land on the picture of the time stamp AStamp: the player shows it first,
  // then plays on from it for more than a second in step with the clock it follows, showing nothing of
  // another place, and its position runs on from there within the file's length.
  void ExpectLandedAt(double AStamp, const std::string& AStep) {
    SCOPED_TRACE(AStep + ", to land at " + std::to_string(AStamp - FStart) + " s");
    const double seekEnded = WallClock();
    Serve(150ms);  // a position taken before the seek may still be on its way
    const std::size_t positionsFrom = FEvents.PositionCount();
    auto shownSince = [&] {
      std::vector<TShownPicture::TShownEntry> shown;
      for (const TShownPicture::TShownEntry& entry : ShownLog(FPlayer))
        if (entry.At >= seekEnded) shown.push_back(entry);
      return shown;
    };
    const bool playedOn = WaitUntil([&] {
      for (const TShownPicture::TShownEntry& entry : shownSince())
        if (entry.PTS >= AStamp + 1.2) return true;
      return false;
    }, 10000ms);
    const std::vector<TShownPicture::TShownEntry> shown = shownSince();
    ASSERT_FALSE(shown.empty()) << "no picture shown after the seek; the sound's clock at "
                                << SoundClock(FPlayer) - FStart << " s, " << FEvents.StateCount(psEnd) << " ends";
    EXPECT_NEAR(shown.front().PTS - FStart, AStamp - FStart, 0.5) << "the first picture shown";
    EXPECT_TRUE(playedOn) << "the last picture shown at " << shown.back().PTS - FStart << " s, the sound's clock at "
                          << SoundClock(FPlayer) - FStart << " s";
    int outOfStep = 0, elsewhere = 0;
    for (const TShownPicture::TShownEntry& entry : shown) {
      if (std::fabs(entry.PTS - entry.Clock) > 0.3) ++outOfStep;
      if (entry.PTS < AStamp - 0.5 || entry.PTS > AStamp + 2.0) ++elsewhere;
    }
    EXPECT_EQ(outOfStep, 0) << "pictures out of step with the clock, of " << shown.size();
    EXPECT_EQ(elsewhere, 0) << "pictures of another place, of " << shown.size();
    const std::vector<double> positions = PositionsFrom(positionsFrom);
    ASSERT_FALSE(positions.empty()) << "no position reported";
    const double expected = PositionOf(AStamp);
    const double length = FEvents.DurationSeconds();
    int elsewhereToo = 0, outside = 0;
    for (const double position : positions) {
      if (position < expected - 0.5 || position > expected + 2.5) ++elsewhereToo;
      if (position < 0 || (length > 0 && position > length)) ++outside;
    }
    EXPECT_EQ(elsewhereToo, 0) << "positions elsewhere, of " << positions.size() << " from " << positions.front() << " s";
    EXPECT_EQ(outside, 0) << "positions outside the file's " << length << " s, of " << positions.size();
    EXPECT_GE(positions.back(), expected + 0.8) << "the position's last report";
  }
  // Plays on until the sound's clock is a second into the second recording: the position runs on across
  // the join within the file's length.
  void PlayIntoTheSecond() {
    const std::size_t positionsFrom = FEvents.PositionCount();
    ASSERT_TRUE(WaitUntil([&] {
      const double sound = SoundClock(FPlayer);
      return InSecond(sound) && sound >= FSecondStart + 1 && sound < FSecondStart + 3;
    }, 15000ms)) << "the sound's clock at " << SoundClock(FPlayer) - FStart << " s";
    const double length = FEvents.DurationSeconds();
    double last = -1;
    int wrong = 0;
    std::ostringstream firstWrong;
    for (const double position : PositionsFrom(positionsFrom)) {
      const bool outside = position < 0 || (length > 0 && position > length);
      if ((outside || position < last - 0.05) && wrong++ == 0)
        firstWrong << "the position at " << position << " s after " << last << " s, the file's length " << length << " s";
      last = std::max(last, position);
    }
    EXPECT_EQ(wrong, 0) << "positions outside the file or back; " << firstWrong.str();
    if (last >= 0) {
      EXPECT_GE(last, PositionOf(FSecondStart + 0.8)) << "the position's last report";
    }
  }

  std::string FFile;
  EventRecorder FEvents;  // before the player, which calls it until it is gone
  TFFPlayer FPlayer;
  double FStart = 0, FFirstEnd = 0, FSecondStart = 0;
};

TEST_P(PlayerJoinSeekTest, LandsWhereThePlaceIs) {
  ASSERT_TRUE(FPlayer.Open(FFile, 0, false)) << FPlayer.LastErrMsg();
  ASSERT_TRUE(WaitUntil([&] { return SoundFromStart(FPlayer) >= 0.3 && !ShownLog(FPlayer).empty(); }, 10000ms));
  Measure();
  for (const TJoinStep& step : GetParam().Steps) {
    switch (step.Action) {
      case TJoinAction::SeekTo: {
        const double place = FFirstEnd + step.Value;
        const bool between = GetParam().Join.JumpBy >= 0 && place > FFirstEnd && place < FSecondStart;
        ASSERT_TRUE(WaitingSeekEnds(FPlayer, place - FStart, 10000ms));
        ExpectLandedAt(between ? FSecondStart : place, "a seek to " + std::to_string(place - FStart) + " s");
        break;
      }
      case TJoinAction::StepBy: {
        const double from = SoundClock(FPlayer);
        ASSERT_TRUE(SeekAndWait([&] { FPlayer.Seek(step.Value, TSeekFlags{}, true); }));
        ExpectLandedAt(StampOfPlayingTime(std::max(0.0, PlayingTimeOf(from) + step.Value)),
                       "a step of " + std::to_string(step.Value) + " s from " + std::to_string(from - FStart) + " s");
        break;
      }
      case TJoinAction::PlayIntoTheSecond:
        PlayIntoTheSecond();
        break;
      case TJoinAction::PlayTo:
        ASSERT_TRUE(WaitUntil([&] { return SoundClock(FPlayer) >= FFirstEnd + step.Value; }, 15000ms))
            << "the sound's clock at " << SoundClock(FPlayer) - FStart << " s";
        break;
    }
    if (HasFatalFailure()) return;
  }
  EXPECT_EQ(FEvents.StateCount(psEnd), 0) << "the play ended";
}

INSTANTIATE_TEST_SUITE_P(Joins, PlayerJoinSeekTest, ::testing::ValuesIn(kJoinSeeks),
                         [](const ::testing::TestParamInfo<TJoinSeekCase>& AInfo) { return AInfo.param.Join.Name; });

}  // namespace
