// Files whose one sound track has a hole: seconds with no sound packet at all while the pictures go
// on, as a recording with a drop-out leaves them. The hole plays as silence at the pictures' pace, in
// every container the panel plays: the sound's clock (and the position with it) runs on through the
// hole as the wall clock does, the hole's pictures come up in step with it, and the sound after the hole
// comes at its time; played into the hole from before it, and after a seek into the hole (the clock
// jumped over the hole when the sound before it ended, and the hole's pictures were then dropped to
// catch up). So does a hole in sound alone in a container whose time stamps cannot jump (Matroska
// audio), and one too short for a jump (10 s or less) in one whose time stamps may jump (MPEG-TS):
// nothing there is a jump of the time stamps, and the conversions keep it as silence too.
//
// Judged by the run of the sound's clock (the clock the pictures follow) against the wall clock,
// sampled every few milliseconds, and by the player's record of what it showed when; every wait is
// bounded by the events it waits for, with room for a busy machine (SDL's dummy device runs a few per
// cent slow there).
#include <algorithm>

#include "tests/player/PlayerTestSupport.h"

using namespace player_test;
using namespace std::chrono_literals;
using testing_support::ClipSpec;

namespace {

struct HoleCase {
  const char* Name;
  const char* Format;
  const char* File;
  const char* Pictures;  // nullptr: sound alone
  const char* Sound;
  int SampleRate = 44100;
  double HoleFrom = 10;     // seconds
  double HoleLength = 4;    // seconds
};

void PrintTo(const HoleCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

const HoleCase kCases[] = {
    {"Mp4", "mp4", "hole.mp4", "libx264", "aac"},
    {"Mov", "mov", "hole.mov", "libx264", "aac"},
    {"Mkv", "matroska", "hole.mkv", "libx264", "aac"},
    // Longer than the streams interleave: the reading passes the hole's end well after the sound's.
    {"MkvLongHole", "matroska", "longhole.mkv", "libx264", "aac", 44100, 10, 12},
    {"Flv", "flv", "hole.flv", "libx264", "libmp3lame"},
    {"Ts", "mpegts", "hole.ts", "libx264", "mp2"},
    {"Mpg", "mpeg", "hole.mpg", "mpeg2video", "mp2"},
    {"Wmv", "asf", "hole.wmv", "wmv2", "wmav2"},
    {"Ogv", "ogg", "hole.ogv", "libtheora", "libvorbis"},
    {"WebM", "webm", "hole.webm", "libvpx", "libopus", 48000},
    {"MkaSoundAlone", "matroska", "hole.mka", nullptr, "libvorbis"},
    // Time stamps that may jump, but forward by less than a jump's threshold (10 s).
    {"TsSoundAlone", "mpegts", "soundhole.ts", nullptr, "mp2", 48000},
};

// Numbered pictures at 25 a second (a key frame every second) for HoleFrom + HoleLength + 6 seconds, a
// tone beside them with the hole left out; or the tone alone.
ClipSpec WithAHole(const HoleCase& ACase) {
  const double seconds = ACase.HoleFrom + ACase.HoleLength + 6;
  ClipSpec spec = NumberedClip(ACase.Format, ACase.Pictures != nullptr ? ACase.Pictures : "", ACase.Sound,
                               ACase.SampleRate, static_cast<int>(std::lround(seconds * 25)), 25);
  if (ACase.Pictures == nullptr) {
    spec.HasVideo = false;
    spec.FrameCount = 0;
    spec.Duration = seconds;
  }
  spec.Audio[0].Channels = 1;
  spec.AudioHoleAt = ACase.HoleFrom;
  spec.AudioHoleLength = ACase.HoleLength;
  return spec;
}

class PlayerSoundHoleTest : public ::testing::TestWithParam<HoleCase> {
protected:
  void SetUp() override {
    ASSERT_TRUE(LoadPlayerLibraries());
    const HoleCase& c = GetParam();
    FFile = ClipMadeOnce(c.File, [&c] { return WithAHole(c); });
    ASSERT_FALSE(FFile.empty());
    FEvents.Attach(FPlayer);
    FPlayer.TriggerEventInMainThread = false;
  }
  void TearDown() override { FPlayer.Stop(true); }

  double Sound() { return SoundFromStart(FPlayer); }

  // Seeks (playing) to AFrom and follows the sound's clock until it reaches AUntil: it must run there at
  // the wall clock's pace, with no jump, the position beside it, and the pictures shown on the way must
  // be those of the clock.
  void PlaysAtThePicturesPace(double AFrom, double AUntil) {
    SCOPED_TRACE(::testing::Message() << "from " << AFrom << " s to " << AUntil << " s");
    FPlayer.Seek(static_cast<std::int64_t>(std::llround(AFrom * 1e6)), TSeekFlags{}, false);
    // The clock leaves the place: from here on it is timed against the wall clock.
    ASSERT_TRUE(WaitUntil([&] { return Sound() >= AFrom + 0.2 && Sound() < AFrom + 2; }, 10000ms))
        << "the sound's clock at " << Sound() << " after the seek";
    const double runFrom = Sound(), runAt = WallClock();
    double last = runFrom, largestStep = 0, largestGap = 0;
    ASSERT_TRUE(WaitUntil([&] {
      const double now = Sound();
      largestStep = std::max(largestStep, now - last);
      last = now;
      largestGap = std::max(largestGap, std::fabs(static_cast<double>(FPlayer.CurrentPTS()) / 1e6 - now));
      return now >= AUntil;
    }, std::chrono::milliseconds(static_cast<int>((AUntil - AFrom) * 2000) + 10000)))
        << "the sound's clock at " << Sound();
    const double ran = Sound() - runFrom, took = WallClock() - runAt;
    // A jump over the hole takes seconds of the file in no time; a busy machine's slow device, longer.
    EXPECT_GT(took, ran * 0.9) << "the sound's clock ran " << ran << " s in " << took << " s";
    EXPECT_LT(took, ran * 1.3 + 1.0) << "the sound's clock ran " << ran << " s in " << took << " s";
    EXPECT_LT(largestStep, 0.5) << "the sound's clock jumped";
    EXPECT_LT(largestGap, 0.5) << "the position left the sound's clock";
    const HoleCase& c = GetParam();
    if (c.Pictures == nullptr) return;
    // By the player's record, every picture since the clock left the place came up at the clock's time,
    // and the hole's pictures came up (a few may be skipped on a busy machine).
    const double start = StartSeconds(FPlayer);
    int inTheHole = 0;
    for (const TShownPicture::TShownEntry& entry : ShownLog(FPlayer)) {
      if (entry.At < runAt) continue;
      EXPECT_NEAR(entry.PTS, entry.Clock, 0.3) << "picture at " << entry.PTS - start << " s";
      const double time = entry.PTS - start;
      if (time >= std::max(c.HoleFrom, runFrom) && time < c.HoleFrom + c.HoleLength) ++inTheHole;
    }
    const double holeRun = c.HoleFrom + c.HoleLength - std::max(c.HoleFrom, runFrom);
    EXPECT_GE(inTheHole, static_cast<int>(holeRun * 25 / 2)) << "pictures of the hole shown";
  }

  std::string FFile;
  EventRecorder FEvents;  // before the player, which calls it until it is gone
  TFFPlayer FPlayer;
};

// From two seconds before the hole to two seconds after it, and from a seek into the hole's middle.
TEST_P(PlayerSoundHoleTest, TheHolePlaysAsSilenceAtThePicturesPace) {
  const HoleCase& c = GetParam();
  ASSERT_TRUE(FPlayer.Open(FFile, 0, false)) << FPlayer.LastErrMsg();
  ASSERT_TRUE(WaitUntil([&] { return Sound() >= 0.5 && (c.Pictures == nullptr || ShownNumber(FPlayer) >= 0); }, 10000ms))
      << Sound();
  PlaysAtThePicturesPace(c.HoleFrom - 2, c.HoleFrom + c.HoleLength + 2);
  PlaysAtThePicturesPace(c.HoleFrom + c.HoleLength / 2, c.HoleFrom + c.HoleLength + 1);
}

INSTANTIATE_TEST_SUITE_P(Files, PlayerSoundHoleTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HoleCase>& AInfo) { return AInfo.param.Name; });

}  // namespace
