// Picture buffers with room for FFmpeg's block-wise pixel routines.
//
// The scaler (sws_scale) and FFmpeg's other SIMD pixel routines read and write whole blocks of a row:
// past a picture's last pixel, and past the end of its last row (a 426-pixel-wide YUV 4:2:0 picture
// converted to BGR24 gets 16 bytes written after its last row, and its source planes read a few bytes
// past their ends). FFmpeg's own pictures (av_frame_get_buffer, decoders' and filters' frames) leave
// room for that: every row starts on a 64-byte boundary and is a multiple of 64 bytes long, the rows are
// counted up to a multiple of 32, and each plane is followed by padding. A picture the program lays out
// itself and hands to such a routine lives in a TPaddedPicture, which has that layout; a picture held
// by someone else without it (an SDL overlay, a TBitmap's scan lines) is copied into one first, or out
// of one afterwards (CopyFrom / CopyTo).
//
// Threads: a TPaddedPicture is used by one thread at a time (its owner's); nothing here locks. The
// avutil library must be loaded.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Src/FFmpegLoader/FFmpegApi.h"

// The alignment of every row and plane: the widest vectors any CPU path of FFmpeg uses (AVX-512).
inline constexpr int kPictureAlign = 64;

// Where the planes of a padded picture lie in its buffer.
struct TPaddedLayout {
  int Linesize[4] = {};          // bytes from one row of the plane to the next, multiples of kPictureAlign
  std::size_t Offset[4] = {};    // start of each plane from the buffer's start (0 for a plane not there)
  bool HasPlane[4] = {};         // the format has that plane (a palette format's palette counts)
  std::size_t Size = 0;          // bytes of the whole buffer, a multiple of kPictureAlign
};

// The layout FFmpeg gives its own pictures of AFormat at AWidth x AHeight. False (ALayout untouched)
// for a size that is not positive, a format without a layout (hardware formats, AV_PIX_FMT_NONE) or a
// picture too large to address with int line sizes.
bool PaddedPictureLayout(AVPixelFormat AFormat, int AWidth, int AHeight, TPaddedLayout& ALayout);

class TPaddedPicture {
public:
  TPaddedPicture() = default;
  ~TPaddedPicture();
  TPaddedPicture(const TPaddedPicture&) = delete;
  TPaddedPicture& operator=(const TPaddedPicture&) = delete;

  // Lays out a picture of AFormat at AWidth x AHeight (PaddedPictureLayout) in the buffer; the buffer is
  // kept while it is large enough, so pictures no larger than one before allocate nothing. The pixels
  // are not set. False when there is no layout or no memory: the picture is then empty (Data() all
  // nullptr), the buffer freed when it was too small.
  bool Prepare(AVPixelFormat AFormat, int AWidth, int AHeight);

  // Prepare, then the picture's own pixels copied in from the planes AData / ALinesize (any layout; a
  // palette format's palette too). False as Prepare.
  bool CopyFrom(const std::uint8_t* const AData[4], const int ALinesize[4], AVPixelFormat AFormat, int AWidth,
                int AHeight);
  // The picture's own pixels copied out to the planes AData / ALinesize, which hold a picture of its
  // format and size in any layout (nothing past each row's last pixel is written). Needs a prepared
  // picture.
  void CopyTo(std::uint8_t* const AData[4], const int ALinesize[4]) const;

  // Frees the buffer; the picture is empty.
  void Free();

  // The planes (nullptr for planes the format does not have) and their line sizes; stable addresses
  // for the object's life, the pointers in them valid until the next Prepare or Free.
  std::uint8_t* const* Data() const { return FData; }
  const int* Linesize() const { return FLinesize; }
  bool Empty() const { return FData[0] == nullptr; }
  AVPixelFormat Format() const { return FFormat; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // The buffer (av_malloc, owned) and its bytes.
  const std::uint8_t* Buffer() const { return FBuffer; }
  std::size_t Capacity() const { return FCapacity; }

private:
  void Clear();

  std::uint8_t* FBuffer = nullptr;
  std::size_t FCapacity = 0;
  std::uint8_t* FData[4] = {};
  int FLinesize[4] = {};
  AVPixelFormat FFormat = AV_PIX_FMT_NONE;
  int FWidth = 0;
  int FHeight = 0;
};
