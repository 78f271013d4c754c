// The player's screen: a child widget with a native window of its own that another library (SDL)
// draws into. Qt never paints it (no paint engine); a paint or resize request goes to the hooks, run
// on the GUI thread, so that the drawing library can redraw its last picture.
#pragma once

#include <QWidget>
#include <functional>

namespace gui::qt {

class TNativePanelWidget : public QWidget {
public:
  explicit TNativePanelWidget(QWidget* AParent);

  // The native window id (X11 window id on X11); creates the native window when needed.
  WId NativeId() { return winId(); }

  QPaintEngine* paintEngine() const override { return nullptr; }

  std::function<void()> OnRepaint;
  std::function<void(int AWidth, int AHeight)> OnResize;

protected:
  void paintEvent(QPaintEvent* AEvent) override;
  void resizeEvent(QResizeEvent* AEvent) override;
};

}  // namespace gui::qt
