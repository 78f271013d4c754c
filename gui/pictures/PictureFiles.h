// Picture files written from a TBitmap: BMP, JPEG, PNG and GIF.
//
// File names are UTF-8 paths. An existing file of that name is replaced. Every function returns
// TPictureResult: on failure (the folder is missing or not writable, the disk is full, the bitmap is
// empty, the image library refused) the message names the file and the reason, and no partial file is
// left. Nothing here throws for such failures.
//
// Threads: any thread; the functions share no state (each call has its own library context).
#pragma once

#include <string>

#include "gui/pictures/PictureResult.h"
#include "platform/Bitmap.h"

namespace gui {

// An uncompressed BMP of 24 bits per pixel (BITMAPINFOHEADER, rows bottom-up, padded to 4 bytes).
TPictureResult WriteBmpFile(const TBitmap& ABitmap, const std::string& AFileName);

// A baseline colour JPEG: the library's defaults, quality 90 with baseline tables forced.
inline constexpr int kJpegQuality = 90;
TPictureResult WriteJpegFile(const TBitmap& ABitmap, const std::string& AFileName);

// A truecolour PNG (colour type 2, 8 bits per sample, not interlaced) holding only IHDR, IDAT and
// IEND: deflate level 7, the Sub filter on every row, at most 65535 bytes in each IDAT chunk.
inline constexpr int kPngCompressionLevel = 7;
inline constexpr int kPngMaxIdatSize = 65535;
TPictureResult WritePngFile(const TBitmap& ABitmap, const std::string& AFileName);

// A GIF of one image on a palette of at most 256 colours built by the octree quantiser
// (OctreeQuantizer.h), the pixels mapped with Floyd-Steinberg error diffusion.
TPictureResult WriteGifFile(const TBitmap& ABitmap, const std::string& AFileName);

}  // namespace gui
