// Picture buffers with room for FFmpeg's block-wise pixel routines.
#include "Src/PaddedPicture.h"

#include <climits>

namespace {

// FFmpeg counts the rows of its pictures up to a multiple of this (decoders write whole macroblock
// rows), and leaves this much after each plane.
constexpr int kRowMultiple = 32;
constexpr std::size_t kPlanePadding = kPictureAlign;

}  // namespace

bool PaddedPictureLayout(AVPixelFormat AFormat, int AWidth, int AHeight, TPaddedLayout& ALayout) {
  if (AWidth <= 0 || AHeight <= 0 || AWidth > INT_MAX - kPictureAlign || AHeight > INT_MAX - kRowMultiple)
    return false;
  const AVPixFmtDescriptor* desc = ff::av_pix_fmt_desc_get(AFormat);
  if (desc == nullptr || (desc->flags & AV_PIX_FMT_FLAG_HWACCEL) != 0) return false;
  // As FFmpeg lays out its own: the width rounded up by the smallest power of two that makes the first
  // plane's rows whole multiples of the alignment, then every plane's rows rounded up to it.
  int linesize[4] = {};
  for (int step = 1; step <= kPictureAlign; step *= 2) {
    if (ff::av_image_fill_linesizes(linesize, AFormat, FFALIGN(AWidth, step)) < 0) return false;
    if (linesize[0] % kPictureAlign == 0) break;
  }
  ptrdiff_t strides[4] = {};
  for (int i = 0; i < 4; ++i) {
    if (linesize[i] > INT_MAX - kPictureAlign) return false;
    strides[i] = FFALIGN(linesize[i], kPictureAlign);
  }
  std::size_t sizes[4] = {};
  if (ff::av_image_fill_plane_sizes(sizes, AFormat, FFALIGN(AHeight, kRowMultiple), strides) < 0) return false;

  TPaddedLayout layout;
  std::size_t offset = 0;
  for (int i = 0; i < 4; ++i) {
    layout.Linesize[i] = static_cast<int>(strides[i]);
    layout.HasPlane[i] = sizes[i] > 0;
    layout.Offset[i] = layout.HasPlane[i] ? offset : 0;
    if (sizes[i] > static_cast<std::size_t>(INT_MAX)) return false;
    offset += sizes[i] + kPlanePadding;
  }
  layout.Size = offset;
  if (layout.Size > static_cast<std::size_t>(INT_MAX)) return false;
  ALayout = layout;
  return true;
}

TPaddedPicture::~TPaddedPicture() { Free(); }

void TPaddedPicture::Clear() {
  for (int i = 0; i < 4; ++i) {
    FData[i] = nullptr;
    FLinesize[i] = 0;
  }
  FFormat = AV_PIX_FMT_NONE;
  FWidth = FHeight = 0;
}

void TPaddedPicture::Free() {
  Clear();
  if (FBuffer != nullptr) ff::av_freep(&FBuffer);
  FBuffer = nullptr;
  FCapacity = 0;
}

bool TPaddedPicture::Prepare(AVPixelFormat AFormat, int AWidth, int AHeight) {
  Clear();
  TPaddedLayout layout;
  if (!PaddedPictureLayout(AFormat, AWidth, AHeight, layout)) return false;
  if (FBuffer == nullptr || FCapacity < layout.Size) {
    Free();
    FBuffer = static_cast<std::uint8_t*>(ff::av_malloc(layout.Size));
    if (FBuffer == nullptr) return false;
    FCapacity = layout.Size;
  }
  for (int i = 0; i < 4; ++i) {
    FData[i] = layout.HasPlane[i] ? FBuffer + layout.Offset[i] : nullptr;
    FLinesize[i] = layout.Linesize[i];
  }
  FFormat = AFormat;
  FWidth = AWidth;
  FHeight = AHeight;
  return true;
}

bool TPaddedPicture::CopyFrom(const std::uint8_t* const AData[4], const int ALinesize[4], AVPixelFormat AFormat,
                              int AWidth, int AHeight) {
  if (AData == nullptr || ALinesize == nullptr || !Prepare(AFormat, AWidth, AHeight)) return false;
  const std::uint8_t* source[4] = {AData[0], AData[1], AData[2], AData[3]};
  ff::av_image_copy(FData, FLinesize, source, ALinesize, AFormat, AWidth, AHeight);
  return true;
}

void TPaddedPicture::CopyTo(std::uint8_t* const AData[4], const int ALinesize[4]) const {
  if (Empty()) return;
  std::uint8_t* target[4] = {AData[0], AData[1], AData[2], AData[3]};
  int targetLinesize[4] = {ALinesize[0], ALinesize[1], ALinesize[2], ALinesize[3]};
  const std::uint8_t* source[4] = {FData[0], FData[1], FData[2], FData[3]};
  ff::av_image_copy(target, targetLinesize, source, FLinesize, FFormat, FWidth, FHeight);
}
