// Output names that would destroy a file: a row's output that is an input of the list (its own or
// another row's, by any name or link), and two rows writing one file. Under "直接覆盖" as under
// "自动重命名" the add and a format change give such a row another name, a rename to such a name is
// refused, and Start refuses a list that holds one; an existing file that is no input is still
// overwritten when the user chose so. Under "自动重命名" no existing file is written over: a rename onto
// one, or a file that appears before Start or while the batch runs, gives the next free name. A rename
// never names a folder, nor a file longer than the file system takes, and the next free name never
// grows past that. A format gives the extension its caption shows, however the row was made. Each
// batch is a real one, and every input is read back afterwards.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

#include "app/FileRows.h"
#include "catalogue/FormatCatalogue.h"
#include "platform/MainThread.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/MediaGenerator.h"

namespace {

using namespace app_test;
using namespace gui;
using G = TForm1::TCommandGroup;
namespace fs = std::filesystem;

std::string FileText(const std::string& APath) {
  std::ifstream in(APath, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class OutputNamesTest : public TBatchWindowTest {
protected:
  // The output folder chosen with "浏览".
  void UseOutputFolder(const std::string& AFolder) {
    Dialogs.AnswerFolder(AFolder);
    Main().bsSkinButton5.Click();
    ASSERT_EQ(Main().FileOutPutPath, AFolder);
  }
  void Overwrite() { Main().bsSkinComboBox6.SetItemIndex(0); }  // "输出文件存在时：直接覆盖"
  void Add(const std::vector<std::string>& AFiles) {
    Dialogs.AnswerOpenFiles(AFiles);
    if (AFiles.size() == 1) Main().btnAdd.Click();
    else Main().Button8.Click();
  }
  // Renames row ARow as the user does: the rename box, a name typed, the box left.
  void Rename(int ARow, const std::string& AName) {
    Main().lvFiles.SetItemIndex(ARow);
    Main().bsSkinSpeedButton5.Click();
    Main().edt.SetText(AName);
    Main().edtExit(&Main().edt);
  }
  std::string Name(int ARow) { return Cell(ARow, file_row::siOutputName); }
  // Start is refused with the message naming the rows given (input captions), and nothing runs.
  void ExpectStartRefused(const std::vector<int>& ARows) {
    Dialogs.ClearLog();
    Main().bsSkinButton2.Click();
    ASSERT_EQ(Dialogs.Messages().size(), 1u);
    const std::string text = Dialogs.Messages()[0].Text;
    EXPECT_EQ(text.rfind(TForm1::OutputConflictsText(), 0), 0u) << text;
    for (int r = 0; r < Main().lvFiles.Count(); ++r) {
      const bool named = std::find(ARows.begin(), ARows.end(), r) != ARows.end();
      EXPECT_EQ(text.find(" → " + OutputOf(r)) != std::string::npos, named) << "row " << r << ": " << text;
    }
    EXPECT_FALSE(Main().Quellin->Working());
    EXPECT_TRUE(Main().GroupEnabled(G::Start));
    EXPECT_FALSE(Main().GroupEnabled(G::Stop));
    Dialogs.ClearLog();
  }
  // A batch of the rows that shows no message.
  void RunBatch() {
    ASSERT_NO_FATAL_FAILURE(TBatchWindowTest::RunBatch());
    for (const auto& message : Dialogs.Messages()) ADD_FAILURE() << message.Text;
  }
  // The output of row ARow is a whole conversion of AInput.
  void ExpectConversionOf(int ARow, const std::string& AInput) {
    EXPECT_EQ(Cell(ARow, file_row::siProgress), "100%") << ARow;
    const testing_support::ProbeResult in = testing_support::ProbeFile(AInput, false);
    const testing_support::ProbeResult out = testing_support::ProbeFile(OutputOf(ARow), false);
    ASSERT_TRUE(out.Ok) << OutputOf(ARow) << ": " << out.Error;
    EXPECT_NEAR(out.Duration, in.Duration, 0.15) << OutputOf(ARow);
  }
};

// "直接覆盖" with the inputs in the output folder: the add, a format change, a rename and a link never make
// an output of an input; a link made afterwards is caught at Start.
TEST_F(OutputNamesTest, AFileIsNeverConvertedOntoItself) {
  testing_support::ClipSpec mov = testing_support::Mp4Mpeg4Clip();
  mov.Format = "mov";
  const std::string inMov = testing_support::MakeClipOrFail(Media, "in.mov", mov);
  const std::string inAvi = Clip("in.avi");
  const std::string aAvi = Clip("a.avi");
  ASSERT_FALSE(inMov.empty() || inAvi.empty() || aAvi.empty());
  const std::string folder = Media.Path().string();
  fs::create_directory_symlink(folder, folder + "/linked");
  std::map<std::string, std::string> inputs;
  for (const std::string& file : {inMov, inAvi, aAvi}) inputs[file] = FileText(file);
  Start();
  ASSERT_NO_FATAL_FAILURE(UseOutputFolder(folder));
  Overwrite();

  // The add: in.mov under MOV would be in.mov itself; in.avi would be row 0's input.
  ASSERT_NO_FATAL_FAILURE(ChoosePresetForNewFiles(Main(), 1100));
  Add({inMov});
  EXPECT_EQ(Name(0), "in_1.mov");
  ASSERT_NO_FATAL_FAILURE(ChoosePresetForNewFiles(Main(), 1100));
  Add({inAvi});
  EXPECT_EQ(Name(1), "in_2.mov");

  // A format change: a.mov, then AVI would make it a.avi, the row's own input.
  ASSERT_NO_FATAL_FAILURE(ChoosePresetForNewFiles(Main(), 1100));
  Add({aAvi});
  EXPECT_EQ(Name(2), "a.mov");
  ASSERT_EQ(Main().lvFiles.ItemIndex(), 2);
  Main().bsSkinImagesMenu1.UserPick(catalogue::MenuIndexOfCategoryId(0));  // AVI, format 0
  EXPECT_EQ(Name(2), "a_1.avi");

  // A rename to an input's name: refused, the name stays.
  for (const char* name : {"a", "in"}) {
    SCOPED_TRACE(name);
    Dialogs.ClearLog();
    Rename(2, name);
    ASSERT_EQ(Dialogs.Messages().size(), 1u);
    EXPECT_EQ(Dialogs.Messages()[0].Text, TForm1::OutputIsInputText());
    EXPECT_EQ(Name(2), "a_1.avi");
    EXPECT_FALSE(Main().edt.Visible());
  }

  // The output folder through a link to the input's folder.
  ASSERT_NO_FATAL_FAILURE(UseOutputFolder(folder + "/linked"));
  ASSERT_NO_FATAL_FAILURE(ChoosePresetForNewFiles(Main(), 1100));
  Add({inMov});
  EXPECT_EQ(Name(3), "in_3.mov");

  // A link made after the add, under row 3's name, to an input: Start refuses.
  fs::create_symlink(inMov, folder + "/in_3.mov");
  ASSERT_NO_FATAL_FAILURE(ExpectStartRefused({3}));
  Main().lvFiles.SetItemIndex(3);
  Main().btnRemove.Click();
  ASSERT_EQ(Main().lvFiles.Count(), 3);

  ASSERT_NO_FATAL_FAILURE(RunBatch());
  for (const auto& [file, text] : inputs) EXPECT_TRUE(FileText(file) == text) << file << " was written over";
  ExpectConversionOf(0, inMov);
  ExpectConversionOf(1, inAvi);
  ExpectConversionOf(2, aAvi);
}

// "直接覆盖" with two inputs of one name (clip.mp4, clip.mkv): the add and a format change give the rows two
// names, a rename to the other row's name is refused, and two names of one file (a link) are caught at
// Start. An existing file that no row needs is written over, as the user chose.
TEST_F(OutputNamesTest, TwoRowsNeverWriteOneFile) {
  testing_support::ClipSpec mp4 = testing_support::Mp4Mpeg4Clip();
  mp4.Duration = 1.0;
  testing_support::ClipSpec mkv = testing_support::MkvClip();
  mkv.Duration = 2.0;
  const std::string clipMp4 = testing_support::MakeClipOrFail(Media, "clip.mp4", mp4);
  const std::string clipMkv = testing_support::MakeClipOrFail(Media, "clip.mkv", mkv);
  ASSERT_FALSE(clipMp4.empty() || clipMkv.empty());
  Start();
  const std::string out = Main().FileOutPutPath;
  std::ofstream(out + "/clip.avi") << "an earlier output";
  std::ofstream(out + "/clip.mp4") << "an earlier output";
  Overwrite();

  ASSERT_NO_FATAL_FAILURE(ChoosePresetForNewFiles(Main(), 100));
  Add({clipMp4, clipMkv});  // rows: clip.mkv, clip.mp4
  ASSERT_EQ(Main().lvFiles.Count(), 2);
  EXPECT_EQ(Name(0), "clip.avi");
  EXPECT_EQ(Name(1), "clip_1.avi");

  Dialogs.ClearLog();
  Rename(1, "clip");
  ASSERT_EQ(Dialogs.Messages().size(), 1u);
  EXPECT_EQ(Dialogs.Messages()[0].Text, TForm1::OutputNameUsedText());
  EXPECT_EQ(Name(1), "clip_1.avi");

  // Row 1 to MP4 and renamed clip.mp4 (free: no row uses it); then row 0 to MP4 too.
  Main().lvFiles.SetItemIndex(1);
  Main().bsSkinImagesMenu1.UserPick(catalogue::MenuIndexOfCategoryId(2));  // MP4, format 0
  EXPECT_EQ(Name(1), "clip_1.mp4");
  Dialogs.ClearLog();
  Rename(1, "clip");
  EXPECT_TRUE(Dialogs.Messages().empty());
  EXPECT_EQ(Name(1), "clip.mp4");
  Main().lvFiles.SetItemIndex(0);
  Main().bsSkinImagesMenu1.UserPick(catalogue::MenuIndexOfCategoryId(2));
  EXPECT_EQ(Name(0), "clip_1.mp4");

  // clip_1.mp4 made a link to clip.mp4: two rows would write one file.
  fs::create_symlink(out + "/clip.mp4", out + "/clip_1.mp4");
  ASSERT_NO_FATAL_FAILURE(ExpectStartRefused({1}));
  fs::remove(out + "/clip_1.mp4");

  ASSERT_NO_FATAL_FAILURE(RunBatch());
  ExpectConversionOf(0, clipMkv);
  ExpectConversionOf(1, clipMp4);
}

// "自动重命名": a rename onto a file that no row writes gets the next free name; a rename with a folder part
// is refused under either choice; a file that appears under a row's output name before Start makes the
// row take the next free name at Start. Afterwards every file that was there holds what it held.
TEST_F(OutputNamesTest, UnderAutoRenameNoExistingFileIsWrittenOver) {
  const std::string a = Clip("A.avi"), b = Clip("B.avi"), c = Clip("C.avi");
  ASSERT_FALSE(a.empty() || b.empty() || c.empty());
  Start();
  Main().bsSkinComboBox6.SetItemIndex(1);  // "自动重命名"
  const std::string out = Main().FileOutPutPath;
  const std::string victim = fs::path(out).parent_path().string() + "/victim";
  fs::create_directories(victim);
  std::map<std::string, std::string> kept = {{out + "/keep.mov", "an earlier output"},
                                             {victim + "/in.mov", "a file outside the output folder"}};
  for (const auto& [file, text] : kept) std::ofstream(file) << text;

  ASSERT_NO_FATAL_FAILURE(ChoosePresetForNewFiles(Main(), 1100));  // MOV
  Add({a, b, c});  // rows: C, B, A
  ASSERT_EQ(Main().lvFiles.Count(), 3);
  EXPECT_EQ(Name(0), "C.mov");

  Dialogs.ClearLog();
  Rename(0, "keep");
  EXPECT_TRUE(Dialogs.Messages().empty());
  EXPECT_EQ(Name(0), "keep_1.mov");

  for (int policy : {1, 0}) {
    for (const std::string& name : std::vector<std::string>{"../victim/in", victim + "/in", "sub/B"}) {
      SCOPED_TRACE(name + (policy == 1 ? " under 自动重命名" : " under 直接覆盖"));
      Main().bsSkinComboBox6.SetItemIndex(policy);
      Dialogs.ClearLog();
      Rename(1, name);
      ASSERT_EQ(Dialogs.Messages().size(), 1u);
      EXPECT_EQ(Dialogs.Messages()[0].Text, TForm1::OutputNameHasFolderText());
      EXPECT_EQ(Name(1), "B.mov");
      EXPECT_FALSE(Main().edt.Visible());
    }
  }
  Main().bsSkinComboBox6.SetItemIndex(1);

  // Row 2's output appears after the add.
  kept[out + "/A.mov"] = "a file that appeared";
  std::ofstream(out + "/A.mov") << kept[out + "/A.mov"];
  ASSERT_NO_FATAL_FAILURE(RunBatch());
  EXPECT_EQ(Name(2), "A_1.mov");
  for (const auto& [file, text] : kept) EXPECT_TRUE(FileText(file) == text) << file << " was written over";
  ExpectConversionOf(0, c);
  ExpectConversionOf(1, b);
  ExpectConversionOf(2, a);
}

// Formats whose preset writes another extension than the caption shows: a row gets the caption's
// extension whether its file was added alone, added with others or switched to the format; the batch
// writes that container. (2009 is left out: FFmpeg has no encoder for its msmpeg4v1 video, so no file
// is added under it.)
TEST_F(OutputNamesTest, AFormatGivesTheExtensionItsCaptionShowsHoweverTheRowWasMade) {
  struct TFormat {
    int Code;
    const char* Ext;
  };
  // The rows of the last one are converted.
  const TFormat formats[] = {{1602, ".avi"}, {2001, ".mpg"}, {2006, ".wmv"},
                             {3200, ".mp4"}, {3400, ".mp4"}, {2102, ".mp4"}};
  const std::string x = Clip("x.avi", 0.5), y = Clip("y.avi", 0.5);
  ASSERT_FALSE(x.empty() || y.empty());
  Start();
  for (const TFormat& format : formats) {
    SCOPED_TRACE(format.Code);
    ASSERT_EQ(catalogue::OutputExtensionOfCaption(catalogue::FindFormat(format.Code)->Caption), format.Ext);
    Main().btnClear.Click();
    ASSERT_NO_FATAL_FAILURE(ChoosePresetForNewFiles(Main(), format.Code));
    Add({x});
    Add({x, y});
    ASSERT_NO_FATAL_FAILURE(ChoosePresetForNewFiles(Main(), 100));
    Add({y});
    ASSERT_NO_FATAL_FAILURE(ChoosePreset(Main(), format.Code));  // the row the add left selected
    ASSERT_EQ(Main().lvFiles.Count(), 4);
    for (int r = 0; r < 4; ++r) EXPECT_EQ(fs::path(Name(r)).extension().string(), format.Ext) << Name(r);
  }

  ASSERT_NO_FATAL_FAILURE(RunBatch());
  for (int r = 0; r < 4; ++r) {
    const testing_support::ProbeResult probed = testing_support::ProbeFile(OutputOf(r), false);
    ASSERT_TRUE(probed.Ok) << OutputOf(r) << ": " << probed.Error;
    EXPECT_EQ(probed.FormatName, "mov,mp4,m4a,3gp,3g2,mj2") << OutputOf(r);
  }
}

// One file at a time, rows long2 then long1: while long2 converts, something appears under long1's
// output name (the test's progress handler makes it in long2's conversion thread, so it is there before
// long1's task starts): a file, or a link to a file that does not exist outside the output folder.
// Under "自动重命名" long1's task creates a new file under the next free name, shown in its row and
// logged, and leaves what appeared as it was; under "直接覆盖" the file is written over, as chosen.
TEST_F(OutputNamesTest, AFileThatAppearsDuringTheBatchIsWrittenOverOnlyWhenChosen) {
  const std::string long1 = Clip("long1.avi"), long2 = Clip("long2.avi");
  ASSERT_FALSE(long1.empty() || long2.empty());
  Start();
  const std::string victim = Home() + "/victim";
  fs::create_directories(victim);
  const struct {
    const char* Name;
    int Policy;  // bsSkinComboBox6: 0 "直接覆盖", 1 "自动重命名"
    bool Link;
    const char* Written;  // the name row 1 ends with
  } cases[] = {{"a file under 自动重命名", 1, false, "long1_1.avi"},
               {"a dangling link under 自动重命名", 1, true, "long1_1.avi"},
               {"a file under 直接覆盖", 0, false, "long1.avi"}};
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string out = Home() + "/out8-" + std::to_string(++round);
    fs::create_directories(out);
    ASSERT_NO_FATAL_FAILURE(UseOutputFolder(out));
    Main().btnClear.Click();
    Main().mmoLog.ClearLines();
    Main().bsSkinComboBox6.SetItemIndex(c.Policy);
    ASSERT_NO_FATAL_FAILURE(ChoosePresetForNewFiles(Main(), 100));  // AVI
    Add({long1, long2});  // rows: long2, long1
    ASSERT_EQ(Main().lvFiles.Count(), 2);
    ASSERT_EQ(Name(1), "long1.avi");

    const std::string appeared = out + "/long1.avi";
    const std::string target = victim + "/target" + std::to_string(round) + ".avi";
    const std::string text = "a file that appeared during the batch";
    // The handlers own what they use: the window's converter, which calls them, outlives this scope.
    auto made = std::make_shared<std::atomic<bool>>(false);
    Main().Quellin->SetTriggerEventInMainThread(false);
    Main().Quellin->SetOnProgress([made, link = c.Link, target, appeared, text](TCustomFFmpegVCL*, PProgressInfo AInfo) {
      if (AInfo->TaskIndex != 0 || made->exchange(true)) return;
      if (link)
        fs::create_symlink(target, appeared);
      else
        std::ofstream(appeared, std::ios::binary) << text;
    });
    // The window's own handler of the rename stays on the main thread, as in the program.
    Main().Quellin->SetOnOutputRenamed([this](TCustomFFmpegVCL* ASender, const TOutputRenamedInfo& AInfo) {
      platform::CallInMainThread([&] { Main().QuellinOutputRenamed(ASender, AInfo); });
    });
    Main().bsSkinComboBox5.SetItemIndex(2);  // nothing after the batch
    Main().bsSkinComboBox7.SetItemIndex(0);  // one file at a time
    ASSERT_EQ(Main().StartThreadCount(), 1);
    Dialogs.ClearLog();
    Main().bsSkinButton2.Click();
    ASSERT_TRUE(WaitForRunEnd());
    Main().Quellin->SetOnProgress(nullptr);
    Main().Quellin->SetOnOutputRenamed(nullptr);
    for (const auto& message : Dialogs.Messages()) ADD_FAILURE() << message.Text;
    ASSERT_TRUE(*made);

    EXPECT_EQ(Name(1), c.Written);
    ExpectConversionOf(0, long2);
    ExpectConversionOf(1, long1);
    if (c.Policy == 1) {
      EXPECT_TRUE(LogHas("***Output exists: long1.avi -> long1_1.avi"));
      if (c.Link) {
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(appeared)));
        EXPECT_FALSE(fs::exists(fs::symlink_status(target))) << "written through the link";
      } else {
        EXPECT_TRUE(FileText(appeared) == text) << "written over";
      }
    } else {
      EXPECT_FALSE(LogHas("***Output exists:"));
      EXPECT_FALSE(fs::exists(out + "/long1_1.avi"));
    }
  }
}

// A rename box open when the batch starts: the start finishes the rename first, however it came (the
// button takes the focus from the box in the window, the menu and its keys do not), so the file written
// has the name typed and the row names that file. The box goes with the start: a name typed and left
// while the batch runs renames no row of the batch.
TEST_F(OutputNamesTest, ARenameOpenWhenTheBatchStartsNamesTheFileWritten) {
  const std::string a = Clip("a.avi"), b = Clip("b.avi");
  ASSERT_FALSE(a.empty() || b.empty());
  Start();
  const struct {
    const char* Name;
    std::function<void()> StartBatch;
    const char* Typed;
  } ways[] = {{"the menu 动作 > 开始转换", [&] { Main().N7.UserClick(); }, "renamedX"},
              {"the button 开始转换", [&] { Main().bsSkinButton2.UserClick(); }, "renamedY"}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.Name);
    Main().btnClear.Click();
    ASSERT_NO_FATAL_FAILURE(ChoosePresetForNewFiles(Main(), 100));  // AVI
    Add({a, b});
    ASSERT_EQ(Main().lvFiles.Count(), 2);
    const int row = Main().lvFiles.Item(0).Caption() == b ? 0 : 1;
    ASSERT_EQ(Main().lvFiles.Item(row).Caption(), b);
    const std::string written = OutputOf(row);
    ASSERT_FALSE(fs::exists(written));
    Main().lvFiles.UserSelect(row);
    Main().lvFiles.UserDblClick();
    ASSERT_TRUE(Main().edt.Visible());
    ASSERT_EQ(Main().edt.Text(), "b");
    Main().edt.UserSetText(way.Typed);

    Main().bsSkinComboBox5.SetItemIndex(2);  // nothing after the batch
    Main().bsSkinComboBox7.SetItemIndex(0);  // one file at a time
    Dialogs.ClearLog();
    way.StartBatch();
    ASSERT_TRUE(Main().GroupEnabled(G::Stop));
    EXPECT_FALSE(Main().edt.Visible());
    EXPECT_EQ(Name(row), way.Typed + std::string(".avi"));
    // While the batch runs the user types into where the box was and clicks beside the rows.
    Main().UserFocusControl(&Main().edt);
    Main().edt.UserSetText("late");
    Main().UserFocusControl(&Main().lvFiles);
    ASSERT_TRUE(WaitForRunEnd());
    for (const auto& message : Dialogs.Messages()) ADD_FAILURE() << message.Text;

    EXPECT_EQ(Name(row), way.Typed + std::string(".avi"));
    ExpectConversionOf(row, b);
    ExpectConversionOf(1 - row, a);
    EXPECT_FALSE(fs::exists(written)) << "written under the name the box replaced";
    EXPECT_FALSE(fs::exists(Main().FileOutPutPath + "/late.avi"));
  }
}

// Names the file system cannot take (255 bytes here, the extension included): a rename to a longer
// name is refused with a message and the name stays, a name that just fits is taken; and a file whose
// name has the longest length, converted twice, gets a second name that fits, its stem losing whole
// characters for the number.
TEST_F(OutputNamesTest, NoOutputNameIsLongerThanTheFileSystemTakes) {
  Start();
  const std::string out = Main().FileOutPutPath;
  if (::pathconf(out.c_str(), _PC_NAME_MAX) != 255) GTEST_SKIP() << "the output folder does not take 255 bytes";
  std::string chinese;
  for (int i = 0; i < 83; ++i) chinese += "名";     // 249 bytes
  const std::string stem = "ab" + chinese;         // 251 bytes: with ".avi" the longest name
  const std::string clip = Clip(stem + ".avi");
  ASSERT_FALSE(clip.empty());

  ASSERT_NO_FATAL_FAILURE(ChoosePresetForNewFiles(Main(), 100));  // AVI
  Add({clip});
  ASSERT_EQ(Main().lvFiles.Count(), 1);
  ASSERT_EQ(Name(0), stem + ".avi");
  for (const std::string& tooLong : {std::string(252, 'x'), chinese + "名", stem + "c"}) {
    SCOPED_TRACE(tooLong.size());
    Dialogs.ClearLog();
    Rename(0, tooLong);
    ASSERT_EQ(Dialogs.Messages().size(), 1u);
    EXPECT_EQ(Dialogs.Messages()[0].Text, TForm1::OutputNameTooLongText(255));
    EXPECT_EQ(Dialogs.Messages()[0].Title, "提示");
    EXPECT_EQ(Name(0), stem + ".avi");
    EXPECT_FALSE(Main().edt.Visible());
  }
  Dialogs.ClearLog();
  Rename(0, std::string(251, 'x'));
  EXPECT_TRUE(Dialogs.Messages().empty());
  EXPECT_EQ(Name(0), std::string(251, 'x') + ".avi");
  Rename(0, stem);
  EXPECT_EQ(Name(0), stem + ".avi");

  // Converted twice: the second time the name is taken, and "_1" takes the place of the last character.
  for (const std::string& expected : {stem + ".avi", "ab" + chinese.substr(0, 246) + "_1.avi"}) {
    SCOPED_TRACE(expected.size());
    Main().btnClear.Click();
    ASSERT_NO_FATAL_FAILURE(ChoosePresetForNewFiles(Main(), 100));
    Add({clip});
    ASSERT_EQ(Main().lvFiles.Count(), 1);
    EXPECT_EQ(Name(0), expected);
    ASSERT_NO_FATAL_FAILURE(RunBatch());
    ExpectConversionOf(0, clip);
  }
}

// Inputs whose names have the longest length the file system takes and a shorter extension than the
// output's ("….ts" under MOV): the add gives each row a name that fits, its stem losing whole
// characters from its end, and so does a format with a still longer extension (FLAC). The rows are
// renamed and converted twice; the second time the names are taken and the numbered names fit too.
TEST_F(OutputNamesTest, AnAddAndAFormatChangeGiveANameTheFileSystemCanHold) {
  Start();
  const std::string out = Main().FileOutPutPath;
  if (::pathconf(out.c_str(), _PC_NAME_MAX) != 255) GTEST_SKIP() << "the output folder does not take 255 bytes";
  std::string chinese;
  for (int i = 0; i < 83; ++i) chinese += "名";  // 249 bytes
  const std::string xs(252, 'x');
  testing_support::ClipSpec ts = testing_support::MpegTsClip();
  ts.Duration = 0.5;
  const std::string wide = testing_support::MakeClipOrFail(Media, chinese + "名.ts", ts);  // 255 bytes
  const std::string narrow = testing_support::MakeClipOrFail(Media, xs + ".ts", ts);     // 255 bytes
  ASSERT_FALSE(wide.empty() || narrow.empty());
  ASSERT_EQ(catalogue::OutputExtensionOfCaption(catalogue::FindFormat(3010)->Caption), ".flac");

  const struct {
    const char* Name;
    std::string Wide, NarrowAdded, Narrow;  // the rows' names: under MOV, then row 1 under FLAC
    bool Renamed;
  } rounds[] = {{"first", chinese + ".mov", xs.substr(0, 251) + ".mov", xs.substr(0, 250) + ".flac", true},
                {"second", chinese + "_1.mov", xs.substr(0, 251) + ".mov", xs.substr(0, 248) + "_1.flac", false}};
  for (const auto& round : rounds) {
    SCOPED_TRACE(round.Name);
    Main().btnClear.Click();
    ASSERT_NO_FATAL_FAILURE(ChoosePresetForNewFiles(Main(), 1100));  // MOV
    Add({wide});
    Add({narrow});
    ASSERT_EQ(Main().lvFiles.Count(), 2);
    EXPECT_EQ(Name(0), round.Wide);
    EXPECT_EQ(Name(1), round.NarrowAdded);
    ASSERT_NO_FATAL_FAILURE(ChoosePreset(Main(), 3010));  // row 1, the last added, is selected
    EXPECT_EQ(Name(1), round.Narrow);

    if (round.Renamed) {
      // The box opens with the stem the row shows; another name that fits is taken, and so is the cut
      // stem again.
      Main().lvFiles.SetItemIndex(0);
      Main().bsSkinSpeedButton5.Click();
      EXPECT_EQ(Main().edt.Text(), chinese);
      Main().edtExit(&Main().edt);
      Dialogs.ClearLog();
      Rename(0, "改" + chinese.substr(3));
      EXPECT_TRUE(Dialogs.Messages().empty());
      EXPECT_EQ(Name(0), "改" + chinese.substr(3) + ".mov");
      Rename(0, chinese);
      EXPECT_EQ(Name(0), round.Wide);
    }

    ASSERT_NO_FATAL_FAILURE(RunBatch());
    ExpectConversionOf(0, wide);
    ExpectConversionOf(1, narrow);
  }
}

}  // namespace
