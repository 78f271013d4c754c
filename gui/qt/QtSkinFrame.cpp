/*
 * Builds a caption bar from a title label and four buttons, paints the buttons' symbols and moves
 * the window when the bar is dragged. Each click travels through one lambda to OnButton with the
 * button's kind, while the setters change only the text, visibility and symbols, so the bar's
 * state follows what its user tells it. A drag is offered to the window system first; if that
 * declines, FDragging and FDragOffset carry it from press to release.
 */
#include "gui/qt/QtSkinFrame.h"

#include <QHBoxLayout>
#include <algorithm>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace gui::qt {

namespace {

// Object name and tips (normal state, other state) of each caption button.
struct TCaptionButtonTexts {
  const char* Name;
  const char* Tip;
  const char* AlternateTip;
};

// The default case serves sbSystemMenu, the kind the bar gives its close button; paintEvent relies
// on the same fallback to draw the cross.
TCaptionButtonTexts TextsOf(TSkinCaptionButtons AKind) {
  switch (AKind) {
    case sbRollUp: return {"rollUp", "卷起", "展开"};
    case sbMinimize: return {"minimize", "最小化", "最小化"};
    case sbMaximize: return {"maximize", "最大化", "还原"};
    default: return {"close", "关闭", "关闭"};
  }
}

}  // namespace

TSkinCaptionButton::TSkinCaptionButton(TSkinCaptionButtons AKind, QWidget* AParent)
    : QToolButton(AParent), FKind(AKind) {
  setFocusPolicy(Qt::NoFocus);
  setAutoRaise(true);
  // With kHeight at 24 a button is 20 x 18.
  setFixedSize(TSkinCaptionBar::kHeight - 4, TSkinCaptionBar::kHeight - 6);
  setObjectName(TextsOf(AKind).Name);
  setToolTip(QString::fromUtf8(TextsOf(AKind).Tip));
}

void TSkinCaptionButton::SetAlternate(bool AValue) {
  if (FAlternate == AValue) return;
  FAlternate = AValue;
  setToolTip(QString::fromUtf8(AValue ? TextsOf(FKind).AlternateTip : TextsOf(FKind).Tip));
  update();
}

void TSkinCaptionButton::paintEvent(QPaintEvent* AEvent) {
  QToolButton::paintEvent(AEvent);  // the face, as the skin draws it (no text, no icon)
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor ink = palette().color(QPalette::ButtonText);
  painter.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  // The symbols share one centred square sized from the shorter side: 18 gives about 7.9.
  const double side = std::min(width(), height()) * 0.44;
  const QPointF centre = QRectF(rect()).center();
  const QRectF box(centre.x() - side / 2, centre.y() - side / 2, side, side);
  switch (FKind) {
    case sbRollUp: {
      // A chevron: up rolls the form into its caption, down rolls it out again.
      const double y0 = FAlternate ? box.top() + side * 0.3 : box.bottom() - side * 0.3;
      // y grows downwards. With a box from 0 to 10, the normal chevron has its ends at 7 and its
      // tip at 2, above a line at 10; the alternate one has its ends at 3 and its tip at 8, below
      // a line at 0.
      const double y1 = FAlternate ? box.bottom() - side * 0.2 : box.top() + side * 0.2;
      painter.drawPolyline(QPolygonF{QPointF(box.left(), y0), QPointF(centre.x(), y1), QPointF(box.right(), y0)});
      painter.drawLine(QPointF(box.left(), FAlternate ? box.top() : box.bottom()),
                       QPointF(box.right(), FAlternate ? box.top() : box.bottom()));
      break;
    }
    case sbMinimize: painter.drawLine(QPointF(box.left(), box.bottom()), box.bottomRight()); break;
    case sbMaximize:
      if (FAlternate) {
        // For a side of 10 the step is 3: the front square covers x 0 to 7 and y 3 to 10, and the
        // outline behind it leaves out the part the front would hide, since nothing is filled.
        const double step = side * 0.3;
        painter.drawRect(box.adjusted(0, step, -step, 0));
        // A second window behind the first: "restore".
        painter.drawPolyline(QPolygonF{QPointF(box.left() + step, box.top() + step),
                                       QPointF(box.left() + step, box.top()), box.topRight(),
                                       QPointF(box.right(), box.bottom() - step),
                                       QPointF(box.right() - step, box.bottom() - step)});
      } else {
        painter.drawRect(box);
        painter.drawLine(QPointF(box.left(), box.top() + 1.5), QPointF(box.right(), box.top() + 1.5));
      }
      break;
    default:
      painter.drawLine(box.topLeft(), box.bottomRight());
      painter.drawLine(box.topRight(), box.bottomLeft());
      break;
  }
}

TSkinCaptionBar::TSkinCaptionBar(QWidget* AWindow) : QFrame(AWindow) {
  setObjectName("skinCaption");
  setProperty("skinRole", "caption");
  setAttribute(Qt::WA_StyledBackground);
  setFixedHeight(kHeight);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(8, 0, 3, 0);
  layout->setSpacing(2);
  FTitle = new QLabel(this);
  FTitle->setObjectName("skinCaptionTitle");
  // Presses on the title fall through to the bar, so the window can be dragged by its text too.
  FTitle->setAttribute(Qt::WA_TransparentForMouseEvents);
  layout->addWidget(FTitle, 1);
  FRollUp = new TSkinCaptionButton(sbRollUp, this);
  FMinimize = new TSkinCaptionButton(sbMinimize, this);
  FMaximize = new TSkinCaptionButton(sbMaximize, this);
  FClose = new TSkinCaptionButton(sbSystemMenu, this);
  for (TSkinCaptionButton* button : {FRollUp, FMinimize, FMaximize, FClose}) {
    layout->addWidget(button, 0, Qt::AlignVCenter);
    connect(button, &QToolButton::clicked, this, [this, button] {
      if (OnButton) OnButton(button->Kind());
    });
  }
}

void TSkinCaptionBar::SetTitle(const QString& ATitle) { FTitle->setText(ATitle); }

void TSkinCaptionBar::SetButtons(TSkinCaptionButtons AButtons) {
  // Kinds are tested as bits of the mask, so a button shows when its own bit is set.
  for (TSkinCaptionButton* button : {FRollUp, FMinimize, FMaximize, FClose})
    button->setVisible((AButtons & button->Kind()) != 0);
}

void TSkinCaptionBar::SetRolledUp(bool AValue) { FRollUp->SetAlternate(AValue); }

void TSkinCaptionBar::SetMaximized(bool AValue) { FMaximize->SetAlternate(AValue); }

TSkinCaptionButton* TSkinCaptionBar::Button(TSkinCaptionButtons AKind) const {
  for (TSkinCaptionButton* button : {FRollUp, FMinimize, FMaximize, FClose})
    if (button->Kind() == AKind) return button;
  return nullptr;
}

void TSkinCaptionBar::mousePressEvent(QMouseEvent* AEvent) {
  if (AEvent->button() != Qt::LeftButton) return QFrame::mousePressEvent(AEvent);
  QWindow* handle = window()->windowHandle();
  // Once the window system has taken the move, FDragging stays false so that mouseMoveEvent does
  // not move the window as well.
  if (handle && handle->startSystemMove()) return;
  FDragging = true;
  // Measured from the frame's corner because move() places the frame. A press at (500, 300) on a
  // window at (420, 290) stores (80, 10); the pointer at (510, 305) then puts the window at (430,
  // 295).
  FDragOffset = AEvent->globalPosition().toPoint() - window()->frameGeometry().topLeft();
}

void TSkinCaptionBar::mouseMoveEvent(QMouseEvent* AEvent) {
  // The button state is tested too, so a drag whose release never arrived does not keep pulling
  // the window.
  if (FDragging && (AEvent->buttons() & Qt::LeftButton))
    window()->move(AEvent->globalPosition().toPoint() - FDragOffset);
  QFrame::mouseMoveEvent(AEvent);
}

void TSkinCaptionBar::mouseReleaseEvent(QMouseEvent* AEvent) {
  FDragging = false;
  QFrame::mouseReleaseEvent(AEvent);
}

}  // namespace gui::qt
