// The option records and their initialisation routines.
#include <gtest/gtest.h>

#include "Src/FFmpeg/OptionRecords.h"

// Checks that the initialisation routines bring used option records back to their "not set"
// values, that a copied record keeps its own strings, and that the enumerations map to the
// expected lower-case words. The first test fills fields with values unlike the expected defaults,
// so a field the routine forgot would show up. The later tests build their own records and share
// no state with it.
TEST(OptionRecords, InitialisationGivesTheNotSetValues) {
  TOutputOptions out;
  out.FileName = "a.mp4";
  out.VideoCodec = "mpeg4";
  out.AudioVolume = 0;
  out.MuxDelay = 0.5f;
  out.Info.Title = "title";
  out.Info.TimeStamp = 0.0;
  out.Info.Year = 2010;
  out.TargetType = ttDVD;
  out.NormDefault = ntNTSC;
  out.Data = &out;
  // The first round starts from the values assigned above, the second from a record that is
  // already reset.
  for (int round = 0; round < 2; ++round) {  // twice is harmless
    InitOutputOptions(out);
    EXPECT_TRUE(out.FileName.empty());
    EXPECT_TRUE(out.VideoCodec.empty());
    EXPECT_EQ(out.AudioVolume, -1);
    EXPECT_EQ(out.MuxDelay, -1.0f);
    EXPECT_EQ(out.VideoSyncMethod, -1);
    EXPECT_EQ(out.AudioSyncMethod, 0);
    // Unset times use kNoPtsValue rather than 0, so a start at 0 can be told apart from no start
    // at all.
    EXPECT_EQ(out.TimeStart, kNoPtsValue);
    EXPECT_EQ(out.TimeLength, kNoPtsValue);
    EXPECT_TRUE(out.Info.Title.empty());
    EXPECT_EQ(out.Info.TimeStamp, -1.0);
    EXPECT_EQ(out.Info.Year, -1);
    EXPECT_EQ(out.Info.Track, -1);
    EXPECT_EQ(out.TargetType, ttIgnore);
    EXPECT_EQ(out.NormType, ntAuto);
    EXPECT_EQ(out.NormDefault, ntPAL);
    EXPECT_EQ(out.Data, nullptr);
  }

  TInputOptions in;
  in.FileName = "b.avi";
  in.ProgramID = 2;
  in.TimeStart = 5;
  in.ExtOptions = "an=1";
  InitInputOptions(in);
  EXPECT_TRUE(in.FileName.empty());
  EXPECT_TRUE(in.ExtOptions.empty());
  EXPECT_EQ(in.ProgramID, -1);
  EXPECT_EQ(in.TimeStart, kNoPtsValue);
  EXPECT_EQ(in.Tag, 0);
}

TEST(OptionRecords, CopiesOwnTheirTexts) {
  TOutputOptions a;
  a.Info.Comment = "first";
  TOutputOptions b = a;
  // Resetting the source after the copy is the point: if the two records shared their text, b
  // would lose "first" here.
  InitOutputOptions(a);
  EXPECT_EQ(b.Info.Comment, "first");
}

TEST(OptionRecords, EnumerationTexts) {
  // EXPECT_STREQ compares the characters; a plain EXPECT_EQ on C strings would compare addresses.
  EXPECT_STREQ(TargetTypeText(ttVCD), "vcd");
  EXPECT_STREQ(TargetTypeText(ttSVCD), "svcd");
  EXPECT_STREQ(TargetTypeText(ttDVD), "dvd");
  EXPECT_STREQ(NormTypeText(ntAuto), "auto");
  EXPECT_STREQ(NormTypeText(ntPAL), "pal");
  EXPECT_STREQ(NormTypeText(ntNTSC), "ntsc");
}
