// The live preview window on Qt: a top-level tool window that stays on top, has only a close button,
// starts centred on the screen with a fixed client size, shows the last picture painted into it and
// is dragged by its client area (each window handles its own mouse, so no handler is shared between
// windows). Closing it hides it and tells its owner.
//
// Main thread only, like every widget.
#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>
#include <functional>
#include <memory>

#include "Src/Previewer/PreviewWindow.h"

namespace gui::qt {

class TPreviewWidget : public QWidget {
public:
  TPreviewWidget();

  // Keeps a copy of ABitmap and repaints.
  void SetPicture(const TBitmap& ABitmap);
  const QImage& Picture() const { return FPicture; }

  std::function<void()> OnClose;  // the user closed the window

protected:
  void paintEvent(QPaintEvent* AEvent) override;
  void closeEvent(QCloseEvent* AEvent) override;
  void mousePressEvent(QMouseEvent* AEvent) override;
  void mouseMoveEvent(QMouseEvent* AEvent) override;
  void mouseReleaseEvent(QMouseEvent* AEvent) override;

private:
  QImage FPicture;
  bool FDragging = false;
  QPoint FDragOffset;  // pointer position minus the window's position when the drag started
};

// IPreviewWindow over a TPreviewWidget, which it owns. Once the display is lost (platform/DisplayLoss.h)
// it does no window work at all: showing, titling and painting do nothing, and its destruction leaves
// the widget to the ending process, since every request would meet the broken connection (the program's
// end serves the paints that conversions wait for while it finishes their files).
class TQtPreviewWindow : public IPreviewWindow {
public:
  explicit TQtPreviewWindow(std::function<void()> AOnClose);
  ~TQtPreviewWindow() override;

  void Show(int AClientWidth, int AClientHeight) override;
  void SetCaption(const std::string& AText) override;
  void Paint(const TBitmap& ABitmap) override;

  TPreviewWidget* Widget() const { return FWidget.get(); }

private:
  std::unique_ptr<TPreviewWidget> FWidget;
};

// Makes the engine's live previews open TQtPreviewWindow windows. Called once at program start, after
// the QApplication exists.
void RegisterQtPreviewWindows();

}  // namespace gui::qt
