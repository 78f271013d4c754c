// Drawing the generated pictures and reading frame numbers and colours back from decoded ones.
#include <algorithm>
#include <cstring>

#include "Src/PaddedPicture.h"
#include "tests/support/MediaDrawing.h"
#include "tests/support/MediaGenerator.h"

namespace testing_support {

namespace {

// DrawPicture picks a colour by its index here and NearestBand answers with an index into the same
// table, so the order is shared by drawing and reading. The quadrants use the first four entries:
// red, green, blue and yellow.
const Rgb kBandColours[8] = {
    {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}, {255, 255, 255}, {0, 0, 0},
};

// Reads the strip through ALuma(x, y) -> 0..255.
template <typename LumaAt>
int ReadStrip(int AWidth, int AHeight, LumaAt ALuma) {
  // DrawPicture leaves the strip out below the same limits, so a picture this small answers -1 and
  // not a number.
  if (AWidth < detail::kStripCells || AHeight < 8) return -1;
  auto cellMean = [&](int ACell) {
    int x0 = detail::CellLeft(ACell, AWidth), x1 = detail::CellLeft(ACell + 1, AWidth);
    int y0 = detail::StripTop(AHeight), y1 = detail::StripBottom(AHeight);
    // The centre half of the cell: clear of the ringing that lossy codecs leave at its edges.
    int mx = (x1 - x0) / 4, my = (y1 - y0) / 4;
    // A quarter goes from each side: a cell 10 pixels wide gives mx = 2 and keeps the 6 middle
    // columns. Below 4 pixels the quarter rounds to 0 and the full width is read.
    x0 += mx, x1 -= mx, y0 += my, y1 -= my;
    long sum = 0, count = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) sum += ALuma(x, y), ++count;
    return count == 0 ? 0.0 : static_cast<double>(sum) / count;
  };
  // Cells 0 and 1 are the white and black references. The threshold is taken from them and not
  // fixed, so limited-range luma works too: white 235 and black 16 give 125.5. A contrast under 64
  // means that there is no readable strip.
  double white = cellMean(0), black = cellMean(1);
  if (white - black < 64) return -1;
  double threshold = (white + black) / 2;
  int value = 0;
  // The highest bit comes first, matching the shift in DrawPicture. Bits 1, 0, 1 build up as 1, 2,
  // 5.
  for (int cell = 2; cell < detail::kStripCells; ++cell) value = value * 2 + (cellMean(cell) > threshold ? 1 : 0);
  return value;
}

// AFrame converted to one packed picture of ATarget (GRAY8 or RGB24), rows of AWidth * bytes. The
// scaler writes whole blocks past a row's end: it converts into a padded picture, copied out row by row.
bool ConvertFrame(const AVFrame* AFrame, AVPixelFormat ATarget, int ABytesPerPixel, std::vector<std::uint8_t>& AOut) {
  if (AFrame == nullptr || AFrame->width <= 0 || AFrame->height <= 0) return false;
  TPaddedPicture converted;
  if (!converted.Prepare(ATarget, AFrame->width, AFrame->height)) return false;
  // Source and target have the same size, so only the pixel format changes.
  SwsContext* sws = ff::sws_getContext(AFrame->width, AFrame->height, static_cast<AVPixelFormat>(AFrame->format),
                                       AFrame->width, AFrame->height, ATarget, SWS_POINT, nullptr, nullptr, nullptr);
  if (sws == nullptr) return false;
  int rows = ff::sws_scale(sws, AFrame->data, AFrame->linesize, 0, AFrame->height, converted.Data(),
                           converted.Linesize());
  ff::sws_freeContext(sws);
  const std::size_t rowBytes = static_cast<std::size_t>(AFrame->width) * ABytesPerPixel;
  // The output rows are tightly packed, without the padding of the converted picture, so callers
  // index it with width * bytes as the stride.
  AOut.assign(rowBytes * AFrame->height, 0);
  std::uint8_t* out[4] = {AOut.data(), nullptr, nullptr, nullptr};
  const int outLinesize[4] = {static_cast<int>(rowBytes), 0, 0, 0};
  converted.CopyTo(out, outLinesize);
  // A conversion that stopped early counts as a failure, even though AOut has been filled by then.
  return rows == AFrame->height;
}

}  // namespace

namespace detail {

// The picture is built in layers: one background, then optional noise, then the number strip. The
// strip must come last, or the noise would disturb its cells. Among the backgrounds, flashing wins
// over quadrants, quadrants over bands, and the gradient is what remains. The result depends only
// on ATrack and AIndex, so a picture can be drawn again identically.
void DrawPicture(const VideoTrackSpec& ATrack, std::int64_t AIndex, std::vector<std::uint8_t>& ARgb) {
  const int w = ATrack.Width, h = ATrack.Height;
  // The scaler reads packed rows in blocks and may read a little past the last pixel: keep a tail.
  ARgb.assign(static_cast<std::size_t>(w) * h * 3 + kRgbReadTail, 0);
  auto put = [&](int x, int y, const Rgb& c) {
    std::uint8_t* p = &ARgb[(static_cast<std::size_t>(y) * w + x) * 3];
    p[0] = static_cast<std::uint8_t>(c.R), p[1] = static_cast<std::uint8_t>(c.G), p[2] = static_cast<std::uint8_t>(c.B);
  };
  const int bands = std::clamp(ATrack.ColourBands, 0, 8);
  if (ATrack.FlashEvery > 0) {
    // With FlashEvery = 5, pictures 0, 5 and 10 are white and those between them dark grey.
    const std::uint8_t level = AIndex % ATrack.FlashEvery == 0 ? 255 : 32;
    std::fill(ARgb.begin(), ARgb.end() - kRgbReadTail, level);
  } else if (ATrack.Quadrants) {
    // The row adds 0 or 2 and the column 0 or 1, so the order is top left, top right, bottom left,
    // bottom right. QuadrantsOf reports in the same order.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) put(x, y, kBandColours[(y < h / 2 ? 0 : 2) + (x < w / 2 ? 0 : 1)]);
  } else if (bands > 0) {
    // Multiplying before dividing spreads the rounding, so the bands cover the full height: 10
    // rows in 3 bands become 0-3, 3-6 and 6-10, ends excluded.
    for (int band = 0; band < bands; ++band)
      for (int y = band * h / bands; y < (band + 1) * h / bands; ++y)
        for (int x = 0; x < w; ++x) put(x, y, kBandColours[band]);
  } else {
    // A gradient drifting to the right, so that consecutive pictures differ as in real footage.
    const int shift = static_cast<int>((AIndex * 3) % 160);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Adding 160 keeps the left side of the remainder from going negative. For picture 10 the
        // shift is 30, so the ramp starts again at x = 15. It stays within 0..159, which keeps the
        // colours below inside a byte.
        int ramp = (x * 2 + 160 - shift) % 160;
        put(x, y, Rgb{40 + ramp, 40 + y * 160 / std::max(h, 1), 200 - ramp / 2});
      }
  }
  if (ATrack.Noise) {
    // The seed comes from the picture index, so the noise differs between pictures but repeats
    // when the same picture is drawn again.
    std::uint32_t state = 2463534242u ^ static_cast<std::uint32_t>(AIndex * 2654435761u);
    for (std::uint8_t& value : ARgb) {
      state ^= state << 13;  // xorshift32
      state ^= state >> 17;
      state ^= state << 5;
      // The remainder 0..32 becomes an offset of -16..16. Without the clamp, 250 + 16 would wrap
      // round to a dark value; here it stops at 255.
      value = static_cast<std::uint8_t>(std::clamp(static_cast<int>(value) + static_cast<int>(state % 33) - 16, 0, 255));
    }
  }
  if (ATrack.FrameNumberPattern && w >= kStripCells && h >= 8) {
    // The strip holds the index modulo kFrameNumberModulo, so readers get the wrapped number back
    // in long tracks.
    const int number = static_cast<int>(AIndex % kFrameNumberModulo);
    const Rgb white{255, 255, 255}, black{0, 0, 0};
    for (int cell = 0; cell < kStripCells; ++cell) {
      // Cell 0 is lit and cell 1 dark as references for ReadStrip. The rest carry the number from
      // its highest bit down, the last cell being shifted by 0.
      bool on = cell == 0 || (cell >= 2 && ((number >> (kStripCells - 1 - cell)) & 1) != 0);
      for (int y = StripTop(h); y < StripBottom(h); ++y)
        for (int x = CellLeft(cell, w); x < CellLeft(cell + 1, w); ++x) put(x, y, on ? white : black);
    }
  }
}

}  // namespace detail

int ReadFrameNumberFromLuma(const std::uint8_t* APlane, std::ptrdiff_t AStride, int AWidth, int AHeight) {
  if (APlane == nullptr) return -1;
  return ReadStrip(AWidth, AHeight, [&](int x, int y) { return static_cast<int>(APlane[y * AStride + x]); });
}

int ReadFrameNumberFromBGR(const std::uint8_t* AFirstRow, std::ptrdiff_t AStride, int AWidth, int AHeight) {
  if (AFirstRow == nullptr) return -1;
  return ReadStrip(AWidth, AHeight, [&](int x, int y) {
    const std::uint8_t* p = AFirstRow + y * AStride + x * 3;
    // The weights add up to 256, so the shift by 8 brings the sum back to 0..255 and white stays
    // 255. Blue is the first byte of a pixel.
    return (p[2] * 77 + p[1] * 150 + p[0] * 29) >> 8;
  });
}

// An 8-bit luma plane is read in place. Other formats go through a GRAY8 conversion first, and -1
// stands for a missing frame, a failed conversion or an unreadable strip.
int ReadFrameNumber(const AVFrame* AFrame) {
  if (AFrame == nullptr || AFrame->data[0] == nullptr) return -1;
  const AVPixFmtDescriptor* desc = ff::av_pix_fmt_desc_get(static_cast<AVPixelFormat>(AFrame->format));
  if (desc == nullptr) return -1;
  // The first component must be one whole byte per pixel in plane 0. Planar 8-bit YUV passes;
  // packed YUV fails on the step, 10-bit formats on the depth, and palette formats because their
  // bytes are indices, not brightness.
  const bool plainLuma = (desc->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM |
                                         AV_PIX_FMT_FLAG_HWACCEL)) == 0 &&
                         desc->comp[0].plane == 0 && desc->comp[0].step == 1 && desc->comp[0].offset == 0 &&
                         desc->comp[0].depth == 8 && desc->comp[0].shift == 0;
  if (plainLuma) return ReadFrameNumberFromLuma(AFrame->data[0], AFrame->linesize[0], AFrame->width, AFrame->height);
  std::vector<std::uint8_t> gray;
  if (!ConvertFrame(AFrame, AV_PIX_FMT_GRAY8, 1, gray)) return -1;
  return ReadFrameNumberFromLuma(gray.data(), AFrame->width, AFrame->width, AFrame->height);
}

Rgb BandColour(int ABand) { return kBandColours[std::clamp(ABand, 0, 7)]; }

// Compares squared distances, so no root is needed. The strict comparison gives a tie to the lower
// index. For example, (200, 30, 40) is 5525 away from red and lands on 0.
int NearestBand(const Rgb& AColour) {
  int best = 0;
  long bestDistance = -1;
  for (int band = 0; band < 8; ++band) {
    const Rgb& c = kBandColours[band];
    long d = static_cast<long>(c.R - AColour.R) * (c.R - AColour.R) + static_cast<long>(c.G - AColour.G) * (c.G - AColour.G) +
             static_cast<long>(c.B - AColour.B) * (c.B - AColour.B);
    if (bestDistance < 0 || d < bestDistance) best = band, bestDistance = d;
  }
  return best;
}

namespace {

// Average of the rectangle, clipped to the picture, read through APixel(x, y) -> Rgb.
template <typename PixelAt>
Rgb AverageOf(int AWidth, int AHeight, int AX0, int AY0, int AX1, int AY1, PixelAt APixel) {
  // The right and bottom edges are exclusive. A rectangle wholly outside the picture leaves no
  // pixels, and the result is then a default Rgb.
  AX0 = std::max(AX0, 0), AY0 = std::max(AY0, 0);
  AX1 = std::min(AX1, AWidth), AY1 = std::min(AY1, AHeight);
  long sum[3] = {0, 0, 0}, count = 0;
  for (int y = AY0; y < AY1; ++y)
    for (int x = AX0; x < AX1; ++x) {
      Rgb c = APixel(x, y);
      sum[0] += c.R, sum[1] += c.G, sum[2] += c.B, ++count;
    }
  if (count == 0) return Rgb{};
  // Adding half the count rounds to nearest: a sum of 7 over 2 pixels gives 4, not 3.
  return Rgb{static_cast<int>((sum[0] + count / 2) / count), static_cast<int>((sum[1] + count / 2) / count),
             static_cast<int>((sum[2] + count / 2) / count)};
}

}  // namespace

// The whole frame is converted on each call, whatever the rectangle. A failed conversion gives the
// same default Rgb as an empty rectangle.
Rgb AverageColour(const AVFrame* AFrame, int AX0, int AY0, int AX1, int AY1) {
  std::vector<std::uint8_t> rgb;
  if (!ConvertFrame(AFrame, AV_PIX_FMT_RGB24, 3, rgb)) return Rgb{};
  return AverageOf(AFrame->width, AFrame->height, AX0, AY0, AX1, AY1, [&](int x, int y) {
    const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * AFrame->width + x) * 3];
    return Rgb{p[0], p[1], p[2]};
  });
}

Rgb AverageColour(const TBitmap& ABitmap, int AX0, int AY0, int AX1, int AY1) {
  if (ABitmap.Empty()) return Rgb{};
  return AverageOf(ABitmap.Width(), ABitmap.Height(), AX0, AY0, AX1, AY1, [&](int x, int y) {
    const std::uint8_t* p = ABitmap.ScanLine(y) + x * 3;
    // Bitmap pixels are stored blue first, so the bytes are swapped here.
    return Rgb{p[2], p[1], p[0]};
  });
}

// Stops at the first pixel that differs. A bitmap without pixels counts as black.
bool AllBlack(const TBitmap& ABitmap) {
  for (int y = 0; y < ABitmap.Height(); ++y)
    for (int x = 0; x < ABitmap.Width(); ++x)
      if (ABitmap.Pixel(x, y) != ColorRGB(0, 0, 0)) return false;
  return true;
}

namespace {

// The middle half (in each direction) of each quadrant of a AWidth x AHeight picture, read by
// AAverage(x0, y0, x1, y1) -> Rgb.
template <typename Average>
std::array<int, 4> QuadrantsOf(int AWidth, int AHeight, Average AAverage) {
  std::array<int, 4> result{};
  for (int q = 0; q < 4; ++q) {
    // In a 160 x 80 picture, quadrant 3 starts at (80, 40) and is averaged over x 100..140 and y
    // 50..70. The margin keeps colours blurred across the quadrant borders out of the average.
    const int x0 = (q % 2) * AWidth / 2, y0 = (q / 2) * AHeight / 2;
    result[q] = NearestBand(AAverage(x0 + AWidth / 8, y0 + AHeight / 8, x0 + AWidth * 3 / 8, y0 + AHeight * 3 / 8));
  }
  return result;
}

}  // namespace

// AFrame must not be null: its size is read before AverageColour gets to check it.
std::array<int, 4> QuadrantColours(const AVFrame* AFrame) {
  return QuadrantsOf(AFrame->width, AFrame->height,
                     [&](int x0, int y0, int x1, int y1) { return AverageColour(AFrame, x0, y0, x1, y1); });
}

std::array<int, 4> QuadrantColours(const TBitmap& ABitmap) {
  return QuadrantsOf(ABitmap.Width(), ABitmap.Height(),
                     [&](int x0, int y0, int x1, int y1) { return AverageColour(ABitmap, x0, y0, x1, y1); });
}

int ReadFrameNumber(const TBitmap& ABitmap) {
  if (ABitmap.Empty()) return -1;
  return ReadFrameNumberFromBGR(ABitmap.Data(), ABitmap.RowSize(), ABitmap.Width(), ABitmap.Height());
}

}  // namespace testing_support
