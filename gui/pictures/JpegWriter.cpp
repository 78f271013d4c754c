// JPEG through libjpeg. The library reports fatal errors through error_exit, which must not return:
// it jumps back here with longjmp, so no object with a destructor may be created between setjmp and
// the end of the compression (the output file is opened before setjmp and outlives it).
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "gui/pictures/OutputFile.h"
#include "gui/pictures/PictureFiles.h"

namespace gui {

namespace {

struct TJpegError {
  jpeg_error_mgr Manager;
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
};

void JpegErrorExit(j_common_ptr AInfo) {
  auto* error = reinterpret_cast<TJpegError*>(AInfo->err);
  (*AInfo->err->format_message)(AInfo, error->Message);
  std::longjmp(error->Jump, 1);
}

void JpegOutputMessage(j_common_ptr) {}  // warnings are not shown anywhere

// Compresses the bitmap into AFile; false with AError's message when the library failed.
bool Compress(const TBitmap& ABitmap, std::FILE* AFile, std::vector<std::uint8_t>& ARow, TJpegError& AError) {
  jpeg_compress_struct info{};
  info.err = jpeg_std_error(&AError.Manager);
  AError.Manager.error_exit = JpegErrorExit;
  AError.Manager.output_message = JpegOutputMessage;
  AError.Message[0] = '\0';
  if (setjmp(AError.Jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, AFile);
  info.image_width = static_cast<JDIMENSION>(ABitmap.Width());
  info.image_height = static_cast<JDIMENSION>(ABitmap.Height());
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, kJpegQuality, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::uint8_t* rgb = ARow.data();
  while (info.next_scanline < info.image_height) {
    const std::uint8_t* bgr = ABitmap.ScanLine(static_cast<int>(info.next_scanline));
    for (int x = 0; x < ABitmap.Width(); ++x) {
      rgb[3 * x] = bgr[3 * x + 2];
      rgb[3 * x + 1] = bgr[3 * x + 1];
      rgb[3 * x + 2] = bgr[3 * x];
    }
    JSAMPROW rows[1] = {rgb};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

TPictureResult WriteJpegFile(const TBitmap& ABitmap, const std::string& AFileName) {
  if (ABitmap.Empty()) return TPictureResult::Failure(PictureFailure("Cannot write JPEG file", AFileName, "the picture is empty"));
  if (ABitmap.Width() > JPEG_MAX_DIMENSION || ABitmap.Height() > JPEG_MAX_DIMENSION)
    return TPictureResult::Failure(PictureFailure("Cannot write JPEG file", AFileName, "the picture is too large"));
  TOutputFile file(AFileName);
  if (!file.Opened()) return TPictureResult::Failure(PictureFailure("Cannot create JPEG file", AFileName, file.Error()));
  std::vector<std::uint8_t> row(static_cast<std::size_t>(ABitmap.Width()) * 3);
  TJpegError error;
  if (!Compress(ABitmap, file.Stream(), row, error))
    return TPictureResult::Failure(PictureFailure("Cannot write JPEG file", AFileName, error.Message));
  if (!file.Complete())
    return TPictureResult::Failure(PictureFailure("Cannot write JPEG file", AFileName, file.Error()));
  return TPictureResult::Success();
}

}  // namespace gui
