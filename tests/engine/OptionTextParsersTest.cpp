/*
 * Pins down how option texts are turned into numbers and name parts, including incomplete and
 * malformed input. The map and scale parsers return a result for whatever text they get, so their
 * tests compare whole results, with 0 standing in for parts that cannot be read. The matrix parser
 * and the two splitters can refuse a text, so their tests check the returned flag as well as the
 * outputs. Most checks are tables of text and expected result, with the text printed on failure.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Src/FFmpeg/OptionTextParsers.h"

// Without a second pair the first is repeated, so "0.1" gives 0,1,0,1. A trailing colon does start
// a second pair, which then reads as zeros: "2.3:" gives 2,3,0,0. Numbers too large for an int
// stop at 2147483647.
TEST(OptionTextParsers, StreamMaps) {
  struct Case {
    std::string Text;
    TStreamMapText Map;
  } cases[] = {
      {"1", {1, 0, 1, 0}},
      {"0.1", {0, 1, 0, 1}},
      {"0:1", {0, 1, 0, 1}},
      {"0.1:1.0", {0, 1, 1, 0}},
      {"0x10.010", {16, 8, 16, 8}},  // hexadecimal and octal
      {"-1.2", {-1, 2, -1, 2}},
      {"a.b", {0, 0, 0, 0}},  // not numbers: "a" is not read, "." is skipped, "b" is not read
      {"", {0, 0, 0, 0}},
      {"2.3:", {2, 3, 0, 0}},
      {"99999999999.1", {2147483647, 1, 2147483647, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseStreamMapText(c.Text), c.Map) << c.Text;

  struct MetaCase {
    std::string Text;
    TMetaDataMapText Map;
  } metaCases[] = {{"0:1", {0, 1}}, {"1.0", {1, 0}}, {"3", {3, 0}}, {"", {0, 0}}, {"x", {0, 0}}};
  for (const MetaCase& c : metaCases) EXPECT_EQ(ParseMetaDataMapText(c.Text), c.Map) << c.Text;
}

// The index is unsigned, so "-1" wraps to 0xFFFFFFFF. A scale that is missing or not a number
// becomes 0.0, which callers have to expect.
TEST(OptionTextParsers, TimeStampScales) {
  struct Case {
    std::string Text;
    std::uint32_t Index;
    double Scale;
  } cases[] = {
      {"0:0.5", 0, 0.5}, {"1,2", 1, 2.0}, {"3:1e-1", 3, 0.1}, {"20:2", 20, 2.0},
      {"-1:2", 0xFFFFFFFFu, 2.0}, {"2", 2, 0.0}, {"4:abc", 4, 0.0}, {"0x1:.25", 1, 0.25},
  };
  for (const Case& c : cases) {
    TTsScaleText scale = ParseTsScaleText(c.Text);
    EXPECT_EQ(scale.StreamIndex, c.Index) << c.Text;
    EXPECT_DOUBLE_EQ(scale.Scale, c.Scale) << c.Text;
  }
}

TEST(OptionTextParsers, Matrices) {
  // Builds a comma-separated run of consecutive numbers: numbers(3, 100) gives "100,101,102".
  auto numbers = [](int ACount, int AFirst = 1) {
    std::string text;
    for (int i = 0; i < ACount; ++i) text += (i ? "," : "") + std::to_string(AFirst + i);
    return text;
  };
  std::array<std::uint16_t, 64> matrix{};
  int failedAt = -1;
  ASSERT_TRUE(ParseMatrixText(numbers(64), matrix, failedAt));
  EXPECT_EQ(matrix[0], 1);
  EXPECT_EQ(matrix[63], 64);
  ASSERT_TRUE(ParseMatrixText(numbers(70, 100), matrix, failedAt));  // the first 64 are taken
  // Items run from 100 to 169, so the 64th, at index 63, is 100 + 63 = 163.
  EXPECT_EQ(matrix[63], 163);

  EXPECT_FALSE(ParseMatrixText(numbers(63), matrix, failedAt));
  // failedAt is the index of the last item present, not of the first one missing: 63 items give
  // 62, "8,9" gives 1 and an empty text gives 0.
  EXPECT_EQ(failedAt, 62);
  EXPECT_FALSE(ParseMatrixText("", matrix, failedAt));
  EXPECT_EQ(failedAt, 0);
  EXPECT_FALSE(ParseMatrixText("8,9", matrix, failedAt));
  EXPECT_EQ(failedAt, 1);

  // Items without digits read as 0, signs and blanks are taken, values wrap to 16 bits.
  std::string text = " -1,x,+7,65537";
  // Four items are written by hand, so 60 more reach the required 64. Of those four, -1 wraps to
  // 65535 and 65537 to 65537 - 65536 = 1.
  for (int i = 4; i < 64; ++i) text += ",2";
  ASSERT_TRUE(ParseMatrixText(text, matrix, failedAt));
  EXPECT_EQ(matrix[0], 65535);
  EXPECT_EQ(matrix[1], 0);
  EXPECT_EQ(matrix[2], 7);
  EXPECT_EQ(matrix[3], 1);
  EXPECT_EQ(matrix[4], 2);
}

// The splitters cut at the first separator, so later ones stay in the second part. A stream id
// needs text on both sides of the colon, whereas metadata needs only the "=" and accepts an empty
// key or an empty value.
TEST(OptionTextParsers, StreamIdsMetadataAndFilterNames) {
  std::string index, id;
  EXPECT_TRUE(SplitStreamIdText("0:301", index, id));
  EXPECT_EQ(index, "0");
  EXPECT_EQ(id, "301");
  EXPECT_TRUE(SplitStreamIdText("1:2:3", index, id));
  EXPECT_EQ(id, "2:3");
  for (const char* bad : {"3", ":5", "3:", "", ":"}) EXPECT_FALSE(SplitStreamIdText(bad, index, id)) << bad;

  std::string key, data;
  EXPECT_FALSE(SplitMetadataText("title", key, data));
  ASSERT_TRUE(SplitMetadataText("title=", key, data));
  EXPECT_EQ(key, "title");
  EXPECT_EQ(data, "");
  ASSERT_TRUE(SplitMetadataText("a=b=c", key, data));
  EXPECT_EQ(key, "a");
  EXPECT_EQ(data, "b=c");
  ASSERT_TRUE(SplitMetadataText("=x", key, data));
  EXPECT_EQ(key, "");

  EXPECT_EQ(BitstreamFilterNameText("h264_mp4toannexb"), "h264_mp4toannexb");
  EXPECT_EQ(BitstreamFilterNameText("noise=100"), "noise");
  EXPECT_EQ(BitstreamFilterNameText("=noise"), "");
  EXPECT_EQ(BitstreamFilterNameText(""), "");
}
