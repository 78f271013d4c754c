// Files whose pictures and sound part ways further than the player reads ahead or waits: pictures that
// end minutes before the sound, sound that starts long after the pictures, pictures decoded slower than
// they play, slides seconds apart stepped through and played to the end, a cover played without a sound
// device, and a file paused at its end.
//
// Judged by the sound's clock (SDL's dummy sound device), the player's position and its own record of
// what it showed when; every wait is bounded by the events it waits for, with room for a busy machine.
#include <algorithm>
#include <atomic>
#include <optional>
#include <sstream>
#include <thread>

#include "tests/player/PlayerTestSupport.h"

using namespace player_test;
using namespace std::chrono_literals;
using testing_support::ClipSpec;
using testing_support::TempDir;

namespace {

// Numbered pictures at 25 a second (a key frame every 12) from 0 for APictures seconds in Matroska; a
// tone from ASoundFrom for ASoundLength seconds.
ClipSpec PicturesAndSound(const std::string& AVideo, const std::string& AAudio, double APictures, double ASoundFrom,
                          double ASoundLength) {
  return Spans("matroska", AVideo, AAudio, 0, APictures, ASoundFrom, ASoundLength);
}

class PlayerApartTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(LoadPlayerLibraries());
    FEvents.Attach(FPlayer);
    FPlayer.TriggerEventInMainThread = false;
  }
  void TearDown() override {
    FPlayer.Stop(true);
    FSlowDecoding.reset();  // once no engine thread is left
  }

  std::string Make(const std::string& AName, const ClipSpec& ASpec) {
    return testing_support::MakeClipOrFail(FDir, AName, ASpec);
  }
  // The position and the sound's clock, in seconds from the file's start (an MPEG program stream's
  // times start later by its muxer's delay).
  double Position() { return static_cast<double>(FPlayer.CurrentPTS()) / 1e6; }
  double Sound() { return SoundFromStart(FPlayer); }
  void SeekTo(double ASeconds, bool AWait = false) {
    FPlayer.Seek(static_cast<std::int64_t>(std::llround(ASeconds * 1e6)), TSeekFlags{}, AWait);
  }
  // Installs the frame hook that holds pictures up (FHoldFrom); before the open.
  void HoldPicturesUp() {
    FPlayer.Hook = true;
    FPlayer.OnHook = [this](TCustomPlayer*, TBitmap*, std::int64_t APTS) {
      const std::int64_t from = FHoldFrom;
      if (from >= 0 && APTS >= from) std::this_thread::sleep_for(300ms);
    };
  }
  // The pictures the player put on the panel at or after AFrom (WallClock), by its record.
  std::vector<TShownPicture::TShownEntry> ShownSince(double AFrom) {
    std::vector<TShownPicture::TShownEntry> shown;
    for (const TShownPicture::TShownEntry& entry : ShownLog(FPlayer))
      if (entry.At >= AFrom) shown.push_back(entry);
    return shown;
  }

  TempDir FDir;
  std::optional<TSlowVideoDecoding> FSlowDecoding;
  // Pictures at or after this time (microseconds; -1: none) are held up 300 ms on their way to the
  // screen, as a large picture is held up in its decoder (HoldPicturesUp).
  std::atomic<std::int64_t> FHoldFrom{-1};
  EventRecorder FEvents;  // before the player, which calls it until it is gone
  TFFPlayer FPlayer;
};

// ---- pictures that end minutes before the sound ---------------------------------------------------

// 5 s of H.264 pictures (125, numbered 0 to 124) and 300 s of PCM sound: after a seek to 150 s far
// more sound lies after the place than the read-ahead holds, so reading does not reach the input's end
// for minutes. A seek there shows the last picture at once, playing or paused (the panel kept the
// picture from before the seek, and a waiting paused seek never returned), and the position is the
// place, running on with the sound once playing. Also with the pictures from 3 s on written at the
// file's end, after all the sound (as FFmpeg's command line leaves an encoder's last pictures): the seek
// lands at their last key frame there, and the sound then plays from the place (it stood at the place
// for good: the reading had met the input's end). Also with one key frame and those pictures written
// after 100 s of sound, before the place: they are read for it from the key frame on.
struct EndEarlyCase {
  const char* Name;
  bool Paused;
  bool WrittenLast;
  double WrittenAt = -1;  // seconds of sound before those pictures; < 0: all of it
};

void PrintTo(const EndEarlyCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

class PlayerPicturesEndEarlyTest : public PlayerApartTest, public ::testing::WithParamInterface<EndEarlyCase> {};

TEST_P(PlayerPicturesEndEarlyTest, ASeekPastThePicturesShowsTheLastPictureAtOnce) {
  const bool paused = GetParam().Paused;
  ClipSpec spec = PicturesAndSound("libx264", "pcm_s16le", 5, 0, 300);
  if (GetParam().WrittenLast) spec.Video.WrittenLastFrom = 3.0;
  spec.Video.WrittenLateAt = GetParam().WrittenAt;
  if (GetParam().WrittenAt >= 0) spec.Video.GopSize = 250;
  const std::string file = Make("long.mkv", spec);
  ASSERT_FALSE(file.empty());
  constexpr int kLast = 124;
  constexpr double kPlace = 150;
  if (paused) {
    ASSERT_TRUE(OpenPausedAndWait(FPlayer, FEvents, file));
    ASSERT_TRUE(WaitUntil([&] { return ShownNumber(FPlayer) == 0; }, 5000ms)) << ShownNumber(FPlayer);
    ASSERT_TRUE(WaitingSeekEnds(FPlayer, kPlace, 10000ms)) << "the paused seek did not end";
    EXPECT_TRUE(WaitUntil([&] { return ShownNumber(FPlayer) == kLast; }, 1000ms))
        << "the panel shows picture " << ShownNumber(FPlayer) << " once the seek ended";
    Serve(300ms);
    EXPECT_TRUE(FPlayer.Paused());
    EXPECT_NEAR(Position(), kPlace, 0.05);
    EXPECT_NEAR(Sound(), kPlace, 0.05);
    EXPECT_EQ(ShownNumber(FPlayer), kLast);
    FPlayer.Resume();
  } else {
    ASSERT_TRUE(FPlayer.Open(file, 0, false)) << FPlayer.LastErrMsg();
    ASSERT_TRUE(WaitUntil([&] { return Sound() >= 1.0 && ShownNumber(FPlayer) >= 0; }, 10000ms)) << Sound();
    const double seekAt = WallClock();
    SeekTo(kPlace);
    ASSERT_TRUE(WaitUntil([&] { return ShownNumber(FPlayer) == kLast; }, 3000ms))
        << "the panel shows picture " << ShownNumber(FPlayer) << " after a seek past the pictures' end";
    const std::vector<TShownPicture::TShownEntry> shown = ShownSince(seekAt);
    ASSERT_FALSE(shown.empty());
    EXPECT_NEAR(shown.back().PTS, kLast * 0.04, 0.001);
  }
  // Playing from the place: the sound and the position run on from it, the last picture stays.
  ASSERT_TRUE(WaitUntil([&] { return Sound() >= kPlace + 1.0; }, 5000ms)) << "the sound's clock at " << Sound();
  EXPECT_LE(Sound(), kPlace + 2.5);
  EXPECT_TRUE(NextPositionIsTheSounds(FPlayer, 0.2));
  EXPECT_EQ(ShownNumber(FPlayer), kLast);
}

INSTANTIATE_TEST_SUITE_P(Files, PlayerPicturesEndEarlyTest,
                         ::testing::Values(EndEarlyCase{"Playing", false, false}, EndEarlyCase{"Paused", true, false},
                                           EndEarlyCase{"PlayingLastPicturesAtTheEnd", false, true},
                                           EndEarlyCase{"PausedLastPicturesAtTheEnd", true, true},
                                           EndEarlyCase{"PlayingLastPicturesBeforeThePlace", false, true, 100},
                                           EndEarlyCase{"PausedLastPicturesBeforeThePlace", true, true, 100}),
                         [](const ::testing::TestParamInfo<EndEarlyCase>& AInfo) { return AInfo.param.Name; });

// 5 s of H.264 pictures with one key frame, at the start, and half an hour of sound, as a short video
// muxed with a long song gives, in MP4 and in Matroska: a seek to 1790 s lands every stream at that key
// frame, half an hour of sound before the place. The sound and the position play on from the place at
// once, after a seek while playing and after a paused seek and a play, and the last picture is on the
// panel (the sound stood at the place for seconds while the half hour before it was dropped, a bounded
// share per sound callback).
struct FarPlaceCase {
  const char* Name;
  const char* Format;
  const char* File;
  bool Paused;
};

void PrintTo(const FarPlaceCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

class PlayerFarPastThePicturesTest : public PlayerApartTest, public ::testing::WithParamInterface<FarPlaceCase> {};

TEST_P(PlayerFarPastThePicturesTest, TheSoundPlaysOnFromTheSeeksPlaceAtOnce) {
  constexpr double kSound = 1800, kPlace = 1790;
  constexpr int kLast = 124;
  ClipSpec spec = Spans(GetParam().Format, "libx264", "mp2", 0, 5, 0, kSound);
  spec.Video.GopSize = 1000;
  spec.Audio[0].SampleRate = 22050;  // quick to make: half an hour of mono MP2 at 32 kbit/s
  spec.Audio[0].Channels = 1;
  spec.Audio[0].BitRate = 32000;
  const std::string file = Make(GetParam().File, spec);
  ASSERT_FALSE(file.empty());
  double playFrom = 0;  // WallClock when the sound is to play from the place
  if (GetParam().Paused) {
    ASSERT_TRUE(OpenPausedAndWait(FPlayer, FEvents, file));
    ASSERT_TRUE(WaitingSeekEnds(FPlayer, kPlace, 20000ms)) << "the paused seek did not end";
    EXPECT_TRUE(WaitUntil([&] { return ShownNumber(FPlayer) == kLast; }, 3000ms))
        << "the panel shows picture " << ShownNumber(FPlayer) << " after the paused seek";
    EXPECT_NEAR(Position(), kPlace, 0.05);
    EXPECT_NEAR(Sound(), kPlace, 0.05);
    playFrom = WallClock();
    FPlayer.Resume();
  } else {
    ASSERT_TRUE(FPlayer.Open(file, 0, false)) << FPlayer.LastErrMsg();
    ASSERT_TRUE(WaitUntil([&] { return Sound() >= 1.0 && ShownNumber(FPlayer) >= 0; }, 10000ms)) << Sound();
    playFrom = WallClock();
    SeekTo(kPlace);
  }
  // The sound's clock runs from the place as the device plays: by the time it is a second on, little
  // more than a second has passed (SDL's dummy device runs a few per cent slow on a busy machine).
  ASSERT_TRUE(WaitUntil([&] { return Sound() >= kPlace + 1.0; }, 30000ms)) << "the sound's clock at " << Sound();
  const double stood = WallClock() - playFrom - (Sound() - kPlace);
  EXPECT_LT(stood, 1.5) << "the sound stood at the place for " << stood << " s";
  EXPECT_LE(Sound(), kPlace + 2.0);
  EXPECT_TRUE(WaitUntil([&] { return ShownNumber(FPlayer) == kLast; }, 3000ms))
      << "the panel shows picture " << ShownNumber(FPlayer);
  EXPECT_TRUE(NextPositionIsTheSounds(FPlayer, 0.2));
}

INSTANTIATE_TEST_SUITE_P(Files, PlayerFarPastThePicturesTest,
                         ::testing::Values(FarPlaceCase{"Mp4Playing", "mp4", "far.mp4", false},
                                           FarPlaceCase{"Mp4Paused", "mp4", "far.mp4", true},
                                           FarPlaceCase{"MkvPlaying", "matroska", "far.mkv", false},
                                           FarPlaceCase{"MkvPaused", "matroska", "far.mkv", true}),
                         [](const ::testing::TestParamInfo<FarPlaceCase>& AInfo) { return AInfo.param.Name; });

// The same in FLV, which tells no span of its pictures: the seek on the pictures' stream searches on
// for a key frame after the place and lands at the input's end. The sound plays on from the place (it
// stood there for good, the position with it).
TEST_F(PlayerApartTest, FlvASeekPastThePicturesPlaysTheSoundFromThePlace) {
  ClipSpec spec = Spans("flv", "libx264", "libmp3lame", 0, 5, 0, 300);
  spec.Video.GopSize = 1000;
  spec.Audio[0].SampleRate = 22050;
  spec.Audio[0].Channels = 1;
  const std::string file = Make("far.flv", spec);
  ASSERT_FALSE(file.empty());
  constexpr double kPlace = 250;
  ASSERT_TRUE(FPlayer.Open(file, 0, false)) << FPlayer.LastErrMsg();
  ASSERT_TRUE(WaitUntil([&] { return Sound() >= 1.0 && ShownNumber(FPlayer) >= 0; }, 10000ms)) << Sound();
  SeekTo(kPlace);
  EXPECT_TRUE(WaitUntil([&] { return Sound() >= kPlace + 1.0; }, 10000ms)) << "the sound's clock at " << Sound();
  EXPECT_LE(Sound(), kPlace + 3.0);
  EXPECT_TRUE(NextPositionIsTheSounds(FPlayer, 0.2));
}

// 5 s of H.264 pictures with one key frame, those from 3 s on written at the file's end after 40 s of
// PCM sound, as FFmpeg's command line leaves a short video with a longer sound: the whole file fits in
// the read-ahead, so the reading reaches those pictures long before they are due. Played from the start
// every picture comes up to the last one, and a seek past the pictures shows the last one (the end of
// the pictures was taken from the sound read 10 s past them, before the pictures at the file's end were
// read: the panel stood at the picture of 2.96 s for the rest of the file).
TEST_F(PlayerApartTest, LastPicturesWrittenAtTheEndOfAFileTheReadAheadHoldsAreShown) {
  ClipSpec spec = PicturesAndSound("libx264", "pcm_s16le", 5, 0, 40);
  spec.Video.GopSize = 250;
  spec.Video.WrittenLastFrom = 3.0;
  const std::string file = Make("lastatend.mkv", spec);
  ASSERT_FALSE(file.empty());
  constexpr int kLast = 124;
  ASSERT_TRUE(FPlayer.Open(file, 0, false)) << FPlayer.LastErrMsg();
  const bool reachedLast = WaitUntil([&] { return ShownNumber(FPlayer) == kLast || Sound() >= 8.0; }, 30000ms);
  ASSERT_TRUE(reachedLast) << "the sound's clock at " << Sound();
  EXPECT_EQ(ShownNumber(FPlayer), kLast) << "when the sound's clock came to " << Sound();
  // The pictures written at the end came up as they fell due (a few may be skipped on a busy machine).
  const std::vector<TShownPicture::TShownEntry> shown = ShownSince(0);
  const auto fromTheEnd = std::count_if(shown.begin(), shown.end(),
                                        [](const TShownPicture::TShownEntry& AEntry) { return AEntry.PTS >= 3.0; });
  EXPECT_GE(fromTheEnd, 25) << "of the 50 pictures written at the file's end";

  // Back before the pictures at the end, then past the pictures' end.
  SeekTo(1.0);
  ASSERT_TRUE(WaitUntil([&] { return ShownNumber(FPlayer) >= 0 && ShownNumber(FPlayer) < 60; }, 5000ms))
      << "the panel shows picture " << ShownNumber(FPlayer) << " after a seek to 1 s";
  SeekTo(20.0);
  EXPECT_TRUE(WaitUntil([&] { return ShownNumber(FPlayer) == kLast; }, 3000ms))
      << "the panel shows picture " << ShownNumber(FPlayer) << " after a seek past the pictures' end";
  ASSERT_TRUE(WaitUntil([&] { return Sound() >= 20.5; }, 5000ms)) << "the sound's clock at " << Sound();
  EXPECT_LE(Sound(), 23.0);
  EXPECT_EQ(ShownNumber(FPlayer), kLast);
}

// ---- sound that starts long after the pictures ----------------------------------------------------

// 14 s of pictures with sound from 12 s on: the pictures play from 0 at their pace and the position
// follows them until the sound begins, then the sound; a seek into the silent part the same (the
// position ran 12 s ahead of the picture on the panel, at the sound's first time). Small pictures, and
// pictures of more bytes before the sound than the read-ahead holds, so that no sound is read until
// they have played (the position stood at the start). In MPEG transport and program streams, which
// list the sound before its first packet, with 12 MB of pictures before it (more than FFmpeg's first
// probing reads: the sound was left without sample rate and channels, and never played).
struct TLateSoundCase {
  const char* Name;
  const char* File;
  ClipSpec (*Spec)();
};

void PrintTo(const TLateSoundCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

ClipSpec SmallPicturesSoundLate() { return PicturesAndSound("mpeg4", "pcm_s16le", 14, 12, 2); }

ClipSpec PicturesBeyondTheReadAheadSoundLate() {
  ClipSpec spec = SmallPicturesSoundLate();
  spec.Video.Width = 640;
  spec.Video.Height = 480;
  spec.Video.Noise = true;
  spec.Video.CodecOptions = {{"flags", "+qscale"}, {"global_quality", "118"}};  // the finest quantiser: 24 MB
  return spec;
}

ClipSpec TransportStreamSoundLate() { return testing_support::LateSoundMpegClip("mpegts"); }
ClipSpec ProgramStreamSoundLate() { return testing_support::LateSoundMpegClip("mpeg"); }

class PlayerLateSoundTest : public PlayerApartTest, public ::testing::WithParamInterface<TLateSoundCase> {};

TEST_P(PlayerLateSoundTest, SoundTwelveSecondsLateThePositionFollowsThePicturesUntilItBegins) {
  const std::string file = Make(GetParam().File, GetParam().Spec());
  ASSERT_FALSE(file.empty());
  // Whether the position, the sound's clock and the picture on the panel agree (within ASlack s).
  auto together = [&](double ASlack) -> ::testing::AssertionResult {
    const double before = Position();
    const int shown = ShownNumber(FPlayer);
    const double after = Position();
    const double sound = Sound();
    if (shown >= 0 && shown * 0.04 >= before - ASlack && shown * 0.04 <= after + ASlack && std::fabs(sound - after) <= ASlack)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the position at " << before << "-" << after << " s, the sound's clock at "
                                         << sound << " s, the panel shows picture " << shown;
  };
  const double opened = WallClock();
  ASSERT_TRUE(FPlayer.Open(file, 0, false)) << FPlayer.LastErrMsg();
  ASSERT_TRUE(WaitUntil([&] { return ShownNumber(FPlayer) >= 50; }, 10000ms)) << ShownNumber(FPlayer);
  EXPECT_TRUE(together(0.3));
  EXPECT_LT(Position(), 3.0);
  // By the player's record every picture was shown as the clock it follows came to its time.
  double worst = 0, worstPicture = 0;
  for (const TShownPicture::TShownEntry& entry : ShownSince(opened)) {
    if (entry.PTS >= 0.5 && std::fabs(entry.Clock - entry.PTS) > worst) {
      worst = std::fabs(entry.Clock - entry.PTS);
      worstPicture = entry.PTS;
    }
  }
  EXPECT_LE(worst, 0.3) << "the picture of " << worstPicture << " s was shown that far from its time";

  SeekTo(1.0, true);
  ASSERT_TRUE(WaitUntil([&] { return Position() >= 1.5; }, 5000ms)) << Position();
  EXPECT_LT(Position(), 3.0) << "after a seek into the silence";
  EXPECT_TRUE(WaitUntil([&] { return together(0.3); }, 1000ms)) << together(0.3);

  // Across the sound's beginning: the position runs on through it, with the pictures. Each step of the
  // position, as it was seen, is no larger than the time since the last one was seen (a busy machine
  // makes the reports rarer: their steps longer, not faster than the clock).
  SeekTo(11.0, true);
  double last = 11.0, lastSeen = WallClock();
  double largestLeap = 0;
  ASSERT_TRUE(WaitUntil([&] {
    const double position = Position();
    const double seen = WallClock();
    if (position >= 11.0 && position < 13.0 && position > last) {
      largestLeap = std::max(largestLeap, (position - last) - (seen - lastSeen));
      last = position;
      lastSeen = seen;
    }
    return position >= 12.8;
  }, 8000ms)) << Position();
  EXPECT_LE(largestLeap, 0.3) << "the position leapt on ahead of the clock";
  EXPECT_TRUE(together(0.3));
}

INSTANTIATE_TEST_SUITE_P(Pictures, PlayerLateSoundTest,
                         ::testing::Values(TLateSoundCase{"Small", "latesound.mkv", SmallPicturesSoundLate},
                                           TLateSoundCase{"MoreThanTheReadAhead", "latesound-large.mkv",
                                                          PicturesBeyondTheReadAheadSoundLate},
                                           TLateSoundCase{"TransportStream", "latesound.ts", TransportStreamSoundLate},
                                           TLateSoundCase{"ProgramStream", "latesound.mpg", ProgramStreamSoundLate}),
                         [](const ::testing::TestParamInfo<TLateSoundCase>& AInfo) { return AInfo.param.Name; });

// ---- pictures decoded slower than they play --------------------------------------------------------

// A clip with one key frame whose pictures are decoded slower than they play: a seek while playing from
// 1 s to 14 s has the sound wait for the place's picture, which comes only after the wait's time ran
// out. From then on the sound plays on and the pictures decoded behind it are shown as they come (every
// one of them was left out: the panel kept the picture from before the seek to the end).
TEST_F(PlayerApartTest, ASlowSeekShowsThePicturesBehindTheSoundOnceTheSoundPlaysOn) {
  ClipSpec spec = PicturesAndSound("mpeg4", "pcm_s16le", 20, 0, 20);
  spec.Video.GopSize = 1000;
  const std::string file = Make("onekey.mkv", spec);
  ASSERT_FALSE(file.empty());
  FSlowDecoding.emplace(60ms);  // a picture lasts 40 ms
  ASSERT_TRUE(FPlayer.Open(file, 0, false)) << FPlayer.LastErrMsg();
  ASSERT_TRUE(WaitUntil([&] { return Sound() >= 1.0 && ShownNumber(FPlayer) >= 0; }, 10000ms)) << Sound();
  TSlowVideoDecoding::Enabled = true;
  const double seekAt = WallClock();
  SeekTo(14.0);
  // The sound waits (its clock stands at the place), then plays on.
  ASSERT_TRUE(WaitUntil([&] { return Sound() >= 14.5; }, 20000ms)) << "the sound's clock at " << Sound();
  const double playsOn = WallClock();
  EXPECT_TRUE(WaitUntil([&] { return !ShownSince(seekAt).empty(); }, 1500ms))
      << "no picture shown " << WallClock() - seekAt << " s after the seek, "
      << WallClock() - playsOn << " s after the sound went on";
  // Pictures keep coming while the sound plays on.
  const std::size_t shownBefore = ShownSince(seekAt).size();
  Serve(1000ms);
  EXPECT_GE(ShownSince(seekAt).size(), shownBefore + 5);
  EXPECT_TRUE(NextPositionIsTheSounds(FPlayer, 0.2));
}

// ---- pictures that start long after the sound ---------------------------------------------------

// 2 s of pictures from 12 s on, 15 s of sound from 0: the first picture is on the panel from the start,
// and every other one comes when the sound's clock reaches it, played at once or opened paused and then
// played (the pictures came at once, 12 s ahead of the sound: a lead past the no-sync threshold was
// taken for time stamps that do not match); also with a sound device that runs about 11 % slow, as
// SDL's dummy device runs slow on a busy machine (the pictures came up to a second early, at the wall
// clock's estimate of when the sound would reach them).
struct LatePicturesCase {
  const char* Name;
  bool Paused;
  bool SlowSound;
};

void PrintTo(const LatePicturesCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

class PlayerLatePicturesTest : public PlayerApartTest, public ::testing::WithParamInterface<LatePicturesCase> {};

TEST_P(PlayerLatePicturesTest, PicturesTwelveSecondsLateComeWhenTheSoundReachesThem) {
  const std::string file = Make("latepictures.mkv", Spans("matroska", "mpeg4", "pcm_s16le", 12, 2, 0, 15));
  ASSERT_FALSE(file.empty());
  std::optional<TSlowSoundDevice> slowSound;
  if (GetParam().SlowSound) slowSound.emplace(std::chrono::microseconds(3000));
  if (GetParam().Paused) {
    ASSERT_TRUE(OpenPausedAndWait(FPlayer, FEvents, file));
    Serve(300ms);
    FPlayer.Resume();
  } else {
    ASSERT_TRUE(FPlayer.Open(file, 0, false)) << FPlayer.LastErrMsg();
  }
  ASSERT_TRUE(WaitUntil([&] { return ShownNumber(FPlayer) == 0; }, 5000ms)) << ShownNumber(FPlayer);
  ASSERT_TRUE(WaitUntil([&] { return Sound() >= 3.0; }, 10000ms)) << "the sound's clock at " << Sound();
  EXPECT_EQ(ShownNumber(FPlayer), 0) << "when the sound's clock came to " << Sound();
  ASSERT_TRUE(WaitUntil([&] { return Sound() >= 13.5; }, 30000ms)) << "the sound's clock at " << Sound();
  const std::vector<TShownPicture::TShownEntry> shown = ShownSince(0);
  FPlayer.Stop(true);  // before the slow device goes
  // By the player's record: the first picture as it came, every later one once the sound reached it.
  // The record holds the sound's clock as the audio thread last gave it, which a busy machine may hold
  // up a few hundred milliseconds (the pictures came 12 s early, and on the slow device a second).
  constexpr double kClockGivenLate = 0.4;
  int later = 0, early = 0;
  std::ostringstream firstEarly;
  for (const TShownPicture::TShownEntry& entry : shown) {
    if (entry.PTS < 12.02) continue;
    ++later;
    if (entry.Clock >= entry.PTS - kClockGivenLate) continue;
    if (early++ == 0) firstEarly << "the picture of " << entry.PTS << " s came at " << entry.Clock << " s";
  }
  EXPECT_EQ(early, 0) << early << " of " << later << " pictures came early; " << firstEarly.str();
  EXPECT_GE(later, 10) << "pictures shown after the first";
}

INSTANTIATE_TEST_SUITE_P(Opened, PlayerLatePicturesTest,
                         ::testing::Values(LatePicturesCase{"Playing", false, false}, LatePicturesCase{"Paused", true, false},
                                           LatePicturesCase{"PlayingOnASlowSoundDevice", false, true}),
                         [](const ::testing::TestParamInfo<LatePicturesCase>& AInfo) { return AInfo.param.Name; });

// ---- slides seconds apart ----------------------------------------------------------------------------

class PlayerSlidesApartTest : public PlayerApartTest {
protected:
  // ASlides numbered slides, one every ASeconds, with sound throughout.
  std::string MakeSlides(int ASeconds, int ASlides) {
    ClipSpec spec = testing_support::FrameNumberClip();
    spec.Video.FrameRate = AVRational{1, ASeconds};
    spec.Video.GopSize = 1;
    spec.FrameCount = ASlides;
    return Make("slides.mkv", spec);
  }
};

// A slide every 2 s, paused between two slides (at 3.3 s), then stepped twice: each step shows the
// slide after the one on the panel at once and puts the sound's clock and the position at it, with no
// sound played (the step played 0.7 s of sound and put the clock two slides ahead of the panel); play
// goes on from there, and two steps asked at once after a pause show two slides on.
TEST_F(PlayerSlidesApartTest, AStepShowsTheNextSlideAndPutsTheSoundAndThePositionAtIt) {
  const std::string file = MakeSlides(2, 8);
  ASSERT_FALSE(file.empty());
  ASSERT_TRUE(FPlayer.Open(file, 0, false)) << FPlayer.LastErrMsg();
  ASSERT_TRUE(WaitUntil([&] { return Sound() >= 3.3; }, 10000ms)) << Sound();
  FPlayer.Pause();
  Serve(500ms);
  ASSERT_EQ(ShownNumber(FPlayer), 1);
  for (int slide = 2; slide <= 3; ++slide) {
    SCOPED_TRACE(slide);
    const double stepAt = WallClock();
    FPlayer.StepToNextFrame();
    ASSERT_TRUE(WaitUntil([&] { return ShownNumber(FPlayer) == slide; }, 5000ms)) << ShownNumber(FPlayer);
    Serve(300ms);
    EXPECT_TRUE(FPlayer.Paused());
    EXPECT_EQ(ShownNumber(FPlayer), slide);
    EXPECT_NEAR(Sound(), 2.0 * slide, 0.05);
    EXPECT_NEAR(Position(), 2.0 * slide, 0.05);
    // Only the stepped slide was put on the panel, by the player's record.
    const std::vector<TShownPicture::TShownEntry> shown = ShownSince(stepAt);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NEAR(shown.front().PTS, 2.0 * slide, 0.001);
  }
  // Play goes on from the slide on the panel: the next one comes at its time on the sound's clock.
  const double resumed = WallClock();
  FPlayer.Resume();
  ASSERT_TRUE(WaitUntil([&] { return ShownNumber(FPlayer) == 4; }, 5000ms)) << ShownNumber(FPlayer);
  const std::vector<TShownPicture::TShownEntry> shown = ShownSince(resumed);
  ASSERT_FALSE(shown.empty());
  EXPECT_NEAR(shown.front().PTS, 8.0, 0.001);
  EXPECT_NEAR(shown.front().Clock, 8.0, 0.3);

  FPlayer.Pause();
  Serve(300ms);
  ASSERT_EQ(ShownNumber(FPlayer), 4);
  FPlayer.StepToNextFrame();
  FPlayer.StepToNextFrame();
  EXPECT_TRUE(WaitUntil([&] { return ShownNumber(FPlayer) == 6; }, 5000ms)) << ShownNumber(FPlayer);
  Serve(300ms);
  EXPECT_EQ(ShownNumber(FPlayer), 6);
  EXPECT_NEAR(Sound(), 12.0, 0.05);
}

// A slide every 5 s over 20 s of sound, a seek to 13 s while playing, the slide of 15 s a moment on its
// way to the screen (the slide of 10 s is on the screen before it is queued): the slides of 10 s and
// 15 s are shown at the sound's times and the end comes with the sound's end (the slide of 15 s came a
// slide's time after the slide of 10 s was queued: 3 s late, at 18 s on the sound's clock).
TEST_F(PlayerSlidesApartTest, AfterASeekTheEndComesWithTheSound) {
  const std::string file = MakeSlides(5, 4);
  ASSERT_FALSE(file.empty());
  HoldPicturesUp();
  FHoldFrom = 15000000;
  ASSERT_TRUE(FPlayer.Open(file, 0, false)) << FPlayer.LastErrMsg();
  ASSERT_TRUE(WaitUntil([&] { return Sound() >= 1.0; }, 10000ms)) << Sound();
  const double seekAt = WallClock();
  SeekTo(13.0);
  TPlaySamples play;
  ASSERT_TRUE(play.Record(FPlayer, FEvents, true, 20000ms)) << "no end";
  EXPECT_TRUE(EndedOnTime(play, FEvents.DurationSeconds(), true, 0.25, 0.5));
  std::vector<double> slides;
  for (const TShownPicture::TShownEntry& entry : ShownSince(seekAt)) {
    slides.push_back(entry.PTS);
    if (entry.PTS >= 14.0) {
      EXPECT_NEAR(entry.Clock, entry.PTS, 0.3) << "the slide of " << entry.PTS << " s";
    }
  }
  EXPECT_EQ(slides, (std::vector<double>{10.0, 15.0}));
}

// ---- a cover without a sound device ---------------------------------------------------------------

// An MP3 with a cover played where no sound device opens (the cover alone plays, standing for the rest
// of the file from its place). Clicks on the panel's slider (pause, seek, play) at 50 % while playing,
// then a pause of two seconds, then a seek to 80 % and play a moment later while the cover (a large
// one, say) takes a while to come out of its decoder: the position lands at 80 % at once and runs on
// from there (it ran on from where the pause had held it for as long as the pause had lasted, then
// jumped).
TEST_F(PlayerApartTest, ACoverWithoutASoundDeviceLandsAtASeeksPlaceAtOnce) {
  ClipSpec spec = testing_support::Mp3CoverClip();
  spec.Duration = 60;
  const std::string file = Make("cover.mp3", spec);
  ASSERT_FALSE(file.empty());
  ScopedEnv noDevice("SDL_AUDIODRIVER", "no_such_device");
  HoldPicturesUp();
  ASSERT_TRUE(FPlayer.Open(file, 0, false)) << FPlayer.LastErrMsg();
  ASSERT_EQ(FPlayer.AudioStreamIndex(), -1) << "a sound device opened";
  ASSERT_TRUE(WaitUntil([&] { return Position() >= 0.5; }, 10000ms)) << Position();
  FPlayer.Pause();
  SeekTo(30.0);
  FPlayer.Resume();
  ASSERT_TRUE(WaitUntil([&] { return Position() >= 30.3; }, 3000ms)) << Position();
  FPlayer.Pause();
  Serve(2000ms);
  const double held = Position();
  FHoldFrom = 0;
  SeekTo(48.0);
  Serve(100ms);
  FPlayer.Resume();
  EXPECT_TRUE(WaitUntil([&] { return Position() >= 48.0; }, 1000ms))
      << "the position at " << Position() << " s (held at " << held << " s)";
  Serve(500ms);
  EXPECT_GE(Position(), 48.2);
  EXPECT_LE(Position(), 49.5);
  EXPECT_EQ(ShownNumber(FPlayer), 0);
}

// ---- paused at the end -------------------------------------------------------------------------------

// A short file played to its end, which the panel then takes back to its start and pauses: the input has
// been read to its end again, and the player holds on to nothing more as time passes (the end of the
// video's packets was queued again every 10 ms, hundreds of them a few seconds on).
TEST_F(PlayerApartTest, PausedAfterTheEndThePacketQueuesStayAsTheyAre) {
  ClipSpec spec = testing_support::FrameNumberClip();
  spec.FrameCount = 25;
  const std::string file = Make("short.mkv", spec);
  ASSERT_FALSE(file.empty());
  ASSERT_TRUE(PlayToTheEnd(FPlayer, FEvents, file));
  FPlayer.Seek(std::int64_t{0}, TSeekFlags{sfAny}, false);
  FPlayer.Pause();
  auto queued = [&] {
    std::lock_guard<std::recursive_mutex> guard(FPlayer.FStateLock);
    TVideoState* is = FPlayer.VideoState();
    return is != nullptr ? is->videoq.Count() + is->audioq.Count() : -1;
  };
  ASSERT_TRUE(WaitUntil([&] { return !FPlayer.Seeking(); }, 5000ms));
  Serve(500ms);
  const int held = queued();
  Serve(1000ms);
  EXPECT_LE(queued(), held) << "packets queued while paused";
  EXPECT_EQ(ShownNumber(FPlayer), 0);
}

}  // namespace
