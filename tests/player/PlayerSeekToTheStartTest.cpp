// A seek to the start (the panel's slider dragged to its left end) while playing, in every container
// that carries H.264 with B-frames as x264 writes them by default: the playback lands at the start,
// the file's first picture on the panel and the position near 0 running on, not at the next key frame.
//
// Judged by the player's record of what it showed (the first picture after the seek is the file's first
// one, by its time), the position and the picture on the panel.
#include <cmath>

#include "tests/player/PlayerTestSupport.h"

using namespace player_test;
using namespace std::chrono_literals;
using testing_support::ClipSpec;

namespace {

struct TStartCase {
  const char* Name;
  const char* Format;
  const char* File;
  const char* Sound;  // the sound's encoder
  int KeyEvery;       // pictures from one key frame to the next (25 a second)
  testing_support::OptionList Options = {};  // the muxer's
};

void PrintTo(const TStartCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

class PlayerSeekToTheStartTest : public ::testing::TestWithParam<TStartCase> {
protected:
  void SetUp() override {
    ASSERT_TRUE(LoadPlayerLibraries());
    FEvents.Attach(FPlayer);
    FPlayer.TriggerEventInMainThread = false;
  }
  void TearDown() override { FPlayer.Stop(true); }

  double Position() { return static_cast<double>(FPlayer.CurrentPTS()) / 1e6; }

  testing_support::TempDir FDir;
  EventRecorder FEvents;  // before the player, which calls it until it is gone
  TFFPlayer FPlayer;
};

// 12 s of numbered pictures (x264 with its default B-frames) and sound. Opened paused the panel shows
// picture 0; played for 3 s and sought to 0 while playing, the first picture shown after the seek is
// picture 0 again, the position lands near 0 and runs on with the picture on the panel (an FLV, which
// indexes its first key frame at its decoding time, before the start, landed at the next key frame,
// 2 s or 10 s on: its first seconds could not be played again).
TEST_P(PlayerSeekToTheStartTest, ASeekToTheStartWhilePlayingShowsTheFirstPicture) {
  const TStartCase& c = GetParam();
  ClipSpec clip = NumberedClip(c.Format, "libx264", c.Sound, 44100, 300, c.KeyEvery);
  clip.FormatOptions = c.Options;
  const std::string file = testing_support::MakeClipOrFail(FDir, c.File, clip);
  ASSERT_FALSE(file.empty());

  ASSERT_TRUE(OpenPausedAndWait(FPlayer, FEvents, file));
  ASSERT_TRUE(WaitUntil([&] { return ShownNumber(FPlayer) == 0; }, 3000ms)) << "the panel shows picture " << ShownNumber(FPlayer);
  const std::vector<TShownPicture::TShownEntry> opened = ShownLog(FPlayer);
  ASSERT_FALSE(opened.empty());
  const double firstPicture = opened.back().PTS;
  FPlayer.Resume();
  ASSERT_TRUE(WaitUntil([&] { return Position() >= 3.0; }, 6000ms)) << "the position at " << Position() << " s";

  const double seekAt = WallClock();
  const double playedTo = ShownLog(FPlayer).back().PTS;
  FPlayer.Seek(std::int64_t{0}, TSeekFlags{}, false);
  ASSERT_TRUE(WaitUntil([&] { return Position() < 2.5; }, 2000ms)) << "the position at " << Position() << " s after the seek";
  const double landedAt = WallClock();
  const double landed = Position();
  EXPECT_LE(landed, 0.3) << "where the position landed";
  // The first picture of the new place: pictures of the old one may still come up as the seek is asked.
  std::vector<double> shown;
  ASSERT_TRUE(WaitUntil([&] {
    shown.clear();
    for (const TShownPicture::TShownEntry& entry : ShownLog(FPlayer))
      if (entry.At >= seekAt && (!shown.empty() || entry.PTS < playedTo)) shown.push_back(entry.PTS);
    return !shown.empty();
  }, 2000ms)) << "no picture before " << playedTo << " s after the seek";
  EXPECT_NEAR(shown.front(), firstPicture, 0.001) << "the first picture shown after the seek";

  // Playing on from the start: the position runs on, no faster than the wall clock (it leaps to no key
  // frame), and the panel shows the picture of the position.
  ASSERT_TRUE(WaitUntil([&] { return Position() >= 1.0; }, 3000ms)) << "the position at " << Position() << " s";
  const double before = Position();
  const int number = ShownNumber(FPlayer);
  const double after = Position();
  EXPECT_LE(after, landed + (WallClock() - landedAt) + 0.5) << "the position ran ahead of the wall clock";
  EXPECT_GE(number * 0.04, before - 0.3) << "the panel shows picture " << number << " with the position at " << before << " s";
  EXPECT_LE(number * 0.04, after + 0.3) << "the panel shows picture " << number << " with the position at " << after << " s";
}

INSTANTIATE_TEST_SUITE_P(
    Containers, PlayerSeekToTheStartTest,
    ::testing::Values(TStartCase{"FlvKeyEvery2s", "flv", "start.flv", "aac", 50},
                      TStartCase{"FlvKeyEvery10s", "flv", "start.flv", "aac", 250},
                      TStartCase{"MatroskaKeyEvery2s", "matroska", "start.mkv", "aac", 50},
                      TStartCase{"MatroskaKeyEvery10s", "matroska", "start.mkv", "aac", 250},
                      TStartCase{"Mp4KeyEvery2s", "mp4", "start.mp4", "aac", 50},
                      TStartCase{"Mp4KeyEvery10s", "mp4", "start.mp4", "aac", 250},
                      TStartCase{"MovKeyEvery2s", "mov", "start.mov", "aac", 50},
                      TStartCase{"MovKeyEvery10s", "mov", "start.mov", "aac", 250},
                      TStartCase{"AviKeyEvery2s", "avi", "start.avi", "libmp3lame", 50},
                      TStartCase{"AviKeyEvery10s", "avi", "start.avi", "libmp3lame", 250},
                      TStartCase{"MpegTsKeyEvery2s", "mpegts", "start.ts", "aac", 50},
                      TStartCase{"MpegTsKeyEvery10s", "mpegts", "start.ts", "aac", 250},
                      TStartCase{"M2tsKeyEvery2s", "mpegts", "start.m2ts", "aac", 50, {{"mpegts_m2ts_mode", "1"}}},
                      TStartCase{"M2tsKeyEvery10s", "mpegts", "start.m2ts", "aac", 250, {{"mpegts_m2ts_mode", "1"}}}),
    [](const ::testing::TestParamInfo<TStartCase>& AInfo) { return AInfo.param.Name; });

}  // namespace
