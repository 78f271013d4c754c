// The main window's catalogue: the six parameter combos of the chosen preset, the preset's defaults,
// and the selected row that follows a format change or a parameter combo.
#include <filesystem>
#include <fstream>

#include "app/FileRows.h"
#include "catalogue/ParameterChoices.h"
#include "tests/app/AppTestSupport.h"

namespace {

using namespace app_test;
using namespace gui;
using namespace file_row;

// Menu indexes of the categories used below.
constexpr int kMenuMov = 0;    // category 10, presets 1100-1103
constexpr int kMenuHd = 1;     // category 15, presets 1600-1609
constexpr int kMenuAvi = 9;    // category 0, presets 100-108
constexpr int kMenuMpeg = 12;  // category 3, presets 400-410
constexpr int kMenuMp3 = 23;   // category 25, presets 2600-2603 (audio only)
constexpr int kMenuAudio = 26; // category 29, presets 3000-3012 (audio only)

void Touch(const std::string& APath) { std::ofstream(APath, std::ios::binary) << "x"; }

class CatalogueWindowTest : public TAppTest {
protected:
  void SetUp() override {
    TAppTest::SetUp();
    Start();
  }

  // Records, in order, the runs of the three command buttons and the six combos' change handlers.
  void RecordEvents() {
    TForm1& f = Main();
    Wrap(f.Button33, "Button33");
    Wrap(f.Button32, "Button32");
    Wrap(f.Button13, "Button13");
    Wrap(f.bsSkinComboBox1, "size");
    Wrap(f.bsSkinComboBox2, "videoBitrate");
    Wrap(f.bsSkinComboBox9, "frameRate");
    Wrap(f.bsSkinComboBox3, "audioBitrate");
    Wrap(f.bsSkinComboBox10, "sampleRate");
    Wrap(f.bsSkinComboBox4, "aspect");
  }
  void Wrap(TButton& AButton, std::string AName) {
    TNotifyEvent inner = AButton.OnClick;
    AButton.OnClick = [this, inner, AName](TObject* ASender) {
      Events.push_back(AName);
      if (inner) inner(ASender);
    };
  }
  void Wrap(TComboBox& ACombo, std::string AName) {
    TNotifyEvent inner = ACombo.OnChange;
    ACombo.OnChange = [this, inner, AName](TObject* ASender) {
      Events.push_back(AName);
      if (inner) inner(ASender);
    };
  }

  // The user picks a category and then a format in it.
  void Choose(int AMenuIndex, int AFormatIndex) {
    Main().bsSkinImagesMenu1.UserPick(AMenuIndex);
    if (Main().bsSkinImagesMenu1.ItemIndex() != AMenuIndex) FAIL() << "menu " << AMenuIndex;
    Main().bsSkinOfficeComboBox1.UserSelect(AFormatIndex);
  }

  // Appends a row for AInput with its output name, and, when ASelect, selects it before its codes are
  // written.
  TListItem& AddRow(const std::string& AInput, const std::string& AOutputName, bool ASelect) {
    TListItem* row = Main().AddFileRow(AInput);
    EXPECT_NE(row, nullptr);
    if (ASelect) Main().lvFiles.SetItemIndex(row->Index());
    row->SetSubItem(siOutputName, AOutputName);
    row->SetSubItem(siSelectionCode, "1000");
    row->SetSubItem(siParameterIndex, "999999999999");
    for (int i = siVideoCodec; i < SubItemCount; ++i) row->SetSubItem(i, "old");
    return *row;
  }

  std::vector<std::string> RowSettings(const TListItem& ARow) const {
    return {ARow.SubItems().begin() + siVideoCodec, ARow.SubItems().end()};
  }
  std::string OutputFolder() { return Main().Video_OutPut_Folder_Edit.Text(); }

  std::vector<std::string> Events;
};

std::vector<std::string> ItemsOf(catalogue::TChoiceListId AList) {
  std::vector<std::string> items;
  for (std::string_view item : catalogue::ChoiceList(AList).Items) items.emplace_back(item);
  return items;
}

// Right after start: the first category's first preset (1100) in the six combos, all enabled.
TEST_F(CatalogueWindowTest, StartFillsTheCombosOfTheFirstPreset) {
  TForm1& f = Main();
  // The window's own preset was 1100; the output settings dialog, created after it, wrote its code 100.
  EXPECT_EQ(f.All_Trant_Number, 100);
  f.bsSkinOfficeComboBox1.SetItemIndex(0);
  EXPECT_EQ(f.All_Trant_Number, 1100);
  EXPECT_EQ(f.bsSkinComboBox1.Items(), ItemsOf(catalogue::clSZ1));
  EXPECT_EQ(f.bsSkinComboBox1.Text(), "保持原分辨率");
  EXPECT_EQ(f.bsSkinComboBox2.Items(), ItemsOf(catalogue::clVB18));
  EXPECT_EQ(f.bsSkinComboBox2.ItemIndex(), 5);
  EXPECT_EQ(f.bsSkinComboBox2.Text(), "1000 kbps");
  EXPECT_EQ(f.bsSkinComboBox9.Text(), "25.00");
  EXPECT_EQ(f.bsSkinComboBox3.Text(), "128 kbps");
  EXPECT_EQ(f.bsSkinComboBox10.Text(), "48000");
  EXPECT_EQ(f.bsSkinComboBox4.Text(), "保持原视频模式");
  for (TComboBox* c : {&f.bsSkinComboBox1, &f.bsSkinComboBox2, &f.bsSkinComboBox3, &f.bsSkinComboBox4,
                       &f.bsSkinComboBox9, &f.bsSkinComboBox10})
    EXPECT_TRUE(c->Enabled()) << c->Name();
  // No row: the preset's defaults were not applied.
  EXPECT_EQ(f.VideoSettings.Video_OutPutFileName, "");
  EXPECT_EQ(f.lvFiles.Count(), 0);
}

// An audio-only preset disables the four video combos with their one no-video item; the next video
// preset enables them again with full lists.
TEST_F(CatalogueWindowTest, AudioOnlyPresetThenVideoPreset) {
  TForm1& f = Main();
  f.bsSkinImagesMenu1.UserPick(kMenuMp3);  // format 0 selected: preset 2600
  EXPECT_EQ(f.All_Trant_Number, 2600);
  EXPECT_FALSE(f.VideoSettings.Video_DisableVideo);
  for (TComboBox* c : {&f.bsSkinComboBox1, &f.bsSkinComboBox2, &f.bsSkinComboBox4, &f.bsSkinComboBox9}) {
    SCOPED_TRACE(c->Name());
    EXPECT_FALSE(c->Enabled());
    EXPECT_EQ(c->ItemCount(), 1);
    EXPECT_EQ(c->ItemIndex(), 0);
  }
  EXPECT_EQ(f.bsSkinComboBox1.Text(), "该格式无视频");
  EXPECT_EQ(f.bsSkinComboBox2.Text(), "无视频");
  EXPECT_EQ(f.bsSkinComboBox9.Text(), "无视频");
  EXPECT_EQ(f.bsSkinComboBox4.Text(), "无视频");
  EXPECT_TRUE(f.bsSkinComboBox3.Enabled());
  EXPECT_TRUE(f.bsSkinComboBox10.Enabled());
  EXPECT_EQ(f.bsSkinComboBox3.Items(), ItemsOf(catalogue::clAB1));
  EXPECT_EQ(f.bsSkinComboBox3.Text(), "192 kbps");
  EXPECT_EQ(f.bsSkinComboBox10.Text(), "48000");

  Choose(kMenuHd, 2);  // preset 1602
  EXPECT_EQ(f.All_Trant_Number, 1602);
  for (TComboBox* c : {&f.bsSkinComboBox1, &f.bsSkinComboBox2, &f.bsSkinComboBox4, &f.bsSkinComboBox9})
    EXPECT_TRUE(c->Enabled()) << c->Name();
  EXPECT_EQ(f.bsSkinComboBox1.Items(), ItemsOf(catalogue::clSZ5));
  EXPECT_EQ(f.bsSkinComboBox1.Text(), "1280*720");
  EXPECT_EQ(f.bsSkinComboBox4.Items(), ItemsOf(catalogue::clAR1));
  EXPECT_GT(f.bsSkinComboBox2.ItemCount(), 1);
  EXPECT_GT(f.bsSkinComboBox9.ItemCount(), 1);
}

// Without a selected row a format change only refills the combos: their handlers run and change
// nothing, and the preset is not applied.
TEST_F(CatalogueWindowTest, FormatChangeWithoutASelectedRowTouchesNoRow) {
  TForm1& f = Main();
  Choose(kMenuAvi, 0);
  TListItem& row = AddRow("/in/clip.mov", "clip.mov", false);
  const std::vector<std::string> before = row.SubItems();
  f.VideoSettings.Video_VideoCodec = "unchanged";
  RecordEvents();

  f.bsSkinOfficeComboBox1.UserSelect(1);  // preset 101

  EXPECT_EQ(Events, (std::vector<std::string>{"Button33", "size", "videoBitrate", "frameRate", "audioBitrate"}));
  EXPECT_EQ(row.SubItems(), before);
  EXPECT_EQ(f.VideoSettings.Video_VideoCodec, "unchanged");
  EXPECT_EQ(f.VideoSettings.Video_FrameSize, "");
  EXPECT_EQ(f.All_Trant_Number, 101);
}

// With a selected row: the combos whose shown text changes write their positions and values, then the
// preset's defaults replace sub-items 10 to 23 with the values the combos show in 15 to 20 and the row
// takes every combo's position, the combos are read into the current output settings, and the row's
// output name and selection code follow the format.
TEST_F(CatalogueWindowTest, FormatChangeWithASelectedRowRunsTheWholeCascade) {
  TForm1& f = Main();
  Choose(kMenuAvi, 0);  // preset 100
  TListItem& row = AddRow("/in/clip.mov", "clip.mov", true);
  RecordEvents();

  f.bsSkinOfficeComboBox1.UserSelect(1);  // preset 101

  // Sample rate ("44100") and aspect ("保持原视频模式") read as before: their handlers do not run, yet
  // their pairs take the new preset's positions of those texts (the old pairs would name other items
  // of the new lists when the row is selected again).
  EXPECT_EQ(Events, (std::vector<std::string>{"Button33", "size", "videoBitrate", "frameRate", "audioBitrate",
                                              "Button32", "Button13"}));
  EXPECT_EQ(row.SubItem(siParameterIndex), "190613001004");
  // The preset's defaults, but where the combos' default items read otherwise (the preset's own frame
  // rate 25, 1600 and 256 kbit/s and sample rate 48000) the row takes what the combos show: the row
  // converts with the shown values, as the rows added with these combos do.
  EXPECT_EQ(RowSettings(row), (std::vector<std::string>{"libx264", "libmp3lame", "2", "", ".avi", "1280*720",
                                                        "1200000", "29.97", "192000", "44100", "", "False", "", ""}));
  EXPECT_EQ(f.VideoSettings.Video_FrameSize, "1280*720");
  EXPECT_EQ(f.VideoSettings.Video_FrameRate, "29.97");
  EXPECT_EQ(f.VideoSettings.Video_VideoBitrate, 1200000);
  EXPECT_EQ(f.VideoSettings.Video_AudioBitrate, 192000);
  EXPECT_EQ(f.VideoSettings.Video_AudioSampleRate, "44100");
  EXPECT_EQ(f.VideoSettings.Video_VideoCodec, "libx264");
  EXPECT_EQ(row.SubItem(siOutputName), "clip.avi");
  EXPECT_EQ(row.SubItem(siSelectionCode), "1001");  // 100 x (menu index 9 + 1) + format 1
  EXPECT_EQ(f.All_Trant_Number, 101);
  EXPECT_TRUE(f.lvFiles.Focused());

  // A choice of the user, then the same format picked again: the combo returns to its default item
  // (its handler runs) and the row to that item's value.
  f.bsSkinComboBox2.UserSelect(12);
  EXPECT_EQ(row.SubItem(siParameterIndex), "191213001004");
  EXPECT_EQ(row.SubItem(siVideoBitrate), "3500000");
  Events.clear();
  f.bsSkinOfficeComboBox1.UserSelect(1);
  EXPECT_EQ(Events, (std::vector<std::string>{"Button33", "videoBitrate", "Button32", "Button13"}));
  EXPECT_EQ(row.SubItem(siParameterIndex), "190613001004");
  EXPECT_EQ(row.SubItem(siVideoBitrate), "1200000");

  // Back to preset 100: the combo shows "900 kbps" and the row holds it, not the preset's own 816000.
  f.bsSkinOfficeComboBox1.UserSelect(0);
  EXPECT_EQ(row.SubItem(siVideoBitrate), "900000");
  EXPECT_EQ(f.bsSkinComboBox2.Text(), "900 kbps");
  EXPECT_EQ(f.VideoSettings.Video_VideoBitrate, 900000);
  EXPECT_EQ(row.SubItem(siParameterIndex), "000610000904");
}

// One parameter combo changed with a row selected: its pair, its field and its sub-item; the others stay.
TEST_F(CatalogueWindowTest, ParameterComboWritesItsPairAndValueIntoTheRow) {
  TForm1& f = Main();
  Choose(kMenuAvi, 0);
  TListItem& row = AddRow("/in/clip.mov", "clip.mov", true);
  row.SetSubItem(siParameterIndex, "110302070903");

  struct Case {
    TComboBox* Combo;
    int Index;
    int SubItem;
    std::string Value;
    std::string Pairs;
  } cases[] = {
      {&f.bsSkinComboBox2, 12, siVideoBitrate, "2500000", "111202070903"},
      // Item 4 is the "44100" the combo shows: no change event, neither the pair nor the value is written.
      {&f.bsSkinComboBox10, 4, siSampleRate, "old", "111202070903"},
      {&f.bsSkinComboBox10, 5, siSampleRate, "48000", "111202070905"},
      {&f.bsSkinComboBox4, 3, siAspect, "37:20", "111202030905"},
      {&f.bsSkinComboBox1, 19, siFrameSize, "1280*720", "191202030905"},
      {&f.bsSkinComboBox9, 0, siFrameRate, "", "191202030005"},
      {&f.bsSkinComboBox3, 16, siAudioBitrate, "320000", "191216030005"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Combo->Name() + " " + std::to_string(c.Index));
    c.Combo->UserSelect(c.Index);
    EXPECT_EQ(row.SubItem(siParameterIndex), c.Pairs);
    EXPECT_EQ(row.SubItem(c.SubItem), c.Value);
  }
  EXPECT_EQ(f.VideoSettings.Video_VideoBitrate, 2500000);
  EXPECT_EQ(f.VideoSettings.Video_AudioSampleRate, "48000");
  EXPECT_EQ(f.VideoSettings.Video_FrameAspectRatio, "37:20");
  EXPECT_EQ(f.VideoSettings.Video_FrameRate, "");
  EXPECT_EQ(f.VideoSettings.Video_AudioBitrate, 320000);

  // The AMR rates: a decimal number of kbit/s.
  Choose(kMenuAudio, 12);  // preset 3012
  f.bsSkinComboBox3.UserSelect(7);
  EXPECT_EQ(f.bsSkinComboBox3.Text(), "12.2 kbps");
  EXPECT_EQ(row.SubItem(siAudioBitrate), "12200");
  EXPECT_EQ(f.VideoSettings.Video_AudioBitrate, 12200);

  // Without a selected row a change reaches neither a row nor the current output settings.
  f.lvFiles.SetItemIndex(-1);
  const std::vector<std::string> before = row.SubItems();
  f.bsSkinComboBox3.UserSelect(0);
  EXPECT_EQ(row.SubItems(), before);
  EXPECT_EQ(f.VideoSettings.Video_AudioBitrate, 12200);
  // Button13 reads it when the next file is added.
  f.Button13.Click();
  EXPECT_EQ(f.VideoSettings.Video_AudioBitrate, 4750);
  EXPECT_EQ(f.VideoSettings.Video_VideoBitrate, -1000);  // "无视频"
  EXPECT_EQ(f.VideoSettings.Video_FrameSize, "");
}

// Presets whose defaults carry sentinels or an extension of their own, applied to a selected row. The
// bitrates are those the combos show: "无视频" (-1000) on the audio presets, whose own video bitrate is
// unset (-1); the disc preset's default items stand for its target (-1000).
TEST_F(CatalogueWindowTest, PresetDefaultsInTheSelectedRow) {
  struct Case {
    int Menu, Format;
    const char* Name;       // the row's output name: the caption's extension
    const char* FileExt;    // sub-item 14: the preset's own
    const char* VideoBitrate, *AudioBitrate, *DisableVideo, *Target, *Norm;
  } cases[] = {
      {kMenuMpeg, 8, "clip.mpg", "", "-1000", "-1000", "False", "dvd", "PAL"},      // 408
      {kMenuMp3, 0, "clip.mp3", ".mp3", "-1000", "192000", "True", "", ""},          // 2600
      {kMenuHd, 2, "clip.avi", ".mp4", "1200000", "192000", "False", "", ""},         // 1602
      {kMenuHd, 6, "clip.wmv", ".asf", "1600000", "128000", "False", "", ""},         // 1606
      {kMenuAudio, 6, "clip.ra", ".rm", "-1000", "112000", "True", "", ""},           // 3006
      {kMenuAudio, 10, "clip.flac", ".flac", "-1000", "192000", "True", "", ""},      // 3010
      {kMenuMov, 1, "clip.mov", ".mov", "1600000", "128000", "False", "", ""},        // 1101
  };
  TListItem& row = AddRow("/in/clip.mkv", "clip.mkv", true);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Menu) + "/" + std::to_string(c.Format));
    Choose(c.Menu, c.Format);
    EXPECT_EQ(row.SubItem(siOutputName), c.Name);
    EXPECT_EQ(row.SubItem(siFileExt), c.FileExt);
    EXPECT_EQ(row.SubItem(siVideoBitrate), c.VideoBitrate);
    EXPECT_EQ(row.SubItem(siAudioBitrate), c.AudioBitrate);
    EXPECT_EQ(row.SubItem(siDisableVideo), c.DisableVideo);
    EXPECT_EQ(row.SubItem(siTargetType), c.Target);
    EXPECT_EQ(row.SubItem(siNormType), c.Norm);
    EXPECT_EQ(row.SubItem(siSelectionCode), std::to_string(100 * (c.Menu + 1) + c.Format));
  }
}

// The output path of a file being added, under both choices of the collision combo.
TEST_F(CatalogueWindowTest, OutputPathOfANewFileFollowsTheCollisionRule) {
  TForm1& f = Main();
  Choose(kMenuAvi, 0);  // preset 100, ".avi"
  const std::string folder = OutputFolder();
  ASSERT_TRUE(std::filesystem::is_directory(folder));
  ASSERT_EQ(f.bsSkinComboBox6.Text(), "自动重命名");

  auto pathFor = [&](const std::string& AInput) {
    f.VideoSettings.Video_AddFileName = AInput;
    f.Button32.Click();
    return f.VideoSettings.Video_OutPutFileName;
  };
  EXPECT_EQ(pathFor("/a/movie.part1.mkv"), folder + "/movie.part1.avi");
  EXPECT_EQ(pathFor("/a/noext"), folder + "/noext.avi");
  EXPECT_EQ(pathFor("/a/clip.mov"), folder + "/clip.avi");
  EXPECT_EQ(f.All_Trant_Number, 100);

  // A file of another input with the same base name is not written over: the added row keeps its name.
  AddRow("/a/clip.mov", "clip.avi", false);
  EXPECT_EQ(pathFor("/b/clip.mov"), folder + "/clip_1.avi");
  // Existing files and the rows' names are skipped together; a folder of the name does not count.
  Touch(folder + "/clip_1.avi");
  std::filesystem::create_directory(folder + "/clip_2.avi");
  EXPECT_EQ(pathFor("/b/clip.mov"), folder + "/clip_2.avi");

  // "直接覆盖": the existing clip_1.avi is written over, but never the row's clip.avi.
  f.bsSkinComboBox6.UserSelect(0);
  EXPECT_EQ(pathFor("/b/clip.mov"), folder + "/clip_1.avi");
  EXPECT_EQ(f.lvFiles.Item(0).SubItem(siVideoCodec), "old");  // no row selected: no row written
}

// A format change gives the selected row's output name the new extension under the same rule.
TEST_F(CatalogueWindowTest, FormatChangeRenamesTheRowUnderTheCollisionRule) {
  TForm1& f = Main();
  Choose(kMenuMov, 0);
  const std::string folder = OutputFolder();
  Touch(folder + "/clip.avi");
  AddRow("/other/clip.mov", "clip_1.avi", false);
  TListItem& row = AddRow("/in/clip.mov", "clip.mov", true);

  Choose(kMenuAvi, 0);
  EXPECT_EQ(row.SubItem(siOutputName), "clip_2.avi");
  // Another AVI format leaves the name as it is.
  f.bsSkinOfficeComboBox1.UserSelect(3);
  EXPECT_EQ(row.SubItem(siOutputName), "clip_2.avi");
  // Back to MOV: only the extension changes.
  Choose(kMenuMov, 0);
  EXPECT_EQ(row.SubItem(siOutputName), "clip_2.mov");

  f.bsSkinComboBox6.UserSelect(0);  // "直接覆盖"
  row.SetSubItem(siOutputName, "clip.mov");
  Choose(kMenuAvi, 0);
  EXPECT_EQ(row.SubItem(siOutputName), "clip.avi");
}

}  // namespace
