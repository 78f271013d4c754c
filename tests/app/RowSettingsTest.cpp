// The settings a row converts with at Start against what the six parameter combos show for it. Files
// added together with the combos untouched convert alike, whichever row the add left selected; a row
// whose combo the user changed keeps its own value through later adds and selections; a format chosen
// anew for a selected row converts with the combos' items of that format. Read from the slot records
// that Start builds the tasks from (the records the converter's tasks are given), and from real batches.
// Selecting a row never changes what it shows or converts, whatever was done to it before; and a row of
// a running or paused batch keeps its format, so that it names the file its task writes.
#include <algorithm>
#include <filesystem>
#include <map>

#include "Src/FFmpegLoader/FFmpegLoader.h"
#include "app/FileRows.h"
#include "catalogue/FormatCatalogue.h"
#include "catalogue/ParameterChoices.h"
#include "catalogue/ParameterTexts.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/MediaGenerator.h"

namespace {

using namespace app_test;
using namespace gui;
using catalogue::TParamCombo;

class RowSettingsTest : public TBatchWindowTest {
protected:
  void SetUp() override {
    TBatchWindowTest::SetUp();
    ClipFile = Clip("clip.avi");
    ASSERT_FALSE(ClipFile.empty());
  }

  // What row ARow's task is given (after BuildTasks).
  TComboFields TaskFields(int ARow) { return TaskComboFields(Main(), ARow); }
  void BuildTasks() {
    Main().button28.Click();
    ASSERT_EQ(Main().Quellin->TasksCount(), Main().lvFiles.Count());
  }
  // What the combos show, read as a task takes it.
  TComboFields ShownFields() { return ShownComboFields(Main()); }
  // The six combos' shown texts, as the tabs show them.
  std::vector<std::string> ShownTexts() {
    std::vector<std::string> texts;
    for (TParamCombo combo : catalogue::FillOrder) texts.push_back(Main().ParamCombo(combo).Text());
    return texts;
  }
  // Selects row ARow and expects the combos to show AShown.
  void ExpectShownAfterSelecting(int ARow, const std::vector<std::string>& AShown, const char* AStep) {
    Main().lvFiles.SetItemIndex(ARow);
    EXPECT_EQ(ShownTexts(), AShown) << AStep;
  }

  std::string ClipFile;
};

// The default preset, combos untouched: three files added at once. The add leaves the last row selected,
// which brings the catalogue to that row; every row still converts with what the combos show.
TEST_F(RowSettingsTest, FilesAddedTogetherConvertAsTheCombosShowWhicheverRowIsSelected) {
  Start();
  const int preset = Main().ChosenPresetCode();
  ASSERT_NE(catalogue::FindPresetChoices(preset), nullptr) << preset;
  const TComboFields shown = ShownFields();
  Dialogs.AnswerOpenFiles({ClipFile, ClipFile, ClipFile});
  Main().Button8.Click();
  ASSERT_EQ(Main().lvFiles.Count(), 3);
  ASSERT_EQ(Main().lvFiles.ItemIndex(), 2);
  EXPECT_EQ(ShownFields(), shown) << "the selection changed what the combos show";

  ASSERT_NO_FATAL_FAILURE(BuildTasks());
  for (int r = 0; r < 3; ++r) EXPECT_EQ(TaskFields(r), shown) << "row " << r;

  // Selecting the other rows changes nothing either, nor does one more file added with a row selected
  // (the add writes the preset into the row selected before it).
  for (int r : {0, 1}) Main().lvFiles.SetItemIndex(r);
  Dialogs.AnswerOpenFiles({ClipFile});
  Main().btnAdd.Click();
  ASSERT_EQ(Main().lvFiles.Count(), 4);
  ASSERT_NO_FATAL_FAILURE(BuildTasks());
  for (int r = 0; r < 4; ++r) EXPECT_EQ(TaskFields(r), shown) << "row " << r;
}

// A combo changed for one row goes into that row alone and stays there through later adds and
// selections; the combos show it again when the row is selected.
TEST_F(RowSettingsTest, ARowWhoseComboWasChangedKeepsItsOwnValue) {
  Start();
  const TComboFields shown = ShownFields();
  Dialogs.AnswerOpenFiles({ClipFile, ClipFile});
  Main().Button8.Click();
  ASSERT_EQ(Main().lvFiles.Count(), 2);
  Main().lvFiles.SetItemIndex(0);
  TComboBox& bitrate = Main().ParamCombo(TParamCombo::VideoBitrate);
  const std::vector<std::string>& items = bitrate.Items();
  ASSERT_GT(items.size(), 1u);
  const std::string picked = items[bitrate.ItemIndex() == 0 ? 1 : 0];
  ASSERT_NO_FATAL_FAILURE(PickParamItem(Main(), TParamCombo::VideoBitrate, picked));
  TComboFields changed = shown;
  changed.VideoBitrate = catalogue::VideoBitrateOfText(picked);

  // Row 0 selected: the add rewrites it with the preset first, and the new row takes the choices the
  // combos show.
  Dialogs.AnswerOpenFiles({ClipFile});
  Main().btnAdd.Click();
  ASSERT_EQ(Main().lvFiles.Count(), 3);
  EXPECT_EQ(bitrate.Text(), picked);
  Main().lvFiles.SetItemIndex(1);
  EXPECT_EQ(ShownFields(), shown);
  Main().lvFiles.SetItemIndex(0);
  EXPECT_EQ(bitrate.Text(), picked);
  Main().lvFiles.SetItemIndex(1);

  ASSERT_NO_FATAL_FAILURE(BuildTasks());
  EXPECT_EQ(TaskFields(0), changed);
  EXPECT_EQ(TaskFields(1), shown);
  EXPECT_EQ(TaskFields(2), changed);
}

// A format chosen anew for the selected row: the row converts with the new format's combos as shown.
TEST_F(RowSettingsTest, AFormatChosenForTheSelectedRowConvertsAsItsCombosShow) {
  Start();
  Dialogs.AnswerOpenFiles({ClipFile});
  Main().btnAdd.Click();
  ASSERT_EQ(Main().lvFiles.Count(), 1);
  ASSERT_NO_FATAL_FAILURE(ChooseFirstFormatPreset(Main(), 100));
  const TComboFields shown = ShownFields();
  ASSERT_NO_FATAL_FAILURE(BuildTasks());
  EXPECT_EQ(TaskFields(0), shown);
}

// A row switched to another format of its category whose lists hold the old defaults' texts at other
// places (iPhone MP4 to iPhone MOV: "25.00", "128 kbps" and "48000" stand elsewhere), with one combo
// picked afterwards: selecting another row and this one again, moving it and selecting it once more
// show the same items each time, and its task takes what they show.
TEST_F(RowSettingsTest, SelectingARowAgainShowsAndConvertsWhatItShowedAfterAFormatSwitch) {
  struct TSwitch {
    int From;
    int To;
  };
  const TSwitch switches[] = {{700, 709}, {709, 700}, {600, 607}, {3200, 3207}, {300, 306}, {1001, 1003}};
  Start();
  for (const TSwitch& s : switches) {
    SCOPED_TRACE(std::to_string(s.From) + " to " + std::to_string(s.To));
    ASSERT_NO_FATAL_FAILURE(ChoosePresetForNewFiles(Main(), s.From));
    Dialogs.AnswerOpenFiles({ClipFile, ClipFile});
    Main().Button8.Click();
    ASSERT_EQ(Main().lvFiles.Count(), 2);
    Main().lvFiles.SetItemIndex(0);
    Main().bsSkinOfficeComboBox1.UserSelect(s.To % 100);
    ASSERT_EQ(Main().ChosenPresetCode(), s.To);
    const std::vector<std::string>& rates = Main().ParamCombo(TParamCombo::AudioBitrate).Items();
    ASSERT_GT(rates.size(), 1u);
    ASSERT_NO_FATAL_FAILURE(PickParamItem(Main(), TParamCombo::AudioBitrate,
                                          rates[Main().ParamCombo(TParamCombo::AudioBitrate).ItemIndex() == 0 ? 1 : 0]));
    const std::vector<std::string> shown = ShownTexts();
    const TComboFields fields = ShownFields();

    Main().lvFiles.SetItemIndex(1);
    ExpectShownAfterSelecting(0, shown, "selected again");
    Main().bsSkinSpeedButton3.Click();  // down: the row is row 1 now, selected
    ASSERT_EQ(Main().lvFiles.ItemIndex(), 1);
    EXPECT_EQ(ShownTexts(), shown) << "moved";
    Main().lvFiles.SetItemIndex(0);
    ExpectShownAfterSelecting(1, shown, "selected after the move");
    ASSERT_NO_FATAL_FAILURE(BuildTasks());
    EXPECT_EQ(TaskFields(1), fields);
    Main().btnClear.Click();
  }
}

// The same through a real batch with the files of the report: clip25.mp4 (25 fps, 48 kHz) switched from
// iPhone MP4 to iPhone MOV, song.mp3 added under MOV, the song's row selected and the clip's again. The
// tabs still show 25.00 / 128 kbps / 48000, and clip25.mov comes out so, as song.mov does.
TEST_F(RowSettingsTest, ARowSelectedAgainConvertsAtTheRatesItShowed) {
  testing_support::ClipSpec clip = testing_support::Mp4Mpeg4Clip();
  clip.Duration = 1.0;
  clip.Audio[0].SampleRate = 48000;
  testing_support::ClipSpec song = testing_support::Mp3Clip();
  song.Duration = 1.0;
  song.Audio[0].SampleRate = 44100;
  const std::string clip25 = testing_support::MakeClipOrFail(Media, "clip25.mp4", clip);
  const std::string songFile = testing_support::MakeClipOrFail(Media, "song.mp3", song);
  ASSERT_FALSE(clip25.empty() || songFile.empty());
  Start();
  ASSERT_NO_FATAL_FAILURE(ChoosePresetForNewFiles(Main(), 700));
  Dialogs.AnswerOpenFiles({clip25});
  Main().btnAdd.Click();
  Main().bsSkinOfficeComboBox1.UserSelect(9);  // "iPhone - 标准MOV视频(*.mov)"
  ASSERT_EQ(Main().ChosenPresetCode(), 709);
  auto rates = [&] {
    return std::vector<std::string>{Main().ParamCombo(TParamCombo::FrameRate).Text(),
                                    Main().ParamCombo(TParamCombo::AudioBitrate).Text(),
                                    Main().ParamCombo(TParamCombo::SampleRate).Text()};
  };
  ASSERT_EQ(rates(), (std::vector<std::string>{"25.00", "128 kbps", "48000"}));
  Dialogs.AnswerOpenFiles({songFile});
  Main().btnAdd.Click();
  ASSERT_EQ(Main().lvFiles.Count(), 2);
  Main().lvFiles.SetItemIndex(1);
  Main().lvFiles.SetItemIndex(0);
  EXPECT_EQ(rates(), (std::vector<std::string>{"25.00", "128 kbps", "48000"}));

  ASSERT_NO_FATAL_FAILURE(RunBatch());
  for (const auto& message : Dialogs.Messages()) ADD_FAILURE() << message.Text;
  ASSERT_EQ(Cell(0, file_row::siOutputName), "clip25.mov");
  ASSERT_EQ(Cell(1, file_row::siOutputName), "song.mov");
  const testing_support::ProbeResult clipOut = testing_support::ProbeFile(OutputOf(0), false);
  const testing_support::ProbeResult songOut = testing_support::ProbeFile(OutputOf(1), false);
  ASSERT_TRUE(clipOut.Ok && songOut.Ok) << clipOut.Error << songOut.Error;
  const testing_support::ProbedStream* video = clipOut.First(AVMEDIA_TYPE_VIDEO);
  ASSERT_NE(video, nullptr);
  EXPECT_NEAR(av_q2d(video->FrameRate), 25.0, 0.01);
  for (const testing_support::ProbeResult* out : {&clipOut, &songOut}) {
    const testing_support::ProbedStream* audio = out->First(AVMEDIA_TYPE_AUDIO);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->SampleRate, 48000);
    EXPECT_GT(audio->BitRate, 64000);  // 128 kbps, not 32
  }
}

// While a batch runs, and while it is paused, the category menu does not change a row of the batch, nor
// does a double click rename it: a message says why and the row keeps its format and name. The file the
// row names is the one written.
TEST_F(RowSettingsTest, ARowOfARunningBatchKeepsItsFormat) {
  std::vector<std::string> files;
  for (const char* name : {"M1.avi", "M2.avi", "M3.avi"}) files.push_back(Clip(name));
  Start();
  ASSERT_NO_FATAL_FAILURE(ChoosePresetForNewFiles(Main(), 300));  // MP4视频, format 0
  Dialogs.AnswerOpenFiles({files[2], files[1], files[0]});
  Main().Button8.Click();
  ASSERT_EQ(Main().lvFiles.Count(), 3);
  const std::string code = Cell(1, file_row::siSelectionCode);
  Main().bsSkinComboBox5.SetItemIndex(2);  // nothing after the batch
  Main().bsSkinComboBox7.SetItemIndex(0);  // one file at a time: M2 and M3 wait

  // The selected row's pick (a selection opens the file in the player, which lets the batch go on).
  auto pickAviForRow = [&](int ARow, const char* AState) {
    SCOPED_TRACE(AState);
    ASSERT_EQ(Main().lvFiles.ItemIndex(), ARow);
    Dialogs.ClearLog();
    Main().bsSkinImagesMenu1.UserPick(catalogue::MenuIndexOfCategoryId(0));  // "AVI视频"
    ASSERT_EQ(Dialogs.Messages().size(), 1u);
    EXPECT_EQ(Dialogs.Messages()[0].Text, TForm1::RowInRunText());
    EXPECT_EQ(Cell(ARow, file_row::siOutputName), "M" + std::to_string(ARow + 1) + ".mp4");
    EXPECT_EQ(Main().ChosenPresetCode(), 300);
    EXPECT_EQ(Main().bsSkinImagesMenu1.ItemIndex(), catalogue::MenuIndexOfCategoryId(2));
    EXPECT_EQ(Cell(ARow, file_row::siSelectionCode), code);
  };
  Main().lvFiles.SetItemIndex(1);
  Main().bsSkinButton2.Click();  // start; nothing lets the run go on before the pick
  pickAviForRow(1, "running");
  Main().bsSkinButton11.Click();  // pause: the run cannot end while M3 waits
  Main().lvFiles.SetItemIndex(2);
  pickAviForRow(2, "paused");
  Dialogs.ClearLog();
  Main().lvFilesDblClick(&Main().lvFiles);  // a rename: refused as well
  ASSERT_EQ(Dialogs.Messages().size(), 1u);
  EXPECT_EQ(Dialogs.Messages()[0].Text, TForm1::RowInRunText());
  EXPECT_FALSE(Main().edt.Visible());
  Main().bsSkinButton12.Click();  // resume
  ASSERT_TRUE(WaitForRunEnd());
  Dialogs.ClearLog();
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(Cell(r, file_row::siProgress), "100%") << r;
    EXPECT_TRUE(testing_support::ProbeFile(OutputOf(r), false).Ok) << OutputOf(r);
  }
  EXPECT_FALSE(std::filesystem::exists(Main().FileOutPutPath + "/M2.avi"));

  // The batch is over: the row takes a format again.
  Main().lvFiles.SetItemIndex(1);
  Main().bsSkinImagesMenu1.UserPick(catalogue::MenuIndexOfCategoryId(0));
  EXPECT_TRUE(Dialogs.Messages().empty());
  EXPECT_EQ(Cell(1, file_row::siOutputName), "M2.avi");
}

// While a batch runs, and while it is paused, a row of the batch keeps the settings its file is converted
// with, however it is selected (a click, by code as the arrow keys do, a move up or down): its six
// parameter combos stay disabled and a pick changes nothing, so every row shows what its output holds.
// After the batch the combos take picks again, except the video combos of an audio-only preset.
TEST_F(RowSettingsTest, ARowOfARunningBatchKeepsItsSettings) {
  // M1 converts first and long enough that the batch is still running when the checks below pause it,
  // also on a loaded machine.
  std::vector<std::string> files;
  for (auto [name, seconds] : {std::pair{"M1.avi", 12.0}, std::pair{"M2.avi", 2.0}, std::pair{"M3.avi", 2.0}})
    files.push_back(Clip(name, seconds));
  Start();
  ASSERT_NO_FATAL_FAILURE(ChoosePresetForNewFiles(Main(), 100));  // AVI: 25.00 fps, 44100 Hz
  Dialogs.AnswerOpenFiles({files[1], files[0]});
  Main().Button8.Click();
  Main().lvFiles.SetItemIndex(-1);
  Main().bsSkinImagesMenu1.SetItemIndex(catalogue::MenuIndexOfCategoryId(25));  // "MP3音频"
  Main().Button30.Click();
  const catalogue::TPresetChoices* mp3 = catalogue::FindPresetChoices(Main().ChosenPresetCode());
  ASSERT_TRUE(mp3 && mp3->VideoOff);
  Dialogs.AnswerOpenFiles({files[2]});
  Main().btnAdd.Click();
  ASSERT_EQ(Main().lvFiles.Count(), 3);
  ASSERT_EQ(Cell(2, file_row::siOutputName), "M3.mp3");
  Main().bsSkinComboBox5.SetItemIndex(2);  // nothing after the batch
  Main().bsSkinComboBox7.SetItemIndex(0);  // one file at a time: M2 and M3 wait

  // Each file's format and parameter choices (selection code, parameter index string, the six values),
  // as the batch took them.
  auto settingsOf = [&](int ARow) {
    std::vector<std::string> texts = {Cell(ARow, file_row::siSelectionCode), Cell(ARow, file_row::siParameterIndex)};
    for (TParamCombo combo : catalogue::FillOrder) texts.push_back(Cell(ARow, catalogue::RowSubItemOf(combo)));
    return texts;
  };
  std::map<std::string, std::vector<std::string>> converted;
  auto offersNoChange = [&](const char* AWay) {
    SCOPED_TRACE(AWay);
    ASSERT_FALSE(Main().btnClear.Enabled()) << "the batch is over already";
    TListItem* row = Main().lvFiles.Selected();
    ASSERT_NE(row, nullptr);
    for (TParamCombo combo : catalogue::FillOrder) EXPECT_FALSE(Main().ParamCombo(combo).Enabled());
    // The user's picks, as the user made them: none takes.
    for (auto [combo, item] : {std::pair{TParamCombo::FrameRate, "15.00"}, std::pair{TParamCombo::SampleRate, "22050"},
                               std::pair{TParamCombo::VideoBitrate, "600 kbps"}}) {
      const std::vector<std::string>& items = Main().ParamCombo(combo).Items();
      const auto found = std::find(items.begin(), items.end(), item);
      if (found != items.end()) Main().ParamCombo(combo).UserSelect(static_cast<int>(found - items.begin()));
    }
    EXPECT_EQ(settingsOf(row->Index()), converted[row->Caption()]);
  };
  Main().lvFiles.SetItemIndex(1);
  Main().bsSkinButton2.Click();  // start
  for (int r = 0; r < 3; ++r) converted[Main().lvFiles.Item(r).Caption()] = settingsOf(r);
  offersNoChange("the selected row of the batch");
  Main().lvFiles.UserSelect(0);
  offersNoChange("a click on the running row");
  Main().bsSkinButton11.Click();  // pause: the run cannot end while M2 and M3 wait
  Main().lvFiles.UserSelect(1);
  offersNoChange("a click on a waiting row, paused");
  Main().lvFiles.SetItemIndex(0);
  offersNoChange("the row above, by code");
  Main().bsSkinSpeedButton3.Click();  // down
  offersNoChange("moved down");
  Main().bsSkinSpeedButton4.Click();  // up again
  offersNoChange("moved up");
  Main().lvFiles.SetItemIndex(2);
  offersNoChange("the audio-only row");
  Main().bsSkinButton12.Click();  // resume
  ASSERT_TRUE(WaitForRunEnd());
  for (const auto& message : Dialogs.Messages()) ADD_FAILURE() << message.Text;

  // Every row shows what its output holds.
  for (int r = 0; r < 3; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(settingsOf(r), converted[Main().lvFiles.Item(r).Caption()]);
    const testing_support::ProbeResult out = testing_support::ProbeFile(OutputOf(r), false);
    ASSERT_TRUE(out.Ok) << out.Error;
    const testing_support::ProbedStream* audio = out.First(AVMEDIA_TYPE_AUDIO);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(std::to_string(audio->SampleRate), Cell(r, catalogue::RowSubItemOf(TParamCombo::SampleRate)));
    if (r == 2) continue;
    const testing_support::ProbedStream* video = out.First(AVMEDIA_TYPE_VIDEO);
    ASSERT_NE(video, nullptr);
    EXPECT_NEAR(av_q2d(video->FrameRate), std::stod(Cell(r, catalogue::RowSubItemOf(TParamCombo::FrameRate))), 0.01);
  }

  // After the batch: the audio-only row, still selected, offers its audio combos only; a video row
  // offers all six, and a pick goes into the row.
  for (TParamCombo combo : catalogue::FillOrder)
    EXPECT_EQ(Main().ParamCombo(combo).Enabled(),
              combo == TParamCombo::AudioBitrate || combo == TParamCombo::SampleRate)
        << static_cast<int>(combo);
  Main().lvFiles.UserSelect(0);
  for (TParamCombo combo : catalogue::FillOrder) EXPECT_TRUE(Main().ParamCombo(combo).Enabled());
  ASSERT_NO_FATAL_FAILURE(PickParamItem(Main(), TParamCombo::FrameRate, "15.00"));
  EXPECT_EQ(Cell(0, catalogue::RowSubItemOf(TParamCombo::FrameRate)), "15.00");
}

}  // namespace
