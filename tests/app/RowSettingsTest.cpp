// The settings a row converts with at Start against what the six parameter combos show for it. Files
// added together with the combos untouched convert alike, whichever row the add left selected; a row
// whose combo the user changed keeps its own value through later adds and selections; a format chosen
// anew for a selected row converts with the combos' items of that format. Read from the slot records
// that Start builds the tasks from (the records the converter's tasks are given).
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

// The fields of a task's output that the six combos decide.
struct TComboFields {
  std::string FrameSize;
  int VideoBitrate = 0;
  std::string FrameRate;
  int AudioBitrate = 0;
  int SampleRate = 0;
  std::string Aspect;
  bool operator==(const TComboFields&) const = default;
};

std::ostream& operator<<(std::ostream& AOut, const TComboFields& AFields) {
  return AOut << "{size '" << AFields.FrameSize << "', video " << AFields.VideoBitrate << ", rate '"
              << AFields.FrameRate << "', audio " << AFields.AudioBitrate << ", sample rate " << AFields.SampleRate
              << ", aspect '" << AFields.Aspect << "'}";
}

class RowSettingsTest : public TAppTest {
protected:
  void SetUp() override {
    TAppTest::SetUp();
    ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries));
    testing_support::ClipSpec spec = testing_support::AviPcmClip();
    spec.Duration = 1.0;
    Clip = testing_support::MakeClipOrFail(Media, "clip.avi", spec);
    ASSERT_FALSE(Clip.empty());
  }

  // Rebuilds the task list from the rows as Start does and returns what row ARow's task is given.
  TComboFields TaskFields(int ARow) {
    const TOutputOptions& out = Main().OO1[static_cast<std::size_t>(ARow)];
    return {out.FrameSize, out.VideoBitrate, out.FrameRate, out.AudioBitrate, out.AudioSampleRate,
            out.FrameAspectRatio};
  }
  void BuildTasks() {
    Main().button28.Click();
    ASSERT_EQ(Main().Quellin->TasksCount(), Main().lvFiles.Count());
  }
  // What the combos show, read as a task takes it: -1 (unset) for an automatic sample rate or bitrate.
  TComboFields ShownFields() {
    auto text = [&](TParamCombo ACombo) { return Main().ParamCombo(ACombo).Text(); };
    TComboFields fields;
    fields.FrameSize = catalogue::FrameSizeOfText(text(TParamCombo::Size));
    fields.VideoBitrate = catalogue::VideoBitrateOfText(text(TParamCombo::VideoBitrate));
    fields.FrameRate = catalogue::FrameRateOfText(text(TParamCombo::FrameRate));
    fields.AudioBitrate = catalogue::AudioBitrateOfText(text(TParamCombo::AudioBitrate));
    if (fields.AudioBitrate < 0) fields.AudioBitrate = -1;
    const std::string rate = catalogue::SampleRateOfText(text(TParamCombo::SampleRate), catalogue::TAutoSampleRate::Empty);
    fields.SampleRate = rate.empty() ? -1 : std::stoi(rate);
    fields.Aspect = catalogue::AspectOfText(text(TParamCombo::Aspect)).value_or("?");
    return fields;
  }

  testing_support::TempDir Media{"tarsimo-rows"};
  std::string Clip;
};

// The default preset, combos untouched: three files added at once. The add leaves the last row selected,
// which brings the catalogue to that row; every row still converts with what the combos show.
TEST_F(RowSettingsTest, FilesAddedTogetherConvertAsTheCombosShowWhicheverRowIsSelected) {
  Start();
  const int preset = Main().ChosenPresetCode();
  ASSERT_NE(catalogue::FindPresetChoices(preset), nullptr) << preset;
  const TComboFields shown = ShownFields();
  Dialogs.AnswerOpenFiles({Clip, Clip, Clip});
  Main().Button8.Click();
  ASSERT_EQ(Main().lvFiles.Count(), 3);
  ASSERT_EQ(Main().lvFiles.ItemIndex(), 2);
  EXPECT_EQ(ShownFields(), shown) << "the selection changed what the combos show";

  ASSERT_NO_FATAL_FAILURE(BuildTasks());
  for (int r = 0; r < 3; ++r) EXPECT_EQ(TaskFields(r), shown) << "row " << r;

  // Selecting the other rows changes nothing either, nor does one more file added with a row selected
  // (the add writes the preset into the row selected before it).
  for (int r : {0, 1}) Main().lvFiles.SetItemIndex(r);
  Dialogs.AnswerOpenFiles({Clip});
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
  Dialogs.AnswerOpenFiles({Clip, Clip});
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
  Dialogs.AnswerOpenFiles({Clip});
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
  Dialogs.AnswerOpenFiles({Clip});
  Main().btnAdd.Click();
  ASSERT_EQ(Main().lvFiles.Count(), 1);
  ASSERT_NO_FATAL_FAILURE(ChooseFirstFormatPreset(Main(), 100));
  const TComboFields shown = ShownFields();
  ASSERT_NO_FATAL_FAILURE(BuildTasks());
  EXPECT_EQ(TaskFields(0), shown);
}

}  // namespace
