// The default output settings of every format of the output settings dialog, and applying them to the
// main window's current output settings together with the new output path.
//
// One row per dialog preset code (109). A row is of one of four kinds, which decide the fields it writes:
//   Video      Video_FileExt, the video and audio values of the row, Video_VideoTag and
//              Video_FrameAspectRatio (empty unless the row names one), Video_VideoFilters,
//              Video_NormType, Video_CopyTimestamp, Video_FileFormat and Video_TargetType empty,
//              Video_AudioVolume "256".
//   AudioOnly  Video_DisableVideo True, Video_FileExt, the audio values, Video_AudioVolume "256",
//              Video_NormType, Video_CopyTimestamp, Video_FileFormat and Video_TargetType empty; no
//              video field.
//   Disc       (DVD, SVCD, VCD) Video_TargetType, Video_NormType "PAL", both bitrates -1000,
//              Video_AudioVolume "256", and the codecs, tag, size, rate, aspect, audio channels, sample
//              rate and file format empty; not Video_FileExt, Video_VideoFilters, Video_CopyTimestamp.
//   RealVideo  Video_VideoCodec "rv20", Video_FrameSize "320*240", Video_NormType, Video_CopyTimestamp,
//              Video_FileFormat and Video_TargetType empty; nothing else.
// A few rows leave one more field unwritten (see TKeptField). Nothing is reset first: an unwritten field
// keeps its earlier value. Video_TimeStart and Video_TimeLength are never written.
//
// Constant data and routines that are pure apart from the existence tests of the output naming;
// callable from any thread.
#pragma once

#include <span>
#include <string_view>

#include "catalogue/CurrentOutputSettings.h"
#include "catalogue/OutputFileName.h"

namespace settings_dialog {

enum class TDialogRowKind { Video, AudioOnly, Disc, RealVideo };

// Fields that a row leaves as they are although its kind writes them (bit flags).
enum TKeptField : unsigned {
  kfNone = 0,
  kfVideoTag = 1u << 0,    // Video_VideoTag (code 305)
  kfTargetType = 1u << 1,  // Video_TargetType (codes 403 to 406)
  kfFileExt = 1u << 2,     // Video_FileExt (codes 1202, 1203)
};

struct TDialogPresetRow {
  int Code;
  TDialogRowKind Kind;
  std::string_view OutputExt;  // the extension that the output path receives
  std::string_view FileExt;    // Video_FileExt: mostly OutputExt (".asf" for 306, ".rm" for 206, ".alac" for 211)
  std::string_view VideoCodec;
  std::string_view FrameRate;
  std::string_view FrameSize;
  int VideoBitrate;
  std::string_view AudioCodec;
  std::string_view AudioChannels;
  std::string_view AudioSampleRate;
  int AudioBitrate;
  std::string_view VideoTag;
  std::string_view FrameAspectRatio;
  std::string_view TargetType;  // Disc rows: "dvd", "svcd", "vcd"
  unsigned Kept = kfNone;

  // Table builders.
  constexpr TDialogPresetRow Tag(std::string_view AValue) const { auto r = *this; r.VideoTag = AValue; return r; }
  constexpr TDialogPresetRow Aspect(std::string_view AValue) const {
    auto r = *this;
    r.FrameAspectRatio = AValue;
    return r;
  }
  constexpr TDialogPresetRow WithFileExt(std::string_view AValue) const {
    auto r = *this;
    r.FileExt = AValue;
    return r;
  }
  constexpr TDialogPresetRow Keeps(unsigned AFields) const { auto r = *this; r.Kept |= AFields; return r; }
};

// The 109 rows in ascending code order.
std::span<const TDialogPresetRow> DialogPresetRows();

// The row of a dialog preset code, or nullptr.
const TDialogPresetRow* FindDialogPresetRow(int ACode);

// Writes the row's values into ASettings by its kind (see above); no other field is touched.
void WriteDialogPresetRow(const TDialogPresetRow& ARow, TCurrentOutputSettings& ASettings);

// The preset step of the dialog's OK for a dialog preset code:
//  1. Video_DisableVideo := False;
//  2. with a row: Video_OutPutFileName := AOutputFolder / (file-name part of Video_AddFileName with the
//     row's output extension), and the row's values written (WriteDialogPresetRow);
//  3. the file-name part of Video_OutPutFileName (without a row: the previous one) is placed in
//     AOutputFolder; with Rename, a name whose file exists there becomes base_n.ext for the first n >= 1
//     whose file does not exist. Without a row and without a previous name the path is AOutputFolder + "/".
// Returns the row, or nullptr.
const TDialogPresetRow* ApplyDialogPresetDefaults(int ACode, std::string_view AOutputFolder,
                                                  catalogue::TCollisionPolicy APolicy,
                                                  TCurrentOutputSettings& ASettings);

}  // namespace settings_dialog
