// The output settings dialog on the control models, with a host of its own: the creation cascade, the
// category and format choices and what they fill, OK and Cancel, and the reset.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "gui/model/ScriptedDialogService.h"
#include "platform/Exception.h"
#include "settings_dialog/DialogChoices.h"
#include "settings_dialog/SettingsForm.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace gui;
using catalogue::TParamCombo;

class TFakeHost : public ISettingsDialogHost {
public:
  TCurrentOutputSettings& CurrentOutputSettings() override { return Settings; }
  void SetPresetNumber(int ACode) override { PresetNumbers.push_back(ACode); }
  std::string OutputFolder() const override { return Folder; }
  bool OverwriteOutputFiles() const override { return Overwrite; }

  TCurrentOutputSettings Settings;
  std::vector<int> PresetNumbers;  // every write of All_Trant_Number, in order
  std::string Folder = "/out";
  bool Overwrite = false;
};

class SettingsFormTest : public ::testing::Test {
protected:
  void SetUp() override { Application().Reset(); }
  void TearDown() override { Application().Reset(); }

  // The six combos' shown texts in fill order.
  static std::vector<std::string> ShownTexts(TForm6& AForm) {
    std::vector<std::string> texts;
    for (TParamCombo which : catalogue::FillOrder) texts.push_back(AForm.ParamCombo(which).Text());
    return texts;
  }
  // True when the six combos hold exactly the lists and default items of ACode's row.
  static void ExpectFilledFor(TForm6& AForm, int ACode) {
    const settings_dialog::TDialogChoiceRow* row = settings_dialog::FindDialogChoices(ACode);
    ASSERT_NE(row, nullptr);
    for (TParamCombo which : catalogue::FillOrder) {
      const TComboBox& combo = AForm.ParamCombo(which);
      const settings_dialog::TDialogChoice& choice = row->Of(which);
      EXPECT_EQ(combo.Items(), std::vector<std::string>(choice.Items().Items.begin(), choice.Items().Items.end()))
          << ACode << " " << combo.Name();
      EXPECT_EQ(combo.ItemIndex(), choice.DefaultIndex) << ACode << " " << combo.Name();
      EXPECT_EQ(combo.Text(), choice.DefaultText()) << ACode << " " << combo.Name();
      EXPECT_EQ(combo.Enabled(), !(row->AudioOnly && catalogue::IsVideoCombo(which))) << ACode << " " << combo.Name();
    }
  }

  TFakeHost Host;
};

TEST_F(SettingsFormTest, CreationListsTheFirstCategoryAndFillsTheCombosForCode100) {
  Host.Settings.Video_DisableVideo = true;
  TForm6 form(Host);

  EXPECT_EQ(form.Caption(), "设置选项");
  EXPECT_FALSE(form.Visible());
  EXPECT_EQ(form.ClientWidth(), 958);
  EXPECT_EQ(form.ClientHeight(), 474);
  ASSERT_EQ(form.bsSkinOfficeComboBox2.ItemCount(), 12);
  EXPECT_EQ(form.bsSkinOfficeComboBox2.ItemIndex(), 0);
  EXPECT_EQ(form.bsSkinOfficeComboBox2.Items()[11].Caption, "Flash视频");
  EXPECT_EQ(form.bsSkinOfficeComboBox2.Items()[11].ImageIndex, 11);
  EXPECT_EQ(form.ImageList1.Count(), 12);

  ASSERT_EQ(form.bsSkinOfficeComboBox1.ItemCount(), 15);
  EXPECT_EQ(form.bsSkinOfficeComboBox1.ItemIndex(), 0);
  EXPECT_EQ(form.bsSkinOfficeComboBox1.Items()[0].Title, "AVI - 音频视频交错格式(*.avi)");
  EXPECT_EQ(form.bsSkinOfficeComboBox1.Items()[0].Caption, "AVI最常用的视频格式,语音和影像同步组合在一起的文件格式");
  EXPECT_EQ(form.bsSkinOfficeComboBox1.Items()[14].Title, "RM - REAL视频格式(*.rm)");

  ExpectFilledFor(form, 100);
  // One run of Button18 (the format combo's click), which wrote the code and cleared the audio-only flag.
  EXPECT_EQ(Host.PresetNumbers, std::vector<int>{100});
  EXPECT_FALSE(Host.Settings.Video_DisableVideo);
  // Creation writes nothing else.
  EXPECT_EQ(Host.Settings.Video_OutPutFileName, "");
  EXPECT_EQ(Host.Settings.Video_VideoBitrate, 0);
}

TEST_F(SettingsFormTest, ChoosingACategoryListsItsFormatsAndFillsFormatZero) {
  TForm6 form(Host);
  struct TCase {
    int Category;
    int Formats;
  };
  for (const TCase c : {TCase{4, 6}, TCase{11, 4}, TCase{1, 13}, TCase{6, 14}}) {
    Host.PresetNumbers.clear();
    form.bsSkinOfficeComboBox2.UserSelect(c.Category);
    EXPECT_EQ(form.bsSkinOfficeComboBox1.ItemCount(), c.Formats) << c.Category;
    EXPECT_EQ(form.bsSkinOfficeComboBox1.ItemIndex(), 0);
    const int code = 100 * (c.Category + 1);
    EXPECT_EQ(Host.PresetNumbers, std::vector<int>{code});  // exactly one fill, for format 0
    ExpectFilledFor(form, code);
  }
}

// A category outside 0..11 lists no format; the format combo is still set to item 0, whose click fills
// the six combos for a code without a row: their lists are emptied and their texts stay.
TEST_F(SettingsFormTest, ACategoryOutOfRangeListsNothingAndStillSelectsItemZero) {
  for (int category : {-1, 12}) {
    SCOPED_TRACE(category);
    TForm6 form(Host);
    form.bsSkinOfficeComboBox1.SetItemIndex(5);
    const std::vector<std::string> before = ShownTexts(form);
    Host.PresetNumbers.clear();

    form.bsSkinOfficeComboBox2.SetItemIndex(category);
    EXPECT_EQ(form.bsSkinOfficeComboBox2.ItemIndex(), category);
    EXPECT_EQ(form.bsSkinOfficeComboBox1.ItemCount(), 0);
    EXPECT_EQ(form.bsSkinOfficeComboBox1.ItemIndex(), 0);
    EXPECT_EQ(Host.PresetNumbers, std::vector<int>{100 * (category + 1)});  // one click, one fill
    for (TParamCombo which : catalogue::FillOrder) {
      EXPECT_EQ(form.ParamCombo(which).ItemCount(), 0);
      EXPECT_TRUE(form.ParamCombo(which).Enabled());
    }
    EXPECT_EQ(ShownTexts(form), before);
  }
}

TEST_F(SettingsFormTest, ChoosingAFormatAgainDiscardsTheUsersPicks) {
  TForm6 form(Host);
  form.bsSkinOfficeComboBox1.UserSelect(4);  // code 104
  ExpectFilledFor(form, 104);
  EXPECT_EQ(form.bsSkinComboBox9.Text(), "保持原帧速率");
  form.bsSkinComboBox1.UserSelect(11);
  form.bsSkinComboBox3.UserSelect(0);
  EXPECT_EQ(form.bsSkinComboBox1.Text(), "640*480");

  Host.PresetNumbers.clear();
  form.bsSkinOfficeComboBox1.UserSelect(4);
  ExpectFilledFor(form, 104);
  EXPECT_EQ(Host.PresetNumbers, std::vector<int>{104});

  // The category already shown, chosen again: the list is rebuilt and format 0 filled anew.
  form.bsSkinComboBox2.UserSelect(0);
  form.bsSkinOfficeComboBox2.UserSelect(0);
  ExpectFilledFor(form, 100);
}

TEST_F(SettingsFormTest, AudioOnlyFormatsDisableTheVideoCombosUntilAVideoFormat) {
  TForm6 form(Host);
  form.bsSkinOfficeComboBox2.UserSelect(1);  // "常用音频", code 200
  ExpectFilledFor(form, 200);
  EXPECT_EQ(form.bsSkinComboBox1.Items(), std::vector<std::string>{"该格式无视频"});
  EXPECT_FALSE(form.bsSkinComboBox1.Enabled());
  EXPECT_TRUE(form.bsSkinComboBox3.Enabled());
  EXPECT_FALSE(Host.Settings.Video_DisableVideo);  // only the preset defaults set it

  form.bsSkinOfficeComboBox1.UserSelect(12);  // code 212
  EXPECT_EQ(form.bsSkinComboBox3.Text(), "7.4 kbps");
  EXPECT_EQ(form.bsSkinComboBox10.Text(), "8000");

  form.bsSkinOfficeComboBox2.UserSelect(0);  // back to code 100
  ExpectFilledFor(form, 100);
  EXPECT_EQ(form.bsSkinComboBox1.ItemCount(), 28);
}

TEST_F(SettingsFormTest, AFormatComboWithoutSelectionEmptiesTheListsButKeepsTheTexts) {
  TForm6 form(Host);
  const std::vector<std::string> before = ShownTexts(form);
  Host.Settings.Video_DisableVideo = true;
  form.bsSkinOfficeComboBox1.SetItemIndex(-1);  // code 99: no row
  EXPECT_EQ(Host.PresetNumbers.back(), 99);
  EXPECT_FALSE(Host.Settings.Video_DisableVideo);
  for (TParamCombo which : catalogue::FillOrder) {
    EXPECT_EQ(form.ParamCombo(which).ItemCount(), 0);
    EXPECT_TRUE(form.ParamCombo(which).Enabled());
  }
  EXPECT_EQ(ShownTexts(form), before);
}

TEST_F(SettingsFormTest, OkAppliesThePresetThenTheCombosAndCloses) {
  testing_support::TempDir out("tarsimo-dialog-ok");
  Host.Folder = out.Path().string();
  Host.Settings.Video_AddFileName = "/in/song.flac";
  Host.Settings.Video_TimeStart = 5;
  TForm6 form(Host);
  form.Show();

  form.bsSkinOfficeComboBox2.UserSelect(1);  // "常用音频", item 0: code 200
  form.bsSkinButton2.UserClick();
  EXPECT_FALSE(form.Visible());
  const TCurrentOutputSettings& s = Host.Settings;
  EXPECT_EQ(Host.PresetNumbers.back(), 200);
  EXPECT_TRUE(s.Video_DisableVideo);
  EXPECT_EQ(s.Video_OutPutFileName, out.File("song.mp3"));
  EXPECT_EQ(s.Video_FileExt, ".mp3");
  EXPECT_EQ(s.Video_AudioCodec, "libmp3lame");
  EXPECT_EQ(s.Video_FrameSize, "");
  EXPECT_EQ(s.Video_FrameRate, "");
  EXPECT_EQ(s.Video_VideoBitrate, -1000);
  EXPECT_EQ(s.Video_FrameAspectRatio, "");
  EXPECT_EQ(s.Video_AudioBitrate, 128000);
  EXPECT_EQ(s.Video_AudioSampleRate, "44100");  // the combo wins over the row's "48000"
  EXPECT_EQ(s.Video_TimeStart, 5);

  // A video format with the user's picks: the combos decide their six fields, the row the rest.
  form.Show();
  form.bsSkinOfficeComboBox2.UserSelect(3);
  form.bsSkinOfficeComboBox1.UserSelect(11);  // code 411: 16:9 both in the row and the combo
  form.bsSkinComboBox4.UserSelect(1);         // "普通视频4:3模式"
  form.bsSkinComboBox9.UserSelect(0);         // "保持原帧速率"
  form.bsSkinComboBox2.UserSelect(8);         // "2000 kbps"
  form.bsSkinButton2.UserClick();
  EXPECT_FALSE(s.Video_DisableVideo);
  EXPECT_EQ(s.Video_OutPutFileName, out.File("song.mp4"));
  EXPECT_EQ(s.Video_VideoCodec, "libxvid");
  EXPECT_EQ(s.Video_FrameSize, "640*272");
  EXPECT_EQ(s.Video_FrameRate, "");
  EXPECT_EQ(s.Video_VideoBitrate, 2000000);
  EXPECT_EQ(s.Video_FrameAspectRatio, "4:3");
  EXPECT_EQ(s.Video_AudioSampleRate, "48000");
}

TEST_F(SettingsFormTest, OkNumbersAnExistingOutputUnlessTheOverwriteRadioIsChecked) {
  testing_support::TempDir out("tarsimo-dialog-ok");
  Host.Folder = out.Path().string();
  Host.Settings.Video_AddFileName = "/in/clip.mov";
  std::ofstream(out.File("clip.avi")) << "x";
  TForm6 form(Host);
  form.bsSkinButton2.Click();
  EXPECT_EQ(Host.Settings.Video_OutPutFileName, out.File("clip_1.avi"));
  Host.Overwrite = true;
  form.bsSkinButton2.Click();
  EXPECT_EQ(Host.Settings.Video_OutPutFileName, out.File("clip.avi"));
}

TEST_F(SettingsFormTest, CancelOnlyHides) {
  Host.Settings.Reset();
  Host.Settings.Video_VideoCodec = "mine";
  TForm6 form(Host);
  form.Show();
  form.bsSkinOfficeComboBox2.UserSelect(1);
  Host.Settings.Video_DisableVideo = true;
  form.bsSkinOfficeComboBox1.UserSelect(3);  // code 203 writes the code and the flag at once
  EXPECT_FALSE(Host.Settings.Video_DisableVideo);
  form.bsSkinButton3.UserClick();
  EXPECT_FALSE(form.Visible());
  EXPECT_EQ(Host.PresetNumbers.back(), 203);
  EXPECT_EQ(Host.Settings.Video_VideoCodec, "mine");
  EXPECT_EQ(Host.Settings.Video_VideoBitrate, -1);
  EXPECT_EQ(Host.Settings.Video_OutPutFileName, "");
}

TEST_F(SettingsFormTest, AConversionErrorUnderOkLeavesTheDialogOpen) {
  TForm6 form(Host);
  form.Show();
  form.bsSkinComboBox1.UserSelect(4);           // "320*240"
  form.bsSkinComboBox2.SetItemIndex(-1);        // an empty video bitrate text
  EXPECT_THROW(form.bsSkinButton2.Click(), Exception);
  EXPECT_TRUE(form.Visible());
  EXPECT_EQ(Host.Settings.Video_FrameSize, "320*240");  // the preset and the steps before are written
  EXPECT_EQ(Host.Settings.Video_VideoCodec, "mpeg4");
  EXPECT_EQ(Host.Settings.Video_VideoBitrate, 816000);  // the row's, not overwritten
}

TEST_F(SettingsFormTest, TheResetClearsTheSettingsButTheInputFile) {
  TForm6 form(Host);
  form.bsSkinButton2.Click();
  Host.Settings.Video_AddFileName = "/in/a.avi";
  Host.Settings.Video_TimeLength = 9;
  form.Button6.Click();
  const TCurrentOutputSettings& s = Host.Settings;
  EXPECT_EQ(s.Video_AddFileName, "/in/a.avi");
  EXPECT_EQ(s.Video_AudioVolume, "256");
  EXPECT_EQ(s.Video_VideoBitrate, -1);
  EXPECT_EQ(s.Video_AudioBitrate, -1);
  EXPECT_EQ(s.Video_TimeLength, -1);
  EXPECT_EQ(s.Video_VideoTag, "");
  EXPECT_EQ(s.Video_OutPutFileName, "");
  EXPECT_FALSE(s.Video_DisableVideo);
}

}  // namespace
