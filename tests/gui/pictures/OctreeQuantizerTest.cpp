// The octree palette and the error diffusion onto it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "gui/pictures/OctreeQuantizer.h"
#include "tests/gui/pictures/PictureReaders.h"

namespace {

using namespace picture_test;

TColor ToColor(const gui::TPaletteColor& AColour) { return ColorRGB(AColour.Red, AColour.Green, AColour.Blue); }

TEST(OctreeQuantizerTest, FewColoursAreKeptExactly) {
  const TBitmap picture = BandedBitmap(70, 10);
  const gui::TIndexedPicture indexed = gui::QuantizeBitmap(picture);
  std::set<TColor> palette;
  for (const auto& colour : indexed.Palette) palette.insert(ToColor(colour));
  EXPECT_EQ(palette, std::set<TColor>(BandColours().begin(), BandColours().end()));
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x)
      ASSERT_EQ(ToColor(indexed.Palette[indexed.Pixels[y * picture.Width() + x]]), picture.Pixel(x, y));
}

TEST(OctreeQuantizerTest, ManyColoursFitThePaletteLimit) {
  // 64 x 64 x 4 cells of the 6-bit colour cube: 16384 leaves before reduction.
  TBitmap picture(256, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 256; ++x)
      picture.SetPixel(x, y, ColorRGB(static_cast<std::uint8_t>((x % 64) * 4), static_cast<std::uint8_t>(y * 4),
                                      static_cast<std::uint8_t>((x / 64) * 64)));
  ASSERT_GT(DistinctColours(picture), 256u);
  for (int limit : {256, 16, 1}) {
    SCOPED_TRACE(limit);
    gui::TOctreePalette palette(picture, limit);
    EXPECT_LE(static_cast<int>(palette.Colors().size()), limit);
    EXPECT_GE(static_cast<int>(palette.Colors().size()), limit / 2);  // folding does not throw away too much
    const gui::TIndexedPicture indexed = gui::DitherToPalette(picture, palette);
    ASSERT_EQ(indexed.Pixels.size(), 256u * 64u);
    for (std::uint8_t index : indexed.Pixels) ASSERT_LT(index, palette.Colors().size());
  }
  // With one colour left it is the average of the picture.
  gui::TOctreePalette single(picture, 1);
  ASSERT_EQ(single.Colors().size(), 1u);
  EXPECT_NEAR(single.Colors()[0].Red, 126, 1);
  EXPECT_NEAR(single.Colors()[0].Blue, 96, 1);
}

TEST(OctreeQuantizerTest, LargeFlatAreasSurviveFolding) {
  // Three large flat areas among a noisy strip of many rare colours: folding takes the rare ones first.
  TBitmap picture(300, 100);
  const TColor flat[3] = {ColorRGB(201, 13, 77), ColorRGB(3, 250, 129), ColorRGB(66, 66, 255)};
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 300; ++x)
      picture.SetPixel(x, y, y < 90 ? flat[x / 100]
                                    : ColorRGB(static_cast<std::uint8_t>(x * 7 + y), static_cast<std::uint8_t>(x * 13),
                                               static_cast<std::uint8_t>(y * 29 + x * 3)));
  ASSERT_GT(DistinctColours(picture), 256u);
  gui::TOctreePalette palette(picture);
  for (TColor colour : flat) {
    const std::uint8_t index = palette.IndexOf(ColorRed(colour), ColorGreen(colour), ColorBlue(colour));
    EXPECT_EQ(ToColor(palette.Colors()[index]), colour);
  }
}

TEST(OctreeQuantizerTest, DiffusionKeepsTheAverageOfAGrey) {
  // A grey that the palette lacks comes out as a mix of black and white with the grey's average; a
  // plain nearest-colour mapping would give all black.
  TBitmap blackAndWhite(2, 1);
  blackAndWhite.SetPixel(1, 0, ColorRGB(255, 255, 255));
  gui::TOctreePalette palette(blackAndWhite);
  ASSERT_EQ(palette.Colors().size(), 2u);
  TBitmap grey(64, 64);
  grey.Fill(ColorRGB(100, 100, 100));
  const gui::TIndexedPicture indexed = gui::DitherToPalette(grey, palette);
  double sum = 0;
  for (std::uint8_t index : indexed.Pixels) sum += indexed.Palette[index].Red;
  EXPECT_NEAR(sum / indexed.Pixels.size(), 100.0, 2.0);
}

}  // namespace
