#include "gui/qt/QtBitmapPainter.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "gui/qt/QtPictures.h"

namespace gui::qt {

namespace {

// The bitmap's pixels as an image: 24-bit BGR rows padded to four bytes are Qt's BGR888 with the
// bitmap's row size as the line length. The image paints straight into the bitmap; it must not outlive
// it, nor the bitmap change size meanwhile. Null for an empty bitmap.
QImage ImageOver(TBitmap& ABitmap) {
  if (ABitmap.Empty()) return QImage();
  return QImage(ABitmap.Data(), ABitmap.Width(), ABitmap.Height(), ABitmap.RowSize(), QImage::Format_BGR888);
}

}  // namespace

void TQtBitmapPainter::TextOut(TBitmap& ABitmap, int AX, int AY, const std::string& AText, const TCanvasFont& AFont) {
  QImage image = ImageOver(ABitmap);
  if (image.isNull() || AText.empty()) return;
  QFont font(QString::fromStdString(AFont.Name));
  // Points at 96 pixels per inch, whatever resolution Qt assumes for images.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(AFont.Size * 96.0 / 72.0))));
  font.setBold(AFont.Bold);
  font.setUnderline(AFont.Underline);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setFont(font);
  painter.setPen(QColor(ColorRed(AFont.Color), ColorGreen(AFont.Color), ColorBlue(AFont.Color)));
  painter.drawText(QRect(AX, AY, std::max(image.width() - AX, 1), std::max(image.height() - AY, 1)),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, QString::fromStdString(AText));
}

TSize TQtBitmapPainter::PictureSize(const TPictureKey& AKey) {
  const QImage picture = PictureImage(AKey);
  return picture.isNull() ? TSize{} : TSize{picture.width(), picture.height()};
}

void TQtBitmapPainter::Draw(TBitmap& ABitmap, int AX, int AY, const TPictureKey& AKey) {
  QImage image = ImageOver(ABitmap);
  const QImage picture = PictureImage(AKey);
  if (image.isNull() || picture.isNull()) return;
  QPainter painter(&image);
  painter.drawImage(QPoint(AX, AY), picture);
}

}  // namespace gui::qt
