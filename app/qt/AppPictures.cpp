/*
 * Paints the program's pictures in code and registers each under its key, so that the forms can
 * ask for them by name. A symbol function draws a bare shape with the pen and brush it finds;
 * Badge wraps such a function into a new one that paints a coloured disc first; DrawPicture runs
 * the result on a transparent image. RegisterAppPictures drives all this and needs a living
 * QApplication, whose font the texts use. Symbols are sized by fractions of their rectangle and so
 * fit several button sizes, while the splash and the empty-list picture use fixed coordinates.
 */
#include "app/qt/AppPictures.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <functional>
#include <string>

#include "app/MainForm.h"
#include "app/qt/PictureDrawing.h"
#include "catalogue/FormatCatalogue.h"
#include "gui/qt/QtPictures.h"

namespace app_qt {

namespace {

// For square pictures: ASize is both width and height in pixels.
void Register(const char* AKey, int ASize, const TDraw& ADraw) {
  gui::qt::RegisterPicture(AKey, DrawPicture(ASize, ASize, ADraw));
}

// A round badge in a colour with a white symbol drawn over it.
TDraw Badge(QColor AColour, const TDraw& ASymbol) {
  // Colour and symbol are captured by value, because the returned function runs after the
  // arguments of Badge may be gone.
  return [AColour, ASymbol](QPainter& APainter, const QRectF& ARect) {
    // The inset of one pixel leaves room for the outline: a 36 pixel badge gets a disc of 34, from
    // 1 to 35.
    QRectF circle = ARect.adjusted(1, 1, -1, -1);
    // The gradient's centre lies a fifth of the disc up and to the left, which puts the highlight
    // there. For the disc of 34 that is 6.8 pixels from the middle, with a radius of 25.5.
    QRadialGradient gradient(circle.center() - QPointF(circle.width() / 5, circle.height() / 5), circle.width() * 0.75);
    gradient.setColorAt(0, AColour.lighter(135));
    gradient.setColorAt(1, AColour.darker(115));
    APainter.setPen(QPen(AColour.darker(140), 1));
    APainter.setBrush(gradient);
    APainter.drawEllipse(circle);
    // The symbols rely on this state, white fill and no outline; one that draws lines must set a
    // pen itself. They get the whole ARect and not the disc, so their fractions refer to the full
    // picture.
    APainter.setPen(Qt::NoPen);
    APainter.setBrush(Qt::white);
    ASymbol(APainter, ARect);
  };
}

// The same badge as the command's enabled picture, greyed and faded into the skin's background: the
// picture of a disabled command button.
TDraw DisabledBadge(QColor AColour, const TDraw& ASymbol) {
  return [AColour, ASymbol](QPainter& APainter, const QRectF& ARect) {
    // Saved and restored so that the opacity does not carry over to what the caller draws next.
    APainter.save();
    APainter.setOpacity(0.55);
    // Keeps only the hue and fixes a low saturation and a medium brightness, so buttons of
    // different colours look almost equally grey when disabled.
    Badge(QColor::fromHsv(AColour.hsvHue(), 20, 165), ASymbol)(APainter, ARect);
    APainter.restore();
  };
}

// The centred part of ARect that is AFraction as wide: 36 pixels and 0.5 give a margin of 9 and a
// square of 18. The margin is taken from the width for all four sides, so ARect should be square.
QRectF Inner(const QRectF& ARect, double AFraction) {
  double margin = ARect.width() * (1 - AFraction) / 2;
  return ARect.adjusted(margin, margin, -margin, -margin);
}

void PlaySymbol(QPainter& APainter, const QRectF& ARect) {
  QRectF r = Inner(ARect, 0.42);
  QPolygonF triangle;
  // The triangle is moved to the right of its box, since its weight lies near the flat side. On a
  // 28 pixel badge the corners are at x 9.9 and 21.1, which puts the centroid at 13.6, near the
  // middle at 14; filling the box exactly would put it at 12.
  triangle << QPointF(r.left() + r.width() * 0.15, r.top()) << QPointF(r.right() + r.width() * 0.1, r.center().y())
           << QPointF(r.left() + r.width() * 0.15, r.bottom());
  APainter.drawPolygon(triangle);
}

void PauseSymbol(QPainter& APainter, const QRectF& ARect) {
  QRectF r = Inner(ARect, 0.4);
  // Two bars of 35 percent leave a gap of 30 percent: on a 20 pixel badge the box is 8 wide, each
  // bar 2.8 and the gap 2.4.
  APainter.drawRect(QRectF(r.left(), r.top(), r.width() * 0.35, r.height()));
  APainter.drawRect(QRectF(r.right() - r.width() * 0.35, r.top(), r.width() * 0.35, r.height()));
}

void StopSymbol(QPainter& APainter, const QRectF& ARect) { APainter.drawRect(Inner(ARect, 0.38)); }

void PlusSymbol(QPainter& APainter, const QRectF& ARect) {
  QRectF r = Inner(ARect, 0.5);
  // On the 48 pixel badge the box is 24 wide and the bars are 6.24 thick. MinusSymbol uses the
  // same fractions, so its bar matches the horizontal one here.
  double bar = r.width() * 0.26;
  APainter.drawRect(QRectF(r.left(), r.center().y() - bar / 2, r.width(), bar));
  APainter.drawRect(QRectF(r.center().x() - bar / 2, r.top(), bar, r.height()));
}

void MinusSymbol(QPainter& APainter, const QRectF& ARect) {
  QRectF r = Inner(ARect, 0.5);
  double bar = r.width() * 0.26;
  APainter.drawRect(QRectF(r.left(), r.center().y() - bar / 2, r.width(), bar));
}

void CrossSymbol(QPainter& APainter, const QRectF& ARect) {
  QRectF r = Inner(ARect, 0.44);
  // Lines need a pen, and Badge has switched it off. The round caps reach half a pen width beyond
  // the corners of the box.
  APainter.setPen(QPen(Qt::white, ARect.width() * 0.11, Qt::SolidLine, Qt::RoundCap));
  APainter.drawLine(r.topLeft(), r.bottomRight());
  APainter.drawLine(r.topRight(), r.bottomLeft());
}

void PencilSymbol(QPainter& APainter, const QRectF& ARect) {
  QRectF r = Inner(ARect, 0.5);
  const double side = r.width();
  APainter.save();
  // With the origin at the centre and the axes turned, the pencil can be laid out flat along the x
  // axis. Qt turns clockwise for positive angles, so -45 brings the negative x end, where the tip
  // is, to the lower left.
  APainter.translate(r.center());
  APainter.rotate(-45);
  const double body = side * 0.22;
  // The shaft, and its point towards the lower left.
  APainter.drawRect(QRectF(-side * 0.28, -body / 2, side * 0.72, body));
  QPolygonF tip;
  // The tip starts at -0.31 and the shaft at -0.28, which leaves a narrow slit of badge colour
  // between them, about half a pixel on a 36 pixel badge.
  tip << QPointF(-side * 0.31, -body / 2) << QPointF(-side * 0.52, 0) << QPointF(-side * 0.31, body / 2);
  APainter.drawPolygon(tip);
  APainter.restore();
}

void SpeakerSymbol(QPainter& APainter, const QRectF& ARect, bool AMuted) {
  QRectF r = Inner(ARect, 0.5);
  QPolygonF speaker;
  // One outline for both parts: the small box at the left, between 33 and 67 percent of the
  // height, and the cone that opens from it to the full height.
  speaker << QPointF(r.left(), r.top() + r.height() * 0.33) << QPointF(r.left() + r.width() * 0.25, r.top() + r.height() * 0.33)
          << QPointF(r.left() + r.width() * 0.55, r.top()) << QPointF(r.left() + r.width() * 0.55, r.bottom())
          << QPointF(r.left() + r.width() * 0.25, r.top() + r.height() * 0.67)
          << QPointF(r.left(), r.top() + r.height() * 0.67);
  APainter.drawPolygon(speaker);
  APainter.setPen(QPen(Qt::white, ARect.width() * 0.07, Qt::SolidLine, Qt::RoundCap));
  APainter.setBrush(Qt::NoBrush);
  if (AMuted) {
    APainter.drawLine(QPointF(r.left() + r.width() * 0.7, r.top() + r.height() * 0.3), QPointF(r.right(), r.bottom() - r.height() * 0.3));
    APainter.drawLine(QPointF(r.right(), r.top() + r.height() * 0.3), QPointF(r.left() + r.width() * 0.7, r.bottom() - r.height() * 0.3));
  } else {
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
    // Starting at -50 and spanning 100 therefore gives a sound wave that opens evenly above and
    // below the middle, on the right of the cone.
    APainter.drawArc(QRectF(r.left() + r.width() * 0.35, r.top() + r.height() * 0.2, r.width() * 0.6, r.height() * 0.6), -50 * 16, 100 * 16);
  }
}

void CameraSymbol(QPainter& APainter, const QRectF& ARect) {
  QRectF r = Inner(ARect, 0.52);
  APainter.drawRoundedRect(QRectF(r.left(), r.top() + r.height() * 0.22, r.width(), r.height() * 0.7), 2, 2);
  APainter.drawRect(QRectF(r.left() + r.width() * 0.3, r.top() + r.height() * 0.08, r.width() * 0.4, r.height() * 0.2));
  APainter.setBrush(QColor(40, 40, 40, 160));
  // The lens sits in the middle of the body: 0.22 for its top plus half of its height of 0.7 gives
  // 0.57.
  APainter.drawEllipse(QPointF(r.center().x(), r.top() + r.height() * 0.57), r.width() * 0.2, r.width() * 0.2);
}

void GearSymbol(QPainter& APainter, const QRectF& ARect) {
  QRectF r = Inner(ARect, 0.56);
  QPointF centre = r.center();
  double outer = r.width() / 2;
  APainter.save();
  APainter.translate(centre);
  // Eight teeth at steps of 45 degrees close the full circle. Each one reaches from the outer edge
  // halfway to the centre, so the disc of 0.72 drawn afterwards covers their inner ends.
  for (int i = 0; i < 8; ++i) {
    APainter.drawRect(QRectF(-outer * 0.16, -outer, outer * 0.32, outer * 0.5));
    APainter.rotate(45);
  }
  // Needed before the disc, because centre is given in the coordinates from before the
  // translation.
  APainter.restore();
  APainter.drawEllipse(centre, outer * 0.72, outer * 0.72);
  APainter.setBrush(QColor(0, 0, 0, 90));
  APainter.drawEllipse(centre, outer * 0.3, outer * 0.3);
}

void GlobeSymbol(QPainter& APainter, const QRectF& ARect) {
  QRectF r = Inner(ARect, 0.56);
  // Without a fill the badge's colour shows through between the circle, the meridian ellipse and
  // the equator.
  APainter.setBrush(Qt::NoBrush);
  APainter.setPen(QPen(Qt::white, ARect.width() * 0.05));
  APainter.drawEllipse(r);
  APainter.drawEllipse(QRectF(r.center().x() - r.width() * 0.2, r.top(), r.width() * 0.4, r.height()));
  APainter.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
}

void PaletteSymbol(QPainter& APainter, const QRectF& ARect) {
  QRectF r = Inner(ARect, 0.56);
  const QColor colours[] = {QColor(255, 214, 90), QColor(120, 220, 140), QColor(120, 190, 255), QColor(255, 140, 160)};
  // Each dot is 0.4 of the box wide and touches two of its sides, which leaves 0.2 between
  // neighbours, less the white outline.
  double radius = r.width() * 0.2;
  QPointF points[] = {{r.left() + radius, r.top() + radius}, {r.right() - radius, r.top() + radius},
                      {r.left() + radius, r.bottom() - radius}, {r.right() - radius, r.bottom() - radius}};
  for (int i = 0; i < 4; ++i) {
    APainter.setBrush(colours[i]);
    APainter.setPen(QPen(Qt::white, 1.5));
    APainter.drawEllipse(points[i], radius, radius);
  }
}

// A film frame with perforations.
void FilmFrame(QPainter& APainter, const QRectF& ARect, QColor AColour) {
  // The inset is in pixels, not a fraction: a 32 pixel square leaves a frame of 28 by 22.
  QRectF r = ARect.adjusted(2, 5, -2, -5);
  APainter.setPen(Qt::NoPen);
  APainter.setBrush(AColour);
  APainter.drawRoundedRect(r, 3, 3);
  APainter.setBrush(QColor(255, 255, 255, 220));
  double hole = r.height() / 7;
  for (int i = 0; i < 4; ++i) {
    // The holes start at 12, 37, 62 and 87 percent of the width. In a frame of 28 by 22 a hole is
    // 3.14 wide and the last one ends at 27.5, just inside; a frame higher than about 0.91 of its
    // width would push it over the edge.
    double x = r.left() + r.width() * (0.12 + i * 0.25);
    APainter.drawRect(QRectF(x, r.top() + hole * 0.5, hole, hole));
    APainter.drawRect(QRectF(x, r.bottom() - hole * 1.5, hole, hole));
  }
  APainter.setBrush(QColor(255, 255, 255, 90));
  // Starts 2.2 holes from the top and ends as far from the bottom, clear of the perforations,
  // which end at 1.5.
  APainter.drawRect(QRectF(r.left() + r.width() * 0.1, r.top() + hole * 2.2, r.width() * 0.8, r.height() - hole * 4.4));
}

// The short text of a category picture: the menu caption without its "视频"/"音频" ending, or the
// first word of the category's first format when no menu item leads there.
QString CategoryLabel(int ACategoryId) {
  // The first menu item of the category decides; later ones with the same id are not looked at.
  for (const catalogue::TCategoryMenuItem& item : catalogue::CategoryMenu()) {
    if (item.CategoryId != ACategoryId) continue;
    QString caption = QString::fromUtf8(item.Caption.data(), static_cast<int>(item.Caption.size()));
    // Both endings are two characters long, which is what chop removes. The size test keeps a
    // caption that is nothing but the ending from becoming empty.
    for (const char* suffix : {"视频", "音频"})
      if (caption.endsWith(QString::fromUtf8(suffix)) && caption.size() > 2) caption.chop(2);
    return caption;
  }
  auto formats = catalogue::FormatList(ACategoryId);
  // A category without menu item and formats still gets a label, its number.
  if (formats.empty()) return QString::number(ACategoryId);
  QString caption = QString::fromUtf8(formats.front().Caption.data(), static_cast<int>(formats.front().Caption.size()));
  return caption.section(' ', 0, 0);
}

void RegisterCategoryPictures() {
  for (int id = 0; id < catalogue::CategoryCount; ++id) {
    QString label = CategoryLabel(id);
    // Steps of 47 degrees set neighbouring categories clearly apart and wrap round the colour
    // circle: id 8 gives 376, thus hue 16. As 47 and 360 have no common factor, no hue repeats
    // within 360 ids.
    QColor colour = QColor::fromHsv((id * 47) % 360, 150, 205);
    // Capturing by reference is fine here, because DrawPicture calls the function before it
    // returns.
    QImage image = DrawPicture(32, 32, [&](QPainter& APainter, const QRectF& ARect) {
      DrawTile(APainter, ARect, colour);
      QFont font = APainter.font();
      font.setBold(true);
      // Labels of more than three characters get the smaller font, and the word wrap below may
      // break them over several lines.
      font.setPixelSize(label.size() <= 3 ? 11 : 9);
      APainter.setFont(font);
      APainter.setPen(Qt::white);
      APainter.drawText(ARect.adjusted(1, 1, -1, -1), Qt::AlignCenter | Qt::TextWordWrap, label);
    });
    gui::qt::RegisterPicture(app_pictures::kCategoryPrefix + std::to_string(id), image);
  }
}

void RegisterSplash() {
  // The size matches the image in TForm7, and the coordinates below are laid out for it; another
  // size means moving them too.
  QImage image = DrawPicture(518, 335, [](QPainter& APainter, const QRectF& ARect) {
    QLinearGradient background(ARect.topLeft(), ARect.bottomRight());
    background.setColorAt(0, QColor(18, 52, 104));
    background.setColorAt(0.55, QColor(24, 96, 150));
    background.setColorAt(1, QColor(20, 140, 150));
    APainter.fillRect(ARect, background);
    // Light bands across the picture.
    APainter.setPen(Qt::NoPen);
    for (int i = 0; i < 5; ++i) {
      // The opacity rises from 10 to 26 of 255. Each band is filled from its curve down to the
      // lower edge, so they overlap and the picture grows lighter towards the bottom.
      APainter.setBrush(QColor(255, 255, 255, 10 + i * 4));
      QPainterPath band;
      band.moveTo(0, 210 + i * 16);
      band.cubicTo(170, 150 + i * 12, 330, 300 - i * 10, 518, 190 + i * 14);
      band.lineTo(518, 335);
      band.lineTo(0, 335);
      band.closeSubpath();
      APainter.drawPath(band);
    }
    // A film strip with a play badge.
    APainter.save();
    // The rotation turns about the origin, so the translation makes the strip's upper left corner
    // the pivot.
    APainter.translate(70, 70);
    APainter.rotate(-8);
    FilmFrame(APainter, QRectF(0, 0, 120, 90), QColor(250, 170, 40));
    APainter.restore();
    // Drawn after the restore, so it stands upright, and after the strip, so it lies over the
    // strip's lower right part.
    Badge(QColor(230, 80, 60), PlaySymbol)(APainter, QRectF(128, 112, 58, 58));
    // The product's name.
    QFont title = APainter.font();
    title.setPixelSize(30);
    title.setBold(true);
    APainter.setFont(title);
    APainter.setPen(Qt::white);
    APainter.drawText(QRectF(210, 80, 300, 44), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8("TarsimoMOV"));
    title.setPixelSize(26);
    // The painter holds its own copy of the font, so a changed size takes effect only when the
    // font is set again.
    APainter.setFont(title);
    APainter.drawText(QRectF(210, 122, 300, 40), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8("视频转换器"));
    QFont small = APainter.font();
    small.setPixelSize(13);
    small.setBold(false);
    APainter.setFont(small);
    APainter.setPen(QColor(220, 236, 250));
    APainter.drawText(QRectF(212, 166, 300, 24), Qt::AlignLeft | Qt::AlignVCenter,
                      QString::fromUtf8("视频 · 音频 · 300种输出格式"));
    APainter.drawText(QRectF(20, 295, 478, 24), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8("正在启动……"));
    APainter.setPen(QPen(QColor(255, 255, 255, 120), 1));
    APainter.setBrush(Qt::NoBrush);
    // Half a pixel inwards puts the one pixel line on the pixel centres, so that smoothing does
    // not spread it over two rows.
    APainter.drawRect(ARect.adjusted(0.5, 0.5, -0.5, -0.5));
  });
  gui::qt::RegisterPicture(app_pictures::kSplash, image);
}

void RegisterEmptyList() {
  // The badge and both texts are centred by their coordinates on the width of 575: the text boxes
  // run from 20 to 555, and the badge's middle is at 287.
  QImage image = DrawPicture(575, 227, [](QPainter& APainter, const QRectF& ARect) {
    QLinearGradient background(ARect.topLeft(), ARect.bottomLeft());
    background.setColorAt(0, QColor(250, 252, 255));
    background.setColorAt(1, QColor(226, 236, 248));
    APainter.fillRect(ARect, background);
    APainter.setPen(QPen(QColor(130, 160, 200), 2, Qt::DashLine));
    APainter.setBrush(Qt::NoBrush);
    APainter.drawRoundedRect(ARect.adjusted(14, 14, -14, -14), 12, 12);
    Badge(QColor(60, 150, 90), PlusSymbol)(APainter, QRectF(252, 50, 70, 70));
    QFont font = APainter.font();
    font.setPixelSize(16);
    font.setBold(true);
    APainter.setFont(font);
    APainter.setPen(QColor(50, 80, 120));
    APainter.drawText(QRectF(20, 132, 535, 28), Qt::AlignCenter, QString::fromUtf8("转换列表是空的"));
    font.setPixelSize(13);
    font.setBold(false);
    APainter.setFont(font);
    APainter.setPen(QColor(90, 110, 140));
    APainter.drawText(QRectF(20, 162, 535, 24), Qt::AlignCenter,
                      QString::fromUtf8("点击工具栏的“添加文件”，把视频或音频文件加入转换列表"));
  });
  gui::qt::RegisterPicture(app_pictures::kEmptyList, image);
}

}  // namespace

QImage DrawPicture(int AWidth, int AHeight, const TDraw& ADraw) {
  QImage image(AWidth, AHeight, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined contents, so it must be cleared; what ADraw leaves out stays
  // transparent.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  // The labels take their font from the painter and change only size and weight, so this choice
  // decides their typeface.
  painter.setFont(QApplication::font());
  ADraw(painter, QRectF(0, 0, AWidth, AHeight));
  // The painter has to let go of the image before it is handed out.
  painter.end();
  return image;
}

// The corner radius and the outline are in pixels and do not grow with ARect.
void DrawTile(QPainter& APainter, const QRectF& ARect, QColor AColour) {
  QLinearGradient gradient(ARect.topLeft(), ARect.bottomLeft());
  gradient.setColorAt(0, AColour.lighter(120));
  gradient.setColorAt(1, AColour.darker(120));
  APainter.setPen(QPen(AColour.darker(150), 1));
  APainter.setBrush(gradient);
  APainter.drawRoundedRect(ARect.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

void RegisterAppPictures() {
  RegisterSplash();
  RegisterEmptyList();
  RegisterCategoryPictures();

  Register(app_pictures::kAdd, 48, Badge(QColor(50, 150, 80), PlusSymbol));
  Register(app_pictures::kSkin, 36, Badge(QColor(120, 90, 190), PaletteSymbol));
  Register(app_pictures::kOptions, 36, Badge(QColor(90, 110, 140), GearSymbol));
  Register(app_pictures::kWeb, 36, Badge(QColor(40, 120, 200), GlobeSymbol));

  // The skinned command buttons: an enabled and a disabled picture each.
  const struct {
    // The key of the enabled picture; the disabled one is registered under the same key with
    // kDisabledSuffix.
    const char* Key;
    int Size;
    QColor Colour;
    TDraw Symbol;
  } commandButtons[] = {
      {app_pictures::kRemove, 36, QColor(210, 90, 60), MinusSymbol},
      {app_pictures::kClear, 36, QColor(200, 60, 70), CrossSymbol},
      {app_pictures::kRename, 36, QColor(60, 120, 190), PencilSymbol},
      {app_pictures::kStart, 28, QColor(50, 150, 80), PlaySymbol},
      {app_pictures::kStop, 20, QColor(200, 60, 70), StopSymbol},
      {app_pictures::kPause, 20, QColor(220, 150, 40), PauseSymbol},
      {app_pictures::kResume, 20, QColor(50, 150, 80), PlaySymbol},
  };
  for (const auto& button : commandButtons) {
    Register(button.Key, button.Size, Badge(button.Colour, button.Symbol));
    // The joined string is a temporary that lives until Register has returned, so its c_str stays
    // valid for the call.
    Register((std::string(button.Key) + app_pictures::kDisabledSuffix).c_str(), button.Size,
             DisabledBadge(button.Colour, button.Symbol));
  }

  // The player's link images: the picture, and its looks with the pointer over it and pressed.
  const auto mute = [](QPainter& APainter, const QRectF& ARect) { SpeakerSymbol(APainter, ARect, false); };
  // The flag asks for the crossed-out speaker, so kSoundOn shows a silent speaker and kMute one
  // with a sound wave.
  const auto soundOn = [](QPainter& APainter, const QRectF& ARect) { SpeakerSymbol(APainter, ARect, true); };
  const struct {
    const char* Key;
    QColor Colour;
    TDraw Symbol;
    bool Own;  // false: the batch panel's picture of the same key is used as it is
  } linkImages[] = {
      {app_pictures::kPlay, QColor(50, 130, 200), PlaySymbol, true},
      {app_pictures::kPause, QColor(220, 150, 40), PauseSymbol, false},
      {app_pictures::kStop, QColor(200, 60, 70), StopSymbol, false},
      {app_pictures::kMute, QColor(50, 130, 200), mute, true},
      {app_pictures::kSoundOn, QColor(150, 150, 160), soundOn, true},
      {app_pictures::kSnapshot, QColor(50, 130, 200), CameraSymbol, true},
      {app_pictures::kSnapshotSettings, QColor(50, 130, 200), GearSymbol, true},
  };
  for (const auto& image : linkImages) {
    // The pictures of kPause and kStop were registered with the command buttons above, so only
    // their two extra looks are added here.
    if (image.Own) Register(image.Key, 28, Badge(image.Colour, image.Symbol));
    Register((std::string(image.Key) + app_pictures::kOverSuffix).c_str(), 28, Badge(image.Colour.lighter(125), image.Symbol));
    Register((std::string(image.Key) + app_pictures::kPressedSuffix).c_str(), 28,
             [image](QPainter& APainter, const QRectF& ARect) {
               // Darker and one pixel down and right, as if pushed in.
               Badge(image.Colour.darker(130), image.Symbol)(APainter, ARect.adjusted(1, 1, 0, 0));
             });
  }

  // The program's icon: the splash's emblem, a film frame with a play badge, on a tile.
  Register(app_pictures::kProgramIcon, 32, [](QPainter& APainter, const QRectF& ARect) {
    DrawTile(APainter, ARect, QColor(40, 90, 160));
    // Five pixels less at the right and at the bottom make room for the badge in that corner.
    FilmFrame(APainter, ARect.adjusted(1, 1, -5, -5), QColor(250, 170, 40));
    // On the 32 pixel icon the badge runs from 15 to 30 both ways, leaving two pixels to the edge.
    Badge(QColor(230, 80, 60), PlaySymbol)(APainter, QRectF(ARect.right() - 17, ARect.bottom() - 17, 15, 15));
  });

  // Registers two pictures that differ only in colour, blue under the key ending in 0 and orange
  // under the one ending in 1.
  for (int index = 0; index < 2; ++index) {
    QColor colour = index == 0 ? QColor(40, 130, 200) : QColor(230, 140, 40);
    gui::qt::RegisterPicture(std::string(app_pictures::kFormatItem) + std::to_string(index),
                             DrawPicture(32, 32, [colour](QPainter& APainter, const QRectF& ARect) {
                               FilmFrame(APainter, ARect, colour);
                             }));
  }
  RegisterSettingsDialogPictures();
}

}  // namespace app_qt
