// The Qt side of the bitmap painter (gui/model/BitmapCanvas.h): a QPainter on an image laid over the
// bitmap's own pixels, with Qt's fonts and the pictures of QtPictures.h. The host installs one into the
// application object.
//
// Threads: any, several at once; it keeps no state (painting on images, font metrics and image
// loading are safe outside the GUI thread where fontconfig serves the fonts, as on Linux).
#pragma once

#include "gui/model/BitmapCanvas.h"

namespace gui::qt {

class TQtBitmapPainter : public IBitmapPainter {
public:
  void TextOut(TBitmap& ABitmap, int AX, int AY, const std::string& AText, const TCanvasFont& AFont) override;
  TSize PictureSize(const TPictureKey& AKey) override;
  void Draw(TBitmap& ABitmap, int AX, int AY, const TPictureKey& AKey) override;
};

}  // namespace gui::qt
