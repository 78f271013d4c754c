/*
 * Paints one widget either in a flat colour through Qt or by calling OnRepaint, with
 * SetForeignDrawing switching FForeign and the matching widget attributes together so that
 * paintEvent takes the path Qt is set up for.
 */
#include "gui/qt/QtNativePanel.h"

#include <QPainter>
#include <QResizeEvent>

namespace gui::qt {

TNativePanelWidget::TNativePanelWidget(QWidget* AParent) : QWidget(AParent) {
  // Only this widget gets a native window, not its parents or siblings.
  setAttribute(Qt::WA_DontCreateNativeAncestors);
  // Set after the attribute above, which Qt checks when it makes a widget native.
  setAttribute(Qt::WA_NativeWindow);
  setAutoFillBackground(false);
  SetForeignDrawing(false);
}

void TNativePanelWidget::SetForeignDrawing(bool AValue) {
  FForeign = AValue;
  setAttribute(Qt::WA_PaintOnScreen, AValue);
  setAttribute(Qt::WA_NoSystemBackground, AValue);
  setAttribute(Qt::WA_OpaquePaintEvent, true);
  update();
}

void TNativePanelWidget::SetColour(const QColor& AColour) {
  FColour = AColour;
  update();
}

void TNativePanelWidget::paintEvent(QPaintEvent* AEvent) {
  if (FForeign) {
    if (OnRepaint) OnRepaint();
    return;
  }
  QPainter painter(this);
  painter.fillRect(AEvent->rect(), FColour);
}

void TNativePanelWidget::resizeEvent(QResizeEvent* AEvent) {
  QWidget::resizeEvent(AEvent);
  if (OnResize) OnResize(AEvent->size().width(), AEvent->size().height());
}

}  // namespace gui::qt
