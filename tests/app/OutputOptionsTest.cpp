// Current output settings into a task's output options record.
#include <gtest/gtest.h>

#include "app/OutputOptionsFromSettings.h"
#include "platform/Exception.h"

namespace {

// Each call builds a new record and runs Reset on it, so a test can change its copy without
// affecting another, and the starting values are those Reset sets.
TCurrentOutputSettings ResetSettings() {
  TCurrentOutputSettings settings;
  settings.Reset();
  return settings;
}

TEST(OutputOptionsTest, ResetSettingsChangeNothingButTheVolume) {
  TOutputOptions options;
  SettingsToOutputOptions(ResetSettings(), options, TSettingsCopy::NewTask);
  TOutputOptions defaults;
  // NewTask writes a volume of 256 into the record; the same settings under DormantCopy leave the
  // record's volume as it was.
  EXPECT_EQ(options.AudioVolume, 256);
  EXPECT_EQ(options.VideoBitrate, -1);  // -1 is passed on and equals the default
  EXPECT_EQ(options.AudioBitrate, -1);
  EXPECT_EQ(options.VideoCodec, defaults.VideoCodec);
  EXPECT_EQ(options.AudioSampleRate, defaults.AudioSampleRate);
  EXPECT_EQ(options.TargetType, ttIgnore);
  EXPECT_EQ(options.NormType, ntAuto);
  EXPECT_FALSE(options.DisableVideo);
}

TEST(OutputOptionsTest, SentinelsAreNotPassedOn) {
  TCurrentOutputSettings settings = ResetSettings();
  settings.Video_VideoCodec = "libx264";
  settings.Video_VideoTag = "XVID";
  settings.Video_AudioCodec = "AUTO";
  settings.Video_AudioSampleRate = "AUTO";
  settings.Video_AudioChannels = "2";
  // Neither negative bitrate reaches the record: -1000 and -2000 both leave it at -1.
  settings.Video_VideoBitrate = -1000;
  settings.Video_AudioBitrate = -2000;
  settings.Video_FrameSize = "640*480";
  settings.Video_FrameRate = "29.97";
  settings.Video_FrameAspectRatio = "16:9";
  settings.Video_TargetType = "dvd";
  settings.Video_NormType = "pal";  // another spelling: automatic
  TOutputOptions options;
  SettingsToOutputOptions(settings, options, TSettingsCopy::NewTask);
  EXPECT_EQ(options.VideoCodec, "libx264");
  // No preset is set above: it follows from the libx264 codec, and the second copy below has to
  // clear it again for mpeg4.
  EXPECT_EQ(options.VideoPreset, "libx264-default");
  EXPECT_EQ(options.VideoTag, "XVID");
  EXPECT_EQ(options.AudioCodec, "");
  EXPECT_EQ(options.AudioSampleRate, -1);
  EXPECT_EQ(options.AudioChannels, 2);
  EXPECT_EQ(options.VideoBitrate, -1);
  EXPECT_EQ(options.AudioBitrate, -1);
  EXPECT_EQ(options.FrameSize, "640*480");
  EXPECT_EQ(options.FrameRate, "29.97");
  EXPECT_EQ(options.FrameAspectRatio, "16:9");
  EXPECT_EQ(options.TargetType, ttDVD);
  EXPECT_EQ(options.NormType, ntAuto);

  // The same options record is filled a second time, so the values of the first copy must give
  // way: an unknown target type takes ttDVD back to ttIgnore, and mpeg4 empties the preset.
  settings.Video_VideoCodec = "mpeg4";
  settings.Video_AudioCodec = "libmp3lame";
  settings.Video_AudioSampleRate = "44100";
  settings.Video_AudioBitrate = 128000;
  settings.Video_VideoBitrate = 816000;
  settings.Video_NormType = "NTSC";
  settings.Video_TargetType = "other";
  SettingsToOutputOptions(settings, options, TSettingsCopy::NewTask);
  EXPECT_EQ(options.VideoPreset, "");
  EXPECT_EQ(options.AudioCodec, "libmp3lame");
  EXPECT_EQ(options.AudioSampleRate, 44100);
  EXPECT_EQ(options.AudioBitrate, 128000);
  EXPECT_EQ(options.VideoBitrate, 816000);
  EXPECT_EQ(options.NormType, ntNTSC);
  EXPECT_EQ(options.TargetType, ttIgnore);
}

TEST(OutputOptionsTest, TheDormantCopyKeepsTheVolumeOf256AndWritesOverTheRecord) {
  TOutputOptions record;
  // 100 differs from the 256 that Reset gives, so a volume written by mistake would show.
  record.AudioVolume = 100;
  record.FrameSize = "320*240";
  SettingsToOutputOptions(ResetSettings(), record, TSettingsCopy::DormantCopy);
  EXPECT_EQ(record.AudioVolume, 100);
  EXPECT_EQ(record.FrameSize, "320*240");  // empty settings leave the record's value
  TCurrentOutputSettings settings = ResetSettings();
  // A volume other than 256 does get through in this mode, replacing the 100 kept above.
  settings.Video_AudioVolume = "512";
  SettingsToOutputOptions(settings, record, TSettingsCopy::DormantCopy);
  EXPECT_EQ(record.AudioVolume, 512);
}

TEST(OutputOptionsTest, NumbersThatAreNoNumbersRaise) {
  TCurrentOutputSettings settings = ResetSettings();
  settings.Video_AudioChannels = "two";
  TOutputOptions options;
  EXPECT_THROW(SettingsToOutputOptions(settings, options, TSettingsCopy::NewTask), Exception);
  EXPECT_EQ(StrToInt(" 42"), 42);
  EXPECT_EQ(StrToInt("-7"), -7);
  // Both "$" and "0x" mark hexadecimal: $1F is 1*16 + 15 = 31.
  EXPECT_EQ(StrToInt("$1F"), 31);
  EXPECT_EQ(StrToInt("0x10"), 16);
  // 2147483648 is one more than the largest 32-bit int, and "$" is a prefix with no digits after
  // it.
  for (const char* bad : {"", "1.5", "12a", "2147483648", "$"}) EXPECT_THROW(StrToInt(bad), Exception) << bad;
  // The lowest int must parse although its digits without the sign are refused above, so the range
  // check has to take the sign into account.
  EXPECT_EQ(StrToInt("-2147483648"), INT_MIN);
}

}  // namespace
