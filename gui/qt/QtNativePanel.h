// The player's screen: a child widget with a native window of its own that another library (SDL)
// draws into.
//
// While foreign drawing is on, Qt never paints it (WA_PaintOnScreen, no paint engine): a paint request
// goes to OnRepaint, so that the drawing library can redraw its last picture. While it is off, the
// widget shows its own colour (the panel's look when nothing plays). OnResize follows every size
// change. Both hooks run on the GUI thread.
#pragma once

#include <QColor>
#include <QWidget>
#include <functional>

namespace gui::qt {

class TNativePanelWidget : public QWidget {
public:
  explicit TNativePanelWidget(QWidget* AParent);

  // The native window id (X11 window id on X11); creates the native window when needed.
  WId NativeId() { return winId(); }

  bool ForeignDrawing() const { return FForeign; }
  void SetForeignDrawing(bool AValue);
  void SetColour(const QColor& AColour);

  // Painting on screen asks for a paint engine, which there is none of; otherwise Qt paints through
  // its backing store and never asks.
  QPaintEngine* paintEngine() const override { return nullptr; }

  std::function<void()> OnRepaint;
  std::function<void(int AWidth, int AHeight)> OnResize;

protected:
  void paintEvent(QPaintEvent* AEvent) override;
  void resizeEvent(QResizeEvent* AEvent) override;

private:
  bool FForeign = false;
  QColor FColour = Qt::black;
};

}  // namespace gui::qt
