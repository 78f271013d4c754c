// The dialog's preset default table, and applying a row.
#include "settings_dialog/DialogPresetDefaults.h"

#include <algorithm>

#include "catalogue/CodeLookup.h"
#include <string>

namespace settings_dialog {

namespace {

// Gives OutputExt and FileExt the same text, which suits nearly every row. Where the two must
// differ, WithFileExt replaces FileExt alone: 306 is built with ".wmv" and then given ".asf", so
// the output path ends in ".wmv" while Video_FileExt becomes ".asf". Tag, aspect and target start
// empty, and the chained builders return changed copies, so several can follow one call.
constexpr TDialogPresetRow Video(int ACode, std::string_view AExt, std::string_view AVideoCodec,
                                 std::string_view AFrameRate, std::string_view AFrameSize, int AVideoBitrate,
                                 std::string_view AAudioCodec, std::string_view AChannels,
                                 std::string_view ASampleRate, int AAudioBitrate) {
  // The values are matched to the members of TDialogPresetRow by position. Most neighbours are
  // texts, so two swapped values would still compile; a change of the member order must be
  // repeated in all four builders. Kept is left out and takes its default kfNone.
  return {ACode, TDialogRowKind::Video, AExt, AExt, AVideoCodec, AFrameRate, AFrameSize, AVideoBitrate,
          AAudioCodec, AChannels, ASampleRate, AAudioBitrate, "", "", ""};
}

// The video members are only fillers: the AudioOnly branch of WriteDialogPresetRow does not read
// them, so earlier video values stay in the settings and Video_DisableVideo is what switches the
// video off.
constexpr TDialogPresetRow Audio(int ACode, std::string_view AExt, std::string_view AAudioCodec,
                                 std::string_view AChannels, std::string_view ASampleRate, int AAudioBitrate) {
  // Both extensions come from AExt, also for a row that keeps Video_FileExt: 1202 still gives the
  // output path ".flv", while the field itself is left alone.
  return {ACode, TDialogRowKind::AudioOnly, AExt, AExt, "", "", "", 0,
          AAudioCodec, AChannels, ASampleRate, AAudioBitrate, "", "", ""};
}

// For a disc the target type stands in for codec, size and rate. The ".mpg" reaches the output
// path only, because the Disc branch does not write Video_FileExt, which is why FileExt can be
// empty here.
constexpr TDialogPresetRow Disc(int ACode, std::string_view ATarget) {
  // Of these values the Disc branch copies just the target and the two bitrates. It clears the
  // codec, size, rate and audio texts itself, so a text put in their place here would have no
  // effect.
  return {ACode, TDialogRowKind::Disc, ".mpg", "", "", "", "", catalogue::NoVideoBitrate,
          "", "", "", catalogue::AutoAudioBitrate, "", "", ATarget};
}

// Only the codec and the frame size of such a row are written to the settings. The zero bitrates
// and empty audio texts are fillers, and giving them real values changes nothing unless the
// RealVideo branch of WriteDialogPresetRow is extended too.
constexpr TDialogPresetRow RealVideo(int ACode, std::string_view AExt) {
  return {ACode, TDialogRowKind::RealVideo, AExt, "", "rv20", "", "320*240", 0, "", "", "", 0, "", "", ""};
}

// Video(code, output extension, video codec, frame rate, frame size, video bitrate, audio codec,
//       channels, sample rate, audio bitrate)
// Audio(code, output extension, audio codec, channels, sample rate, audio bitrate)
constexpr TDialogPresetRow kRows[] = {
    Video(100, ".avi", "mpeg4", "25", "", 816000, "libmp3lame", "2", "44100", 128000).Tag("XVID"),
    Video(101, ".mp4", "mpeg4", "25", "", 816000, "libmp3lame", "2", "44100", 128000),
    Video(102, ".avi", "mpeg4", "25", "", 816000, "libmp3lame", "2", "44100", 128000).Tag("DX50"),
    Video(103, ".mov", "", "25", "", 816000, "libfaac", "2", "44100", 128000),
    Video(104, ".avi", "libxvid", "25", "", 816000, "libmp3lame", "2", "44100", 128000),
    Video(105, ".mkv", "mpeg4", "25", "", 1200000, "libmp3lame", "2", "44100", 128000),
    Video(106, ".mpg", "mpeg1video", "25", "", 528000, "", "2", "44100", 128000),
    Video(107, ".mpg", "mpeg2video", "25", "", 816000, "", "2", "44100", 128000),
    Video(108, ".asf", "msmpeg4", "25", "", 816000, "wmav2", "2", "44100", 128000),
    Video(109, ".3gp", "mpeg4", "12", "176*144", 128000, "libfaac", "1", "8000", 12000).Aspect("4:3"),
    Video(110, ".wmv", "wmv2", "25", "", 816000, "wmav2", "2", "44100", 128000),
    Disc(111, "dvd"),
    Disc(112, "svcd"),
    Disc(113, "vcd"),
    RealVideo(114, ".rm"),
    Audio(200, ".mp3", "libmp3lame", "2", "48000", 128000),
    Audio(201, ".wma", "wmav2", "2", "48000", 128000),
    Audio(202, ".wav", "", "2", "48000", 128000),
    Audio(203, ".aac", "libfaac", "2", "48000", 128000),
    Audio(204, ".m4a", "", "2", "48000", 128000),
    Audio(205, ".ogg", "libvorbis", "2", "48000", 128000),
    Audio(206, ".ra", "", "2", "48000", 128000).WithFileExt(".rm"),
    Audio(207, ".ac3", "ac3", "2", "48000", 128000),
    Audio(208, ".aiff", "", "2", "48000", 128000),
    Audio(209, ".mp2", "", "2", "44100", 128000),
    Audio(210, ".flac", "flac", "2", "48000", 128000),
    Audio(211, ".m4a", "alac", "2", "48000", 128000).WithFileExt(".alac"),
    Audio(212, ".amr", "libopencore_amrnb", "1", "8000", 7400),
    Video(300, ".avi", "mpeg4", "25", "1280*720", 1600000, "libmp3lame", "2", "48000", 128000),
    Video(301, ".avi", "libxvid", "25", "1280*720", 1600000, "libmp3lame", "2", "48000", 128000),
    Video(302, ".mp4", "libx264", "25", "1280*720", 1600000, "libmp3lame", "2", "48000", 256000),
    Video(303, ".mp4", "mpeg4", "25", "1280*720", 1600000, "libmp3lame", "2", "48000", 128000),
    Video(304, ".mov", "", "25", "1280*720", 1600000, "libfaac", "2", "48000", 128000),
    Video(305, ".asf", "msmpeg4", "25", "1280*720", 1600000, "wmav2", "2", "48000", 128000).Keeps(kfVideoTag),
    Video(306, ".wmv", "wmv2", "25", "1280*720", 1600000, "wmav2", "2", "48000", 128000).WithFileExt(".asf"),
    Video(307, ".vob", "", "25", "1280*720", 1600000, "libfaac", "2", "48000", 128000),
    Video(308, ".mpg", "mpeg2video", "25", "1280*720", 1600000, "libfaac", "2", "48000", 128000),
    Video(309, ".mkv", "mpeg4", "25", "1280*720", 1600000, "libfaac", "2", "48000", 192000),
    Video(400, ".mp4", "libx264", "25", "320*240", 512000, "libfaac", "2", "48000", 128000),
    Video(401, ".mp4", "libxvid", "25", "320*240", 768000, "libfaac", "2", "48000", 128000),
    Video(402, ".mp4", "libxvid", "25", "640*480", 768000, "libfaac", "2", "48000", 128000),
    Video(403, ".mp4", "libxvid", "25", "640*480", 768000, "libfaac", "2", "48000", 128000).Keeps(kfTargetType),
    Video(404, ".mp4", "mpeg4", "25", "640*480", 600000, "libfaac", "2", "48000", 128000).Keeps(kfTargetType),
    Video(405, ".mp4", "libx264", "25", "640*480", 1200000, "libfaac", "2", "48000", 128000).Keeps(kfTargetType),
    Video(406, ".mp4", "libxvid", "25", "640*480", 512000, "libfaac", "2", "48000", 128000).Keeps(kfTargetType),
    Video(407, ".mp4", "mpeg4", "25", "320*240", 600000, "libfaac", "2", "48000", 128000),
    Video(408, ".mp4", "libxvid", "25", "640*480", 7680000, "libfaac", "2", "48000", 128000),
    Video(409, ".mp4", "libx264", "25", "640*480", 1200000, "libfaac", "2", "48000", 128000),
    Video(410, ".mp4", "libxvid", "25", "640*480", 512000, "libfaac", "2", "48000", 128000),
    Video(411, ".mp4", "libxvid", "25", "640*480", 1200000, "libfaac", "2", "48000", 128000).Aspect("16:9"),
    Video(412, ".mp4", "libxvid", "25", "320*240", 768000, "libfaac", "2", "48000", 128000),
    Video(413, ".mp4", "libxvid", "25", "480*320", 1000000, "libfaac", "2", "48000", 128000),
    Video(500, ".mp4", "mpeg4", "25", "320*240", 600000, "libfaac", "2", "48000", 128000),
    Video(501, ".mp4", "libxvid", "25", "640*480", 1000000, "libfaac", "2", "48000", 128000),
    Video(502, ".mp4", "mpeg4", "25", "640*480", 600000, "libfaac", "2", "48000", 128000).Aspect("16:9"),
    Video(503, ".mp4", "libx264", "25", "320*240", 1200000, "libfaac", "2", "48000", 128000),
    Video(504, ".mp4", "mpeg4", "25", "320*240", 600000, "libfaac", "2", "48000", 128000),
    Video(505, ".mp4", "mpeg4", "25", "480*320", 768000, "libfaac", "2", "48000", 128000),
    Video(600, ".mp4", "mpeg4", "29.97", "320*240", 600000, "libfaac", "2", "48000", 128000),
    Video(601, ".mp4", "libx264", "29.97", "320*240", 768000, "libfaac", "2", "48000", 128000),
    Video(602, ".mp4", "libx264", "29.97", "320*240", 1200000, "libfaac", "2", "48000", 128000),
    Video(603, ".mp4", "libxvid", "29.97", "320*240", 384000, "libfaac", "2", "48000", 128000),
    Video(604, ".mp4", "libx264", "29.97", "640*480", 1000000, "libfaac", "2", "48000", 128000),
    Video(700, ".3gp", "h263", "12", "176*144", 128000, "libamr_nb", "1", "8000", 12000),
    Video(701, ".3gp", "h263", "12", "176*144", 128000, "libfaac", "2", "16000", 48000),
    Video(702, ".3gp", "mpeg4", "12", "176*144", 128000, "libamr_nb", "1", "8000", 12000),
    Video(703, ".3g2", "mpeg4", "12", "176*144", 128000, "libfaac", "2", "32000", 48000),
    Video(704, ".3gp", "mpeg4", "12", "176*144", 128000, "libamr_nb", "1", "8000", 10200),
    Video(705, ".3gp", "mpeg4", "15", "320*240", 128000, "libfaac", "2", "16000", 32000),
    Video(706, ".avi", "h263", "15", "352*288", 256000, "libmp3lame", "2", "44100", 128000),
    Video(707, ".mp4", "mpeg4", "15", "352*288", 128000, "libfaac", "2", "44100", 128000),
    Audio(708, ".amr", "libopencore_amrnb", "1", "8000", 7400),
    Video(709, ".mp4", "mpeg4", "15", "352*288", 160000, "libfaac", "2", "44100", 64000),
    Video(710, ".mp4", "mpeg4", "12", "352*288", 128000, "libfaac", "2", "32000", 32000),
    Video(711, ".avi", "mpeg4", "25", "320*240", 256000, "libmp3lame", "2", "44100", 128000).Tag("DX50"),
    Video(712, ".mov", "", "25", "320*240", 256000, "libfaac", "2", "44100", 128000),
    Video(713, ".mp4", "mpeg4", "12", "176*144", 128000, "libfaac", "2", "32000", 32000),
    Video(800, ".mp4", "libx264", "25", "320*240", 768000, "libfaac", "2", "48000", 192000),
    Video(801, ".mp4", "libx264", "25", "640*480", 1000000, "libfaac", "2", "48000", 192000),
    Video(802, ".mp4", "libx264", "25", "1280*720", 1000000, "libfaac", "2", "48000", 192000),
    Video(803, ".mp4", "mpeg4", "25", "640*480", 1200000, "libfaac", "2", "48000", 192000),
    Video(804, ".mp4", "libxvid", "25", "640*480", 600000, "libfaac", "2", "48000", 192000),
    Video(900, ".mp4", "libx264", "29.97", "640*480", 1200000, "libfaac", "2", "48000", 192000),
    Video(901, ".mpeg", "mpeg2video", "25", "1280*720", 1200000, "ac3", "2", "48000", 192000),
    Video(902, ".mpg", "mpeg2video", "25", "1280*720", 1200000, "ac3", "2", "48000", 192000),
    Video(903, ".mp4", "mpeg4", "25", "640*480", 1200000, "libmp3lame", "2", "48000", 192000),
    Video(904, ".mp4", "mpeg4", "25", "1280*720", 1200000, "libfaac", "2", "48000", 128000),
    Video(905, ".wmv", "wmv2", "25", "640*480", 1200000, "wmav2", "2", "48000", 128000),
    Video(906, ".avi", "wmv2", "25", "1280*720", 1200000, "libmp3lame", "2", "48000", 128000),
    Video(907, ".avi", "msmpeg4v2", "25", "1280*720", 1200000, "libmp3lame", "2", "48000", 128000),
    Video(908, ".avi", "msmpeg4", "25", "1280*720", 1200000, "libmp3lame", "2", "48000", 128000),
    Video(909, ".mp4", "msmpeg4v1", "25", "1280*720", 1200000, "libmp3lame", "2", "48000", 128000),
    Video(1000, ".avi", "mpeg4", "25", "480*272", 1000000, "libmp3lame", "2", "48000", 128000),
    Video(1001, ".avi", "mpeg4", "25", "720*480", 1000000, "libmp3lame", "2", "48000", 128000),
    Video(1002, ".avi", "mpeg4", "25", "320*240", 768000, "libmp3lame", "2", "44100", 128000),
    Video(1003, ".mp4", "mpeg4", "25", "320*240", 512000, "libfaac", "2", "44100", 128000),
    Video(1004, ".mp4", "libx264", "25", "320*240", 768000, "libfaac", "2", "44100", 128000),
    Video(1005, ".mp4", "libxvid", "25", "320*240", 768000, "libfaac", "2", "44100", 128000),
    Video(1006, ".wmv", "wmv2", "25", "320*240", 1000000, "wmav2", "2", "44100", 128000),
    Video(1007, ".avi", "mpeg4", "25", "640*480", 1000000, "libmp3lame", "2", "44100", 128000),
    Video(1100, ".mp4", "mpeg4", "25", "320*240", 528000, "libmp3lame", "2", "44100", 128000),
    Video(1101, ".mp4", "mpeg4", "25", "", 768000, "libmp3lame", "2", "44100", 128000),
    Video(1102, ".mp4", "libx264", "25", "", 1200000, "libmp3lame", "2", "44100", 128000),
    Video(1103, ".mp4", "libx264", "25", "320*240", 1200000, "libfaac", "2", "44100", 128000),
    Video(1104, ".mp4", "libx264", "25", "", 1200000, "libmp3lame", "2", "44100", 128000),
    Video(1200, ".flv", "", "25", "", 1200000, "libmp3lame", "2", "22050", 128000),
    Video(1201, ".swf", "", "25", "", 528000, "libmp3lame", "2", "22050", 128000),
    Audio(1202, ".flv", "libmp3lame", "2", "22050", 128000).Keeps(kfFileExt),
    Audio(1203, ".swf", "libmp3lame", "2", "22050", 128000).Keeps(kfFileExt),
};

}  // namespace

// The span views a constant table with static lifetime, so it and pointers to its rows stay valid
// for the whole run and nobody has to free them.
std::span<const TDialogPresetRow> DialogPresetRows() { return kRows; }

// The result points into the table itself. A code between two categories has no row: the first
// category ends at 114, so 115 gives nullptr, and a caller must test for that before using the
// row.
const TDialogPresetRow* FindDialogPresetRow(int ACode) {
  return catalogue::FindByCode(DialogPresetRows(), ACode);
}

// Because nothing is reset first, the outcome depends on the preset applied before. After 100, row
// 200 leaves Video_VideoCodec at "mpeg4" and only turns the video off. The Video, Disc and
// RealVideo branches do not set Video_DisableVideo back to false, so a caller must do that
// beforehand, as ApplyDialogPresetDefaults does.
void WriteDialogPresetRow(const TDialogPresetRow& ARow, TCurrentOutputSettings& ASettings) {
  TCurrentOutputSettings& s = ASettings;
  // Tests one bit of the mask. With Kept = kfVideoTag | kfTargetType, which is 3, the test for
  // kfTargetType is 3 & 2 = 2 and so true, while kfFileExt gives 3 & 4 = 0. A flag works only in
  // the branches that ask for it; Disc and RealVideo ask for none.
  const auto keeps = [&ARow](TKeptField AField) { return (ARow.Kept & AField) != 0; };
  switch (ARow.Kind) {
    case TDialogRowKind::Video:
      if (!keeps(kfFileExt)) s.Video_FileExt = ARow.FileExt;
      // Empty texts are copied as well. Row 103 names no video codec, and storing the empty text
      // keeps the codec of an earlier preset from staying behind.
      s.Video_VideoCodec = ARow.VideoCodec;
      s.Video_FrameRate = ARow.FrameRate;
      // An empty size is a value of its own: the read-back stores the same empty text when the
      // size combo shows that the original resolution is kept. Rows such as 101 rely on it.
      s.Video_FrameSize = ARow.FrameSize;
      // Bitrates are held in bits per second, whereas the dialog's texts are in kbps: 816000 here
      // corresponds to a shown 816 kbps.
      s.Video_VideoBitrate = ARow.VideoBitrate;
      s.Video_AudioCodec = ARow.AudioCodec;
      s.Video_AudioChannels = ARow.AudioChannels;
      s.Video_AudioSampleRate = ARow.AudioSampleRate;
      s.Video_AudioBitrate = ARow.AudioBitrate;
      // Row 305 skips this, so the tag of the preset before it carries over: 100 followed by 305
      // leaves "XVID". For other Video rows the empty default removes an old tag.
      if (!keeps(kfVideoTag)) s.Video_VideoTag = ARow.VideoTag;
      // Written even when empty, so that the "4:3" of row 109 does not remain when 110 is applied
      // after it.
      s.Video_FrameAspectRatio = ARow.FrameAspectRatio;
      // This is the only branch that touches the filters; after a row of another kind they are
      // still those of the earlier settings.
      s.Video_VideoFilters.clear();
      // Removes the "PAL" that a Disc row stores; without this it would still be set for an
      // ordinary video file.
      s.Video_NormType.clear();
      s.Video_CopyTimestamp.clear();
      s.Video_FileFormat.clear();
      // For rows 403 to 406 the earlier target stays, so a "dvd" set by row 111 is still there
      // after them. Other Video rows drop it.
      if (!keeps(kfTargetType)) s.Video_TargetType.clear();
      s.Video_AudioVolume = catalogue::UnchangedVolume;
      break;
    case TDialogRowKind::AudioOnly:
      // Must come after the caller has set the flag to false; in the opposite order an audio
      // format would be converted with its video enabled.
      s.Video_DisableVideo = true;
      // For 206 and 211 this differs from the extension of the output path: 211 names the file
      // ".m4a" but stores ".alac" here.
      if (!keeps(kfFileExt)) s.Video_FileExt = ARow.FileExt;
      s.Video_AudioCodec = ARow.AudioCodec;
      s.Video_AudioChannels = ARow.AudioChannels;
      s.Video_AudioSampleRate = ARow.AudioSampleRate;
      s.Video_AudioBitrate = ARow.AudioBitrate;
      s.Video_AudioVolume = catalogue::UnchangedVolume;
      s.Video_NormType.clear();
      s.Video_CopyTimestamp.clear();
      s.Video_FileFormat.clear();
      // Unconditional, unlike in the Video branch: kfTargetType has no effect on an AudioOnly row.
      s.Video_TargetType.clear();
      break;
    case TDialogRowKind::Disc:
      s.Video_TargetType = ARow.TargetType;
      // All three disc targets get the same norm; the row has no member for it.
      s.Video_NormType = "PAL";
      // Both bitrates receive the special value -1000 instead of a rate. It is the number that the
      // read-back stores for the no-video and automatic audio bitrate texts.
      s.Video_VideoBitrate = ARow.VideoBitrate;
      s.Video_AudioBitrate = ARow.AudioBitrate;
      s.Video_AudioVolume = catalogue::UnchangedVolume;
      // The clears from here on take away what an earlier row left, so that no explicit value
      // stands beside the target. After 100, for example, "mpeg4", "XVID", "25" and "libmp3lame"
      // all go.
      s.Video_VideoCodec.clear();
      s.Video_VideoTag.clear();
      s.Video_FrameSize.clear();
      s.Video_FrameRate.clear();
      s.Video_FrameAspectRatio.clear();
      s.Video_AudioCodec.clear();
      s.Video_AudioChannels.clear();
      s.Video_AudioSampleRate.clear();
      s.Video_FileFormat.clear();
      break;
    case TDialogRowKind::RealVideo:
      // Frame rate, bitrates and audio values are not written, so they remain as the earlier
      // settings had them: after row 100 Video_VideoBitrate is still 816000.
      s.Video_VideoCodec = ARow.VideoCodec;
      s.Video_FrameSize = ARow.FrameSize;
      s.Video_NormType.clear();
      s.Video_CopyTimestamp.clear();
      s.Video_FileFormat.clear();
      s.Video_TargetType.clear();
      break;
  }
}

// Overwrites the values that the dialog's combos also supply, so it has to run before
// ReadBackDialogParams. An unknown code is no error: the settings keep their values apart from the
// flag and the output path.
const TDialogPresetRow* ApplyDialogPresetDefaults(int ACode, std::string_view AOutputFolder,
                                                  catalogue::TCollisionPolicy APolicy,
                                                  TCurrentOutputSettings& ASettings) {
  // Done before the lookup, so it also holds for a code without a row, and before the row is
  // written, because an AudioOnly row turns the flag on again.
  ASettings.Video_DisableVideo = false;
  const TDialogPresetRow* row = FindDialogPresetRow(ACode);
  if (row) {
    // The name is rebuilt from the source file each time, so numbering from an earlier run does
    // not pile up. With Video_AddFileName ending in "clip.mkv" and code 101, the path ends in
    // "clip.mp4". It must be stored here because the name resolution below reads it back from this
    // field.
    ASettings.Video_OutPutFileName = catalogue::JoinOutputPath(
        AOutputFolder, catalogue::ChangeFileExt(ASettings.Video_AddFileName, row->OutputExt));
    // Leaves Video_OutPutFileName alone, so the path set just before survives.
    WriteDialogPresetRow(*row, ASettings);
  }
  // Only the previous name's file-name part survives: the file goes to the current output folder.
  const std::string name = catalogue::ResolveOutputName(
      AOutputFolder, catalogue::FileNamePart(ASettings.Video_OutPutFileName), APolicy, catalogue::TUsedNames{});
  // With Rename, if "clip.mp4" and "clip_1.mp4" exist in the folder, the path ends in
  // "clip_2.mp4". The set of used names passed above is empty, so names planned for other outputs
  // are not taken into account.
  ASettings.Video_OutPutFileName = catalogue::JoinOutputPath(AOutputFolder, name);
  return row;
}

}  // namespace settings_dialog
