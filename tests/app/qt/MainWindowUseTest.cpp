// The main window used as a user uses it, through the Qt binding: menus and pop-ups that open dialogs,
// the category menu on a small screen, the rename box, the snapshot pop-up's marks, the player panel's
// pictures and places, and the skins' check boxes.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <functional>
#include <initializer_list>
#include <map>
#include <vector>
#include <QTreeView>
#include <QCheckBox>
#include <QTabBar>
#include <QTabWidget>
#include <filesystem>
#include <fstream>

#include "Src/FFmpegLoader/FFmpegLoader.h"
#include "app/FileRows.h"
#include "catalogue/FormatCatalogue.h"
#include "tests/app/qt/MainWindowFixture.h"
#include "tests/support/MediaGenerator.h"

namespace {

using namespace gui;

class MainWindowUseTest : public main_window_test::TMainWindowTest {
protected:
  // A generated one-second clip added through the "文件" menu's first item; its row is selected.
  void AddClip() {
    ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries));
    testing_support::ClipSpec spec = testing_support::AviPcmClip();
    spec.Duration = 1.0;
    const std::string clip = testing_support::MakeClipOrFail(FMedia, "clip.avi", spec);
    ASSERT_FALSE(clip.empty());
    FDialogs.AnswerOpenFiles({clip});
    Main().Item111.UserClick();
    ASSERT_EQ(Main().lvFiles.Count(), 1);
    ASSERT_EQ(Main().lvFiles.ItemIndex(), 0);
  }
  testing_support::TempDir FMedia{"tarsimo-media"};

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
  // Picks ATitle > AItem of the window's menu bar with the pointer (the menu takes no focus).
  void ClickMainMenuItem(const char* ATitle, const char* AItem) {
    auto* bar = WidgetOf<QMenuBar>(Main().bsSkinMainMenuBar1);
    ASSERT_NE(bar, nullptr);
    QAction* title = nullptr;
    for (QAction* action : bar->actions())
      if (action->text() == QString::fromUtf8(ATitle)) title = action;
    ASSERT_NE(title, nullptr) << ATitle;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
    QApplication::processEvents();
    ASSERT_NO_FATAL_FAILURE(ClickShownMenuItem(QString::fromUtf8(AItem)));
    QApplication::processEvents();
  }
  // Generated one-second clips of the names given, in the media folder.
  std::vector<std::string> MakeClips(std::initializer_list<const char*> ANames) {
    std::vector<std::string> clips;
    for (const char* name : ANames) {
      clips.push_back(testing_support::MakeClipOrFail(FMedia, name, testing_support::AviPcmClip()));
      if (clips.back().empty()) ADD_FAILURE() << name;
    }
    return clips;
  }
  // Clicks the first cell of row ARow (ARow -1: below the rows).
  void ClickRow(int ARow) {
    auto* tree = WidgetOf<QTreeView>(Main().lvFiles);
    const QPoint at = ARow < 0 ? QPoint(10, tree->viewport()->height() - 5)
                               : tree->visualRect(tree->model()->index(ARow, 0)).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
  }
  std::string OutputName(int ARow) { return Main().lvFiles.Item(ARow).SubItem(file_row::siOutputName); }
  // A file of that name holds something.
  static bool Written(const std::string& AFileName) {
    std::error_code error;
    const auto size = std::filesystem::file_size(AFileName, error);
    return !error && size > 0;
  }
  // Serves the window until the batch is over and its end handled.
  bool WaitForRunEnd() {
    return QTest::qWaitFor([&] { return Main().Quellin->Terminated() && Main().btnClear.Enabled(); }, 60000);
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

// The rename box appears inside the list over the selected row's output cell with the name selected;
// leaving it with a name renames the row (the format's extension added), leaving it empty keeps the
// box and the old name.
TEST_F(MainWindowUseTest, RenameBoxSitsOverTheOutputCellAndRenamesOnLeaving) {
  QWidget* window = ShowMain();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  AddClip();
  QApplication::processEvents();
  const std::string oldName = Main().lvFiles.Item(0).SubItem(file_row::siOutputName);
  auto* tree = WidgetOf<QTreeView>(Main().lvFiles);
  auto* edit = WidgetOf<QLineEdit>(Main().edt);
  ASSERT_NE(tree, nullptr);
  ASSERT_NE(edit, nullptr);
  EXPECT_FALSE(edit->isVisible());

  QTest::mouseClick(WidgetOf<QToolButton>(Main().bsSkinSpeedButton5), Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_TRUE(edit->isVisible());
  EXPECT_EQ(edit->parentWidget(), tree);
  // Over the output column (column 3) of row 0, as wide as that column.
  QRect cell = tree->visualRect(tree->model()->index(0, 3));
  cell.translate(tree->viewport()->mapTo(tree, QPoint(0, 0)));
  const QRect box = edit->geometry();
  EXPECT_GT(box.height(), 0);
  EXPECT_EQ(box.width(), Main().lvFiles.Column(3).Width);
  EXPECT_TRUE(cell.contains(box.center())) << "box at " << box.x() << "," << box.y() << ", cell at " << cell.x()
                                           << "," << cell.y();
  EXPECT_TRUE(edit->hasFocus());
  EXPECT_EQ(edit->text().toStdString(), std::filesystem::path(oldName).stem().string());
  EXPECT_EQ(edit->selectedText(), edit->text());

  // Typing replaces the name; leaving the box (a click on the list) renames the row.
  QTest::keyClicks(edit, "clip2");
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(tree->model()->index(0, 0)).center());
  QApplication::processEvents();
  EXPECT_FALSE(edit->isVisible());
  const std::string ext = catalogue::OutputExtensionOfCaption(Main().bsSkinOfficeComboBox1.ShownText());
  EXPECT_EQ(Main().lvFiles.Item(0).SubItem(file_row::siOutputName), "clip2" + ext);

  // An empty name: the box stays and the name too.
  Main().lvFilesDblClick(&Main().lvFiles);
  QApplication::processEvents();
  ASSERT_TRUE(edit->isVisible());
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(tree->model()->index(0, 0)).center());
  QApplication::processEvents();
  EXPECT_TRUE(edit->isVisible());
  EXPECT_EQ(Main().lvFiles.Item(0).SubItem(file_row::siOutputName), "clip2" + ext);
}

// A rename box left open (its name emptied) belongs to the row it was opened for: when another row is
// selected, by a click or by the arrow keys, the box stays over its row and every row keeps its name; a
// name typed into it afterwards goes to that row, never to the row now selected.
TEST_F(MainWindowUseTest, RenameBoxNeverRenamesAnotherRow) {
  QWidget* window = ShowMain();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries));
  std::vector<std::string> clips;
  for (const char* name : {"a.avi", "b.avi", "c.avi"}) {
    clips.push_back(testing_support::MakeClipOrFail(FMedia, name, testing_support::AviPcmClip()));
    ASSERT_FALSE(clips.back().empty());
  }
  FDialogs.AnswerOpenFiles(clips);
  Main().Item121.UserClick();
  ASSERT_EQ(Main().lvFiles.Count(), 3);
  QApplication::processEvents();
  auto* tree = WidgetOf<QTreeView>(Main().lvFiles);
  auto* edit = WidgetOf<QLineEdit>(Main().edt);
  ASSERT_NE(tree, nullptr);
  ASSERT_NE(edit, nullptr);
  auto names = [&] {
    std::vector<std::string> shown;
    for (int r = 0; r < Main().lvFiles.Count(); ++r) shown.push_back(Main().lvFiles.Item(r).SubItem(file_row::siOutputName));
    return shown;
  };
  auto clickRow = [&](int ARow) {
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(tree->model()->index(ARow, 0)).center());
    QApplication::processEvents();
  };
  const std::string ext = catalogue::OutputExtensionOfCaption(Main().bsSkinOfficeComboBox1.ShownText());

  struct Way {
    const char* Name;
    std::function<void()> SelectAnother;  // row 2 selected, its box open and empty
    int Selected;
    const char* Typed;
  };
  const Way ways[] = {
      {"a click on row 0", [&] { clickRow(0); }, 0, "zzz"},
      {"the up arrow key", [&] {
         tree->setFocus();
         QTest::keyClick(tree, Qt::Key_Up);
         QApplication::processEvents();
       }, 1, "yyy"},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.Name);
    std::vector<std::string> expected = names();
    clickRow(2);
    QTest::mouseClick(WidgetOf<QToolButton>(Main().bsSkinSpeedButton5), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(edit->isVisible());
    const QRect box = edit->geometry();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    way.SelectAnother();
    ASSERT_EQ(Main().lvFiles.ItemIndex(), way.Selected);
    EXPECT_FALSE(edit->hasFocus());
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->geometry(), box);
    EXPECT_EQ(names(), expected);
    if (!edit->isVisible()) continue;
    // The box still lying over row 2: the user clicks into it, types and clicks the selected row.
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClicks(edit, way.Typed);
    clickRow(way.Selected);
    EXPECT_FALSE(edit->isVisible());
    expected[2] = way.Typed + ext;
    EXPECT_EQ(names(), expected);
  }
}

// A rename box open with a name typed when a batch starts: however the batch is started (the menu
// takes no focus from the box, the button does), the file written on the disk has the typed name, its
// row names that file, and the box is gone, so a click beside the rows during the batch renames nothing.
TEST_F(MainWindowUseTest, ARenameOpenWhenABatchStartsNamesTheFileWritten) {
  QWidget* window = ShowMain();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries));
  const std::vector<std::string> clips = MakeClips({"a.avi", "b.avi"});
  ASSERT_EQ(clips.size(), 2u);
  auto* tree = WidgetOf<QTreeView>(Main().lvFiles);
  auto* edit = WidgetOf<QLineEdit>(Main().edt);
  ASSERT_NE(tree, nullptr);
  ASSERT_NE(edit, nullptr);
  Main().bsSkinComboBox5.SetItemIndex(2);  // nothing after the batch
  const std::string folder = Main().FileOutPutPath;

  const struct {
    const char* Name;
    std::function<void()> StartBatch;
    const char* Typed;
  } ways[] = {{"the menu 动作 > 开始转换", [&] { ClickMainMenuItem("动作", "开始转换"); }, "renamedX"},
              {"the button 开始转换", [&] {
                 QTest::mouseClick(WidgetOf(Main().bsSkinButton2), Qt::LeftButton);
                 QApplication::processEvents();
               }, "renamedY"}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.Name);
    Main().btnClear.Click();
    FDialogs.AnswerOpenFiles(clips);
    Main().Item121.UserClick();
    ASSERT_EQ(Main().lvFiles.Count(), 2);
    QApplication::processEvents();
    const int row = Main().lvFiles.Item(0).Caption() == clips[1] ? 0 : 1;
    ASSERT_EQ(Main().lvFiles.Item(row).Caption(), clips[1]);
    const std::string ext = std::filesystem::path(OutputName(row)).extension().string();
    ASSERT_EQ(OutputName(row), "b" + ext);
    ClickRow(row);  // the double click's first click
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(tree->model()->index(row, 0)).center());
    QApplication::processEvents();
    ASSERT_TRUE(edit->isVisible());
    ASSERT_TRUE(edit->hasFocus());
    ASSERT_EQ(edit->text(), "b");
    QTest::keyClicks(edit, way.Typed);  // replaces the selected name

    way.StartBatch();
    ASSERT_TRUE(Main().GroupEnabled(TForm1::TCommandGroup::Stop));
    EXPECT_FALSE(edit->isVisible());
    ClickRow(-1);
    ASSERT_TRUE(WaitForRunEnd());
    for (const auto& message : FDialogs.Messages()) ADD_FAILURE() << message.Text;

    EXPECT_EQ(OutputName(row), way.Typed + ext);
    for (int r = 0; r < 2; ++r) {
      EXPECT_TRUE(Written(folder + "/" + OutputName(r))) << OutputName(r);
      EXPECT_EQ(Main().lvFiles.Item(r).SubItem(file_row::siProgress), "100%") << r;
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "/b" + ext)) << "written under the name the box replaced";
  }
}

// A name typed in the rename box goes with its file when the row is moved by "上移" or "下移" (their
// buttons and menu items take no focus from the box): the row shows it and the batch writes the moved
// file under it.
TEST_F(MainWindowUseTest, ANameTypedBeforeAMoveNamesTheMovedFilesOutput) {
  QWidget* window = ShowMain();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries));
  const std::vector<std::string> clips = MakeClips({"a.avi", "b.avi", "c.avi"});
  FDialogs.AnswerOpenFiles(clips);
  Main().Item121.UserClick();
  ASSERT_EQ(Main().lvFiles.Count(), 3);
  QApplication::processEvents();
  auto* edit = WidgetOf<QLineEdit>(Main().edt);
  ASSERT_NE(edit, nullptr);
  const std::string ext = std::filesystem::path(OutputName(0)).extension().string();
  std::map<std::string, std::string> names;  // input file -> output name
  for (int r = 0; r < 3; ++r) names[Main().lvFiles.Item(r).Caption()] = OutputName(r);

  const struct {
    const char* Name;
    std::function<void()> Move;
    int From;
    int To;
  } ways[] = {
      {"上移", [&] { QTest::mouseClick(WidgetOf(Main().bsSkinSpeedButton4), Qt::LeftButton); }, 1, 0},
      {"下移", [&] { QTest::mouseClick(WidgetOf(Main().bsSkinSpeedButton3), Qt::LeftButton); }, 1, 2},
      {"编辑 > 上移文件", [&] { ClickMainMenuItem("编辑", "上移文件"); }, 2, 1},
      {"编辑 > 下移文件", [&] { ClickMainMenuItem("编辑", "下移文件"); }, 0, 1},
  };
  int round = 0;
  for (const auto& way : ways) {
    SCOPED_TRACE(way.Name);
    const std::string moved = Main().lvFiles.Item(way.From).Caption();
    const std::string typed = "moved" + std::to_string(++round);
    ClickRow(way.From);
    QTest::mouseClick(WidgetOf<QToolButton>(Main().bsSkinSpeedButton5), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(edit->isVisible());
    QTest::keyClicks(edit, QString::fromStdString(typed));
    way.Move();
    QApplication::processEvents();
    ASSERT_EQ(Main().lvFiles.Item(way.To).Caption(), moved);
    EXPECT_EQ(Main().lvFiles.ItemIndex(), way.To);
    EXPECT_FALSE(edit->isVisible());
    names[moved] = typed + ext;
    for (int r = 0; r < 3; ++r) EXPECT_EQ(OutputName(r), names[Main().lvFiles.Item(r).Caption()]) << r;
  }

  Main().bsSkinComboBox5.SetItemIndex(2);  // nothing after the batch
  ASSERT_NO_FATAL_FAILURE(ClickMainMenuItem("动作", "开始转换"));
  ASSERT_TRUE(WaitForRunEnd());
  for (const auto& message : FDialogs.Messages()) ADD_FAILURE() << message.Text;
  for (int r = 0; r < 3; ++r) {
    const std::string& name = names[Main().lvFiles.Item(r).Caption()];
    EXPECT_EQ(OutputName(r), name);
    EXPECT_TRUE(Written(Main().FileOutPutPath + "/" + name)) << name;
  }
}

// After a restart the snapshot pop-up's type items show the stored type.
TEST_F(MainWindowUseTest, SnapshotTypeMarkShowsTheStoredTypeAfterARestart) {
  ShowMain();
  Main().PNG1.UserClick();  // the user picks "PNG文件": stored
  FWindows.reset();
  main_window_test::TNoWaitView view;
  FWindows = StartProgram(*FContext, view);
  ShowMain();

  auto* image = WidgetOf<QLabel>(Main().bsSkinLinkImage6);
  ASSERT_NE(image, nullptr);
  QTest::mousePress(image, Qt::LeftButton, {}, QPoint(5, 5));
  QApplication::processEvents();
  QMenu* menu = ShownMenu();
  ASSERT_NE(menu, nullptr);
  QMenu* types = nullptr;
  for (QAction* action : menu->actions())
    if (action->text() == QString("快照保存类型")) types = action->menu();
  ASSERT_NE(types, nullptr);
  std::map<QString, bool> marks;
  for (QAction* action : types->actions()) marks[action->text()] = action->isChecked();
  EXPECT_TRUE(marks[QString("PNG文件")]);
  EXPECT_FALSE(marks[QString("BMP文件")]);
  menu->hide();
  QTest::mouseRelease(image, Qt::LeftButton, {}, QPoint(5, 5));
}

// The format drop-down shows three formats at a time (each item 60 high), also for a category of 16.
TEST_F(MainWindowUseTest, FormatDropDownShowsThreeItemsAtATime) {
  ShowMain();
  Main().bsSkinImagesMenu1.UserPick(10);  // "智能手机": 16 formats
  ASSERT_EQ(Main().bsSkinOfficeComboBox1.ItemCount(), 16);
  auto* combo = WidgetOf<QComboBox>(Main().bsSkinOfficeComboBox1);
  ASSERT_NE(combo, nullptr);
  combo->showPopup();
  QApplication::processEvents();
  QAbstractItemView* list = combo->view();
  ASSERT_TRUE(list->isVisible());
  const int rows = list->viewport()->height() / Main().bsSkinOfficeComboBox1.ListItemHeight;
  EXPECT_EQ(rows, 3) << "list " << list->viewport()->height() << " high";
  // Scrolling reaches the last format.
  list->scrollToBottom();
  QApplication::processEvents();
  EXPECT_TRUE(list->viewport()->rect().intersects(list->visualRect(combo->model()->index(15, 0))));
  combo->hidePopup();
}

// Two files of one long folder: the input-file column, at its own width, shows each row's file name
// (the path is cut in its folder part), so the two rows' cells differ; cut at the end they would both
// show the same beginning of the folder.
TEST_F(MainWindowUseTest, LongInputPathsAreCutInTheMiddle) {
  ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries));
  const std::string folder = "一个名字很长很长的视频文件夹/another_rather_long_folder_name";
  std::filesystem::create_directories(FMedia.Path() / folder);
  std::vector<std::string> clips;
  for (const char* name : {"first.avi", "second.avi"}) {
    clips.push_back(testing_support::MakeClipOrFail(FMedia, folder + "/" + name, testing_support::AviPcmClip()));
    ASSERT_FALSE(clips.back().empty());
  }
  ShowMain();
  const int width = Main().lvFiles.Column(0).Width;
  FDialogs.AnswerOpenFiles(clips);
  Main().Item121.UserClick();
  ASSERT_EQ(Main().lvFiles.Count(), 2);
  Main().lvFiles.SetItemIndex(-1);
  auto* tree = WidgetOf<QTreeView>(Main().lvFiles);
  ASSERT_NE(tree, nullptr);
  tree->selectionModel()->clearCurrentIndex();
  tree->clearFocus();
  QApplication::processEvents();

  EXPECT_EQ(Main().lvFiles.Column(0).Width, width);
  EXPECT_EQ(tree->columnWidth(0), width);
  const QRect first = tree->visualRect(tree->model()->index(0, 0));
  const QRect second = tree->visualRect(tree->model()->index(1, 0));
  ASSERT_EQ(first.size(), second.size());
  const QImage firstCell = tree->viewport()->grab(first).toImage();
  const QImage secondCell = tree->viewport()->grab(second).toImage();
  EXPECT_NE(firstCell, secondCell) << "both rows show the same cut-off text";
}

// With the live preview kept on in "option.ini", the box "转换时进行实时视频预览" on the tab "其他设置" shows it
// checked from the start, and each click switches the converter's preview as the box then shows; a
// switch in the options dialog shows in the box as well.
TEST_F(MainWindowUseTest, ThePreviewBoxShowsTheStoredPreviewAndEachClickSwitchesIt) {
  FWindows.reset();
  std::ofstream(FProgram.Path() / "option.ini") << "[Options]\nShow_Preview=1\n";
  main_window_test::TNoWaitView view;
  FWindows = StartProgram(*FContext, view);
  ShowMain();
  ASSERT_TRUE(Main().Quellin->Preview());

  auto* tabs = WidgetOf<QTabWidget>(Main().bsSkinPageControl1);
  ASSERT_NE(tabs, nullptr);
  QTabBar* bar = tabs->tabBar();
  int page = -1;
  for (int i = 0; i < bar->count(); ++i)
    if (bar->tabText(i) == QString("其他设置")) page = i;
  ASSERT_GE(page, 0);
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
  QApplication::processEvents();
  auto* box = WidgetOf<QCheckBox>(Main().bsSkinCheckRadioBox8);
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(box->isVisible());
  EXPECT_TRUE(box->isChecked());

  for (bool expected : {false, true}) {
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    QApplication::processEvents();
    EXPECT_EQ(box->isChecked(), expected);
    EXPECT_EQ(Main().Quellin->Preview(), expected);
  }

  // The options dialog's box, clicked (off) and confirmed, switches the preview off: the window's box
  // follows, and its next click switches the preview on again.
  TForm5& options = *FWindows->Form5;
  gui::Application().SetModalRunner([&](gui::TFormModel&) {
    options.bsSkinCheckRadioBox8.UserClick();
    options.bsSkinButton6.UserClick();  // "确定"
  });
  Main().bsSkinButton19.Click();
  QApplication::processEvents();
  EXPECT_FALSE(Main().Quellin->Preview());
  EXPECT_FALSE(box->isChecked());
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
  QApplication::processEvents();
  EXPECT_TRUE(box->isChecked());
  EXPECT_TRUE(Main().Quellin->Preview());
}

}  // namespace
