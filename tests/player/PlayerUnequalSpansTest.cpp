// Files whose pictures and sound cover different spans, as users have them: music with a cover picture
// (MP3 and M4A, and WMA with the cover as an ordinary track of one picture, long enough that more than the read-ahead lies after a seek's place;
// MPEG-TS and MPEG-PS with the cover as such a track), pictures that end
// before the sound, pictures that start after it, sound that starts after the pictures, and pictures far
// apart (seconds apart, and more than the no-sync threshold apart: slide shows with music, songs with a
// few pictures; time-lapses of a picture or two a second). Where the pictures follow the sound, the position is the sound's over the whole file: it moves
// from the start at the sound's pace, a seek (playing or paused) puts it and the sound at the place at
// once, a picture is on the panel throughout, and the end comes with the sound's.
//
// Judged by the sound's clock (SDL's dummy sound device, which runs slower on a busy machine) and by the
// player's own position; every wait is bounded by the events it waits for, with room for a busy machine.
#include <memory>

#include "tests/player/PlayerTestSupport.h"

using namespace player_test;
using namespace std::chrono_literals;
using testing_support::ClipSpec;
using testing_support::TempDir;

namespace {

// What a file holds, and where the tests seek in it.
struct SpanCase {
  const char* Name;
  ClipSpec (*Make)();
  const char* File;           // its name, one for each clip (the extension chooses the muxer where the clip names none)
  bool Cover;                 // the one picture is a cover numbered 0
  double PicturesFrom = 0;    // seconds: the first picture's time
  double PicturesTo = 0;      // seconds: the end of the last picture
  double PictureSeconds = 0;  // one picture's time
  double SeekTo = 0;          // seconds: the place of the seeks
};

void PrintTo(const SpanCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

ClipSpec ShortPicturesMp4() { return Spans("mp4", "libx264", "aac", 0, 5, 0, 15); }
ClipSpec ShortPicturesMkv() { return Spans("matroska", "mpeg4", "libmp3lame", 0, 2, 0, 20); }
ClipSpec LatePicturesMkv() { return Spans("matroska", "mpeg4", "libmp3lame", 3, 5, 0, 8); }
ClipSpec LatePicturesMp4() { return Spans("mp4", "mpeg4", "aac", 3, 5, 0, 8); }
// Pictures that start long after the sound, further in than the open reads ahead: Matroska then tells the
// pictures' start as the file's, and both demuxers land a seek before them at their first key frame.
ClipSpec LongLatePicturesMkv() { return Spans("matroska", "mpeg4", "libmp3lame", 40, 5, 0, 45); }
ClipSpec LongLatePicturesMp4() { return Spans("mp4", "mpeg4", "aac", 40, 5, 0, 45); }
ClipSpec LateSoundMkv() { return Spans("matroska", "mpeg4", "libmp3lame", 0, 8, 3, 5); }

// One key frame at the start alone, as screen recordings and short clips often have: a seek decodes
// every picture from the start.
ClipSpec OneKeyFrame(ClipSpec ASpec) {
  ASpec.Video.GopSize = 1000;
  return ASpec;
}
ClipSpec ShortPicturesOneKeyFrameMp4() { return OneKeyFrame(ShortPicturesMp4()); }

// A picture every 5 s over 20 s, with sound throughout.
ClipSpec FarApartMkv() {
  ClipSpec spec = Spans("matroska", "mpeg4", "libmp3lame", 0, 20, 0, 20);
  spec.Video.FrameRate = AVRational{1, 5};
  spec.Video.GopSize = 1;
  return spec;
}
ClipSpec FarApartOneKeyFrameMkv() { return OneKeyFrame(FarApartMkv()); }

// H.264 pictures (with B-frames, as x264 writes them by default) at ARate a second, a key frame every 12
// pictures, and sound throughout, for ALength seconds.
ClipSpec PicturesAtRate(const char* AFormat, const char* ASound, AVRational ARate, double ALength) {
  ClipSpec spec = Spans(AFormat, "libx264", ASound, 0, ALength, 0, ALength);
  spec.Video.FrameRate = ARate;
  return spec;
}
// Pictures far longer apart than the no-sync threshold, as slide shows with music and songs with a few
// pictures have them, each picture after the first decoded from the one before: a picture every 30 s
// over two minutes, a slide a minute over five, and a song of three minutes with two pictures 90 s
// apart.
ClipSpec PicturesApart(const char* AFormat, const char* ASound, double AEvery, double ALength) {
  return PicturesAtRate(AFormat, ASound, AVRational{1, static_cast<int>(AEvery)}, ALength);
}
ClipSpec ThirtySecondsApartMp4() { return PicturesApart("mp4", "aac", 30, 120); }
ClipSpec ThirtySecondsApartMkv() { return PicturesApart("matroska", "aac", 30, 120); }
ClipSpec SlideAMinuteMkv() { return PicturesApart("matroska", "aac", 60, 300); }
ClipSpec SongWithTwoPicturesMkv() { return PicturesApart("matroska", "libmp3lame", 90, 180); }
ClipSpec SongWithTwoPicturesTs() { return PicturesApart("mpegts", "libmp3lame", 90, 180); }
// Time-lapses: two pictures a second and one, over half a minute.
ClipSpec TwoPicturesASecondMkv() { return PicturesAtRate("matroska", "aac", AVRational{2, 1}, 30); }
ClipSpec OnePictureASecondMkv() { return PicturesAtRate("matroska", "aac", AVRational{1, 1}, 30); }

// A song of a quarter of an hour in WMA whose cover is an ordinary track of one picture, which the
// headers do not tell from a slide show (the player counts its packets at the open).
ClipSpec LongWmaWithItsCoverAsATrack() {
  ClipSpec spec;
  spec.Format = "asf";
  spec.Duration = 15 * 60;
  spec.Video.Codec = "mjpeg";
  spec.Video.FrameNumberPattern = true;
  spec.Video.PictureCount = 1;
  testing_support::AudioTrackSpec sound;
  sound.Codec = "wmav2";
  sound.BitRate = 256000;
  spec.Audio.push_back(sound);
  return spec;
}

// Songs whose cover is an ordinary track of one picture in an MPEG transport and program stream: the
// demuxer gives the picture's packet out at the input's end only (the count of pictures at the open
// sought back past it, and a seek stood).
ClipSpec TsSongWithItsCoverAsATrack() { return testing_support::OnePictureSongMpegClip("mpegts", "libx264"); }
ClipSpec MpgSongWithItsCoverAsATrack() { return testing_support::OnePictureSongMpegClip("mpeg", "mpeg2video"); }

const SpanCase kSpanCases[] = {
    {"LongMp3WithJpegCover", testing_support::LongMp3Clip, "cover.mp3", true, 0, 0, 0, 450},
    {"LongM4aWithPngCover", testing_support::LongM4aClip, "cover.m4a", true, 0, 0, 0, 600},
    {"LongWmaWithItsCoverAsATrack", LongWmaWithItsCoverAsATrack, "cover.wma", true, 0, 0, 0, 400},
    {"TsWithItsCoverAsATrack", TsSongWithItsCoverAsATrack, "cover.ts", true, 0, 0, 0, 6},
    {"MpgWithItsCoverAsATrack", MpgSongWithItsCoverAsATrack, "cover.mpg", true, 0, 0, 0, 6},
    {"Mp4PicturesShorterThanTheSound", ShortPicturesMp4, "short.mp4", false, 0, 5, 0.04, 10.5},
    {"MkvPicturesShorterThanTheSound", ShortPicturesMkv, "short.mkv", false, 0, 2, 0.04, 8},
    {"MkvPicturesStartAfterTheSound", LatePicturesMkv, "late.mkv", false, 3, 8, 0.04, 1.5},
    {"Mp4PicturesStartAfterTheSound", LatePicturesMp4, "late.mp4", false, 3, 8, 0.04, 1.5},
    {"MkvPicturesStartLongAfterTheSound", LongLatePicturesMkv, "longlate.mkv", false, 40, 45, 0.04, 30},
    {"Mp4PicturesStartLongAfterTheSound", LongLatePicturesMp4, "longlate.mp4", false, 40, 45, 0.04, 30},
    {"MkvSoundStartsAfterThePictures", LateSoundMkv, "latesound.mkv", false, 0, 8, 0.04, 1.5},
    {"MkvPicturesFarApart", FarApartMkv, "apart.mkv", false, 0, 20, 5, 13},
    {"Mp4PicturesShorterThanTheSoundOneKeyFrame", ShortPicturesOneKeyFrameMp4, "short1.mp4", false, 0, 5, 0.04, 10.5},
    {"MkvPicturesFarApartOneKeyFrame", FarApartOneKeyFrameMkv, "apart1.mkv", false, 0, 20, 5, 10.2},
    {"Mp4PicturesThirtySecondsApart", ThirtySecondsApartMp4, "apart30.mp4", false, 0, 120, 30, 45},
    {"MkvPicturesThirtySecondsApart", ThirtySecondsApartMkv, "apart30.mkv", false, 0, 120, 30, 45},
    {"MkvSlideAMinute", SlideAMinuteMkv, "slides60.mkv", false, 0, 300, 60, 65},
    {"MkvSlideAMinuteSoughtBeforeTheSecond", SlideAMinuteMkv, "slides60.mkv", false, 0, 300, 60, 55},
    {"MkvSlideAMinuteSoughtToTheThird", SlideAMinuteMkv, "slides60.mkv", false, 0, 300, 60, 130},
    {"MkvTwoPicturesASecond", TwoPicturesASecondMkv, "lapse2.mkv", false, 0, 30, 0.5, 20},
    {"MkvOnePictureASecond", OnePictureASecondMkv, "lapse1.mkv", false, 0, 30, 1, 20},
    {"MkvSongWithTwoPictures", SongWithTwoPicturesMkv, "song.mkv", false, 0, 180, 90, 30},
    {"TsSongWithTwoPictures", SongWithTwoPicturesTs, "song.ts", false, 0, 180, 90, 30},
    {"TsSongWithTwoPicturesSoughtToTheSecond", SongWithTwoPicturesTs, "song.ts", false, 0, 180, 90, 120},
};

// The clips are made once for all the tests of the process (the long ones take seconds).
std::string CaseFile(const SpanCase& ACase) { return ClipMadeOnce(ACase.File, ACase.Make); }

class PlayerUnequalSpansTest : public ::testing::TestWithParam<SpanCase> {
protected:
  void SetUp() override {
    ASSERT_TRUE(LoadPlayerLibraries());
    FFile = CaseFile(GetParam());
    ASSERT_FALSE(FFile.empty());
    FEvents.Attach(FPlayer);
    FPlayer.TriggerEventInMainThread = false;
  }
  void TearDown() override { FPlayer.Stop(true); }

  // The position in seconds from the file's start, and the sound's clock on the same scale.
  double Position() { return static_cast<double>(FPlayer.CurrentPTS()) / 1e6; }
  double Sound() { return SoundFromStart(FPlayer); }
  // The input's start time in seconds (an MPEG program stream's times start later by its muxer's delay).
  double StartSeconds() { return player_test::StartSeconds(FPlayer); }

  // Waits until the sound's clock has reached ASeconds (bounded by ATimeout).
  bool SoundReaches(double ASeconds, std::chrono::milliseconds ATimeout) {
    return WaitUntil([&] { return Sound() >= ASeconds; }, ATimeout);
  }

  // Whether the position stays with the sound's clock for about AFor of play: each position the player
  // reports meanwhile (and at least one, however long a busy machine holds its play thread) is the
  // sound's clock of its moment, never ahead of it by more than 0.15 s and never behind it by more than
  // kBehind. A report is judged against the sound's clock read before the look that last saw the
  // position before it (the report came after that) and right after the look that sees it, so that the
  // time the play thread waits between its reports on a busy machine judges nothing: only its value.
  ::testing::AssertionResult PositionFollowsTheSound(std::chrono::milliseconds AFor) {
    // Behind: the play thread reads the sound's clock and then sets the position, and may be held up
    // between the two on a busy machine.
    constexpr double kAhead = 0.15, kBehind = 0.5;
    double ahead = 0, behind = 0;
    double seenBefore = Sound();
    double seen = Position();
    int reports = 0;
    auto look = [&] {
      const double before = Sound();
      const double position = Position();
      const double after = Sound();
      if (position != seen) {
        ++reports;
        behind = std::max(behind, seenBefore - position);
        ahead = std::max(ahead, position - after);
        seen = position;
      }
      seenBefore = before;
      return false;
    };
    WaitUntil(look, AFor);
    if (reports == 0) WaitUntil([&] { return look(), reports > 0; }, 3000ms);
    if (reports == 0) return ::testing::AssertionFailure() << "the position stood at " << seen << " s";
    if (ahead <= kAhead && behind <= kBehind) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the position lay up to " << ahead << " s ahead of the sound's clock and up to "
                                         << behind << " s behind it";
  }

  // The number the panel should show with the sound's clock at ASound: the cover's, the first picture
  // before the pictures' start, the last one after their end.
  int ExpectedNumber(double ASound) const {
    const SpanCase& c = GetParam();
    if (c.Cover) return 0;
    const int last = static_cast<int>(std::lround((c.PicturesTo - c.PicturesFrom) / c.PictureSeconds)) - 1;
    if (ASound < c.PicturesFrom) return 0;
    return std::min(last, static_cast<int>((ASound - c.PicturesFrom) / c.PictureSeconds));
  }

  // Whether the panel shows the picture of the sound's clock (within APictures pictures, and a fifth of
  // a second); the screen is read between two readings of the sound's clock.
  ::testing::AssertionResult ShowsThePictureOfTheSound(int APictures = 0) {
    const double before = Sound();
    const int shown = ShownNumber(FPlayer);
    const double after = Sound();
    const int slack = APictures + (GetParam().Cover ? 0 : static_cast<int>(0.2 / GetParam().PictureSeconds));
    const int low = ExpectedNumber(before - 0.1), high = ExpectedNumber(after + 0.1);
    if (shown >= low - slack && shown <= high + slack) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the panel shows picture " << shown << " with the sound's clock at "
                                         << before << "-" << after << " s (pictures " << low << "-" << high << ")";
  }

  // Seconds: the time stamp of picture ANumber (the pictures from PicturesFrom, PictureSeconds apart).
  double PictureTime(int ANumber) const { return GetParam().PicturesFrom + ANumber * GetParam().PictureSeconds; }

  // Whether the player's record holds a picture put on the screen after AWall (WallClock) whose time
  // stamp lies at or past ASeconds (from the file's start; a cover counts whatever its stamp).
  bool ShownSinceAtOrPast(double AWall, double ASeconds) {
    for (const TShownPicture::TShownEntry& entry : ShownLog(FPlayer))
      if (entry.At > AWall && (GetParam().Cover || entry.PTS - StartSeconds() >= ASeconds - 0.2)) return true;
    return false;
  }

  std::string FFile;
  EventRecorder FEvents;
  TFFPlayer FPlayer;
};

// Played: the position runs with the sound from the start, a picture is on the panel, a seek while
// playing moves sound and position to the place at once (the sound waits for no picture that cannot
// come), and the end comes with the sound's.
TEST_P(PlayerUnequalSpansTest, PlayedThePositionIsTheSoundsThroughSeekAndEnd) {
  const SpanCase& c = GetParam();
  ASSERT_TRUE(FPlayer.Open(FFile, 0, false)) << FPlayer.LastErrMsg();
  ASSERT_TRUE(SoundReaches(0.5, 10000ms)) << "the sound did not play: " << Sound();
  EXPECT_GT(Position(), 0.2) << "the position did not move with the sound at " << Sound();
  EXPECT_TRUE(PositionFollowsTheSound(1000ms));
  ASSERT_TRUE(WaitUntil([&] { return ShownNumber(FPlayer) >= 0; }, 5000ms)) << "no picture on the panel";
  EXPECT_TRUE(ShowsThePictureOfTheSound());

  // While playing: the sound goes on from the place, not from where it was and not after a wait.
  const double seekAt = WallClock();
  FPlayer.Seek(static_cast<std::int64_t>(c.SeekTo * 1e6), TSeekFlags{}, false);
  EXPECT_TRUE(WaitUntil([&] {
    const double sound = Sound();
    return sound >= c.SeekTo + 0.5 && sound <= c.SeekTo + 1.5;
  }, 4000ms)) << "the sound's clock at " << Sound() << " s after a seek to " << c.SeekTo << " s";
  EXPECT_TRUE(PositionFollowsTheSound(500ms));
  // The picture of the place: once the player's record holds a picture it put on the screen after the
  // seek, at or past the place's picture (a busy machine may hold the decoding up for a while), the
  // panel shows the picture of the sound.
  EXPECT_TRUE(WaitUntil([&] { return ShownSinceAtOrPast(seekAt, PictureTime(ExpectedNumber(c.SeekTo))); }, 20000ms))
      << "no picture of the place was shown after the seek to " << c.SeekTo << " s";
  EXPECT_TRUE(WaitUntil([&] { return ShowsThePictureOfTheSound(); }, 2000ms)) << ShowsThePictureOfTheSound();

  // The end: sound and pictures played to it.
  const double duration = FEvents.DurationSeconds();
  FPlayer.Seek(static_cast<std::int64_t>((duration - 2.5) * 1e6), TSeekFlags{}, false);
  TPlaySamples play;
  ASSERT_TRUE(play.Record(FPlayer, FEvents, true, 20000ms)) << "no end";
  EXPECT_TRUE(EndedOnTime(play, StartSeconds() + duration, true, 0.25, 0.5));  // the end on the sound's clock
  EXPECT_GE(ShownNumber(FPlayer), 0) << "no picture on the panel at the end";
}

// Opened paused, as a selected row opens a file: the pause state comes with a picture on the panel and
// the position at the start; a paused seek puts the position at the place (or, within the pictures, at
// the key frame shown before it) and the panel shows its picture; play goes on from there with the
// sound.
TEST_P(PlayerUnequalSpansTest, OpenedPausedAPausedSeekPutsThePositionAtThePlace) {
  const SpanCase& c = GetParam();
  ASSERT_TRUE(OpenPausedAndWait(FPlayer, FEvents, FFile));
  ASSERT_TRUE(WaitUntil([&] { return ShownNumber(FPlayer) >= 0; }, 5000ms)) << "no picture on the panel";
  EXPECT_EQ(ShownNumber(FPlayer), 0);
  Serve(300ms);
  EXPECT_LE(Position(), 0.05);
  EXPECT_TRUE(FPlayer.Paused());

  FPlayer.Seek(static_cast<std::int64_t>(c.SeekTo * 1e6), TSeekFlags{}, true);
  ASSERT_TRUE(WaitUntil([&] { return !FPlayer.Seeking() && Position() >= c.SeekTo - 0.5; }, 5000ms))
      << "the position at " << Position() << " s after a paused seek to " << c.SeekTo << " s";
  Serve(300ms);
  EXPECT_TRUE(FPlayer.Paused());
  EXPECT_LE(Position(), c.SeekTo + 0.05);
  EXPECT_GE(Position(), c.SeekTo - 0.5);
  EXPECT_TRUE(ShowsThePictureOfTheSound(1));

  FPlayer.Resume();
  const double from = Sound();
  ASSERT_TRUE(SoundReaches(from + 0.5, 4000ms)) << "the sound did not go on: " << Sound();
  EXPECT_TRUE(PositionFollowsTheSound(500ms));
}

INSTANTIATE_TEST_SUITE_P(Files, PlayerUnequalSpansTest, ::testing::ValuesIn(kSpanCases),
                         [](const ::testing::TestParamInfo<SpanCase>& AInfo) { return AInfo.param.Name; });

// Sound-only files opened paused, as a selected row opens them: the pause state comes, the position
// holds at the start, and play goes on from there.
struct SoundOnlyCase {
  const char* Name;
  const char* File;
  const char* Codec;
  int SampleRate;
  int Channels;
};

void PrintTo(const SoundOnlyCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

class PlayerSoundOnlyPausedTest : public ::testing::TestWithParam<SoundOnlyCase> {};

TEST_P(PlayerSoundOnlyPausedTest, OpenedPausedReachesThePauseAndPlaysOnFromTheStart) {
  ASSERT_TRUE(LoadPlayerLibraries());
  const SoundOnlyCase& c = GetParam();
  TempDir dir;
  ClipSpec spec;
  spec.HasVideo = false;
  spec.Duration = 3.0;
  testing_support::AudioTrackSpec audio;
  audio.Codec = c.Codec;
  audio.SampleRate = c.SampleRate;
  audio.Channels = c.Channels;
  spec.Audio.push_back(audio);
  const std::string file = testing_support::MakeClipOrFail(dir, c.File, spec);
  ASSERT_FALSE(file.empty());
  EventRecorder events;
  TFFPlayer player;
  events.Attach(player);
  ASSERT_TRUE(OpenPausedAndWait(player, events, file));
  Serve(500ms);
  EXPECT_TRUE(player.Paused());
  EXPECT_LE(player.CurrentPTS(), 50000);
  player.Resume();
  EXPECT_TRUE(WaitUntil([&] { return player.CurrentPTS() >= 300000; }, 5000ms)) << player.CurrentPTS();
  player.Stop(true);
}

INSTANTIATE_TEST_SUITE_P(Codecs, PlayerSoundOnlyPausedTest,
                         ::testing::Values(SoundOnlyCase{"OggVorbis", "a.ogg", "libvorbis", 44100, 2},
                                           SoundOnlyCase{"Opus", "a.opus", "libopus", 48000, 2},
                                           SoundOnlyCase{"Wma", "a.wma", "wmav2", 44100, 2},
                                           SoundOnlyCase{"Wav96k", "a.wav", "pcm_s16le", 96000, 2},
                                           SoundOnlyCase{"Amr", "a.amr", "libopencore_amrnb", 8000, 1},
                                           SoundOnlyCase{"AlacM4a", "a.m4a", "alac", 44100, 2}),
                         [](const ::testing::TestParamInfo<SoundOnlyCase>& AInfo) { return AInfo.param.Name; });

// A video whose filter graph cannot be built shows no pictures: the sound plays, and after a seek
// goes on from the place at once (it waited for a picture that could not come).
TEST(PlayerBrokenPicturesTest, ASeekPlaysTheSoundFromThePlaceAtOnce) {
  ASSERT_TRUE(LoadPlayerLibraries());
  TempDir dir;
  ClipSpec spec = testing_support::FrameNumberClip();
  spec.FrameCount = 250;  // 10 s
  const std::string file = testing_support::MakeClipOrFail(dir, "broken.mkv", spec);
  ASSERT_FALSE(file.empty());
  EventRecorder events;
  TFFPlayer player;
  events.Attach(player);
  player.VideoFilters = "no_such_filter";
  ASSERT_TRUE(player.Open(file, 0, false)) << player.LastErrMsg();
  ASSERT_TRUE(WaitUntil([&] { return SoundClock(player) >= 0.5; }, 10000ms)) << SoundClock(player);
  for (const double place : {6.0, 2.0}) {
    player.Seek(static_cast<std::int64_t>(place * 1e6), TSeekFlags{}, false);
    EXPECT_TRUE(WaitUntil([&] {
      const double sound = SoundClock(player);
      return sound >= place + 0.5 && sound <= place + 1.5;
    }, 4000ms)) << "the sound's clock at " << SoundClock(player) << " s after a seek to " << place << " s";
  }
  player.Stop(true);
}

// Slide shows: numbered pictures, each its own key frame; the events come on the player's thread.
class PlayerSlideShowTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(LoadPlayerLibraries());
    events.Attach(player);
    player.TriggerEventInMainThread = false;
  }
  // ASlides pictures at ARate a second, with sound or without.
  std::string MakeSlides(AVRational ARate, int ASlides, bool ASound) {
    ClipSpec spec = testing_support::FrameNumberClip();
    if (!ASound) spec.Audio.clear();
    spec.Video.FrameRate = ARate;
    spec.Video.GopSize = 1;
    spec.FrameCount = ASlides;
    return testing_support::MakeClipOrFail(dir, "slides.mkv", spec);
  }
  TempDir dir;
  EventRecorder events;  // the player calls into it until it is destroyed
  TFFPlayer player;
};

// A slide show with sound (a picture a second): every slide is shown, each as the sound's clock comes
// to its time, by the player's record of what it showed when (on a busy machine a slide was left out
// by frame skipping, and the position stuck on the slide before).
TEST_F(PlayerSlideShowTest, WithSoundEverySlideIsShownAtItsTimeOnTheSoundsClock) {
  const std::string file = MakeSlides(AVRational{1, 1}, 6, true);
  ASSERT_FALSE(file.empty());
  ASSERT_TRUE(PlayToTheEnd(player, events, file));
  const std::vector<TShownPicture::TShownEntry> log = ShownLog(player);
  for (int slide = 0; slide < 6; ++slide) {
    auto entry = std::find_if(log.begin(), log.end(), [&](const TShownPicture::TShownEntry& AEntry) {
      return std::lround(AEntry.PTS) == slide;
    });
    ASSERT_NE(entry, log.end()) << "slide " << slide << " was not shown";
    EXPECT_NEAR(entry->Clock, slide, 0.3) << "slide " << slide << " shown with the sound's clock at " << entry->Clock;
  }
  player.Stop(true);
}

// A slide show without sound (a picture every 2 s) paused between two slides for longer than the time
// left to the next: the position stays where it had run to (it went back to the time of the slide on
// the screen), the slide stays (the next came up during the pause, and the position with it), and
// after play the next slide comes when the time left to it has run (it came that much later: the pause
// was taken to have begun when the slide was put up).
TEST_F(PlayerSlideShowTest, APauseHoldsThePositionWhereItHadRunTo) {
  const std::string file = MakeSlides(AVRational{1, 2}, 5, false);
  ASSERT_FALSE(file.empty());
  ASSERT_TRUE(player.Open(file, 0, false)) << player.LastErrMsg();
  ASSERT_TRUE(WaitUntil([&] { return player.CurrentPTS() >= 3000000; }, 10000ms)) << player.CurrentPTS();
  player.Pause();
  Serve(300ms);
  const std::int64_t held = player.CurrentPTS();
  EXPECT_GE(held, 3000000) << "the position went back at the pause";
  EXPECT_LT(held, 4000000);
  Serve(1200ms);
  EXPECT_EQ(player.CurrentPTS(), held);
  EXPECT_EQ(ShownNumber(player), 1) << "a slide came up during the pause";
  const double resumed = WallClock();
  player.Resume();
  ASSERT_TRUE(WaitUntil([&] { return ShownNumber(player) == 2; }, 10000ms)) << ShownNumber(player);
  // The player's record of when it put slide 2 (at 4 s) up.
  double shownAt = std::numeric_limits<double>::quiet_NaN();
  for (const TShownPicture::TShownEntry& entry : ShownLog(player))
    if (std::lround(entry.PTS) == 4) shownAt = entry.At;
  EXPECT_NEAR(shownAt - resumed, (4000000 - held) / 1e6, 0.3) << "slide 2 after the play";
  player.Stop(true);
}

}  // namespace
