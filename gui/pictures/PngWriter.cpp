// PNG through libpng. Fatal library errors arrive in PngError, which stores the text and jumps back
// with longjmp to the setjmp in Compress; nothing with a destructor lives between the two.
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <png.h>

#include "gui/pictures/OutputFile.h"
#include "gui/pictures/PictureFiles.h"

namespace gui {

namespace {

struct TPngError {
  char Message[256];
};

// libpng calls this for fatal errors, and it must not return. The text is copied, cut to 255
// characters, into the caller's TPngError, which outlives both the jump and the destroyed png
// struct.
[[noreturn]] void PngError(png_structp APng, png_const_charp AMessage) {
  auto* error = static_cast<TPngError*>(png_get_error_ptr(APng));
  std::snprintf(error->Message, sizeof error->Message, "%s", AMessage ? AMessage : "PNG error");
  png_longjmp(APng, 1);
}

void PngWarning(png_structp, png_const_charp) {}

bool Compress(const TBitmap& ABitmap, std::FILE* AFile, TPngError& AError) {
  // Preset for the two creation calls below, which can give null without a text from PngError.
  std::strcpy(AError.Message, "out of memory");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &AError, PngError, PngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Set once both structs exist, so this one branch can free them after an error in any later
  // call. png and info do not change between setjmp and a jump, so their values are still defined
  // here.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, AFile);
  png_set_IHDR(png, info, static_cast<png_uint_32>(ABitmap.Width()), static_cast<png_uint_32>(ABitmap.Height()), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, kPngCompressionLevel);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_set_compression_buffer_size(png, kPngMaxIdatSize);  // one IDAT chunk per filled buffer
  png_write_info(png, info);
  png_set_bgr(png);  // the bitmap's lines are B, G, R
  // Rows go top to bottom, unlike in BMP. libpng swaps the bytes in its own copy of the row, so
  // the bitmap stays unchanged.
  for (int row = 0; row < ABitmap.Height(); ++row)
    png_write_row(png, const_cast<png_bytep>(ABitmap.ScanLine(row)));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

TPictureResult WritePngFile(const TBitmap& ABitmap, const std::string& AFileName) {
  if (ABitmap.Empty()) return TPictureResult::Failure(PictureFailure("Cannot write PNG file", AFileName, "the picture is empty"));
  TOutputFile file(AFileName);
  if (!file.Opened()) return TPictureResult::Failure(PictureFailure("Cannot create PNG file", AFileName, file.Error()));
  TPngError error;
  // The file object lives outside Compress, so its destructor runs normally on this return and
  // removes the partial file.
  if (!Compress(ABitmap, file.Stream(), error))
    return TPictureResult::Failure(PictureFailure("Cannot write PNG file", AFileName, error.Message));
  if (!file.Complete())
    return TPictureResult::Failure(PictureFailure("Cannot write PNG file", AFileName, file.Error()));
  return TPictureResult::Success();
}

}  // namespace gui
