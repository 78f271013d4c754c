// Row texts of the conversion list, the list's columns and the file-name routines.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "app/FileRows.h"
#include "gui/model/Form.h"
#include "gui/model/ListView.h"
#include "tests/support/TestSupport.h"

namespace {

// The hours wrap at 24 with no day count: 90061 s is one day plus 3661 s, so it reads 01:01:01,
// and 360000 s (100 hours) leaves 04:00:00. The largest 32-bit int is 24855 whole days plus 11647
// s, which gives 03:14:07.
TEST(FileRowsTest, SecToDateWrapsHoursAtADay) {
  struct Case {
    int Sec;
    const char* Text;
  };
  const Case cases[] = {
      {0, "00:00:00"},       {59, "00:00:59"},       {60, "00:01:00"},        {3599, "00:59:59"},
      {3661, "01:01:01"},    {86399, "23:59:59"},    {86400, "00:00:00"},     {90061, "01:01:01"},
      {360000, "04:00:00"},  {2147483647, "03:14:07"},
  };
  for (const Case& c : cases) EXPECT_EQ(SecToDate(c.Sec), c.Text) << c.Sec;
}

// A megabyte here is 1048576 bytes, and trailing zeros are dropped, so 1572864 bytes give "1.5MB"
// and 3145728 give "3MB".
TEST(FileRowsTest, SizeTextRoundsToHundredthsOfMegabytes) {
  struct Case {
    std::int64_t Bytes;
    const char* Text;
  };
  const Case cases[] = {
      {0, "0MB"},
      {1572864, "1.5MB"},
      {10000, "0.01MB"},
      {3145728, "3MB"},
      {5242, "0MB"},         // 0.49992 hundredths
      {5243, "0.01MB"},      // 0.50002 hundredths
      {131072, "0.12MB"},    // exactly 12.5 hundredths: to the even neighbour
      {393216, "0.38MB"},    // exactly 37.5 hundredths: to the even neighbour
      {123456789, "117.74MB"},
      {1048576LL * 5120, "5120MB"},
      {-1, "0MB"},           // never "-0MB"
  };
  for (const Case& c : cases) EXPECT_EQ(SizeText(c.Bytes), c.Text) << c.Bytes;
}

// Durations come in microseconds and the fraction of a second is cut off, not rounded: 999999 is
// still 00:00:00, and 3661500000 (3661.5 s) is 01:01:01. Zero counts as unknown, just like a
// negative value.
TEST(FileRowsTest, DurationTextShowsNAForUnknownDurations) {
  EXPECT_EQ(DurationText(0), "N/A");
  EXPECT_EQ(DurationText(-5), "N/A");
  EXPECT_EQ(DurationText(999999), "00:00:00");
  EXPECT_EQ(DurationText(3661500000), "01:01:01");
}

TEST(FileRowsTest, ListHasVisibleAndHiddenColumns) {
  gui::TFormModel form("Form");
  gui::TListView list(&form, "list");
  file_row::SetUpColumns(list);
  // Fatal on a mismatch, because the checks below index columns up to 24.
  ASSERT_EQ(list.ColumnCount(), 25);
  const std::vector<std::pair<const char*, int>> visible = {
      {"输入文件", 80}, {"视频时间", 70}, {"文件大小", 70}, {"输出文件", 80}, {"转换进度", 70}};
  for (std::size_t i = 0; i < visible.size(); ++i) {
    EXPECT_EQ(list.Column(static_cast<int>(i)).Caption, visible[i].first);
    EXPECT_EQ(list.Column(static_cast<int>(i)).Width, visible[i].second);
  }
  EXPECT_EQ(list.Column(6).Caption, "当前时间");
  EXPECT_EQ(list.Column(7).Caption, "转换大小");
  EXPECT_EQ(list.Column(8).Caption, "视频序号");
  EXPECT_EQ(list.Column(16).Caption, "视频分辨率");
  EXPECT_EQ(list.Column(23).Caption, "TargetType");
  // Columns 6 and 7 are left out here: only their captions are checked, not their widths.
  for (int column : {5, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}) {
    EXPECT_EQ(list.Column(column).Width, 0) << column;
    EXPECT_EQ(list.Column(column).MaxWidth, 1) << column;
    list.UserSetColumnWidth(column, 200);  // the user cannot widen a hidden column
    // The requested 200 has to be held to the MaxWidth of 1, so a width of 0 or 1 passes.
    EXPECT_LE(list.Column(column).Width, 1) << column;
  }
  gui::TListItem& row = file_row::AppendRow(list, "/media/clip.avi");
  EXPECT_EQ(row.Caption(), "/media/clip.avi");
  EXPECT_EQ(row.SubItemCount(), file_row::SubItemCount);
}

// The first candidate has no number; counting starts at _1 once that name is taken. The input file
// is never created, so the name must not depend on it existing.
TEST(FileRowsTest, GenerateOutputFileNameSkipsExistingNames) {
  testing_support::TempDir dir;
  std::string input = dir.File("clip.avi");
  EXPECT_EQ(GenerateOutputFileName(input, ".mp4"), dir.File("clip_(new).mp4"));
  // The temporary stream closes at the end of the statement, so the file is on disk before the
  // next call looks for it.
  std::ofstream(dir.File("clip_(new).mp4")) << "x";
  EXPECT_EQ(GenerateOutputFileName(input, ".mp4"), dir.File("clip_(new_1).mp4"));
  std::ofstream(dir.File("clip_(new_1).mp4")) << "x";
  EXPECT_EQ(GenerateOutputFileName(input, ".mp4"), dir.File("clip_(new_2).mp4"));
  // A dot in the folder's name is not an extension.
  EXPECT_EQ(GenerateOutputFileName("/a.b/clip", ".mp4"), "/a.b/clip_(new).mp4");
}

TEST(FileRowsTest, GetFilenamesListsFilesAndOneLevelOfSubFolders) {
  testing_support::TempDir dir;
  // Creates both levels up front, since ofstream does not make missing folders.
  std::filesystem::create_directories(dir.Path() / "sub" / "deeper");
  for (const char* name : {"a.avi", "B.AVI", "c.mkv", "README", "sub/d.avi", "sub/deeper/e.avi"})
    std::ofstream(dir.File(name)) << "x";

  // Directory order is not fixed, so both sides of each comparison are sorted. Taking the list by
  // value leaves the caller's copy alone and lets a braced list be passed.
  auto sorted = [](std::vector<std::string> AList) {
    std::sort(AList.begin(), AList.end());
    return AList;
  };
  const std::string folder = dir.Path().string();
  // "*.*" also matches README, which has no dot, while the folder "sub" itself is not listed.
  auto all = GetFilenames(folder, "*.*");
  ASSERT_TRUE(all);
  EXPECT_EQ(sorted(*all), sorted({folder + "/B.AVI", folder + "/README", folder + "/a.avi", folder + "/c.mkv"}));
  auto avi = GetFilenames(folder + "/", "*.avi");  // letter case ignored, no second '/'
  ASSERT_TRUE(avi);
  EXPECT_EQ(sorted(*avi), sorted({folder + "/B.AVI", folder + "/a.avi"}));

  // Goes down exactly one level: sub/d.avi is listed, sub/deeper/e.avi is not.
  auto withSub = GetFilenamesEx(folder, "*.*");
  ASSERT_TRUE(withSub);
  EXPECT_EQ(sorted(*withSub),
            sorted({folder + "/B.AVI", folder + "/README", folder + "/a.avi", folder + "/c.mkv", folder + "/sub/d.avi"}));

  // A folder that can't be listed gives a result that tests false, which callers must check before
  // dereferencing.
  EXPECT_FALSE(GetFilenames(folder + "/missing", "*.*"));
  EXPECT_FALSE(GetFilenames(dir.File("a.avi"), "*.*"));  // a file is no folder
}

}  // namespace
