/*
 * Checks the memory layout, pixel access, resizing, copying and range checks of a 24-bit bitmap.
 * Each test builds its own small bitmap, writes through the pixel calls and reads back either the
 * same way or through the raw scan lines, so a layout error cannot hide behind matching read and
 * write code.
 */
#include <gtest/gtest.h>

#include "platform/Bitmap.h"
#include "platform/Exception.h"

TEST(Bitmap, ScanLinesArePaddedToFourBytes) {
  struct Case {
    int Width;
    int RowSize;
  } cases[] = {{0, 0}, {1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}, {15, 48}, {16, 48}};
  for (const Case& c : cases) {
    TBitmap bitmap(c.Width, 3);
    // A row is three bytes per pixel rounded up to a multiple of four: width 5 needs 15 bytes and
    // takes 16, width 16 needs 48 and takes no padding.
    EXPECT_EQ(bitmap.RowSize(), c.RowSize) << c.Width;
    EXPECT_EQ(bitmap.DataSize(), c.Width == 0 ? 0u : static_cast<std::size_t>(3 * c.RowSize)) << c.Width;
  }
  TBitmap bitmap(5, 3);
  EXPECT_EQ(bitmap.ScanLine(1) - bitmap.ScanLine(0), 16);
  EXPECT_EQ(bitmap.ScanLine(0), bitmap.Data());
}

TEST(Bitmap, PixelsAreBlueGreenRedTopRowFirst) {
  TBitmap bitmap(3, 2);
  EXPECT_EQ(bitmap.Pixel(2, 1), clBlack);
  bitmap.SetPixel(1, 1, ColorRGB(10, 20, 30));
  const std::uint8_t* line = bitmap.ScanLine(1);
  // Pixel 1 starts at byte 1 * 3 = 3, with blue (30) first.
  EXPECT_EQ(line[3], 30);
  EXPECT_EQ(line[4], 20);
  EXPECT_EQ(line[5], 10);
  EXPECT_EQ(bitmap.Pixel(1, 1), ColorRGB(10, 20, 30));
  EXPECT_EQ(bitmap.Pixel(1, 0), clBlack);

  bitmap.Fill(ColorRGB(1, 2, 3));
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(bitmap.Pixel(x, y), ColorRGB(1, 2, 3));
    // The padding of each line stays zero.
    for (int i = 9; i < bitmap.RowSize(); ++i) EXPECT_EQ(bitmap.ScanLine(y)[i], 0);
  }
}

TEST(Bitmap, SizeChangesAndCopies) {
  TBitmap bitmap(4, 4);
  bitmap.Fill(clWhite);
  bitmap.SetSize(4, 4);  // unchanged size keeps the picture
  EXPECT_EQ(bitmap.Pixel(3, 3), clWhite);
  bitmap.SetWidth(6);    // any other size gives a black picture
  EXPECT_EQ(bitmap.Width(), 6);
  EXPECT_EQ(bitmap.Height(), 4);
  EXPECT_EQ(bitmap.Pixel(3, 3), clBlack);

  TBitmap copy;
  EXPECT_TRUE(copy.Empty());
  copy.Assign(bitmap);
  EXPECT_EQ(copy, bitmap);
  copy.SetPixel(0, 0, clWhite);  // the copy has pixels of its own
  EXPECT_EQ(bitmap.Pixel(0, 0), clBlack);
  EXPECT_NE(copy, bitmap);
}

TEST(Bitmap, OutOfRangeAccessRaises) {
  TBitmap bitmap(2, 2);
  EXPECT_THROW(bitmap.ScanLine(2), Exception);
  EXPECT_THROW(bitmap.ScanLine(-1), Exception);
  // With width 2 the last valid column is 1, so 2 is the first one refused.
  EXPECT_THROW(bitmap.Pixel(2, 0), Exception);
  EXPECT_THROW(bitmap.SetPixel(0, -1, clWhite), Exception);
  EXPECT_THROW(bitmap.SetSize(-1, 2), Exception);
  TBitmap empty;
  EXPECT_THROW(empty.ScanLine(0), Exception);
  EXPECT_EQ(empty.Data(), nullptr);
}
