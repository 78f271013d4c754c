// The four picture writers: each file is read back with its format's own decoder and compared with the
// bitmap it was written from, at widths that need every amount of row padding.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "gui/pictures/PictureFiles.h"
#include "tests/gui/pictures/PictureReaders.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace picture_test;

struct TFormat {
  const char* Name;
  std::function<gui::TPictureResult(const TBitmap&, const std::string&)> Write;
  std::function<TBitmap(const std::string&)> Read;
};

const std::vector<TFormat>& Formats() {
  static const std::vector<TFormat> formats = {
      {"bmp", gui::WriteBmpFile, [](const std::string& f) { return ReadBmp(f); }},
      {"jpg", gui::WriteJpegFile, [](const std::string& f) { return ReadJpeg(f); }},
      {"png", gui::WritePngFile, [](const std::string& f) { return ReadPng(f); }},
      {"gif", gui::WriteGifFile, [](const std::string& f) { return ReadGif(f); }},
  };
  return formats;
}

// Largest difference of one channel between the two pictures, over the pixels at least AMargin
// columns away from a band border (JPEG blurs the borders).
int LargestBandDifference(const TBitmap& AWritten, const TBitmap& ARead, int AMargin) {
  const int bands = static_cast<int>(BandColours().size());
  int largest = 0;
  for (int y = 0; y < AWritten.Height(); ++y)
    for (int x = 0; x < AWritten.Width(); ++x) {
      const int band = x * bands / AWritten.Width();
      const int left = (band * AWritten.Width() + bands - 1) / bands;
      const int right = ((band + 1) * AWritten.Width() + bands - 1) / bands;
      if (x - left < AMargin || right - 1 - x < AMargin) continue;
      const TColor a = AWritten.Pixel(x, y), b = ARead.Pixel(x, y);
      largest = std::max({largest, std::abs(ColorRed(a) - ColorRed(b)), std::abs(ColorGreen(a) - ColorGreen(b)),
                          std::abs(ColorBlue(a) - ColorBlue(b))});
    }
  return largest;
}

TEST(PictureFilesTest, BandsReadBackAtEveryRowPadding) {
  testing_support::TempDir dir("tarsimo-pictures");
  for (const TFormat& format : Formats())
    for (int width : {56, 57, 58, 59}) {  // 3 x width leaves 0, 3, 2 and 1 padding bytes
      SCOPED_TRACE(std::string(format.Name) + " width " + std::to_string(width));
      const TBitmap written = BandedBitmap(width, 19);
      const std::string name = dir.File("bands_" + std::to_string(width) + "." + format.Name);
      const gui::TPictureResult result = format.Write(written, name);
      ASSERT_TRUE(result.Ok) << result.Message;
      const TBitmap read = format.Read(name);
      ASSERT_EQ(read.Width(), width);
      ASSERT_EQ(read.Height(), 19);
      if (std::string(format.Name) == "jpg")
        EXPECT_LE(LargestBandDifference(written, read, 4), 12);
      else
        EXPECT_EQ(read, written);  // lossless, and GIF keeps a picture of few colours exactly
    }
}

TEST(PictureFilesTest, FilesDeclareTheRequiredLayout) {
  testing_support::TempDir dir("tarsimo-pictures");
  // Noise does not compress: several IDAT chunks.
  TBitmap picture(301, 203);
  std::uint32_t state = 12345;
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      picture.SetPixel(x, y, state & 0xFFFFFF);
    }

  TBmpFacts bmp;
  ASSERT_TRUE(gui::WriteBmpFile(picture, dir.File("a.bmp")).Ok);
  EXPECT_EQ(ReadBmp(dir.File("a.bmp"), &bmp), picture);
  EXPECT_EQ(bmp.BitsPerPixel, 24);
  EXPECT_EQ(bmp.Compression, 0);

  TJpegFacts jpeg;
  ASSERT_TRUE(gui::WriteJpegFile(picture, dir.File("a.jpg")).Ok);
  ReadJpeg(dir.File("a.jpg"), &jpeg);
  EXPECT_FALSE(jpeg.Progressive);
  EXPECT_EQ(jpeg.Components, 3);

  TPngFacts png;
  ASSERT_TRUE(gui::WritePngFile(picture, dir.File("a.png")).Ok);
  EXPECT_EQ(ReadPng(dir.File("a.png"), &png), picture);
  EXPECT_EQ(png.ColourType, 2);
  EXPECT_EQ(png.BitDepth, 8);
  EXPECT_EQ(png.Interlace, 0);
  ASSERT_GE(png.Chunks.size(), 4u);
  EXPECT_EQ(png.Chunks.front(), "IHDR");
  EXPECT_EQ(png.Chunks.back(), "IEND");
  for (std::size_t i = 1; i + 1 < png.Chunks.size(); ++i) EXPECT_EQ(png.Chunks[i], "IDAT");
  EXPECT_GE(png.IdatSizes.size(), 2u);
  for (unsigned size : png.IdatSizes) EXPECT_LE(size, 65535u);
  ASSERT_EQ(png.RowFilters.size(), 203u);
  for (int filter : png.RowFilters) ASSERT_EQ(filter, 1);  // Sub

  TGifFacts gif;
  ASSERT_TRUE(gui::WriteGifFile(picture, dir.File("a.gif")).Ok);
  ReadGif(dir.File("a.gif"), &gif);
  EXPECT_EQ(gif.ImageCount, 1);
  EXPECT_LE(gif.PaletteSize, 256);
}

TEST(PictureFilesTest, GifDithersAGradientCloseToItsColours) {
  testing_support::TempDir dir("tarsimo-pictures");
  // Flat bands on top, a gradient of thousands of colours below whose blue (140 to 180) keeps it out of
  // the 6-bit colour cells of the bands.
  const int width = 160, height = 120;
  TBitmap picture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      picture.SetPixel(x, y,
                       ColorRGB(static_cast<std::uint8_t>(x * 255 / (width - 1)),
                                static_cast<std::uint8_t>(y * 255 / (height - 1)),
                                static_cast<std::uint8_t>(140 + (x + y) * 40 / (width + height - 2))));
  const TBitmap bands = BandedBitmap(width, 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < width; ++x) picture.SetPixel(x, y, bands.Pixel(x, y));
  ASSERT_GT(DistinctColours(picture), 1000u);

  TGifFacts facts;
  ASSERT_TRUE(gui::WriteGifFile(picture, dir.File("g.gif")).Ok);
  const TBitmap read = ReadGif(dir.File("g.gif"), &facts);
  ASSERT_EQ(read.Width(), width);
  EXPECT_LE(facts.PaletteSize, 256);
  EXPECT_GT(DistinctColours(read), 100u);

  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < width; ++x) ASSERT_EQ(read.Pixel(x, y), picture.Pixel(x, y)) << x << "," << y;
  // Every 8 x 8 block inside the gradient keeps its average colour closely, though single pixels stray
  // (mapping each pixel to its nearest palette colour misses block averages by about 10 here). The
  // blocks at the picture's edges are left out: colours beyond the palette's range cannot be mixed.
  double worst = 0;
  for (int by = 40; by + 8 <= height - 8; by += 8)
    for (int bx = 8; bx + 8 <= width - 8; bx += 8) {
      double sum[3] = {0, 0, 0};
      for (int y = by; y < by + 8; ++y)
        for (int x = bx; x < bx + 8; ++x) {
          const TColor a = picture.Pixel(x, y), b = read.Pixel(x, y);
          sum[0] += ColorRed(b) - ColorRed(a);
          sum[1] += ColorGreen(b) - ColorGreen(a);
          sum[2] += ColorBlue(b) - ColorBlue(a);
        }
      for (double s : sum) worst = std::max(worst, std::abs(s / 64));
    }
  EXPECT_LT(worst, 3.0);
}

TEST(PictureFilesTest, Utf8FileNamesAndReplacingAFile) {
  testing_support::TempDir dir("tarsimo-pictures");
  const TBitmap first = BandedBitmap(21, 5), second = BandedBitmap(9, 7);
  const std::string name = dir.File("快照_图片 1.png");
  ASSERT_TRUE(gui::WritePngFile(first, name).Ok);
  ASSERT_TRUE(gui::WritePngFile(second, name).Ok);
  EXPECT_EQ(ReadPng(name), second);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir.Path()) / "快照_图片 1.png"));
}

TEST(PictureFilesTest, FailuresAreValuesAndLeaveNoFile) {
  testing_support::TempDir dir("tarsimo-pictures");
  const std::string blocker = dir.File("plain-file");
  std::ofstream(blocker) << "x";
  const TBitmap picture = BandedBitmap(8, 8);
  for (const TFormat& format : Formats()) {
    SCOPED_TRACE(format.Name);
    const std::string missingFolder = dir.File(std::string("no/such/folder/x.") + format.Name);
    gui::TPictureResult result = format.Write(picture, missingFolder);
    EXPECT_FALSE(result.Ok);
    EXPECT_NE(result.Message.find(missingFolder), std::string::npos) << result.Message;
    const std::string belowFile = blocker + "/x." + format.Name;
    EXPECT_FALSE(format.Write(picture, belowFile).Ok);

    const std::string emptyName = dir.File(std::string("empty.") + format.Name);
    result = format.Write(TBitmap(), emptyName);
    EXPECT_FALSE(result.Ok);
    EXPECT_FALSE(result.Message.empty());
    EXPECT_FALSE(std::filesystem::exists(emptyName));
  }
}

}  // namespace
