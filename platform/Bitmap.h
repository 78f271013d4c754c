// TBitmap: the program's own 24-bit picture.
//
// Pixels are stored as B, G, R bytes, top row first; every scan line is padded to a multiple of four
// bytes (the layout of a 24-bit device-independent bitmap, so a line can be written to a BMP file or
// handed to an image library as it is). The engine converts decoded pictures into it, snapshots are
// saved from it and the GUI shows it.
//
// A TBitmap is a value: copying copies the pixels. It has no lock; one thread uses a bitmap at a time
// (its owner's), and a bitmap handed to another thread is handed over, or copied, first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A colour in the layout 0x00BBGGRR (red in the lowest byte).
using TColor = std::uint32_t;

constexpr TColor ColorRGB(std::uint8_t ARed, std::uint8_t AGreen, std::uint8_t ABlue) {
  return static_cast<TColor>(ARed) | (static_cast<TColor>(AGreen) << 8) | (static_cast<TColor>(ABlue) << 16);
}
constexpr std::uint8_t ColorRed(TColor AColor) { return static_cast<std::uint8_t>(AColor & 0xFF); }
constexpr std::uint8_t ColorGreen(TColor AColor) { return static_cast<std::uint8_t>((AColor >> 8) & 0xFF); }
constexpr std::uint8_t ColorBlue(TColor AColor) { return static_cast<std::uint8_t>((AColor >> 16) & 0xFF); }

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;

class TBitmap {
public:
  // An empty bitmap (0 x 0, no pixels).
  TBitmap() = default;
  // A black bitmap of the given size; a negative size raises Exception.
  TBitmap(int AWidth, int AHeight);

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  bool Empty() const { return FWidth == 0 || FHeight == 0; }

  // Bytes of one scan line: 3 x width rounded up to a multiple of 4.
  int RowSize() const { return RowSizeFor(FWidth); }
  static int RowSizeFor(int AWidth) { return (AWidth * 3 + 3) & ~3; }

  // Changes the size. An unchanged size keeps the pixels; any other size gives a black picture.
  // A negative size raises Exception.
  void SetSize(int AWidth, int AHeight);
  void SetWidth(int AWidth) { SetSize(AWidth, FHeight); }
  void SetHeight(int AHeight) { SetSize(FWidth, AHeight); }

  // Start of scan line ARow (0 = top): Width() pixels of B, G, R, then the padding.
  // A row outside 0..Height()-1 raises Exception "Scan line index out of range".
  std::uint8_t* ScanLine(int ARow);
  const std::uint8_t* ScanLine(int ARow) const;

  // All scan lines, top row first: Height() x RowSize() bytes (nullptr when empty).
  std::uint8_t* Data() { return FPixels.empty() ? nullptr : FPixels.data(); }
  const std::uint8_t* Data() const { return FPixels.empty() ? nullptr : FPixels.data(); }
  std::size_t DataSize() const { return FPixels.size(); }

  // Every pixel becomes AColor (the padding stays zero).
  void Fill(TColor AColor);

  // Pixel at (AX, AY); outside the picture raises Exception "Scan line index out of range".
  TColor Pixel(int AX, int AY) const;
  void SetPixel(int AX, int AY, TColor AColor);

  // Takes size and pixels of ASource.
  void Assign(const TBitmap& ASource) { *this = ASource; }

  bool operator==(const TBitmap&) const = default;

private:
  std::size_t Offset(int AX, int AY) const;

  int FWidth = 0;
  int FHeight = 0;
  std::vector<std::uint8_t> FPixels;  // FHeight scan lines of RowSize() bytes
};
