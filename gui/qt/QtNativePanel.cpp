#include "gui/qt/QtNativePanel.h"

#include <QResizeEvent>

namespace gui::qt {

TNativePanelWidget::TNativePanelWidget(QWidget* AParent) : QWidget(AParent) {
  // Only this widget gets a native window, not its parents or siblings.
  setAttribute(Qt::WA_DontCreateNativeAncestors);
  setAttribute(Qt::WA_NativeWindow);
  setAttribute(Qt::WA_PaintOnScreen);
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
}

void TNativePanelWidget::paintEvent(QPaintEvent*) {
  if (OnRepaint) OnRepaint();
}

void TNativePanelWidget::resizeEvent(QResizeEvent* AEvent) {
  QWidget::resizeEvent(AEvent);
  if (OnResize) OnResize(AEvent->size().width(), AEvent->size().height());
}

}  // namespace gui::qt
