// A row's texts become its slot records at Start: both text forms (written at add from the record,
// written by the catalogue with its sentinels), and what a row leaves to the slot.
#include <gtest/gtest.h>

#include <vector>

#include "app/FileRows.h"
#include "app/RowTaskOptions.h"
#include "platform/Exception.h"

namespace {

using namespace file_row;

struct RowTaskOptionsTest : ::testing::Test {
  // A slot as an add left it.
  RowTaskOptionsTest() {
    InitInputOptions(Input);
    InitOutputOptions(Output);
    Output.FrameSize = "320x240";
    Output.FrameRate = "25";
    Output.FrameAspectRatio = "4:3";
    Output.AudioBitrate = 96000;
    Output.AudioSampleRate = 22050;
    Output.VideoCodec = "mpeg4";
    Output.TargetType = ttVCD;
    Output.AudioLanguage = "Full";
    Output.FileName = "/out/add-time.avi";
  }
  std::vector<std::string> Row(std::initializer_list<std::pair<int, std::string>> ATexts) {
    std::vector<std::string> row(SubItemCount);
    for (const auto& [index, text] : ATexts) row[static_cast<std::size_t>(index)] = text;
    return row;
  }
  TInputOptions Input;
  TOutputOptions Output;
};

TEST_F(RowTaskOptionsTest, TextsOverwriteTheSlotWhereTheyHoldAValue) {
  RowTextsToSlotRecords("/in/clip.avi",
                        Row({{siVideoCodec, "libx264"}, {siAudioCodec, "aac"}, {siAudioChannels, "1"},
                             {siVideoTag, "XVID"}, {siFileExt, ".mp4"}, {siFrameSize, "640x480"},
                             {siVideoBitrate, "-1000"}, {siFrameRate, "30"}, {siAudioBitrate, "64000"},
                             {siSampleRate, "48000"}, {siAspect, "16:9"}, {siDisableVideo, "True"},
                             {siTargetType, "dvd"}, {siNormType, "PAL"}}),
                        Input, Output);
  EXPECT_EQ(Input.FileName, "/in/clip.avi");
  EXPECT_EQ(Output.VideoCodec, "libx264");
  EXPECT_EQ(Output.VideoPreset, "libx264-default");
  EXPECT_EQ(Output.VideoTag, "");  // no tag with libx264
  EXPECT_EQ(Output.AudioCodec, "aac");
  EXPECT_EQ(Output.AudioChannels, 1);
  EXPECT_EQ(Output.FileExt, ".mp4");
  EXPECT_EQ(Output.FrameSize, "640x480");
  EXPECT_EQ(Output.VideoBitrate, -1000);  // passed on; the converter applies only positive rates
  EXPECT_EQ(Output.FrameRate, "30");
  EXPECT_EQ(Output.AudioBitrate, 64000);
  EXPECT_EQ(Output.AudioSampleRate, 48000);
  EXPECT_EQ(Output.FrameAspectRatio, "16:9");
  EXPECT_TRUE(Output.DisableVideo);
  EXPECT_EQ(Output.TargetType, ttDVD);
  EXPECT_EQ(Output.NormType, ntPAL);
  // Not the row's: the slot's own.
  EXPECT_EQ(Output.AudioLanguage, "Full");
  EXPECT_EQ(Output.FileName, "/out/add-time.avi");
}

TEST_F(RowTaskOptionsTest, EmptyAndAutomaticTextsKeepTheSlotsValues) {
  struct Case {
    const char* AudioBitrate;
    const char* SampleRate;
    const char* Norm;
    TOptionNormType ExpectedNorm;
  } cases[] = {{"-1000", "AUTO", "pal", ntAuto}, {"-2000", "", "", ntAuto}, {"-1000", "", "NTSC", ntNTSC}};
  for (const Case& c : cases) {
    TOutputOptions output = Output;
    RowTextsToSlotRecords("/in/clip.avi",
                          Row({{siVideoTag, "DIVX"}, {siAudioBitrate, c.AudioBitrate}, {siSampleRate, c.SampleRate},
                               {siAudioCodec, "AUTO"}, {siNormType, c.Norm}}),
                          Input, output);
    EXPECT_EQ(output.AudioBitrate, 96000);
    EXPECT_EQ(output.AudioSampleRate, 22050);
    EXPECT_EQ(output.AudioCodec, Output.AudioCodec);
    EXPECT_EQ(output.FrameSize, "320x240");
    EXPECT_EQ(output.FrameRate, "25");
    EXPECT_EQ(output.FrameAspectRatio, "4:3");
    EXPECT_EQ(output.VideoCodec, "mpeg4");
    EXPECT_EQ(output.VideoTag, "DIVX");  // a tag with a codec kept from the slot
    EXPECT_EQ(output.TargetType, ttVCD);
    EXPECT_EQ(output.NormType, c.ExpectedNorm) << c.Norm;
    EXPECT_FALSE(output.DisableVideo);
  }
}

// A row whose settings were written whole (sub-item 21 written, by an add or a preset applied to it) says
// itself how its file converts: what it leaves empty takes the default (on a disc row: the target's
// value), never the value the slot holds from another file or another preset.
TEST_F(RowTaskOptionsTest, ARowWithAPresetAppliedDecidesTheTarget) {
  struct Case {
    const char* Name;
    std::vector<std::string> Row;
    TOptionTargetType Target;
    const char* FrameSize;
    const char* FrameRate;
    int SampleRate;
    int AudioBitrate;
    const char* VideoCodec;
  } cases[] = {
      {"disc row, nothing picked",
       Row({{siVideoBitrate, "-1000"}, {siAudioBitrate, "-1000"}, {siDisableVideo, "False"}, {siTargetType, "dvd"},
            {siNormType, "NTSC"}}),
       ttDVD, "", "", -1, -1, ""},
      {"disc row with a picked size and sample rate",
       Row({{siFrameSize, "640*480"}, {siVideoBitrate, "-1000"}, {siAudioBitrate, "-1000"}, {siSampleRate, "48000"},
            {siDisableVideo, "False"}, {siTargetType, "svcd"}, {siNormType, "PAL"}}),
       ttSVCD, "640*480", "", 48000, -1, ""},
      {"row of a preset without target",
       Row({{siVideoCodec, "wmv2"}, {siVideoBitrate, "816000"}, {siAudioBitrate, "128000"}, {siDisableVideo, "False"}}),
       ttIgnore, "", "", -1, 128000, "wmv2"},
      {"row never given a preset since its add", Row({{siVideoBitrate, "816000"}, {siAudioBitrate, "-1000"}}), ttVCD,
       "320x240", "25", 22050, 96000,
       "mpeg4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TOutputOptions output = Output;
    RowTextsToSlotRecords("/in/clip.avi", c.Row, Input, output);
    EXPECT_EQ(output.TargetType, c.Target);
    EXPECT_EQ(output.FrameSize, c.FrameSize);
    EXPECT_EQ(output.FrameRate, c.FrameRate);
    EXPECT_EQ(output.AudioSampleRate, c.SampleRate);
    EXPECT_EQ(output.AudioBitrate, c.AudioBitrate);
    EXPECT_EQ(output.VideoCodec, c.VideoCodec);
    EXPECT_EQ(output.AudioLanguage, "Full");  // the slot's own in every case
  }
}

TEST_F(RowTaskOptionsTest, ANumberTextThatIsNoNumberRaises) {
  EXPECT_THROW(RowTextsToSlotRecords("x", Row({{siAudioBitrate, "128000"}, {siAudioChannels, "two"}}), Input, Output),
               Exception);
  EXPECT_THROW(RowTextsToSlotRecords("x", Row({{siAudioBitrate, "fast"}}), Input, Output), Exception);
}

}  // namespace
