// The options with structured values: frame hooks, stream and metadata maps, times, time-stamp scales,
// metadata pairs, stream ids, bitstream filters, quantiser matrices, the rate-control override and the
// video statistics file. Configuring thread, while the transcoder is idle; no lock is taken.
//
// Every refused value raises FFmpegException (EConvertError for a stream id that is not a number) and
// leaves the option's target exactly as it was.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "Src/FFmpeg/FFmpeg.h"
#include "Src/FFmpeg/OptionRecords.h"
#include "Src/FFmpeg/OptionTextParsers.h"
#include "Src/FrameHook/FrameHook.h"
#include "Src/MyUtils.h"

namespace {

// Gives the text between the first and last non-blank characters, so "  abc " (first 2, last 4)
// gives the three characters "abc". An empty or all-blank text has to return early, because substr
// would throw on a start of npos.
std::string Trimmed(const std::string& AText) {
  const char* blanks = " \t\r\n\v\f";
  std::size_t first = AText.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return AText.substr(first, AText.find_last_not_of(blanks) - first + 1);
}

// The matrix of an intra_matrix or inter_matrix option; the target keeps its value when refused.
void ReadMatrix(const std::string& AValue, std::vector<std::uint16_t>& AMatrix) {
  // The parser fills this local array, and AMatrix is assigned only once the whole text has been
  // accepted. Parsing straight into the option would leave it half changed when a later
  // coefficient is refused.
  std::array<std::uint16_t, 64> coefficients{};
  int failedAt = 0;
  if (!ParseMatrixText(AValue, coefficients, failedAt))
    throw FFmpegException(FormatText("Syntax error in matrix \"%s\" at coeff %d", AValue.c_str(), failedAt));
  AMatrix.assign(coefficients.begin(), coefficients.end());
}

}  // namespace

// ---- frame hooks ----------------------------------------------------------------------------------------

void TCustomFFmpeg::OptVideoHook(const std::string& AValue) {
  // Any nonzero result counts as a refusal. The throw comes before the flag, so a refused hook
  // never raises Fusing_vhook, and an earlier successful one leaves it raised.
  if (FrameHookAdd(FFirstHook, SplitFrameHookWords(AValue)) != 0)
    throw FFmpegException("Failed to add video hook function: " + AValue);
  Fusing_vhook = true;
}

// ---- maps -----------------------------------------------------------------------------------------------

void TCustomFFmpeg::OptMap(const std::string& AValue) {
  // Fnb_stream_maps is both the number of maps in use and the index of the next free entry. A full
  // table must therefore be refused before that index is used: with 4 entries, a count of 4 would
  // point one past the last.
  if (Fnb_stream_maps >= static_cast<int>(Fstream_maps.size()))
    throw FFmpegException(FormatText("Too many stream maps: at most %d", static_cast<int>(Fstream_maps.size())));
  // Parsing comes before the entry is touched, and the count is raised last, so a throw from the
  // parser changes neither.
  TStreamMapText text = ParseStreamMapText(AValue);
  TAVStreamMap& map = Fstream_maps[Fnb_stream_maps];
  map.file_index = text.FileIndex;
  map.stream_index = text.StreamIndex;
  map.sync_file_index = text.SyncFileIndex;
  map.sync_stream_index = text.SyncStreamIndex;
  ++Fnb_stream_maps;
}

// Follows the same order as OptMap: capacity check, parse, fill, count. Each accepted option takes
// an entry of its own, and a repeated pair is not merged with an earlier one.
void TCustomFFmpeg::OptMapMetaData(const std::string& AValue) {
  if (Fnb_meta_data_maps >= static_cast<int>(Fmeta_data_maps.size()))
    throw FFmpegException(
        FormatText("Too many metadata maps: at most %d", static_cast<int>(Fmeta_data_maps.size())));
  TMetaDataMapText text = ParseMetaDataMapText(AValue);
  TAVMetaDataMap& map = Fmeta_data_maps[Fnb_meta_data_maps];
  map.out_file = text.OutFile;
  map.in_file = text.InFile;
  ++Fnb_meta_data_maps;
}

// ---- times ----------------------------------------------------------------------------------------------

std::int64_t TCustomFFmpeg::ParseTime(const std::string& AContext, const std::string& ATimeText,
                                      bool AIsDuration) {
  // Starts at the "no value" mark, which is refused below together with a negative result. Callers
  // can thus rely on getting a real time in microseconds: the duration "00:01:30" gives 90000000.
  std::int64_t microseconds = AV_NOPTS_VALUE;
  if (ff::av_parse_time(&microseconds, ATimeText.c_str(), AIsDuration ? 1 : 0) < 0 ||
      microseconds == AV_NOPTS_VALUE)
    throw FFmpegException(FormatText("Invalid %s specification for %s: %s", AIsDuration ? "duration" : "date",
                                     AContext.c_str(), ATimeText.c_str()));
  return microseconds;
}

// Goes through SetRecordingTime rather than writing Frecording_time directly, because
// FTotalOutputDuration has to change with it.
void TCustomFFmpeg::OptRecordingTime(const std::string& AName, const std::string& AValue) {
  SetRecordingTime(ParseTime(AName, AValue, true));
}

// Read as a duration, in microseconds. ParseTime throws before the assignment takes place, so a
// bad text keeps the previous start time.
void TCustomFFmpeg::OptStartTime(const std::string& AName, const std::string& AValue) {
  Fstart_time = ParseTime(AName, AValue, true);
}

// The sign is kept, since FFmpeg's duration syntax allows a leading minus: "-1.5" is stored as
// -1500000.
void TCustomFFmpeg::OptInputTsOffset(const std::string& AName, const std::string& AValue) {
  Finput_ts_offset = ParseTime(AName, AValue, true);
}

// The one time option here that is read as a date, so ParseTime gives microseconds since the Unix
// epoch and the division turns them into seconds. Under the default rounding mode 2500000 becomes
// 2 and 3500000 becomes 4.
void TCustomFFmpeg::OptRecTimestamp(const std::string& AName, const std::string& AValue) {
  // Whole seconds, the nearest one (halves to the even neighbour).
  Frecording_timestamp =
      static_cast<std::int64_t>(std::nearbyint(static_cast<double>(ParseTime(AName, AValue, false)) / 1000000.0));
}

// Keeps the recording time and the total output duration equal. The "no value" mark is ignored and
// leaves both as they were; ParseTime never returns it, so the test matters for other callers.
void TCustomFFmpeg::SetRecordingTime(std::int64_t AValue) {
  if (AValue == AV_NOPTS_VALUE) return;
  Frecording_time = AValue;
  FTotalOutputDuration = AValue;
}

void TCustomFFmpeg::OptInputTsScale(const std::string& AValue) {
  TTsScaleText scale = ParseTsScaleText(AValue);
  // Must come before the index is used as a column below. Valid indexes run from 0 to kMaxStreams
  // - 1, so kMaxStreams itself is refused.
  if (scale.StreamIndex >= static_cast<std::uint32_t>(kMaxStreams))
    throw FFmpegException(FormatText("stream index over MAX_STREAMS(%d)", kMaxStreams));
  // The row of the next input file: refused when every input slot is taken.
  if (Fnb_input_files >= FMaxFiles) throw FFmpegException(FormatText("max input files %d reached", FMaxFiles));
  // The count of inputs opened so far serves as the row, so the scale has to be set before its
  // file is opened. With two inputs open it goes to row 2, the third file.
  Finput_files_ts_scale[Fnb_input_files][scale.StreamIndex] = scale.Scale;
}

// ---- metadata and stream ids ----------------------------------------------------------------------------

void TCustomFFmpeg::OptMetadata(const std::string& AValue) {
  std::string key, value;
  if (!SplitMetadataText(AValue, key, value)) throw FFmpegException("Missing =");
  AddMetadata(key, value);
}

// Appends without looking for an equal key: a key given twice makes two entries, in the order
// given.
void TCustomFFmpeg::AddMetadata(const std::string& AKey, const std::string& AValue) {
  Fmetadata.push_back(TAVMetadataTag{AKey, AValue});
}

// An empty name or value is ignored without an error. Otherwise the text passes three checks, the
// "index:value" form, two whole numbers and the index range, before the map is written: "0:33"
// stores 33 for stream 0.
void TCustomFFmpeg::OptStreamId(const std::string& AName, const std::string& AValue) {
  if (AName.empty() || AValue.empty()) return;
  std::string indexText, idText;
  if (!SplitStreamIdText(AValue, indexText, idText))
    throw FFmpegException(FormatText("Invalid value \"%s\" for option \"%s\", required syntax is \"index:value\"",
                                     AValue.c_str(), AName.c_str()));
  int index = 0, id = 0;
  if (!StrictTextToInt(indexText, index))
    throw EConvertError("'" + indexText + "' is not a valid integer value");
  if (!StrictTextToInt(idText, id)) throw EConvertError("'" + idText + "' is not a valid integer value");
  // The lower bound matters as much as the upper one: a negative index would become a huge number
  // in the cast to size_t below.
  if (index < 0 || index >= kMaxStreams)
    throw FFmpegException(FormatText("Invalid value \"%s\" for option \"%s\", the stream index must be 0 to %d",
                                     AValue.c_str(), AName.c_str(), kMaxStreams - 1));
  Fstreamid_map[static_cast<std::size_t>(index)] = id;
}

// ---- bitstream filters ----------------------------------------------------------------------------------

void TCustomFFmpeg::OptBitstreamFilter(const std::string& AName, const std::string& AValue) {
  // A value that begins with '=' has no filter name in front of it and is ignored like an empty
  // one.
  if (AName.empty() || AValue.empty() || AValue[0] == '=') return;
  const std::string name = BitstreamFilterNameText(AValue);
  // Looked up now so that an unknown filter fails while options are being set. The message shows
  // the trimmed text as given, not the name taken from it.
  if (ff::av_bsf_get_by_name(name.c_str()) == nullptr)
    throw FFmpegException("Unknown bitstream filter " + Trimmed(AValue));
  // The first letter of the option name picks the list: 'v' video, 'a' audio, anything else
  // subtitles. Filters are appended, so each list keeps the order in which they were given.
  if (AName[0] == 'v')
    Fvideo_bitstream_filters.push_back(name);
  else if (AName[0] == 'a')
    Faudio_bitstream_filters.push_back(name);
  else
    Fsubtitle_bitstream_filters.push_back(name);
}

// ---- quantiser matrices and rate control ----------------------------------------------------------------

void TCustomFFmpeg::OptIntraMatrix(const std::string& AValue) { ReadMatrix(AValue, Fintra_matrix); }

void TCustomFFmpeg::OptInterMatrix(const std::string& AValue) { ReadMatrix(AValue, Finter_matrix); }

// Stores the text unparsed, so a malformed override is not noticed at this point.
void TCustomFFmpeg::OptRcOverride(const std::string& AValue) { Fvideo_rc_override_string = AValue; }

// ---- video statistics -----------------------------------------------------------------------------------

void TCustomFFmpeg::OptVStatsFile(const std::string& AValue) { Fvstats_filename = AValue; }

// Clears the name first in either case, so switching statistics off also drops a name set by
// OptVStatsFile, and switching them on replaces it with a generated one.
void TCustomFFmpeg::OptVStats(bool AEnable) {
  Fvstats_filename.clear();
  if (!AEnable) return;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  // Fills the local structure, where plain localtime would return a buffer shared by the whole
  // process.
  localtime_r(&now, &local);
  char clock[16];
  std::snprintf(clock, sizeof clock, "%02d%02d%02d", local.tm_hour, local.tm_min, local.tm_sec);
  // At 14:05:09 local time the name ends in "vstats_140509.log". No separator is added between the
  // path and the name.
  Fvstats_filename = GetExePath() + "vstats_" + clock + ".log";
}
