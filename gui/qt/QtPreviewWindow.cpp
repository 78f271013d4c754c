#include "gui/qt/QtPreviewWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "platform/DisplayLoss.h"

namespace gui::qt {

TPreviewWidget::TPreviewWidget() {
  setObjectName("PreviewWindow");
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPreviewWidget::SetPicture(const TBitmap& ABitmap) {
  if (ABitmap.Empty()) {
    FPicture = QImage();
  } else {
    // TBitmap rows are B, G, R bytes padded to four bytes: QImage's BGR888 with that stride.
    FPicture = QImage(ABitmap.Data(), ABitmap.Width(), ABitmap.Height(), ABitmap.RowSize(), QImage::Format_BGR888)
                   .copy();
  }
  update();
}

void TPreviewWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  if (!FPicture.isNull()) painter.drawImage(QPoint(0, 0), FPicture);
}

void TPreviewWidget::closeEvent(QCloseEvent* AEvent) {
  AEvent->accept();  // the window hides; it is freed by its owner
  FDragging = false;
  if (OnClose) OnClose();
}

void TPreviewWidget::mousePressEvent(QMouseEvent* AEvent) {
  if (AEvent->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(AEvent);
    return;
  }
  AEvent->accept();
  // The window manager moves the window as if its caption were pressed; where it cannot, the window
  // follows the pointer itself.
  if (windowHandle() != nullptr && windowHandle()->startSystemMove()) return;
  FDragging = true;
  FDragOffset = AEvent->globalPosition().toPoint() - pos();
}

void TPreviewWidget::mouseMoveEvent(QMouseEvent* AEvent) {
  if (FDragging && (AEvent->buttons() & Qt::LeftButton)) {
    move(AEvent->globalPosition().toPoint() - FDragOffset);
    AEvent->accept();
    return;
  }
  QWidget::mouseMoveEvent(AEvent);
}

void TPreviewWidget::mouseReleaseEvent(QMouseEvent* AEvent) {
  if (AEvent->button() == Qt::LeftButton) FDragging = false;
  QWidget::mouseReleaseEvent(AEvent);
}

TQtPreviewWindow::TQtPreviewWindow(std::function<void()> AOnClose) : FWidget(std::make_unique<TPreviewWidget>()) {
  FWidget->OnClose = std::move(AOnClose);
}

TQtPreviewWindow::~TQtPreviewWindow() {
  FWidget->OnClose = nullptr;
  if (platform::DisplayLost()) {
    // Hiding or destroying a window sends requests to the display: the widget stays as it is and
    // goes with the process, which is ending.
    static_cast<void>(FWidget.release());
    return;
  }
  FWidget->hide();
}

void TQtPreviewWindow::Show(int AClientWidth, int AClientHeight) {
  if (platform::DisplayLost()) return;
  FWidget->setFixedSize(AClientWidth, AClientHeight);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    FWidget->move(area.center() - QPoint(AClientWidth / 2, AClientHeight / 2));
  }
  FWidget->show();
}

void TQtPreviewWindow::SetCaption(const std::string& AText) {
  if (platform::DisplayLost()) return;
  FWidget->setWindowTitle(QString::fromStdString(AText));
}

void TQtPreviewWindow::Paint(const TBitmap& ABitmap) {
  if (platform::DisplayLost()) return;
  FWidget->SetPicture(ABitmap);
  FWidget->repaint();
}

void RegisterQtPreviewWindows() {
  SetPreviewWindowFactory([](std::function<void()> AOnClose) -> std::unique_ptr<IPreviewWindow> {
    return std::make_unique<TQtPreviewWindow>(std::move(AOnClose));
  });
}

}  // namespace gui::qt
