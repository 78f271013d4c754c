// The main window's chrome: help and web-site commands through the shell, and the status text that
// follows the pointer.
#include <filesystem>
#include <fstream>
#include <functional>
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

}  // namespace
