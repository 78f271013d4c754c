// The live preview window on the offscreen Qt platform: made on the first picture and sized to it,
// caption of the picture's time, dragged by its client area, and after the user closes it no more
// painting and no new window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <atomic>
#include <thread>

#include "Src/FFmpegLoader/FFmpegApi.h"
#include "Src/Previewer/Previewer.h"
#include "gui/qt/QtPreviewWindow.h"
#include "platform/MainThread.h"
#include "tests/support/TestSupport.h"

namespace {

using gui::qt::TPreviewWidget;

// The preview windows that exist now (shown or hidden).
std::vector<TPreviewWidget*> PreviewWidgets() {
  std::vector<TPreviewWidget*> result;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* preview = dynamic_cast<TPreviewWidget*>(widget)) result.push_back(preview);
  return result;
}

TBitmap Picture(int AWidth, int AHeight, TColor AColour) {
  TBitmap bitmap(AWidth, AHeight);
  bitmap.Fill(AColour);
  return bitmap;
}

void SendMouse(QWidget* AWidget, QEvent::Type AType, QPoint ALocal, Qt::MouseButton AButton, Qt::MouseButtons AButtons) {
  const QPointF local(ALocal);
  QMouseEvent event(AType, local, QPointF(AWidget->mapToGlobal(ALocal)), AButton, AButtons, Qt::NoModifier);
  QApplication::sendEvent(AWidget, &event);
}

class PreviewWindow : public ::testing::Test {
protected:
  void SetUp() override { gui::qt::RegisterQtPreviewWindows(); }
  void TearDown() override { SetPreviewWindowFactory(nullptr); }
};

TEST_F(PreviewWindow, FirstPictureMakesACentredToolWindowOfItsSize) {
  TPreviewer previewer;
  EXPECT_TRUE(PreviewWidgets().empty());
  const TBitmap first = Picture(64, 48, ColorRGB(200, 10, 30));
  // 1 hour, 2 minutes, 3.456 seconds
  ASSERT_TRUE(previewer.PaintFrame(&first, 1, 3723456000LL));
  ASSERT_EQ(PreviewWidgets().size(), 1u);
  TPreviewWidget* window = PreviewWidgets().front();
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->size(), QSize(64, 48));
  EXPECT_EQ(window->windowTitle().toStdString(), "01:02:03.456");
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(window->windowType(), Qt::Tool);
  EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_LE((window->geometry().center() - screen.center()).manhattanLength(), 2);
  EXPECT_EQ(window->Picture().pixelColor(5, 5), QColor(200, 10, 30));

  // a later picture of another size: drawn from the top-left corner, the window keeps its size
  const TBitmap second = Picture(100, 20, ColorRGB(0, 0, 255));
  ASSERT_TRUE(previewer.PaintFrame(&second, 2, AV_NOPTS_VALUE));
  EXPECT_EQ(window->size(), QSize(64, 48));
  EXPECT_EQ(window->windowTitle().toStdString(), "N/A");
  EXPECT_EQ(window->Picture().pixelColor(99, 19), QColor(0, 0, 255));
  EXPECT_EQ(PreviewWidgets().size(), 1u);
}

TEST_F(PreviewWindow, DraggedByItsClientArea) {
  TPreviewer previewer;
  const TBitmap picture = Picture(80, 60, clWhite);
  ASSERT_TRUE(previewer.PaintFrame(&picture, 1, 0));
  TPreviewWidget* window = PreviewWidgets().front();
  const QPoint start = window->pos();
  SendMouse(window, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
  SendMouse(window, QEvent::MouseMove, QPoint(40, 30), Qt::NoButton, Qt::LeftButton);
  SendMouse(window, QEvent::MouseButtonRelease, QPoint(40, 30), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(window->pos(), start + QPoint(30, 20));
  // moving without the button pressed moves nothing
  SendMouse(window, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(window->pos(), start + QPoint(30, 20));
}

TEST_F(PreviewWindow, AfterTheUserClosesItPaintFrameIsFalseAndNoWindowComes) {
  auto previewer = std::make_unique<TPreviewer>();
  const TBitmap picture = Picture(32, 32, clWhite);
  ASSERT_TRUE(previewer->PaintFrame(&picture, 1, 0));
  TPreviewWidget* window = PreviewWidgets().front();
  window->close();
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(previewer->PaintFrame(&picture, 2, 40000));
  EXPECT_EQ(PreviewWidgets().size(), 1u);
  EXPECT_EQ(window->windowTitle().toStdString(), "00:00:00.000");  // not painted again
  previewer.reset();
  EXPECT_TRUE(PreviewWidgets().empty());
}

// A conversion thread paints: the window work happens on the main thread, which serves its queue.
TEST_F(PreviewWindow, PaintedFromAnotherThreadOnTheMainThread) {
  ASSERT_TRUE(platform::IsMainThread());
  auto previewer = std::make_unique<TPreviewer>();
  const TBitmap picture = Picture(48, 32, ColorRGB(10, 200, 10));
  std::atomic<int> result{-1};
  std::thread worker([&] {
    result = previewer->PaintFrame(&picture, 1, 40000) ? 1 : 0;
    previewer.reset();  // frees the window, also on the main thread
    result = result + 10;
  });
  ASSERT_TRUE(testing_support::ServeMainThreadUntil([&] { return result >= 10; }));
  worker.join();
  EXPECT_EQ(result, 11);
  EXPECT_TRUE(PreviewWidgets().empty());
}

}  // namespace
