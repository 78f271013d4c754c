// Drawing the program's own pictures: a painter over a transparent picture, shared by the main window's
// pictures (AppPictures.cpp) and the output settings dialog's (SettingsDialogPictures.cpp).
// Threads: main thread, after the QApplication exists (the pictures use the application's font).
#pragma once

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <functional>

namespace app_qt {

// Draws into the whole of ARect.
using TDraw = std::function<void(QPainter&, const QRectF&)>;

// A transparent AWidth x AHeight picture drawn by ADraw, antialiased, with the application's font.
QImage DrawPicture(int AWidth, int AHeight, const TDraw& ADraw);

// A rounded tile filling ARect in AColour, lighter at the top: the ground of the category pictures.
void DrawTile(QPainter& APainter, const QRectF& ARect, QColor AColour);

// The output settings dialog's 12 category pictures (32 x 32), registered with the Qt binding under the
// keys the dialog gives its picture list.
void RegisterSettingsDialogPictures();

}  // namespace app_qt
