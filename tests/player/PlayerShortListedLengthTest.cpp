// Sound files whose header tells a length far short of what they hold: a VBR MP3 without a Xing
// header, and raw ADTS AAC, whose length the demuxer estimates from the first frames' bit rate (loud
// at first, then silence at the encoder's lowest rate). The player plays on past the length listed:
// its position follows the sound there, the length it tells grows to what was played, and seeks and
// relative steps past the listed length land at their place.
//
// Judged by the sound's clock and the positions the player reported; every wait is bounded by the event
// it waits for, with room for a busy machine.

#include "tests/player/PlayerTestSupport.h"

using namespace player_test;
using namespace std::chrono_literals;
using testing_support::ClipSpec;

namespace {

constexpr double kLength = 40;  // seconds the file holds
constexpr double kLoudFor = 3;  // seconds of loud sound at its start, silence after

struct TShortListedCase {
  const char* Name;
  const char* File;
  ClipSpec (*Make)();
};

void PrintTo(const TShortListedCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

ClipSpec LoudThenSilent(const char* AFormat, const char* ACodec) {
  ClipSpec spec;
  spec.Format = AFormat;
  spec.HasVideo = false;
  spec.Duration = kLength;
  testing_support::AudioTrackSpec audio;
  audio.Codec = ACodec;
  audio.SampleRate = 44100;
  audio.Amplitude = 0.3;
  audio.Noise = 0.5;
  audio.LoudFor = kLoudFor;
  spec.Audio.push_back(audio);
  return spec;
}

// LAME's best VBR quality, no Xing header: the length is estimated from the first frame's bit rate.
ClipSpec VbrMp3WithoutXing() {
  ClipSpec spec = LoudThenSilent("mp3", "libmp3lame");
  spec.Audio[0].CodecOptions = {{"flags", "+qscale"}, {"global_quality", "0"}};
  spec.FormatOptions = {{"write_xing", "0"}};
  return spec;
}

ClipSpec RawAdtsAac() { return LoudThenSilent("adts", "aac"); }

const TShortListedCase kCases[] = {
    {"VbrMp3WithoutXing", "vbr.mp3", VbrMp3WithoutXing},
    {"RawAdtsAac", "raw.aac", RawAdtsAac},
};

class PlayerShortListedLengthTest : public ::testing::TestWithParam<TShortListedCase> {
protected:
  void SetUp() override {
    ASSERT_TRUE(LoadPlayerLibraries());
    FFile = ClipMadeOnce(GetParam().File, GetParam().Make);
    ASSERT_FALSE(FFile.empty());
    FEvents.Attach(FPlayer);
    FPlayer.TriggerEventInMainThread = false;
  }
  void TearDown() override { FPlayer.Stop(true); }

  // The positions reported from the AFrom-th on, in seconds.
  std::vector<double> PositionsFrom(std::size_t AFrom) {
    std::lock_guard<std::mutex> guard(FEvents.Lock);
    std::vector<double> positions;
    for (std::size_t i = AFrom; i < FEvents.Positions.size(); ++i) positions.push_back(static_cast<double>(FEvents.Positions[i]) / 1e6);
    return positions;
  }
  // Plays on until the sound's clock is ASeconds from the file's start: the positions reported
  // meanwhile follow it (none past it, none back), the last within a second of it, and the player's
  // length has grown to the last one.
  void ExpectFollowedTo(double ASeconds, const std::string& AStep) {
    SCOPED_TRACE(AStep);
    // Reports taken before the last step may still be on their way (they come in order): from the first
    // one beside the sound's clock on.
    ASSERT_TRUE(WaitUntil([&] { return std::fabs(FEvents.LastPosition() / 1e6 - SoundFromStart(FPlayer)) < 0.5; }, 10000ms))
        << "the last position " << FEvents.LastPosition() / 1e6 << " s, the sound's clock at " << SoundFromStart(FPlayer) << " s";
    const std::size_t from = FEvents.PositionCount();
    const double clockFrom = SoundFromStart(FPlayer);
    ASSERT_TRUE(WaitUntil([&] { return SoundFromStart(FPlayer) >= ASeconds; }, 15000ms))
        << "the sound's clock at " << SoundFromStart(FPlayer) << " s";
    Serve(100ms);  // the position of the clock's last reading on its way
    const std::vector<double> positions = PositionsFrom(from);
    ASSERT_FALSE(positions.empty()) << "no position reported; the sound's clock from " << clockFrom << " s to "
                                    << SoundFromStart(FPlayer) << " s, the last position " << FEvents.LastPosition() / 1e6
                                    << " s, the player's " << FPlayer.CurrentPTS() / 1e6 << " s";
    double last = positions.front();
    for (const double position : positions) {
      EXPECT_GE(position, last - 0.05) << "the position stepped back";
      EXPECT_GE(position, clockFrom - 0.5) << "a position behind the sound";
      EXPECT_LE(position, ASeconds + 0.5) << "a position ahead of the sound";
      last = std::max(last, position);
    }
    EXPECT_NEAR(last, ASeconds, 1.0) << "the position's last report";
    EXPECT_GE(static_cast<double>(FPlayer.Length()) / 1e6, last - 0.01) << "the player's length";
  }

  std::string FFile;
  EventRecorder FEvents;  // before the player, which calls it until it is gone
  TFFPlayer FPlayer;
};

// Sought to a second before the listed length: the play goes on past it; a step forward from there
// lands 8 s on, a seek to 10 s before the file's end lands there, and a step back lands 5 s back,
// each playing on from its place.
TEST_P(PlayerShortListedLengthTest, PositionFollowsThePlayPastTheListedLength) {
  ASSERT_TRUE(FPlayer.Open(FFile, 0, false)) << FPlayer.LastErrMsg();
  ASSERT_TRUE(WaitUntil([&] { return SoundFromStart(FPlayer) >= 0.3; }, 10000ms));
  const double listed = FEvents.DurationSeconds();
  ASSERT_GT(listed, 1.0);
  ASSERT_LT(listed, kLength / 2) << "the file's header is to tell a length far short of what it holds";
  ASSERT_TRUE(WaitingSeekEnds(FPlayer, listed - 1, 10000ms));
  ExpectFollowedTo(listed + 2, "played past the listed length");
  if (HasFatalFailure()) return;

  auto step = [&](double ADelta) {
    const double from = SoundFromStart(FPlayer);
    FPlayer.Seek(ADelta, TSeekFlags{}, true);
    const double landed = SoundFromStart(FPlayer);
    EXPECT_NEAR(landed, from + ADelta, 1.0) << "a step of " << ADelta << " s from " << from << " s";
    return landed;
  };
  double landed = step(8);
  ExpectFollowedTo(landed + 1.5, "after a step forward");
  if (HasFatalFailure()) return;

  const double place = kLength - 10;
  ASSERT_TRUE(WaitingSeekEnds(FPlayer, place, 10000ms));
  EXPECT_NEAR(SoundFromStart(FPlayer), place, 1.0) << "a seek to " << place << " s";
  ExpectFollowedTo(place + 1.5, "after a seek");
  if (HasFatalFailure()) return;

  landed = step(-5);
  ExpectFollowedTo(landed + 1.5, "after a step back");
  EXPECT_EQ(FEvents.StateCount(psEnd), 0) << "the play ended";
}

INSTANTIATE_TEST_SUITE_P(ListedLength, PlayerShortListedLengthTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TShortListedCase>& AInfo) { return AInfo.param.Name; });

}  // namespace
