// Slide shows whose pictures lie more than the no-sync threshold apart (11, 20 and 60 s), played with no
// sound to follow: files without sound, and files with sound where no sound device opens (the pictures
// then play alone). Each slide stays on the panel for its time on the pictures' own clock, the wall clock
// from the first picture of the place: from the start, after a seek while playing, and after a seek while
// paused and a play. Slides of x264 with its default B-frames, in MP4, Matroska and MPEG-TS.
//
// Judged by looks at the panel (the number of the slide on it) and at the player's clock (the position
// it reports as it comes to it: a busy machine makes the reports rarer, not different), each against the
// wall clock from the moment the player put the place's first picture on the panel (its own record of
// what it showed when), and by the position events.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <tuple>

#include "tests/player/PlayerTestSupport.h"

using namespace player_test;
using namespace std::chrono_literals;
using testing_support::ClipSpec;

namespace {

constexpr int kSlides = 4;
// A slide may come up this much before its time and this much after it (a busy machine holds the
// refresh up); the player's clock, and the position events, may be this far off the wall clock's
// schedule.
constexpr double kEarly = 0.15;
constexpr double kLate = 0.5;
constexpr double kPositionSlack = 0.3;

// kSlides numbered slides (x264, its default B-frames) ASpacing seconds apart, with sound throughout or
// none.
ClipSpec SlideShow(const std::string& AFormat, int ASpacing, bool ASound) {
  ClipSpec clip;
  clip.Format = AFormat;
  clip.FrameCount = kSlides;
  clip.Video.Codec = "libx264";
  clip.Video.FrameRate = AVRational{1, ASpacing};
  clip.Video.FrameNumberPattern = true;
  if (ASound) {
    testing_support::AudioTrackSpec audio;
    audio.Codec = "aac";
    audio.SampleRate = 22050;
    audio.Channels = 1;
    clip.Audio.push_back(audio);
  }
  return clip;
}

struct TContainer {
  const char* Name;
  const char* Format;
  const char* Extension;
};

void PrintTo(const TContainer& AContainer, std::ostream* AOut) { *AOut << AContainer.Name; }

const TContainer kContainers[] = {{"Mp4", "mp4", "mp4"}, {"Matroska", "matroska", "mkv"}, {"MpegTs", "mpegts", "ts"}};

// The container, the slides' spacing (seconds) and whether the file has sound (played without a sound
// device).
using TSlidesCase = std::tuple<TContainer, int, bool>;

std::string CaseName(const ::testing::TestParamInfo<TSlidesCase>& AInfo) {
  const auto& [container, spacing, sound] = AInfo.param;
  return std::string(container.Name) + "Every" + std::to_string(spacing) + "s" + (sound ? "SoundWithoutDevice" : "Silent");
}

class PlayerSlidesFarApartTest : public ::testing::TestWithParam<TSlidesCase> {
protected:
  void SetUp() override {
    ASSERT_TRUE(LoadPlayerLibraries());
    FEvents.Attach(FPlayer);
    FPlayer.TriggerEventInMainThread = false;
    if (Sound()) FNoDevice.emplace("SDL_AUDIODRIVER", "no_such_device");
  }
  void TearDown() override { FPlayer.Stop(true); }

  const TContainer& Container() const { return std::get<0>(GetParam()); }
  double Spacing() const { return std::get<1>(GetParam()); }
  bool Sound() const { return std::get<2>(GetParam()); }

  // The case's slide show, made once for the process.
  std::string File() {
    const TContainer container = Container();
    const int spacing = std::get<1>(GetParam());
    const bool sound = Sound();
    const std::string name = std::string("slides") + std::to_string(spacing) + (sound ? "-sound." : "-silent.") + container.Extension;
    return ClipMadeOnce(name, [&] { return SlideShow(container.Format, spacing, sound); });
  }
  // Opens the case's file, playing or paused; with sound, no sound device opens and the pictures play
  // alone.
  ::testing::AssertionResult Open(bool APaused) {
    const std::string file = File();
    if (file.empty()) return ::testing::AssertionFailure() << "no clip";
    if (APaused) {
      if (::testing::AssertionResult opened = OpenPausedAndWait(FPlayer, FEvents, file); !opened) return opened;
    } else if (!FPlayer.Open(file, 0, false)) {
      return ::testing::AssertionFailure() << "open failed: " << FPlayer.LastErrMsg();
    }
    if (FPlayer.AudioStreamIndex() != -1) return ::testing::AssertionFailure() << "a sound device opened";
    return ::testing::AssertionSuccess();
  }

  // FFmpeg's length of an MPEG-TS estimated from its time stamps passes over every step of a minute or
  // more between the last pictures: a silent one of slides a minute apart is told to last 12 s (the
  // sound's length counts where there is sound), and a seek is held within that length.
  bool LengthToldShort() const { return std::string(Container().Format) == "mpegts" && !Sound() && Spacing() >= 60; }

  double Position() { return static_cast<double>(FPlayer.CurrentPTS()) / 1e6; }
  // The position by the player's clock at this moment, as the player reports it when its refresh comes
  // to it (seconds from the file's start); NaN while no file is open.
  double ClockPosition() {
    std::lock_guard<std::recursive_mutex> guard(FPlayer.FStateLock);
    TVideoState* is = FPlayer.VideoState();
    if (is == nullptr) return std::numeric_limits<double>::quiet_NaN();
    return StampOfTime(is, GetVideoPosition(is)) - static_cast<double>(is->StartTime) / 1e6;
  }
  void SeekTo(double ASeconds) { FPlayer.Seek(static_cast<std::int64_t>(std::llround(ASeconds * 1e6)), TSeekFlags{}, false); }

  // The first picture the player put on the panel at or after AFrom (WallClock), by its record: its
  // moment, and its slide by its time.
  struct TFirstShown {
    double At;
    int Slide;
  };
  std::optional<TFirstShown> FirstShownSince(double AFrom) {
    const double start = StartSeconds(FPlayer);
    for (const TShownPicture::TShownEntry& entry : ShownLog(FPlayer))
      if (entry.At >= AFrom) return TFirstShown{entry.At, static_cast<int>(std::lround((entry.PTS - start) / Spacing()))};
    return std::nullopt;
  }
  // Waits (up to ATimeout) for the first picture the player puts on the panel at or after AFrom.
  std::optional<TFirstShown> AwaitFirstShownSince(double AFrom, std::chrono::milliseconds ATimeout) {
    std::optional<TFirstShown> first;
    WaitUntil([&] { return (first = FirstShownSince(AFrom)).has_value(); }, ATimeout);
    return first;
  }

  // The player's clock and what the panel shows, looked at every few milliseconds.
  struct TLook {
    double At;        // WallClock as the clock was read, right before the panel
    double Position;  // ClockPosition
    int Shown;
    double Done;      // WallClock once the panel was read
  };
  std::vector<TLook> Look(std::chrono::milliseconds AFor) {
    std::vector<TLook> looks;
    const double end = WallClock() + std::chrono::duration<double>(AFor).count();
    WaitUntil([&] {
      const double now = WallClock();
      if (now >= end) return true;
      const double position = ClockPosition();
      const int shown = ShownNumber(FPlayer);
      looks.push_back({now, position, shown, WallClock()});
      return false;
    }, AFor + 5000ms);
    return looks;
  }

  // Whether the looks follow the schedule of a playback that stood at APlace (seconds from the file's
  // start) and ran on with the wall clock from a moment from AFrom to ATo (WallClock; ATo < AFrom: at
  // AFrom): every look shows a slide of the time the panel was read in (within kEarly before and kLate
  // after a slide's change) and the player's clock is the moment's (within kPositionSlack). With
  // APlaying false the playback stands at APlace.
  ::testing::AssertionResult OnSchedule(const std::vector<TLook>& ALooks, double APlace, double AFrom, bool APlaying = true,
                                        double ATo = -1) {
    const double spacing = Spacing();
    const double to = std::max(AFrom, ATo);
    auto earliestPlace = [&](double AWhen) { return APlaying ? APlace + std::max(0.0, AWhen - to) : APlace; };
    auto latestPlace = [&](double AWhen) { return APlaying ? APlace + (AWhen - AFrom) : APlace; };
    auto slideAt = [&](double APlaceOf) { return std::clamp(static_cast<int>(std::floor(APlaceOf / spacing)), 0, kSlides - 1); };
    int judged = 0;
    for (const TLook& look : ALooks) {
      if (look.At < AFrom) continue;
      const double place = latestPlace(look.At);
      const int earliest = slideAt(earliestPlace(look.At) - kLate), latest = slideAt(latestPlace(look.Done) + kEarly);
      if (look.Shown < earliest || look.Shown > latest)
        return ::testing::AssertionFailure() << (look.At - AFrom) << " s on (at " << place << " s of the file) the panel shows slide "
                                             << look.Shown << ", not slide " << slideAt(place);
      if (look.Position < earliestPlace(look.At) - kPositionSlack || look.Position > place + kPositionSlack)
        return ::testing::AssertionFailure() << (look.At - AFrom) << " s on (at " << place << " s of the file) the position is "
                                             << look.Position << " s";
      ++judged;
    }
    if (judged == 0) return ::testing::AssertionFailure() << "no look at the panel";
    return ::testing::AssertionSuccess();
  }

  // Whether the position events from AFirst on ran from APlace on, never back and never past where
  // the wall clock could have taken them from AFrom (WallClock), when the playback stood at the place
  // (the events of the place before a seek, below ABefore seconds, are passed over).
  ::testing::AssertionResult PositionsRanFrom(std::size_t AFirst, double ABefore, double APlace, double AFrom) {
    std::vector<std::int64_t> positions;
    double upTo;
    {
      std::lock_guard<std::mutex> guard(FEvents.Lock);
      positions.assign(FEvents.Positions.begin() + static_cast<std::ptrdiff_t>(AFirst), FEvents.Positions.end());
      upTo = WallClock() - AFrom;
    }
    double last = -1;
    for (const std::int64_t microseconds : positions) {
      const double position = static_cast<double>(microseconds) / 1e6;
      if (last < 0 && position < ABefore) continue;
      if (position < APlace - 0.05 || position > APlace + upTo + kPositionSlack)
        return ::testing::AssertionFailure() << "a position event at " << position << " s from " << APlace << " s, "
                                             << upTo << " s on";
      if (position < last - 0.02)
        return ::testing::AssertionFailure() << "the position went back from " << last << " s to " << position << " s";
      last = position;
    }
    if (last < 0) return ::testing::AssertionFailure() << "no position event";
    return ::testing::AssertionSuccess();
  }

  std::size_t PositionEvents() { return FEvents.PositionCount(); }

  std::optional<ScopedEnv> FNoDevice;  // set before the player's SDL starts, restored after it stopped
  EventRecorder FEvents;  // before the player, which calls it until it is gone
  TFFPlayer FPlayer;
};

// Played from the start the first slide stays for its time and the position runs at the wall clock's
// pace (the slides raced to the last one in a few seconds, each taken to last as long as the picture
// before it: nothing). For slides 11 s apart the second slide comes at its time and stays; for slides
// further apart the first few seconds show that nothing comes early.
TEST_P(PlayerSlidesFarApartTest, FromTheStartEachSlideStaysForItsTime) {
  const double opened = WallClock();
  ASSERT_TRUE(Open(false));
  const std::optional<TFirstShown> first = AwaitFirstShownSince(opened, 5000ms);
  ASSERT_TRUE(first.has_value()) << "no picture";
  EXPECT_EQ(first->Slide, 0);
  const double watch = Spacing() < 15 ? Spacing() + 1.5 : 4.0;
  EXPECT_TRUE(OnSchedule(Look(std::chrono::milliseconds(std::lround(watch * 1000))), 0, first->At));
  EXPECT_TRUE(PositionsRanFrom(0, -1, 0, first->At));
  EXPECT_FALSE(FEvents.HasState(psEnd));
}

// A seek while playing to 3 s before the third slide's time, into the second slide: that slide is shown
// at once, the position lands at the place and runs on from it, and the third slide comes 3 s later.
TEST_P(PlayerSlidesFarApartTest, ASeekWhilePlayingShowsTheSlideOfThePlaceAndTheNextAtItsTime) {
  if (LengthToldShort()) GTEST_SKIP() << "the file's length is told as 12 s";
  ASSERT_TRUE(Open(false));
  ASSERT_TRUE(WaitUntil([&] { return ShownNumber(FPlayer) == 0 && Position() >= 0.5; }, 5000ms))
      << "the panel shows slide " << ShownNumber(FPlayer) << ", the position at " << Position() << " s";
  const double place = 2 * Spacing() - 3;
  const std::size_t events = PositionEvents();
  const double seekAt = WallClock();
  SeekTo(place);
  const std::optional<TFirstShown> first = AwaitFirstShownSince(seekAt, 2000ms);
  ASSERT_TRUE(first.has_value()) << "no picture after the seek";
  EXPECT_EQ(first->Slide, 1) << "the first slide shown after the seek";
  EXPECT_TRUE(OnSchedule(Look(4000ms), place, first->At));
  EXPECT_TRUE(PositionsRanFrom(events, 2.0, place, first->At));
}

// A file opened paused, sought to 2 s before the third slide's time, into the second slide: the panel
// shows that slide and the position stands at the place for as long as the pause lasts (longer than the
// time left to the next slide); after play the position runs on from the place and the third slide
// comes 2 s later.
TEST_P(PlayerSlidesFarApartTest, ASeekWhilePausedShowsTheSlideOfThePlaceAndPlayGoesOnFromIt) {
  if (LengthToldShort()) GTEST_SKIP() << "the file's length is told as 12 s";
  ASSERT_TRUE(Open(true));
  ASSERT_TRUE(WaitUntil([&] { return ShownNumber(FPlayer) == 0; }, 5000ms)) << ShownNumber(FPlayer);
  const double place = 2 * Spacing() - 2;
  const std::size_t events = PositionEvents();
  ASSERT_TRUE(WaitingSeekEnds(FPlayer, place, 5000ms)) << "the paused seek did not end";
  ASSERT_TRUE(WaitUntil([&] { return ShownNumber(FPlayer) == 1; }, 1000ms))
      << "the panel shows slide " << ShownNumber(FPlayer) << " after the paused seek";
  const double seekEnded = WallClock();
  EXPECT_TRUE(OnSchedule(Look(2500ms), place, seekEnded, false)) << "while paused";
  EXPECT_TRUE(FPlayer.Paused());
  // Play goes on from a moment within the call (it may wait a moment for the seek's end to be told).
  const double resuming = WallClock();
  FPlayer.Resume();
  const double resumed = WallClock();
  EXPECT_TRUE(OnSchedule(Look(3000ms), place, resuming, true, resumed));
  EXPECT_TRUE(PositionsRanFrom(events, 0.01, place, resuming));
}

INSTANTIATE_TEST_SUITE_P(Shapes, PlayerSlidesFarApartTest,
                         ::testing::Combine(::testing::ValuesIn(kContainers), ::testing::Values(11, 20, 60),
                                            ::testing::Bool()),
                         CaseName);

}  // namespace
