// Program start: the windows in order, the main window's creation, its controls, and closing.
#include <algorithm>
#include <filesystem>

#include "app/FileRows.h"
#include "tests/app/AppTestSupport.h"

namespace {

using namespace app_test;
using namespace gui;

class StartTest : public TAppTest {};

TEST_F(StartTest, SplashStaysWhileTheWindowsAreBuiltAndTheIniGetsItsDefaults) {
  TProgramWindows& windows = Start();
  EXPECT_EQ(View.Log, (std::vector<std::string>{"show:518x335 nomain", "wait:1000 main", "hide"}));
  EXPECT_EQ(Application().Title(), "TarsimoMOV视频转换器");
  EXPECT_EQ(Application().HelpFile(), "help.html");
  EXPECT_EQ(Application().MainForm(), windows.Form1.get());

  // The windows, created hidden.
  EXPECT_EQ(windows.Form1->Caption(), "TarsimoMOV视频转换器");
  EXPECT_EQ(windows.Form2->Caption(), "关于软件");
  EXPECT_EQ(windows.Form5->Caption(), "选项");
  EXPECT_EQ(windows.Form6->Caption(), "设置选项");
  for (TFormModel* form : std::initializer_list<TFormModel*>{windows.Form1.get(), windows.Form2.get(),
                                                             windows.Form5.get(), windows.Form6.get()})
    EXPECT_FALSE(form->Visible()) << form->Caption();
  EXPECT_EQ(windows.Form6->bsSkinOfficeComboBox1.ItemCount(), 15);  // its creation clicked Button2
  EXPECT_EQ(Main().OptionsDialog(), windows.Form5.get());
  EXPECT_EQ(Main().AboutDialog(), windows.Form2.get());

  // The main window's frame.
  EXPECT_EQ(Main().ClientWidth(), 868);
  EXPECT_EQ(Main().ClientHeight(), 515);
  EXPECT_EQ(Main().BorderStyle(), bsSingle);
  EXPECT_EQ(Main().BorderIcons(), biSystemMenu | biMinimize);
  EXPECT_EQ(Main().Position(), poScreenCenter);

  // "option.ini" beside the program, with every key and its default; the output folder made.
  EXPECT_EQ(ReadIni("OutPath", "OutPath"), DefaultOutput());
  EXPECT_TRUE(std::filesystem::is_directory(DefaultOutput()));
  EXPECT_EQ(ReadIni("Skin", "SetSkin"), "0");
  EXPECT_EQ(ReadIni("Options", "Thread_Count"), "0");
  EXPECT_EQ(ReadIni("Options", "After_Done"), "0");
  EXPECT_EQ(ReadIni("Options", "Show_Preview"), "0");
  EXPECT_EQ(ReadIni("Options", "Thread_Priority"), "3");
  EXPECT_EQ(ReadIni("Options", "Overwrite_File"), "1");
  EXPECT_EQ(Main().FileOutPutPath, DefaultOutput());
  EXPECT_EQ(Main().Video_OutPut_Folder_Edit.Text(), DefaultOutput());
  EXPECT_EQ(Main().bsSkinData1.SkinIndex(), 0);
  EXPECT_TRUE(Dialogs.Shown().empty());
}

// A settings file that cannot be written: the box that says so comes while the windows are built, and
// the splash, which stays on top of every window, would cover it with the start waiting for its
// answer. The splash goes before the box, and the start ends without the wait.
TEST_F(StartTest, ABoxDuringTheStartIsNotCoveredByTheSplash) {
  struct Case {
    const char* Name;
    std::string ProgramFolder;
  } cases[] = {{"a folder in the settings file's place", ProgramFolder()},
               {"a program folder that is gone", ProgramFolder() + "gone/"}};
  std::filesystem::create_directory(IniFileName());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    View.Log.clear();
    Dialogs.ClearLog();
    std::vector<std::string> viewWhileShown;
    Dialogs.WhileShown = [&] { viewWhileShown = View.Log; };
    Start(c.ProgramFolder);
    ASSERT_EQ(Dialogs.Messages().size(), 1u);
    EXPECT_NE(Dialogs.Messages()[0].Text.find("Unable to write to " + c.ProgramFolder + "option.ini"),
              std::string::npos);
    EXPECT_EQ(viewWhileShown, (std::vector<std::string>{"show:518x335 nomain", "hide"}));
    EXPECT_EQ(View.Log, viewWhileShown);
    // The windows' own dialogs are theirs again after the start.
    EXPECT_EQ(Application().InstalledDialogs(), &Dialogs);
    EXPECT_EQ(Application().MainForm(), Windows->Form1.get());
    Windows.reset();
  }
}

TEST_F(StartTest, CreationPreparesSlotsCatalogueScreensAndDialogs) {
  Start();
  TForm1& form = Main();
  for (int i : {0, 1, 250, 500}) EXPECT_EQ(form.Slots().State(i), "kong");
  EXPECT_EQ(form.OO1.size(), 501u);
  EXPECT_EQ(form.IO1.size(), 501u);
  EXPECT_EQ(form.bsSkinSlider1_down_UP, "UP");
  EXPECT_EQ(form.lvFiles.Count(), 0);
  EXPECT_TRUE(form.bsSkinPanel5.Visible());

  // The category menu at its first item and that category's formats, the first one selected.
  EXPECT_EQ(form.bsSkinImagesMenu1.Count(), 27);
  EXPECT_EQ(form.bsSkinImagesMenu1.ItemIndex(), 0);
  EXPECT_EQ(form.bsSkinImagesMenu1.Items()[0].Caption, "MOV视频");
  EXPECT_EQ(form.bsSkinImagesMenu1.Items()[0].ImageIndex, 10);
  EXPECT_EQ(form.bsSkinMenuSpeedButton2.ShownCaption(), "MOV视频");
  ASSERT_EQ(form.bsSkinOfficeComboBox1.ItemCount(), 4);
  EXPECT_EQ(form.bsSkinOfficeComboBox1.ItemIndex(), 0);
  EXPECT_EQ(form.bsSkinOfficeComboBox1.ShownText(), "MOV - 标准MOV视频格式(*.mov)");
  EXPECT_EQ(form.bsSkinOfficeComboBox1.Items()[1].ImageIndex, 1);

  // The screens: "Panel6" first and selected, then the window's direct windowed children in tab order.
  ASSERT_GT(form.cboScreens.ItemCount(), 1);
  EXPECT_EQ(form.cboScreens.Item(0), "Panel6");
  EXPECT_EQ(form.cboScreens.ItemIndex(), 0);
  EXPECT_EQ(form.cboScreens.Text(), "Panel6");
  std::vector<std::string> expected = {"Panel6"};
  for (TControl* child : form.TabList()) expected.push_back(child->Name());
  EXPECT_EQ(form.cboScreens.Items(), expected);
  EXPECT_NE(std::find(expected.begin(), expected.end(), "bsSkinPanel3"), expected.end());

  EXPECT_EQ(form.SavePictureDialog1.Filter, "Bitmaps (*.bmp)|*.bmp|JPEG Image File |*.jpg;*.jpeg");
  EXPECT_EQ(form.SavePictureDialog1.DefaultExt, "bmp");
  EXPECT_TRUE(form.SavePictureDialog1.OverwritePrompt);
  // The dialog is asked with its options: overwrite prompt, path must exist, resizable.
  Dialogs.AnswerSavePicture("/shots/frame.JPG");
  ASSERT_TRUE(form.SavePictureDialog1.Execute());
  ASSERT_FALSE(Dialogs.Shown().empty());
  const gui::TShownDialog& save = Dialogs.Shown().back();
  EXPECT_TRUE(save.OverwritePrompt);
  EXPECT_TRUE(save.PathMustExist);
  EXPECT_TRUE(save.Resizable);
  EXPECT_EQ(save.DefaultExt, "bmp");
  EXPECT_TRUE(form.SavePictureDialog1.ExtensionDifferent);
  Dialogs.ClearLog();
  EXPECT_TRUE(form.chkOpenPaused.Checked());
  EXPECT_TRUE(form.chkThreadMode.Checked());
}

TEST_F(StartTest, OpenDialogsOfferFourFilters) {
  Start();
  for (TOpenDialog* dialog : {&Main().OpenDialog1, &Main().OpenDialog2}) {
    EXPECT_EQ(dialog->Title, "打开文件");
    std::vector<TFileFilter> filters = ParseFileFilter(dialog->Filter);
    ASSERT_EQ(filters.size(), 4u);
    EXPECT_EQ(filters[0].Description, "所有文件格式 (*.*)");
    EXPECT_EQ(filters[0].Patterns, (std::vector<std::string>{"*.*"}));
    EXPECT_EQ(filters[1].Description, "支持的视频/音频文件格式");
    EXPECT_EQ(filters[1].Patterns.size(), 27u + 29u);  // the two texts of the entry together
    EXPECT_EQ(filters[1].Patterns[26], "*.SWF");
    EXPECT_EQ(filters[1].Patterns[27], "*.FLAC");
    EXPECT_EQ(filters[1].Patterns.back(), "*.qt");
    EXPECT_EQ(filters[2].Description, "支持的视频文件格式");
    EXPECT_EQ(filters[3].Description, "支持的音频文件格式");
    EXPECT_EQ(filters[3].Patterns.back(), "*.AC3");
    EXPECT_EQ(dialog->FilterIndex, 1);
  }
  EXPECT_FALSE(Main().OpenDialog1.AllowMultiSelect);
  EXPECT_TRUE(Main().OpenDialog2.AllowMultiSelect);

  // The dialog shows them, all files first.
  Dialogs.AnswerOpenFiles({"/media/clip.avi"});
  ASSERT_TRUE(Main().OpenDialog1.Execute());
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(Dialogs.Shown()[0].Filters.size(), 4u);
  EXPECT_EQ(Dialogs.Shown()[0].FilterIndex, 1);
}

TEST_F(StartTest, ControlsSitWhereTheLayoutPutsThem) {
  Start();
  struct Place {
    const char* Name;
    int Left, Top, Width, Height;
    const TControl* Parent;
  };
  const TControl* window = &Main();
  const TControl* player = &Main().bsSkinPanel3;
  // Sizes fixed by the window's design; places inside the 868 x 515 client area, those of the player
  // group's controls inside the group (the screen Panel6 is the window's own child, over the group).
  const Place places[] = {
      {"bsSkinMainMenuBar1", 0, 0, 868, 22, window},    {"bsSkinToolBar2", 0, 22, 868, 89, window},
      {"bsSkinPanel1", 6, 115, 575, 227, window},       {"bsSkinPanel5", 6, 115, 575, 227, window},
      {"bsSkinPanel3", 586, 121, 271, 227, window},     {"Panel6", 595, 149, 251, 136, window},
      {"bsSkinPageControl1", 6, 346, 575, 112, window}, {"bsSkinPanel7", 586, 352, 272, 108, window},
      {"bsSkinStatusBar1", 0, 480, 868, 35, window},    {"bsSkinSlider1", 7, 164, 256, 26, player},
      {"bsSkinLinkImage1", 15, 192, 32, 29, player},    {"bsSkinLinkImage2", 53, 192, 28, 27, player},
      {"bsSkinLinkImage3", 91, 192, 28, 27, player},    {"bsSkinLinkImage4", 139, 190, 30, 27, player},
      {"bsSkinLinkImage7", 140, 190, 27, 29, player},   {"bsSkinLinkImage5", 189, 190, 28, 29, player},
      {"bsSkinLinkImage6", 229, 190, 26, 29, player},
  };
  for (const Place& place : places) {
    auto* control = dynamic_cast<TControl*>(Main().FindComponent(place.Name));
    ASSERT_NE(control, nullptr) << place.Name;
    EXPECT_EQ(control->Parent(), place.Parent) << place.Name;
    EXPECT_EQ(control->Left(), place.Left) << place.Name;
    EXPECT_EQ(control->Top(), place.Top) << place.Name;
    EXPECT_EQ(control->Width(), place.Width) << place.Name;
    EXPECT_EQ(control->Height(), place.Height) << place.Name;
  }
  for (const char* name : {"bsSkinSpeedButton1", "bsSkinSpeedButton2", "bsSkinSpeedButton3", "bsSkinSpeedButton4",
                           "bsSkinSpeedButton5"}) {
    auto* button = dynamic_cast<TControl*>(Main().FindComponent(name));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Width(), 65);
    EXPECT_EQ(button->Height(), 25);
    EXPECT_LE(button->Top() + button->Height(), Main().bsSkinPanel1.Height());
  }
  // The empty-list picture lies on top of the list panel, the screen on top of the player group.
  auto& children = Main().Controls();
  auto at = [&](const TControl* AControl) { return std::find(children.begin(), children.end(), AControl) - children.begin(); };
  EXPECT_GT(at(&Main().bsSkinPanel5), at(&Main().bsSkinPanel1));
  EXPECT_GT(at(&Main().Panel6), at(&Main().bsSkinPanel3));
  // Both sound images start visible at one place, the mute image on top.
  const auto& group = Main().bsSkinPanel3.Controls();
  auto inGroup = [&](const TControl* AControl) { return std::find(group.begin(), group.end(), AControl) - group.begin(); };
  EXPECT_TRUE(Main().bsSkinLinkImage4.Visible());
  EXPECT_TRUE(Main().bsSkinLinkImage7.Visible());
  EXPECT_GT(inGroup(&Main().bsSkinLinkImage4), inGroup(&Main().bsSkinLinkImage7));
  // The hidden command buttons, the player's settings, the log and the player's skinned buttons lie
  // outside the client area, the player's panels where the design puts them.
  for (TControl* panel : {static_cast<TControl*>(&Main().pnlCommands), static_cast<TControl*>(&Main().pnlEngine),
                          static_cast<TControl*>(&Main().Panel5), static_cast<TControl*>(&Main().Panel7)})
    EXPECT_GE(panel->Left(), Main().ClientWidth()) << panel->Name();
  EXPECT_EQ((TPoint{Main().Panel5.Left(), Main().Panel5.Top()}), (TPoint{1226, 483}));
  EXPECT_EQ((TPoint{Main().Panel7.Left(), Main().Panel7.Top()}), (TPoint{1256, 467}));
  EXPECT_EQ(Main().mmoLog.Parent(), &Main().Panel5);
  // The tab captions, the menu and the command groups' starting states.
  std::vector<std::string> tabs;
  for (int i = 0; i < Main().bsSkinPageControl1.PageCount(); ++i) tabs.push_back(Main().bsSkinPageControl1.Page(i)->Caption());
  EXPECT_EQ(tabs, (std::vector<std::string>{"输出格式", "视频参数", "音频参数", "输出目录", "转换设置", "其他设置"}));
  std::vector<std::string> menus;
  for (TMenuItem* item : Main().MainMenu1.Items().Items()) menus.push_back(item->Caption() + (item->Visible() ? "" : "(hidden)"));
  EXPECT_EQ(menus, (std::vector<std::string>{"文件", "编辑", "动作", "功能(hidden)", "帮助"}));
  EXPECT_TRUE(Main().Item111.Enabled());
  EXPECT_FALSE(Main().N13.Enabled());
  EXPECT_FALSE(Main().N7.Enabled());
  EXPECT_EQ(Main().N15.ShortCut(), "F1");
  EXPECT_FALSE(Main().bsSkinButton2.Enabled());
  EXPECT_FALSE(Main().bsSkinButton12.Visible());
  EXPECT_FALSE(Main().bsSkinButton19.Visible());
  EXPECT_EQ(Main().bsSkinComboBox5.Text(), "打开输出文件夹");
  EXPECT_EQ(Main().bsSkinComboBox6.Text(), "自动重命名");
  EXPECT_EQ(Main().bsSkinComboBox7.ItemCount(), 19);
  EXPECT_EQ(Main().bsSkinComboBox8.Text(), "正常优先级");
  EXPECT_TRUE(Main().Video_OutPut_Folder_Edit.ReadOnly());
}

TEST_F(StartTest, TheLoggerWritesThreadLevelAndMessageIntoTheLog) {
  Start();
  Main().FFLogger->Log(nullptr, llError, "Load library avcodec error");
  ASSERT_EQ(Main().mmoLog.LineCount(), 1);
  EXPECT_EQ(Main().mmoLog.Lines()[0], "#" + std::to_string(platform::CurrentThreadId()) + ".3: Load library avcodec error");
  EXPECT_EQ(DefaultLogger(), Main().FFLogger);
}

TEST_F(StartTest, ClosingDetachesTheLoggerAndEndsTheApplication) {
  Start();
  Main().Show();
  bool terminated = false;
  Application().SetTerminateHook([&] { terminated = true; });
  Main().N4.Click();  // "退出"
  EXPECT_TRUE(terminated);
  EXPECT_FALSE(Main().Visible());
  Main().FFLogger->Log(nullptr, llError, "after closing");
  EXPECT_EQ(Main().mmoLog.LineCount(), 0);
}

TEST_F(StartTest, TheListHoldsAtMostOneRowPerSlot) {
  Start();
  for (int i = 0; i < kSlotCount; ++i) ASSERT_NE(Main().AddFileRow("/media/clip" + std::to_string(i) + ".avi"), nullptr);
  EXPECT_TRUE(Dialogs.Messages().empty());
  EXPECT_EQ(Main().AddFileRow("/media/one-more.avi"), nullptr);
  EXPECT_EQ(Main().lvFiles.Count(), kSlotCount);
  ASSERT_EQ(Dialogs.Messages().size(), 1u);
  EXPECT_EQ(Dialogs.Messages()[0].Title, "提示");
  EXPECT_EQ(Dialogs.Messages()[0].Text, TForm1::ListFullText());
  EXPECT_FALSE(Main().CheckRowRoom(1));
  EXPECT_TRUE(Main().CheckRowRoom(0));
}

TEST_F(StartTest, ResetOfTheCurrentOutputSettingsAndTheDormantCopy) {
  Start();
  TForm1& form = Main();
  EXPECT_EQ(form.VideoSettings.Video_VideoBitrate, 0);  // before the first reset: zeros
  form.VideoSettings.Video_AddFileName = "/media/clip.avi";
  form.VideoSettings.Video_VideoCodec = "mpeg4";
  form.VideoSettings.Video_DisableVideo = true;
  form.All_Trant_Number = 1100;
  form.Button6.Click();
  EXPECT_EQ(form.VideoSettings.Video_AddFileName, "/media/clip.avi");
  EXPECT_EQ(form.All_Trant_Number, 1100);
  EXPECT_EQ(form.VideoSettings.Video_VideoCodec, "");
  EXPECT_EQ(form.VideoSettings.Video_AudioVolume, "256");
  EXPECT_EQ(form.VideoSettings.Video_VideoBitrate, -1);
  EXPECT_EQ(form.VideoSettings.Video_AudioBitrate, -1);
  EXPECT_EQ(form.VideoSettings.Video_TimeStart, -1);
  EXPECT_FALSE(form.VideoSettings.Video_DisableVideo);

  form.AOO.AudioVolume = 77;
  form.VideoSettings.Video_VideoCodec = "libx264";
  form.Button7.Click();
  EXPECT_EQ(form.AOO.VideoCodec, "libx264");
  EXPECT_EQ(form.AOO.VideoPreset, "libx264-default");
  EXPECT_EQ(form.AOO.AudioVolume, 77);
}

}  // namespace
