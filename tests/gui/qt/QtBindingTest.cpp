// The Qt binding on the offscreen platform: widgets mirror the models, user actions on widgets reach
// the models, which raise their events by their own rules.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QListView>
#include <QMessageBox>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <atomic>
#include <functional>
#include <fstream>
#include <set>
#include <thread>

#include "gui/model/Buttons.h"
#include "gui/model/ComboBoxes.h"
#include "gui/model/Containers.h"
#include "gui/model/ListView.h"
#include "gui/model/Menus.h"
#include "gui/model/ScriptedDialogService.h"
#include "gui/model/Skins.h"
#include "gui/model/TextControls.h"
#include "gui/qt/QtControlBindings.h"
#include "gui/qt/QtDialogService.h"
#include "gui/qt/QtHost.h"
#include "gui/qt/QtNativePanel.h"
#include "gui/qt/QtSkinFrame.h"
#include "gui/qt/QtSkins.h"
#include "platform/MainThread.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace gui;
using gui::qt::TQtHost;

class TSampleForm : public TFormModel {
public:
  TSampleForm() : TFormModel("SampleForm", "TarsimoMOV视频转换器") {
    SetClientSize(420, 300);
    SetBorderStyle(bsSingle);
    SetPosition(poScreenCenter);
    panel.SetBounds(10, 10, 400, 200);
    panel.SetCaption("视频预览");
    start.SetBounds(10, 20, 90, 28);
    preview.SetBounds(110, 20, 200, 24);
    sizes.SetBounds(10, 60, 150, 24);
    for (const char* text : {"640*480", "320*240", "320*240", "1280*720"}) sizes.AddItem(text);
    sizes.SetItemIndex(0);
    files.SetBounds(10, 90, 380, 100);
    files.AddColumn("输入文件", 200);
    files.AddColumn("视频时间", 100);
    files.AddColumn("视频序号", 0, 1);
    label.SetBounds(10, 220, 200, 20);
    status.SetBounds(0, 270, 420, 30);
    statusText.SetBounds(4, 4, 400, 22);
    statusText.SetCaption("就绪");
    offscreen.SetBounds(1200, 40, 100, 60);
    hidden.SetBounds(0, 0, 80, 24);

    start.OnClick = [this](TObject*) { ++StartClicks; };
    sizes.OnChange = [this](TObject*) { SizeChanges.push_back(sizes.Text()); };
    preview.OnClick = [this](TObject*) { ++PreviewClicks; };
    files.OnSelectItem = [this](TObject*, TListItem* AItem, bool ASelected) {
      Selections.push_back((ASelected ? "+" : "-") + AItem->Caption());
    };
    files.OnClick = [this](TObject*) { ++ListClicks; };
  }

  TPanel panel{this, "panel", "视频预览"};
  TButton start{&panel, "start", "开始转换"};
  TCheckBox preview{&panel, "preview", "转换时进行实时视频预览"};
  TComboBox sizes{&panel, "sizes"};
  TListView files{&panel, "lvFiles"};
  TLabel label{this, "label", "输出格式："};
  TStatusBar status{this, "status"};
  TStatusPanel statusText{&status, "statusText"};
  TPanel offscreen{this, "offscreen"};
  TButton hidden{&offscreen, "hidden", "hidden"};

  int StartClicks = 0;
  int PreviewClicks = 0;
  int ListClicks = 0;
  std::vector<std::string> SizeChanges;
  std::vector<std::string> Selections;
};

class QtBindingTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application().Reset();
    Application().SetTitle("TarsimoMOV视频转换器");
    FHost = std::make_unique<TQtHost>(*qApp);
  }
  void TearDown() override {
    FHost.reset();
    Application().Reset();
    // Windows of this test that wait for their deletion go now, not inside a later test's dialog.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  template <typename T>
  T* WidgetOf(TFormModel& AForm, const TControl& AControl) {
    QWidget* widget = FHost->Bind(AForm).WidgetOf(&AControl);
    return qobject_cast<T*>(widget);
  }

  std::unique_ptr<TQtHost> FHost;
};

TEST_F(QtBindingTest, UserActionsOnWidgetsRaiseTheModelsEventsOnce) {
  TSampleForm form;
  FHost->Bind(form);
  form.Show();
  QApplication::processEvents();

  // A click on the button.
  auto* start = WidgetOf<QPushButton>(form, form.start);
  ASSERT_NE(start, nullptr);
  QTest::mouseClick(start, Qt::LeftButton);
  EXPECT_EQ(form.StartClicks, 1);

  // The check box: one click event, and the widget shows the model's state.
  auto* preview = WidgetOf<QCheckBox>(form, form.preview);
  QTest::mouseClick(preview, Qt::LeftButton, {}, QPoint(8, preview->height() / 2));
  EXPECT_EQ(form.PreviewClicks, 1);
  EXPECT_TRUE(form.preview.Checked());
  form.preview.SetChecked(false);  // code: the click handler runs, the widget follows
  EXPECT_EQ(form.PreviewClicks, 2);
  EXPECT_FALSE(preview->isChecked());

  // The combo: the arrow key picks the next item; a change only when the shown text changes.
  auto* sizes = WidgetOf<QComboBox>(form, form.sizes);
  sizes->setFocus();
  QTest::keyClick(sizes, Qt::Key_Down);  // 640*480 -> 320*240
  QTest::keyClick(sizes, Qt::Key_Down);  // 320*240 -> 320*240 (another item, same text)
  EXPECT_EQ(form.SizeChanges, (std::vector<std::string>{"320*240"}));
  EXPECT_EQ(form.sizes.ItemIndex(), 2);
  form.sizes.SetItemIndex(3);  // code: widget follows, one change
  EXPECT_EQ(sizes->currentIndex(), 3);
  EXPECT_EQ(form.SizeChanges.size(), 2u);
  form.sizes.ClearItems();  // the widget empties, the model keeps its shown text
  EXPECT_EQ(sizes->count(), 0);
  EXPECT_EQ(form.sizes.Text(), "1280*720");

  // The list view: rows appear, a click selects and clicks.
  for (const char* name : {"/v/a.avi", "/v/b.avi"}) {
    TListItem& row = form.files.Add();
    row.SetCaption(name);
    row.AddSubItem("00:00:01");
    row.AddSubItem("1");
  }
  auto* files = WidgetOf<QTreeView>(form, form.files);
  ASSERT_EQ(files->model()->rowCount(), 2);
  form.files.Item(1).SetSubItem(0, "00:00:02");
  EXPECT_EQ(files->model()->index(1, 1).data().toString(), QString("00:00:02"));
  EXPECT_TRUE(files->isColumnHidden(2));
  QRect rowRect = files->visualRect(files->model()->index(1, 0));
  QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, rowRect.center());
  EXPECT_EQ(form.Selections, (std::vector<std::string>{"+/v/b.avi"}));
  EXPECT_EQ(form.ListClicks, 1);
  form.files.SetItemIndex(0);  // code: the view's selection follows
  EXPECT_EQ(files->selectionModel()->selectedRows().value(0).row(), 0);
  form.files.Delete(0);
  EXPECT_EQ(files->model()->rowCount(), 1);

  // Off-screen controls exist for the code but not on screen.
  auto* hidden = WidgetOf<QPushButton>(form, form.hidden);
  ASSERT_NE(hidden, nullptr);
  EXPECT_FALSE(form.offscreen.Visible() == false);
  EXPECT_FALSE(WidgetOf<QWidget>(form, form.offscreen)->isVisible());

  // A disabled model disables its widget, and a status text follows its model.
  form.start.SetEnabled(false);
  EXPECT_FALSE(start->isEnabled());
  form.statusText.SetCaption("所有视频转换完成！");
  EXPECT_EQ(WidgetOf<QLabel>(form, form.statusText)->text(), QString("所有视频转换完成！"));
}

TEST_F(QtBindingTest, FocusChangesReachTheForm) {
  TSampleForm form;
  TEdit edit(&form, "edt");
  edit.SetBounds(220, 220, 150, 22);
  std::vector<std::string> log;
  edit.OnEnter = [&](TObject*) { log.push_back("enter"); };
  edit.OnExit = [&](TObject*) { log.push_back("exit:" + edit.Text()); };
  FHost->Bind(form);
  form.Show();
  QWidget* window = FHost->Bind(form).Window();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));

  auto* line = WidgetOf<QLineEdit>(form, edit);
  line->setFocus();  // the user clicks into the edit and types
  QTest::keyClicks(line, "clip2");
  WidgetOf<QTreeView>(form, form.files)->setFocus();  // and moves on
  EXPECT_EQ(log, (std::vector<std::string>{"enter", "exit:clip2"}));
  EXPECT_EQ(form.ActiveControl(), &form.files);

  // Code moves the focus the other way.
  edit.SetFocus();
  EXPECT_TRUE(line->hasFocus());
  // Hiding the focused edit (as a handler does when a rename ends) leaves the focus in the form.
  edit.Hide();
  EXPECT_FALSE(line->isVisible());
  EXPECT_EQ(log.back(), "exit:clip2");
}

TEST_F(QtBindingTest, TheFormGrabsToAPictureThatIsNotBlank) {
  TSampleForm form;
  FHost->Bind(form);
  form.Show();
  QApplication::processEvents();
  QWidget* window = FHost->Bind(form).Window();
  EXPECT_EQ(window->size(), QSize(420, 300));
  EXPECT_EQ(window->windowTitle(), QString("TarsimoMOV视频转换器"));

  testing_support::TempDir dir("gui");
  std::string file = dir.File("form.png");
  ASSERT_TRUE(window->grab().save(QString::fromStdString(file), "PNG"));
  QImage image(QString::fromStdString(file));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(420, 300));
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); y += 3)
    for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
  EXPECT_GT(colours.size(), 20u);  // texts, frames, buttons: far more than a blank window
}

TEST_F(QtBindingTest, AnExceptionInAHandlerIsShownAndStopsThere) {
  TScriptedDialogService fake;
  Application().SetDialogs(&fake);
  TSampleForm form;
  form.start.OnClick = [](TObject*) { throw Exception("Unable to write to /x/option.ini"); };
  FHost->Bind(form);
  form.Show();
  QTest::mouseClick(WidgetOf<QPushButton>(form, form.start), Qt::LeftButton);
  ASSERT_EQ(fake.Messages().size(), 1u);
  EXPECT_EQ(fake.Messages()[0].Text, "Unable to write to /x/option.ini");
  EXPECT_EQ(fake.Messages()[0].Title, "TarsimoMOV视频转换器");
  EXPECT_EQ(fake.Messages()[0].Icon, TMsgIcon::Error);
}

TEST_F(QtBindingTest, WorkerCallsAreServedByTheEventLoop) {
  std::atomic<bool> ran{false};
  std::thread worker([&] {
    platform::CallInMainThread([&] { ran = true; });  // blocks until the GUI thread ran it
  });
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (ran) loop.quit();
  });
  poll.start(5);
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  loop.exec();
  worker.join();
  EXPECT_TRUE(ran);

  // PumpMessages lets Qt run its pending events.
  bool timerRan = false;
  QTimer::singleShot(0, [&] { timerRan = true; });
  platform::PumpMessages();
  EXPECT_TRUE(timerRan);
}

TEST_F(QtBindingTest, ModalFormsRunUntilTheirResult) {
  TSampleForm owner;
  TFormModel dialog("TForm5", "选项");
  dialog.SetClientSize(200, 120);
  dialog.SetPosition(poMainFormCenter);
  TButton ok(&dialog, "ok", "确定");
  ok.SetBounds(60, 80, 80, 26);
  ok.SetModalResult(mrOk);
  Application().SetMainForm(&owner);
  FHost->Bind(owner);
  owner.Show();
  TModalResult result = mrNone;
  owner.start.OnClick = [&](TObject*) { result = dialog.ShowModal(); };
  QTimer::singleShot(0, [&] {
    QWidget* window = FHost->Bind(dialog).Window();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isModal());
    QTest::mouseClick(qobject_cast<QPushButton*>(FHost->Bind(dialog).WidgetOf(&ok)), Qt::LeftButton);
  });
  QTest::mouseClick(WidgetOf<QPushButton>(owner, owner.start), Qt::LeftButton);
  EXPECT_EQ(result, mrOk);
  EXPECT_FALSE(FHost->Bind(dialog).Window()->isVisible());

  // Esc presses the cancel button.
  TButton cancel(&dialog, "cancel", "取消");
  cancel.Cancel = true;
  cancel.SetModalResult(mrCancel);
  int cancels = 0;
  cancel.OnClick = [&](TObject*) { ++cancels; };
  QTimer::singleShot(0, [&] { QTest::keyClick(FHost->Bind(dialog).Window(), Qt::Key_Escape); });
  QTest::mouseClick(WidgetOf<QPushButton>(owner, owner.start), Qt::LeftButton);
  EXPECT_EQ(result, mrCancel);
  EXPECT_EQ(cancels, 1);
}

TEST_F(QtBindingTest, ClosingTheWindowAsksTheForm) {
  TSampleForm form;
  Application().SetMainForm(&form);
  bool allow = false;
  int queries = 0;
  form.OnCloseQuery = [&](TObject*, bool& ACanClose) {
    ++queries;
    ACanClose = allow;
  };
  FHost->Bind(form);
  form.Show();
  QWidget* window = FHost->Bind(form).Window();
  window->close();
  EXPECT_EQ(queries, 1);
  EXPECT_TRUE(window->isVisible());
  allow = true;
  // Closed while the event loop runs: the application's end leaves the loop (and leaves none of its
  // exit behind for later loops).
  QTimer::singleShot(0, window, [window] { window->close(); });
  QTimer guard;  // ends the loop when the close did not
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  guard.start(10000);
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(Application().Terminated());
}

TEST_F(QtBindingTest, MenusFollowTheirItems) {
  TSampleForm form;
  TMainMenu menu(&form, "MainMenu1");
  TMenuItem file(&menu.Items(), "N1", "文件");
  TMenuItem add(&file, "Item111", "添加一个文件");
  TMenuItem line(&file, "N3", "-");
  TMenuItem quit(&file, "N4", "退出");
  TMenuItem help(&menu.Items(), "N6", "帮助");
  TMenuItem helpSystem(&help, "N15", "帮助系统");
  helpSystem.SetShortCut("F1");
  quit.SetEnabled(false);
  TMainMenuBar bar(&form, "menuBar");
  bar.SetBounds(0, 0, 420, 22);
  bar.SetMainMenu(&menu);
  int adds = 0;
  add.OnClick = [&](TObject*) { ++adds; };
  int helps = 0;
  helpSystem.OnClick = [&](TObject*) { ++helps; };

  TPopupMenu popup(&form, "bsSkinPopupMenu2");
  TMenuItem bmp(&popup.Items(), "BMP1", "BMP文件");
  int bmpClicks = 0;
  bmp.OnClick = [&](TObject*) { ++bmpClicks; };

  FHost->Bind(form);
  form.Show();
  auto* menuBar = WidgetOf<QMenuBar>(form, bar);
  ASSERT_NE(menuBar, nullptr);
  ASSERT_EQ(menuBar->actions().size(), 2);
  EXPECT_EQ(menuBar->actions()[0]->text(), QString("文件"));
  QMenu* fileMenu = menuBar->actions()[0]->menu();
  ASSERT_NE(fileMenu, nullptr);
  ASSERT_EQ(fileMenu->actions().size(), 3);
  EXPECT_TRUE(fileMenu->actions()[1]->isSeparator());
  EXPECT_FALSE(fileMenu->actions()[2]->isEnabled());
  EXPECT_EQ(menuBar->actions()[1]->menu()->actions()[0]->shortcut(), QKeySequence(Qt::Key_F1));
  fileMenu->actions()[0]->trigger();
  EXPECT_EQ(adds, 1);
  quit.SetEnabled(true);
  EXPECT_TRUE(fileMenu->actions()[2]->isEnabled());
  add.SetCaption("添加文件");
  EXPECT_EQ(fileMenu->actions()[0]->text(), QString("添加文件"));

  // F1 reaches the help item wherever the focus is.
  QWidget* window = FHost->Bind(form).Window();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  WidgetOf<QComboBox>(form, form.sizes)->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
  EXPECT_EQ(helps, 1);

  popup.Popup(100, 100);
  QApplication::processEvents();
  QMenu* shown = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* candidate = qobject_cast<QMenu*>(top); candidate && candidate->isVisible()) shown = candidate;
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(shown->actions().size(), 1);
  shown->actions()[0]->trigger();
  EXPECT_EQ(bmpClicks, 1);
}

TEST_F(QtBindingTest, PictureMenuRaisesOnlyForAnotherItem) {
  TSampleForm form;
  TImageList pictures(&form, "bsPngImageList4", 32, 32);
  TImagesMenu categories(&form, "bsSkinImagesMenu1");
  categories.SetImages(&pictures);
  for (const char* caption : {"MOV视频", "HD高清", "H.264视频"}) categories.AddItem({caption, 0, {}});
  TMenuSpeedButton button(&form, "bsSkinMenuSpeedButton2", "AVI视频");
  button.SetBounds(10, 240, 120, 26);
  button.SetSkinImagesMenu(&categories);
  categories.SetItemIndex(0);
  int changes = 0;
  categories.OnChange = [&](TObject*) { ++changes; };
  FHost->Bind(form);
  form.Show();
  auto* toolButton = WidgetOf<QToolButton>(form, button);
  EXPECT_EQ(toolButton->text(), QString("MOV视频"));

  auto pick = [&](int AIndex) {
    QTest::mouseClick(toolButton, Qt::LeftButton);
    ASSERT_TRUE(categories.IsOpen());
    QWidget* popup = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->isVisible() && top->property("skinRole").toString() == "picturemenu") popup = top;
    ASSERT_NE(popup, nullptr);
    auto* item = popup->findChild<QToolButton*>(QString("item%1").arg(AIndex));
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(item, Qt::LeftButton);
    EXPECT_FALSE(categories.IsOpen());
  };
  pick(0);
  EXPECT_EQ(changes, 0);
  pick(2);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(toolButton->text(), QString("H.264视频"));
}

// An office combo's index may name no item (written past the list, or kept while the list was cleared):
// the widget then selects nothing and shows no text, and selects the item once the list holds it again.
TEST_F(QtBindingTest, OfficeComboFollowsAnIndexThatNamesNoItem) {
  TSampleForm form;
  TOfficeComboBox formats(&form, "bsSkinOfficeComboBox1");
  formats.SetBounds(10, 240, 200, 40);
  for (const char* caption : {"AVI(*.avi)", "MP4(*.mp4)", "MKV(*.mkv)"}) formats.AddItem({"", caption});
  FHost->Bind(form);
  form.Show();
  auto* widget = WidgetOf<QComboBox>(form, formats);
  ASSERT_NE(widget, nullptr);
  formats.SetItemIndex(2);
  EXPECT_EQ(widget->currentIndex(), 2);

  formats.ClearItems();
  EXPECT_EQ(widget->count(), 0);
  EXPECT_EQ(widget->currentIndex(), -1);
  formats.SetItemIndex(7);
  EXPECT_EQ(widget->currentIndex(), -1);
  widget->repaint();  // paints the empty shown text
  formats.SetItemIndex(1);
  for (const char* caption : {"WMV(*.wmv)", "ASF(*.asf)"}) formats.AddItem({"", caption});
  EXPECT_EQ(widget->currentIndex(), 1);
  EXPECT_EQ(formats.ShownText(), "ASF(*.asf)");
}

// A form with a skinned frame: no system frame, the skin's caption bar with the form's title and only
// the caption buttons the frame asks for, the controls below the bar in the form's font. The roll-up
// button rolls the window into its caption bar and out again; the close button closes the form.
TEST_F(QtBindingTest, SkinnedFrameRollsUpAndClosesThroughItsCaptionButtons) {
  TSampleForm form;
  TSkinForm frame(&form, "bsSkinForm1");
  frame.SetCaptionButtons(sbSystemMenu | sbRollUp);
  form.SetFont({"Tahoma", -11});
  qt::TFormBinding& binding = FHost->Bind(form);
  QWidget* window = binding.Window();
  form.Show();
  QApplication::processEvents();
  EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
  qt::TSkinCaptionBar* bar = binding.CaptionBar();
  ASSERT_NE(bar, nullptr);
  auto* title = bar->findChild<QLabel*>("skinCaptionTitle");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(), QString::fromStdString(form.Caption()));
  EXPECT_TRUE(bar->Button(sbRollUp)->isVisible());
  EXPECT_TRUE(bar->Button(sbSystemMenu)->isVisible());
  EXPECT_FALSE(bar->Button(sbMinimize)->isVisible());
  EXPECT_FALSE(bar->Button(sbMaximize)->isVisible());

  const QSize whole = window->size();
  EXPECT_EQ(whole, QSize(form.Width() + 2, form.Height() + qt::TSkinCaptionBar::kHeight + 2));
  auto* start = WidgetOf<QPushButton>(form, form.start);
  ASSERT_NE(start, nullptr);
  // The panel at 10,10 holds the button at 10,20: below the bar, inside the border.
  EXPECT_EQ(start->mapTo(window, QPoint(0, 0)), QPoint(1 + 20, 1 + qt::TSkinCaptionBar::kHeight + 30));
  EXPECT_EQ(start->font().families().value(0), QString("Tahoma"));
  EXPECT_EQ(start->font().pixelSize(), 11);

  QTest::mouseClick(bar->Button(sbRollUp), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_TRUE(frame.RolledUp());
  EXPECT_EQ(window->height(), qt::TSkinCaptionBar::kHeight + 2);
  EXPECT_FALSE(start->isVisible());
  EXPECT_EQ(form.Height(), 300);  // the form keeps its client size
  QTest::mouseClick(bar->Button(sbRollUp), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_FALSE(frame.RolledUp());
  EXPECT_EQ(window->size(), whole);
  EXPECT_TRUE(start->isVisible());
  form.start.UserClick();
  EXPECT_EQ(form.StartClicks, 1);

  QTest::mouseClick(bar->Button(sbSystemMenu), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_FALSE(form.Visible());
}

// An office combo's drop-down list takes the width, the part of the skin and the separator lines its
// model asks for, and a combo tall enough shows the chosen item's picture at its list's size.
TEST_F(QtBindingTest, OfficeComboListTakesItsWidthSkinAndLines) {
  TSampleForm form;
  TImageList pictures(&form, "ImageList1", 32, 32);
  for (int i = 0; i < 6; ++i) pictures.Add("category#" + std::to_string(i));
  TOfficeComboBox categories(&form, "bsSkinOfficeComboBox2");
  categories.SetBounds(10, 220, 126, 51);
  categories.SetImages(&pictures);
  categories.ListBoxShowItemTitles = false;
  categories.ListBoxWidth = 119;
  categories.ListBoxSkinName = "resizetoolpanel";
  categories.ListItemHeight = 50;
  categories.DropDownCount = 4;
  for (int i = 0; i < 6; ++i) {
    TOfficeItem item;
    item.Caption = "类别" + std::to_string(i);
    item.ImageIndex = i;
    categories.AddItem(item);
  }
  categories.SetItemIndex(0);
  FHost->Bind(form);
  form.Show();
  QApplication::processEvents();
  auto* combo = WidgetOf<QComboBox>(form, categories);
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->iconSize(), QSize(32, 32));
  EXPECT_EQ(combo->view()->property("skinRole").toString(), QString("resizetoolpanel"));
  combo->showPopup();
  QApplication::processEvents();
  ASSERT_TRUE(combo->view()->isVisible());
  EXPECT_EQ(combo->view()->window()->width(), 119);
  EXPECT_EQ(combo->view()->viewport()->height() / 50, 4);
  combo->hidePopup();

  // Without a width of its own the list is at least as wide as the combo.
  categories.ListBoxWidth = 0;
  categories.AddItem(TOfficeItem{});
  combo->showPopup();
  QApplication::processEvents();
  EXPECT_GE(combo->view()->window()->width(), 126);
  combo->hidePopup();
}

TEST_F(QtBindingTest, NativePanelHasItsOwnWindowAndHooks) {
  TSampleForm form;
  TNativePanel screen(&form, "Panel6");
  screen.SetBounds(200, 220, 120, 40);
  screen.SetColor(0x204060);
  int repaints = 0;
  int lastWidth = 0;
  screen.OnRepaint = [&] { ++repaints; };
  screen.OnResize = [&](int AWidth, int) { lastWidth = AWidth; };
  FHost->Bind(form);
  form.Show();
  QApplication::processEvents();
  auto* widget = dynamic_cast<gui::qt::TNativePanelWidget*>(FHost->Bind(form).WidgetOf(&screen));
  ASSERT_NE(widget, nullptr);
  EXPECT_TRUE(widget->testAttribute(Qt::WA_NativeWindow));
  EXPECT_NE(screen.Handle(), 0u);
  // Only the panel is native, not the window's other widgets.
  EXPECT_EQ(WidgetOf<QWidget>(form, form.panel)->internalWinId(), 0u);

  EXPECT_EQ(widget->paintEngine(), nullptr);
  // Nothing draws into it yet: it shows its colour.
  QImage own = widget->grab().toImage();
  EXPECT_EQ(own.pixelColor(60, 20), QColor(0x20, 0x40, 0x60));

  // A library draws into it: Qt paints nothing and asks the hook instead.
  screen.SetForeignDrawing(true);
  EXPECT_TRUE(widget->testAttribute(Qt::WA_PaintOnScreen));
  int before = repaints;
  QPaintEvent paint(QRect(0, 0, 10, 10));
  QApplication::sendEvent(widget, &paint);
  EXPECT_EQ(repaints, before + 1);
  screen.SetBounds(200, 220, 150, 40);
  QApplication::processEvents();
  EXPECT_EQ(lastWidth, 150);
  screen.SetForeignDrawing(false);
  EXPECT_FALSE(widget->testAttribute(Qt::WA_PaintOnScreen));
}

// A skin change repaints the player's screen whole: a library drawing into it is asked to redraw, and
// the window around it is repainted too.
TEST_F(QtBindingTest, SkinChangeRepaintsTheScreenPanelWhole) {
  TSampleForm form;
  TSkinData skin(&form, "bsSkinData1", 0);
  TNativePanel screen(&form.panel, "Panel6");
  screen.SetBounds(200, 20, 120, 60);
  int repaints = 0;
  screen.OnRepaint = [&] { ++repaints; };
  FHost->Bind(form);
  form.Show();
  QWidget* window = FHost->Bind(form).Window();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  screen.SetForeignDrawing(true);
  QApplication::processEvents();
  const int before = repaints;
  skin.SetSkinIndex(2);
  QApplication::processEvents();
  EXPECT_GT(repaints, before);
  // The group around it shows the new skin's panel colour everywhere, its borders included.
  QImage group = WidgetOf<QWidget>(form, form.panel)->grab().toImage();
  const QColor panel = gui::qt::SkinPalette(2).Panel;
  EXPECT_EQ(group.pixelColor(group.width() - 6, group.height() - 6), panel);
}

TEST_F(QtBindingTest, SkinsAreStyleSheetsSwitchedAtRunTime) {
  TSampleForm form;
  TSkinData skin(&form, "bsSkinData1", 1);
  FHost->Bind(form);
  EXPECT_EQ(FHost->CurrentSkin(), 1);
  EXPECT_EQ(qApp->styleSheet(), gui::qt::SkinStyleSheet(1));
  skin.SetSkinIndex(10);
  EXPECT_EQ(qApp->styleSheet(), gui::qt::SkinStyleSheet(10));
  std::set<QString> sheets;
  for (int i = 0; i < kSkinCount; ++i) sheets.insert(gui::qt::SkinStyleSheet(i));
  EXPECT_EQ(sheets.size(), static_cast<std::size_t>(kSkinCount));  // eleven different looks
}

// Every skin draws the box of a check box and the circle of a radio button in both states: the
// indicator stands out from the background around it, and checked looks otherwise than unchecked.
TEST_F(QtBindingTest, EverySkinDrawsCheckBoxesAndRadioButtonsInBothStates) {
  TSampleForm form;
  TRadioButton radio(&form.panel, "radio", "关闭计算机");
  radio.SetBounds(110, 50, 200, 24);
  FHost->Bind(form);
  form.Show();
  QApplication::processEvents();
  struct Indicator {
    QAbstractButton* Button;
    QStyle::SubElement Element;
  };
  const Indicator indicators[] = {{WidgetOf<QCheckBox>(form, form.preview), QStyle::SE_CheckBoxIndicator},
                                  {WidgetOf<QRadioButton>(form, radio), QStyle::SE_RadioButtonIndicator}};
  for (int skin = 0; skin < kSkinCount; ++skin) {
    FHost->ApplySkin(skin);
    QApplication::processEvents();
    for (const Indicator& indicator : indicators) {
      SCOPED_TRACE(testing::Message() << "skin " << skin << ", " << indicator.Button->metaObject()->className());
      QAbstractButton* button = indicator.Button;
      QStyleOptionButton option;
      option.initFrom(button);
      const QRect box = button->style()->subElementRect(indicator.Element, &option, button);
      ASSERT_TRUE(box.isValid());
      // The button as it shows on its parent.
      auto picture = [&](bool AChecked) {
        button->setChecked(AChecked);
        return button->parentWidget()->grab(button->geometry()).toImage();
      };
      const QImage unchecked = picture(false).copy(box);
      const QImage checked = picture(true).copy(box);
      // The background: the top right corner, where the caption does not reach.
      const QColor background = picture(false).pixelColor(button->width() - 2, 1);
      auto standsOut = [&](const QImage& AImage) {
        int differing = 0;
        for (int y = 0; y < AImage.height(); ++y)
          for (int x = 0; x < AImage.width(); ++x) {
            QColor c = AImage.pixelColor(x, y);
            int d = std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                    std::abs(c.blue() - background.blue());
            if (d > 60) ++differing;
          }
        return differing;
      };
      EXPECT_GE(standsOut(unchecked), box.width() * 2) << "unchecked";
      EXPECT_GE(standsOut(checked), box.width() * 2) << "checked";
      EXPECT_NE(unchecked, checked);
    }
  }
}

// Qt's own dialogs speak Chinese: the host installs Qt's Simplified-Chinese translation.
TEST_F(QtBindingTest, QtsOwnTextsAreInChinese) {
  ASSERT_TRUE(FHost->QtTranslated()) << "Qt's translations (qt6-translations-l10n) are not installed";
  QDialogButtonBox buttons(QDialogButtonBox::Open | QDialogButtonBox::Cancel);
  EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QString("取消"));
  EXPECT_EQ(buttons.button(QDialogButtonBox::Open)->text(), QString("打开"));
  EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QString("Look in:"));
  FHost.reset();
  QDialogButtonBox english(QDialogButtonBox::Cancel);
  EXPECT_EQ(english.button(QDialogButtonBox::Cancel)->text().remove('&'), QString("Cancel"));
}

// Runs ACall with the file dialog once one is on screen (looked for every 10 ms, for up to 10 s).
void WhenFileDialogShows(const std::function<void(QFileDialog*)>& ACall, int AAttempts = 1000) {
  QTimer::singleShot(10, [ACall, AAttempts] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<QFileDialog*>(top); dialog && dialog->isVisible()) return ACall(dialog);
    if (AAttempts > 0) WhenFileDialogShows(ACall, AAttempts - 1);
  });
}

// The open dialog shows the windows' own filter texts and lists the files of each filter whatever the
// letter case of their names (the filters name extensions in capitals); every file for "*.*", also one
// without an extension.
TEST_F(QtBindingTest, OpenDialogShowsItsOwnFilterTextsAndMatchesAnyCase) {
  testing_support::TempDir folder{"tarsimo-dialog"};
  for (const char* name : {"clip.avi", "CLIP2.MKV", "Song.Mp3", "notes.txt", "README"})
    std::ofstream(folder.File(name)) << "x";
  TOpenFilesRequest request;
  request.Title = "打开文件";
  request.Filters = ParseFileFilter("所有文件格式 (*.*)|*.*|支持的视频文件格式|*.AVI;*.MKV;*.mkv|支持的音频文件格式|*.MP3|");
  request.InitialDir = folder.Path().string();

  std::vector<QStringList> shown;
  QStringList texts;
  WhenFileDialogShows([&](QFileDialog* dialog) {
    auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
    if (types)
      for (int i = 0; i < types->count(); ++i) texts << types->itemText(i);
    auto* list = dialog->findChild<QListView*>("listView");
    for (const QString& filter : dialog->nameFilters()) {
      dialog->selectNameFilter(filter);
      QStringList names;
      // The folder is read in the background: wait until the list settles.
      for (int attempt = 0; attempt < 100; ++attempt) {
        QTest::qWait(20);
        QStringList now;
        if (list)
          for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
            now << list->model()->index(row, 0, list->rootIndex()).data().toString();
        now.sort();
        if (!now.isEmpty() && now == names && attempt > 5) break;
        names = now;
      }
      shown.push_back(names);
    }
    dialog->reject();
  });
  EXPECT_FALSE(FHost->Dialogs().OpenFiles(request).has_value());
  EXPECT_EQ(texts.join('|').toStdString(), "所有文件格式 (*.*)|支持的视频文件格式|支持的音频文件格式");
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].join('|').toStdString(), "CLIP2.MKV|README|Song.Mp3|clip.avi|notes.txt");
  EXPECT_EQ(shown[1].join('|').toStdString(), "CLIP2.MKV|clip.avi");
  EXPECT_EQ(shown[2].join('|').toStdString(), "Song.Mp3");
}

TEST(QtDialogServiceTest, NameFiltersKeepTheWindowsPatterns) {
  QStringList filters = gui::qt::QtNameFilters(ParseFileFilter("所有文件格式 (*.*)|*.*|视频|*.MKV;*.mkv;*.3gp2"));
  ASSERT_EQ(filters.size(), 2);
  EXPECT_EQ(filters[0], QString("所有文件格式 (*.*) (*)"));  // every file, with or without an extension
  EXPECT_EQ(filters[1], QString("视频 (*.MKV *.3gp2)"));    // two spellings of one pattern give one
}

// The picture save dialog is resizable, asks before overwriting and refuses a name in a folder that
// does not exist (a warning, and the dialog stays).
TEST_F(QtBindingTest, PictureSaveDialogKeepsItsOptions) {
  TSavePictureRequest request;
  request.Title = "保存图片";
  request.Filters = ParseFileFilter("Bitmaps (*.bmp)|*.bmp|JPEG Image File |*.jpg;*.jpeg");
  request.DefaultExt = "bmp";
  request.PathMustExist = true;
  request.Resizable = true;
  bool sizeGrip = false, confirms = false, warned = false, stayed = false;
  WhenFileDialogShows([&](QFileDialog* dialog) {
    sizeGrip = dialog->isSizeGripEnabled();
    confirms = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
    QTimer::singleShot(0, [&] {
      for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) {
          warned = true;
          box->accept();
        }
      }
    });
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    if (name) name->setText("/no-such-folder-here/picture.bmp");
    QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
    stayed = dialog->isVisible();
    dialog->reject();
  });
  EXPECT_FALSE(FHost->Dialogs().SavePicture(request).has_value());
  EXPECT_TRUE(sizeGrip);
  EXPECT_TRUE(confirms);
  EXPECT_TRUE(warned);
  EXPECT_TRUE(stayed);
}

// A dialog is parented to the active window; when that window is destroyed while the dialog runs (a
// live preview window freed as its conversion ends), the dialog goes with it and the service answers as
// if it had been closed, without touching it again.
TEST_F(QtBindingTest, DialogsWhoseWindowIsDestroyedWhileTheyRunAnswerClosed) {
  for (const char* kind : {"QMessageBox", "QFileDialog"}) {
    QPointer<QWidget> window(new QWidget);
    window->setWindowTitle("preview");
    window->show();
    QApplication::setActiveWindow(window);
    ASSERT_EQ(QApplication::activeWindow(), window.data());
    // Deletes the window once a dialog of its own is on screen; closes a dialog left after 10 s.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      for (QWidget* top : QApplication::topLevelWidgets())
        if (window && top->inherits(kind) && top->isVisible() && top->parentWidget() == window) {
          poll.stop();
          delete window.data();
          return;
        }
    });
    poll.start();
    QTimer::singleShot(10000, [] {
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    if (std::string(kind) == "QMessageBox") {
      TMessageRequest request;
      request.Caption = "提示";
      request.Text = "转换失败";
      request.Buttons = TMsgButtons::OkCancel;
      EXPECT_EQ(FHost->Dialogs().MessageBox(request), DefaultMessageResult(TMsgButtons::OkCancel));
    } else {
      TOpenFilesRequest request;
      request.Title = "打开文件";
      EXPECT_FALSE(FHost->Dialogs().OpenFiles(request).has_value());
    }
    EXPECT_TRUE(window.isNull()) << kind;
    delete window.data();
  }
}

}  // namespace

namespace {

// A path too long for its list cell keeps its beginning and its whole file name; a narrower cell shows
// "…" and the name, and only a cell too narrow for that cuts the name, in its middle. Texts that fit,
// and texts without '/', stay.
TEST(ElidePathText, CutsTheFolderPartAndKeepsTheFileName) {
  const QFontMetrics metrics(QApplication::font());
  const QString path = QStringLiteral("/home/user/视频素材/一个很长很长的文件夹名称/another folder/片头 clip25.mp4");
  const QString name = QStringLiteral("/片头 clip25.mp4");
  const QString ellipsis = QStringLiteral("\u2026");
  const int nameWidth = metrics.horizontalAdvance(ellipsis + name);
  const int bareWidth = metrics.horizontalAdvance(ellipsis + name.mid(1));
  struct TCase {
    int Width;
    QString Shown;  // the expected text, or empty: the name cut in its middle
  };
  const TCase cases[] = {{nameWidth + 60, ""}, {nameWidth, ellipsis + name}, {bareWidth, ellipsis + name.mid(1)},
                         {bareWidth - 10, ""}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Width);
    const QString shown = gui::qt::detail::ElidePathText(path, metrics, c.Width);
    EXPECT_LE(metrics.horizontalAdvance(shown), c.Width) << shown.toStdString();
    if (!c.Shown.isEmpty()) {
      EXPECT_EQ(shown, c.Shown) << shown.toStdString();
    } else if (c.Width > nameWidth) {  // the folder part cut, its beginning kept
      EXPECT_TRUE(shown.endsWith(ellipsis + name)) << shown.toStdString();
      EXPECT_TRUE(path.startsWith(shown.left(shown.size() - ellipsis.size() - name.size())));
      EXPECT_GT(shown.size(), ellipsis.size() + name.size());
    } else {  // the name's two ends
      EXPECT_TRUE(shown.startsWith(QStringLiteral("片头"))) << shown.toStdString();
      EXPECT_TRUE(shown.endsWith(QStringLiteral("mp4"))) << shown.toStdString();
    }
  }
  const int whole = metrics.horizontalAdvance(path);
  EXPECT_EQ(gui::qt::detail::ElidePathText(path, metrics, whole), path);
  EXPECT_EQ(gui::qt::detail::ElidePathText(QStringLiteral("no folder here"), metrics, 5), QStringLiteral("no folder here"));
}

}  // namespace

// The list draws a path it cut for its cell as it was cut: the text fits the cell's room for text, so
// the view neither cuts it a second time, which would take the file name away again ("/…/s….mp3"),
// nor clips its end. Every cell of a narrowing column is measured as the view lays its text out.
TEST_F(QtBindingTest, APathCutForItsCellIsDrawnAsItWasCut) {
  class TRecordingStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;
    void drawControl(ControlElement AElement, const QStyleOption* AOption, QPainter* APainter,
                     const QWidget* AWidget) const override {
      if (const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(AOption);
          AElement == CE_ItemViewItem && item && item->index.column() == 0) {
        const int margin = pixelMetric(PM_FocusFrameHMargin, nullptr, AWidget) + 1;
        const int room = subElementRect(SE_ItemViewItemText, item, AWidget).width() - 2 * margin;
        QTextLayout layout(item->text, item->font);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(100000);
        layout.endLayout();
        if (line.naturalTextWidth() > room)
          TooWide.push_back(item->text.toStdString() + " in " + std::to_string(room));
      }
      QProxyStyle::drawControl(AElement, AOption, APainter, AWidget);
    }
    mutable std::vector<std::string> TooWide;
  };

  TSampleForm form;
  FHost->Bind(form);
  form.Show();
  for (const char* name : {"/tmp/me/song.mp3", "/tmp/me/turned.mp4", "/home/user/视频/片头 clip25.mp4",
                           "/a/b/c/d/e/f/g/h/i/j/k/l/m/n/o/p/q/r/s/t/u/v/w/x/y/z/final.avi"}) {
    TListItem& row = form.files.Add();
    row.SetCaption(name);
    row.AddSubItem("00:00:01");
    row.AddSubItem("1");
  }
  auto* files = WidgetOf<QTreeView>(form, form.files);
  ASSERT_NE(files, nullptr);
  auto* style = new TRecordingStyle(QApplication::style()->name());
  style->setParent(files);
  files->setStyle(style);
  for (int width = 200; width >= 30; --width) {
    files->setColumnWidth(0, width);
    files->viewport()->grab();
  }
  EXPECT_TRUE(style->TooWide.empty()) << style->TooWide.size() << " cells, e.g. " << style->TooWide.front();
}
