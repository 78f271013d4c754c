#include "bench/BenchShownNumber.h"

#include <chrono>
#include <cstdint>

#include "Src/FFPlay/FFPlay.h"
#include "Src/FFPlay/PlayerState.h"
#include "Src/FFmpegLoader/SdlApi.h"
#include "platform/Bitmap.h"
#include "tests/support/MediaDrawing.h"
#include "tests/support/MediaGenerator.h"

namespace bench {

namespace {

using testing_support::detail::kStripCells;

// The strip read back as a small picture: every column and row of it lies inside the strip, which
// the reader finds in any picture of at least 16 x 8.
constexpr int kColumnsPerCell = 8;
constexpr int kStripWidth = kStripCells * kColumnsPerCell;
constexpr int kStripRows = 8;

TColor PixelColour(const SDL_Surface* AScreen, int AX, int AY) {
  const auto* row = reinterpret_cast<const Uint32*>(static_cast<const std::uint8_t*>(AScreen->pixels) +
                                                    AY * AScreen->pitch);
  const Uint32 pixel = row[AX];
  const SDL_PixelFormat* f = AScreen->format;
  auto part = [&](Uint32 AMask, Uint8 AShift, Uint8 ALoss) {
    return static_cast<std::uint8_t>(((pixel & AMask) >> AShift) << ALoss);
  };
  return ColorRGB(part(f->Rmask, f->Rshift, f->Rloss), part(f->Gmask, f->Gshift, f->Gloss),
                  part(f->Bmask, f->Bshift, f->Bloss));
}

// The strip of the picture drawn into ARect of the screen; the surface is locked.
TBitmap StripOf(const SDL_Surface* AScreen, const SDL_Rect& ARect) {
  TBitmap strip;
  strip.SetSize(kStripWidth, kStripRows);
  const int top = testing_support::detail::StripTop(ARect.h);
  const int height = testing_support::detail::StripBottom(ARect.h) - top;
  for (int row = 0; row < kStripRows; ++row) {
    const int y = ARect.y + top + (2 * row + 1) * height / (2 * kStripRows);
    for (int column = 0; column < kStripWidth; ++column) {
      const int x = ARect.x + (2 * column + 1) * ARect.w / (2 * kStripWidth);
      strip.SetPixel(column, row, PixelColour(AScreen, x, y));
    }
  }
  return strip;
}

}  // namespace

int ShownPictureNumber(TCustomPlayer& APlayer) {
  if (!APlayer.LockData(std::chrono::milliseconds(200))) return -1;
  int number = -1;
  SDL_Surface* screen = APlayer.Fscreen;
  TVideoState* is = APlayer.VideoState();
  if (screen != nullptr && is != nullptr && screen->format->BytesPerPixel == 4 && sdl::SDL_LockSurface(screen) == 0) {
    const SDL_Rect rect = is->picture_rect;
    if (rect.w >= kStripWidth && rect.h >= kStripRows && rect.x + rect.w <= screen->w && rect.y + rect.h <= screen->h)
      number = testing_support::ReadFrameNumber(StripOf(screen, rect));
    sdl::SDL_UnlockSurface(screen);
  }
  APlayer.UnlockData();
  return number;
}

}  // namespace bench
