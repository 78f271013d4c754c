// The earlier catalogue's tables: its 17 categories and format lists, the choice lists and choices of its
// 147 presets, their default output settings, and applying a preset to the current output settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "catalogue/FormatCatalogue.h"
#include "catalogue/earlier/EarlierCatalogue.h"
#include "catalogue/earlier/EarlierChoices.h"
#include "catalogue/earlier/EarlierPresetDefaults.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace catalogue::earlier;
using catalogue::TParamCombo;
using catalogue::TPresetDefaults;

// Kept in ascending code order, because two tests collect codes in table order and compare the
// whole vector: a new preset without video has to be inserted at its sorted place. 200 to 212 are
// all 13 formats of the second category; the other five sit in categories that also hold video
// formats.
const std::vector<int> AudioOnlyCodes = {200, 201, 202, 203, 204, 205, 206,  207,  208,
                                         209, 210, 211, 212, 708, 1202, 1203, 1505, 1506};

// Copies the views into owned strings, so that a list can be compared with a vector of strings in
// one check and a failure prints both sides.
std::vector<std::string> Texts(std::span<const std::string_view> AItems) {
  // The braces take the iterator pair as a range, not as two elements; the range constructor may
  // also use the explicit conversion from string_view to string.
  return {AItems.begin(), AItems.end()};
}

// ---- categories and format lists --------------------------------------------------------------------

TEST(EarlierCatalogue, CategoriesAndTheLengthsOfTheirLists) {
  // One row per category, in the order of the catalogue: the row's position is the category index
  // passed to FormatList.
  struct Row {
    const char* Caption;
    int ImageIndex;
    int Formats;
  };
  // The picture index equals the position only for the first 12 rows. After that it has to be
  // looked up: the MPG category stands at position 13 with picture 18, the AVI category at
  // position 15 with picture 13.
  const Row expected[CategoryCount] = {
      {"常用视频", 0, 15},  {"常用音频", 1, 13},   {"HD视频", 2, 10},   {"iPod视频", 3, 14}, {"iPhone视频", 4, 6},
      {"PSP视频", 5, 5},    {"3GP视频", 6, 14},    {"APPLE视频", 7, 5}, {"XboX视频", 8, 10}, {"PMP视频", 9, 8},
      {"MP4视频", 10, 5},   {"Flash视频", 11, 4},  {"iPad视频", 15, 6}, {"MPG视频", 18, 11}, {"SWF视频", 19, 7},
      {"AVI视频", 13, 7},   {"MKV视频", 14, 7},
  };
  // Has to stop the test on a mismatch, since the loop below indexes Categories() up to
  // CategoryCount - 1.
  ASSERT_EQ(Categories().size(), static_cast<std::size_t>(CategoryCount));
  int total = 0;
  for (int i = 0; i < CategoryCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Categories()[i].Caption, expected[i].Caption);
    EXPECT_EQ(Categories()[i].ImageIndex, expected[i].ImageIndex);
    EXPECT_EQ(FormatList(i).size(), static_cast<std::size_t>(expected[i].Formats));
    total += static_cast<int>(FormatList(i).size());
  }
  // The lengths above add up to 147, so a format added to or removed from a list also needs a new
  // PresetCount.
  EXPECT_EQ(total, PresetCount);
  // An index just outside 0 to 16 gives an empty list on either side.
  EXPECT_TRUE(FormatList(-1).empty());
  EXPECT_TRUE(FormatList(17).empty());
}

// The format lists, the choice table and the defaults table name the same 147 codes, 100 to 1706.
TEST(EarlierCatalogue, TheThreeTablesNameTheSameCodes) {
  // A code is (category index + 1) * 100 + position in the list. Code 1706 is therefore category
  // 16, position 6, the last of the seven MKV formats.
  const std::vector<int> codes = AllPresetCodes();
  ASSERT_EQ(codes.size(), static_cast<std::size_t>(PresetCount));
  EXPECT_EQ(codes.front(), 100);
  EXPECT_EQ(codes.back(), 1706);
  std::vector<int> choiceCodes, defaultCodes;
  for (const TPresetChoices& e : PresetChoicesTable()) choiceCodes.push_back(e.Code);
  for (const TPresetDefaults& e : PresetDefaultsTable()) defaultCodes.push_back(e.Code);
  // Comparing whole vectors checks the order as well as the content: a row that is missing,
  // doubled or out of place in either table fails here.
  EXPECT_EQ(choiceCodes, codes);
  EXPECT_EQ(defaultCodes, codes);
  for (int code : codes) {
    EXPECT_NE(FindFormat(code), nullptr) << code;
    // Comparing the code of the row found shows that the lookup hits the row asked for, not merely
    // some row.
    EXPECT_EQ(FindPresetChoices(code)->Code, code);
    EXPECT_EQ(FindPresetDefaults(code)->Code, code);
  }
  // Past a list, no category (code 0 and below), no format (99), past the categories.
  for (int code : {115, 213, 1204, 1707, 99, 0, -1, 1800}) {
    // All three lookups answer null for a code without a format. 115 is one past the 15 formats of
    // the first category (100 to 114), 1204 one past the four Flash formats (1200 to 1203), and
    // 1800 would need an eighteenth category.
    EXPECT_EQ(FindFormat(code), nullptr) << code;
    EXPECT_EQ(FindPresetChoices(code), nullptr) << code;
    EXPECT_EQ(FindPresetDefaults(code), nullptr) << code;
  }
}

// The texts are compared character by character, so tidying up blanks, punctuation or wording in
// the catalogue breaks this test.
TEST(EarlierCatalogue, FormatTextsAreKeptAsTheyAre) {
  EXPECT_EQ(FindFormat(100)->Title, "AVI - 音频视频交错格式(*.avi)");
  EXPECT_EQ(FindFormat(100)->Caption, "AVI最常用的视频格式,语音和影像同步组合在一起的文件格式");
  EXPECT_EQ(FindFormat(114)->Title, "RM - REAL视频格式(*.rm)");
  EXPECT_EQ(FindFormat(1706)->Title, "高清的HD MKV视频(*.mkv)");
  EXPECT_EQ(FindFormat(1706)->Caption, "高清的MKV视频视频格式，采用XivD编码");
  // Double blanks, the blank before "，" and the lone ")" belong to the texts.
  EXPECT_EQ(FindFormat(700)->Title, "3GPP -  第三代合作项目-3GP视频+AMR音频(*.3gp)");
  EXPECT_EQ(FindFormat(703)->Title, "3GPP2 -  第三代合作项目2-3G2视频+AAC音频(*.3g2)");
  EXPECT_EQ(FindFormat(105)->Caption, "Matroska是一种新的多媒体封装格式 ，有超清晰的画面，和完美的音质");
  EXPECT_EQ(FindFormat(303)->Caption, "高清MPEG-4视频格式)");

  // Equal texts stay separate formats.
  EXPECT_EQ(FindFormat(300)->Title, FindFormat(301)->Title);
  // Title and caption cannot serve as a key: 300 and 301 share the title and differ in the
  // caption, while 901 and 902 share both. Only the code tells formats apart.
  EXPECT_NE(FindFormat(300)->Caption, FindFormat(301)->Caption);
  EXPECT_EQ(FindFormat(710)->Title, FindFormat(713)->Title);
  EXPECT_EQ(FindFormat(901)->Title, FindFormat(902)->Title);
  EXPECT_EQ(FindFormat(901)->Caption, FindFormat(902)->Caption);
  EXPECT_EQ(FindFormat(907)->Title, FindFormat(909)->Title);
  EXPECT_EQ(FindFormat(1003)->Caption, FindFormat(1004)->Caption);
  // Categories share texts.
  for (auto [swf, flash] : {std::pair{1504, 1200}, std::pair{1505, 1203}, std::pair{1506, 1202}}) {
    // The pairs do not run in parallel: 1505 matches 1203 and 1506 matches 1202, so the second
    // category's codes cannot be had by adding a fixed offset.
    EXPECT_EQ(FindFormat(swf)->Title, FindFormat(flash)->Title) << swf;
    EXPECT_EQ(FindFormat(swf)->Caption, FindFormat(flash)->Caption) << swf;
  }
  EXPECT_EQ(FindFormat(1703)->Caption, FindFormat(1603)->Caption);

  // Every title ends in its file pattern.
  for (int code : AllPresetCodes()) {
    const std::string_view title = FindFormat(code)->Title;
    // The pattern matters beyond display: TableInvariants derives the expected output extension of
    // nearly all presets from the title.
    EXPECT_TRUE(title.ends_with(")") && title.find("(*.") != std::string_view::npos) << code;
  }
  EXPECT_EQ(FormatImageIndex(0), 0);
  EXPECT_EQ(FormatImageIndex(13), 1);
}

// ---- choice lists and choices -------------------------------------------------------------------------

TEST(EarlierChoices, ListsInOrderWithTheirLengthsAndCombos) {
  // A family is a run of consecutive lists for one combo box. First is the number of its first
  // list, 0 where the family starts with a "no video" list and 1 for the two audio families, which
  // have none.
  struct Family {
    const char* Prefix;
    int First;
    TParamCombo Combo;
    std::vector<int> Lengths;
  };
  // The families stand in the order of the list ids, and Lengths in the order of the lists, so
  // inserting a list shifts the ids of all that follow. The runs hold 20, 10, 8, 3, 6 and 6 lists,
  // 53 together.
  const Family families[] = {
      {"ER", 0, TParamCombo::Size, {1, 28, 11, 11, 7, 12, 13, 5, 13, 8, 9, 3, 16, 4, 11, 12, 5, 2, 19, 6}},
      {"EV", 0, TParamCombo::VideoBitrate, {1, 8, 9, 9, 15, 9, 8, 9, 7, 17}},
      {"EF", 0, TParamCombo::FrameRate, {1, 12, 7, 4, 10, 3, 8, 6}},
      {"EA", 0, TParamCombo::Aspect, {1, 5, 2}},
      {"EB", 1, TParamCombo::AudioBitrate, {17, 6, 8, 5, 8, 9}},
      {"ES", 1, TParamCombo::SampleRate, {6, 1, 4, 7, 3, 5}},
  };
  // Runs on across the families instead of restarting: ER0 is id 0, EV0 is 20, EF0 is 30, EA0 is
  // 38, EB1 is 41 and ES1 is 47.
  std::size_t id = 0;
  for (const Family& family : families)
    for (std::size_t i = 0; i < family.Lengths.size(); ++i, ++id) {
      // Ends the test before the index below could run past the table.
      ASSERT_LT(id, ChoiceLists().size());
      const catalogue::TChoiceList& list = ChoiceLists()[id];
      const std::string name = family.Prefix + std::to_string(family.First + static_cast<int>(i));
      EXPECT_EQ(list.Name, name);
      EXPECT_EQ(list.Combo, family.Combo) << name;
      EXPECT_EQ(static_cast<int>(list.Items.size()), family.Lengths[i]) << name;
    }
  // Together with the bound checked in the loop, this shows that the expected families cover the
  // table exactly, with no list left over at its end.
  EXPECT_EQ(id, static_cast<std::size_t>(ChoiceListCount));
  EXPECT_EQ(ChoiceLists().size(), 53u);

  // Order is part of a list: "176*144" before "160*120".
  EXPECT_EQ(ChoiceList(clER4).Items[1], "176*144");
  EXPECT_EQ(ChoiceList(clER4).Items[2], "160*120");
  // List 0 of each of the four video families holds a single text saying that there is no video,
  // so a combo box filled from it still has an entry to select at index 0.
  EXPECT_EQ(Texts(ChoiceList(clER0).Items), std::vector<std::string>{"该格式无视频"});
  for (TChoiceListId noVideo : {clEV0, clEF0, clEA0})
    EXPECT_EQ(Texts(ChoiceList(noVideo).Items), std::vector<std::string>{"无视频"});
  EXPECT_EQ(Texts(ChoiceList(clEA1).Items),
            (std::vector<std::string>{"保持原视频模式", "普通视频4:3模式", "宽屏视频16:9模式", "宽屏视频37:20模式",
                                      "宽屏视频47:20模式"}));
  EXPECT_EQ(Texts(ChoiceList(clES2).Items), std::vector<std::string>{"8000"});
}

// Checks the links between presets and lists. A preset stores a list and an index into it, so
// shortening or reordering a list can break or silently change presets that share it.
TEST(EarlierChoices, EveryChoiceFitsItsComboAndItsList) {
  std::vector<int> audioOnly;
  for (const TPresetChoices& e : PresetChoicesTable()) {
    SCOPED_TRACE(e.Code);
    for (TParamCombo which : catalogue::FillOrder) {
      const TChoice& choice = e.Of(which);
      // Catches a list put into the wrong column, such as a frame rate list used as the aspect.
      EXPECT_EQ(choice.Items().Combo, which);
      EXPECT_GE(choice.DefaultIndex, 0);
      // The index has to lie inside its own list: for ES2, with its one item "8000", only 0 is
      // possible.
      EXPECT_LT(choice.DefaultIndex, static_cast<int>(choice.Items().Items.size()));
    }
    // True as soon as one of the three lists is a "no video" list. The check inside the branch
    // then demands all three, so a preset that mixes them with real video lists fails.
    const bool noVideoLists = e.VideoBitrate.List == clEV0 || e.FrameRate.List == clEF0 || e.Aspect.List == clEA0;
    EXPECT_EQ(e.VideoOff(), noVideoLists);
    if (e.VideoOff()) {
      audioOnly.push_back(e.Code);
      EXPECT_TRUE(e.VideoBitrate.List == clEV0 && e.FrameRate.List == clEF0 && e.Aspect.List == clEA0);
      // The indexes were found to be 0 or more above, so a sum of 0 means that each of the four is
      // 0.
      EXPECT_EQ(e.Size.DefaultIndex + e.VideoBitrate.DefaultIndex + e.FrameRate.DefaultIndex + e.Aspect.DefaultIndex,
                0);
    }
  }
  EXPECT_EQ(audioOnly, AudioOnlyCodes);
}

// Presets share lists but keep their own choice: 411 and 1303 both use EV7 for the video bitrate,
// one starting at 768 kbps and the other at 1500 kbps.
TEST(EarlierChoices, SamplePresetsSelectTheirDefaults) {
  struct Row {
    int Code;
    TChoiceListId Size, VideoBitrate, FrameRate, AudioBitrate, SampleRate, Aspect;
    std::vector<std::string> Defaults;  // size, video bitrate, frame rate, audio bitrate, sample rate, aspect
  };
  // The list columns follow the order of the struct, which is also the order of the default texts.
  // For 411 the last text is item 2 of EA1, the 16:9 mode.
  const Row rows[] = {
      {100, clER1, clEV1, clEF1, clEB1, clES1, clEA1,
       {"保持原分辨率", "816 kbps", "25.00", "128 kbps", "44100", "保持原视频模式"}},
      {109, clER2, clEV4, clEF2, clEB2, clES2, clEA2, {"176*144", "128 kbps", "12", "12 kbps", "8000", "保持原视频模式"}},
      {200, clER0, clEV0, clEF0, clEB1, clES1, clEA0, {"该格式无视频", "无视频", "无视频", "128 kbps", "44100", "无视频"}},
      {212, clER0, clEV0, clEF0, clEB3, clES2, clEA0, {"该格式无视频", "无视频", "无视频", "7.4 kbps", "8000", "无视频"}},
      {411, clER5, clEV7, clEF4, clEB4, clES3, clEA1, {"640*272", "768 kbps", "25.00", "128 kbps", "48000", "宽屏视频16:9模式"}},
      {502, clER6, clEV7, clEF4, clEB4, clES3, clEA1, {"720*406", "768 kbps", "25.00", "128 kbps", "48000", "宽屏视频16:9模式"}},
      {707, clER8, clEV9, clEF6, clEB5, clES4, clEA1, {"176*144", "160 kbps", "15", "48 kbps", "32000", "保持原视频模式"}},
      {713, clER8, clEV9, clEF6, clEB6, clES4, clEA1, {"176*144", "128 kbps", "12", "32 kbps", "32000", "保持原视频模式"}},
      {1303, clER19, clEV7, clEF7, clEB4, clES6, clEA1, {"720*576", "1500 kbps", "30.00", "160 kbps", "48000", "保持原视频模式"}},
      {1706, clER1, clEV6, clEF3, clEB1, clES1, clEA1, {"1280*720", "1600 kbps", "29.97", "128 kbps", "48000", "保持原视频模式"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Code);
    const TPresetChoices* e = FindPresetChoices(row.Code);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Size.List, row.Size);
    EXPECT_EQ(e->VideoBitrate.List, row.VideoBitrate);
    EXPECT_EQ(e->FrameRate.List, row.FrameRate);
    EXPECT_EQ(e->AudioBitrate.List, row.AudioBitrate);
    EXPECT_EQ(e->SampleRate.List, row.SampleRate);
    EXPECT_EQ(e->Aspect.List, row.Aspect);
    std::vector<std::string> defaults;
    // Reads the texts through the same order in which the combo boxes are filled, so the expected
    // texts must follow FillOrder; changing that order means reordering every row above.
    for (TParamCombo which : catalogue::FillOrder) defaults.emplace_back(e->Of(which).DefaultText());
    EXPECT_EQ(defaults, row.Defaults);
  }
  // Only 411 and 502 choose a wide aspect.
  for (const TPresetChoices& e : PresetChoicesTable())
    if (e.Aspect.List == clEA1 && e.Code != 411 && e.Code != 502) EXPECT_EQ(e.Aspect.DefaultIndex, 0) << e.Code;
}

// ---- default output settings ----------------------------------------------------------------------------

TEST(EarlierPresetDefaults, TableInvariants) {
  std::vector<int> audioOnly, extensionFromElsewhere;
  for (const TPresetDefaults& e : PresetDefaultsTable()) {
    SCOPED_TRACE(e.Code);
    // The empty fields and the bitrate of -1 match what the settings hold after a reset, so such a
    // row adds no video parameters of its own.
    if (e.DisableVideo) {
      audioOnly.push_back(e.Code);
      EXPECT_EQ(e.VideoBitrate, -1);
      EXPECT_TRUE(e.VideoCodec.empty() && e.VideoTag.empty() && e.FrameSize.empty() && e.FrameRate.empty() &&
                  e.FrameAspectRatio.empty());
    }
    // Rows with a target type name a ready-made disc format, such as dvd in 111 or vcd in 1410,
    // and must carry the PAL norm; rows without one must not.
    const bool target = !e.TargetType.empty();
    EXPECT_EQ(target, e.NormType == "PAL");
    if (target) {
      // Both constants are -1000, as row 111 shows, and differ from the -1 of rows without video.
      // A row can therefore not have a target type and switch video off at once.
      EXPECT_EQ(e.VideoBitrate, catalogue::NoVideoBitrate);
      EXPECT_EQ(e.AudioBitrate, catalogue::AutoAudioBitrate);
    }
    // Video_FileExt follows the output extension except where the table names another.
    const bool flashAudio = e.Code == 1202 || e.Code == 1203 || e.Code == 1505 || e.Code == 1506;
    // An empty FileExt is expected here even though OutputExt is filled: 114 writes ".rm" and 1202
    // ".flv".
    if (target || e.Code == 114 || flashAudio)
      EXPECT_EQ(e.FileExt, "");
    else if (e.Code == 206)
      EXPECT_EQ(e.FileExt, ".rm");
    else if (e.Code == 306)
      EXPECT_EQ(e.FileExt, ".asf");
    else
      EXPECT_EQ(e.FileExt, e.OutputExt);
    // Collects the exceptions instead of failing at once, so that the complete list, in table
    // order, is compared after the loop.
    if (e.OutputExt != catalogue::OutputExtensionOfCaption(FindFormat(e.Code)->Title))
      extensionFromElsewhere.push_back(e.Code);
  }
  EXPECT_EQ(audioOnly, AudioOnlyCodes);
  // The output extension follows the title's file pattern except in three rows.
  EXPECT_EQ(extensionFromElsewhere, (std::vector<int>{901, 906, 909}));
  EXPECT_EQ(FindPresetDefaults(901)->OutputExt, ".mpeg");
  EXPECT_EQ(FindPresetDefaults(906)->OutputExt, ".avi");
  EXPECT_EQ(FindPresetDefaults(909)->OutputExt, ".mp4");
}

// Flattens a row into 15 strings so that one comparison covers it and a failure prints the whole
// row. The order here fixes the column order of the expected rows below; a new field must be added
// in both places.
std::vector<std::string> Fields(const TPresetDefaults& e) {
  return {std::string(e.OutputExt),       std::string(e.FileExt),         std::string(e.VideoCodec),
          std::string(e.VideoTag),        std::string(e.FrameSize),       std::string(e.FrameRate),
          std::to_string(e.VideoBitrate), std::string(e.FrameAspectRatio), std::string(e.AudioCodec),
          std::string(e.AudioChannels),   std::string(e.AudioSampleRate), std::to_string(e.AudioBitrate),
          std::string(e.TargetType),      std::string(e.NormType),        e.DisableVideo ? "True" : "False"};
}

// These defaults are a table of their own and may differ from the preselected choices. For 502 the
// choices start at 720*406 and 768 kbps, while this row has 640*480 and 600000; for 200 the sample
// rates are 44100 and 48000. Neither table can be generated from the other.
TEST(EarlierPresetDefaults, SampleRowsFieldByField) {
  struct Row {
    int Code;
    std::vector<std::string> Fields;
  };
  // Bitrates are in bits per second, so 7.4 kbps in the choice list corresponds to 7400 in row
  // 212. An empty string means that the row gives no value, as for the frame size of 100, which
  // keeps the original resolution.
  const Row rows[] = {
      {100, {".avi", ".avi", "mpeg4", "XVID", "", "25", "816000", "", "libmp3lame", "2", "44100", "128000", "", "", "False"}},
      {101, {".mp4", ".mp4", "mpeg4", "", "", "25", "816000", "", "libmp3lame", "2", "44100", "128000", "", "", "False"}},
      {109, {".3gp", ".3gp", "mpeg4", "", "176*144", "12", "128000", "4:3", "libfaac", "1", "8000", "12000", "", "", "False"}},
      {111, {".mpg", "", "", "", "", "", "-1000", "", "", "", "", "-1000", "dvd", "PAL", "False"}},
      {114, {".rm", "", "rv20", "", "320*240", "", "-1", "", "", "", "", "-1", "", "", "False"}},
      {200, {".mp3", ".mp3", "", "", "", "", "-1", "", "libmp3lame", "2", "48000", "128000", "", "", "True"}},
      {206, {".ra", ".rm", "", "", "", "", "-1", "", "", "2", "48000", "128000", "", "", "True"}},
      {212, {".amr", ".amr", "", "", "", "", "-1", "", "libopencore_amrnb", "1", "8000", "7400", "", "", "True"}},
      {306, {".wmv", ".asf", "wmv2", "", "1280*720", "25", "1600000", "", "wmav2", "2", "48000", "128000", "", "", "False"}},
      {408, {".mp4", ".mp4", "libxvid", "", "640*480", "25", "7680000", "", "libfaac", "2", "48000", "128000", "", "", "False"}},
      {409, {".mp4", ".mp4", "libx264", "", "640*480", "25", "1200000", "", "libfaac", "2", "48000", "128000", "", "", "False"}},
      {413, {".mp4", ".mp4", "libxvid", "", "480*320", "25", "1000000", "", "libfaac", "2", "48000", "128000", "", "", "False"}},
      {502, {".mp4", ".mp4", "mpeg4", "", "640*480", "25", "600000", "16:9", "libfaac", "2", "48000", "128000", "", "", "False"}},
      {600, {".mp4", ".mp4", "mpeg4", "", "320*240", "29.97", "600000", "", "libfaac", "2", "48000", "128000", "", "", "False"}},
      {1202, {".flv", "", "", "", "", "", "-1", "", "libmp3lame", "2", "22050", "128000", "", "", "True"}},
      {1305, {".mp4", ".mp4", "mpeg4", "DX50", "640*480", "25", "1200000", "", "libfaac", "2", "24000", "128000", "", "", "False"}},
      {1410, {".mpg", "", "", "", "", "", "-1000", "", "", "", "", "-1000", "vcd", "PAL", "False"}},
      {1706, {".mkv", ".mkv", "libxvid", "", "1280*720", "25", "1600000", "", "libmp3lame", "2", "48000", "128000", "", "", "False"}},
  };
  for (const Row& row : rows) {
    const TPresetDefaults* e = FindPresetDefaults(row.Code);
    ASSERT_NE(e, nullptr) << row.Code;
    EXPECT_EQ(Fields(*e), row.Fields) << row.Code;
  }
}

// ---- applying a preset ------------------------------------------------------------------------------------

class EarlierApplyPresetTest : public ::testing::Test {
protected:
  // The test framework builds a new fixture object for each test, and this reset gives the
  // settings their defined starting values before the test body runs.
  void SetUp() override { Settings.Reset(); }
  std::string Folder() const { return Out.Path().string(); }
  // The temporary stream is closed at the end of the statement, so the file is on disk before the
  // next call looks for it.
  void Touch(const std::string& AName) { std::ofstream(Out.File(AName), std::ios::binary) << "x"; }
  // Runs one preset from a clean start and returns the output path; the other values stay in
  // Settings for the test to check.
  std::string Apply(int ACode, const std::string& AInput,
                    catalogue::TCollisionPolicy APolicy = catalogue::TCollisionPolicy::Rename) {
    Settings.Reset();
    // Set after the reset, so that the reset cannot undo it; the output name is built from this
    // path.
    Settings.Video_AddFileName = AInput;
    ApplyPreset(ACode, Folder(), APolicy, {}, Settings);
    return Settings.Video_OutPutFileName;
  }

  testing_support::TempDir Out{"tarsimo-earlier-out"};
  TCurrentOutputSettings Settings;
};

TEST_F(EarlierApplyPresetTest, WritesTheRowAndNamesTheOutput) {
  // The folder and the extension of the input are dropped: "/in/movie.avi" leaves "movie", which
  // gets the output folder in front and the row's ".mp4" behind.
  EXPECT_EQ(Apply(101, "/in/movie.avi"), Folder() + "/movie.mp4");
  EXPECT_EQ(Settings.Video_VideoCodec, "mpeg4");
  EXPECT_EQ(Settings.Video_VideoTag, "");
  EXPECT_EQ(Settings.Video_FrameRate, "25");
  EXPECT_EQ(Settings.Video_VideoBitrate, 816000);
  EXPECT_EQ(Settings.Video_AudioCodec, "libmp3lame");
  EXPECT_EQ(Settings.Video_AudioChannels, "2");
  EXPECT_EQ(Settings.Video_AudioSampleRate, "44100");
  EXPECT_EQ(Settings.Video_AudioBitrate, 128000);
  // The volume and the start time are not among the row fields compared above; these are the
  // values expected whatever the preset.
  EXPECT_EQ(Settings.Video_AudioVolume, "256");
  EXPECT_EQ(Settings.Video_TimeStart, -1);
  EXPECT_FALSE(Settings.Video_DisableVideo);

  EXPECT_EQ(Apply(200, "/in/song.wav"), Folder() + "/song.mp3");
  EXPECT_TRUE(Settings.Video_DisableVideo);
  EXPECT_EQ(Settings.Video_VideoBitrate, -1);

  // The extension of the row decides, not the title's pattern.
  EXPECT_EQ(Apply(906, "/in/clip.mov"), Folder() + "/clip.avi");

  // Name forms: no extension, several dots, a dot in a folder name only, nothing added yet.
  EXPECT_EQ(Apply(101, "/in/movie"), Folder() + "/movie.mp4");
  // Only the last extension is replaced: "a.b.avi" leaves "a.b".
  EXPECT_EQ(Apply(101, "/in/a.b.avi"), Folder() + "/a.b.mp4");
  // The dot has to be looked for in the file name alone; taking the last dot of the whole path
  // would cut inside "/x.y/".
  EXPECT_EQ(Apply(101, "/x.y/movie"), Folder() + "/movie.mp4");
  // An empty input is no error: the name part is empty and only the extension follows the slash.
  EXPECT_EQ(Apply(100, ""), Folder() + "/.avi");
}

TEST_F(EarlierApplyPresetTest, ExistingFilesUnderBothPolicies) {
  using catalogue::TCollisionPolicy;
  Touch("movie.mp4");
  // Rename puts "_1" before the extension. The call only chooses a name and creates no file, which
  // is why the same name comes back further down.
  EXPECT_EQ(Apply(101, "/in/movie.avi"), Folder() + "/movie_1.mp4");
  EXPECT_EQ(Apply(101, "/in/movie.avi", TCollisionPolicy::Overwrite), Folder() + "/movie.mp4");
  Touch("movie_2.mp4");
  // The first free number is taken, not the one after the highest: with "movie_2.mp4" present, 1
  // is still free.
  EXPECT_EQ(Apply(101, "/in/movie.avi"), Folder() + "/movie_1.mp4");
  Touch("movie_1.mp4");
  // Now 1 and 2 are both taken, so the count goes on to 3.
  EXPECT_EQ(Apply(101, "/in/movie.avi"), Folder() + "/movie_3.mp4");
  // A folder of that name is no existing file.
  std::filesystem::create_directory(Out.File("clip.mp4"));
  EXPECT_EQ(Apply(101, "/in/clip.avi"), Folder() + "/clip.mp4");
}

// A code without a row: the reset values stay and the path is the folder alone.
TEST_F(EarlierApplyPresetTest, CodeWithoutRowKeepsTheResetValues) {
  for (int code : {99, 0, 115, 213, -100}) {
    SCOPED_TRACE(code);
    // Set by hand, and without the Apply helper, to show that ApplyPreset itself restores the
    // reset values even when it finds no row.
    Settings.Video_DisableVideo = true;
    // The null result is how a caller can tell that no preset was applied, since the settings are
    // changed all the same.
    EXPECT_EQ(ApplyPreset(code, Folder(), catalogue::TCollisionPolicy::Rename, {}, Settings), nullptr);
    // Neither a name nor an extension follows the slash, unlike a known preset with an empty
    // input, which still adds its extension.
    EXPECT_EQ(Settings.Video_OutPutFileName, Folder() + "/");
    EXPECT_FALSE(Settings.Video_DisableVideo);
    EXPECT_EQ(Settings.Video_VideoCodec, "");
    EXPECT_EQ(Settings.Video_VideoBitrate, -1);
    EXPECT_EQ(Settings.Video_AudioBitrate, -1);
  }
}

}  // namespace
