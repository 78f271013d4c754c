/*
 * Holds the pixels in one byte vector and turns rows and coordinates into positions in it. SetSize
 * alone allocates, and the accessors check their arguments against the size it stored before they
 * touch a byte.
 */
#include "platform/Bitmap.h"

#include "platform/Exception.h"

namespace {
// Keeps 3 x width and the pixel count far from overflowing.
constexpr int kMaxSide = 1 << 16;
}  // namespace

TBitmap::TBitmap(int AWidth, int AHeight) { SetSize(AWidth, AHeight); }

void TBitmap::SetSize(int AWidth, int AHeight) {
  // Runs before any field changes, so a refused size leaves the bitmap as it was. A side of
  // exactly 65536 is still accepted.
  if (AWidth < 0 || AHeight < 0 || AWidth > kMaxSide || AHeight > kMaxSide) throw Exception("Invalid bitmap size");
  if (AWidth == FWidth && AHeight == FHeight) return;
  FWidth = AWidth;
  FHeight = AHeight;
  FPixels.assign(static_cast<std::size_t>(RowSizeFor(AWidth)) * static_cast<std::size_t>(AHeight), 0);
  if (FWidth == 0 || FHeight == 0) FPixels.clear();
}

std::uint8_t* TBitmap::ScanLine(int ARow) {
  // The empty test matters for a bitmap 0 wide and 5 high: row 0 is in range, but there are no
  // bytes to point to.
  if (ARow < 0 || ARow >= FHeight || FPixels.empty()) throw Exception("Scan line index out of range");
  return FPixels.data() + static_cast<std::size_t>(ARow) * static_cast<std::size_t>(RowSize());
}

const std::uint8_t* TBitmap::ScanLine(int ARow) const { return const_cast<TBitmap*>(this)->ScanLine(ARow); }

void TBitmap::Fill(TColor AColor) {
  for (int row = 0; row < FHeight; ++row) {
    std::uint8_t* line = ScanLine(row);
    for (int x = 0; x < FWidth; ++x) {
      line[3 * x] = ColorBlue(AColor);
      line[3 * x + 1] = ColorGreen(AColor);
      line[3 * x + 2] = ColorRed(AColor);
    }
  }
}

// Checks the column too, since one past the width would land in padding or the next row. At width
// 5 a row takes 16 bytes, so (2, 1) is at 16 + 6 = 22.
std::size_t TBitmap::Offset(int AX, int AY) const {
  if (AX < 0 || AX >= FWidth || AY < 0 || AY >= FHeight) throw Exception("Scan line index out of range");
  return static_cast<std::size_t>(AY) * static_cast<std::size_t>(RowSize()) + 3 * static_cast<std::size_t>(AX);
}

TColor TBitmap::Pixel(int AX, int AY) const {
  const std::uint8_t* p = FPixels.data() + Offset(AX, AY);
  return ColorRGB(p[2], p[1], p[0]);
}

void TBitmap::SetPixel(int AX, int AY, TColor AColor) {
  std::uint8_t* p = FPixels.data() + Offset(AX, AY);
  p[0] = ColorBlue(AColor);
  p[1] = ColorGreen(AColor);
  p[2] = ColorRed(AColor);
}
