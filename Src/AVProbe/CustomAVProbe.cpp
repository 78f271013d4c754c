// TCustomAVProbe: loading and adopting inputs, the cached counts and the information records.
#include <algorithm>
#include <cstdlib>
#include <limits>

#include "Src/AVProbe/AVProbe.h"
#include "Src/AVProbe/AVProbeText.h"
#include "Src/FFmpegLoader/FFmpegLoader.h"
#include "Src/InputOpening.h"
#include "Src/FFmpegLogger/FFmpegLogger.h"
#include "Src/SourceChoice.h"
#include "Src/UnicodeProtocol/UnicodeProtocol.h"
#include "platform/Exception.h"

namespace {

// Keeps hold of one FFmpeg input, either opened here by name or handed in by the caller, and
// answers questions about it. Loading, adopting and closing all end in RefreshFileInfo, which
// recomputes the cached size, counts and stream indices from the current handle, so these follow
// each change of input. The query methods first check that an input is held and, where needed,
// that the stream index fits; on failure they log, keep the message as the last error and return
// an empty or default result. FFmpeg's libraries must be loaded before an input is opened or
// adopted.
constexpr int kLevelError = AV_LOG_ERROR;      // 16
constexpr int kLevelWarning = AV_LOG_WARNING;  // 24
constexpr const char* kFileNotLoaded = "file not loaded.";

// Saturates instead of wrapping: a bit rate of 3,000,000,000 becomes 2,147,483,647, where a plain
// cast could give a negative number.
int ClampToInt(std::int64_t AValue) {
  return static_cast<int>(std::clamp<std::int64_t>(AValue, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

// Rescales ticks of ATimeBase to millionths of a second: 90,000 ticks of 1/90000 give 1,000,000.
// AV_NOPTS_VALUE is no time, so callers test for it first.
std::int64_t ToMicroseconds(std::int64_t AValue, AVRational ATimeBase) {
  return ff::av_rescale_q(AValue, ATimeBase, AVRational{1, 1000000});
}

// The leading decimal number of a tag value ("3/12" gives 3), 0 when the tag is missing.
int TagNumber(AVDictionary* AMetadata, const char* AKey) {
  const AVDictionaryEntry* tag = ff::av_dict_get(AMetadata, AKey, nullptr, 0);
  // atoi stops at the first character that is no digit, so a date such as "2004-05-01" gives 2004;
  // text without a leading number gives 0, the same as a missing tag.
  return tag != nullptr && tag->value != nullptr ? std::atoi(tag->value) : 0;
}

}  // namespace

TCustomAVProbe::TCustomAVProbe() { RefreshFileInfo(); }

// The qualified name fixes the call to this class's CloseFile, as the derived parts of the object
// are already gone here.
TCustomAVProbe::~TCustomAVProbe() { TCustomAVProbe::CloseFile(); }

void TCustomAVProbe::DoLog(int ALevel, const std::string& AMsg) {
  DefaultLogger()->Log(this, AVLevelToLogLevel(ALevel), AMsg);
  // FFmpeg's levels grow with verbosity, so everything below debug, warnings and plain information
  // included, replaces the last error message.
  if (ALevel < AV_LOG_DEBUG) FLastErrMsg = AMsg;
}

// Tests the libraries one by one, so that the exception names the first one missing. Callers run
// it before they touch the held input, which therefore stays as it was when this throws.
void TCustomAVProbe::CheckLibLoaded() const {
  static const struct {
    TLibrary Lib;
    const char* Message;
  } kChecks[] = {{avCodec, "LibAVCodec not loaded."},
                 {avFormat, "LibAVFormat not loaded."},
                 {avUtil, "LibAVUtil not loaded."},
                 {swScale, "LibSwScale not loaded."}};
  for (const auto& check : kChecks)
    if (!LibraryLoader().Loaded(check.Lib)) throw Exception(check.Message);
}

bool TCustomAVProbe::AVLibLoaded() const { return LibraryLoader().Loaded(ProbeLibraries); }

bool TCustomAVProbe::LoadAVLib(const TPathFileName& APath) {
  // The path must be set before Load, which searches for the libraries there.
  LibraryLoader().SetLibraryPath(APath);
  if (LibraryLoader().Load(ProbeLibraries)) return true;
  FLastErrMsg = LibraryLoader().LastErrMsg();
  return false;
}

void TCustomAVProbe::UnloadAVLib() { LibraryLoader().Unload(ProbeLibraries); }

bool TCustomAVProbe::LoadFile(const std::string& AFileName, const std::string& AFormatName) {
  CheckLibLoaded();
  // The previous input is given up before the format name is looked up, so an unknown format also
  // leaves the probe without a file.
  CloseFile();

  const AVInputFormat* format = nullptr;
  if (!AFormatName.empty()) {
    format = ff::av_find_input_format(AFormatName.c_str());
    if (format == nullptr) {
      FLastErrMsg = "Unknown input format: " + AFormatName;
      return false;
    }
  }

  // A non-blocking input: packets that are not there yet give EAGAIN instead of a wait.
  TInputOpenSetup setup;
  setup.Format = format;
  // The flag is set through the Prepare hook because it belongs on the context that the opening
  // itself works with.
  setup.Prepare = [](AVFormatContext* AInput) { AInput->flags |= AVFMT_FLAG_NONBLOCK; };
  const TInputOpenResult opening = OpenInputWithStreamInfo(&FFileHandle, AFileName, setup);
  if (FFileHandle != nullptr) FOwnHandle = true;  // opened: ours to close, also after a later failure
  if (!opening.Ok()) {
    if (opening.FailedStep == TInputOpenStep::StreamInfo)
      FLastErrMsg = AFileName + ": could not find codec parameters";
    else
      DoLog(kLevelError, FormatAVError(AFileName, opening.Error));
    // Releases an input that opened but failed later, and resets the cached values. The error
    // message set above survives, since closing does not touch it.
    CloseFile();
    return false;
  }

  RefreshFileInfo();
  // Recorded last, because CloseFile clears it: a format name is kept only for an input that
  // loaded successfully.
  FForceFormat = AFormatName;
  return true;
}

void TCustomAVProbe::CloseOwnInput() {
  // An adopted handle belongs to its giver and is merely forgotten here; one opened by LoadFile is
  // closed.
  if (FFileHandle != nullptr && FOwnHandle) CloseInput(&FFileHandle);
  FFileHandle = nullptr;
}

void TCustomAVProbe::CloseFile() {
  FForceFormat.clear();
  CloseOwnInput();
  // Must follow the release of the handle: with no input held, the cached values all return to -1.
  RefreshFileInfo();
}

// Adopts a caller's context without taking ownership; null just lets go of the present input.
void TCustomAVProbe::SetFileHandle(AVFormatContext* AValue) {
  CheckLibLoaded();
  if (AValue != nullptr && AValue == FFileHandle) return;  // already held: closing it would free it
  CloseFile();
  // Cleared after CloseFile, which still needs the old value to decide whether the previous input
  // has to be closed.
  FOwnHandle = false;
  FFileHandle = AValue;
  RefreshFileInfo();
}

void TCustomAVProbe::RefreshFileInfo() {
  // -1 means that no file is loaded, whereas a count of 0 means a loaded file without such
  // streams.
  FFileSize = -1;
  FStreamCount = FProgramCount = -1;
  FAudioStreamCount = FVideoStreamCount = FSubtitleStreamCount = -1;
  FFirstAudioStreamIndex = FFirstVideoStreamIndex = FFirstSubtitleStreamIndex = FPictureStreamIndex = -1;
  if (FFileHandle == nullptr) return;

  std::int64_t size = FFileHandle->pb != nullptr ? ff::avio_size(FFileHandle->pb) : 0;
  // An input without an I/O context, or one whose size cannot be told, is measured by its file on
  // disk instead; a failed lookup there leaves the first result.
  if (size <= 0 && FFileHandle->url != nullptr) {
    std::int64_t onDisk = FileSizeOf(FileNameFromFFmpeg(FFileHandle->url));
    if (onDisk >= 0) size = onDisk;
  }
  FFileSize = size;

  FStreamCount = static_cast<int>(FFileHandle->nb_streams);
  FProgramCount = static_cast<int>(FFileHandle->nb_programs);
  FAudioStreamCount = FVideoStreamCount = FSubtitleStreamCount = 0;
  // Data, attachment and other streams add to the total alone, so the three typed counts may sum
  // to less than FStreamCount.
  for (int i = 0; i < FStreamCount; ++i) {
    switch (FFileHandle->streams[i]->codecpar->codec_type) {
      case AVMEDIA_TYPE_VIDEO:
        ++FVideoStreamCount;
        if (FFirstVideoStreamIndex < 0) FFirstVideoStreamIndex = i;
        break;
      case AVMEDIA_TYPE_AUDIO:
        ++FAudioStreamCount;
        if (FFirstAudioStreamIndex < 0) FFirstAudioStreamIndex = i;
        break;
      case AVMEDIA_TYPE_SUBTITLE:
        ++FSubtitleStreamCount;
        if (FFirstSubtitleStreamIndex < 0) FFirstSubtitleStreamIndex = i;
        break;
      default: break;
    }
  }
  // The preferred picture stream need not be the first video stream, which serves as the fallback.
  // ResolveStreamIndex uses this choice when a caller names no video stream.
  FPictureStreamIndex = PictureSourceOf(FFileHandle);
  if (FPictureStreamIndex < 0) FPictureStreamIndex = FFirstVideoStreamIndex;
}

bool TCustomAVProbe::CheckFileLoaded() {
  if (FFileHandle != nullptr) return true;
  DoLog(kLevelWarning, kFileNotLoaded);
  return false;
}

// Reads the handle without a null test, so CheckFileLoaded must have succeeded first.
bool TCustomAVProbe::CheckStreamIndex(int AStreamIndex) {
  if (AStreamIndex >= 0 && AStreamIndex < static_cast<int>(FFileHandle->nb_streams)) return true;
  DoLog(kLevelError, "stream index #" + std::to_string(AStreamIndex) + " is invalid.");
  return false;
}

// The silent lookup: a missing file or a bad index gives AVMEDIA_TYPE_UNKNOWN without a log entry
// or a new last error.
AVMediaType TCustomAVProbe::StreamType(int AStreamIndex) const {
  if (FFileHandle == nullptr || AStreamIndex < 0 || AStreamIndex >= static_cast<int>(FFileHandle->nb_streams))
    return AVMEDIA_TYPE_UNKNOWN;
  return FFileHandle->streams[AStreamIndex]->codecpar->codec_type;
}

bool TCustomAVProbe::IsStreamOfType(int AStreamIndex, AVMediaType AType) {
  if (!CheckFileLoaded() || !CheckStreamIndex(AStreamIndex)) return false;
  return StreamType(AStreamIndex) == AType;
}

bool TCustomAVProbe::IsAudioStream(int AStreamIndex) { return IsStreamOfType(AStreamIndex, AVMEDIA_TYPE_AUDIO); }
bool TCustomAVProbe::IsVideoStream(int AStreamIndex) { return IsStreamOfType(AStreamIndex, AVMEDIA_TYPE_VIDEO); }
bool TCustomAVProbe::IsSubtitleStream(int AStreamIndex) {
  return IsStreamOfType(AStreamIndex, AVMEDIA_TYPE_SUBTITLE);
}

std::string TCustomAVProbe::FileName() {
  if (!CheckFileLoaded()) return {};
  return FFileHandle->url != nullptr ? FileNameFromFFmpeg(FFileHandle->url) : std::string();
}

std::string TCustomAVProbe::FormatName() {
  if (!CheckFileLoaded()) return {};
  const AVInputFormat* format = FFileHandle->iformat;
  // Both pointers are tested because a std::string must not be built from a null pointer.
  return format != nullptr && format->name != nullptr ? format->name : "";
}

std::string TCustomAVProbe::FormatLongName() {
  if (!CheckFileLoaded()) return {};
  const AVInputFormat* format = FFileHandle->iformat;
  return format != nullptr && format->long_name != nullptr ? format->long_name : "";
}

TFileStreamInfo TCustomAVProbe::FileStreamInfo() {
  TFileStreamInfo info;
  if (!CheckFileLoaded()) return info;
  // Start and duration are in microseconds, and -1 stands for a time the input does not tell.
  info.StartTime = FFileHandle->start_time == AV_NOPTS_VALUE ? -1 : FFileHandle->start_time;
  info.Duration = FFileHandle->duration == AV_NOPTS_VALUE ? -1 : FFileHandle->duration;
  info.BitRate = ClampToInt(FFileHandle->bit_rate);

  // The time stamp, year and track of the old format context are tags now.
  AVDictionary* metadata = FFileHandle->metadata;
  info.TimeStamp = 0;
  if (const AVDictionaryEntry* tag = ff::av_dict_get(metadata, "creation_time", nullptr, 0)) {
    std::int64_t microseconds = 0;
    // av_parse_time gives microseconds since 1970, and the record holds whole seconds: 60,000,000
    // becomes 60. A tag that cannot be parsed leaves 0.
    if (ff::av_parse_time(&microseconds, tag->value, 0) >= 0) info.TimeStamp = microseconds / 1000000;
  }
  info.Year = TagNumber(metadata, "year");
  if (info.Year == 0) info.Year = TagNumber(metadata, "date");
  info.Track = TagNumber(metadata, "track");

  GetMetadataValue(metadata, "title", "", info.Title);
  GetMetadataValue(metadata, "author", "", info.Author);
  if (info.Author.empty()) GetMetadataValue(metadata, "artist", "", info.Author);
  GetMetadataValue(metadata, "copyright", "", info.Copyright);
  GetMetadataValue(metadata, "comment", "", info.Comment);
  GetMetadataValue(metadata, "album", "", info.Album);
  GetMetadataValue(metadata, "genre", "", info.Genre);
  return info;
}

// Turns a caller's index into a usable one, or logs the reason and returns -1. A negative index
// asks for a default stream; an explicit index must exist and be of the wanted type, and is never
// swapped for another.
int TCustomAVProbe::ResolveStreamIndex(int AStreamIndex, AVMediaType AType, const char* AKindName) {
  if (!CheckFileLoaded()) return -1;
  if (AStreamIndex < 0) {
    if (AType == AVMEDIA_TYPE_VIDEO && FPictureStreamIndex >= 0) return FPictureStreamIndex;
    for (unsigned i = 0; i < FFileHandle->nb_streams; ++i)
      if (FFileHandle->streams[i]->codecpar->codec_type == AType) return static_cast<int>(i);
    DoLog(kLevelError, std::string("no ") + AKindName + " stream.");
    return -1;
  }
  if (!CheckStreamIndex(AStreamIndex)) return -1;
  if (StreamType(AStreamIndex) != AType) {
    DoLog(kLevelError,
          "stream #" + std::to_string(AStreamIndex) + " is not " + AKindName + " stream.");
    return -1;
  }
  return AStreamIndex;
}

namespace {

// The values shared by the audio and video records (language, codec, start and duration).
template <typename Record>
void FillCommon(AVStream* AStream, Record& ARecord) {
  GetMetadataValue(AStream->metadata, "language", "", ARecord.Language);
  ARecord.CodecName = StreamCodecName(AStream);
  // Raw values in the stream's own time base, possibly AV_NOPTS_VALUE; the scaled fields below are
  // then left at the record's defaults.
  ARecord.StartTime = AStream->start_time;
  ARecord.Duration = AStream->duration;
  // A stream without a time base denominator gets one, as the rescaling below needs it.
  if (AStream->time_base.den == 0) AStream->time_base.den = AStream->time_base.num != 0 ? AStream->time_base.num : 1;
  if (AStream->start_time != AV_NOPTS_VALUE) ARecord.StartTimeScaled = ToMicroseconds(AStream->start_time, AStream->time_base);
  if (AStream->duration != AV_NOPTS_VALUE) ARecord.DurationScaled = ToMicroseconds(AStream->duration, AStream->time_base);
}

}  // namespace

TAudioStreamInfo TCustomAVProbe::AudioStreamInfo(int AStreamIndex) {
  TAudioStreamInfo info;
  int index = ResolveStreamIndex(AStreamIndex, AVMEDIA_TYPE_AUDIO, "audio");
  if (index < 0) return info;
  AVStream* stream = FFileHandle->streams[index];
  FillCommon(stream, info);
  const AVCodecParameters* par = stream->codecpar;
  info.BitRate = ClampToInt(par->bit_rate);
  info.Channels = par->ch_layout.nb_channels;
  info.SampleRate = par->sample_rate;
  // The format field holds a sample format for audio and a pixel format for video, so its meaning
  // rests on the type check in ResolveStreamIndex.
  info.SampleFormat = par->format;
  return info;
}

TVideoStreamInfo TCustomAVProbe::VideoStreamInfo(int AStreamIndex) {
  TVideoStreamInfo info;
  int index = ResolveStreamIndex(AStreamIndex, AVMEDIA_TYPE_VIDEO, "video");
  if (index < 0) return info;
  AVStream* stream = FFileHandle->streams[index];
  FillCommon(stream, info);
  const AVCodecParameters* par = stream->codecpar;
  info.BitRate = ClampToInt(par->bit_rate);
  info.Height = par->height;
  info.Width = par->width;
  AVRational sar = par->sample_aspect_ratio;
  // The display ratio is the width times the pixel shape over the height: 720x576 with 16:15
  // pixels gives 720 * 1.0667 / 576, about 1.333. An unknown pixel shape or a zero height gives 0,
  // which also avoids a division by zero.
  if (sar.num == 0 || sar.den == 0 || par->height == 0)
    info.AspectRatio = 0.0f;
  else
    info.AspectRatio = static_cast<float>(par->width * (static_cast<double>(sar.num) / sar.den) / par->height);
  info.PixFmt = par->format;
  info.FrameRate = stream->r_frame_rate;
  return info;
}

TSubtitleStreamInfo TCustomAVProbe::SubtitleStreamInfo(int AStreamIndex) {
  TSubtitleStreamInfo info;
  int index = ResolveStreamIndex(AStreamIndex, AVMEDIA_TYPE_SUBTITLE, "subtitle");
  if (index < 0) return info;
  AVStream* stream = FFileHandle->streams[index];
  GetMetadataValue(stream->metadata, "language", "", info.Language);
  info.CodecName = StreamCodecName(stream);
  return info;
}

std::string TCustomAVProbe::FileInfoText() {
  // Checked up front so that a missing file is logged once, not again by each of the calls below.
  if (!CheckFileLoaded()) return {};
  return BuildFileInfoText(FFileHandle, FileName(), FileSize(), FileStreamInfo());
}
