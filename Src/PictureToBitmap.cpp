// Decoded pictures into TBitmap.
#include <algorithm>
#include <cstring>

#include "Src/FFUtils.h"

TRGBConvertContext::~TRGBConvertContext() { ResetRGBConvertContext(*this); }

void ResetRGBConvertContext(TRGBConvertContext& AContext) {
  AContext.Bitmap.reset();
  if (AContext.RGBBuf != nullptr) ff::av_freep(&AContext.RGBBuf);
  if (AContext.toRGB_convert_ctx != nullptr) ff::sws_freeContext(AContext.toRGB_convert_ctx);
  if (AContext.fromRGB_convert_ctx != nullptr) ff::sws_freeContext(AContext.fromRGB_convert_ctx);
  AContext.toRGB_convert_ctx = nullptr;
  AContext.fromRGB_convert_ctx = nullptr;
  AContext.RGBPixFmt = AV_PIX_FMT_BGR24;
  AContext.BMPPixFmt = 24;
  AContext.RGBBuf = nullptr;
  AContext.RGBBufSize = 0;
  std::fill(std::begin(AContext.RGBData), std::end(AContext.RGBData), nullptr);
  std::fill(std::begin(AContext.RGBLinesize), std::end(AContext.RGBLinesize), 0);
  AContext.RGBPictureRefData = nullptr;
  AContext.RGBPictureRefLinesize = nullptr;
}

std::unique_ptr<TBitmap> NewBitmap(int AWidth, int AHeight) { return std::make_unique<TBitmap>(AWidth, AHeight); }

bool PictureToBitmap(TRGBConvertContext& AContext, const std::uint8_t* const AData[4], const int ALinesize[4],
                     int APixFmt, int AWidth, int AHeight) {
  if (AWidth <= 0 || AHeight <= 0 || AData == nullptr || ALinesize == nullptr) return false;
  if (!AContext.Bitmap) AContext.Bitmap = NewBitmap(AWidth, AHeight);
  TBitmap& bitmap = *AContext.Bitmap;
  bitmap.SetSize(AWidth, AHeight);

  bool convert = APixFmt != AContext.RGBPixFmt || (AWidth % 2) != 0 || (AHeight % 2) != 0 ||
                 bitmap.RowSize() != ALinesize[0];
  if (convert) {
    int size = ff::av_image_get_buffer_size(AContext.RGBPixFmt, AWidth, AHeight, 1);
    if (size < 0) return false;
    if (AContext.RGBBuf == nullptr || AContext.RGBBufSize < size) {
      if (AContext.RGBBuf != nullptr) ff::av_freep(&AContext.RGBBuf);
      AContext.RGBBufSize = 0;
      AContext.RGBBuf = static_cast<std::uint8_t*>(ff::av_malloc(static_cast<std::size_t>(size)));
      if (AContext.RGBBuf == nullptr) return false;
      AContext.RGBBufSize = size;
    }
    if (ff::av_image_fill_arrays(AContext.RGBData, AContext.RGBLinesize, AContext.RGBBuf, AContext.RGBPixFmt, AWidth,
                                 AHeight, 1) < 0)
      return false;
    AContext.toRGB_convert_ctx = ff::sws_getCachedContext(
        AContext.toRGB_convert_ctx, AWidth, AHeight, static_cast<AVPixelFormat>(APixFmt), AWidth, AHeight,
        AContext.RGBPixFmt, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (AContext.toRGB_convert_ctx == nullptr) return false;
    if (ff::sws_scale(AContext.toRGB_convert_ctx, AData, ALinesize, 0, AHeight, AContext.RGBData,
                      AContext.RGBLinesize) < 0)
      return false;
    AContext.RGBPictureRefData = AContext.RGBData;
    AContext.RGBPictureRefLinesize = AContext.RGBLinesize;
  } else {
    AContext.RGBPictureRefData = AData;
    AContext.RGBPictureRefLinesize = ALinesize;
  }

  // Row by row: the converted rows are 3 x width bytes, the bitmap's are padded to 4 bytes.
  std::size_t rowBytes = static_cast<std::size_t>(std::min(AContext.RGBPictureRefLinesize[0], bitmap.RowSize()));
  for (int row = 0; row < AHeight; ++row)
    std::memcpy(bitmap.ScanLine(row),
                AContext.RGBPictureRefData[0] + static_cast<std::ptrdiff_t>(row) * AContext.RGBPictureRefLinesize[0],
                rowBytes);
  return true;
}

bool PictureToBitmap(TRGBConvertContext& AContext, const AVFrame* AFrame) {
  if (AFrame == nullptr) return false;
  return PictureToBitmap(AContext, AFrame->data, AFrame->linesize, AFrame->format, AFrame->width, AFrame->height);
}
