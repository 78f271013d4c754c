// The main window's list and batch commands, headless: adding files (one, several, a folder), the
// list's size limit, the task list rebuilt from the rows at Start, a whole batch through the window,
// stop, pause and resume, the after-batch action and the command groups along the way.
#include <filesystem>
#include <fstream>
#include <functional>

#include "Src/FFmpegLoader/FFmpegLoader.h"
#include "app/FileFailures.h"
#include "app/FileRows.h"
#include "app/OptionsDialog.h"
#include "catalogue/FormatCatalogue.h"
#include "platform/MainThread.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/MediaGenerator.h"

namespace {

using namespace app_test;
using namespace gui;
using G = TForm1::TCommandGroup;

constexpr G kAllGroups[] = {G::Add, G::Remove, G::Rename, G::Clear, G::Start, G::Stop, G::Pause, G::Resume};

class MainCommandsTest : public TBatchWindowTest {
protected:
  // The category whose first format is preset 100 (AVI: mpeg4 tagged XVID at 816000 bit/s, mp3), chosen
  // as the category menu does it.
  void ChooseAviPreset() { ChooseFirstFormatPreset(Main(), 100); }

  // Adds four 4-second clips and starts them: Start returns with the first three conversions under way
  // and the fourth waiting for a place; all four end converted.
  void ConvertFourFilesThreeAtOnce() {
    std::vector<std::string> clips;
    for (const char* name : {"a.avi", "b.avi", "c.avi", "d.avi"}) clips.push_back(Clip(name, 4.0, 320, 240));
    Dialogs.AnswerOpenFiles(clips);
    Main().Button8.Click();
    ASSERT_EQ(Main().lvFiles.Count(), 4);
    Main().bsSkinComboBox5.SetItemIndex(2);  // nothing after the batch
    Main().btnStart.Click();
    TFFmpegVCL& converter = *Main().Quellin;
    int converting = 0;
    for (int t = 0; t < converter.TasksCount(); ++t) converting += converter.Tasks(t)->Converting() ? 1 : 0;
    EXPECT_EQ(converting, 3);
    EXPECT_FALSE(converter.Tasks(3)->Converting());
    ASSERT_TRUE(WaitForRunEnd());
    for (int r = 0; r < 4; ++r) EXPECT_EQ(Cell(r, file_row::siProgress), "100%") << r;
  }

  // Which groups are enabled, as a string of the eight groups ("1" enabled, "0" disabled).
  std::string Groups() {
    std::string state;
    for (G group : kAllGroups) state += Main().GroupEnabled(group) ? '1' : '0';
    return state;
  }
};

TEST_F(MainCommandsTest, AddingOneFileFillsItsRowTaskAndSlotAndSelectsIt) {
  const std::string clip = Clip("clip.avi");
  ASSERT_FALSE(clip.empty());
  Start();
  EXPECT_EQ(Groups(), "10000000");  // only adding before the list has rows
  ChooseAviPreset();
  const std::string selectionCode = std::to_string(catalogue::SelectionCode(Main().bsSkinImagesMenu1.ItemIndex(), 0));

  Dialogs.AnswerOpenFiles({clip});
  Main().Item111.Click();

  TForm1& form = Main();
  ASSERT_EQ(form.lvFiles.Count(), 1);
  EXPECT_EQ(form.Quellin->TasksCount(), 1);
  const TListItem& row = form.lvFiles.Item(0);
  using namespace file_row;
  EXPECT_EQ(row.Caption(), clip);
  EXPECT_EQ(row.SubItem(siDuration), "00:00:01");
  EXPECT_EQ(row.SubItem(siSize), SizeText(static_cast<std::int64_t>(std::filesystem::file_size(clip))));
  EXPECT_EQ(std::filesystem::path(row.SubItem(siOutputName)).extension(), ".avi");
  EXPECT_EQ(std::filesystem::path(form.OO1[0].FileName).filename().string(), row.SubItem(siOutputName));
  for (int progress : {siProgress, siFps, siElapsed, siOutputSize}) EXPECT_EQ(row.SubItem(progress), "");
  EXPECT_EQ(row.SubItem(siTaskNumber), "1");
  EXPECT_EQ(row.SubItem(siSelectionCode), selectionCode);
  EXPECT_EQ(row.SubItem(siParameterIndex).size(), 12u);
  // The row selection put the preset's defaults into the hidden columns, with the values the combos
  // show (preset 100: the video bitrate combo's "900 kbps", not the preset's own 816000).
  EXPECT_EQ(row.SubItem(siVideoCodec), "mpeg4");
  EXPECT_EQ(row.SubItem(siAudioCodec), "libmp3lame");
  EXPECT_EQ(row.SubItem(siVideoTag), "XVID");
  EXPECT_EQ(row.SubItem(siVideoBitrate), "900000");
  EXPECT_EQ(row.SubItem(siDisableVideo), "False");

  EXPECT_EQ(form.lvFiles.ItemIndex(), 0);
  EXPECT_EQ(form.T_Movie_PLayer_FileName, clip);
  EXPECT_FALSE(form.bsSkinPanel5.Visible());
  EXPECT_EQ(form.Slots().State(0), "Full");
  EXPECT_EQ(form.Slots().State(1), "kong");
  EXPECT_EQ(form.IO1[0].FileName, clip);
  EXPECT_EQ(form.OO1[0].VideoCodec, "mpeg4");
  EXPECT_EQ(form.OO1[0].VideoBitrate, 900000);  // the add took the combo's item, as the row does
  EXPECT_TRUE(LogHas("***Can do convert."));
  EXPECT_EQ(Groups(), "11111000");
  EXPECT_TRUE(Dialogs.Messages().empty());
}

TEST_F(MainCommandsTest, AFileThatCannotBeOpenedIsLoggedAndLeavesNoRow) {
  const std::string junk = Junk("broken.avi");
  Start();
  Dialogs.AnswerOpenFiles({junk});
  Main().btnAdd.Click();
  EXPECT_EQ(Main().lvFiles.Count(), 0);
  EXPECT_EQ(Main().Quellin->TasksCount(), 0);
  EXPECT_TRUE(LogHas("***File load error: "));
  EXPECT_EQ(Main().Slots().State(0), "kong");
  EXPECT_EQ(Groups(), "10000000");

  // A cancelled dialog and a chosen file that is gone do nothing.
  Main().mmoLog.ClearLines();
  Dialogs.AnswerCancel(TDialogKind::OpenFiles);
  Main().btnAdd.Click();
  Dialogs.AnswerOpenFiles({Media.File("gone.avi")});
  Main().btnAdd.Click();
  EXPECT_EQ(Main().lvFiles.Count(), 0);
  EXPECT_FALSE(LogHas("***"));
}

TEST_F(MainCommandsTest, ASettingThatIsNoNumberEndsTheAddWithoutLeavingItsTask) {
  const std::string clip = Clip("clip.avi");
  Start();
  // The parameter step leaves a channel count that is no number.
  Main().Button13.OnClick = [&](TObject*) { Main().VideoSettings.Video_AudioChannels = "two"; };
  Dialogs.AnswerOpenFiles({clip});
  EXPECT_THROW(Main().btnAdd.Click(), Exception);
  EXPECT_EQ(Main().lvFiles.Count(), 0);
  EXPECT_EQ(Main().Quellin->TasksCount(), 0);  // later rows' task numbers stay right
  EXPECT_EQ(Main().Slots().State(0), "kong");
}

TEST_F(MainCommandsTest, SeveralFilesAreAddedLastFirstAndABrokenOneIsSkipped) {
  const std::string a = Clip("a.avi");
  const std::string b = Junk("b.avi");
  const std::string c = Clip("c.avi");
  Start();
  Dialogs.AnswerOpenFiles({a, b, c});
  Main().Button8.Click();

  TForm1& form = Main();
  ASSERT_EQ(form.lvFiles.Count(), 2);
  EXPECT_EQ(form.lvFiles.Item(0).Caption(), c);
  EXPECT_EQ(form.lvFiles.Item(1).Caption(), a);
  EXPECT_EQ(Cell(0, file_row::siTaskNumber), "1");
  EXPECT_EQ(Cell(1, file_row::siTaskNumber), "2");
  EXPECT_NE(Cell(0, file_row::siOutputName), Cell(1, file_row::siOutputName));
  EXPECT_EQ(form.lvFiles.ItemIndex(), 1);
  EXPECT_TRUE(LogHas("***File load error: "));
  EXPECT_EQ(form.IO1[0].FileName, c);
  EXPECT_EQ(form.IO1[1].FileName, a);
  EXPECT_EQ(form.Slots().State(2), "kong");
}

TEST_F(MainCommandsTest, AFolderAddsItsFilesAndAFolderWithoutMediaSaysSo) {
  Start();
  // Only junk: nothing added; one message says so and names the file it did not take.
  const std::string junk = Junk("notes.txt");
  Dialogs.AnswerFolder(Media.Path().string());
  Main().N21.Click();
  EXPECT_EQ(Main().lvFiles.Count(), 0);
  ASSERT_EQ(Dialogs.Messages().size(), 1u);
  EXPECT_EQ(Dialogs.Messages()[0].Text.rfind(TForm1::EmptyFolderText(), 0), 0u) << Dialogs.Messages()[0].Text;
  EXPECT_NE(Dialogs.Messages()[0].Text.find(junk), std::string::npos);
  EXPECT_EQ(Dialogs.Messages()[0].Title, "提示");

  // A clip beside it, and a sub-folder whose clip is not taken.
  Clip("one.avi");
  std::filesystem::create_directory(Media.Path() / "sub");
  testing_support::ClipSpec spec = testing_support::AviPcmClip();
  ASSERT_TRUE(testing_support::MakeClip((Media.Path() / "sub" / "deep.avi").string(), spec, nullptr));
  Dialogs.ClearLog();
  Dialogs.AnswerFolder(Media.Path().string());
  Main().N3331.Click();
  ASSERT_EQ(Main().lvFiles.Count(), 1);
  EXPECT_EQ(Main().lvFiles.Item(0).Caption(), Media.File("one.avi"));
  // Only the junk beside it is named.
  ASSERT_EQ(Dialogs.Messages().size(), 1u);
  EXPECT_NE(Dialogs.Messages()[0].Text.find(junk), std::string::npos);
  EXPECT_EQ(Dialogs.Messages()[0].Text.find("one.avi"), std::string::npos);
  EXPECT_EQ(Main().lvFiles.ItemIndex(), 0);
}

// A cancelled folder dialog adds nothing, also after a folder was chosen before (whose files would
// come again as duplicate rows and tasks), and says nothing.
TEST_F(MainCommandsTest, ACancelledFolderDialogAddsNothing) {
  Clip("one.avi");
  Start();
  Dialogs.AnswerCancel(TDialogKind::SelectFolder);  // before any folder was chosen
  Main().N21.Click();
  EXPECT_EQ(Main().lvFiles.Count(), 0);

  Dialogs.AnswerFolder(Media.Path().string());
  Main().N21.Click();
  ASSERT_EQ(Main().lvFiles.Count(), 1);
  for (TMenuItem* item : {&Main().N21, &Main().N3331}) {
    SCOPED_TRACE(item->Name());
    Dialogs.AnswerCancel(TDialogKind::SelectFolder);
    item->Click();
    EXPECT_EQ(Main().lvFiles.Count(), 1);
    EXPECT_EQ(Main().Quellin->TasksCount(), 1);
    EXPECT_EQ(Main().Slots().State(1), "kong");
  }
  EXPECT_EQ(Dialogs.Shown().size(), 4u);
  EXPECT_TRUE(Dialogs.Messages().empty());
}

TEST_F(MainCommandsTest, AFullListTakesNoMoreFilesAndAddsNoTask) {
  const std::string clip = Clip("clip.avi");
  Start();
  for (int i = 0; i < kSlotCount; ++i) ASSERT_NE(Main().AddFileRow("row" + std::to_string(i)), nullptr);
  Dialogs.ClearLog();
  Dialogs.AnswerOpenFiles({clip});
  Main().btnAdd.Click();
  EXPECT_EQ(Main().lvFiles.Count(), kSlotCount);
  EXPECT_EQ(Main().Quellin->TasksCount(), 0);
  ASSERT_EQ(Dialogs.Messages().size(), 1u);
  EXPECT_EQ(Dialogs.Messages()[0].Text, TForm1::ListFullText());
}

TEST_F(MainCommandsTest, ABatchConvertsEveryRowThroughTheWindow) {
  const std::string a = Clip("a.avi");
  const std::string b = Clip("b.avi");
  Start();
  ChooseAviPreset();
  Dialogs.AnswerOpenFiles({a, b});
  Main().Item121.Click();
  ASSERT_EQ(Main().lvFiles.Count(), 2);
  // Two conversions at a time, from "同时转换的文件数".
  Main().bsSkinComboBox7.SetItemIndex(1);
  EXPECT_EQ(Main().StartThreadCount(), 2);
  Main().Quellin->SetProgressInterval(50);
  // Start reads the rows' texts: row 1's frame size goes to its task.
  Main().lvFiles.Item(1).SetSubItem(file_row::siFrameSize, "80x64");
  // Row 0 goes to a container that keeps the audio language (no AVI tag there).
  Main().lvFiles.Item(0).SetSubItem(file_row::siOutputName, "language.mkv");
  Main().lvFiles.Item(0).SetSubItem(file_row::siVideoTag, "");

  Main().bsSkinButton2.Click();
  EXPECT_TRUE(Main().Quellin->Working());
  EXPECT_EQ(Groups(), "00000110");
  EXPECT_FALSE(Main().bsSkinOfficeComboBox1.Enabled());
  EXPECT_FALSE(Main().bsSkinComboBox8.Enabled());
  EXPECT_EQ(Main().Quellin->TasksCount(), 2);
  // The slot state text stays in the slot; the task got no such audio language.
  EXPECT_EQ(Main().OO1[0].AudioLanguage, "Full");
  ASSERT_TRUE(WaitForRunEnd());

  for (int r = 0; r < 2; ++r) {
    EXPECT_EQ(Cell(r, file_row::siProgress), "100%");
    EXPECT_EQ(Cell(r, file_row::siElapsed).substr(0, 7), "00:00:0");
    EXPECT_NE(Cell(r, file_row::siOutputSize), "");
    testing_support::ProbeResult out = testing_support::ProbeFile(OutputOf(r), false);
    ASSERT_TRUE(out.Ok) << OutputOf(r) << ": " << out.Error;
    const testing_support::ProbedStream* video = out.First(AVMEDIA_TYPE_VIDEO);
    const testing_support::ProbedStream* audio = out.First(AVMEDIA_TYPE_AUDIO);
    ASSERT_NE(video, nullptr);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(video->CodecName, "mpeg4");
    EXPECT_EQ(video->Width, r == 1 ? 80 : 160);
    EXPECT_EQ(audio->CodecName, "mp3");
    if (r == 0) EXPECT_EQ(audio->Language, "");  // no slot state text as the language
  }
  EXPECT_EQ(Main().bsSkinStatusPanel1.Caption(), TForm1::BatchDoneText());
  EXPECT_EQ(Shell.Opened, std::vector<std::string>{Main().Video_OutPut_Folder_Edit.Text()});
  EXPECT_EQ(Shell.PowerOffs, 0);
  // Over: only clearing (and the option controls) is left.
  EXPECT_EQ(Groups(), "00010000");
  EXPECT_TRUE(Main().bsSkinOfficeComboBox1.Enabled());
  EXPECT_TRUE(Dialogs.Messages().empty());

  // Clearing brings the window back to adding.
  Main().bsSkinSpeedButton2.Click();
  EXPECT_EQ(Main().lvFiles.Count(), 0);
  EXPECT_FALSE(Main().Quellin->Working());
  EXPECT_EQ(Main().Slots().State(0), "kong");
  EXPECT_TRUE(Main().bsSkinPanel5.Visible());
  EXPECT_EQ(Groups(), "10000000");
}

TEST_F(MainCommandsTest, AnInputGoneBeforeStartLeavesTheOtherRowsProgressInTheirRows) {
  const std::string a = Clip("a.avi");
  const std::string b = Clip("b.avi");
  Start();
  Dialogs.AnswerOpenFiles({b, a});
  Main().Button8.Click();
  ASSERT_EQ(Main().lvFiles.Item(0).Caption(), a);
  std::filesystem::remove(a);
  Main().bsSkinComboBox5.SetItemIndex(2);  // nothing after the batch

  Main().btnStart.Click();
  EXPECT_EQ(Main().Quellin->TasksCount(), 1);
  EXPECT_TRUE(LogHas("***File open error: "));
  ASSERT_TRUE(WaitForRunEnd());
  EXPECT_EQ(Cell(0, file_row::siProgress), file_failures::kFailedProgress);
  EXPECT_EQ(Cell(1, file_row::siProgress), "100%");
  EXPECT_TRUE(std::filesystem::exists(OutputOf(1)));
  EXPECT_TRUE(Shell.Opened.empty());
  // The end counts the failed file instead of the completion text, and one box names it alone.
  EXPECT_EQ(Main().bsSkinStatusPanel1.Caption(), file_failures::BatchFailedText(1, 2));
  ASSERT_EQ(Dialogs.Messages().size(), 1u);
  EXPECT_EQ(Dialogs.Messages()[0].Icon, TMsgIcon::Warning);
  EXPECT_NE(Dialogs.Messages()[0].Text.find(a), std::string::npos) << Dialogs.Messages()[0].Text;
  EXPECT_EQ(Dialogs.Messages()[0].Text.find(b), std::string::npos);
}

// A stop is no completed run: whatever the after-batch action, the stop runs none of it, the status bar
// says the conversion was stopped, and the rows that did not finish keep their last progress. The
// skinned start button starts the same rows again; stopping that run runs no action either.
TEST_F(MainCommandsTest, PauseResumeAndStopMidBatchThenStartAgain) {
  const std::string a = Clip("a.avi", 4.0, 320, 240);
  const std::string b = Clip("b.avi", 4.0, 320, 240);
  Start();
  Dialogs.AnswerOpenFiles({a, b});
  Main().Button8.Click();
  ASSERT_EQ(Main().lvFiles.Count(), 2);
  Main().Quellin->SetProgressInterval(20);

  for (int action : {1, 0}) {  // power off, then open the output folder
    SCOPED_TRACE(action);
    Main().bsSkinComboBox5.SetItemIndex(action);
    if (action == 1)
      Main().N7.UserClick();
    else
      Main().bsSkinButton2.UserClick();  // after a stop only the skinned start button is on
    ASSERT_TRUE(testing_support::ServeMainThreadUntil([&] { return Main().Quellin->Tasks(0)->Converting(); }));
    ASSERT_TRUE(testing_support::ServeMainThreadUntil([&] { return !Cell(0, file_row::siProgress).empty(); }));

    // Every run starts with pause offered, also the one after a stop while paused (action 0).
    EXPECT_TRUE(Main().bsSkinButton11.Visible());
    EXPECT_FALSE(Main().bsSkinButton12.Visible());
    Main().bsSkinButton11.UserClick();  // pause: stop stays on, resume takes pause's place
    EXPECT_EQ(Groups(), "00000101");
    EXPECT_FALSE(Main().bsSkinButton11.Visible());
    EXPECT_TRUE(Main().bsSkinButton12.Visible());
    EXPECT_TRUE(Main().Quellin->Paused());
    Main().N11.Click();  // resume
    EXPECT_EQ(Groups(), "00000110");
    EXPECT_TRUE(Main().bsSkinButton11.Visible());
    EXPECT_FALSE(Main().bsSkinButton12.Visible());
    EXPECT_FALSE(Main().Quellin->Paused());
    Main().N10.Click();  // paused again: the first task cannot end by itself before the stop

    Main().bsSkinButton10.Click();  // stop: returns after every notification was handled
    EXPECT_TRUE(Main().Quellin->Terminated());
    EXPECT_NE(Cell(0, file_row::siProgress), "100%");
    EXPECT_FALSE(Cell(0, file_row::siProgress).empty()) << "the stopped row keeps its progress";
    EXPECT_NE(Cell(1, file_row::siProgress), "100%");
    EXPECT_EQ(Shell.PowerOffs, 0);
    EXPECT_TRUE(Shell.Opened.empty());
    EXPECT_EQ(Main().bsSkinStatusPanel1.Caption(), TForm1::BatchStoppedText());
    // The skinned start button alone is back; the other start controls stay off.
    EXPECT_TRUE(Main().bsSkinButton2.Enabled());
    EXPECT_FALSE(Main().btnStart.Enabled());
    EXPECT_FALSE(Main().N7.Enabled());
    for (G group : {G::Add, G::Remove, G::Rename, G::Stop, G::Pause, G::Resume})
      EXPECT_FALSE(Main().GroupEnabled(group));
    EXPECT_TRUE(Main().GroupEnabled(G::Clear));

    // It starts the same rows again; a stop right away runs no action either.
    Main().bsSkinButton2.UserClick();
    EXPECT_TRUE(Main().Quellin->Working());
    EXPECT_EQ(Main().Quellin->TasksCount(), 2);
    EXPECT_TRUE(Main().bsSkinButton11.Visible());
    EXPECT_FALSE(Main().bsSkinButton12.Visible());
    Main().btnStop.Click();
    EXPECT_TRUE(Main().Quellin->Terminated());
    EXPECT_EQ(Shell.PowerOffs, 0);
    EXPECT_TRUE(Shell.Opened.empty());
    EXPECT_EQ(Main().bsSkinStatusPanel1.Caption(), TForm1::BatchStoppedText());
  }
}

// Stop waits for the conversions while the window goes on serving the user (the event pump, as the Qt
// loop runs it). Meanwhile no start is offered, so "Cannot ClearTasks while working." never shows, and a
// box the user opens then (the about box, kept open until the second file no longer converts) keeps no
// file running: each was told to stop before the stop waited for any. Start is offered once the stop
// has ended, and starts the rows again.
TEST_F(MainCommandsTest, AStopEndsEveryFileAndStartIsOfferedOnlyOnceItHasEnded) {
  const std::vector<std::string> clips{Clip("a.avi", 4.0, 320, 240), Clip("b.avi", 4.0, 320, 240),
                                       Clip("c.avi", 4.0, 320, 240)};
  Start();
  Dialogs.AnswerOpenFiles(clips);
  Main().Item121.Click();
  ASSERT_EQ(Main().lvFiles.Count(), 3);
  Main().bsSkinComboBox7.SetItemIndex(1);  // two files at once: the third waits
  Main().Quellin->SetProgressInterval(20);
  Main().bsSkinButton2.UserClick();
  ASSERT_TRUE(testing_support::ServeMainThreadUntil([&] {
    return Main().Quellin->Tasks(0)->Converting() && Main().Quellin->Tasks(1)->Converting() &&
           !Cell(0, file_row::siProgress).empty();
  }));

  int pumps = 0;
  int startOffered = 0;
  bool aboutShown = false;
  gui::Application().SetModalRunner([&](TFormModel& AForm) {
    testing_support::ServeMainThreadUntil([&] { return !Main().Quellin->Tasks(1)->Converting(); }, 60000);
    AForm.Close();
  });
  auto asTheBindingRunsIt = [](const std::function<void()>& AClick) {
    try {
      AClick();
    } catch (const std::exception& error) {
      gui::Application().ShowException(error);
    }
  };
  platform::SetEventPumpHook([&] {
    ++pumps;
    if (Main().bsSkinButton2.Enabled() || Main().N7.Enabled() || Main().btnStart.Enabled()) ++startOffered;
    asTheBindingRunsIt([&] { Main().bsSkinButton2.UserClick(); });
    asTheBindingRunsIt([&] { Main().N7.UserClick(); });
    if (!aboutShown) {
      aboutShown = true;
      asTheBindingRunsIt([&] { Main().N5.UserClick(); });
    }
  });
  struct PumpHookScope {
    ~PumpHookScope() { platform::SetEventPumpHook(nullptr); }
  } pumpHookScope;
  Main().bsSkinButton10.UserClick();
  platform::SetEventPumpHook(nullptr);

  ASSERT_GT(pumps, 0) << "the stop did not wait";
  EXPECT_TRUE(aboutShown);
  EXPECT_EQ(startOffered, 0);
  EXPECT_TRUE(Dialogs.Messages().empty());
  EXPECT_TRUE(Main().Quellin->Terminated());
  for (int task = 0; task < 3; ++task) {
    SCOPED_TRACE(task);
    EXPECT_FALSE(Main().Quellin->Tasks(task)->Finished());
    EXPECT_NE(Cell(task, file_row::siProgress), "100%");
  }
  EXPECT_EQ(Main().bsSkinStatusPanel1.Caption(), TForm1::BatchStoppedText());
  EXPECT_TRUE(Main().bsSkinButton2.Enabled());
  for (G group : {G::Stop, G::Pause, G::Resume}) EXPECT_FALSE(Main().GroupEnabled(group));

  Main().bsSkinButton2.UserClick();
  EXPECT_TRUE(Main().Quellin->Working());
  EXPECT_FALSE(Main().Quellin->Terminated());
  EXPECT_EQ(Main().Quellin->TasksCount(), 3);
  Main().N8.UserClick();
  EXPECT_TRUE(Main().Quellin->Terminated());
  EXPECT_TRUE(Dialogs.Messages().empty());
}

// Each skinned command button shows the picture of its state, taken from its pair of off-screen images,
// through a batch: disabled pictures before the list has rows, enabled ones after an add, the batch
// buttons' pictures following start, pause and stop, and the start button's enabled picture after a stop
// that enables it alone.
TEST_F(MainCommandsTest, SkinnedCommandButtonsShowThePictureOfTheirState) {
  const std::string clip = Clip("clip.avi", 4.0, 320, 240);
  Start();
  TForm1& form = Main();
  auto shows = [&](G AGroup) {
    const TForm1::TSkinnedButtonPictures pictures = form.SkinnedButtonPictures(AGroup);
    if (pictures.Button->Glyph() == pictures.Enabled->Picture()) return std::string("enabled");
    if (pictures.Button->Glyph() == pictures.Disabled->Picture()) return std::string("disabled");
    return "other: " + pictures.Button->Glyph();
  };
  const G skinned[] = {G::Remove, G::Rename, G::Clear, G::Start, G::Stop, G::Pause, G::Resume};
  for (G group : skinned) {
    SCOPED_TRACE(static_cast<int>(group));
    const TForm1::TSkinnedButtonPictures pictures = form.SkinnedButtonPictures(group);
    ASSERT_NE(pictures.Button, nullptr);
    EXPECT_FALSE(pictures.Enabled->Picture().empty());
    EXPECT_NE(pictures.Enabled->Picture(), pictures.Disabled->Picture());
    EXPECT_GE(pictures.Enabled->Parent()->Left(), form.ClientWidth());  // the images lie off-screen
    EXPECT_EQ(shows(group), "disabled");
  }
  EXPECT_EQ(form.SkinnedButtonPictures(G::Stop).Enabled, &form.Image11);
  EXPECT_EQ(form.SkinnedButtonPictures(G::Stop).Disabled, &form.Image10);
  EXPECT_EQ(form.SkinnedButtonPictures(G::Add).Button, nullptr);

  Dialogs.AnswerOpenFiles({clip});
  form.btnAdd.Click();
  ASSERT_EQ(form.lvFiles.Count(), 1);
  for (G group : {G::Remove, G::Rename, G::Clear, G::Start}) EXPECT_EQ(shows(group), "enabled");

  form.Quellin->SetProgressInterval(20);
  form.bsSkinButton2.Click();
  ASSERT_TRUE(testing_support::ServeMainThreadUntil([&] { return form.Quellin->Tasks(0)->Converting(); }));
  EXPECT_EQ(Groups(), "00000110");
  for (G group : {G::Remove, G::Rename, G::Clear, G::Start, G::Resume}) EXPECT_EQ(shows(group), "disabled");
  EXPECT_EQ(shows(G::Stop), "enabled");
  EXPECT_EQ(shows(G::Pause), "enabled");

  form.bsSkinButton11.Click();  // pause
  EXPECT_EQ(shows(G::Pause), "disabled");
  EXPECT_EQ(shows(G::Resume), "enabled");

  form.bsSkinButton10.Click();  // stop
  EXPECT_TRUE(form.Quellin->Terminated());
  EXPECT_EQ(shows(G::Stop), "disabled");
  EXPECT_TRUE(form.bsSkinButton2.Enabled());
  EXPECT_EQ(shows(G::Start), "enabled");
  EXPECT_FALSE(form.btnStart.Enabled());
}

// "同时转换的文件数" sets how many files convert at once: with 3 chosen, three of the four rows convert
// at the same time (the options dialog, which no visible command opens, has no say).
TEST_F(MainCommandsTest, FilesAtOnceFromTheConversionSettingsTab) {
  Start();
  struct Case {
    int Item;
    int Expected;
  } cases[] = {{0, 1}, {2, 3}, {6, 7}, {18, 19}};
  Windows->Form5->bsSkinCheckRadioBox7.SetChecked(true);
  Windows->Form5->bsSkinComboBox2.SetItemIndex(9);
  for (const Case& c : cases) {
    Main().bsSkinComboBox7.SetItemIndex(c.Item);
    EXPECT_EQ(Main().StartThreadCount(), c.Expected) << c.Item;
  }

  Main().bsSkinComboBox7.SetItemIndex(2);  // "3"
  Windows->Form5->bsSkinComboBox2.SetItemIndex(0);
  ASSERT_NO_FATAL_FAILURE(ConvertFourFilesThreeAtOnce());
}

// "同时转换的文件数" keeps its count as "Thread_Count" of "option.ini": the box starts from the stored
// count (a value that is none of its items gives "1"), a pick is written back, and the batch converts
// that many files at once.
TEST_F(MainCommandsTest, FilesAtOnceAreKeptAsTheStoredThreadCount) {
  struct Case {
    const char* Stored;  // "Thread_Count=" + this; nullptr: no such key
    const char* Shown;
  } cases[] = {{"4", "4"}, {"19", "19"}, {"1", "1"}, {"0", "1"}, {"25", "1"}, {"two", "1"}, {nullptr, "1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Stored ? c.Stored : "no key");
    WriteIni("[OutPath]\nOutPath=" + DefaultOutput() + "\n[Options]\n" +
             (c.Stored ? std::string("Thread_Count=") + c.Stored + "\n" : std::string()));
    Start();
    EXPECT_EQ(Main().bsSkinComboBox7.Text(), c.Shown);
    EXPECT_EQ(Main().StartThreadCount(), std::stoi(c.Shown));
    Main().bsSkinComboBox7.UserSelect(5);
    EXPECT_EQ(ReadIni("Options", "Thread_Count"), "6");
    Windows.reset();
    Start();  // the next start shows the pick
    EXPECT_EQ(Main().bsSkinComboBox7.Text(), "6");
    Windows.reset();
  }

  WriteIni("[OutPath]\nOutPath=" + DefaultOutput() + "\n[Options]\nThread_Count=3\n");
  Start();
  ASSERT_NO_FATAL_FAILURE(ConvertFourFilesThreeAtOnce());
  EXPECT_EQ(ReadIni("Options", "Thread_Count"), "3");
}

TEST_F(MainCommandsTest, ProgressAndTaskEndsGoIntoTheirRows) {
  Start();
  TForm1& form = Main();
  form.AddFileRow("a");
  form.AddFileRow("b");
  struct Case {
    std::int64_t Current, Total;
    int Fps;
    std::string Progress, Fps_, Elapsed;
  } cases[] = {
      {1500000, 3000000, 25, "50%", "25", "00:00:01"},
      {2999999, 3000000, 25, "99%", "25", "00:00:02"},
      {4500000, 3000000, 0, "99%", "25", "00:00:04"},   // past the length expected; fps 0 keeps the last
      {3661000000, 0, -1, "N/A", "25", "01:01:01"},      // no known duration
  };
  for (const Case& c : cases) {
    TProgressInfo info;
    info.TaskIndex = 1;
    info.CurrentDuration = c.Current;
    info.TotalDuration = c.Total;
    info.FPS = c.Fps;
    info.CurrentSize = 1572864;
    form.QuellinProgress(form.Quellin.get(), &info);
    EXPECT_EQ(Cell(1, file_row::siProgress), c.Progress);
    EXPECT_EQ(Cell(1, file_row::siFps), c.Fps_);
    EXPECT_EQ(Cell(1, file_row::siElapsed), c.Elapsed);
    EXPECT_EQ(Cell(1, file_row::siOutputSize), "1.5MB");
  }
  EXPECT_EQ(Cell(0, file_row::siProgress), "");

  // A finished task shows 100% whatever it showed; a failed one shows that it failed, and the run's
  // end names it with its message in a warning box.
  form.QuellinTerminate(form.Quellin.get(), {1, true, false, ""});
  EXPECT_EQ(Cell(1, file_row::siProgress), "100%");
  form.QuellinTerminate(form.Quellin.get(), {0, false, true, "Output file #0 does not contain any stream"});
  EXPECT_EQ(Cell(0, file_row::siProgress), file_failures::kFailedProgress);
  EXPECT_TRUE(Dialogs.Messages().empty());
  form.QuellinTerminate(form.Quellin.get(), {-1, true, false, ""});
  ASSERT_EQ(Dialogs.Messages().size(), 1u);
  EXPECT_EQ(Dialogs.Messages()[0].Text, file_failures::ConversionFailedText(
                                            {{"a", "Output file #0 does not contain any stream"}}));
  EXPECT_EQ(Dialogs.Messages()[0].Icon, TMsgIcon::Warning);
  EXPECT_EQ(Dialogs.Messages()[0].Title, "TarsimoMOV视频转换器");
  // Progress of a task without a row (none in practice) is ignored.
  TProgressInfo stray;
  stray.TaskIndex = 5;
  form.QuellinProgress(form.Quellin.get(), &stray);
}

TEST_F(MainCommandsTest, AfterBatchActionFollowsItsCombo) {
  Start();
  struct Case {
    int Item;
    std::size_t Opened;
    int PowerOffs;
  } cases[] = {{0, 1, 0}, {1, 0, 1}, {2, 0, 0}};
  for (const Case& c : cases) {
    Shell.Opened.clear();
    Shell.PowerOffs = 0;
    Main().bsSkinComboBox5.SetItemIndex(c.Item);
    Main().QuellinTerminate(Main().Quellin.get(), {-1, false, false, ""});
    EXPECT_EQ(Shell.Opened.size(), c.Opened) << c.Item;
    EXPECT_EQ(Shell.PowerOffs, c.PowerOffs) << c.Item;
  }
}

// A folder's files become rows in the order of their names as a file dialog lists them (letter case
// aside, numbers by their value), whatever order the folder keeps them in.
TEST_F(MainCommandsTest, AFolderAddsItsFilesInTheOrderOfTheirNames) {
  const std::filesystem::path folder = Media.Path() / "numbered";
  std::filesystem::create_directory(folder);
  for (const char* name : {"f116.avi", "g1.avi", "f2.avi", "f152.avi", "F10.avi", "f003.avi"})
    ASSERT_TRUE(testing_support::MakeClip((folder / name).string(), testing_support::AviPcmClip(), nullptr));
  Start();
  Dialogs.AnswerFolder(folder.string());
  Main().N21.Click();
  std::vector<std::string> rows;
  for (int r = 0; r < Main().lvFiles.Count(); ++r)
    rows.push_back(std::filesystem::path(Main().lvFiles.Item(r).Caption()).filename().string());
  EXPECT_EQ(rows, (std::vector<std::string>{"f2.avi", "f003.avi", "F10.avi", "f116.avi", "f152.avi", "g1.avi"}));
  EXPECT_TRUE(Dialogs.Messages().empty());
}

}  // namespace
