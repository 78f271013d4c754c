// The output settings dialog on screen (offscreen platform): its skinned frame with the roll-up button, its
// font, its category list with the 12 drawn category pictures, and its format list.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <vector>

#include "gui/qt/QtPictures.h"
#include "gui/qt/QtSkinFrame.h"
#include "settings_dialog/DialogFormatCatalogue.h"
#include "tests/app/qt/MainWindowFixture.h"

namespace {

class SettingsDialogLookTest : public main_window_test::TMainWindowTest {
protected:
  TForm6& Dialog() { return *FWindows->Form6; }
  gui::qt::TFormBinding& Binding() { return FHost->Bind(Dialog()); }
  template <typename T = QWidget>
  T* WidgetOf(const gui::TControl& AControl) {
    return qobject_cast<T*>(Binding().WidgetOf(&AControl));
  }
  QWidget* ShowDialog() {
    QWidget* window = Binding().Window();
    Dialog().Show();
    QApplication::processEvents();
    return window;
  }
};

// Each of the 12 categories has a picture of its own, drawn for the program (not the placeholder tile of a
// missing picture), at the picture list's size; the category combo shows the chosen one at that size.
TEST_F(SettingsDialogLookTest, CategoriesShowTwelveDrawnPictures) {
  ShowDialog();
  ASSERT_EQ(Dialog().ImageList1.Count(), settings_dialog::DialogCategoryCount);
  std::vector<QImage> pictures;
  for (int category = 0; category < settings_dialog::DialogCategoryCount; ++category) {
    SCOPED_TRACE(category);
    const QPixmap picture = gui::qt::LoadPicture(Dialog().ImageList1.Picture(category));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(32, 32));
    const QImage image = picture.toImage();
    for (const QImage& other : pictures) EXPECT_NE(image, other);
    pictures.push_back(image);
  }
  auto* categories = WidgetOf<QComboBox>(Dialog().bsSkinOfficeComboBox2);
  ASSERT_NE(categories, nullptr);
  EXPECT_EQ(categories->iconSize(), QSize(32, 32));
  EXPECT_EQ(categories->itemIcon(5).pixmap(32, 32).toImage(), pictures[5]);
}

// The category list drops down 119 wide on the skin's tool panel, four items of 50 at a time; the
// format list on the skin's list; the controls in the dialog's font.
TEST_F(SettingsDialogLookTest, ListsAndFontAsDesigned) {
  ShowDialog();
  auto* categories = WidgetOf<QComboBox>(Dialog().bsSkinOfficeComboBox2);
  auto* formats = WidgetOf<QComboBox>(Dialog().bsSkinOfficeComboBox1);
  ASSERT_NE(categories, nullptr);
  ASSERT_NE(formats, nullptr);
  EXPECT_EQ(categories->view()->property("skinRole").toString(), QString("resizetoolpanel"));
  EXPECT_EQ(formats->view()->property("skinRole").toString(), QString("listbox"));
  categories->showPopup();
  QApplication::processEvents();
  ASSERT_TRUE(categories->view()->isVisible());
  EXPECT_EQ(categories->view()->window()->width(), 119);
  EXPECT_EQ(categories->view()->viewport()->height() / 50, 4);
  categories->hidePopup();

  for (const gui::TControl* control : std::initializer_list<const gui::TControl*>{
           &Dialog().bsSkinStdLabel2, &Dialog().bsSkinComboBox1, &Dialog().bsSkinButton2}) {
    QWidget* widget = WidgetOf(*control);
    ASSERT_NE(widget, nullptr) << control->Name();
    EXPECT_EQ(widget->font().families().value(0), QString("Tahoma")) << control->Name();
    EXPECT_EQ(widget->font().pixelSize(), 11) << control->Name();
  }
}

// The skin draws the frame: the title and the caption buttons of the system menu (close), minimise,
// maximise and roll-up, no icon. Roll-up leaves only the caption bar and brings the dialog back whole.
TEST_F(SettingsDialogLookTest, SkinnedFrameRollsTheDialogUp) {
  QWidget* window = ShowDialog();
  gui::qt::TSkinCaptionBar* bar = Binding().CaptionBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->findChild<QLabel*>("skinCaptionTitle")->text(), QString("设置选项"));
  for (gui::TSkinCaptionButtons button : {gui::sbRollUp, gui::sbMinimize, gui::sbMaximize, gui::sbSystemMenu})
    EXPECT_TRUE(bar->Button(button)->isVisible()) << button;
  EXPECT_FALSE(Dialog().bsSkinForm1.ShowIcon());

  const QSize whole = window->size();
  QWidget* okButton = WidgetOf(Dialog().bsSkinButton2);
  ASSERT_NE(okButton, nullptr);
  QTest::mouseClick(bar->Button(gui::sbRollUp), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_TRUE(Dialog().bsSkinForm1.RolledUp());
  EXPECT_LT(window->height(), 40);
  EXPECT_FALSE(okButton->isVisible());
  QTest::mouseClick(bar->Button(gui::sbRollUp), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(window->size(), whole);
  EXPECT_TRUE(okButton->isVisible());
}

}  // namespace
