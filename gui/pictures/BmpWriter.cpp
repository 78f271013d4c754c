// BMP: a 14-byte file header, a 40-byte BITMAPINFOHEADER and the scan lines bottom-up. TBitmap keeps
// its lines in the BMP layout already (B, G, R, padded to four bytes), so they are written as they are.
#include <array>
#include <cstdint>

#include "gui/pictures/OutputFile.h"
#include "gui/pictures/PictureFiles.h"

namespace gui {

namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;

template <std::size_t N>
void PutLE(std::array<std::uint8_t, N>& ABuffer, std::size_t AOffset, std::uint32_t AValue, int ABytes) {
  for (int i = 0; i < ABytes; ++i) ABuffer[AOffset + i] = static_cast<std::uint8_t>(AValue >> (8 * i));
}

}  // namespace

TPictureResult WriteBmpFile(const TBitmap& ABitmap, const std::string& AFileName) {
  if (ABitmap.Empty()) return TPictureResult::Failure(PictureFailure("Cannot write BMP file", AFileName, "the picture is empty"));
  const std::uint64_t imageSize = static_cast<std::uint64_t>(ABitmap.RowSize()) * ABitmap.Height();
  const std::uint64_t fileSize = kFileHeaderSize + kInfoHeaderSize + imageSize;
  if (fileSize > 0xFFFFFFFFu)
    return TPictureResult::Failure(PictureFailure("Cannot write BMP file", AFileName, "the picture is too large"));

  std::array<std::uint8_t, kFileHeaderSize + kInfoHeaderSize> header{};
  header[0] = 'B';
  header[1] = 'M';
  PutLE(header, 2, static_cast<std::uint32_t>(fileSize), 4);
  PutLE(header, 10, kFileHeaderSize + kInfoHeaderSize, 4);   // offset of the pixels
  PutLE(header, 14, kInfoHeaderSize, 4);
  PutLE(header, 18, static_cast<std::uint32_t>(ABitmap.Width()), 4);
  PutLE(header, 22, static_cast<std::uint32_t>(ABitmap.Height()), 4);  // positive: bottom-up
  PutLE(header, 26, 1, 2);                                              // planes
  PutLE(header, 28, 24, 2);                                             // bits per pixel
  PutLE(header, 30, 0, 4);                                              // BI_RGB
  PutLE(header, 34, static_cast<std::uint32_t>(imageSize), 4);
  PutLE(header, 38, 3780, 4);  // 96 dots per inch
  PutLE(header, 42, 3780, 4);

  TOutputFile file(AFileName);
  if (!file.Opened()) return TPictureResult::Failure(PictureFailure("Cannot create BMP file", AFileName, file.Error()));
  bool ok = std::fwrite(header.data(), 1, header.size(), file.Stream()) == header.size();
  for (int row = ABitmap.Height() - 1; ok && row >= 0; --row)
    ok = std::fwrite(ABitmap.ScanLine(row), 1, ABitmap.RowSize(), file.Stream()) ==
         static_cast<std::size_t>(ABitmap.RowSize());
  if (!ok || !file.Complete())
    return TPictureResult::Failure(PictureFailure("Cannot write BMP file", AFileName,
                                                  file.Error().empty() ? "write error" : file.Error()));
  return TPictureResult::Success();
}

}  // namespace gui
