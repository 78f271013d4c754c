/*
 * Shows the splash at once and lets Qt serve its events during a timed wait, leaving user input
 * out in both.
 */
#include "app/qt/QtStartView.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

namespace app_qt {

void TQtStartView::ShowSplash(TForm7& ASplash) {
  QWidget* window = FHost.Bind(ASplash).Window();
  ASplash.Show();
  // repaint() paints immediately, where update() would wait for the event loop.
  if (window) window->repaint();
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TQtStartView::Wait(int AMilliseconds) {
  QEventLoop loop;
  QTimer::singleShot(AMilliseconds, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void TQtStartView::HideSplash(TForm7& ASplash) { ASplash.Hide(); }

}  // namespace app_qt
