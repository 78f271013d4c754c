// The output settings dialog's category pictures: for each of its 12 categories a device or symbol on a
// coloured tile, drawn at 32 x 32.
#include <QFont>
#include <QLinearGradient>
#include <QPainterPath>
#include <array>
#include <string>

#include "app/qt/PictureDrawing.h"
#include "gui/qt/QtPictures.h"
#include "settings_dialog/DialogFormatCatalogue.h"
#include "settings_dialog/SettingsForm.h"

namespace app_qt {

namespace {

const QColor kInk(40, 44, 52);           // dark parts: screens, keys
const QColor kScreen(70, 120, 190);      // a lit screen
const QColor kLight(255, 255, 255);      // device bodies and symbols

void Triangle(QPainter& APainter, QPointF ACentre, double ASize, QColor AColour) {
  APainter.setPen(Qt::NoPen);
  APainter.setBrush(AColour);
  APainter.drawPolygon(QPolygonF{ACentre + QPointF(-ASize * 0.4, -ASize / 2), ACentre + QPointF(ASize * 0.6, 0),
                                 ACentre + QPointF(-ASize * 0.4, ASize / 2)});
}

void Label(QPainter& APainter, const QRectF& ARect, const char* AText, int APixels, QColor AColour) {
  QFont font = APainter.font();
  font.setFamily("DejaVu Sans");
  font.setBold(true);
  font.setPixelSize(APixels);
  APainter.setFont(font);
  APainter.setPen(AColour);
  APainter.drawText(ARect, Qt::AlignCenter, QString::fromUtf8(AText));
}

// 常用视频: a strip of film with a play mark.
void Film(QPainter& APainter, QColor ATile) {
  APainter.setPen(Qt::NoPen);
  APainter.setBrush(kLight);
  APainter.drawRoundedRect(QRectF(4, 7, 24, 18), 2, 2);
  APainter.setBrush(ATile.darker(130));
  for (int i = 0; i < 5; ++i) {
    APainter.drawRect(QRectF(5.5 + i * 4.6, 8.3, 2.4, 2.2));
    APainter.drawRect(QRectF(5.5 + i * 4.6, 21.5, 2.4, 2.2));
  }
  Triangle(APainter, QPointF(16, 16), 8, ATile.darker(110));
}

// 常用音频: two beamed notes.
void Notes(QPainter& APainter) {
  APainter.setPen(QPen(kLight, 2.2, Qt::SolidLine, Qt::FlatCap));
  APainter.drawLine(QPointF(13, 22), QPointF(13, 8));
  APainter.drawLine(QPointF(24, 19), QPointF(24, 6));
  APainter.setPen(Qt::NoPen);
  APainter.setBrush(kLight);
  APainter.drawPolygon(QPolygonF{QPointF(11.9, 7), QPointF(25.1, 4), QPointF(25.1, 8.5), QPointF(11.9, 11.5)});
  for (QPointF head : {QPointF(10.3, 22.5), QPointF(21.3, 19.5)}) {
    APainter.save();
    APainter.translate(head);
    APainter.rotate(-20);
    APainter.drawEllipse(QPointF(0, 0), 3.6, 2.7);
    APainter.restore();
  }
}

// A television or monitor on a stand; its screen's rectangle.
QRectF Television(QPainter& APainter, const QRectF& AFrame) {
  APainter.setPen(Qt::NoPen);
  APainter.setBrush(kLight);
  APainter.drawRoundedRect(AFrame, 2, 2);
  const QRectF screen = AFrame.adjusted(2, 2, -2, -2);
  APainter.setBrush(kInk);
  APainter.drawRect(screen);
  APainter.setBrush(kLight);
  const double middle = AFrame.center().x();
  APainter.drawPolygon(QPolygonF{QPointF(middle - 2, AFrame.bottom()), QPointF(middle + 2, AFrame.bottom()),
                                 QPointF(middle + 3.5, AFrame.bottom() + 3), QPointF(middle - 3.5, AFrame.bottom() + 3)});
  APainter.drawRoundedRect(QRectF(middle - 6, AFrame.bottom() + 2.6, 12, 1.8), 0.9, 0.9);
  return screen;
}

// HD视频: a wide television showing "HD".
void HighDefinition(QPainter& APainter) {
  const QRectF screen = Television(APainter, QRectF(3, 6, 26, 17));
  Label(APainter, screen, "HD", 10, kLight);
}

// iPod视频: a pocket player with a small screen and a click wheel.
void PocketPlayer(QPainter& APainter) {
  APainter.setPen(QPen(QColor(150, 150, 160), 0.8));
  APainter.setBrush(kLight);
  APainter.drawRoundedRect(QRectF(9.5, 2.5, 13, 27), 3, 3);
  APainter.setPen(Qt::NoPen);
  APainter.setBrush(kScreen);
  APainter.drawRect(QRectF(11.5, 4.5, 9, 8));
  APainter.setBrush(QColor(205, 208, 214));
  APainter.drawEllipse(QPointF(16, 21.3), 5, 5);
  APainter.setBrush(kLight);
  APainter.drawEllipse(QPointF(16, 21.3), 1.9, 1.9);
}

// iPhone视频: a touch phone: a tall screen and one round button.
void TouchPhone(QPainter& APainter) {
  APainter.setPen(QPen(kLight, 1.2));
  APainter.setBrush(kInk);
  APainter.drawRoundedRect(QRectF(9, 2, 14, 28), 3, 3);
  QLinearGradient glass(QPointF(11, 5), QPointF(21, 24));
  glass.setColorAt(0, kScreen.lighter(140));
  glass.setColorAt(1, kScreen);
  APainter.setPen(Qt::NoPen);
  APainter.setBrush(glass);
  APainter.drawRect(QRectF(10.8, 5, 10.4, 19));
  APainter.setPen(QPen(QColor(190, 190, 190), 0.8));
  APainter.setBrush(Qt::NoBrush);
  APainter.drawEllipse(QPointF(16, 27), 1.3, 1.3);
}

// The four buttons of a game pad or handheld, in their colours.
void FaceButtons(QPainter& APainter, QPointF ACentre, double AStep, double ARadius) {
  const QColor colours[] = {QColor(80, 190, 80), QColor(220, 70, 60), QColor(60, 130, 220), QColor(240, 200, 40)};
  const QPointF offsets[] = {{0, AStep}, {AStep, 0}, {-AStep, 0}, {0, -AStep}};
  APainter.setPen(Qt::NoPen);
  for (int i = 0; i < 4; ++i) {
    APainter.setBrush(colours[i]);
    APainter.drawEllipse(ACentre + offsets[i], ARadius, ARadius);
  }
}

void DirectionPad(QPainter& APainter, QPointF ACentre, double AArm, double AWidth, QColor AColour) {
  APainter.setPen(Qt::NoPen);
  APainter.setBrush(AColour);
  APainter.drawRect(QRectF(ACentre.x() - AArm, ACentre.y() - AWidth / 2, 2 * AArm, AWidth));
  APainter.drawRect(QRectF(ACentre.x() - AWidth / 2, ACentre.y() - AArm, AWidth, 2 * AArm));
}

// PSP视频: a handheld game player: a wide body, the screen in the middle, keys on both sides.
void Handheld(QPainter& APainter) {
  APainter.setPen(Qt::NoPen);
  APainter.setBrush(kLight);
  APainter.drawRoundedRect(QRectF(1.5, 9.5, 29, 13), 6.5, 6.5);
  APainter.setBrush(kInk);
  APainter.drawRect(QRectF(9, 11.3, 14, 9.4));
  DirectionPad(APainter, QPointF(5.3, 16), 2.4, 1.4, kInk);
  FaceButtons(APainter, QPointF(26.7, 16), 1.9, 0.95);
}

// 3GP视频: a phone with keys: a small screen over a keypad.
void KeypadPhone(QPainter& APainter) {
  APainter.setPen(Qt::NoPen);
  APainter.setBrush(kLight);
  APainter.drawRoundedRect(QRectF(9.5, 2, 13, 28), 2.5, 2.5);
  APainter.setBrush(kScreen);
  APainter.drawRect(QRectF(11.5, 4.2, 9, 8));
  APainter.setBrush(kInk);
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 3; ++column)
      APainter.drawRoundedRect(QRectF(11.6 + column * 3.2, 14.5 + row * 3.5, 2.4, 2.2), 0.6, 0.6);
}

// APPLE视频: a television with a small media box in front of it.
void MediaBox(QPainter& APainter) {
  const QRectF screen = Television(APainter, QRectF(4, 3, 24, 15));
  Triangle(APainter, screen.center(), 6, kLight);
  APainter.setPen(QPen(kLight, 0.8));
  APainter.setBrush(kInk);
  APainter.drawRoundedRect(QRectF(8, 24, 16, 5), 1.6, 1.6);
  APainter.setPen(Qt::NoPen);
  APainter.setBrush(QColor(120, 230, 140));
  APainter.drawEllipse(QPointF(21.3, 26.5), 0.9, 0.9);
}

// XboX视频: a game pad held in two hands.
void GamePad(QPainter& APainter) {
  QPainterPath body;
  body.setFillRule(Qt::WindingFill);
  body.addRoundedRect(QRectF(3, 10, 26, 11), 5, 5);
  body.addEllipse(QPointF(8, 20), 4.5, 5);
  body.addEllipse(QPointF(24, 20), 4.5, 5);
  APainter.setPen(Qt::NoPen);
  APainter.setBrush(kLight);
  APainter.drawPath(body.simplified());
  DirectionPad(APainter, QPointF(9, 15.5), 3, 1.6, kInk);
  FaceButtons(APainter, QPointF(23, 15.5), 2.3, 1.2);
}

// PMP视频: a portable media player held sideways: a wide screen playing, two keys beside it.
void MediaPlayer(QPainter& APainter) {
  APainter.setPen(Qt::NoPen);
  APainter.setBrush(kLight);
  APainter.drawRoundedRect(QRectF(2.5, 7, 27, 18), 3, 3);
  APainter.setBrush(kInk);
  APainter.drawRect(QRectF(5, 9.5, 17.5, 13));
  Triangle(APainter, QPointF(13.3, 16), 6, kLight);
  APainter.setBrush(QColor(150, 155, 165));
  APainter.drawEllipse(QPointF(25.8, 12.8), 1.6, 1.6);
  APainter.drawEllipse(QPointF(25.8, 19.2), 1.6, 1.6);
}

// MP4视频: a video file: a page with a folded corner, marked "MP4".
void VideoFile(QPainter& APainter, QColor ATile) {
  APainter.setPen(Qt::NoPen);
  APainter.setBrush(kLight);
  APainter.drawPolygon(QPolygonF{QPointF(6, 2.5), QPointF(20, 2.5), QPointF(26, 8.5), QPointF(26, 29.5),
                                 QPointF(6, 29.5)});
  APainter.setBrush(QColor(200, 205, 215));
  APainter.drawPolygon(QPolygonF{QPointF(20, 2.5), QPointF(26, 8.5), QPointF(20, 8.5)});
  APainter.setBrush(ATile.darker(110));
  APainter.drawRect(QRectF(8.5, 20, 15, 6.5));
  Triangle(APainter, QPointF(15.4, 23.3), 4, kLight);
  Label(APainter, QRectF(6, 9, 20, 10), "MP4", 8, ATile.darker(120));
}

// Flash视频: a bolt of lightning.
void Lightning(QPainter& APainter) {
  APainter.setPen(QPen(QColor(120, 40, 20), 0.8));
  APainter.setBrush(QColor(255, 236, 120));
  APainter.drawPolygon(QPolygonF{QPointF(19, 2.5), QPointF(7.5, 17.5), QPointF(14.5, 17.5), QPointF(11, 29.5),
                                 QPointF(24.5, 12.5), QPointF(17.2, 12.5), QPointF(21.5, 2.5)});
}

}  // namespace

void RegisterSettingsDialogPictures() {
  // In the order of the dialog's categories: 常用视频, 常用音频, HD视频, iPod视频, iPhone视频, PSP视频,
  // 3GP视频, APPLE视频, XboX视频, PMP视频, MP4视频, Flash视频.
  const std::array<QColor, settings_dialog::DialogCategoryCount> tiles = {
      QColor(52, 120, 210), QColor(46, 160, 90),  QColor(120, 80, 200), QColor(230, 140, 40),
      QColor(30, 150, 150), QColor(60, 70, 170),  QColor(210, 70, 60),  QColor(130, 140, 155),
      QColor(80, 150, 40),  QColor(25, 140, 205), QColor(195, 60, 130), QColor(225, 75, 40)};
  for (int category = 0; category < settings_dialog::DialogCategoryCount; ++category) {
    const QColor tile = tiles[static_cast<std::size_t>(category)];
    QImage image = DrawPicture(32, 32, [category, tile](QPainter& APainter, const QRectF& ARect) {
      DrawTile(APainter, ARect, tile);
      switch (category) {
        case 0: Film(APainter, tile); break;
        case 1: Notes(APainter); break;
        case 2: HighDefinition(APainter); break;
        case 3: PocketPlayer(APainter); break;
        case 4: TouchPhone(APainter); break;
        case 5: Handheld(APainter); break;
        case 6: KeypadPhone(APainter); break;
        case 7: MediaBox(APainter); break;
        case 8: GamePad(APainter); break;
        case 9: MediaPlayer(APainter); break;
        case 10: VideoFile(APainter, tile); break;
        default: Lightning(APainter); break;
      }
    });
    gui::qt::RegisterPicture(kSettingsCategoryPicturePrefix + std::to_string(category), image);
  }
}

}  // namespace app_qt
