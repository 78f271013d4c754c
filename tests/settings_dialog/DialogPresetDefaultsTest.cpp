// The dialog's preset defaults: which fields each kind of row writes, the rows that keep one more field,
// and the output path with its numbering.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "settings_dialog/DialogPresetDefaults.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace settings_dialog;
using catalogue::TCollisionPolicy;

// Settings whose every field holds a marker, so that an unwritten field shows.
TCurrentOutputSettings Marked() {
  // The texts and numbers are values that the rows under test do not write, so a marker that
  // survives proves the field was left alone. A bool has no spare value: false here reveals a row
  // that sets it, but not one that writes false again.
  TCurrentOutputSettings s;
  s.Video_OutPutFileName = "m-out";
  s.Video_AddFileName = "/in/clip.avi";
  s.Video_FileExt = "m-ext";
  s.Video_AudioChannels = "m-ch";
  s.Video_AudioSampleRate = "m-sr";
  s.Video_FrameSize = "m-fs";
  s.Video_FrameRate = "m-fr";
  s.Video_NormType = "m-norm";
  s.Video_VideoFilters = "m-vf";
  s.Video_AudioVolume = "m-vol";
  s.Video_FrameAspectRatio = "m-ar";
  s.Video_VideoCodec = "m-vc";
  s.Video_AudioCodec = "m-ac";
  s.Video_CopyTimestamp = "m-ts";
  s.Video_FileFormat = "m-ff";
  s.Video_TargetType = "m-tt";
  s.Video_VideoTag = "m-tag";
  s.Video_VideoBitrate = 11;
  s.Video_AudioBitrate = 22;
  s.Video_TimeStart = 33;
  s.Video_TimeLength = 44;
  s.Video_DisableVideo = false;
  return s;
}

// One row under test. The cases' lambdas capture nothing, which is what lets them convert to this
// plain function pointer.
struct TRowCase {
  int Code;
  void (*Expect)(TCurrentOutputSettings&);  // turns Marked() into the expected settings
};

// Runs the real row and the expected edits on two separate copies of Marked() and compares the
// results. A field that the row writes without the case saying so fails just like one that it
// forgets, because the marker differs on one side.
void ExpectRow(int ACode, void (*AExpect)(TCurrentOutputSettings&)) {
  TCurrentOutputSettings actual = Marked();
  // The lookup result is dereferenced unchecked, so ACode must be a code that has a row. The row
  // is written directly, without ApplyDialogPresetDefaults, so no output path is built and the
  // output name is expected to keep its marker.
  WriteDialogPresetRow(*FindDialogPresetRow(ACode), actual);
  TCurrentOutputSettings e = Marked();
  AExpect(e);
  // Comparing field by field and streaming the code makes a failure name both the field and the
  // row. A field added to the settings needs a marker in Marked() and a line here to be covered.
  EXPECT_EQ(actual.Video_OutPutFileName, e.Video_OutPutFileName) << ACode;
  EXPECT_EQ(actual.Video_FileExt, e.Video_FileExt) << ACode;
  EXPECT_EQ(actual.Video_AudioChannels, e.Video_AudioChannels) << ACode;
  EXPECT_EQ(actual.Video_AudioSampleRate, e.Video_AudioSampleRate) << ACode;
  EXPECT_EQ(actual.Video_FrameSize, e.Video_FrameSize) << ACode;
  EXPECT_EQ(actual.Video_FrameRate, e.Video_FrameRate) << ACode;
  EXPECT_EQ(actual.Video_NormType, e.Video_NormType) << ACode;
  EXPECT_EQ(actual.Video_VideoFilters, e.Video_VideoFilters) << ACode;
  EXPECT_EQ(actual.Video_AudioVolume, e.Video_AudioVolume) << ACode;
  EXPECT_EQ(actual.Video_FrameAspectRatio, e.Video_FrameAspectRatio) << ACode;
  EXPECT_EQ(actual.Video_VideoCodec, e.Video_VideoCodec) << ACode;
  EXPECT_EQ(actual.Video_AudioCodec, e.Video_AudioCodec) << ACode;
  EXPECT_EQ(actual.Video_CopyTimestamp, e.Video_CopyTimestamp) << ACode;
  EXPECT_EQ(actual.Video_FileFormat, e.Video_FileFormat) << ACode;
  EXPECT_EQ(actual.Video_TargetType, e.Video_TargetType) << ACode;
  EXPECT_EQ(actual.Video_VideoTag, e.Video_VideoTag) << ACode;
  EXPECT_EQ(actual.Video_VideoBitrate, e.Video_VideoBitrate) << ACode;
  EXPECT_EQ(actual.Video_AudioBitrate, e.Video_AudioBitrate) << ACode;
  EXPECT_EQ(actual.Video_TimeStart, e.Video_TimeStart) << ACode;
  EXPECT_EQ(actual.Video_TimeLength, e.Video_TimeLength) << ACode;
  EXPECT_EQ(actual.Video_DisableVideo, e.Video_DisableVideo) << ACode;
}

// What every video row writes besides its own values.
void VideoCommon(TCurrentOutputSettings& e) {
  // An empty text here means that the row must clear the field, which differs from leaving it: an
  // untouched field would still hold its marker. Call this before the row's own values, since some
  // cases fill one of these fields again.
  e.Video_VideoTag = "";
  e.Video_FrameAspectRatio = "";
  e.Video_VideoFilters = "";
  e.Video_NormType = "";
  e.Video_CopyTimestamp = "";
  e.Video_FileFormat = "";
  e.Video_TargetType = "";
  e.Video_AudioVolume = "256";
}

// What the audio-only cases share. Video codec, size, frame rate, video bitrate, tag, filters and
// aspect are absent on purpose: their markers must survive, so such a row keeps the video values
// that were set before it.
void AudioCommon(TCurrentOutputSettings& e) {
  e.Video_DisableVideo = true;
  e.Video_AudioVolume = "256";
  e.Video_NormType = "";
  e.Video_CopyTimestamp = "";
  e.Video_FileFormat = "";
  e.Video_TargetType = "";
}

// What the disc case shares; the target type comes from the case itself. File extension, filters,
// timestamp option and the time range are not listed, so they must keep their markers.
void DiscCommon(TCurrentOutputSettings& e) {
  e.Video_NormType = "PAL";
  // The same value that the read-back yields for a combo text that stands for no bitrate.
  e.Video_VideoBitrate = -1000;
  e.Video_AudioBitrate = -1000;
  e.Video_AudioVolume = "256";
  e.Video_VideoCodec = e.Video_VideoTag = e.Video_FrameSize = e.Video_FrameRate = e.Video_FrameAspectRatio = "";
  e.Video_AudioCodec = e.Video_AudioChannels = e.Video_AudioSampleRate = e.Video_FileFormat = "";
}

// The codes are picked to cover the different kinds of row and the rows that depart from their
// kind. Each lambda starts from the common part of its kind and then adds or restores what is
// particular to the row.
TEST(DialogPresetDefaultsTest, RowsWriteTheFieldsOfTheirKind) {
  const TRowCase cases[] = {
      {100, [](TCurrentOutputSettings& e) {
         VideoCommon(e);
         // The tag at the end of this case must come after VideoCommon, which blanks it; in the
         // other order the expected tag would be empty.
         e.Video_FileExt = ".avi"; e.Video_VideoCodec = "mpeg4"; e.Video_FrameRate = "25"; e.Video_FrameSize = "";
         e.Video_VideoBitrate = 816000; e.Video_AudioCodec = "libmp3lame"; e.Video_AudioChannels = "2";
         e.Video_AudioSampleRate = "44100"; e.Video_AudioBitrate = 128000; e.Video_VideoTag = "XVID";
       }},
      {109, [](TCurrentOutputSettings& e) {
         VideoCommon(e);
         e.Video_FileExt = ".3gp"; e.Video_VideoCodec = "mpeg4"; e.Video_FrameRate = "12"; e.Video_FrameSize = "176*144";
         e.Video_VideoBitrate = 128000; e.Video_AudioCodec = "libfaac"; e.Video_AudioChannels = "1";
         e.Video_AudioSampleRate = "8000"; e.Video_AudioBitrate = 12000; e.Video_FrameAspectRatio = "4:3";
       }},
      {305, [](TCurrentOutputSettings& e) {  // keeps the tag
         VideoCommon(e);
         // VideoCommon has just blanked the tag, so putting the marker back is how the case says
         // that this row does not write the field.
         e.Video_VideoTag = "m-tag";
         e.Video_FileExt = ".asf"; e.Video_VideoCodec = "msmpeg4"; e.Video_FrameRate = "25"; e.Video_FrameSize = "1280*720";
         e.Video_VideoBitrate = 1600000; e.Video_AudioCodec = "wmav2"; e.Video_AudioChannels = "2";
         e.Video_AudioSampleRate = "48000"; e.Video_AudioBitrate = 128000;
       }},
      {306, [](TCurrentOutputSettings& e) {  // file extension other than the output's
         VideoCommon(e);
         // Only the stored extension is .asf; the output path of the same code ends in .wmv, as
         // the path test below shows with a.wmv. The two values are separate and must not be
         // merged.
         e.Video_FileExt = ".asf"; e.Video_VideoCodec = "wmv2"; e.Video_FrameRate = "25"; e.Video_FrameSize = "1280*720";
         e.Video_VideoBitrate = 1600000; e.Video_AudioCodec = "wmav2"; e.Video_AudioChannels = "2";
         e.Video_AudioSampleRate = "48000"; e.Video_AudioBitrate = 128000;
       }},
      {404, [](TCurrentOutputSettings& e) {  // keeps the target
         VideoCommon(e);
         // Restores the marker that VideoCommon cleared, so a target chosen earlier has to survive
         // this row.
         e.Video_TargetType = "m-tt";
         e.Video_FileExt = ".mp4"; e.Video_VideoCodec = "mpeg4"; e.Video_FrameRate = "25"; e.Video_FrameSize = "640*480";
         e.Video_VideoBitrate = 600000; e.Video_AudioCodec = "libfaac"; e.Video_AudioChannels = "2";
         e.Video_AudioSampleRate = "48000"; e.Video_AudioBitrate = 128000;
       }},
      {408, [](TCurrentOutputSettings& e) {
         VideoCommon(e);
         e.Video_FileExt = ".mp4"; e.Video_VideoCodec = "libxvid"; e.Video_FrameRate = "25"; e.Video_FrameSize = "640*480";
         e.Video_VideoBitrate = 7680000; e.Video_AudioCodec = "libfaac"; e.Video_AudioChannels = "2";
         e.Video_AudioSampleRate = "48000"; e.Video_AudioBitrate = 128000;
       }},
      {1201, [](TCurrentOutputSettings& e) {
         VideoCommon(e);
         // The empty codec is a written value: the row must replace the marker with an empty text
         // rather than skip the field.
         e.Video_FileExt = ".swf"; e.Video_VideoCodec = ""; e.Video_FrameRate = "25"; e.Video_FrameSize = "";
         e.Video_VideoBitrate = 528000; e.Video_AudioCodec = "libmp3lame"; e.Video_AudioChannels = "2";
         e.Video_AudioSampleRate = "22050"; e.Video_AudioBitrate = 128000;
       }},
      {206, [](TCurrentOutputSettings& e) {
         AudioCommon(e);
         // Here too the stored extension differs from that of the output name, which ends in .ra
         // for this code.
         e.Video_FileExt = ".rm"; e.Video_AudioCodec = ""; e.Video_AudioChannels = "2";
         e.Video_AudioSampleRate = "48000"; e.Video_AudioBitrate = 128000;
       }},
      {708, [](TCurrentOutputSettings& e) {
         AudioCommon(e);
         e.Video_FileExt = ".amr"; e.Video_AudioCodec = "libopencore_amrnb"; e.Video_AudioChannels = "1";
         e.Video_AudioSampleRate = "8000"; e.Video_AudioBitrate = 7400;
       }},
      {1203, [](TCurrentOutputSettings& e) {  // keeps the file extension
         // No extension is assigned in this case, so "m-ext" is expected to remain.
         AudioCommon(e);
         e.Video_AudioCodec = "libmp3lame"; e.Video_AudioChannels = "2";
         e.Video_AudioSampleRate = "22050"; e.Video_AudioBitrate = 128000;
       }},
      {112, [](TCurrentOutputSettings& e) {
         DiscCommon(e);
         e.Video_TargetType = "svcd";
       }},
      {114, [](TCurrentOutputSettings& e) {
         // This row uses none of the common parts. Apart from codec, size and the four cleared
         // texts everything keeps its marker, even the bitrates 11 and 22 and the audio volume.
         e.Video_VideoCodec = "rv20"; e.Video_FrameSize = "320*240";
         e.Video_NormType = e.Video_CopyTimestamp = e.Video_FileFormat = e.Video_TargetType = "";
       }},
  };
  for (const TRowCase& c : cases) ExpectRow(c.Code, c.Expect);
}

// A single settings object passes through all the calls, so each check depends on what the earlier
// rows left behind. Reordering or removing a call changes the expected values after it.
TEST(DialogPresetDefaultsTest, RowsAfterEachOtherKeepWhatTheyDoNotWrite) {
  TCurrentOutputSettings s;
  s.Reset();
  // With Overwrite the output name is not numbered, so files that happen to exist in the folder
  // play no part.
  ApplyDialogPresetDefaults(200, "/out", TCollisionPolicy::Overwrite, s);
  EXPECT_TRUE(s.Video_DisableVideo);
  ApplyDialogPresetDefaults(100, "/out", TCollisionPolicy::Overwrite, s);
  EXPECT_FALSE(s.Video_DisableVideo);  // the step before every row
  EXPECT_EQ(s.Video_VideoCodec, "mpeg4");

  ApplyDialogPresetDefaults(212, "/out", TCollisionPolicy::Overwrite, s);
  EXPECT_TRUE(s.Video_DisableVideo);
  EXPECT_EQ(s.Video_VideoCodec, "mpeg4");  // an audio-only row leaves the video fields
  // Both this bitrate and the tag were written by code 100, two calls back, and have passed
  // through the audio-only row unchanged.
  EXPECT_EQ(s.Video_VideoBitrate, 816000);
  EXPECT_EQ(s.Video_VideoTag, "XVID");

  ApplyDialogPresetDefaults(111, "/out", TCollisionPolicy::Overwrite, s);
  // The extension still comes from code 212, the call before this one.
  EXPECT_EQ(s.Video_FileExt, ".amr");  // a disc row leaves the file extension
  EXPECT_EQ(s.Video_TargetType, "dvd");
  ApplyDialogPresetDefaults(405, "/out", TCollisionPolicy::Overwrite, s);
  // Code 405 keeps the target that the disc row wrote, yet clears the norm, which a disc row sets
  // to "PAL".
  EXPECT_EQ(s.Video_TargetType, "dvd");
  EXPECT_EQ(s.Video_NormType, "");
}

// Gives the path tests a temporary output folder. gtest builds a new fixture object for each test,
// so files made by Touch belong to the Out of that test.
class DialogOutputPathTest : public ::testing::Test {
protected:
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file, so it is on disk before the next call looks for it.
  void Touch(const std::string& AName) { std::ofstream(Out.File(AName)) << "x"; }
  std::string Folder() const { return Out.Path().string(); }
  std::string Path(const std::string& AName) const { return Out.File(AName); }
  testing_support::TempDir Out{"tarsimo-dialog-out"};
};

TEST_F(DialogOutputPathTest, InputNameTakesTheRowsExtensionInTheOutputFolder) {
  struct TCase {
    const char* Input;
    int Code;
    const char* Expected;
  };
  // Only the last extension is replaced, so my.movie.avi becomes my.movie.mp4 and a name without a
  // dot simply gains one. An empty input leaves just the extension, ".mp4".
  const TCase cases[] = {
      {"/in/clip.avi", 101, "clip.mp4"},
      {"/in/my.movie.avi", 101, "my.movie.mp4"},
      {"/in/clip", 101, "clip.mp4"},
      {"", 101, ".mp4"},
      {"/in/song.wav", 206, "song.ra"},  // the output extension, not Video_FileExt
      {"/in/song.wav", 211, "song.m4a"},
      {"/in/a.mkv", 306, "a.wmv"},
      {"/in/a.mkv", 111, "a.mpg"},
  };
  for (const TCase& c : cases) {
    // New settings for each case, so no output name is carried over from the case before.
    TCurrentOutputSettings s;
    s.Video_AddFileName = c.Input;
    ApplyDialogPresetDefaults(c.Code, Folder(), TCollisionPolicy::Rename, s);
    EXPECT_EQ(s.Video_OutPutFileName, Path(c.Expected)) << c.Input << " " << c.Code;
  }
}

// Rename looks for the first name that no regular file holds: clip.mp4 and clip_1.mp4 are taken,
// while clip_2.mp4 is a folder and counts as free, so the result is clip_2.mp4.
TEST_F(DialogOutputPathTest, AnExistingFileIsNumberedUnlessOverwriting) {
  Touch("clip.mp4");
  Touch("clip_1.mp4");
  std::filesystem::create_directory(Path("clip_2.mp4"));  // a folder is no file
  TCurrentOutputSettings s;
  s.Video_AddFileName = "/in/clip.avi";
  ApplyDialogPresetDefaults(101, Folder(), TCollisionPolicy::Rename, s);
  EXPECT_EQ(s.Video_OutPutFileName, Path("clip_2.mp4"));
  // The name is built again from the input file and not from the previous result, so it is
  // clip.mp4 and not something based on clip_2.
  ApplyDialogPresetDefaults(101, Folder(), TCollisionPolicy::Overwrite, s);
  EXPECT_EQ(s.Video_OutPutFileName, Path("clip.mp4"));
}

// A code without a row returns nullptr but still has two effects: the folder part of the existing
// output name is replaced, and video is enabled again. The name and extension come from the
// previous output name, because there is no row to supply an extension.
TEST_F(DialogOutputPathTest, ACodeWithoutRowMovesThePreviousNameIntoTheFolder) {
  TCurrentOutputSettings s;
  s.Video_OutPutFileName = "/old/clip.avi";
  s.Video_VideoCodec = "kept";
  s.Video_DisableVideo = true;
  EXPECT_EQ(ApplyDialogPresetDefaults(115, Folder(), TCollisionPolicy::Rename, s), nullptr);
  EXPECT_EQ(s.Video_OutPutFileName, Path("clip.avi"));
  EXPECT_EQ(s.Video_VideoCodec, "kept");
  EXPECT_FALSE(s.Video_DisableVideo);

  // The settings now hold the path from the call above, and that file exists from here on, so the
  // same name gets the number 1.
  Touch("clip.avi");
  ApplyDialogPresetDefaults(99, Folder(), TCollisionPolicy::Rename, s);
  EXPECT_EQ(s.Video_OutPutFileName, Path("clip_1.avi"));

  s.Video_OutPutFileName.clear();
  ApplyDialogPresetDefaults(-1, Folder(), TCollisionPolicy::Rename, s);
  // An empty previous name yields the folder and its slash alone; nothing is numbered although the
  // folder exists.
  EXPECT_EQ(s.Video_OutPutFileName, Folder() + "/");
}

}  // namespace
