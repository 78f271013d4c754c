// The main window's earlier catalogue: its category combo and the three operations behind the hidden
// buttons Button2 (format list), Button18 (parameter combos) and Button5 (defaults).
#include <fstream>

#include "app/FileRows.h"
#include "catalogue/earlier/EarlierCatalogue.h"
#include "catalogue/earlier/EarlierChoices.h"
#include "tests/app/AppTestSupport.h"

namespace {

using namespace app_test;
using namespace gui;
using namespace file_row;
namespace earlier = catalogue::earlier;

std::vector<std::string> ItemsOf(earlier::TChoiceListId AList) {
  std::vector<std::string> items;
  for (std::string_view item : earlier::ChoiceList(AList).Items) items.emplace_back(item);
  return items;
}

class EarlierWindowTest : public TAppTest {
protected:
  void SetUp() override {
    TAppTest::SetUp();
    Start();
    // Counts the format combo's change events and the items it held at each.
    TNotifyEvent inner = Main().bsSkinOfficeComboBox1.OnChange;
    Main().bsSkinOfficeComboBox1.OnChange = [this, inner](TObject* ASender) {
      FormatChanges.push_back(Main().bsSkinOfficeComboBox1.ItemCount());
      if (inner) inner(ASender);
    };
  }

  // Lists the earlier category's formats (Button2) and selects one of them.
  void ChooseEarlier(int ACategory, int AFormat) {
    Main().bsSkinOfficeComboBox2.SetItemIndex(ACategory);
    Main().Button2.Click();
    if (AFormat != 0) Main().bsSkinOfficeComboBox1.SetItemIndex(AFormat);
  }

  // Appends a row for AInput with known sub-items and selects it.
  TListItem& AddSelectedRow(const std::string& AInput) {
    TListItem* row = Main().AddFileRow(AInput);
    EXPECT_NE(row, nullptr);
    Main().lvFiles.SetItemIndex(row->Index());
    row->SetSubItem(siOutputName, "keep.out");
    row->SetSubItem(siParameterIndex, "999999999999");
    for (int i = siVideoCodec; i < SubItemCount; ++i) row->SetSubItem(i, "old");
    return *row;
  }

  std::vector<TComboBox*> SixCombos() {
    TForm1& f = Main();
    return {&f.bsSkinComboBox1, &f.bsSkinComboBox2, &f.bsSkinComboBox9,
            &f.bsSkinComboBox3, &f.bsSkinComboBox10, &f.bsSkinComboBox4};
  }
  std::vector<std::string> ShownTexts() {
    std::vector<std::string> texts;
    for (TComboBox* combo : SixCombos()) texts.push_back(combo->Text());
    return texts;
  }
  std::vector<bool> EnabledStates() {
    std::vector<bool> states;
    for (TComboBox* combo : SixCombos()) states.push_back(combo->Enabled());
    return states;
  }
  std::string OutputFolder() { return Main().Video_OutPut_Folder_Edit.Text(); }

  std::vector<int> FormatChanges;
};

TEST_F(EarlierWindowTest, CategoryComboAsDesigned) {
  TForm1& f = Main();
  ASSERT_EQ(f.bsSkinOfficeComboBox2.ItemCount(), 17);
  EXPECT_EQ(f.bsSkinOfficeComboBox2.ItemIndex(), 0);
  EXPECT_EQ(f.bsSkinOfficeComboBox2.Items()[0].Caption, "常用视频");
  EXPECT_EQ(f.bsSkinOfficeComboBox2.Items()[16].Caption, "MKV视频");
  EXPECT_EQ(f.bsSkinOfficeComboBox2.Items()[12].ImageIndex, 15);
  EXPECT_EQ(f.bsSkinOfficeComboBox2.Images(), &f.ImageList1);
  EXPECT_GE(f.ImageList1.Count(), 20);
  for (const TOfficeItem& item : f.bsSkinOfficeComboBox2.Items()) EXPECT_TRUE(item.Enabled && !item.Header);
  // Below the visible part of its tab sheet; the hidden buttons lie on the off-screen command panel.
  EXPECT_GE(f.bsSkinOfficeComboBox2.Top(), f.bsSkinPageControl1.Height());
  for (TButton* button : {&f.Button2, &f.Button5, &f.Button18}) EXPECT_EQ(button->Parent(), &f.pnlCommands);
  EXPECT_EQ(f.Button18.Caption(), "根据combox添加预设选项");

  // Its change handler does nothing: the live format list and the combos stay.
  const std::vector<TOfficeItem> formats = f.bsSkinOfficeComboBox1.Items();
  const std::vector<std::string> texts = ShownTexts();
  const int presetCode = f.All_Trant_Number;
  f.bsSkinOfficeComboBox2.SetItemIndex(5);
  EXPECT_EQ(f.bsSkinOfficeComboBox1.Items(), formats);
  EXPECT_EQ(ShownTexts(), texts);
  EXPECT_EQ(f.All_Trant_Number, presetCode);
}

// Every category's list, item by item, each run ending in one change of the complete list.
TEST_F(EarlierWindowTest, Button2ListsTheChosenCategory) {
  TForm1& f = Main();
  int total = 0;
  for (int category = 0; category < earlier::CategoryCount; ++category) {
    SCOPED_TRACE(category);
    FormatChanges.clear();
    ChooseEarlier(category, 0);
    const auto formats = earlier::FormatList(category);
    ASSERT_EQ(f.bsSkinOfficeComboBox1.ItemCount(), static_cast<int>(formats.size()));
    for (std::size_t i = 0; i < formats.size(); ++i) {
      const TOfficeItem& item = f.bsSkinOfficeComboBox1.Items()[i];
      EXPECT_EQ(item.Title, formats[i].Title);
      EXPECT_EQ(item.Caption, formats[i].Caption);
      EXPECT_EQ(item.ImageIndex, static_cast<int>(i % 2));
      EXPECT_TRUE(item.Enabled && !item.Header);
    }
    EXPECT_EQ(f.bsSkinOfficeComboBox1.ItemIndex(), 0);
    EXPECT_EQ(FormatChanges, std::vector<int>{static_cast<int>(formats.size())});
    total += f.bsSkinOfficeComboBox1.ItemCount();
  }
  EXPECT_EQ(total, 147);

  f.bsSkinOfficeComboBox2.SetItemIndex(0);
  f.Button2.Click();
  EXPECT_EQ(f.bsSkinOfficeComboBox1.Items().front().Title, "AVI - 音频视频交错格式(*.avi)");
  EXPECT_EQ(f.bsSkinOfficeComboBox1.Items().back().Title, "RM - REAL视频格式(*.rm)");
  EXPECT_EQ(f.bsSkinOfficeComboBox1.Items().back().ImageIndex, 0);
  // A second run with item index 0 already: the same list, one more change.
  const std::vector<TOfficeItem> first = f.bsSkinOfficeComboBox1.Items();
  FormatChanges.clear();
  f.Button2.Click();
  EXPECT_EQ(f.bsSkinOfficeComboBox1.Items(), first);
  EXPECT_EQ(FormatChanges, std::vector<int>{15});
  EXPECT_EQ(f.bsSkinOfficeComboBox2.ItemIndex(), 0);  // read, never written
}

// A category outside 0..16: no format is listed, and the format combo is still set to item 0 with one
// change event, so its index names no item while the list is empty.
TEST_F(EarlierWindowTest, Button2WithACategoryOutOfRangeListsNothingAndSelectsItemZero) {
  TForm1& f = Main();
  for (int category : {-1, 17}) {
    SCOPED_TRACE(category);
    f.bsSkinOfficeComboBox2.SetItemIndex(5);
    f.Button2.Click();  // a list of formats first, its item 0 selected
    f.bsSkinOfficeComboBox1.SetItemIndex(3);
    FormatChanges.clear();

    f.bsSkinOfficeComboBox2.SetItemIndex(category);
    EXPECT_EQ(f.bsSkinOfficeComboBox2.ItemIndex(), category);
    f.Button2.Click();
    EXPECT_EQ(f.bsSkinOfficeComboBox1.ItemCount(), 0);
    EXPECT_EQ(f.bsSkinOfficeComboBox1.ItemIndex(), 0);
    EXPECT_EQ(f.bsSkinOfficeComboBox1.ShownText(), "");
    EXPECT_EQ(FormatChanges, std::vector<int>{0});  // one change, raised on the empty list
    EXPECT_EQ(f.ChosenEarlierPresetCode(), 100 * (category + 1));
  }
}

TEST_F(EarlierWindowTest, Button18FillsTheSixCombos) {
  TForm1& f = Main();
  ChooseEarlier(0, 0);  // code 100
  f.Button18.Click();
  EXPECT_EQ(f.All_Trant_Number, 100);
  EXPECT_EQ(f.bsSkinComboBox1.Items(), ItemsOf(earlier::clER1));
  EXPECT_EQ(f.bsSkinComboBox2.Items(), ItemsOf(earlier::clEV1));
  EXPECT_EQ(f.bsSkinComboBox9.Items(), ItemsOf(earlier::clEF1));
  EXPECT_EQ(f.bsSkinComboBox3.Items(), ItemsOf(earlier::clEB1));
  EXPECT_EQ(f.bsSkinComboBox10.Items(), ItemsOf(earlier::clES1));
  EXPECT_EQ(f.bsSkinComboBox4.Items(), ItemsOf(earlier::clEA1));
  EXPECT_EQ(ShownTexts(),
            (std::vector<std::string>{"保持原分辨率", "816 kbps", "25.00", "128 kbps", "44100", "保持原视频模式"}));
  EXPECT_EQ(f.bsSkinComboBox2.ItemIndex(), 3);
  EXPECT_EQ(EnabledStates(), std::vector<bool>(6, true));
  EXPECT_FALSE(f.VideoSettings.Video_DisableVideo);

  // 109: the short aspect list, frame rate "12", the single sample rate.
  f.bsSkinOfficeComboBox1.SetItemIndex(9);
  f.Button18.Click();
  EXPECT_EQ(f.bsSkinComboBox4.Items(), (std::vector<std::string>{"保持原视频模式", "普通视频4:3模式"}));
  EXPECT_EQ(f.bsSkinComboBox9.Text(), "12");
  EXPECT_EQ(f.bsSkinComboBox10.Items(), std::vector<std::string>{"8000"});

  // 1303, twice: each list holds its entries once.
  ChooseEarlier(12, 3);
  f.Button18.Click();
  f.Button18.Click();
  EXPECT_EQ(f.All_Trant_Number, 1303);
  EXPECT_EQ(f.bsSkinComboBox1.Items(), ItemsOf(earlier::clER19));
  EXPECT_EQ(ShownTexts(),
            (std::vector<std::string>{"720*576", "1500 kbps", "30.00", "160 kbps", "48000", "保持原视频模式"}));
}

// An audio-only code disables the four video combos with their one no-video entry; a video code enables
// them again.
TEST_F(EarlierWindowTest, Button18AudioOnlyCodes) {
  TForm1& f = Main();
  f.VideoSettings.Video_DisableVideo = true;
  ChooseEarlier(1, 0);  // code 200
  f.Button18.Click();
  EXPECT_EQ(f.All_Trant_Number, 200);
  EXPECT_EQ(f.bsSkinComboBox1.Items(), std::vector<std::string>{"该格式无视频"});
  for (TComboBox* combo : {&f.bsSkinComboBox2, &f.bsSkinComboBox9, &f.bsSkinComboBox4})
    EXPECT_EQ(combo->Items(), std::vector<std::string>{"无视频"}) << combo->Name();
  EXPECT_EQ(ShownTexts(), (std::vector<std::string>{"该格式无视频", "无视频", "无视频", "128 kbps", "44100", "无视频"}));
  EXPECT_EQ(EnabledStates(), (std::vector<bool>{false, false, false, true, true, false}));
  EXPECT_FALSE(f.VideoSettings.Video_DisableVideo);  // the combos say it; the field stays False

  f.bsSkinOfficeComboBox1.SetItemIndex(12);  // code 212
  f.Button18.Click();
  EXPECT_EQ(f.bsSkinComboBox3.Items(), ItemsOf(earlier::clEB3));
  EXPECT_EQ(f.bsSkinComboBox3.Text(), "7.4 kbps");
  EXPECT_EQ(f.bsSkinComboBox10.Items(), std::vector<std::string>{"8000"});

  ChooseEarlier(6, 7);  // code 707
  f.Button18.Click();
  EXPECT_EQ(EnabledStates(), std::vector<bool>(6, true));
  EXPECT_EQ(f.bsSkinComboBox2.Text(), "160 kbps");
  EXPECT_EQ(f.bsSkinComboBox9.Text(), "15");
}

// Codes without an entry: empty lists, all enabled, the code kept.
TEST_F(EarlierWindowTest, Button18CodeWithoutEntry) {
  TForm1& f = Main();
  ChooseEarlier(1, 0);
  f.Button18.Click();  // disables four combos first
  struct Case {
    int Category;
    int Format;
    int Code;
  };
  for (const Case& c : {Case{0, -1, 99}, Case{-1, 0, 0}, Case{-1, 3, 3}}) {
    SCOPED_TRACE(c.Code);
    f.bsSkinOfficeComboBox2.SetItemIndex(c.Category);
    f.bsSkinOfficeComboBox1.SetItemIndex(c.Format);  // the 13 formats of category 1 stay listed
    f.Button18.Click();
    EXPECT_EQ(f.All_Trant_Number, c.Code);
    for (TComboBox* combo : SixCombos()) EXPECT_EQ(combo->ItemCount(), 0) << combo->Name();
    EXPECT_EQ(EnabledStates(), std::vector<bool>(6, true));
  }
}

// Selecting the defaults runs the change handler of each combo whose shown text changes, and only those:
// with a row selected they write their positions into the row.
TEST_F(EarlierWindowTest, Button18RunsTheChangeHandlersOfChangedCombos) {
  TForm1& f = Main();
  // Button2's selection of format 0 runs the live change handling, which shows live preset 1100:
  // "保持原分辨率", "1000 kbps", "25.00", "128 kbps", "48000", "保持原视频模式". Code 100 then changes
  // only the video bitrate and the sample rate.
  ChooseEarlier(0, 0);
  ASSERT_EQ(ShownTexts(), (std::vector<std::string>{"保持原分辨率", "1000 kbps", "25.00", "128 kbps", "48000",
                                                    "保持原视频模式"}));
  TListItem& row = AddSelectedRow("/in/movie.avi");
  f.Button18.Click();
  EXPECT_EQ(row.SubItem(siParameterIndex), "990399999904");
  EXPECT_EQ(row.SubItem(siVideoBitrate), "816000");
  EXPECT_EQ(row.SubItem(siSampleRate), "44100");
  EXPECT_EQ(row.SubItem(siFrameSize), "old");
}

TEST_F(EarlierWindowTest, Button5AppliesTheDefaultsToSettingsAndSelectedRow) {
  TForm1& f = Main();
  ChooseEarlier(0, 1);  // code 101
  TListItem& row = AddSelectedRow("/in/movie.avi");
  f.VideoSettings.Video_AddFileName = "/in/movie.avi";
  f.VideoSettings.Video_VideoFilters = "stale";
  f.Button5.Click();
  EXPECT_EQ(f.All_Trant_Number, 101);
  EXPECT_EQ(f.VideoSettings.Video_OutPutFileName, OutputFolder() + "/movie.mp4");
  EXPECT_EQ(f.VideoSettings.Video_VideoFilters, "");  // reset first
  EXPECT_EQ(f.VideoSettings.Video_AudioVolume, "256");
  EXPECT_EQ(f.VideoSettings.Video_AddFileName, "/in/movie.avi");
  EXPECT_EQ(std::vector<std::string>(row.SubItems().begin() + siVideoCodec, row.SubItems().end()),
            (std::vector<std::string>{"mpeg4", "libmp3lame", "2", "", ".mp4", "", "816000", "25", "128000", "44100", "",
                                      "False", "", ""}));
  EXPECT_EQ(row.SubItem(siOutputName), "keep.out");

  // An existing output file and "自动重命名": the first free number; "直接覆盖": the plain name.
  std::ofstream(OutputFolder() + "/movie.mp4") << "x";
  f.Button5.Click();
  EXPECT_EQ(f.VideoSettings.Video_OutPutFileName, OutputFolder() + "/movie_1.mp4");
  f.bsSkinComboBox6.SetItemIndex(0);
  f.Button5.Click();
  EXPECT_EQ(f.VideoSettings.Video_OutPutFileName, OutputFolder() + "/movie.mp4");

  // Audio-only 200 and the target preset 111 in the row (chosen while no row is selected, so that the
  // format combo's own change handling leaves the row alone).
  f.lvFiles.SetItemIndex(-1);
  ChooseEarlier(1, 0);
  f.lvFiles.SetItemIndex(row.Index());
  f.Button5.Click();
  EXPECT_EQ(row.SubItem(siVideoBitrate), "-1");
  EXPECT_EQ(row.SubItem(siDisableVideo), "True");
  EXPECT_TRUE(f.VideoSettings.Video_DisableVideo);
  f.lvFiles.SetItemIndex(-1);
  ChooseEarlier(0, 11);
  f.lvFiles.SetItemIndex(row.Index());
  f.Button5.Click();
  EXPECT_EQ(row.SubItem(siVideoBitrate), "-1000");
  EXPECT_EQ(row.SubItem(siAudioBitrate), "-1000");
  EXPECT_EQ(row.SubItem(siTargetType), "dvd");
  EXPECT_EQ(row.SubItem(siNormType), "PAL");
  EXPECT_EQ(row.SubItem(siFileExt), "");
  for (int i = siVideoCodec; i <= siFrameSize; ++i) EXPECT_EQ(row.SubItem(i), "") << i;
  EXPECT_EQ(f.VideoSettings.Video_OutPutFileName, OutputFolder() + "/movie.mpg");
}

TEST_F(EarlierWindowTest, Button5WithoutRowOrEntry) {
  TForm1& f = Main();
  TListItem& row = AddSelectedRow("/in/movie.avi");
  f.lvFiles.SetItemIndex(-1);
  ChooseEarlier(4, 2);  // code 502
  f.VideoSettings.Video_AddFileName = "/in/clip.mkv";
  f.Button5.Click();
  EXPECT_EQ(f.VideoSettings.Video_FrameAspectRatio, "16:9");
  EXPECT_EQ(f.VideoSettings.Video_OutPutFileName, OutputFolder() + "/clip.mp4");
  EXPECT_EQ(row.SubItem(siVideoCodec), "old");  // no row selected: the list is left alone

  // No format selected: code 499, the reset values and the folder alone.
  f.bsSkinOfficeComboBox1.SetItemIndex(-1);
  f.Button5.Click();
  EXPECT_EQ(f.All_Trant_Number, 499);
  EXPECT_EQ(f.VideoSettings.Video_OutPutFileName, OutputFolder() + "/");
  EXPECT_EQ(f.VideoSettings.Video_FrameAspectRatio, "");
  EXPECT_EQ(f.VideoSettings.Video_VideoBitrate, -1);
  EXPECT_FALSE(f.VideoSettings.Video_DisableVideo);
}

}  // namespace
