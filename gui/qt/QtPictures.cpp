/*
 * Resolves picture keys by trying registered images first, then files, with the pixmap functions
 * consulting Qt's pixmap cache in between. Picture adds scaling and a drawn placeholder, and
 * ListPicture feeds it keys taken from an image list. Registered images sit in one map behind a
 * mutex, and the cache is touched only on the pixmap paths.
 */
#include "gui/qt/QtPictures.h"

#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QPixmapCache>
#include <map>
#include <mutex>

namespace gui::qt {

namespace {

QPixmap Placeholder(const QString& AKey, QSize ASize) {
  QString cacheKey = QString("tarsimo-placeholder:%1:%2x%3").arg(AKey).arg(ASize.width()).arg(ASize.height());
  QPixmap pixmap;
  if (QPixmapCache::find(cacheKey, &pixmap)) return pixmap;
  pixmap = QPixmap(ASize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // A colour of its own for each key, mid-light so that dark and light skins both show it.
  QColor colour = QColor::fromHsv(static_cast<int>(qHash(AKey) % 360), 110, 200);
  painter.setPen(colour.darker(140));
  painter.setBrush(colour);
  // The half-pixel inset keeps the one-pixel outline inside the pixmap: a width of 16 spans 0.5 to
  // 15.5.
  QRectF tile(0.5, 0.5, ASize.width() - 1.0, ASize.height() - 1.0);
  qreal radius = qMin(ASize.width(), ASize.height()) / 5.0;
  painter.drawRoundedRect(tile, radius, radius);
  // "img/play.png" gives the letter P, and a list key such as "Icons#3" gives I.
  QString base = QFileInfo(AKey).completeBaseName();
  QString letter = base.isEmpty() ? QString() : base.left(1).toUpper();
  if (!letter.isEmpty() && ASize.height() >= 12) {
    QFont font = painter.font();
    font.setPixelSize(qMax(8, ASize.height() / 2));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(tile, Qt::AlignCenter, letter);
  }
  painter.end();
  QPixmapCache::insert(cacheKey, pixmap);
  return pixmap;
}

// Images, not pixmaps: they may outlive the application object, and other threads draw them.
std::map<TPictureKey, QImage>& Registered() {
  static std::map<TPictureKey, QImage> pictures;
  return pictures;
}
// Guards Registered(): the main thread registers, any thread may read.
std::mutex RegisteredLock;

// The registered picture of AKey, or a null image.
QImage RegisteredImage(const TPictureKey& AKey) {
  std::lock_guard<std::mutex> guard(RegisteredLock);
  auto registered = Registered().find(AKey);
  // The returned copy shares its pixels with the map's image, so it stays valid after the lock is
  // released, even if the key is registered again.
  return registered == Registered().end() ? QImage() : registered->second;
}

}  // namespace

void RegisterPicture(const TPictureKey& AKey, const QImage& AImage) {
  std::lock_guard<std::mutex> guard(RegisteredLock);
  Registered()[AKey] = AImage;
}

QImage PictureImage(const TPictureKey& AKey) {
  QImage image = RegisteredImage(AKey);
  if (image.isNull() && !AKey.empty()) image.load(QString::fromStdString(AKey));
  return image;
}

QPixmap LoadPicture(const TPictureKey& AKey) {
  // Checked before the cache, so registering a key takes effect even when a file of that name was
  // cached earlier.
  if (QImage registered = RegisteredImage(AKey); !registered.isNull()) return QPixmap::fromImage(registered);
  QString key = QString::fromStdString(AKey);
  QPixmap pixmap;
  if (key.isEmpty() || QPixmapCache::find("tarsimo-picture:" + key, &pixmap)) return pixmap;
  // A failed load is not cached, so the next call tries the file again.
  if (pixmap.load(key)) QPixmapCache::insert("tarsimo-picture:" + key, pixmap);
  return pixmap;
}

QPixmap Picture(const TPictureKey& AKey, QSize ASize) {
  QString key = QString::fromStdString(AKey);
  if (key.isEmpty() && ASize.isEmpty()) return QPixmap();
  QPixmap pixmap = LoadPicture(AKey);
  if (pixmap.isNull()) return Placeholder(key, ASize.isEmpty() ? QSize(16, 16) : ASize);
  // The result can be smaller than ASize on one side: a 64 x 32 picture asked for at 16 x 16 comes
  // out 16 x 8.
  if (!ASize.isEmpty() && pixmap.size() != ASize)
    pixmap = pixmap.scaled(ASize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  return pixmap;
}

QPixmap ListPicture(const TImageList* AList, int AIndex) {
  if (!AList || AIndex < 0) return QPixmap();
  TPictureKey key = AList->Picture(AIndex);
  // The index in the made-up key lets missing pictures of one list differ in placeholder colour.
  if (key.empty()) key = AList->Name() + "#" + std::to_string(AIndex);
  return Picture(key, QSize(AList->Width(), AList->Height()));
}

}  // namespace gui::qt
