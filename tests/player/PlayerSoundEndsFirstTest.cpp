// Files whose sound ends long before their pictures, with more bytes of pictures after the sound's end
// than the player reads ahead (a screen recording whose sound was stopped, a clip with its silent end
// cut off): once the sound is over the reading stands with the read-ahead full of pictures, far from
// the input's end. The pictures play on at their own pace from where they are, the position with them,
// a pause holds both and a step shows the next picture, and the end comes when the pictures end; played
// from the start, after a seek before the sound's end and after a seek (playing or paused) past it, in
// containers that tell the sound's span and in ones that do not (the sound's clock stood at the sound's
// end, the pictures crawled a picture a second or slower, the position stood and no end came).
//
// A seek far past the sound's end (playing, and paused then played) lands the position and the pictures
// at the place, from where they run on (the sound's last packet, before the place, set them back).
//
// Judged against the wall clock, since no sound is left to follow (the player runs the sound's clock on
// through silence, at the pace of SDL's dummy device, a few per cent slow on a busy machine), by the
// player's position and its own record of what it showed when; every wait is bounded by the events it
// waits for, with room for a busy machine.
#include "tests/player/PlayerTestSupport.h"

using namespace player_test;
using namespace std::chrono_literals;
using testing_support::ClipSpec;

namespace {

constexpr double kSoundEnd = 2.0;      // seconds of sound from the start
constexpr double kPicturesEnd = 15.0;  // seconds of pictures from the start
// Places sought to, each at a key frame (one every 12 pictures), which a paused seek shows.
constexpr double kBeforeTheSoundsEnd = 0.96;
constexpr double kPastTheSoundsEnd = 4.8;

// A container, and the codecs it carries the clip in.
struct SoundEndsContainer {
  const char* Name;
  const char* Format;
  const char* File;
  const char* Pictures;
  const char* Sound;
  int GopSize = 0;  // pictures from one key frame to the next; 0: the clip's own (12)
};

// What is done with the file before the pictures are watched going on past the sound's end.
enum class TWay { PlayedFromTheStart, SoughtBeforeTheSoundsEnd, SoughtPastTheSoundsEnd, SoughtPastTheSoundsEndPaused };

struct SoundEndsCase {
  const char* Name;
  SoundEndsContainer Container;
  TWay Way;
};

void PrintTo(const SoundEndsCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

// Numbered 640x480 pictures of fine noise at the finest quantiser, about 1.7 MB a second (15 MB of
// read-ahead holds some 9 s of them, less than the streams may interleave), for kPicturesEnd seconds,
// and a tone for the first kSoundEnd.
ClipSpec SoundEndsFirst(const SoundEndsContainer& AContainer) {
  ClipSpec spec = Spans(AContainer.Format, AContainer.Pictures, AContainer.Sound, 0, kPicturesEnd, 0, kSoundEnd);
  spec.Video.Width = 640;
  spec.Video.Height = 480;
  spec.Video.Noise = true;
  spec.Video.CodecOptions = {{"flags", "+qscale"}, {"global_quality", "118"}};
  return spec;
}

class PlayerSoundEndsFirstTest : public ::testing::TestWithParam<SoundEndsCase> {
protected:
  void SetUp() override {
    ASSERT_TRUE(LoadPlayerLibraries());
    const SoundEndsContainer& container = GetParam().Container;
    FFile = ClipMadeOnce(container.File, [&] { return SoundEndsFirst(container); });
    ASSERT_FALSE(FFile.empty());
    FEvents.Attach(FPlayer);
    FPlayer.TriggerEventInMainThread = false;
  }
  void TearDown() override { FPlayer.Stop(true); }

  double Position() { return static_cast<double>(FPlayer.CurrentPTS()) / 1e6; }
  void SeekTo(double ASeconds, bool AWait = false) {
    FPlayer.Seek(static_cast<std::int64_t>(std::llround(ASeconds * 1e6)), TSeekFlags{}, AWait);
  }
  // The latest picture the player put on the panel, by its record (PTS -1 before the first).
  TShownPicture::TShownEntry LastShown() {
    const std::vector<TShownPicture::TShownEntry> log = ShownLog(FPlayer);
    return log.empty() ? TShownPicture::TShownEntry{-1, 0, 0} : log.back();
  }

  // Whether the pictures and the position go on at the wall clock's pace for AFor (no slower than
  // kSlowest of it: the sound's clock they follow may run a few per cent slow), the position with the
  // picture on the panel.
  ::testing::AssertionResult PlaysOnAtItsPace(std::chrono::milliseconds AFor) {
    constexpr double kSlowest = 0.8, kFastest = 1.1, kTogether = 0.5;
    const double fromWall = WallClock(), fromPosition = Position();
    const double fromPicture = LastShown().PTS;
    Serve(AFor);
    const double wall = WallClock() - fromWall;
    const double position = Position() - fromPosition;
    const TShownPicture::TShownEntry last = LastShown();
    const double picture = last.PTS - fromPicture;
    if (position < kSlowest * wall || position > kFastest * wall + 0.1 || picture < kSlowest * wall - 0.1)
      return ::testing::AssertionFailure() << "in " << wall << " s the position went on " << position
                                           << " s (from " << fromPosition << " s) and the pictures " << picture
                                           << " s (from " << fromPicture << " s)";
    if (std::fabs(last.PTS - Position()) > kTogether)
      return ::testing::AssertionFailure() << "the position at " << Position() << " s, the picture on the panel of "
                                           << last.PTS << " s";
    return ::testing::AssertionSuccess();
  }

  std::string FFile;
  EventRecorder FEvents;  // before the player, which calls it until it is gone
  TFFPlayer FPlayer;
};

TEST_P(PlayerSoundEndsFirstTest, ThePicturesPlayOnPastTheSoundsEndToTheirOwnEnd) {
  double place = 0;  // where the playing starts from
  switch (GetParam().Way) {
    case TWay::PlayedFromTheStart:
      ASSERT_TRUE(FPlayer.Open(FFile, 0, false)) << FPlayer.LastErrMsg();
      break;
    case TWay::SoughtBeforeTheSoundsEnd:
    case TWay::SoughtPastTheSoundsEnd:
      place = GetParam().Way == TWay::SoughtBeforeTheSoundsEnd ? kBeforeTheSoundsEnd : kPastTheSoundsEnd;
      ASSERT_TRUE(FPlayer.Open(FFile, 0, false)) << FPlayer.LastErrMsg();
      ASSERT_TRUE(WaitUntil([&] { return ShownNumber(FPlayer) >= 0; }, 10000ms));
      SeekTo(place);
      break;
    case TWay::SoughtPastTheSoundsEndPaused:
      place = kPastTheSoundsEnd;
      ASSERT_TRUE(OpenPausedAndWait(FPlayer, FEvents, FFile));
      SeekTo(place, true);
      ASSERT_TRUE(WaitUntil([&] { return std::fabs(LastShown().PTS - place) < 0.1; }, 5000ms))
          << "the panel shows the picture of " << LastShown().PTS << " s after a paused seek to " << place << " s";
      Serve(300ms);
      EXPECT_NEAR(Position(), place, 0.1);
      FPlayer.Resume();
      break;
  }
  // Past the sound's end, with the pictures under way.
  const double pastTheSound = std::max(place, kSoundEnd) + 0.5;
  ASSERT_TRUE(WaitUntil([&] { return Position() >= pastTheSound && LastShown().PTS >= pastTheSound; }, 10000ms))
      << "the position at " << Position() << " s, the picture on the panel of " << LastShown().PTS << " s";
  EXPECT_TRUE(PlaysOnAtItsPace(2500ms));

  // A pause holds the pictures and the position; a step shows the next picture and puts the position
  // at it; the play goes on from there at the pictures' pace.
  FPlayer.Pause();
  ASSERT_TRUE(WaitUntil([&] { return FPlayer.Paused(); }, 2000ms));
  Serve(500ms);
  const double pausedAt = Position();
  const TShownPicture::TShownEntry pausedOn = LastShown();
  Serve(700ms);
  EXPECT_NEAR(Position(), pausedAt, 0.05) << "paused";
  EXPECT_EQ(LastShown().PTS, pausedOn.PTS) << "paused";
  FPlayer.StepToNextFrame();
  EXPECT_TRUE(WaitUntil([&] { return LastShown().PTS > pausedOn.PTS; }, 3000ms))
      << "no picture after the step from the picture of " << pausedOn.PTS << " s";
  EXPECT_LE(LastShown().PTS, pausedOn.PTS + 0.2);
  EXPECT_TRUE(WaitUntil([&] { return std::fabs(Position() - LastShown().PTS) < 0.05; }, 2000ms))
      << "after a step to the picture of " << LastShown().PTS << " s the position at " << Position() << " s";
  FPlayer.Resume();
  Serve(300ms);
  EXPECT_TRUE(PlaysOnAtItsPace(2000ms));

  // The end comes once the pictures have played to theirs.
  const double left = kPicturesEnd - Position();
  const double endDue = WallClock() + left;
  ASSERT_TRUE(WaitUntil([&] { return FEvents.HasState(psEnd); }, std::chrono::milliseconds(static_cast<int>((left / 0.8 + 5) * 1000))))
      << "no end; the position at " << Position() << " s, the picture on the panel of " << LastShown().PTS << " s";
  EXPECT_GE(FEvents.LastEndWall(), endDue - 0.5) << "the end came early";
  EXPECT_NEAR(LastShown().PTS, kPicturesEnd - 0.04, 0.2) << "the last picture shown";
}

// MP4, Matroska and AVI tell the sound's span; FLV and MPEG-TS do not.
constexpr SoundEndsContainer kMp4{"Mp4", "mp4", "soundends.mp4", "mpeg4", "aac"};
constexpr SoundEndsContainer kMkv{"Mkv", "matroska", "soundends.mkv", "mpeg4", "libmp3lame"};
constexpr SoundEndsContainer kAvi{"Avi", "avi", "soundends.avi", "mpeg4", "pcm_s16le"};
constexpr SoundEndsContainer kFlv{"Flv", "flv", "soundends.flv", "flv", "libmp3lame"};
constexpr SoundEndsContainer kTs{"Ts", "mpegts", "soundends.ts", "mpeg4", "mp2"};

INSTANTIATE_TEST_SUITE_P(
    Files, PlayerSoundEndsFirstTest,
    ::testing::Values(SoundEndsCase{"Mp4PlayedFromTheStart", kMp4, TWay::PlayedFromTheStart},
                      SoundEndsCase{"Mp4SoughtBeforeTheSoundsEnd", kMp4, TWay::SoughtBeforeTheSoundsEnd},
                      SoundEndsCase{"Mp4SoughtPastTheSoundsEnd", kMp4, TWay::SoughtPastTheSoundsEnd},
                      SoundEndsCase{"Mp4SoughtPastTheSoundsEndPaused", kMp4, TWay::SoughtPastTheSoundsEndPaused},
                      SoundEndsCase{"MkvPlayedFromTheStart", kMkv, TWay::PlayedFromTheStart},
                      SoundEndsCase{"MkvSoughtBeforeTheSoundsEnd", kMkv, TWay::SoughtBeforeTheSoundsEnd},
                      SoundEndsCase{"MkvSoughtPastTheSoundsEnd", kMkv, TWay::SoughtPastTheSoundsEnd},
                      SoundEndsCase{"MkvSoughtPastTheSoundsEndPaused", kMkv, TWay::SoughtPastTheSoundsEndPaused},
                      SoundEndsCase{"AviSoughtBeforeTheSoundsEnd", kAvi, TWay::SoughtBeforeTheSoundsEnd},
                      SoundEndsCase{"FlvPlayedFromTheStart", kFlv, TWay::PlayedFromTheStart},
                      SoundEndsCase{"TsSoughtBeforeTheSoundsEnd", kTs, TWay::SoughtBeforeTheSoundsEnd}),
    [](const ::testing::TestParamInfo<SoundEndsCase>& AInfo) { return AInfo.param.Name; });

// Seeks past the sound's end by more than the sound and the pictures interleave, playing and paused
// then played: a demuxer that seeks each stream by itself (MP4) lands the sound on its last packet,
// seconds before the place. The position lands at the place and runs on with the wall clock, the panel
// shows the picture of the place and the pictures go on, and the end comes when the pictures end (the
// position stood at the place for as long as the place lay past the sound's end, or, more than the
// no-sync threshold past it, went back to the sound's end while the picture stood; the end came that
// much late).
constexpr double kLongPicturesEnd = 30.0;
constexpr double kNearPlace = 8.16;  // key frames (of one every 12 pictures), which a paused seek shows
constexpr double kFarPlace = 20.16;  // more than the no-sync threshold past the sound's end

struct SeekPastCase {
  const char* Name;
  SoundEndsContainer Container;
  double Place;
  bool Paused;
};

void PrintTo(const SeekPastCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

class PlayerSeekPastTheSoundsEndTest : public ::testing::TestWithParam<SeekPastCase> {
protected:
  void SetUp() override {
    ASSERT_TRUE(LoadPlayerLibraries());
    const SoundEndsContainer& container = GetParam().Container;
    FFile = ClipMadeOnce(container.File, [&] {
      ClipSpec spec = Spans(container.Format, container.Pictures, container.Sound, 0, kLongPicturesEnd, 0, kSoundEnd);
      if (container.GopSize > 0) spec.Video.GopSize = container.GopSize;
      return spec;
    });
    ASSERT_FALSE(FFile.empty());
    FEvents.Attach(FPlayer);
    FPlayer.TriggerEventInMainThread = false;
  }
  void TearDown() override { FPlayer.Stop(true); }

  double Position() { return static_cast<double>(FPlayer.CurrentPTS()) / 1e6; }
  double LastShownPts() {
    const std::vector<TShownPicture::TShownEntry> log = ShownLog(FPlayer);
    return log.empty() ? -1 : log.back().PTS;
  }

  std::string FFile;
  EventRecorder FEvents;  // before the player, which calls it until it is gone
  TFFPlayer FPlayer;
};

TEST_P(PlayerSeekPastTheSoundsEndTest, ThePositionAndThePicturesRunOnFromThePlace) {
  const double place = GetParam().Place;
  if (GetParam().Paused) {
    ASSERT_TRUE(OpenPausedAndWait(FPlayer, FEvents, FFile));
    ASSERT_TRUE(WaitingSeekEnds(FPlayer, place, 10000ms)) << "the paused seek did not end";
    ASSERT_TRUE(WaitUntil([&] { return std::fabs(LastShownPts() - place) < 0.02; }, 5000ms))
        << "the panel shows the picture of " << LastShownPts() << " s after a paused seek to " << place << " s";
    Serve(300ms);
    EXPECT_NEAR(Position(), place, 0.05);
    FPlayer.Resume();
  } else {
    ASSERT_TRUE(FPlayer.Open(FFile, 0, false)) << FPlayer.LastErrMsg();
    ASSERT_TRUE(WaitUntil([&] { return ShownNumber(FPlayer) >= 0 && Position() >= 0.5; }, 10000ms));
    FPlayer.Seek(static_cast<std::int64_t>(std::llround(place * 1e6)), TSeekFlags{}, false);
  }
  const double from = WallClock();
  // Playing on from the place at once: the position and the picture on the panel are past it soon.
  ASSERT_TRUE(WaitUntil([&] { return Position() >= place + 0.3 && LastShownPts() >= place + 0.3; }, 3000ms))
      << "the position at " << Position() << " s, the picture on the panel of " << LastShownPts() << " s, "
      << WallClock() - from << " s after the play from " << place << " s";
  // On at the wall clock's pace (the sound's clock runs on through silence, a few per cent slow on the
  // dummy device), the position with the picture on the panel.
  const double wall0 = WallClock(), position0 = Position(), picture0 = LastShownPts();
  Serve(1500ms);
  const double wall = WallClock() - wall0, position = Position() - position0, picture = LastShownPts() - picture0;
  EXPECT_GE(position, 0.8 * wall) << "from " << position0 << " s";
  EXPECT_LE(position, 1.1 * wall + 0.1) << "from " << position0 << " s";
  EXPECT_GE(picture, 0.8 * wall - 0.1) << "from " << picture0 << " s";
  EXPECT_NEAR(LastShownPts(), Position(), 0.5);
  EXPECT_LE(Position(), place + (WallClock() - from) + 0.2) << "the position ran ahead of the place";

  // The end comes once the pictures have played to theirs, on time.
  const double left = kLongPicturesEnd - Position();
  const double endDue = WallClock() + left;
  ASSERT_TRUE(WaitUntil([&] { return FEvents.HasState(psEnd); }, std::chrono::milliseconds(static_cast<int>((left / 0.8 + 5) * 1000))))
      << "no end; the position at " << Position() << " s, the picture on the panel of " << LastShownPts() << " s";
  EXPECT_GE(FEvents.LastEndWall(), endDue - 0.5) << "the end came early";
  EXPECT_LE(FEvents.LastEndWall(), endDue + 0.1 * left + 1.0) << "the end came late";
  EXPECT_NEAR(LastShownPts(), kLongPicturesEnd - 0.04, 0.2) << "the last picture shown";
}

constexpr SoundEndsContainer kLongMp4{"Mp4", "mp4", "soundendslong.mp4", "libx264", "aac"};
// A key frame every 10 s: a seek to 8.16 s lands the pictures at the start, where the sound is, which
// is decoded and left out up to its end before the place (its clock then stood at the place). A paused
// seek shows the key frame before the place: it is sought to one (20 s).
constexpr SoundEndsContainer kLongMkv{"Mkv", "matroska", "soundendslong.mkv", "libx264", "aac", 250};
constexpr double kFarKeyFrame = 20.0;

INSTANTIATE_TEST_SUITE_P(
    Files, PlayerSeekPastTheSoundsEndTest,
    ::testing::Values(SeekPastCase{"Mp4Near", kLongMp4, kNearPlace, false}, SeekPastCase{"Mp4Far", kLongMp4, kFarPlace, false},
                      SeekPastCase{"Mp4NearPaused", kLongMp4, kNearPlace, true},
                      SeekPastCase{"Mp4FarPaused", kLongMp4, kFarPlace, true},
                      SeekPastCase{"MkvNear", kLongMkv, kNearPlace, false}, SeekPastCase{"MkvFar", kLongMkv, kFarPlace, false},
                      SeekPastCase{"MkvFarPaused", kLongMkv, kFarKeyFrame, true}),
    [](const ::testing::TestParamInfo<SeekPastCase>& AInfo) { return AInfo.param.Name; });

}  // namespace
