// "option.ini" against the window's state: what each stored value gives, what is written back, and the
// output folder and skin commands.
#include <filesystem>
#include <fstream>

#include "app/SnapshotSettings.h"
#include "tests/app/AppTestSupport.h"

namespace {

using namespace app_test;
using namespace gui;

class SettingsTest : public TAppTest {};

// Whatever the file holds, the window starts, and the file ends with valid values.
TEST_F(SettingsTest, StoredOutputFolderAndSkinTable) {
  testing_support::TempDir elsewhere("tarsimo-out");
  const std::string existing = elsewhere.Path().string();
  const std::string notYet = existing + "/新的/输出";
  // A folder that cannot be made: its parent is a file.
  std::ofstream(elsewhere.File("plain-file")) << "x";
  const std::string impossible = elsewhere.File("plain-file") + "/out";

  struct Case {
    const char* Name;
    std::string Ini;           // file contents; "<none>" for no file
    std::string Folder;        // expected output folder (empty: the default)
    std::string StoredFolder;  // expected "OutPath" afterwards (empty: the default)
    int Skin;
    std::string StoredSkin;
  };
  // Control bytes, bytes that are no UTF-8, broken section heads, empty keys.
  static const char kGarbled[] = "\x01\xff\xfe[[[\n\x80\x81=\xc3\x28\n=\n[OutPath\n";
  const std::string garbled(kGarbled, sizeof kGarbled - 1);
  const std::vector<Case> cases = {
      {"no file", "<none>", "", "", 0, "0"},
      {"empty file", "", "", "", 0, "0"},
      {"garbled file", garbled, "", "", 0, "0"},
      {"Error values", "[OutPath]\nOutPath=Error\n[Skin]\nSetSkin=Error\n", "", "", 0, "0"},
      {"empty values", "[OutPath]\nOutPath=\n[Skin]\nSetSkin=\n", "", "", 0, "0"},
      {"existing folder, skin 5", "[OutPath]\nOutPath=" + existing + "\n[Skin]\nSetSkin=5\n", existing, existing, 5, "5"},
      {"folder made on start", "[outpath]\noutpath=" + notYet + "\n[Skin]\nSetSkin=10\n", notYet, notYet, 10, "10"},
      {"folder that cannot be made", "[OutPath]\nOutPath=" + impossible + "\n[Skin]\nSetSkin=2\n", "", "", 2, "2"},
      {"relative folder", "[OutPath]\nOutPath=C:\\Tarsimo视频软件\\输出\n[Skin]\nSetSkin=0\n", "", "", 0, "0"},
      {"skin not a number", "[OutPath]\nOutPath=" + existing + "\n[Skin]\nSetSkin=blue\n", existing, existing, 0, "0"},
      {"skin out of range", "[OutPath]\nOutPath=" + existing + "\n[Skin]\nSetSkin=11\n", existing, existing, 0, "0"},
      {"skin negative", "[OutPath]\nOutPath=" + existing + "\n[Skin]\nSetSkin=-1\n", existing, existing, 0, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove(IniFileName());
    if (c.Ini != "<none>") WriteIni(c.Ini);
    Start();
    const std::string folder = c.Folder.empty() ? DefaultOutput() : c.Folder;
    EXPECT_EQ(Main().FileOutPutPath, folder);
    EXPECT_EQ(Main().Video_OutPut_Folder_Edit.Text(), folder);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(ReadIni("OutPath", "OutPath"), c.StoredFolder.empty() ? DefaultOutput() : c.StoredFolder);
    EXPECT_EQ(Main().bsSkinData1.SkinIndex(), c.Skin);
    EXPECT_EQ(ReadIni("Skin", "SetSkin"), c.StoredSkin);
    // The rest of the creation ran.
    EXPECT_EQ(Main().bsSkinOfficeComboBox1.ItemCount(), 4);
    EXPECT_EQ(Main().cboScreens.Text(), "Panel6");
    EXPECT_TRUE(Dialogs.Messages().empty());
    Windows.reset();
  }
}

TEST_F(SettingsTest, StoredOptionsTable) {
  struct Case {
    std::string Options;  // lines of the section "Options"
    std::string Threads;  // the thread combo's text
    const char* AfterDone;
    const char* Overwrite;
    const char* Priority;
    bool Preview;
    // Expected values afterwards: Thread_Count, After_Done, Show_Preview, Thread_Priority, Overwrite_File.
    std::vector<std::string> Stored;
  };
  const std::vector<Case> cases = {
      {"", "1", "bsSkinCheckRadioBox1", "bsSkinCheckRadioBox6", "bsSkinCheckRadioBox12", false, {"0", "0", "0", "3", "1"}},
      {"Thread_Count=1\nAfter_Done=1\nShow_Preview=1\nThread_Priority=0\nOverwrite_File=0\n", "1", "bsSkinCheckRadioBox2",
       "bsSkinCheckRadioBox3", "bsSkinCheckRadioBox9", true, {"1", "1", "1", "0", "0"}},
      {"Thread_Count=5\nAfter_Done=2\nShow_Preview=0\nThread_Priority=1\nOverwrite_File=1\n", "5", "bsSkinCheckRadioBox4",
       "bsSkinCheckRadioBox6", "bsSkinCheckRadioBox10", false, {"5", "2", "0", "1", "1"}},
      {"Thread_Count=19\nAfter_Done=3\nThread_Priority=2\n", "19", "bsSkinCheckRadioBox5", "bsSkinCheckRadioBox6",
       "bsSkinCheckRadioBox11", false, {"19", "3", "0", "2", "1"}},
      {"Thread_Count=Error\nAfter_Done=Error\nShow_Preview=Error\nThread_Priority=Error\nOverwrite_File=Error\n", "1",
       "bsSkinCheckRadioBox1", "bsSkinCheckRadioBox6", "bsSkinCheckRadioBox12", false, {"0", "0", "0", "3", "1"}},
      {"Thread_Count=25\nAfter_Done=7\nShow_Preview=yes\nThread_Priority=4\nOverwrite_File=2\n", "1",
       "bsSkinCheckRadioBox1", "bsSkinCheckRadioBox6", "bsSkinCheckRadioBox12", false, {"0", "0", "0", "3", "1"}},
      {"Thread_Count=0\n", "1", "bsSkinCheckRadioBox1", "bsSkinCheckRadioBox6", "bsSkinCheckRadioBox12", false,
       {"0", "0", "0", "3", "1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Options);
    WriteIni("[OutPath]\nOutPath=" + DefaultOutput() + "\n[Options]\n" + c.Options);
    Start();
    TForm5& options = *Windows->Form5;
    EXPECT_EQ(options.bsSkinComboBox2.Text(), c.Threads);
    for (const char* name : {c.AfterDone, c.Overwrite, c.Priority}) {
      auto* radio = dynamic_cast<TRadioButton*>(options.FindComponent(name));
      ASSERT_NE(radio, nullptr) << name;
      EXPECT_TRUE(radio->Checked()) << name;
    }
    EXPECT_EQ(options.bsSkinCheckRadioBox8.Checked(), c.Preview);
    EXPECT_EQ(Main().Quellin->Preview(), c.Preview);  // the stored preview reaches the converter at start
    EXPECT_EQ(Main().bsSkinCheckRadioBox8.Checked(), c.Preview);  // and shows in the main window's box
    EXPECT_TRUE(options.bsSkinCheckRadioBox7.Checked());
    EXPECT_FALSE(options.bsSkinCheckRadioBox7.Visible());
    const char* keys[] = {"Thread_Count", "After_Done", "Show_Preview", "Thread_Priority", "Overwrite_File"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ReadIni("Options", keys[i]), c.Stored[static_cast<std::size_t>(i)]) << keys[i];
    Windows.reset();
  }
}

TEST_F(SettingsTest, AFailedWriteIsReportedOnceAndTheWindowStillStarts) {
  // A program folder that does not exist: nothing can be written beside the program.
  const std::string missing = ProgramFolder() + "gone/";
  Start(missing);
  ASSERT_EQ(Dialogs.Messages().size(), 1u);
  EXPECT_EQ(Dialogs.Messages()[0].Title, "提示");
  EXPECT_EQ(Dialogs.Messages()[0].Icon, TMsgIcon::Warning);
  EXPECT_NE(Dialogs.Messages()[0].Text.find("Unable to write to " + missing + "option.ini"), std::string::npos);
  // Defaults in memory, the whole creation done.
  EXPECT_EQ(Main().FileOutPutPath, DefaultOutput());
  EXPECT_TRUE(std::filesystem::is_directory(DefaultOutput()));
  EXPECT_EQ(Main().bsSkinData1.SkinIndex(), 1);  // no file: the designed skin stays
  EXPECT_EQ(Main().bsSkinOfficeComboBox1.ItemCount(), 4);
  EXPECT_EQ(Main().cboScreens.Text(), "Panel6");
  EXPECT_EQ(Main().bsSkinSlider1_down_UP, "UP");
  EXPECT_EQ(Windows->Form5->bsSkinComboBox2.Text(), "1");
  EXPECT_TRUE(Windows->Form5->bsSkinCheckRadioBox12.Checked());
  EXPECT_TRUE(Context->OptionFile().WriteFailed());

  // Later failures stay silent; the choice is kept in memory.
  testing_support::TempDir other("tarsimo-out");
  Dialogs.AnswerFolder(other.Path().string());
  Main().bsSkinButton5.Click();
  EXPECT_EQ(Main().FileOutPutPath, other.Path().string());
  EXPECT_EQ(Dialogs.Messages().size(), 1u);
}

TEST_F(SettingsTest, ChoosingTheOutputFolder) {
  Start();
  testing_support::TempDir first("tarsimo-out");
  Dialogs.AnswerFolder(first.Path().string());
  Main().bsSkinButton5.Click();
  EXPECT_EQ(Main().FileOutPutPath, first.Path().string());
  EXPECT_EQ(Main().Video_OutPut_Folder_Edit.Text(), first.Path().string());
  EXPECT_EQ(ReadIni("OutPath", "OutPath"), first.Path().string());
  EXPECT_TRUE(Main().lvFiles.Focused());
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(Dialogs.Shown()[0].Title, "选择输出目录");
  EXPECT_EQ(Dialogs.Shown()[0].Folder, DefaultOutput());  // opens at the current folder

  // Cancel changes nothing, even after an earlier choice.
  Dialogs.AnswerCancel(TDialogKind::SelectFolder);
  Main().bsSkinButton5.Click();
  EXPECT_EQ(Main().FileOutPutPath, first.Path().string());
  EXPECT_EQ(ReadIni("OutPath", "OutPath"), first.Path().string());

  // A folder that does not exist is not taken.
  Dialogs.AnswerFolder(first.Path().string() + "/missing");
  Main().bsSkinButton5.Click();
  EXPECT_EQ(Main().FileOutPutPath, first.Path().string());

  // "打开" hands the shown folder to the desktop.
  Main().bsSkinButton6.Click();
  EXPECT_EQ(Shell.Opened, (std::vector<std::string>{first.Path().string()}));
  // A click on the folder edit gives the list the focus.
  Main().bsSkinButton5.SetFocus();
  Main().Video_OutPut_Folder_Edit.UserClick();
  EXPECT_TRUE(Main().lvFiles.Focused());
}

// The output folder and the snapshot folder commands share one folder dialog, whose folder changes
// only when the user confirms: a cancelled output folder dialog leaves it as it was, so a cancelled
// snapshot folder dialog then stores no folder the user never confirmed there.
TEST_F(SettingsTest, ACancelledOutputFolderDialogLeavesTheSharedDialogsFolder) {
  Start();
  testing_support::TempDir shots("tarsimo-shots");
  // Nothing confirmed yet: both cancelled, nothing stored, the snapshot dialog opens at no folder.
  Dialogs.AnswerCancel(TDialogKind::SelectFolder);
  Main().bsSkinButton5.Click();
  Dialogs.AnswerCancel(TDialogKind::SelectFolder);
  Main().MenuItem2.Click();
  EXPECT_EQ(ReadIni("SnapShot", "Dir"), "<missing>");
  EXPECT_EQ(Main().FileOutPutPath, DefaultOutput());
  ASSERT_EQ(Dialogs.Shown().size(), 2u);
  EXPECT_EQ(Dialogs.Shown()[0].Folder, DefaultOutput());  // the output command opens at the output folder
  EXPECT_EQ(Dialogs.Shown()[1].Folder, "");

  // A folder confirmed for the snapshots stays the dialog's folder through a cancelled output dialog.
  Dialogs.AnswerFolder(shots.Path().string());
  Main().MenuItem2.Click();
  EXPECT_EQ(ReadIni("SnapShot", "Dir"), shots.Path().string());
  Dialogs.AnswerCancel(TDialogKind::SelectFolder);
  Main().bsSkinButton5.Click();
  Dialogs.AnswerCancel(TDialogKind::SelectFolder);
  Main().MenuItem2.Click();
  EXPECT_EQ(ReadIni("SnapShot", "Dir"), shots.Path().string());
  EXPECT_EQ(Dialogs.Shown().back().Folder, shots.Path().string());
  EXPECT_EQ(ReadIni("OutPath", "OutPath"), DefaultOutput());
}

TEST_F(SettingsTest, StoringTheOutputFolderNeedsAnExistingFolder) {
  Start();
  Main().FileOutPutPath = Home() + "/no-such-folder";
  Main().Button16.Click();
  EXPECT_EQ(ReadIni("OutPath", "OutPath"), DefaultOutput());
  Main().FileOutPutPath = Home();
  Main().Button16.Click();
  EXPECT_EQ(ReadIni("OutPath", "OutPath"), Home());
}

TEST_F(SettingsTest, TheSkinChooserStoresTheSkin) {
  Start();
  Dialogs.AnswerSkin(3);
  Main().bsSkinButton9.Click();
  EXPECT_EQ(Main().bsSkinData1.SkinIndex(), 3);
  EXPECT_EQ(ReadIni("Skin", "SetSkin"), "3");
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(Dialogs.Shown()[0].Title, "Select skin");
  EXPECT_EQ(Dialogs.Shown()[0].CurrentSkin, 0);
  EXPECT_EQ(Dialogs.Shown()[0].SkinNames.size(), 11u);

  // Cancelled: the skin stays, and it is written all the same.
  WriteIni("[Skin]\nSetSkin=9\n");
  Dialogs.AnswerCancel(TDialogKind::ChooseSkin);
  Main().N23.Click();
  EXPECT_EQ(Main().bsSkinData1.SkinIndex(), 3);
  EXPECT_EQ(ReadIni("Skin", "SetSkin"), "3");
}

}  // namespace

namespace {

using namespace app_test;

class SnapshotSettingsTest : public TAppTest {};

TEST_F(SnapshotSettingsTest, FolderAndPictureTypeWithTheirDefaults) {
  TProgramContext& context = MakeContext();
  const std::string defaultFolder = Home() + "/Tarsimo视频软件/快照";
  struct Case {
    std::string Ini;
    std::string Folder;   // empty: the default
    std::string Picture;
  };
  testing_support::TempDir elsewhere("tarsimo-shots");
  const std::vector<Case> cases = {
      {"", "", "BMP"},
      {"[SnapShot]\nDir=Error\nPicture=Error\n", "", "BMP"},
      {"[SnapShot]\nDir=\nPicture=TIFF\n", "", "BMP"},
      {"[SnapShot]\nDir=" + elsewhere.Path().string() + "/a/b\nPicture=PNG\n", elsewhere.Path().string() + "/a/b", "PNG"},
      {"[SnapShot]\nDir=relative/shots\nPicture=jpg\n", "", "BMP"},  // the texts are upper case
      {"[SnapShot]\nPicture=GIF\n", "", "GIF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Ini);
    WriteIni(c.Ini);
    const std::string folder = c.Folder.empty() ? defaultFolder : c.Folder;
    EXPECT_EQ(ReadSnapshotFolder(context), folder);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(ReadIni("SnapShot", "Dir"), folder);
    EXPECT_EQ(ReadSnapshotPicture(context), c.Picture);
    EXPECT_EQ(ReadIni("SnapShot", "Picture"), c.Picture);
  }
  WriteSnapshotPicture(context, "JPG");
  EXPECT_EQ(ReadIni("SnapShot", "Picture"), "JPG");
  WriteSnapshotPicture(context, "webp");
  EXPECT_EQ(ReadIni("SnapShot", "Picture"), "BMP");
  WriteSnapshotFolder(context, elsewhere.Path().string());
  EXPECT_EQ(ReadSnapshotFolder(context), elsewhere.Path().string());
}

}  // namespace
