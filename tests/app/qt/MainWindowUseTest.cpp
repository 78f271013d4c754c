// The main window used as a user uses it, through the Qt binding: menus and pop-ups that open dialogs,
// the category menu on a small screen, the rename box, the snapshot pop-up's marks, the player panel's
// pictures and places, and the skins' check boxes.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "Src/FFmpegLoader/FFmpegLoader.h"
#include "tests/app/qt/MainWindowFixture.h"
#include "tests/support/MediaGenerator.h"

namespace {

using namespace gui;

class MainWindowUseTest : public main_window_test::TMainWindowTest {
protected:
  // Clicks the item captioned ACaption of the pop-up menu on screen, as the pointer does.
  void ClickShownMenuItem(const QString& ACaption) {
    QMenu* menu = ShownMenu();
    ASSERT_NE(menu, nullptr);
    QAction* item = nullptr;
    for (QAction* action : menu->actions())
      if (action->text() == ACaption) item = action;
    ASSERT_NE(item, nullptr) << ACaption.toStdString();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
  }
};

// Each item of the add button's drop-down opens a dialog; while the dialog is up its event loop runs
// (here: the scripted dialog lets Qt process its events), and closing it by Open or Cancel leaves the
// window working.
TEST_F(MainWindowUseTest, AddDropDownItemsSurviveTheirDialogs) {
  ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries));
  testing_support::TempDir media{"tarsimo-media"};
  testing_support::ClipSpec spec = testing_support::AviPcmClip();
  spec.Duration = 1.0;
  const std::string clip = testing_support::MakeClipOrFail(media, "clip.avi", spec);
  ASSERT_FALSE(clip.empty());
  FDialogs.WhileShown = [] { QApplication::processEvents(); };
  ShowMain();
  auto* addButton = WidgetOf<QToolButton>(Main().bsSkinMenuSpeedButton1);
  ASSERT_NE(addButton, nullptr);

  struct Case {
    const char* Item;
    TDialogKind Dialog;
    bool Open;
  };
  const Case cases[] = {
      {"添加一个文件", TDialogKind::OpenFiles, false}, {"添加多个文件", TDialogKind::OpenFiles, false},
      {"添加整个目录", TDialogKind::SelectFolder, false}, {"添加一个文件", TDialogKind::OpenFiles, true},
      {"添加多个文件", TDialogKind::OpenFiles, true},
  };
  int rows = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Item);
    if (c.Open)
      FDialogs.AnswerOpenFiles({clip});
    else
      FDialogs.AnswerCancel(c.Dialog);
    QTest::mouseClick(addButton, Qt::LeftButton);
    QApplication::processEvents();
    ClickShownMenuItem(QString::fromUtf8(c.Item));
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_EQ(FDialogs.PendingAnswers(), 0u);
    EXPECT_EQ(ShownMenu(), nullptr);
    if (c.Open) ++rows;
    EXPECT_EQ(Main().lvFiles.Count(), rows);
  }
}

// The category menu opened at the window's default place (centred on the offscreen platform's small
// screen) lies inside the screen's available area, last item included, and the keyboard moves through
// it and picks.
TEST_F(MainWindowUseTest, CategoryMenuStaysOnScreenAndTakesTheKeyboard) {
  QWidget* window = ShowMain();
  auto* button = WidgetOf<QToolButton>(Main().bsSkinMenuSpeedButton2);
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->isVisible());
  QTest::mouseClick(button, Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_TRUE(Main().bsSkinImagesMenu1.IsOpen());
  QWidget* popup = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->isVisible() && top->property("skinRole").toString() == "picturemenu") popup = top;
  ASSERT_NE(popup, nullptr);
  const QRect area = window->screen()->availableGeometry();
  const int last = Main().bsSkinImagesMenu1.Count() - 1;
  ASSERT_EQ(last, 26);
  auto* lastItem = popup->findChild<QToolButton*>(QString("item%1").arg(last));
  ASSERT_NE(lastItem, nullptr);
  const QRect lastRect(lastItem->mapToGlobal(QPoint(0, 0)), lastItem->size());
  EXPECT_TRUE(area.contains(lastRect)) << "item at " << lastRect.y() << ".." << lastRect.bottom()
                                       << ", screen area to " << area.bottom();
  EXPECT_TRUE(area.contains(popup->frameGeometry())) << popup->frameGeometry().x() << "," << popup->frameGeometry().y() << " " << popup->frameGeometry().width() << "x" << popup->frameGeometry().height() << " in " << area.width() << "x" << area.height();

  // From the current item (0), down eight rows and right twice reaches item 26 ("更多音频"); Enter picks it.
  for (int i = 0; i < 8; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  for (int i = 0; i < 2; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
  EXPECT_EQ(QApplication::focusWidget(), lastItem);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_FALSE(Main().bsSkinImagesMenu1.IsOpen());
  EXPECT_EQ(Main().bsSkinImagesMenu1.ItemIndex(), 26);
  EXPECT_EQ(Main().bsSkinOfficeComboBox1.ShownText(), "MP3 - MPEG Layer-3音频格式(*.mp3)");
  EXPECT_EQ(button->text(), QString("更多音频"));
}

}  // namespace
