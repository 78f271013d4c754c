/*
 * Makes test bitmaps and decodes picture files back into bitmaps, so that tests can compare what
 * was written with what is read. The BMP reader parses the bytes itself, the JPEG and GIF readers
 * rely on their libraries, and the PNG reader does both: its own walk over the chunks gathers
 * layout facts, then libpng decodes the pixels. A reader that cannot decode its file records a
 * test failure and returns an empty bitmap instead of throwing. The optional facts argument may be
 * null.
 */
#include "tests/gui/pictures/PictureReaders.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

namespace picture_test {

namespace {

// A file that cannot be opened gives an empty vector, which the callers then reject as unreadable.
std::vector<std::uint8_t> ReadAll(const std::string& AFileName) {
  std::ifstream in(AFileName, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Starts at the highest byte: 2C 01 gives 0x01, then 0x012C = 300. The caller must make sure that
// the bytes exist.
std::uint32_t LE(const std::vector<std::uint8_t>& AData, std::size_t AOffset, int ABytes) {
  std::uint32_t value = 0;
  for (int i = ABytes - 1; i >= 0; --i) value = (value << 8) | AData[AOffset + i];
  return value;
}

// Each byte is widened before the shift, since a byte of 0x80 or more shifted by 24 would not fit
// an int.
std::uint32_t BE32(const std::uint8_t* AData) {
  return (std::uint32_t{AData[0]} << 24) | (std::uint32_t{AData[1]} << 16) | (std::uint32_t{AData[2]} << 8) | AData[3];
}

}  // namespace

// The vector is static, so begin() and end() taken from two separate calls belong to the same
// container.
const std::vector<TColor>& BandColours() {
  static const std::vector<TColor> colours = {ColorRGB(201, 13, 77),  ColorRGB(3, 250, 129), ColorRGB(66, 66, 255),
                                              ColorRGB(255, 255, 1),  ColorRGB(0, 0, 0),     ColorRGB(133, 31, 230),
                                              ColorRGB(255, 255, 255)};
  return colours;
}

// Bands differ by at most one column when the width is no multiple of 7: width 9 gives 2, 1, 1, 2,
// 1, 1, 1.
TBitmap BandedBitmap(int AWidth, int AHeight) {
  TBitmap bitmap(AWidth, AHeight);
  const auto& colours = BandColours();
  for (int y = 0; y < AHeight; ++y)
    for (int x = 0; x < AWidth; ++x) bitmap.SetPixel(x, y, colours[x * colours.size() / AWidth]);
  return bitmap;
}

// Both sides must be at least 2, because the divisors are the side lengths minus 1.
TBitmap GradientBitmap(int AWidth, int AHeight) {
  TBitmap bitmap(AWidth, AHeight);
  for (int y = 0; y < AHeight; ++y)
    for (int x = 0; x < AWidth; ++x)
      bitmap.SetPixel(x, y,
                      ColorRGB(static_cast<std::uint8_t>(x * 255 / (AWidth - 1)),
                               static_cast<std::uint8_t>(y * 255 / (AHeight - 1)),
                               static_cast<std::uint8_t>((x + y) * 255 / (AWidth + AHeight - 2))));
  return bitmap;
}

std::size_t DistinctColours(const TBitmap& ABitmap) {
  std::set<TColor> colours;
  for (int y = 0; y < ABitmap.Height(); ++y)
    for (int x = 0; x < ABitmap.Width(); ++x) colours.insert(ABitmap.Pixel(x, y));
  return colours.size();
}

TBitmap ReadBmp(const std::string& AFileName, TBmpFacts* AFacts) {
  const std::vector<std::uint8_t> data = ReadAll(AFileName);
  // 54 bytes are the 14-byte file header plus the 40-byte info header, which covers every LE read
  // below.
  if (data.size() < 54 || data[0] != 'B' || data[1] != 'M') {
    ADD_FAILURE() << AFileName << " is no BMP file";
    return {};
  }
  const int width = static_cast<int>(LE(data, 18, 4));
  const int height = static_cast<int>(LE(data, 22, 4));
  const std::uint32_t offset = LE(data, 10, 4);
  // Rows are padded to a multiple of 4 bytes: width 57 needs 171 bytes and takes 172.
  const int rowSize = (width * 3 + 3) & ~3;
  TBmpFacts facts;
  facts.BitsPerPixel = static_cast<int>(LE(data, 28, 2));
  facts.Compression = static_cast<int>(LE(data, 30, 4));
  // The exact file length checked here is what keeps the pixel loop inside the data.
  facts.SizesConsistent = LE(data, 2, 4) == data.size() && LE(data, 14, 4) == 40 && offset == 54 &&
                          LE(data, 34, 4) == static_cast<std::uint32_t>(rowSize) * height &&
                          data.size() == offset + static_cast<std::size_t>(rowSize) * height;
  if (AFacts) *AFacts = facts;
  if (!facts.SizesConsistent || facts.BitsPerPixel != 24 || width <= 0 || height <= 0) {
    ADD_FAILURE() << AFileName << ": unexpected BMP layout";
    return {};
  }
  TBitmap bitmap(width, height);
  for (int row = 0; row < height; ++row) {
    // Rows are stored bottom up, and each pixel as blue, green, red.
    const std::uint8_t* line = &data[offset + static_cast<std::size_t>(height - 1 - row) * rowSize];
    for (int x = 0; x < width; ++x) bitmap.SetPixel(x, row, ColorRGB(line[3 * x + 2], line[3 * x + 1], line[3 * x]));
  }
  return bitmap;
}

namespace {

struct TJpegReadError {
  // Must stay the first member: JpegReadErrorExit casts the library's pointer to it back to the
  // whole struct.
  jpeg_error_mgr Manager;
  std::jmp_buf Jump;
};

// libjpeg requires that this handler does not return; its default one would end the test process.
void JpegReadErrorExit(j_common_ptr AInfo) { std::longjmp(reinterpret_cast<TJpegReadError*>(AInfo->err)->Jump, 1); }

}  // namespace

TBitmap ReadJpeg(const std::string& AFileName, TJpegFacts* AFacts) {
  std::FILE* file = std::fopen(AFileName.c_str(), "rb");
  if (!file) {
    ADD_FAILURE() << "cannot open " << AFileName;
    return {};
  }
  // The bitmap and row buffer are built before setjmp, so a jump back does not skip their
  // destructors.
  TBitmap bitmap;
  std::vector<std::uint8_t> row;
  jpeg_decompress_struct info{};
  TJpegReadError error;
  // The handler and the jump target have to be in place before jpeg_create_decompress, which can
  // already report an error.
  info.err = jpeg_std_error(&error.Manager);
  error.Manager.error_exit = JpegReadErrorExit;
  if (setjmp(error.Jump)) {
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    ADD_FAILURE() << AFileName << " is no readable JPEG file";
    return {};
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  if (AFacts) {
    AFacts->Progressive = info.progressive_mode;
    AFacts->Components = info.num_components;
  }
  // Reading the header sets a default here, so the override belongs between that call and the
  // start of decompression.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  bitmap.SetSize(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
  row.resize(info.output_width * 3);
  while (info.output_scanline < info.output_height) {
    // Taken before the read, which advances output_scanline.
    const int y = static_cast<int>(info.output_scanline);
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&info, rows, 1);
    for (int x = 0; x < bitmap.Width(); ++x) bitmap.SetPixel(x, y, ColorRGB(row[3 * x], row[3 * x + 1], row[3 * x + 2]));
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  std::fclose(file);
  return bitmap;
}

TBitmap ReadPng(const std::string& AFileName, TPngFacts* AFacts) {
  const std::vector<std::uint8_t> data = ReadAll(AFileName);
  TPngFacts facts;
  std::vector<std::uint8_t> compressed;
  int width = 0, height = 0;
  // Skips the 8-byte signature. A chunk has 12 bytes around its body (length, type, checksum), so
  // an empty IEND still fits exactly.
  for (std::size_t at = 8; at + 12 <= data.size();) {
    const std::uint32_t length = BE32(&data[at]);
    const std::string type(reinterpret_cast<const char*>(&data[at + 4]), 4);
    facts.Chunks.push_back(type);
    const std::uint8_t* body = &data[at + 8];
    if (type == "IHDR") {
      width = static_cast<int>(BE32(body));
      height = static_cast<int>(BE32(body + 4));
      facts.BitDepth = body[8];
      facts.ColourType = body[9];
      facts.Interlace = body[12];
    } else if (type == "IDAT") {
      facts.IdatSizes.push_back(length);
      // The IDAT bodies are pieces of one zlib stream and can only be inflated once joined in
      // order.
      compressed.insert(compressed.end(), body, body + length);
    }
    at += 12 + length;
  }
  if (width > 0 && height > 0) {
    // Expects 8-bit RGB: a filter byte plus 3 bytes per pixel, so 904 bytes a row at width 301. A
    // palette or alpha picture inflates to another size and leaves RowFilters empty.
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(height) * (1 + 3 * width));
    uLongf size = raw.size();
    if (uncompress(raw.data(), &size, compressed.data(), compressed.size()) == Z_OK && size == raw.size())
      for (int y = 0; y < height; ++y) facts.RowFilters.push_back(raw[static_cast<std::size_t>(y) * (1 + 3 * width)]);
  }
  if (AFacts) *AFacts = facts;

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) {
    ADD_FAILURE() << AFileName << " is no readable PNG file: " << image.message;
    return {};
  }
  // Set after the header is read, which stores the file's own format here, and before
  // PNG_IMAGE_SIZE, which depends on it.
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    ADD_FAILURE() << AFileName << ": " << image.message;
    return {};
  }
  TBitmap bitmap(static_cast<int>(image.width), static_cast<int>(image.height));
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) {
      const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * bitmap.Width() + x) * 3];
      bitmap.SetPixel(x, y, ColorRGB(p[0], p[1], p[2]));
    }
  return bitmap;
}

TBitmap ReadGif(const std::string& AFileName, TGifFacts* AFacts) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(AFileName.c_str(), &error);
  if (!gif) {
    ADD_FAILURE() << AFileName << ": " << GifErrorString(error);
    return {};
  }
  if (DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) {
    ADD_FAILURE() << AFileName << " is no readable GIF file";
    DGifCloseFile(gif, &error);
    return {};
  }
  const SavedImage& image = gif->SavedImages[0];
  // An image's own colour table takes precedence over the file's global one.
  const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
  if (AFacts) {
    AFacts->ImageCount = gif->ImageCount;
    AFacts->PaletteSize = map ? map->ColorCount : 0;
  }
  TBitmap bitmap(image.ImageDesc.Width, image.ImageDesc.Height);
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) {
      const int index = image.RasterBits[static_cast<std::size_t>(y) * bitmap.Width() + x];
      if (!map || index >= map->ColorCount) {
        ADD_FAILURE() << "pixel index outside the palette";
        continue;
      }
      const GifColorType& c = map->Colors[index];
      bitmap.SetPixel(x, y, ColorRGB(c.Red, c.Green, c.Blue));
    }
  // Closed only after the loop, because image and map point into memory that gif owns.
  DGifCloseFile(gif, &error);
  return bitmap;
}

}  // namespace picture_test
