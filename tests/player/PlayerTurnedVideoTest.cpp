// A phone video stored turned (a display matrix in the MP4 track) plays upright: the picture on the
// screen and the captured picture (the snapshot) both show the upright picture, in its upright shape.
#include <optional>

#include "tests/player/PlayerTestSupport.h"
#include "tests/support/TurnedPictures.h"

using namespace player_test;
using namespace std::chrono_literals;
using testing_support::TurnCase;

namespace {

class PlayerTurnedVideoTest : public ::testing::TestWithParam<TurnCase> {};

TEST_P(PlayerTurnedVideoTest, ScreenAndCaptureShowTheUprightPicture) {
  const TurnCase& c = GetParam();
  ASSERT_TRUE(LoadPlayerLibraries());
  testing_support::TempDir dir;
  const std::string file = testing_support::MakeClipOrFail(dir, "phone.mp4", testing_support::TurnedClip(c));
  ASSERT_FALSE(file.empty());
  const int width = c.SwapsSides ? testing_support::kTurnedHeight : testing_support::kTurnedWidth;
  const int height = c.SwapsSides ? testing_support::kTurnedWidth : testing_support::kTurnedHeight;

  EventRecorder events;
  TFFPlayer player;
  events.Attach(player);
  ASSERT_TRUE(OpenPausedAndWait(player, events, file));
  // The capture: the upright picture at its upright size.
  std::int64_t pts = -1;
  ASSERT_TRUE(WaitUntil([&] { return player.CurrentFrame(pts)->Width() > 0; }, 5000ms));
  const TBitmap captured = *player.CurrentFrame(pts);
  EXPECT_EQ(captured.Width(), width);
  EXPECT_EQ(captured.Height(), height);
  EXPECT_EQ(testing_support::QuadrantColours(captured), c.Upright);
  // The screen: the same picture, in the upright shape.
  TBitmap shown;
  ASSERT_TRUE(WaitUntil([&] { return !(shown = ShownPicture(player)).Empty(); }, 5000ms)) << "nothing shown";
  EXPECT_NEAR(static_cast<double>(shown.Width()) / shown.Height(), static_cast<double>(width) / height, 0.05)
      << shown.Width() << "x" << shown.Height();
  EXPECT_EQ(testing_support::QuadrantColours(shown), c.Upright);
  player.Stop(true);
}

INSTANTIATE_TEST_SUITE_P(Turns, PlayerTurnedVideoTest, ::testing::ValuesIn(testing_support::TurnCases()),
                         [](const ::testing::TestParamInfo<TurnCase>& AInfo) { return AInfo.param.Name; });

}  // namespace
