// Decoded pictures into TBitmap, and back.
#include <algorithm>
#include <cstring>

#include "Src/FFUtils.h"

TRGBConvertContext::~TRGBConvertContext() { ResetRGBConvertContext(*this); }

void ResetRGBConvertContext(TRGBConvertContext& AContext) {
  AContext.Bitmap.reset();
  AContext.RGBPicture.Free();
  AContext.SourcePicture.Free();
  if (AContext.toRGB_convert_ctx != nullptr) ff::sws_freeContext(AContext.toRGB_convert_ctx);
  if (AContext.fromRGB_convert_ctx != nullptr) ff::sws_freeContext(AContext.fromRGB_convert_ctx);
  AContext.toRGB_convert_ctx = nullptr;
  AContext.fromRGB_convert_ctx = nullptr;
  AContext.RGBPixFmt = AV_PIX_FMT_BGR24;
  AContext.BMPPixFmt = 24;
  // These may point at RGBPicture's plane arrays, whose buffer was freed above, or at arrays of an
  // earlier caller, so they must not outlive the reset.
  AContext.RGBPictureRefData = nullptr;
  AContext.RGBPictureRefLinesize = nullptr;
}

std::unique_ptr<TBitmap> NewBitmap(int AWidth, int AHeight) { return std::make_unique<TBitmap>(AWidth, AHeight); }

bool PictureToBitmap(TRGBConvertContext& AContext, const std::uint8_t* const AData[4], const int ALinesize[4],
                     int APixFmt, int AWidth, int AHeight) {
  if (AWidth <= 0 || AHeight <= 0 || AData == nullptr || ALinesize == nullptr) return false;
  if (!AContext.Bitmap) AContext.Bitmap = NewBitmap(AWidth, AHeight);
  TBitmap& bitmap = *AContext.Bitmap;
  // The size is set before the test below, which needs the row size for this width. The bitmap
  // therefore has the new size even when the conversion then fails.
  bitmap.SetSize(AWidth, AHeight);

  // Rows are taken straight from the source only when format and row length match and both sides
  // are even. For example, a BGR24 picture 100 pixels wide has 300-byte bitmap rows, so a source
  // with a line size of 320 goes through the scaler.
  bool convert = APixFmt != AContext.RGBPixFmt || (AWidth % 2) != 0 || (AHeight % 2) != 0 ||
                 bitmap.RowSize() != ALinesize[0];
  if (convert) {
    TPaddedPicture& rgb = AContext.RGBPicture;
    if (!rgb.Prepare(AContext.RGBPixFmt, AWidth, AHeight)) return false;
    // The call returns the old context when the parameters are unchanged, and otherwise frees it
    // and makes another. Its result must therefore replace the stored pointer, even when it is
    // null.
    AContext.toRGB_convert_ctx = ff::sws_getCachedContext(
        AContext.toRGB_convert_ctx, AWidth, AHeight, static_cast<AVPixelFormat>(APixFmt), AWidth, AHeight,
        AContext.RGBPixFmt, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (AContext.toRGB_convert_ctx == nullptr) return false;
    if (ff::sws_scale(AContext.toRGB_convert_ctx, AData, ALinesize, 0, AHeight, rgb.Data(), rgb.Linesize()) < 0)
      return false;
    AContext.RGBPictureRefData = rgb.Data();
    AContext.RGBPictureRefLinesize = rgb.Linesize();
  } else {
    // The context now refers to the caller's own arrays, so these two fields are good only as long
    // as those arrays and their pixels are.
    AContext.RGBPictureRefData = AData;
    AContext.RGBPictureRefLinesize = ALinesize;
  }

  // Row by row: the converted rows are padded for the scaler, the bitmap's to 4 bytes.
  const std::size_t rowBytes = static_cast<std::size_t>(AWidth) * 3;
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

// Copies the source into SourcePicture first, so that the scaler can read past row ends there.
// RGBPicture stays free to take the output of the same conversion.
bool UnpaddedPictureToBitmap(TRGBConvertContext& AContext, const std::uint8_t* const AData[4],
                             const int ALinesize[4], AVPixelFormat APixFmt, int AWidth, int AHeight) {
  TPaddedPicture& copy = AContext.SourcePicture;
  if (!copy.CopyFrom(AData, ALinesize, APixFmt, AWidth, AHeight)) {
    // The bitmap still takes the picture's size, as PictureToBitmap leaves it on failure.
    if (AWidth > 0 && AHeight > 0) {
      if (!AContext.Bitmap) AContext.Bitmap = NewBitmap(AWidth, AHeight);
      AContext.Bitmap->SetSize(AWidth, AHeight);
    }
    return false;
  }
  return PictureToBitmap(AContext, copy.Data(), copy.Linesize(), APixFmt, AWidth, AHeight);
}

// Goes the other way, from the context's bitmap to the caller's planes, without scaling: the
// bitmap must already have exactly the given size. When the format differs, the scaler writes
// directly into AData, so those planes need the room it expects.
bool BitmapToPicture(TRGBConvertContext& AContext, std::uint8_t* const AData[4], const int ALinesize[4],
                     int AFormat, int AWidth, int AHeight) {
  const TBitmap* bitmap = AContext.Bitmap.get();
  if (bitmap == nullptr || bitmap->Width() != AWidth || bitmap->Height() != AHeight || AWidth <= 0 || AHeight <= 0)
    return false;
  // Three bytes per pixel holds for BGR24, the format a reset sets; an RGBPixFmt of another pixel
  // size would break the row copies here and in PictureToBitmap.
  const std::size_t rowBytes = static_cast<std::size_t>(AWidth) * 3;
  if (AFormat == AContext.RGBPixFmt) {
    for (int row = 0; row < AHeight; ++row)
      std::memcpy(AData[0] + static_cast<std::ptrdiff_t>(row) * ALinesize[0], bitmap->ScanLine(row), rowBytes);
    return true;
  }
  TPaddedPicture& rgb = AContext.RGBPicture;
  // This reuses the buffer that PictureToBitmap converts into, so pixels still reached through
  // RGBPictureRefData are overwritten.
  if (!rgb.Prepare(AContext.RGBPixFmt, AWidth, AHeight)) return false;
  for (int row = 0; row < AHeight; ++row)
    std::memcpy(rgb.Data()[0] + static_cast<std::ptrdiff_t>(row) * rgb.Linesize()[0], bitmap->ScanLine(row), rowBytes);
  // Each direction has its own cached context, so alternating between them does not rebuild one on
  // every picture.
  AContext.fromRGB_convert_ctx =
      ff::sws_getCachedContext(AContext.fromRGB_convert_ctx, AWidth, AHeight, AContext.RGBPixFmt, AWidth, AHeight,
                               static_cast<AVPixelFormat>(AFormat), SWS_BICUBIC, nullptr, nullptr, nullptr);
  if (AContext.fromRGB_convert_ctx == nullptr) return false;
  const std::uint8_t* const source[4] = {rgb.Data()[0], nullptr, nullptr, nullptr};
  return ff::sws_scale(AContext.fromRGB_convert_ctx, source, rgb.Linesize(), 0, AHeight, AData, ALinesize) >= 0;
}
