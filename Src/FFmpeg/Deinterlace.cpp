/*
 * Rebuilds every second line of a picture, plane by plane. DeinterlacePicture turns the pixel
 * format into a plane count and chroma shifts, checks everything, then runs DeinterlacePlane on
 * each plane, which slides a window of five source lines down two at a time. The filter reads
 * source lines only, not rebuilt ones.
 */
#include "Src/FFmpeg/Deinterlace.h"

#include <algorithm>
#include <cstring>

#include "Src/FFmpegLoader/FFmpegApi.h"

namespace {

// One rebuilt line: the filter over the five source lines around it, rounded and clipped to 0..255.
void FilterLine(std::uint8_t* ADst, const std::uint8_t* AM2, const std::uint8_t* AM1, const std::uint8_t* A0,
                const std::uint8_t* AP1, const std::uint8_t* AP2, int ASize) {
  for (int x = 0; x < ASize; ++x) {
    const int sum = -AM2[x] + (AM1[x] << 2) + (A0[x] << 1) + (AP1[x] << 2) - AP2[x];
    ADst[x] = static_cast<std::uint8_t>(std::clamp((sum + 4) >> 3, 0, 255));
  }
}

// One plane: even lines copied, odd lines filtered; the last line uses its own line for the missing
// neighbours below it.
void DeinterlacePlane(std::uint8_t* ADst, int ADstWrap, const std::uint8_t* ASrc, int ASrcWrap, int AWidth,
                      int AHeight) {
  const std::uint8_t* m2 = ASrc;
  const std::uint8_t* m1 = ASrc;
  const std::uint8_t* s0 = ASrc + ASrcWrap;
  const std::uint8_t* p1 = s0 + ASrcWrap;
  const std::uint8_t* p2 = p1 + ASrcWrap;
  int y = 0;
  for (; y < AHeight - 2; y += 2) {
    std::memcpy(ADst, m1, static_cast<std::size_t>(AWidth));
    ADst += ADstWrap;
    FilterLine(ADst, m2, m1, s0, p1, p2, AWidth);
    ADst += ADstWrap;
    m2 = s0;
    m1 = p1;
    s0 = p2;
    p1 += 2 * ASrcWrap;
    p2 += 2 * ASrcWrap;
  }
  std::memcpy(ADst, m1, static_cast<std::size_t>(AWidth));
  ADst += ADstWrap;
  FilterLine(ADst, m2, m1, s0, s0, s0, AWidth);
}

}  // namespace

int DeinterlacePicture(std::uint8_t* const ADstData[4], const int ADstLinesize[4], const std::uint8_t* const ASrcData[4],
                       const int ASrcLinesize[4], int APixFmt, int AWidth, int AHeight) {
  int chromaShiftX = 0, chromaShiftY = 0, planes = 3;
  switch (APixFmt) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVJ420P:
      chromaShiftX = 1;
      chromaShiftY = 1;
      break;
    case AV_PIX_FMT_YUV422P:
    case AV_PIX_FMT_YUVJ422P:
      chromaShiftX = 1;
      break;
    case AV_PIX_FMT_YUV444P:
    case AV_PIX_FMT_YUVJ444P:
      break;
    case AV_PIX_FMT_YUV411P:
      chromaShiftX = 2;
      break;
    case AV_PIX_FMT_GRAY8:
      planes = 1;
      break;
    default:
      return -1;
  }
  // DeinterlacePlane writes lines in pairs, so chroma heights must stay even after halving: height
  // 6 would give 3 chroma lines, and 4 would be written.
  if (AWidth <= 0 || AHeight <= 0 || (AWidth & 3) != 0 || (AHeight & 3) != 0) return -1;
  for (int i = 0; i < planes; ++i)
    if (ADstData[i] == nullptr || ASrcData[i] == nullptr) return -1;
  for (int i = 0; i < planes; ++i) {
    const int width = i == 0 ? AWidth : AWidth >> chromaShiftX;
    const int height = i == 0 ? AHeight : AHeight >> chromaShiftY;
    DeinterlacePlane(ADstData[i], ADstLinesize[i], ASrcData[i], ASrcLinesize[i], width, height);
  }
  return 0;
}
