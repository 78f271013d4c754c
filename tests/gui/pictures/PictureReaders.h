// Readers of the picture files the writers make, for the tests: each decodes a file with its format's
// library (BMP by hand, strictly) into a TBitmap and reports what the file declares about itself.
// A file that cannot be read fails the current test and gives an empty bitmap.
#pragma once

#include <string>
#include <vector>

#include "platform/Bitmap.h"

namespace picture_test {

// A bitmap of vertical bands of distinct colours (low bits set, so that nothing is rounded away).
TBitmap BandedBitmap(int AWidth, int AHeight);
// A smooth picture of far more than 256 colours: red across, green down, blue along the diagonal.
TBitmap GradientBitmap(int AWidth, int AHeight);
// The band colours BandedBitmap uses.
const std::vector<TColor>& BandColours();

struct TBmpFacts {
  int BitsPerPixel = 0;
  int Compression = -1;
  bool SizesConsistent = false;  // file size field, pixel offset and image size match the file
};
TBitmap ReadBmp(const std::string& AFileName, TBmpFacts* AFacts = nullptr);

struct TJpegFacts {
  bool Progressive = true;
  int Components = 0;
};
TBitmap ReadJpeg(const std::string& AFileName, TJpegFacts* AFacts = nullptr);

struct TPngFacts {
  std::vector<std::string> Chunks;  // chunk types in file order
  std::vector<unsigned> IdatSizes;
  int ColourType = -1;
  int BitDepth = 0;
  int Interlace = -1;
  std::vector<int> RowFilters;  // the filter byte of each row (from the inflated IDAT data)
};
TBitmap ReadPng(const std::string& AFileName, TPngFacts* AFacts = nullptr);

struct TGifFacts {
  int ImageCount = 0;
  int PaletteSize = 0;  // entries of the colour table used by the image
};
TBitmap ReadGif(const std::string& AFileName, TGifFacts* AFacts = nullptr);

// Number of distinct colours of a bitmap.
std::size_t DistinctColours(const TBitmap& ABitmap);

}  // namespace picture_test
