// The main window's chrome: help and web-site commands through the shell, and the status text that
// follows the pointer.
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "app/FileRows.h"
#include "tests/app/AppTestSupport.h"

namespace {

using namespace app_test;
using namespace gui;

class ChromeTest : public TAppTest {
protected:
  std::string N15ShortCut() { return Main().N15.ShortCut(); }
};

TEST_F(ChromeTest, HelpAndWebSiteGoToTheShell) {
  Start();
  Main().N15.Click();
  Main().N19.Click();
  Main().bsSkinButton24.Click();
  EXPECT_EQ(Shell.Opened, (std::vector<std::string>{ProgramFolder() + "help.html", TForm1::WebSiteAddress(),
                                                    TForm1::WebSiteAddress()}));
  EXPECT_EQ(N15ShortCut(), "F1");
  EXPECT_TRUE(Dialogs.Messages().empty());
}

// A shell whose opener cannot be started (no xdg-open installed).
class TNoOpenerShell : public TRecordingShell {
public:
  bool OpenDocument(const std::string& ATarget) override {
    TRecordingShell::OpenDocument(ATarget);
    return false;
  }
};

// Every command that hands something to the desktop's opener says so in a box "提示" when the opener
// cannot be started, instead of doing nothing.
TEST_F(ChromeTest, EachOpenCommandSaysSoWhenTheOpenerIsMissing) {
  TNoOpenerShell shell;
  Context = std::make_unique<TProgramContext>(TProgramPaths::Make(ProgramFolder(), Home()), shell);
  Windows = StartProgram(*Context, View);
  TForm1& form = Main();
  struct Case {
    const char* Command;
    std::function<void()> Click;
  } cases[] = {
      {"help", [&] { form.N15.Click(); }},
      {"web site (menu)", [&] { form.N19.Click(); }},
      {"web site (tool bar)", [&] { form.bsSkinButton24.Click(); }},
      {"output folder", [&] { form.bsSkinButton6.Click(); }},
      {"snapshot folder", [&] { form.MenuItem1.Click(); }},
      {"after the batch", [&] { form.Button20.Click(); }},
  };
  for (const Case& c : cases) {
    Dialogs.ClearLog();
    shell.Opened.clear();
    c.Click();
    ASSERT_EQ(shell.Opened.size(), 1u) << c.Command;
    ASSERT_EQ(Dialogs.Messages().size(), 1u) << c.Command;
    EXPECT_EQ(Dialogs.Messages()[0].Title, "提示") << c.Command;
    EXPECT_EQ(Dialogs.Messages()[0].Text, TProgramContext::OpenerMissingText(shell.Opened[0])) << c.Command;
  }
  EXPECT_NE(TProgramContext::OpenerMissingText("x").find("xdg-open"), std::string::npos);
}

#ifdef TARSIMO_PROGRAM_DIR
// The help document the build puts beside the program: Chinese HTML about this program's commands.
TEST_F(ChromeTest, TheHelpDocumentIsBesideTheBuiltProgram) {
  const std::filesystem::path help = std::filesystem::path(TARSIMO_PROGRAM_DIR) / kHelpFileName;
  EXPECT_EQ(TProgramPaths::Make(TARSIMO_PROGRAM_DIR, Home()).HelpFileName(), help.string());
  std::ifstream in(help, std::ios::binary);
  ASSERT_TRUE(in) << help;
  std::stringstream text;
  text << in.rdbuf();
  const std::string html = text.str();
  EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
  for (const char* topic : {"添加文件", "输出格式", "开始转换", "同时转换的文件数", "暂停", "停止", "视频预览", "快照",
                            "软件皮肤", "option.ini"})
    EXPECT_NE(html.find(topic), std::string::npos) << topic;
}
#endif

TEST_F(ChromeTest, StatusTextFollowsThePointer) {
  Start();
  TForm1& form = Main();
  form.bsSkinButton10.SetEnabled(true);
  form.bsSkinButton10.UserMouseMove({}, 3, 3);
  EXPECT_EQ(form.bsSkinStatusPanel1.Caption(), "停止全部视频的转换");
  form.bsSkinLinkImage5.UserMouseMove({}, 1, 1);
  EXPECT_EQ(form.bsSkinStatusPanel1.Caption(), "捕捉视频快照");
  // Onto the list: the text goes, the completion text of a batch too.
  form.bsSkinStatusPanel1.SetCaption(TForm1::BatchDoneText());
  form.lvFiles.UserMouseMove({}, 5, 5);
  EXPECT_EQ(form.bsSkinStatusPanel1.Caption(), "");
  form.bsSkinSpeedButton4.UserMouseMove({}, 1, 1);
  EXPECT_EQ(form.bsSkinStatusPanel1.Caption(), "视频列表上移");
  form.bsSkinTabSheet3.UserMouseLeave();
  EXPECT_EQ(form.bsSkinStatusPanel1.Caption(), "");
}

// Each of the player's link images shows the picture of its "pointer over" image while the pointer moves
// over it, its "pressed" image while a button is down (also when the pointer moves with the left button
// held), and its "pointer gone" image after the pointer leaves; its hint is the short name.
TEST_F(ChromeTest, LinkImagesShowTheirThreePictures) {
  Start();
  TForm1& form = Main();
  struct Case {
    TLinkImage* Image;
    TLinkImage* Over;
    TLinkImage* Pressed;
    TLinkImage* Left;
    const char* Hint;
    const char* Status;
  };
  const Case cases[] = {
      {&form.bsSkinLinkImage1, &form.bsSkinLinkImage8, &form.bsSkinLinkImage10, &form.bsSkinLinkImage9, "播放", "播放"},
      {&form.bsSkinLinkImage2, &form.bsSkinLinkImage11, &form.bsSkinLinkImage13, &form.bsSkinLinkImage12, "暂停", "暂停"},
      {&form.bsSkinLinkImage3, &form.bsSkinLinkImage14, &form.bsSkinLinkImage16, &form.bsSkinLinkImage15, "停止", "停止"},
      {&form.bsSkinLinkImage4, &form.bsSkinLinkImage17, &form.bsSkinLinkImage19, &form.bsSkinLinkImage18, "静音", "静音"},
      {&form.bsSkinLinkImage5, &form.bsSkinLinkImage20, &form.bsSkinLinkImage22, &form.bsSkinLinkImage21, "快照",
       "捕捉视频快照"},
      {&form.bsSkinLinkImage6, &form.bsSkinLinkImage23, &form.bsSkinLinkImage25, &form.bsSkinLinkImage24, "设置",
       "视频快照设置"},
      {&form.bsSkinLinkImage7, &form.bsSkinLinkImage26, &form.bsSkinLinkImage28, &form.bsSkinLinkImage27, "静音",
       "取消声音"},
  };
  std::set<std::string> pictures;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Image->Name());
    EXPECT_EQ(c.Image->Hint(), c.Hint);
    // Three different pictures, the image starting with its "pointer gone" one.
    EXPECT_EQ(c.Image->Picture(), c.Left->Picture());
    pictures.insert({c.Over->Picture(), c.Pressed->Picture(), c.Left->Picture()});
    // The pictures' images lie outside the client area.
    EXPECT_GE(c.Over->Parent()->Left(), form.ClientWidth());

    form.bsSkinStatusPanel1.SetCaption("");
    c.Image->UserMouseMove({}, 2, 2);
    EXPECT_EQ(c.Image->Picture(), c.Over->Picture());
    EXPECT_EQ(form.bsSkinStatusPanel1.Caption(), c.Status);
    c.Image->UserMouseDown(mbRight, ssRight, 2, 2);
    EXPECT_EQ(c.Image->Picture(), c.Pressed->Picture());
    c.Image->UserMouseMove(ssLeft, 3, 3);  // dragged with the button held: still pressed
    EXPECT_EQ(c.Image->Picture(), c.Pressed->Picture());
    c.Image->UserMouseLeave();
    EXPECT_EQ(c.Image->Picture(), c.Left->Picture());
  }
  EXPECT_EQ(pictures.size(), 21u);

  // The settings image pressed with the left button also opens the snapshot pop-up, and shows pressed.
  const int popups = form.bsSkinPopupMenu2.PopupCount();
  form.bsSkinLinkImage6.UserMouseDown(mbLeft, ssLeft, 2, 2);
  EXPECT_EQ(form.bsSkinPopupMenu2.PopupCount(), popups + 1);
  EXPECT_EQ(form.bsSkinLinkImage6.Picture(), form.bsSkinLinkImage25.Picture());
}

// The skinned snapshot buttons beside the link images 5 and 6 lie off-screen with the link images' hints.
// The settings button opens the snapshot pop-up at the pointer when pressed with the left button (the
// pop-up is also its context menu) and its click brings the type marks in line with "option.ini"; the
// snapshot button's click takes a snapshot, which without a picture still settles folder and type.
TEST_F(ChromeTest, SnapshotButtonsBesideTheLinkImages) {
  Start();
  TForm1& form = Main();
  EXPECT_EQ(form.bsSkinButton22.Hint(), form.bsSkinLinkImage5.Hint());
  EXPECT_EQ(form.bsSkinButton22.Hint(), "快照");
  EXPECT_EQ(form.bsSkinButton23.Hint(), form.bsSkinLinkImage6.Hint());
  EXPECT_EQ(form.bsSkinButton23.Hint(), "设置");
  for (const TButton* button : {&form.bsSkinButton22, &form.bsSkinButton23}) {
    EXPECT_GE(button->Parent()->Left(), form.ClientWidth()) << button->Name();
    EXPECT_TRUE(button->Visible());
  }
  EXPECT_EQ(form.bsSkinButton23.PopupMenu(), &form.bsSkinPopupMenu2);
  EXPECT_EQ(form.bsSkinButton22.PopupMenu(), nullptr);

  Application().SetCursorPos({321, 234});
  const int popups = form.bsSkinPopupMenu2.PopupCount();
  form.bsSkinButton23.UserMouseDown(mbLeft, ssLeft, 3, 3);
  EXPECT_EQ(form.bsSkinPopupMenu2.PopupCount(), popups + 1);
  EXPECT_EQ(form.bsSkinPopupMenu2.PopupPoint().X, 321);
  EXPECT_EQ(form.bsSkinPopupMenu2.PopupPoint().Y, 234);
  for (TMouseButton other : {mbRight, mbMiddle}) form.bsSkinButton23.UserMouseDown(other, 0, 3, 3);
  EXPECT_EQ(form.bsSkinPopupMenu2.PopupCount(), popups + 1);

  WriteIni("[SnapShot]\nPicture=GIF\n");
  form.bsSkinButton23.Click();
  EXPECT_TRUE(form.GIF1.Checked());
  EXPECT_FALSE(form.BMP1.Checked());
  EXPECT_EQ(ReadIni("SnapShot", "Dir"), "<missing>");  // the settings command leaves the folder alone

  form.bsSkinButton22.Click();  // no file open: nothing to save
  const std::string folder = Home() + "/Tarsimo视频软件/快照";
  EXPECT_EQ(ReadIni("SnapShot", "Dir"), folder);
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  EXPECT_TRUE(Dialogs.Messages().empty());
}

}  // namespace
