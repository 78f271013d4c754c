// The read-back of the six parameter combos: texts to values, the aspect that stays, and a bitrate text
// without a number.
#include <gtest/gtest.h>

#include "platform/Exception.h"
#include "settings_dialog/DialogReadBack.h"

namespace {

using settings_dialog::ReadBackDialogParams;

// Bitrates are scaled from kbps by 1000, so "4.75 kbps" gives 4750, and texts that stand for no
// bitrate give -1000. "Keep the original" texts become empty, the automatic sample rate becomes
// "AUTO", and other size, frame rate and sample rate texts pass through unchanged.
TEST(DialogReadBackTest, TextsBecomeValues) {
  struct TCase {
    catalogue::TParamTexts Texts;  // size, video bitrate, frame rate, audio bitrate, sample rate, aspect
    const char* FrameSize;
    int VideoBitrate;
    const char* FrameRate;
    int AudioBitrate;
    const char* SampleRate;
    const char* Aspect;
  };
  const TCase cases[] = {
      {{"640*480", "816 kbps", "25.00", "128 kbps", "44100", "普通视频4:3模式"},
       "640*480", 816000, "25.00", 128000, "44100", "4:3"},
      {{"保持原分辨率", "1200 kbps", "保持原帧速率", "4.75 kbps", "自动音频采样率", "宽屏视频16:9模式"},
       "", 1200000, "", 4750, "AUTO", "16:9"},
      {{"该格式无视频", "无视频", "无视频", "12.2 kbps", "8000", "无视频"}, "", -1000, "", 12200, "8000", ""},
      {{"176*144", "8 kbps", "1", "12 kbps", "22050", "宽屏视频37:20模式"}, "176*144", 8000, "1", 12000, "22050", "37:20"},
      {{"1280*720", "4000 kbps", "23.97", "7.95 kbps", "48000", "宽屏视频47:20模式"},
       "1280*720", 4000000, "23.97", 7950, "48000", "47:20"},
      {{"320*240", "600 kbps", "29.97", "自动音频比特率", "32000", "保持原视频模式"}, "320*240", 600000, "29.97", -1000, "32000", ""},
  };
  for (const TCase& c : cases) {
    TCurrentOutputSettings s;
    // A marker, so that an expected empty aspect proves the field was cleared and not merely
    // skipped.
    s.Video_FrameAspectRatio = "before";
    ReadBackDialogParams(c.Texts, s);
    EXPECT_EQ(s.Video_FrameSize, c.FrameSize);
    EXPECT_EQ(s.Video_VideoBitrate, c.VideoBitrate) << c.Texts.VideoBitrate;
    EXPECT_EQ(s.Video_FrameRate, c.FrameRate);
    EXPECT_EQ(s.Video_AudioBitrate, c.AudioBitrate) << c.Texts.AudioBitrate;
    EXPECT_EQ(s.Video_AudioSampleRate, c.SampleRate);
    EXPECT_EQ(s.Video_FrameAspectRatio, c.Aspect) << c.Texts.Aspect;
  }
}

// The first text lacks the ending 模式 that the recognised aspect texts have, and the second is
// empty. Neither is known, and neither raises an error.
TEST(DialogReadBackTest, AnUnknownAspectKeepsTheField) {
  TCurrentOutputSettings s;
  s.Video_FrameAspectRatio = "16:9";
  ReadBackDialogParams({"640*480", "816 kbps", "25.00", "128 kbps", "44100", "宽屏视频16:9"}, s);
  EXPECT_EQ(s.Video_FrameAspectRatio, "16:9");
  ReadBackDialogParams({"640*480", "816 kbps", "25.00", "128 kbps", "44100", ""}, s);
  EXPECT_EQ(s.Video_FrameAspectRatio, "16:9");
}

// The fields are written one by one with no rollback, so an error leaves a partly updated object.
// The checks pin the order: size and frame rate come before the video bitrate, and the sample rate
// after it.
TEST(DialogReadBackTest, ABitrateWithoutNumberStopsAtThatStep) {
  TCurrentOutputSettings s;
  s.Video_VideoBitrate = 1;
  s.Video_AudioSampleRate = "old";
  try {
    ReadBackDialogParams({"640*480", "", "25.00", "128 kbps", "44100", "普通视频4:3模式"}, s);
    FAIL() << "no conversion error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "'' is not a valid integer value");
  }
  EXPECT_EQ(s.Video_FrameSize, "640*480");  // the steps before it are written
  EXPECT_EQ(s.Video_FrameRate, "25.00");
  EXPECT_EQ(s.Video_VideoBitrate, 1);
  EXPECT_EQ(s.Video_AudioSampleRate, "old");

  // Video bitrates are whole numbers; audio bitrates may have decimals.
  EXPECT_THROW(ReadBackDialogParams({"", "1.5 kbps", "", "128 kbps", "", ""}, s), Exception);
  try {
    ReadBackDialogParams({"", "816 kbps", "", "1.x kbps", "44100", ""}, s);
    FAIL() << "no conversion error";
  } catch (const Exception& error) {
    // The message quotes "1.x" without the unit, so the unit is removed before the conversion.
    EXPECT_EQ(error.Message(), "'1.x' is not a valid floating point value");
  }
  EXPECT_EQ(s.Video_VideoBitrate, 816000);
  // The sample rate was still "old" before this call, so it is written ahead of the audio bitrate
  // that failed.
  EXPECT_EQ(s.Video_AudioSampleRate, "44100");
}

}  // namespace
