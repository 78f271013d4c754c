// The dialog components against the scripted dialog service.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/model/Dialogs.h"
#include "gui/model/Form.h"
#include "gui/model/ScriptedDialogService.h"
#include "gui/model/Skins.h"

namespace {

using namespace gui;

// The open-file filter of the main window: five texts, of which the second and third form one entry.
const std::string kOpenFilter =
    std::string("所有文件格式 (*.*)|*.*|") +
    "支持的视频/音频文件格式|*.AVI;*.ASF;*.asx;*.WMV;*.AVS;*.FLV;*.MKV;*.MOV;*.3GP;*.MP4;*.MPG;*.MPEG;*.DAT;*.OGM;*.VOB;*"
    ".RM;*.RMVB;*.TS;*.TP;*.IFO;*.NSV;*.MP3;*.AAC;*.WAV;*.WMA;*.CDA;*.SWF;" +
    "*.FLAC;*.M4A;*.MID;*.MKA;*.MP2;*.MPA;*.MPC;*.APE;*.OFR;*.OGG;*.RA;*.WV;*.TTA;*.AC3;*.DTS;*.DV;*.m4v;*.3g2;*.mkv;*.dv;"
    "*.yuv;*.h261;*.h264;*.mjpeg;*.dif;*.m4v;*.3gpp;*.3gp2;*.qt|" +
    "支持的视频文件格式|*.AVI;*.ASF;*.asx;*.WMV;*.AVS;*.FLV;*.MKV;*.MOV;*.3GP;*.MP4;*.MPG;*.MPEG;*.DAT;*.OGM;*.VOB;*.RM;*."
    "RMVB;*.TS;*.TP;*.IFO;*.NSV;*.SWF;*.WV;*.TTA;*.AC3;*.DTS;*.DV;*.m4v;*.3g2;*.mkv;*.dv;*.yuv;*.h261;*.h264;*.mjpeg;*."
    "dif;*.m4v;*.3gpp;*.3gp2;*.qt|" +
    "支持的音频文件格式|*.MP3;*.AAC;*.WAV;*.WMA;*.CDA;*.FLAC;*.M4A;*.MID;*.MKA;*.MP2;*.MPA;*.MPC;*.APE;*.OFR;*.OGG;*.RA;*"
    ".WV;*.TTA;*.AC3|";

// Fixture that replaces real dialogs with scripted ones. A test queues answers on FFake, runs
// dialog components or message boxes, then checks what they stored and what Shown() or Messages()
// recorded of each request. Answers are used in the order they were queued, so the script must
// match the order of the Execute calls. Application is shared by the whole process, which is why
// every test here starts by resetting it.
class DialogServiceTest : public ::testing::Test {
protected:
  // Runs after the member initializers, so the reset done by FFresh cannot wipe this title.
  // MessageBoxes expects it on warning and exception boxes.
  void SetUp() override { Application().SetTitle("TarsimoMOV视频转换器"); }

  // The comma expression runs Reset during member initialization and then yields true. Members
  // initialize in declaration order, so this one must stay first: the reset has to come before the
  // scripted service is put in place.
  bool FFresh = (Application().Reset(), true);
  TScriptedDialogService FFake;
  // Holds a reference to FFake, so it must be declared after it. Destruction runs in reverse
  // order, and the scope ends while the service still exists.
  TScopedDialogService FScope{FFake};
};

TEST_F(DialogServiceTest, FilterTextBecomesFourEntries) {
  // The text alternates description and patterns between bars. The bar at its very end does not
  // start a fifth entry.
  std::vector<TFileFilter> filters = ParseFileFilter(kOpenFilter);
  ASSERT_EQ(filters.size(), 4u);
  EXPECT_EQ(filters[0], (TFileFilter{"所有文件格式 (*.*)", {"*.*"}}));
  EXPECT_EQ(filters[1].Description, "支持的视频/音频文件格式");
  // Patterns are kept as written, repeats included: *.MKV and *.mkv both count, and *.m4v counts
  // twice.
  EXPECT_EQ(filters[1].Patterns.size(), 56u);
  // Indexes 26 and 27 straddle the place where two string literals are joined, so a pattern lost
  // or merged there would show.
  EXPECT_EQ(filters[1].Patterns[26], "*.SWF");
  EXPECT_EQ(filters[1].Patterns[27], "*.FLAC");
  EXPECT_EQ(filters[3].Patterns.back(), "*.AC3");
  EXPECT_EQ(ParseFileFilter("Bitmaps (*.bmp)|*.bmp|JPEG Image File |*.jpg;*.jpeg").size(), 2u);
  EXPECT_TRUE(ParseFileFilter("").empty());
}

TEST_F(DialogServiceTest, OpenDialogTakesTheScriptedFiles) {
  TOpenDialog several(nullptr, "OpenDialog2");
  several.Title = "打开文件";
  several.Filter = kOpenFilter;
  several.AllowMultiSelect = true;
  // The 2 is the filter index the scripted user leaves selected; it ends up in FilterIndex.
  FFake.AnswerOpenFiles({"/v/a.avi", "/v/b.avi", "/v/c.avi"}, 2);
  FFake.AnswerCancel(TDialogKind::OpenFiles);
  ASSERT_TRUE(several.Execute());
  EXPECT_EQ(several.Files, (std::vector<std::string>{"/v/a.avi", "/v/b.avi", "/v/c.avi"}));
  EXPECT_EQ(several.FileName, "/v/a.avi");
  EXPECT_EQ(several.FilterIndex, 2);
  // A cancelled dialog leaves the last choice alone.
  EXPECT_FALSE(several.Execute());
  EXPECT_EQ(several.FileName, "/v/a.avi");

  ASSERT_EQ(FFake.Shown().size(), 2u);
  const TShownDialog& shown = FFake.Shown()[0];
  EXPECT_EQ(shown.Kind, TDialogKind::OpenFiles);
  EXPECT_EQ(shown.Title, "打开文件");
  EXPECT_TRUE(shown.MultiSelect);
  EXPECT_EQ(shown.Filters.size(), 4u);
  // A request is recorded with the dialog's state before its answer is applied. The first one
  // shows the starting index 1, and the second shows the 2 that the first answer left behind.
  EXPECT_EQ(shown.FilterIndex, 1);
  EXPECT_EQ(FFake.Shown()[1].FilterIndex, 2);

  // A single-file dialog keeps one file even when given more.
  TOpenDialog one(nullptr, "OpenDialog1");
  FFake.AnswerOpenFiles({"/v/x.mp4", "/v/y.mp4"});
  ASSERT_TRUE(one.Execute());
  EXPECT_EQ(one.Files, (std::vector<std::string>{"/v/x.mp4"}));
}

TEST_F(DialogServiceTest, FolderDialogKeepsItsFolderUnlessConfirmed) {
  TSelectDirectoryDialog dialog(nullptr, "bsSkinSelectDirectoryDialog2");
  dialog.Title = "选择输出目录";
  // Three answers for three Execute calls: cancel while no folder is set, confirm one, then cancel
  // again with a folder to preserve.
  FFake.AnswerCancel(TDialogKind::SelectFolder);
  FFake.AnswerFolder("/home/u/out");
  FFake.AnswerCancel(TDialogKind::SelectFolder);
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.Directory, "");
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.Directory, "/home/u/out");
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.Directory, "/home/u/out");
  EXPECT_EQ(FFake.Shown()[2].Folder, "/home/u/out");  // it opens where it was
  EXPECT_EQ(FFake.Shown()[2].Title, "选择输出目录");
}

TEST_F(DialogServiceTest, SkinChooserSetsTheSkinOnlyWhenConfirmed) {
  TSkinData skin(nullptr, "bsSkinData1");
  TSelectSkinDialog chooser(nullptr, "bsSelectSkinDialog1");
  chooser.SkinData = &skin;
  FFake.AnswerSkin(4);
  FFake.AnswerCancel(TDialogKind::ChooseSkin);
  FFake.AnswerSkin(42);  // no such skin
  EXPECT_TRUE(chooser.Execute());
  EXPECT_EQ(skin.SkinIndex(), 4);
  EXPECT_FALSE(chooser.Execute());
  // This run gets the answer 42. An index outside the skin list counts as not confirmed, so the
  // skin stays at 4.
  EXPECT_FALSE(chooser.Execute());
  EXPECT_EQ(skin.SkinIndex(), 4);
  EXPECT_EQ(FFake.Shown()[0].Title, "Select skin");
  // The skin current when the chooser opened: 1 is the starting skin, and 4 is the result of the
  // first run.
  EXPECT_EQ(FFake.Shown()[0].CurrentSkin, 1);
  EXPECT_EQ(FFake.Shown()[1].CurrentSkin, 4);
  EXPECT_EQ(FFake.Shown()[0].SkinNames.size(), 11u);
}

TEST_F(DialogServiceTest, SavePictureDialog) {
  TSavePictureDialog dialog(nullptr, "SavePictureDialog1");
  dialog.Filter = "Bitmaps (*.bmp)|*.bmp|JPEG Image File |*.jpg;*.jpeg";
  dialog.DefaultExt = "bmp";
  FFake.AnswerSavePicture("/pics/x.PNG", 2);
  ASSERT_TRUE(dialog.Execute());
  // The extension keeps its upper case, and DefaultExt is not appended to a name that already has
  // one.
  EXPECT_EQ(dialog.FileName, "/pics/x.PNG");
  EXPECT_EQ(dialog.FilterIndex, 2);
  EXPECT_EQ(FFake.Shown()[0].DefaultExt, "bmp");
  EXPECT_FALSE(dialog.Execute());  // nothing scripted: cancelled
}

TEST_F(DialogServiceTest, MessageBoxes) {
  FFake.AnswerMessage(mrOk);
  InfoBox("请先选择您需要删除的项目！");
  FFake.AnswerMessage(mrNo);
  EXPECT_FALSE(YesNoBox("?"));
  EXPECT_FALSE(YesNoBox("unscripted Yes/No answers No"));
  WarningBox("conversion failed");
  Application().ShowException(std::runtime_error("bad value"));

  std::vector<TShownDialog> messages = FFake.Messages();
  // Boxes are recorded even when no answer was queued. Indexes 0 to 4 are the info box, the two
  // Yes/No boxes, the warning and the exception.
  ASSERT_EQ(messages.size(), 5u);
  EXPECT_EQ(messages[0].Title, "提示");
  EXPECT_EQ(messages[0].Text, "请先选择您需要删除的项目！");
  EXPECT_EQ(messages[0].Icon, TMsgIcon::Information);
  EXPECT_EQ(messages[0].Buttons, TMsgButtons::Ok);
  EXPECT_EQ(messages[1].Buttons, TMsgButtons::YesNo);
  EXPECT_EQ(messages[3].Title, "TarsimoMOV视频转换器");
  EXPECT_EQ(messages[3].Icon, TMsgIcon::Warning);
  EXPECT_EQ(messages[4].Title, "TarsimoMOV视频转换器");
  EXPECT_EQ(messages[4].Icon, TMsgIcon::Error);
  EXPECT_EQ(messages[4].Text, "bad value");
}

TEST_F(DialogServiceTest, AnswersForAnotherKindStopTheTest) {
  // The queued answer is for a folder dialog, but an open-file dialog is shown next. The mismatch
  // raises an exception instead of being treated as a cancel.
  FFake.AnswerFolder("/x");
  TOpenDialog dialog(nullptr, "OpenDialog1");
  try {
    dialog.Execute();
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Scripted dialogs: shown: open files dialog; next answer: select folder dialog");
  }
  // The answer that did not fit stays in the queue.
  EXPECT_EQ(FFake.PendingAnswers(), 1u);
}

// A plain TEST without the fixture, so no scripted service is installed. The reset clears
// application state an earlier test may have left.
TEST(DialogServiceWithoutScript, NoServiceCancelsEverything) {
  Application().Reset();
  TOpenDialog dialog(nullptr, "OpenDialog1");
  EXPECT_FALSE(dialog.Execute());
  EXPECT_FALSE(YesNoBox("?"));
  InfoBox("nothing is shown");
}

}  // namespace
