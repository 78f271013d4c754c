// Invariants of the dialog's tables: the format lists and their codes, the choice lists and rows, the
// preset default rows, and how the three agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "settings_dialog/DialogChoices.h"
#include "settings_dialog/DialogFormatCatalogue.h"
#include "settings_dialog/DialogPresetDefaults.h"
#include "settings_dialog/DialogReadBack.h"

namespace {

using namespace settings_dialog;
using catalogue::TParamCombo;

// The one reference for which codes are audio-only; the choice rows and the default rows are both
// checked against it. Adding such a format means extending this set and the expected counts of 16
// below.
const std::set<int> kAudioOnlyCodes = {200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 708, 1202, 1203};

// The code is the category's position plus one, times 100, plus the position in the list: the
// first category has 15 formats and covers 100 to 114, the last has four and covers 1200 to 1203.
TEST(DialogTablesTest, CategoriesHoldTheirFormatsUnderConsecutiveCodes) {
  const std::vector<std::string_view> captions(DialogCategoryCaptions().begin(), DialogCategoryCaptions().end());
  EXPECT_EQ(captions, (std::vector<std::string_view>{"常用视频", "常用音频", "HD视频", "iPod视频", "iPhone视频",
                                                     "PSP视频", "3GP视频", "APPLE视频", "XboX视频", "PMP视频",
                                                     "MP4视频", "Flash视频"}));
  // One size per caption, in the same order; together they make 109, the number of codes expected
  // further down.
  const int sizes[DialogCategoryCount] = {15, 13, 10, 14, 6, 5, 14, 5, 10, 8, 5, 4};
  int total = 0;
  for (int category = 0; category < DialogCategoryCount; ++category) {
    const auto list = DialogFormatList(category);
    ASSERT_EQ(static_cast<int>(list.size()), sizes[category]) << category;
    for (int k = 0; k < static_cast<int>(list.size()); ++k) {
      EXPECT_EQ(list[k].Code, DialogPresetCode(category, k));
      // Compares addresses, so the lookup must return the very entry that the list shows and not
      // an equal copy.
      EXPECT_EQ(FindDialogFormat(list[k].Code), &list[k]);
      EXPECT_FALSE(list[k].Title.empty());
      EXPECT_FALSE(list[k].Caption.empty());
    }
    total += static_cast<int>(list.size());
  }
  EXPECT_EQ(total, DialogFormatCount);
  EXPECT_TRUE(DialogFormatList(-1).empty());
  EXPECT_TRUE(DialogFormatList(12).empty());
  // Mostly the codes just outside a category: 99 lies before the first, 115 follows 114, 213
  // follows 212, and 1300 would start a thirteenth category.
  for (int code : {99, 115, 213, 506, 1204, 1300, -1, 0}) EXPECT_EQ(FindDialogFormat(code), nullptr) << code;
}

// The texts are compared byte for byte, including trailing blanks, double blanks and the extra
// bracket in 702. Tidying a string in the table makes this fail.
TEST(DialogTablesTest, TextsStandExactlyAsListed) {
  EXPECT_EQ(FindDialogFormat(202)->Title, "WAV - 波形音频格式(*.wav) ");
  EXPECT_EQ(FindDialogFormat(211)->Title, "ALAC-Apple Lossless无损音频格式(*.alac) ");
  EXPECT_EQ(FindDialogFormat(700)->Title, "3GPP -  第三代合作项目-3GP视频+AMR音频(*.3gp)");
  EXPECT_EQ(FindDialogFormat(702)->Title, "3GPP2 -  第三代合作项目2-3G2视频+AMR音频(*.3g2))");
  EXPECT_EQ(FindDialogFormat(105)->Caption, "Matroska是一种新的多媒体封装格式 ，有超清晰的画面，和完美的音质");
  // Formats that share texts are still formats of their own.
  EXPECT_EQ(FindDialogFormat(300)->Title, FindDialogFormat(301)->Title);
  // Two formats may share a title and differ in caption, or the reverse, so neither text can
  // identify a format; only the code does.
  EXPECT_NE(FindDialogFormat(300)->Caption, FindDialogFormat(301)->Caption);
  EXPECT_EQ(FindDialogFormat(901)->Title, FindDialogFormat(902)->Title);
  EXPECT_EQ(FindDialogFormat(1003)->Caption, FindDialogFormat(1004)->Caption);
}

// The three tables are maintained separately and joined by code. Comparing whole vectors checks
// order as well as membership, so a missing, extra, repeated or swapped row fails.
TEST(DialogTablesTest, EveryFormatHasOneChoiceRowAndOneDefaultsRow) {
  const std::vector<int> codes = AllDialogPresetCodes();
  ASSERT_EQ(codes.size(), 109u);
  EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));

  std::vector<int> choiceCodes, defaultCodes;
  for (const TDialogChoiceRow& row : DialogChoiceRows()) choiceCodes.push_back(row.Code);
  for (const TDialogPresetRow& row : DialogPresetRows()) defaultCodes.push_back(row.Code);
  EXPECT_EQ(choiceCodes, codes);
  EXPECT_EQ(defaultCodes, codes);
  for (int code : codes) {
    EXPECT_EQ(FindDialogChoices(code)->Code, code);
    EXPECT_EQ(FindDialogPresetRow(code)->Code, code);
  }
  for (int code : {99, 115, 213, 506, 1204, -1}) {
    EXPECT_EQ(FindDialogChoices(code), nullptr) << code;
    EXPECT_EQ(FindDialogPresetRow(code), nullptr) << code;
  }
}

TEST(DialogTablesTest, ChoiceListsAreDistinctItemsOfTheirCombo) {
  const auto lists = DialogChoiceLists();
  ASSERT_EQ(lists.size(), 50u);
  for (const TDialogChoiceList& list : lists) {
    ASSERT_FALSE(list.Items.empty()) << list.Name;
    // The set drops repeated items, so it is smaller than the list as soon as one text occurs
    // twice.
    const std::set<std::string_view> distinct(list.Items.begin(), list.Items.end());
    EXPECT_EQ(distinct.size(), list.Items.size()) << list.Name;
    for (std::string_view item : list.Items) {
      // The read-back understands these two automatic texts, but no list may offer them.
      EXPECT_NE(item, "自动音频采样率") << list.Name;
      EXPECT_NE(item, "自动音频比特率") << list.Name;
    }
  }
  EXPECT_EQ(DialogChoiceList(dlS1).Items.size(), 28u);
  EXPECT_EQ(DialogChoiceList(dlVB10).Items.size(), 17u);
  EXPECT_EQ(DialogChoiceList(dlAB3).Items.front(), "4.75 kbps");
  EXPECT_EQ(DialogChoiceList(dlAS3).Combo, TParamCombo::Aspect);
  EXPECT_EQ(DialogChoiceList(dlSR5).Name, "SR5");
}

// Every item of every list, read back alone, converts (a bitrate item that did not would stop OK).
TEST(DialogTablesTest, EveryListItemReadsBack) {
  for (const TDialogChoiceList& list : DialogChoiceLists()) {
    for (std::string_view item : list.Items) {
      // Starts from six texts that convert, then replaces only the one that belongs to the list's
      // combo, so an error can be blamed on the item under test.
      catalogue::TParamTexts texts{"保持原分辨率", "128 kbps", "25.00", "128 kbps", "44100", "保持原视频模式"};
      switch (list.Combo) {
        case TParamCombo::Size: texts.Size = item; break;
        case TParamCombo::VideoBitrate: texts.VideoBitrate = item; break;
        case TParamCombo::FrameRate: texts.FrameRate = item; break;
        case TParamCombo::AudioBitrate: texts.AudioBitrate = item; break;
        case TParamCombo::SampleRate: texts.SampleRate = item; break;
        case TParamCombo::Aspect: texts.Aspect = item; break;
      }
      TCurrentOutputSettings settings;
      settings.Video_FrameAspectRatio = "unset";
      EXPECT_NO_THROW(ReadBackDialogParams(texts, settings)) << list.Name << " " << item;
      // An unknown aspect raises no error and just keeps the field, so the absence of an exception
      // proves nothing here. The marker must have been replaced, if only by an empty text.
      if (list.Combo == TParamCombo::Aspect) {
        EXPECT_NE(settings.Video_FrameAspectRatio, "unset") << item;
      }
    }
  }
}

// Each choice names a list and an index into it. The list must belong to the combo it fills, and
// the index must lie inside the list, since the default text is looked up through both.
TEST(DialogTablesTest, ChoiceRowsPointIntoListsOfTheRightCombo) {
  int audioOnly = 0;
  for (const TDialogChoiceRow& row : DialogChoiceRows()) {
    for (TParamCombo combo : catalogue::FillOrder) {
      const TDialogChoice& choice = row.Of(combo);
      EXPECT_EQ(choice.Items().Combo, combo) << row.Code;
      EXPECT_GE(choice.DefaultIndex, 0) << row.Code;
      EXPECT_LT(choice.DefaultIndex, static_cast<int>(choice.Items().Items.size())) << row.Code;
    }
    // The four lists used by rows without video. One flag asks whether all four are used, the
    // other whether at least one is. Both must equal AudioOnly, so a row that mixes them, say
    // three of these lists and one ordinary list, fails whatever its AudioOnly says.
    const bool noVideoLists = row.Size.List == dlS3 && row.VideoBitrate.List == dlVB6 &&
                              row.FrameRate.List == dlFR3 && row.Aspect.List == dlAS3;
    const bool usesNoVideoList = row.Size.List == dlS3 || row.VideoBitrate.List == dlVB6 ||
                                 row.FrameRate.List == dlFR3 || row.Aspect.List == dlAS3;
    EXPECT_EQ(row.AudioOnly, kAudioOnlyCodes.contains(row.Code)) << row.Code;
    EXPECT_EQ(row.AudioOnly, noVideoLists) << row.Code;
    EXPECT_EQ(row.AudioOnly, usesNoVideoList) << row.Code;
    // Adds 1 for true and 0 for false.
    audioOnly += row.AudioOnly;
  }
  EXPECT_EQ(audioOnly, 16);
}

// Compares the default texts that list and index lead to, so an index that is valid but points at
// the wrong item shows up here, where the range check above would accept it.
TEST(DialogTablesTest, ChoiceRowsSample) {
  struct TCase {
    int Code;
    const char* Texts[6];  // in fill order
  };
  const TCase cases[] = {
      {100, {"保持原分辨率", "816 kbps", "25.00", "128 kbps", "44100", "保持原视频模式"}},
      {104, {"保持原分辨率", "1000 kbps", "保持原帧速率", "128 kbps", "44100", "保持原视频模式"}},
      {109, {"176*144", "128 kbps", "12", "12 kbps", "8000", "保持原视频模式"}},
      {212, {"该格式无视频", "无视频", "无视频", "7.4 kbps", "8000", "无视频"}},
      {411, {"640*272", "768 kbps", "25.00", "128 kbps", "48000", "宽屏视频16:9模式"}},
      {600, {"320*240", "768 kbps", "29.97", "128 kbps", "48000", "保持原视频模式"}},
      {907, {"1280*720", "1800 kbps", "30.00", "128 kbps", "48000", "保持原视频模式"}},
      {908, {"1280*720", "1200 kbps", "29.97", "128 kbps", "48000", "保持原视频模式"}},
      {1202, {"该格式无视频", "无视频", "无视频", "128 kbps", "22050", "无视频"}},
  };
  for (const TCase& c : cases) {
    const TDialogChoiceRow* row = FindDialogChoices(c.Code);
    ASSERT_NE(row, nullptr);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(row->Of(catalogue::FillOrder[i]).DefaultText(), c.Texts[i]) << c.Code;
  }
  // Codes 907 and 908 both default to 1280*720 but reach it through different lists, at index 8 in
  // one and 9 in the other, so the two rows cannot share a size choice.
  EXPECT_EQ(FindDialogChoices(907)->Size.List, dlS15);
  EXPECT_EQ(FindDialogChoices(907)->Size.DefaultIndex, 8);
  EXPECT_EQ(FindDialogChoices(908)->Size.List, dlS16);
  EXPECT_EQ(FindDialogChoices(908)->Size.DefaultIndex, 9);
}

TEST(DialogTablesTest, DefaultRowsAgreeWithTheFormats) {
  // Indexed by the numeric value of the row kind, so the four kinds must have the values 0 to 3;
  // another kind needs a larger array.
  int counts[4] = {};
  for (const TDialogPresetRow& row : DialogPresetRows()) {
    ++counts[static_cast<int>(row.Kind)];
    EXPECT_EQ(row.Kind == TDialogRowKind::AudioOnly, kAudioOnlyCodes.contains(row.Code)) << row.Code;
    // Must stop the test on failure, because front() on an empty view is undefined. Two characters
    // are the dot and at least one letter.
    ASSERT_GE(row.OutputExt.size(), 2u);
    EXPECT_EQ(row.OutputExt.front(), '.');
    // The output extension is the one of the title's file pattern, but for a few rows whose values say
    // otherwise.
    const std::string_view title = FindDialogFormat(row.Code)->Title;
    // For ".mp4" this gives "(*.mp4)", the form in which the titles carry their pattern.
    const std::string pattern = "(*" + std::string(row.OutputExt) + ")";
    static const std::set<int> kOtherExtension = {211, 702, 901, 906, 909};
    // Works in both directions: a listed code must not have the pattern in its title, and every
    // other code must. Code 211 is listed because its title says *.alac while its output ends in
    // .m4a.
    EXPECT_EQ(title.find(pattern) == std::string_view::npos, kOtherExtension.contains(row.Code))
        << row.Code << " " << title;
  }
  // The four counts add up to 109, one row for each format.
  EXPECT_EQ(counts[static_cast<int>(TDialogRowKind::Video)], 89);
  EXPECT_EQ(counts[static_cast<int>(TDialogRowKind::AudioOnly)], 16);
  EXPECT_EQ(counts[static_cast<int>(TDialogRowKind::Disc)], 3);
  EXPECT_EQ(counts[static_cast<int>(TDialogRowKind::RealVideo)], 1);
}

}  // namespace
