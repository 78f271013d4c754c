// Drawing text and pictures on a TBitmap (the program's own 24-bit picture).
//
// The models have no fonts and no pictures of their own: a window that writes on a picture asks the
// application's bitmap painter (Application().BitmapPainter()), which the Qt binding installs and which
// draws with the system's fonts and the program's registered pictures. Headless there is none, and
// nothing is drawn.
#pragma once

#include <string>

#include "gui/model/Component.h"
#include "gui/model/Pictures.h"
#include "platform/Bitmap.h"

namespace gui {

// A canvas font. Name: a family; a family the system lacks is stood in for by a similar one. Size in
// points at 96 pixels per inch (12 points are 16 pixels), as the bitmap has no resolution of its own.
struct TCanvasFont {
  std::string Name;
  int Size = 8;
  TColor Color = clBlack;
  bool Bold = false;
  bool Underline = false;
};

// Threads: any; the methods may run in several threads at once (a player's frame hook draws in the
// player's video thread), each on a bitmap that thread owns. They never keep the bitmap.
class IBitmapPainter {
public:
  virtual ~IBitmapPainter() = default;
  // Writes AText (UTF-8, one line) in AFont with the top left corner of its line at AX, AY; the
  // picture shows between the letters (a clear brush). What falls outside the bitmap is cut off.
  virtual void TextOut(TBitmap& ABitmap, int AX, int AY, const std::string& AText, const TCanvasFont& AFont) = 0;
  // The size of picture AKey at its own size; 0 x 0 when there is no such picture.
  virtual TSize PictureSize(const TPictureKey& AKey) = 0;
  // Draws picture AKey at its own size with its top left corner at AX, AY, blended over the bitmap by
  // its transparency. Nothing for a key that names no picture.
  virtual void Draw(TBitmap& ABitmap, int AX, int AY, const TPictureKey& AKey) = 0;
};

}  // namespace gui
