// Editing the conversion list: the row selection that brings the catalogue to a row's choices,
// removing, clearing, moving and renaming rows, and what each does to the slots and tasks.
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "Src/FFmpegLoader/FFmpegLoader.h"
#include "app/FileRows.h"
#include "catalogue/FormatCatalogue.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/MediaGenerator.h"

namespace {

using namespace app_test;
using namespace gui;
using G = TForm1::TCommandGroup;

class ListEditTest : public TAppTest {
protected:
  void SetUp() override {
    TAppTest::SetUp();
    ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries));
  }
  // Starts the program and adds clips A, B, C (rows in that order).
  void StartWithThreeRows() {
    Start();
    for (const char* name : {"A.avi", "B.avi", "C.avi"}) {
      const std::string clip = testing_support::MakeClipOrFail(Media, name, testing_support::AviPcmClip());
      ASSERT_FALSE(clip.empty());
      Dialogs.AnswerOpenFiles({clip});
      Main().btnAdd.Click();
    }
    ASSERT_EQ(Main().lvFiles.Count(), 3);
  }
  std::string Cell(int ARow, int ASubItem) { return Main().lvFiles.Item(ARow).SubItem(ASubItem); }
  std::string Caption(int ARow) { return Main().lvFiles.Item(ARow).Caption(); }

  testing_support::TempDir Media{"tarsimo-media"};
};

TEST_F(ListEditTest, AChoiceMadeBeforeTheAddGoesIntoTheNewRow) {
  Start();
  TForm1& form = Main();
  // Video bitrate: an item other than the preset's default.
  const int chosen = form.bsSkinComboBox2.ItemIndex() == 0 ? 1 : 0;
  form.bsSkinComboBox2.SetItemIndex(chosen);
  const std::string clip = testing_support::MakeClipOrFail(Media, "clip.avi", testing_support::AviPcmClip());
  Dialogs.AnswerOpenFiles({clip});
  form.btnAdd.Click();
  ASSERT_EQ(form.lvFiles.Count(), 1);
  EXPECT_EQ(form.bsSkinComboBox2.ItemIndex(), chosen);
  EXPECT_EQ(Cell(0, file_row::siParameterIndex).substr(2, 2), "0" + std::to_string(chosen));
  EXPECT_NE(Cell(0, file_row::siVideoBitrate), "816000");
  EXPECT_EQ(std::to_string(form.VideoSettings.Video_VideoBitrate), Cell(0, file_row::siVideoBitrate));
}

TEST_F(ListEditTest, RemovingRenumbersTasksMarksTheSlotAndSelectsTheFirstRow) {
  StartWithThreeRows();
  TForm1& form = Main();
  form.lvFiles.SetItemIndex(1);
  form.bsSkinSpeedButton1.Click();
  ASSERT_EQ(form.lvFiles.Count(), 2);
  EXPECT_EQ(Caption(0), Media.File("A.avi"));
  EXPECT_EQ(Caption(1), Media.File("C.avi"));
  EXPECT_EQ(Cell(0, file_row::siTaskNumber), "1");
  EXPECT_EQ(Cell(1, file_row::siTaskNumber), "2");
  EXPECT_EQ(form.Quellin->TasksCount(), 2);
  EXPECT_EQ(form.Slots().State(1), "DELETED");
  EXPECT_EQ(form.lvFiles.ItemIndex(), 0);
  EXPECT_EQ(form.T_Movie_PLayer_FileName, Media.File("A.avi"));
  EXPECT_TRUE(form.GroupEnabled(G::Remove));

  // The next file takes slot 3: "DELETED" is not taken again.
  Dialogs.AnswerOpenFiles({Media.File("B.avi")});
  form.btnAdd.Click();
  EXPECT_EQ(form.Slots().State(3), "Full");
  EXPECT_EQ(Cell(2, file_row::siTaskNumber), "3");

  // Removing every row brings the empty-list picture back.
  for (int i = 0; i < 3; ++i) {
    form.lvFiles.SetItemIndex(0);
    form.N13.Click();
  }
  EXPECT_EQ(form.lvFiles.Count(), 0);
  EXPECT_EQ(form.Quellin->TasksCount(), 0);
  EXPECT_TRUE(form.bsSkinPanel5.Visible());
  for (G group : {G::Remove, G::Rename, G::Clear, G::Start}) EXPECT_FALSE(form.GroupEnabled(group));
  EXPECT_TRUE(form.GroupEnabled(G::Add));

  // Nothing selected: the message.
  Dialogs.ClearLog();
  form.btnRemove.Click();
  ASSERT_EQ(Dialogs.Messages().size(), 1u);
  EXPECT_EQ(Dialogs.Messages()[0].Text, TForm1::NothingToRemoveText());
}

TEST_F(ListEditTest, MovingSwapsRowTextsButNotSlots) {
  StartWithThreeRows();
  TForm1& form = Main();
  form.lvFiles.SetItemIndex(2);
  form.bsSkinSpeedButton4.Click();  // up
  EXPECT_EQ(Caption(1), Media.File("C.avi"));
  EXPECT_EQ(Caption(2), Media.File("B.avi"));
  EXPECT_EQ(Cell(1, file_row::siTaskNumber), "3");
  EXPECT_EQ(form.lvFiles.Count(), 3);
  EXPECT_EQ(form.lvFiles.ItemIndex(), 1);
  EXPECT_EQ(form.IO1[1].FileName, Media.File("B.avi"));
  form.N111.Click();  // up again, to the top
  EXPECT_EQ(Caption(0), Media.File("C.avi"));
  form.N111.Click();  // the first row stays
  EXPECT_EQ(Caption(0), Media.File("C.avi"));
  form.lvFiles.SetItemIndex(2);
  form.bsSkinSpeedButton3.Click();  // the last row stays
  EXPECT_EQ(Caption(2), Media.File("B.avi"));
  form.lvFiles.SetItemIndex(0);
  form.N2221.Click();  // down
  EXPECT_EQ(Caption(0), Media.File("A.avi"));
  EXPECT_EQ(Caption(1), Media.File("C.avi"));
}

TEST_F(ListEditTest, RenamingGivesTheRowANameWithTheFormatsExtension) {
  StartWithThreeRows();
  TForm1& form = Main();
  form.lvFiles.SetItemIndex(-1);
  form.N26.Click();
  ASSERT_EQ(Dialogs.Messages().size(), 1u);
  EXPECT_EQ(Dialogs.Messages()[0].Text, TForm1::NothingToRenameText());
  form.lvFilesDblClick(&form.lvFiles);  // silently nothing
  EXPECT_EQ(Dialogs.Messages().size(), 1u);
  EXPECT_FALSE(form.edt.Visible());

  form.lvFiles.SetItemIndex(1);
  form.bsSkinSpeedButton5.Click();
  ASSERT_TRUE(form.edt.Visible());
  EXPECT_EQ(form.edt.Text(), std::filesystem::path(Cell(1, file_row::siOutputName)).stem().string());
  EXPECT_EQ(form.edt.Width(), form.lvFiles.Column(3).Width);

  form.edt.SetText("");
  form.edtExit(&form.edt);
  EXPECT_TRUE(form.edt.Visible());  // an empty name keeps the box

  const std::string ext = std::filesystem::path(Cell(1, file_row::siOutputName)).extension().string();
  ASSERT_FALSE(ext.empty());
  form.edt.SetText("clip2");
  form.edtExit(&form.edt);
  EXPECT_FALSE(form.edt.Visible());
  EXPECT_EQ(Cell(1, file_row::siOutputName), "clip2" + ext);
  EXPECT_EQ(form.OO1[1].FileName, form.Video_OutPut_Folder_Edit.Text() + "/clip2" + ext);

  // The box left after the selection went (a click beside the rows): the row it was opened on is named.
  form.lvFiles.SetItemIndex(2);
  form.lvFilesDblClick(&form.lvFiles);
  form.lvFiles.SetItemIndex(-1);
  form.edt.SetText("clip3");
  form.edtExit(&form.edt);
  EXPECT_FALSE(form.edt.Visible());
  EXPECT_EQ(Cell(2, file_row::siOutputName), "clip3" + ext);
}

// A rename box whose row goes (removed, or the list cleared) goes with it: left afterwards, it names no
// row, also not one added in the meantime.
TEST_F(ListEditTest, RenameBoxGoesWithItsRow) {
  StartWithThreeRows();
  TForm1& form = Main();
  auto renameOpenOn = [&](int ARow, const char* AName) {
    form.lvFiles.SetItemIndex(ARow);
    form.bsSkinSpeedButton5.Click();
    ASSERT_TRUE(form.edt.Visible());
    form.edt.SetText(AName);  // typed, the box not left yet (the command buttons take no focus)
  };
  ASSERT_NO_FATAL_FAILURE(renameOpenOn(2, "zzz"));
  form.bsSkinSpeedButton1.Click();  // remove the last row
  ASSERT_EQ(form.lvFiles.Count(), 2);
  EXPECT_FALSE(form.edt.Visible());
  form.edtExit(&form.edt);
  ASSERT_NO_FATAL_FAILURE(renameOpenOn(0, "yyy"));
  form.bsSkinSpeedButton2.Click();  // clear
  EXPECT_FALSE(form.edt.Visible());
  Dialogs.AnswerOpenFiles({Media.File("A.avi")});
  form.btnAdd.Click();
  ASSERT_EQ(form.lvFiles.Count(), 1);
  form.edtExit(&form.edt);
  EXPECT_EQ(Cell(0, file_row::siOutputName).rfind("A.", 0), 0u) << Cell(0, file_row::siOutputName);
}

// A name typed in the rename box and not yet taken (the move commands take no focus from the box) goes
// with its file when the row is moved, by each move command: moving finishes the rename first, as
// leaving the box does.
TEST_F(ListEditTest, ANameTypedBeforeAMoveGoesWithTheMovedFile) {
  StartWithThreeRows();
  TForm1& form = Main();
  const std::string ext = std::filesystem::path(Cell(0, file_row::siOutputName)).extension().string();
  ASSERT_FALSE(ext.empty());
  const struct {
    const char* Name;
    TControl* Button;  // the speed button, or nullptr for the menu item
    TMenuItem* Item;
    int Row;  // the row opened, then where its file goes
    int To;
  } ways[] = {{"上移", &form.bsSkinSpeedButton4, nullptr, 1, 0},
              {"下移", &form.bsSkinSpeedButton3, nullptr, 0, 1},
              {"上移文件", nullptr, &form.N111, 2, 1},
              {"下移文件", nullptr, &form.N2221, 1, 2}};
  int round = 0;
  for (const auto& way : ways) {
    SCOPED_TRACE(way.Name);
    std::map<std::string, std::string> names;  // input file -> output name
    for (int r = 0; r < 3; ++r) names[Caption(r)] = Cell(r, file_row::siOutputName);
    const std::string moved = Caption(way.Row);
    const std::string typed = "moved" + std::to_string(++round);
    form.lvFiles.UserSelect(way.Row);
    form.bsSkinSpeedButton5.UserClick();
    ASSERT_TRUE(form.edt.Visible());
    form.edt.UserSetText(typed);
    if (way.Button) way.Button->UserClick();
    else way.Item->UserClick();
    ASSERT_EQ(Caption(way.To), moved);
    EXPECT_FALSE(form.edt.Visible());
    names[moved] = typed + ext;
    for (int r = 0; r < 3; ++r) EXPECT_EQ(Cell(r, file_row::siOutputName), names[Caption(r)]) << Caption(r);
  }
}

// An empty name does not end a rename, however the box is left: the row keeps its name and the box stays
// over that row, also when another row is selected or a row is moved (the box follows its file); the
// name typed into it afterwards goes to that row, never to the selected one.
TEST_F(ListEditTest, AnEmptyNameKeepsTheBoxOverItsRow) {
  StartWithThreeRows();
  TForm1& form = Main();
  const std::string ext = std::filesystem::path(Cell(0, file_row::siOutputName)).extension().string();
  const struct {
    const char* Name;
    std::function<void()> Leave;  // row 1 selected, its box open and empty
    int Selected;                 // the row selected afterwards
    int BoxRow;                   // where the box's file is afterwards
  } ways[] = {
      {"a click beside the rows", [&] { form.UserFocusControl(&form.lvFiles); form.lvFiles.UserSelect(-1); }, -1, 1},
      {"a click on another row", [&] { form.UserFocusControl(&form.lvFiles); form.lvFiles.UserSelect(2); }, 2, 1},
      {"another control", [&] { form.UserFocusControl(&form.bsSkinOfficeComboBox1); }, 1, 1},
      {"上移 of its row", [&] { form.bsSkinSpeedButton4.UserClick(); }, 0, 0},
      {"下移 of the row above", [&] { form.lvFiles.UserSelect(0); form.bsSkinSpeedButton3.UserClick(); }, 1, 0},
  };
  int round = 0;
  for (const auto& way : ways) {
    SCOPED_TRACE(way.Name);
    std::map<std::string, std::string> names;  // input file -> output name
    for (int r = 0; r < 3; ++r) names[Caption(r)] = Cell(r, file_row::siOutputName);
    const std::string boxFile = Caption(1);
    form.lvFiles.UserSelect(1);
    form.bsSkinSpeedButton5.UserClick();
    ASSERT_TRUE(form.edt.Focused());
    form.edt.UserSetText("");
    way.Leave();
    EXPECT_FALSE(form.edt.Focused());
    EXPECT_EQ(form.lvFiles.ItemIndex(), way.Selected);
    ASSERT_EQ(Caption(way.BoxRow), boxFile);
    EXPECT_TRUE(form.edt.Visible());
    EXPECT_EQ(form.edt.Top(), form.lvFiles.Item(way.BoxRow).Top());
    for (int r = 0; r < 3; ++r) EXPECT_EQ(Cell(r, file_row::siOutputName), names[Caption(r)]) << Caption(r);
    EXPECT_TRUE(Dialogs.Messages().empty());

    // The user clicks into the box, types a name and clicks beside the rows.
    const std::string typed = "again" + std::to_string(++round);
    form.UserFocusControl(&form.edt);
    form.edt.UserSetText(typed);
    form.UserFocusControl(&form.lvFiles);
    EXPECT_FALSE(form.edt.Visible());
    names[boxFile] = typed + ext;
    for (int r = 0; r < 3; ++r) EXPECT_EQ(Cell(r, file_row::siOutputName), names[Caption(r)]) << Caption(r);
  }

  // Left while a row of another format is selected, the box gives its row that row's own extension.
  form.lvFiles.UserSelect(2);
  form.bsSkinImagesMenu1.UserPick(catalogue::MenuIndexOfCategoryId(0));  // AVI for row 2
  ASSERT_EQ(std::filesystem::path(Cell(2, file_row::siOutputName)).extension().string(), ".avi");
  ASSERT_NE(ext, ".avi");
  form.lvFiles.UserSelect(1);
  form.bsSkinSpeedButton5.UserClick();
  form.edt.UserSetText("");
  form.UserFocusControl(&form.lvFiles);
  form.lvFiles.UserSelect(2);
  form.UserFocusControl(&form.edt);
  form.edt.UserSetText("ownFormat");
  form.UserFocusControl(&form.lvFiles);
  EXPECT_EQ(Cell(1, file_row::siOutputName), "ownFormat" + ext);
}

// A row's output name changes only when the user renames it or picks a format for it, never by being
// selected or moved. iPhone's formats differ in extension (format 0 ".mp4", format 9 ".mov"); with a file
// of the name format 0 would give in the output folder, the selection's passage through format 0 would
// otherwise rename the row, and so would a move, whose temporary row carries the moved row's name.
TEST_F(ListEditTest, SelectingOrMovingARowKeepsItsOutputName) {
  Start();
  TForm1& form = Main();
  form.bsSkinComboBox6.SetItemIndex(1);  // "自动重命名"
  const std::string folder = form.Video_OutPut_Folder_Edit.Text();
  std::ofstream(folder + "/clip.mp4") << "an earlier output";
  form.bsSkinImagesMenu1.SetItemIndex(catalogue::MenuIndexOfCategoryId(6));  // iPhone
  form.Button30.Click();
  form.bsSkinOfficeComboBox1.UserSelect(9);  // "iPhone - 标准MOV视频(*.mov)"
  std::vector<std::string> clips;
  for (const char* name : {"clip.avi", "A.avi", "B.avi"}) {
    clips.push_back(testing_support::MakeClipOrFail(Media, name, testing_support::AviPcmClip()));
    ASSERT_FALSE(clips.back().empty());
  }
  Dialogs.AnswerOpenFiles({clips[2], clips[1], clips[0]});
  form.Button8.Click();
  ASSERT_EQ(form.lvFiles.Count(), 3);
  const std::vector<std::string> names = {"clip.mov", "A.mov", "B.mov"};
  auto expectNames = [&](const std::vector<std::string>& ANames, const char* AStep) {
    for (int r = 0; r < 3; ++r)
      EXPECT_EQ(Cell(r, file_row::siOutputName), ANames[static_cast<std::size_t>(r)]) << AStep;
  };
  expectNames(names, "after the add");

  for (int r : {0, 1, 2, 0, 0}) form.lvFiles.SetItemIndex(r);
  expectNames(names, "after selecting");
  EXPECT_EQ(form.bsSkinOfficeComboBox1.ItemIndex(), 9);

  form.lvFiles.SetItemIndex(2);
  form.bsSkinSpeedButton4.Click();  // B up
  expectNames({"clip.mov", "B.mov", "A.mov"}, "after moving up");
  form.bsSkinSpeedButton3.Click();  // and down again
  expectNames(names, "after moving back");

  // A format the user picks renames the row, under the collision rule.
  form.lvFiles.SetItemIndex(0);
  form.bsSkinOfficeComboBox1.UserSelect(0);
  EXPECT_EQ(Cell(0, file_row::siOutputName), "clip_1.mp4");
  form.bsSkinOfficeComboBox1.UserSelect(9);
  EXPECT_EQ(Cell(0, file_row::siOutputName), "clip_1.mov");
  form.lvFiles.SetItemIndex(1);
  form.lvFiles.SetItemIndex(0);
  EXPECT_EQ(Cell(0, file_row::siOutputName), "clip_1.mov");
}

// A row moved while its batch runs (paused, moved, resumed) keeps its own file's progress: the short
// file's row shows the short file's converted time and the long file's row the long one's.
TEST_F(ListEditTest, ARowMovedDuringABatchKeepsItsOwnFilesProgress) {
  Start();
  TForm1& form = Main();
  for (auto [name, seconds] : {std::pair{"short.avi", 1.0}, std::pair{"long.avi", 3.0}}) {
    testing_support::ClipSpec spec = testing_support::AviPcmClip();
    spec.Duration = seconds;
    const std::string clip = testing_support::MakeClipOrFail(Media, name, spec);
    ASSERT_FALSE(clip.empty());
    Dialogs.AnswerOpenFiles({clip});
    form.btnAdd.Click();
  }
  ASSERT_EQ(form.lvFiles.Count(), 2);
  form.bsSkinComboBox7.SetItemIndex(0);  // one file at a time
  ASSERT_EQ(form.StartThreadCount(), 1);
  form.bsSkinComboBox5.SetItemIndex(2);  // nothing after the batch

  form.bsSkinButton2.Click();   // start
  form.bsSkinButton11.Click();  // pause
  form.lvFiles.SetItemIndex(0);
  form.bsSkinSpeedButton3.Click();  // the short file's row down
  form.bsSkinButton12.Click();  // resume
  ASSERT_TRUE(testing_support::ServeMainThreadUntil([&] { return form.Quellin->Terminated(); }, 60000));
  EXPECT_TRUE(Dialogs.Messages().empty());

  ASSERT_EQ(Caption(0), Media.File("long.avi"));
  ASSERT_EQ(Caption(1), Media.File("short.avi"));
  auto seconds = [&](int ARow) {
    const std::string elapsed = Cell(ARow, file_row::siElapsed);  // "hh:mm:ss"
    return elapsed.size() == 8 ? std::stoi(elapsed.substr(6)) : -1;
  };
  EXPECT_GE(seconds(0), 2) << Cell(0, file_row::siElapsed);
  EXPECT_LE(seconds(1), 1) << Cell(1, file_row::siElapsed);
  EXPECT_GE(seconds(1), 0) << Cell(1, file_row::siElapsed);
  for (int r : {0, 1}) EXPECT_EQ(Cell(r, file_row::siProgress), "100%") << r;
}

}  // namespace
