// The main window's chrome: help and web-site commands through the shell, and the status text that
// follows the pointer.
#include "app/FileRows.h"
#include "tests/app/AppTestSupport.h"

namespace {

using namespace app_test;
using namespace gui;

class ChromeTest : public TAppTest {};

TEST_F(ChromeTest, HelpAndWebSiteGoToTheShell) {
  Start();
  Main().N15.Click();
  Main().N19.Click();
  Main().bsSkinButton24.Click();
  EXPECT_EQ(Shell.Opened, (std::vector<std::string>{ProgramFolder() + "help.chm", TForm1::WebSiteAddress(),
                                                    TForm1::WebSiteAddress()}));
}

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

}  // namespace
