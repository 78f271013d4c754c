// GIF through giflib: one image on the octree palette (padded with black to the power of two that the
// format's colour tables need), written through our own output function so that a failed file is
// removed like the others.
#include <cstdio>
#include <vector>

#include <gif_lib.h>

#include "gui/pictures/OctreeQuantizer.h"
#include "gui/pictures/OutputFile.h"
#include "gui/pictures/PictureFiles.h"

namespace gui {

namespace {

constexpr int kGifMaxDimension = 65535;

int WriteToStream(GifFileType* AGif, const GifByteType* AData, int ALength) {
  auto* stream = static_cast<std::FILE*>(AGif->UserData);
  return static_cast<int>(std::fwrite(AData, 1, static_cast<std::size_t>(ALength), stream));
}

// Bits of a colour table that holds ACount colours (1..8).
int TableBits(std::size_t ACount) {
  int bits = 1;
  while ((std::size_t{1} << bits) < ACount) ++bits;
  return bits;
}

std::string GifError(int ACode) {
  const char* text = GifErrorString(ACode);
  return text ? text : "GIF error " + std::to_string(ACode);
}

// Writes the picture into AStream; empty string on success, else the reason.
std::string Encode(const TIndexedPicture& APicture, std::FILE* AStream) {
  const int bits = TableBits(APicture.Palette.size());
  std::vector<GifColorType> colours(std::size_t{1} << bits, GifColorType{0, 0, 0});
  for (std::size_t i = 0; i < APicture.Palette.size(); ++i)
    colours[i] = {APicture.Palette[i].Red, APicture.Palette[i].Green, APicture.Palette[i].Blue};
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
  if (!map) return "out of memory";

  int error = 0;
  GifFileType* gif = EGifOpen(AStream, WriteToStream, &error);
  if (!gif) {
    GifFreeMapObject(map);
    return GifError(error);
  }
  bool ok = EGifPutScreenDesc(gif, APicture.Width, APicture.Height, 8, 0, map) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, APicture.Width, APicture.Height, false, nullptr) == GIF_OK;
  for (int y = 0; ok && y < APicture.Height; ++y)
    ok = EGifPutLine(gif, const_cast<GifPixelType*>(&APicture.Pixels[static_cast<std::size_t>(y) * APicture.Width]),
                     APicture.Width) == GIF_OK;
  std::string reason = ok ? std::string() : GifError(gif->Error);
  int closeError = 0;
  if (EGifCloseFile(gif, &closeError) != GIF_OK && reason.empty()) reason = GifError(closeError);
  GifFreeMapObject(map);
  return reason;
}

}  // namespace

TPictureResult WriteGifFile(const TBitmap& ABitmap, const std::string& AFileName) {
  if (ABitmap.Empty()) return TPictureResult::Failure(PictureFailure("Cannot write GIF file", AFileName, "the picture is empty"));
  if (ABitmap.Width() > kGifMaxDimension || ABitmap.Height() > kGifMaxDimension)
    return TPictureResult::Failure(PictureFailure("Cannot write GIF file", AFileName, "the picture is too large"));
  TOutputFile file(AFileName);
  if (!file.Opened()) return TPictureResult::Failure(PictureFailure("Cannot create GIF file", AFileName, file.Error()));
  const TIndexedPicture picture = QuantizeBitmap(ABitmap);
  if (std::string reason = Encode(picture, file.Stream()); !reason.empty())
    return TPictureResult::Failure(PictureFailure("Cannot write GIF file", AFileName, reason));
  if (!file.Complete())
    return TPictureResult::Failure(PictureFailure("Cannot write GIF file", AFileName, file.Error()));
  return TPictureResult::Success();
}

}  // namespace gui
