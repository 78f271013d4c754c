// The rows of the conversion list: the columns of the list view, the meaning of each sub-item, and the
// small text routines that fill rows.
//
// A row's caption is its input file; sub-item n is column n + 1. The visible columns show the input,
// its duration and size, the output name and the progress of a conversion; the hidden ones (width 0,
// widened at most to 1) keep the row's task number, preset choice and output settings as texts.
//
// The routines are pure apart from the file-system reads of GenerateOutputFileName and GetFilenames;
// any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gui {
class TListView;
class TListItem;
}  // namespace gui

namespace file_row {

// Sub-item indexes.
enum TSubItem : int {
  siDuration = 0,      // "视频时间": SecToDate of the input's whole seconds, or "N/A"
  siSize = 1,          // "文件大小": size text of the input
  siOutputName = 2,    // "输出文件": output file name without folder
  siProgress = 3,      // "转换进度": "nn%", "N/A" or "100%"
  siFps = 4,           // hidden: frames per second
  siElapsed = 5,       // "当前时间": converted time, SecToDate
  siOutputSize = 6,    // "转换大小": size text of the output so far
  siTaskNumber = 7,    // hidden: converter task index + 1
  siSelectionCode = 8, // hidden: 100 x (menu index + 1) + format index
  siParameterIndex = 9,  // hidden: twelve digits, the six parameter combos' item indexes
  siVideoCodec = 10,   // hidden settings, 10 to 23
  siAudioCodec = 11,
  siAudioChannels = 12,
  siVideoTag = 13,
  siFileExt = 14,
  siFrameSize = 15,
  siVideoBitrate = 16,
  siFrameRate = 17,
  siAudioBitrate = 18,
  siSampleRate = 19,
  siAspect = 20,
  siDisableVideo = 21,  // "True" or "False"
  siTargetType = 22,    // "vcd", "svcd", "dvd" or empty
  siNormType = 23,      // "PAL", "NTSC" or empty
  SubItemCount = 24
};

struct TColumnSpec {
  const char* Caption;
  int Width;
  bool Hidden;  // width 0, maximum width 1
};

// The 25 columns (caption first).
const std::array<TColumnSpec, SubItemCount + 1>& Columns();

// Puts the 25 columns into a list view (which must have none yet).
void SetUpColumns(gui::TListView& AList);

// Appends a row with the caption and 24 empty sub-items.
gui::TListItem& AppendRow(gui::TListView& AList, const std::string& ACaption);

}  // namespace file_row

// "hh:mm:ss" of whole seconds; hours wrap at 24 (90061 gives "01:01:01").
std::string SecToDate(int ASec);

// Megabytes of 1,048,576 bytes rounded to the nearest hundredth (ties to even), in the shortest form,
// followed by "MB": 1572864 gives "1.5MB", 10000 "0.01MB", 3145728 "3MB".
std::string SizeText(std::int64_t ABytes);

// The duration column of an input: SecToDate of the whole seconds of ADurationUs when it is above 0,
// else "N/A".
std::string DurationText(std::int64_t ADurationUs);

// AFileName without its extension (folder kept) + "_(new)" + AFileExt; when a file of that name exists,
// "_(new_n)" with the smallest n >= 1 naming no existing file.
std::string GenerateOutputFileName(const std::string& AFileName, const std::string& AFileExt);

// The order in which a file dialog lists names: letter case aside (A-Z as a-z), a run of digits against
// a run of digits by its value ("f2" before "f10", "f03" with "f3"), anything else by its bytes (UTF-8:
// by code point); names equal in this way by their bytes.
bool NameOrderLess(std::string_view AA, std::string_view AB);

// The files directly in AFilePath whose names match AExtMask (wildcards "*" and "?", letter case
// ignored; "*.*" and "*" match every name), as AFilePath + "/" + name in the order of their names
// (NameOrderLess). Nothing when AFilePath is not an existing folder.
std::optional<std::vector<std::string>> GetFilenames(const std::string& AFilePath, const std::string& AExtMask);

// As GetFilenames, and for every matching sub-folder the files that GetFilenames gives for it, at the
// place where the sub-folder is met (one level deep only).
std::optional<std::vector<std::string>> GetFilenamesEx(const std::string& AFilePath, const std::string& AExtMask);
