// Drawing of the generated pictures; shared by the clip writer and the readers of MediaGenerator.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tests/support/MediaGenerator.h"

namespace testing_support::detail {

// Geometry of the frame-number strip in a picture of AWidth x AHeight: cell c spans the columns
// [c * AWidth / 16, (c + 1) * AWidth / 16), the strip the rows [StripTop, StripBottom).
constexpr int kStripCells = 16;
inline int StripTop(int AHeight) { return AHeight * 3 / 8; }
inline int StripBottom(int AHeight) { return AHeight * 5 / 8; }
inline int CellLeft(int ACell, int AWidth) { return ACell * AWidth / kStripCells; }

// Bytes past the picture that DrawPicture leaves zeroed for readers that fetch whole blocks (the scaler).
constexpr std::size_t kRgbReadTail = 64;

// Draws picture AIndex of the track into ARgb as packed RGB24 rows of 3 * Width bytes, followed by
// kRgbReadTail zero bytes.
void DrawPicture(const VideoTrackSpec& ATrack, std::int64_t AIndex, std::vector<std::uint8_t>& ARgb);

}  // namespace testing_support::detail
