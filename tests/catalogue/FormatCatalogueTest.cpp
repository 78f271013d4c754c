/*
 * Holds the format catalogue to fixed expectations and checks that its lookups agree with one
 * another. Two numberings run through the tests: the menu index, and the category id from which
 * preset codes are built as (id + 1) * 100 + format index. A menu choice leads to a category id,
 * then to a format list or a preset code, and the code leads to the entry whose caption gives the
 * output extension.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "catalogue/FormatCatalogue.h"

using namespace catalogue;

// The two numberings must not be mixed: menu item 0 is category 10 with 4 formats, while category
// 0 sits at menu item 9 and has 9.
TEST(FormatCatalogue, MenuMapsOntoCategoryIds) {
  struct Case {
    int MenuIndex;
    const char* Caption;
    int CategoryId;
    int Formats;
  } cases[] = {
      {0, "MOV视频", 10, 4},    {1, "HD高清", 15, 10},     {2, "H.264视频", 22, 4},  {3, "iPad视频", 5, 11},
      {4, "iPod视频", 7, 14},   {5, "Xbox视频", 19, 10},   {6, "DV视频", 21, 5},     {7, "iPhone视频", 6, 15},
      {8, "PSP视频", 8, 5},     {9, "AVI视频", 0, 9},      {10, "智能手机", 31, 16}, {11, "MP4视频", 2, 7},
      {12, "MPEG视频", 3, 11},  {13, "FLV视频", 4, 6},     {14, "MKV视频", 9, 7},    {15, "ASF视频", 11, 4},
      {16, "WMV视频", 12, 4},   {17, "SWF视频", 13, 7},    {18, "DVD视频", 14, 8},   {19, "VCD视频", 16, 8},
      {20, "电脑视频", 17, 15}, {21, "智能电视", 33, 12},  {22, "MP5视频", 20, 9},   {23, "MP3音频", 25, 4},
      {24, "CD音频", 26, 4},    {25, "WMA音频", 27, 4},    {26, "更多音频", 29, 13},
  };
  // A failed ASSERT leaves the test, so the loop cannot index past the end of a shorter menu.
  ASSERT_EQ(CategoryMenu().size(), std::size(cases));
  for (const Case& c : cases) {
    EXPECT_EQ(CategoryMenu()[c.MenuIndex].Caption, c.Caption) << c.MenuIndex;
    EXPECT_EQ(CategoryIdOfMenuIndex(c.MenuIndex), c.CategoryId) << c.MenuIndex;
    EXPECT_EQ(MenuIndexOfCategoryId(c.CategoryId), c.MenuIndex) << c.MenuIndex;
    EXPECT_EQ(FormatList(c.CategoryId).size(), static_cast<std::size_t>(c.Formats)) << c.MenuIndex;
  }
  EXPECT_EQ(CategoryIdOfMenuIndex(-1), -1);
  EXPECT_EQ(CategoryIdOfMenuIndex(27), -1);
  // These eight categories hold formats although the menu does not offer them, so -1 is a normal
  // answer even for a valid id. Id 35 is one past the last category.
  for (int id : {1, 18, 23, 24, 28, 30, 32, 34}) EXPECT_EQ(MenuIndexOfCategoryId(id), -1) << id;
  EXPECT_EQ(MenuIndexOfCategoryId(35), -1);
}

TEST(FormatCatalogue, ThreeHundredCodesOfWhichTheMenuReaches226) {
  // Indexed by category id. If CategoryCount grew, the missing entries would be 0 and the loop
  // would fail for a new category that has formats.
  const int counts[CategoryCount] = {9, 15, 7, 11, 6, 11, 15, 14, 5, 7, 4, 4, 4, 7, 8, 10, 8, 15,
                                     5, 10, 9, 5, 4, 4, 8, 4, 4, 4, 4, 13, 12, 16, 13, 12, 13};
  for (int id = 0; id < CategoryCount; ++id) EXPECT_EQ(FormatList(id).size(), std::size_t(counts[id])) << id;
  EXPECT_TRUE(FormatList(-1).empty());
  EXPECT_TRUE(FormatList(35).empty());

  const std::vector<int> codes = AllPresetCodes();
  ASSERT_EQ(codes.size(), 300u);
  EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
  EXPECT_EQ(codes.front(), 100);
  EXPECT_EQ(codes.back(), 3512);

  // The set drops repeats, so 226 also shows that no two menu choices end at the same code. The
  // categories outside the menu hold the other 74: 15 + 5 + 4 + 8 + 4 + 12 + 13 + 13.
  std::set<int> reachable;
  for (int menu = 0; menu < CategoryMenuCount; ++menu)
    for (int f = 0; f < static_cast<int>(FormatList(CategoryIdOfMenuIndex(menu)).size()); ++f)
      reachable.insert(PresetCodeOfMenu(menu, f));
  EXPECT_EQ(reachable.size(), 226u);
  for (int code : reachable) EXPECT_TRUE(IsPresetCode(code)) << code;

  // The codes have gaps: category 0 ends at 108 and category 1 at 214, so 109 and 215 name
  // nothing.
  for (int code : {99, 109, 1599, 3513, 0, -1, 215, 1099}) EXPECT_FALSE(IsPresetCode(code)) << code;
  for (int code : {100, 108, 214, 1507, 3512}) EXPECT_TRUE(IsPresetCode(code)) << code;
}

// Codes 2001 and 2002 share one caption, so a caption cannot serve as a key for a preset.
TEST(FormatCatalogue, CaptionsKeepRepeatsDoubleBlanksAndSpellings) {
  struct Case {
    int Code;
    const char* Caption;
  } cases[] = {
      {100, "AVI - 标准音频视频交错格式(*.avi)"},
      {108, "AVI - 采用MPEG-4编码的AVI视频格式(*.avi)"},
      {211, "常用手机 - 各种手机常用的MP4视频(*.mp4)"},
      {214, "常用手机 - 各种手机常用的MP4视频(*.mp4)"},
      {602, "iPad - iPad MPEG-4视频格式 XviD编码 (*.mp4)"},
      {1001, "MKV - HD高清MKV视频，采用H.264编码(*.mkv)"},
      {1002, "MKV - 网络上常用的MKV视频，采用XivD编码(*.mkv)"},
      {1100, "MOV - 标准MOV视频格式(*.mov)"},
      {1502, "VOB  - DVD视频格式(*.vob)"},
      {1706, "VOB  - DVD视频格式(*.vob)"},
      {1806, "MPEG-1  视频格式(*.mpg)"},
      {1807, "MPEG-2  视频格式(*.mpg)"},
      {1814, "RM - REAL视频格式(*.rm)"},
      {2001, "Xbox360 MCE HD MPEG-2视频(*.mpg)"},
      {2002, "Xbox360 MCE HD MPEG-2视频(*.mpg)"},
      {2007, "Xbox360 MCE 高清晰AVI视频(*.avi)"},
      {2009, "Xbox360 MCE 高清晰AVI视频(*.avi)"},
      {2303, "MPEG-4 - 高清MPEG-4  H.264编码视频格式(*.mp4)"},
      {2500, "Zune MPEG-4 AVC视频(*.mp4)"},
      {2501, "Zune MPEG-4 AVC视频(*.mp4)"},
      {2505, "爱可视AV500/GMini402视频(*.avi)"},
      {3006, "RA - RealAudio音频格式(*.ra)"},
      {3010, "FLAC - 音频格式(*.flac)"},
      {3215, "MP3 - 手机MP3格式音频(*.mp3)"},
      {3512, "MPG - 高清晰MPG格式视频(*.mpg)"},
  };
  for (const Case& c : cases) {
    const TFormatItem* item = FindFormat(c.Code);
    ASSERT_NE(item, nullptr) << c.Code;
    EXPECT_EQ(item->Caption, c.Caption) << c.Code;
  }
}

TEST(FormatCatalogue, PicturesAlternateExceptAtTheEndOfCategory20) {
  for (int id = 0; id < CategoryCount; ++id) {
    const auto list = FormatList(id);
    for (int f = 0; f < static_cast<int>(list.size()); ++f) {
      int expected = f % 2;
      // Positions 0 to 5 alternate as usual; 6, 7 and 8 then show 0, 0, 1 where the plain rule
      // would give 0, 1, 0.
      if (id == 20 && f >= 6) expected = f == 8 ? 1 : 0;
      EXPECT_EQ(list[f].ImageIndex, expected) << id << "/" << f;
    }
  }
}

// A selection code has the form of a preset code but carries the menu index. 1003 is therefore AVI
// format 3 as a selection, yet category 9, format 3 as a preset, and taking one for the other
// finds a wrong format without any error.
TEST(FormatCatalogue, SelectionCodeNamesMenuIndexNotCategoryId) {
  EXPECT_EQ(SelectionCode(9, 3), 1003);    // AVI category through menu item 9
  EXPECT_EQ(PresetCodeOfMenu(9, 3), 103);  // ... is preset 103
  EXPECT_EQ(PresetCodeOfMenu(0, 0), 1100);
  EXPECT_EQ(PresetCodeOfMenu(26, 12), 3012);
  EXPECT_EQ(PresetCodeOfMenu(0, -1), 1099);  // format combo without selection: a code without entry
  EXPECT_EQ(PresetCodeOfMenu(27, 0), -1);
  struct Case {
    int Code, Menu, Format;
  } cases[] = {{100, 0, 0}, {1003, 9, 3}, {2712, 26, 12}, {2215, 21, 15}, {115, 0, 15}};
  // 2712 splits into 2712 / 100 - 1 = 26 and the remainder 12. Decoding does not check the format
  // against the list: 115 gives format 15 although menu item 0 has only 4.
  for (const Case& c : cases) {
    const TSelection s = DecodeSelectionCode(c.Code);
    EXPECT_EQ(s.MenuIndex, c.Menu) << c.Code;
    EXPECT_EQ(s.FormatIndex, c.Format) << c.Code;
    EXPECT_EQ(SelectionCode(s.MenuIndex, s.FormatIndex), c.Code);
  }
}

TEST(FormatCatalogue, OutputExtensionOfCaption) {
  struct Case {
    const char* Caption;
    const char* Extension;
  } cases[] = {
      {"AVI - 标准音频视频交错格式(*.avi)", ".avi"},
      {"AVI - AVI视频格式H.264视频编码(*.mp4)", ".mp4"},
      {"FLAC - 音频格式(*.flac)", ".flac"},
      {"AIFF - 音频交换文件格式(*.aiff)", ".aiff"},
      {"RM - 标准REAL视频格式(*.rm)", ".rm"},
      {"RA - RealAudio音频格式(*.ra)", ".ra"},
      {"x(*.mpeg)", ".mpeg"},
      {"x(*.alac))", ".alac"},
      {"视频(*.3g2)", ".3g2"},
      {"avi)", "avi"},  // shorter than five characters: what there is in front of the last one
      {"", ""},
      {"视频格式)", "视频格式"},  // characters, not bytes
  };
  for (const Case& c : cases) EXPECT_EQ(OutputExtensionOfCaption(c.Caption), c.Extension) << c.Caption;
}

// Every caption ends in "(*.ext)", and the rule recovers exactly that extension for all 300 formats.
TEST(FormatCatalogue, EveryCaptionGivesTheExtensionInItsParentheses) {
  for (int code : AllPresetCodes()) {
    const std::string caption(FindFormat(code)->Caption);
    ASSERT_EQ(caption.back(), ')') << code;
    const std::size_t open = caption.rfind("(*");
    ASSERT_NE(open, std::string::npos) << code;
    // Skips "(*" and drops the final ")": for "x(*.mpeg)", size 9 and open 1 give substr(3, 5),
    // which is ".mpeg".
    EXPECT_EQ(OutputExtensionOfCaption(caption), caption.substr(open + 2, caption.size() - open - 3)) << code;
  }
}
