// A phone video stored turned (a display matrix in the MP4 track) plays upright: the picture on the
// screen and the captured picture (the snapshot) both show the upright picture, in its upright shape.
#include <optional>

#include "Src/FFPlay/PlayerState.h"
#include "Src/FFmpegLoader/SdlApi.h"
#include "tests/player/PlayerTestSupport.h"
#include "tests/support/TurnedPictures.h"

using namespace player_test;
using namespace std::chrono_literals;
using testing_support::TurnCase;

namespace {

// The part of the screen the picture was drawn to, copied out under the data lock; empty before the
// first picture.
TBitmap ShownPicture(TCustomPlayer& APlayer) {
  TBitmap picture;
  if (!APlayer.LockData(5000ms)) return picture;
  SDL_Surface* screen = APlayer.Fscreen;
  TVideoState* is = APlayer.VideoState();
  if (screen != nullptr && is != nullptr && screen->format->BytesPerPixel == 4 && sdl::SDL_LockSurface(screen) == 0) {
    const SDL_Rect rect = is->picture_rect;
    if (rect.w > 0 && rect.h > 0 && rect.x + rect.w <= screen->w && rect.y + rect.h <= screen->h) {
      picture.SetSize(rect.w, rect.h);
      for (int y = 0; y < rect.h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const std::uint8_t*>(screen->pixels) +
                                                          (rect.y + y) * screen->pitch) + rect.x;
        for (int x = 0; x < rect.w; ++x) {
          const SDL_PixelFormat* f = screen->format;
          auto part = [&](Uint32 AMask, Uint8 AShift, Uint8 ALoss) {
            return static_cast<std::uint8_t>(((row[x] & AMask) >> AShift) << ALoss);
          };
          picture.SetPixel(x, y, ColorRGB(part(f->Rmask, f->Rshift, f->Rloss), part(f->Gmask, f->Gshift, f->Gloss),
                                          part(f->Bmask, f->Bshift, f->Bloss)));
        }
      }
    }
    sdl::SDL_UnlockSurface(screen);
  }
  APlayer.UnlockData();
  return picture;
}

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
