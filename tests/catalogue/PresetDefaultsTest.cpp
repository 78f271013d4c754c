/*
 * Checks the preset table at three levels: which codes it holds, which rules hold across its rows,
 * and which settings result when a preset is applied. The table tests walk PresetDefaultsTable()
 * directly, while the settings tests put stale values into a TCurrentOutputSettings or reset it,
 * then apply a preset and read the fields back. ApplyPresetToNewFile runs the reset, the defaults
 * and the output path in one step, whereas ApplyPresetDefaults is called here after an explicit
 * Reset(). The output path takes its extension from the format's caption and not from the preset's
 * row, so the two are compared separately.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "catalogue/FormatCatalogue.h"
#include "catalogue/PresetDefaults.h"

using namespace catalogue;

namespace {

// The codes whose rows disable video, in ascending order. TableInvariants compares this list with
// the codes it collects in table order, so a new audio-only preset has to be added at its sorted
// place and not just at the end.
const std::vector<int> AudioOnlyCodes = {209,  504,  505,  1405, 1406, 1904, 2600, 2601, 2602, 2603,
                                         2700, 2701, 2702, 2703, 2800, 2801, 2802, 2803, 2900, 2901,
                                         2902, 2903, 3000, 3001, 3002, 3003, 3004, 3005, 3006, 3007,
                                         3008, 3009, 3010, 3011, 3012, 3215, 3312};

}  // namespace

// The comparison of whole vectors covers order as well as content: a missing, extra, duplicate or
// misplaced row makes it fail.
TEST(PresetDefaults, OneEntryForEachPresetCode) {
  std::vector<int> keys;
  for (const TPresetDefaults& entry : PresetDefaultsTable()) keys.push_back(entry.Code);
  EXPECT_EQ(keys, AllPresetCodes());
  // Codes next to real ones, a gap inside a category and a negative number must give a null
  // pointer, not the nearest row.
  for (int code : {99, 109, 215, 1599, 3513, -1}) EXPECT_EQ(FindPresetDefaults(code), nullptr) << code;
}

// Rules that tie the fields of one row to each other. A new row that breaks one of them fails here
// under its own code, even when the field-by-field sample does not include it.
TEST(PresetDefaults, TableInvariants) {
  // The empty name is a legal entry: a preset may name no codec, as 1101 does for video and 2702
  // for audio in the sample below.
  const std::set<std::string_view> videoCodecs = {"",         "mpeg4",    "libx264",   "libxvid",
                                                  "mpeg1video", "mpeg2video", "wmv2",    "msmpeg4",
                                                  "msmpeg4v2", "msmpeg4v1", "h263",     "rv20"};
  const std::set<std::string_view> audioCodecs = {"",     "libmp3lame", "libfaac", "wmav2", "libopencore_amrnb",
                                                  "ac3",  "libvorbis",  "flac"};
  std::vector<int> audioOnly;
  for (const TPresetDefaults& e : PresetDefaultsTable()) {
    SCOPED_TRACE(e.Code);
    EXPECT_TRUE(videoCodecs.contains(e.VideoCodec));
    EXPECT_TRUE(audioCodecs.contains(e.AudioCodec));
    EXPECT_TRUE(e.VideoTag.empty() || e.VideoTag == "XVID" || e.VideoTag == "DX50");
    // A tag goes with the mpeg4 encoder and no other. The reverse does not hold: 200 uses mpeg4
    // without a tag.
    EXPECT_TRUE(e.VideoTag.empty() || e.VideoCodec == "mpeg4");
    EXPECT_EQ(e.OutputExt.front(), '.');
    if (e.DisableVideo) {
      // Collected during the walk and compared after the loop, so a wrong flag shows up as a
      // difference in the whole list.
      audioOnly.push_back(e.Code);
      EXPECT_EQ(e.VideoBitrate, -1);
      EXPECT_TRUE(e.VideoCodec.empty() && e.FrameSize.empty() && e.FrameRate.empty() && e.FrameAspectRatio.empty());
    }
    const bool target = !e.TargetType.empty();
    // The target type and the norm come as a pair, such as "dvd" with "PAL" for 408. One without
    // the other is an error in the table.
    EXPECT_EQ(target, !e.NormType.empty());
    if (target) {
      // Target rows carry their own marks in both bitrate fields, and the other rows must not use
      // them. After 408 is applied both fields read -1000, which is distinct from the -1 that a
      // reset leaves.
      EXPECT_EQ(e.VideoBitrate, NoVideoBitrate);
      EXPECT_EQ(e.AudioBitrate, AutoAudioBitrate);
      EXPECT_TRUE(e.FileExt.empty());
    } else {
      EXPECT_NE(e.VideoBitrate, NoVideoBitrate);
      EXPECT_NE(e.AudioBitrate, AutoAudioBitrate);
    }
    // Video_FileExt follows the output extension except where the table names another.
    const bool rm = e.VideoCodec == "rv20";
    // Audio presets that write into a video container, for example 504 to ".flv" and 1405 to
    // ".swf". They leave the file extension empty, unlike the other audio presets.
    const bool audioWithoutExt = e.Code == 504 || e.Code == 505 || e.Code == 1405 || e.Code == 1406;
    if (target || rm || audioWithoutExt)
      EXPECT_EQ(e.FileExt, "");
    else if (e.Code == 1606)
      EXPECT_EQ(e.FileExt, ".asf");
    else if (e.Code == 3006)
      EXPECT_EQ(e.FileExt, ".rm");
    else
      EXPECT_EQ(e.FileExt, e.OutputExt);
  }
  EXPECT_EQ(audioOnly, AudioOnlyCodes);
}

// Output extensions that differ from the one of the format's caption.
TEST(PresetDefaults, OutputExtensionDiffersFromCaptionOnlyWhereThePresetSaysSo) {
  // Gathers the codes first and compares them once, so the failure text shows the full list of
  // differing presets instead of stopping at one. FindFormat is dereferenced directly, which
  // relies on each table code having a format.
  std::vector<int> differing;
  for (const TPresetDefaults& e : PresetDefaultsTable())
    if (e.OutputExt != OutputExtensionOfCaption(FindFormat(e.Code)->Caption)) differing.push_back(e.Code);
  // The parentheses around the vector are needed: the preprocessor would otherwise split the
  // macro's arguments at the commas inside the braces.
  EXPECT_EQ(differing, (std::vector<int>{1602, 2001, 2006, 2009, 2102, 3200, 3400}));
  EXPECT_EQ(FindPresetDefaults(1602)->OutputExt, ".mp4");  // caption "(*.avi)"
  EXPECT_EQ(FindPresetDefaults(2001)->OutputExt, ".mpeg");
  EXPECT_EQ(FindPresetDefaults(3400)->OutputExt, ".avi");  // caption "(*.mp4)"
}

// A sample across all categories, checked field by field after the whole preset step of a new file.
TEST(PresetDefaults, SampleOfPresetsFieldByField) {
  // The rows below fill this struct by position, so the order of the members must match the order
  // of the columns. Ext is compared with the table's OutputExt, FileExt with the Video_FileExt
  // that the settings end up with; 1606 has ".wmv" and ".asf".
  struct Case {
    int Code;
    const char *Ext, *FileExt, *VideoCodec, *Tag, *Size, *Fps;
    int VideoBitrate;
    const char *Aspect, *AudioCodec, *Channels, *SampleRate;
    int AudioBitrate;
    const char *Target, *Norm;
    bool AudioOnly;
  } cases[] = {
      {100, ".avi", ".avi", "mpeg4", "XVID", "", "25", 816000, "", "libmp3lame", "2", "44100", 128000, "", "", false},
      {101, ".avi", ".avi", "libx264", "", "1280*720", "25", 1600000, "", "libmp3lame", "2", "48000", 256000, "", "", false},
      {200, ".3gp", ".3gp", "mpeg4", "", "176*144", "12", 128000, "", "libopencore_amrnb", "1", "8000", 10200, "", "", false},
      {209, ".amr", ".amr", "", "", "", "", -1, "", "libopencore_amrnb", "1", "8000", 7400, "", "", true},
      {303, ".mp4", ".mp4", "libx264", "", "320*240", "25", 1200000, "", "libfaac", "2", "44100", 128000, "", "", false},
      {408, ".mpg", "", "", "", "", "", -1000, "", "", "", "", -1000, "dvd", "PAL", false},
      {504, ".flv", "", "", "", "", "", -1, "", "libmp3lame", "2", "22050", 128000, "", "", true},
      {610, ".avi", ".avi", "mpeg4", "DX50", "1280*720", "29.97", 1200000, "", "libfaac", "2", "44100", 128000, "", "", false},
      {702, ".mp4", ".mp4", "mpeg4", "", "1280*720", "29.97", 1200000, "16:9", "libfaac", "2", "48000", 128000, "", "", false},
      {808, ".mp4", ".mp4", "libxvid", "", "640*480", "25", 7680000, "", "libfaac", "2", "48000", 128000, "", "", false},
      {903, ".mp4", ".mp4", "libxvid", "", "320*240", "29.97", 384000, "", "libfaac", "2", "48000", 128000, "", "", false},
      {1002, ".mkv", ".mkv", "mpeg4", "XVID", "", "25", 816000, "", "libmp3lame", "2", "44100", 128000, "", "", false},
      {1101, ".mov", ".mov", "", "", "1280*720", "25", 1600000, "", "libfaac", "2", "48000", 128000, "", "", false},
      {1201, ".asf", ".asf", "msmpeg4", "", "1280*720", "25", 1600000, "", "wmav2", "2", "44100", 128000, "", "", false},
      {1303, ".wmv", ".wmv", "wmv2", "", "", "25", 600000, "", "wmav2", "2", "44100", 128000, "", "", false},
      {1405, ".swf", "", "", "", "", "", -1, "", "libmp3lame", "2", "22050", 128000, "", "", true},
      {1501, ".mpg", "", "", "", "", "", -1000, "", "", "", "", -1000, "dvd", "NTSC", false},
      {1602, ".mp4", ".mp4", "libx264", "", "1280*720", "25", 1600000, "", "libmp3lame", "2", "48000", 256000, "", "", false},
      {1606, ".wmv", ".asf", "wmv2", "", "1280*720", "25", 1600000, "", "wmav2", "2", "48000", 128000, "", "", false},
      {1703, ".mpg", "", "", "", "", "", -1000, "", "", "", "", -1000, "svcd", "NTSC", false},
      {1707, ".mpg", ".mpg", "mpeg2video", "", "", "25", 1200000, "", "", "2", "44100", 128000, "", "", false},
      {1809, ".3gp", ".3gp", "mpeg4", "", "176*144", "12", 128000, "4:3", "libfaac", "1", "8000", 12000, "", "", false},
      {1814, ".rm", "", "rv20", "", "320*240", "", -1, "", "", "", "", -1, "", "", false},
      {1904, ".amr", ".amr", "", "", "", "", -1, "", "libopencore_amrnb", "1", "8000", 7400, "", "", true},
      {2001, ".mpeg", ".mpeg", "mpeg2video", "", "1280*720", "25", 1200000, "", "ac3", "2", "48000", 192000, "", "", false},
      {2006, ".avi", ".avi", "wmv2", "", "1280*720", "25", 1200000, "", "libmp3lame", "2", "48000", 128000, "", "", false},
      {2009, ".mp4", ".mp4", "msmpeg4v1", "", "1280*720", "25", 1200000, "", "libmp3lame", "2", "48000", 128000, "", "", false},
      {2102, ".avi", ".avi", "libx264", "", "", "25", 816000, "", "libmp3lame", "2", "44100", 128000, "", "", false},
      {2203, ".mp4", ".mp4", "libx264", "", "1280*720", "25", 1600000, "", "libmp3lame", "2", "48000", 256000, "", "", false},
      {2302, ".mkv", ".mkv", "libx264", "", "1280*720", "25", 1600000, "", "libmp3lame", "2", "48000", 256000, "", "", false},
      {2403, ".rm", "", "rv20", "", "320*240", "", -1, "", "", "", "", -1, "", "", false},
      {2505, ".avi", ".avi", "mpeg4", "", "480*272", "25", 1000000, "", "libmp3lame", "2", "48000", 128000, "", "", false},
      {2601, ".mp3", ".mp3", "", "", "", "", -1, "", "libmp3lame", "2", "48000", 128000, "", "", true},
      {2702, ".wav", ".wav", "", "", "", "", -1, "", "", "2", "48000", 128000, "", "", true},
      {2803, ".wma", ".wma", "", "", "", "", -1, "", "wmav2", "2", "48000", 128000, "", "", true},
      {2902, ".wav", ".wav", "", "", "", "", -1, "", "", "2", "48000", 128000, "", "", true},
      {3006, ".ra", ".rm", "", "", "", "", -1, "", "", "2", "48000", 128000, "", "", true},
      {3009, ".mp2", ".mp2", "", "", "", "", -1, "", "", "2", "44100", 128000, "", "", true},
      {3010, ".flac", ".flac", "", "", "", "", -1, "", "flac", "2", "48000", 128000, "", "", true},
      {3012, ".amr", ".amr", "", "", "", "", -1, "", "libopencore_amrnb", "1", "8000", 7400, "", "", true},
      {3100, ".avi", ".avi", "mpeg4", "", "", "", 816000, "", "libmp3lame", "2", "48000", 128000, "", "", false},
      {3106, ".avi", ".avi", "libxvid", "", "", "", 1000000, "", "libmp3lame", "2", "44100", 128000, "", "", false},
      {3200, ".avi", ".avi", "libx264", "", "", "25", 1000000, "", "libmp3lame", "2", "48000", 128000, "", "", false},
      {3215, ".mp3", ".mp3", "", "", "", "", -1, "", "libmp3lame", "2", "48000", 128000, "", "", true},
      {3302, ".mp4", ".mp4", "mpeg4", "", "", "", 1200000, "16:9", "libfaac", "2", "48000", 128000, "", "", false},
      {3312, ".mp3", ".mp3", "", "", "", "", -1, "", "libmp3lame", "2", "44100", 128000, "", "", true},
      {3401, ".mp4", ".mp4", "mpeg4", "", "3840*2160", "30", 1200000, "", "libfaac", "2", "48000", 128000, "", "", false},
      {3405, ".avi", ".avi", "libxvid", "", "3840*2160", "", 2500000, "", "libmp3lame", "2", "44100", 128000, "", "", false},
      {3503, ".mp4", ".mp4", "libxvid", "", "1280*1024", "29.97", 1200000, "", "libfaac", "2", "48000", 128000, "", "", false},
      {3512, ".mpg", ".mpg", "mpeg2video", "", "1280*720", "29.97", 1800000, "", "", "2", "44100", 128000, "", "", false},
  };
  std::set<int> categories;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Code);
    // Integer division turns a code into a zero-based category: 100 / 100 - 1 is 0 and 3512 / 100
    // - 1 is 34. The set drops repeats, so its size is the number of categories touched.
    categories.insert(c.Code / 100 - 1);
    TCurrentOutputSettings s;
    // The name has two dots on purpose: just the last extension is replaced, so the output name
    // starts with "clip.src".
    s.Video_AddFileName = "/nonexistent-input/clip.src.mov";
    s.Video_VideoFilters = "left over";  // the reset clears what an earlier add left
    s.Video_AudioVolume = "100";
    // The output folder is not expected to exist, so no file there can collide and the Rename
    // policy has no reason to change the name.
    ASSERT_NE(ApplyPresetToNewFile(c.Code, "/nonexistent-output", TCollisionPolicy::Rename, {}, s), nullptr);
    EXPECT_EQ(FindPresetDefaults(c.Code)->OutputExt, c.Ext);
    // The path takes the extension the format's caption shows: for 1602, 2001, 2006, 2009, 2102, 3200 and
    // 3400 the preset's own differs.
    EXPECT_EQ(s.Video_OutPutFileName,
              "/nonexistent-output/clip.src" + OutputExtensionOfCaption(FindFormat(c.Code)->Caption));
    EXPECT_EQ(s.Video_FileExt, c.FileExt);
    EXPECT_EQ(s.Video_VideoCodec, c.VideoCodec);
    EXPECT_EQ(s.Video_VideoTag, c.Tag);
    EXPECT_EQ(s.Video_FrameSize, c.Size);
    EXPECT_EQ(s.Video_FrameRate, c.Fps);
    EXPECT_EQ(s.Video_VideoBitrate, c.VideoBitrate);
    EXPECT_EQ(s.Video_FrameAspectRatio, c.Aspect);
    EXPECT_EQ(s.Video_AudioCodec, c.AudioCodec);
    EXPECT_EQ(s.Video_AudioChannels, c.Channels);
    EXPECT_EQ(s.Video_AudioSampleRate, c.SampleRate);
    EXPECT_EQ(s.Video_AudioBitrate, c.AudioBitrate);
    EXPECT_EQ(s.Video_TargetType, c.Target);
    EXPECT_EQ(s.Video_NormType, c.Norm);
    EXPECT_EQ(s.Video_DisableVideo, c.AudioOnly);
    // The reset value has replaced the "100" set above; no preset in the sample changes the
    // volume.
    EXPECT_EQ(s.Video_AudioVolume, "256");
    EXPECT_EQ(s.Video_VideoFilters, "");
    EXPECT_EQ(s.Video_FileFormat, "");
    EXPECT_EQ(s.Video_CopyTimestamp, "");
    EXPECT_EQ(s.Video_AddFileName, "/nonexistent-input/clip.src.mov");
  }
  // Adding a category without a sample row for it makes this fail, which keeps the sample spread
  // over the whole catalogue.
  EXPECT_EQ(categories.size(), static_cast<std::size_t>(CategoryCount));
}

// A reset clears the output path together with the settings but keeps the input name, because the
// preset step derives the new output name from it afterwards.
TEST(CurrentOutputSettings, ResetValuesKeepTheInputName) {
  TCurrentOutputSettings s;
  EXPECT_EQ(s.Video_VideoBitrate, 0);  // before the first reset, as the window's fields
  s.Video_AddFileName = "/in/a.avi";
  s.Video_OutPutFileName = "/out/a.mp4";
  s.Video_VideoCodec = "mpeg4";
  s.Video_TargetType = "dvd";
  s.Video_VideoBitrate = 5;
  s.Video_TimeStart = 7;
  s.Video_DisableVideo = true;
  s.Reset();
  EXPECT_EQ(s.Video_AddFileName, "/in/a.avi");
  EXPECT_EQ(s.Video_OutPutFileName, "");
  EXPECT_EQ(s.Video_VideoCodec, "");
  EXPECT_EQ(s.Video_TargetType, "");
  EXPECT_EQ(s.Video_AudioVolume, "256");
  // After a reset -1 marks a number as not set, which differs from the 0 of a newly built object.
  // Code that tests for "not set" therefore depends on Reset() having run.
  EXPECT_EQ(s.Video_VideoBitrate, -1);
  EXPECT_EQ(s.Video_AudioBitrate, -1);
  EXPECT_EQ(s.Video_TimeStart, -1);
  EXPECT_EQ(s.Video_TimeLength, -1);
  EXPECT_FALSE(s.Video_DisableVideo);
}

TEST(PresetDefaults, CodeWithoutEntryLeavesResetValuesAndTheFolder) {
  TCurrentOutputSettings s;
  s.Video_AddFileName = "/in/a.avi";
  s.Video_DisableVideo = true;
  s.Video_VideoCodec = "wmv2";
  // The reset runs even though the lookup finds nothing, so the old "wmv2" and the disabled video
  // do not survive. The null result is how the caller learns that no preset was applied.
  EXPECT_EQ(ApplyPresetToNewFile(1099, "/out", TCollisionPolicy::Rename, {}, s), nullptr);
  // Without a format for the code there is no file name to build, and the path is left as the
  // folder with its separator.
  EXPECT_EQ(s.Video_OutPutFileName, "/out/");
  EXPECT_EQ(s.Video_VideoCodec, "");
  EXPECT_EQ(s.Video_VideoBitrate, -1);
  EXPECT_FALSE(s.Video_DisableVideo);
}

// The texts are matched by position, so this also fixes the column order: video bitrate, frame
// rate, audio bitrate and sample rate stand at indexes 6 to 9, and the disabled-video flag at
// index 11, spelled "True" or "False".
TEST(PresetDefaults, RowTextsOfTargetAndAudioPresets) {
  TCurrentOutputSettings s;
  s.Reset();
  ApplyPresetDefaults(408, s);
  EXPECT_EQ(RowSettingsTexts(s), (std::array<std::string, 14>{"", "", "", "", "", "", "-1000", "", "-1000", "", "",
                                                               "False", "dvd", "PAL"}));
  // Resetting between presets keeps a value of the previous one, such as the "dvd" target, out of
  // the next row.
  s.Reset();
  ApplyPresetDefaults(2600, s);
  // An unset number is not blanked: the video bitrate of this audio preset appears as "-1", while
  // unset texts are empty.
  EXPECT_EQ(RowSettingsTexts(s), (std::array<std::string, 14>{"", "libmp3lame", "2", "", ".mp3", "", "-1", "", "128000",
                                                               "48000", "", "True", "", ""}));
  s.Reset();
  ApplyPresetDefaults(100, s);
  EXPECT_EQ(RowSettingsTexts(s), (std::array<std::string, 14>{"mpeg4", "libmp3lame", "2", "XVID", ".avi", "", "816000",
                                                               "25", "128000", "44100", "", "False", "", ""}));
}
