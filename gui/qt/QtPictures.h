// Pictures of the models for Qt.
#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>

#include "gui/model/Pictures.h"

namespace gui::qt {

// The picture named by AKey (file path or Qt resource path). A key that names no loadable picture,
// or an empty key with ASize given, gives a placeholder of ASize: a rounded tile in a colour taken
// from the key with the key's first letter. ASize empty: the picture's own size (placeholder 16 x 16).
// An empty key with an empty size gives a null pixmap.
QPixmap Picture(const TPictureKey& AKey, QSize ASize = QSize());

// The picture named by AKey at its own size (a registered one first), or a null pixmap when it cannot
// be loaded.
QPixmap LoadPicture(const TPictureKey& AKey);

// Makes AKey name AImage: LoadPicture and Picture give it before trying to load a file of that name. For
// the pictures a program draws itself. Main thread.
void RegisterPicture(const TPictureKey& AKey, const QImage& AImage);

// The picture named by AKey at its own size as an image (a registered one first), or a null image when
// it cannot be loaded. Any thread (pixmaps belong to the GUI thread, images do not).
QImage PictureImage(const TPictureKey& AKey);

// Picture AIndex of a list at the list's size; a null pixmap when there is no list or AIndex < 0. An
// index the list holds no picture for gives a placeholder (the windows' picture lists are data that
// may be left out).
QPixmap ListPicture(const TImageList* AList, int AIndex);

}  // namespace gui::qt
