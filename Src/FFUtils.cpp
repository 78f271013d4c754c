// Report texts, codec names, metadata and file reading.
#include "Src/FFUtils.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>

namespace {

std::string Printf(const char* AFormat, auto... AArgs) {
  char buffer[128];
  int length = std::snprintf(buffer, sizeof buffer, AFormat, AArgs...);
  return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

std::string Trim(const std::string& AText) {
  std::size_t first = AText.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  std::size_t last = AText.find_last_not_of(" \t\r\n");
  return AText.substr(first, last - first + 1);
}

}  // namespace

std::string FormatDuration(std::int64_t ATime) {
  if (ATime == AV_NOPTS_VALUE) return "N/A";
  std::int64_t hours = ATime / 1000000 / 60 / 60;
  std::int64_t minutes = (ATime / 60000000) % 60;
  std::int64_t seconds = (ATime / 1000000) % 60;
  std::int64_t milliseconds = ((ATime % 1000000) * 1000) / 1000000;
  return Printf("%.2lld:%.2lld:%.2lld.%.3lld", static_cast<long long>(hours), static_cast<long long>(minutes),
                static_cast<long long>(seconds), static_cast<long long>(milliseconds));
}

std::int64_t FrameDuration(AVRational ARate) {
  if (ARate.num == 0 || ARate.den == 0) return 40000;
  return std::int64_t{1000000} * ARate.den / ARate.num;
}

std::string AVErrorText(int AErrorCode) {
  // The texts of the error codes the engine reports by name. Codes that mean the same as one of them
  // in the older library generation (invalid argument for invalid data, the numeric domain error for a
  // file name without frame number syntax, an illegal byte sequence for an unknown format, an
  // unsupported protocol for a missing one) keep that text. Any other code gets FFmpeg's own text (the
  // system's for error numbers), or "Error number %d occurred" when FFmpeg has none or is not loaded.
  switch (AErrorCode) {
    case AVERROR(ENOENT): return "No such file or directory";
    case AVERROR(EIO): return "I/O error";
    case AVERROR(ENOMEM): return "Not enough memory";
    case AVERROR_INVALIDDATA:
    case AVERROR(EINVAL): return "Invalid data found when processing input";
    case AVERROR_EOF: return "End of file";
    case AVERROR(EDOM): return "Number syntax expected in filename";
    case AVERROR_DEMUXER_NOT_FOUND:
    case AVERROR_MUXER_NOT_FOUND:
    case AVERROR(EILSEQ): return "Unknown format";
    case AVERROR_PROTOCOL_NOT_FOUND:
    case AVERROR(EPROTONOSUPPORT): return "Unsupported network protocol";
    case AVERROR_PATCHWELCOME: return "Not yet implemented in FFmpeg";
    default: return ff::ErrorText(AErrorCode);
  }
}

std::string FormatAVError(const std::string& AName, int AErrorCode) { return AName + ": " + AVErrorText(AErrorCode); }

std::string CodecTypeName(int ACodecType) {
  switch (ACodecType) {
    case AVMEDIA_TYPE_VIDEO: return "Video";
    case AVMEDIA_TYPE_AUDIO: return "Audio";
    case AVMEDIA_TYPE_DATA: return "Data";
    case AVMEDIA_TYPE_SUBTITLE: return "Subtitle";
    case AVMEDIA_TYPE_ATTACHMENT: return "Attachment";
    default: return "Unknown";
  }
}

std::string GetCodecName(AVCodecID ACodecId, std::uint32_t ACodecTag, bool AEncoder) {
  const AVCodec* codec = AEncoder ? ff::avcodec_find_encoder(ACodecId) : ff::avcodec_find_decoder(ACodecId);
  if (codec != nullptr) {
    std::string name = codec->name != nullptr ? codec->name : "";
    std::string longName = codec->long_name != nullptr ? Trim(codec->long_name) : "";
    if (!longName.empty()) name += "(" + longName + ")";
    return name;
  }
  if (ACodecId == AV_CODEC_ID_MPEG2TS) return "mpeg2ts";
  // Without an encoder or decoder in this build the codec id may still be known by name.
  if (ACodecId != AV_CODEC_ID_NONE) {
    const AVCodecDescriptor* descriptor = ff::avcodec_descriptor_get(ACodecId);
    if (descriptor != nullptr && descriptor->name != nullptr && !Trim(descriptor->name).empty())
      return Trim(descriptor->name);
  }
  unsigned char bytes[4];
  bool printable = true;
  for (int i = 0; i < 4; ++i) {
    bytes[i] = static_cast<unsigned char>((ACodecTag >> (8 * i)) & 0xFF);
    printable = printable && bytes[i] >= 32 && bytes[i] <= 126;
  }
  if (printable) return Printf("%c%c%c%c / 0x%04X", bytes[0], bytes[1], bytes[2], bytes[3], ACodecTag);
  return Printf("0x%04x", ACodecTag);
}

std::string GetCodecName(const AVCodecContext* ACodecCtx, bool AEncoder) {
  return GetCodecName(ACodecCtx->codec_id, ACodecCtx->codec_tag, AEncoder);
}

std::string GetCodecName(const AVCodecParameters* ACodecPar, bool AEncoder) {
  return GetCodecName(ACodecPar->codec_id, ACodecPar->codec_tag, AEncoder);
}

std::string GetMetadataValue(const AVDictionary* AMetadata, const char* AKey, const std::string& ADefault) {
  if (AMetadata == nullptr || AKey == nullptr) return ADefault;
  const AVDictionaryEntry* tag = ff::av_dict_get(AMetadata, AKey, nullptr, 0);
  if (tag == nullptr || tag->value == nullptr) return ADefault;
  return tag->value;
}

int ReadFileToBuffer(const std::string& AFileName, std::string& ABuffer) {
  ABuffer.clear();
  std::error_code error;
  if (std::filesystem::is_directory(AFileName, error)) return -1;
  std::ifstream file(AFileName, std::ios::binary | std::ios::ate);
  if (!file) return -1;
  std::streamoff size = file.tellg();
  if (size < 0) return -1;
  try {
    ABuffer.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    return AVERROR(ENOMEM);
  } catch (const std::length_error&) {
    return AVERROR(ENOMEM);
  }
  file.seekg(0);
  file.read(ABuffer.data(), size);
  // A file that shrank meanwhile gives what could be read.
  ABuffer.resize(static_cast<std::size_t>(file.gcount()));
  return 0;
}

int LinkThroughFilters(AVFilterGraph* AGraph, AVFilterContext* ASource, AVFilterContext* ASink,
                       const std::string& AFilters) {
  if (AFilters.empty()) return ff::avfilter_link(ASource, 0, ASink, 0);
  AVFilterInOut* outputs = ff::avfilter_inout_alloc();
  AVFilterInOut* inputs = ff::avfilter_inout_alloc();
  int ret = AVERROR(ENOMEM);
  if (outputs != nullptr && inputs != nullptr) {
    outputs->name = ff::av_strdup("in");
    outputs->filter_ctx = ASource;
    outputs->pad_idx = 0;
    outputs->next = nullptr;
    inputs->name = ff::av_strdup("out");
    inputs->filter_ctx = ASink;
    inputs->pad_idx = 0;
    inputs->next = nullptr;
    if (outputs->name != nullptr && inputs->name != nullptr)
      ret = ff::avfilter_graph_parse_ptr(AGraph, AFilters.c_str(), &inputs, &outputs, nullptr);
  }
  ff::avfilter_inout_free(&inputs);
  ff::avfilter_inout_free(&outputs);
  return ret;
}

int AppendFilter(AVFilterGraph* AGraph, const char* AName, const std::string& AOptions, AVFilterContext*& ALast) {
  const AVFilter* filter = ff::avfilter_get_by_name(AName);
  if (filter == nullptr) return AVERROR_FILTER_NOT_FOUND;
  AVFilterContext* ctx = nullptr;
  int ret = ff::avfilter_graph_create_filter(&ctx, filter, nullptr, AOptions.c_str(), nullptr, AGraph);
  if (ret < 0) return ret;
  ret = ff::avfilter_link(ALast, 0, ctx, 0);
  if (ret < 0) return ret;
  ALast = ctx;
  return 0;
}

TUprightTurn UprightTurnOf(const AVStream* AStream) {
  TUprightTurn turn;
  if (AStream == nullptr) return turn;
  std::size_t size = 0;
  const auto* matrix = reinterpret_cast<const std::int32_t*>(
      ff::av_stream_get_side_data(AStream, AV_PKT_DATA_DISPLAYMATRIX, &size));
  if (matrix == nullptr || size < 9 * sizeof(std::int32_t)) return turn;
  // The clockwise angle the matrix turns the picture by, in [0, 360); NaN for a matrix that maps the
  // picture onto a line.
  double angle = -std::round(ff::av_display_rotation_get(matrix));
  if (std::isnan(angle)) return turn;
  angle -= 360 * std::floor(angle / 360 + 0.9 / 360);
  // A turn combined with a mirror image shows in the signs of the matrix (a flip negates one column).
  if (std::fabs(angle - 90) < 1.0) {
    turn.Steps.push_back({"transpose", matrix[3] > 0 ? "cclock_flip" : "clock"});
    turn.SwapsSides = true;
  } else if (std::fabs(angle - 180) < 1.0) {
    if (matrix[0] < 0) turn.Steps.push_back({"hflip", ""});
    if (matrix[4] < 0) turn.Steps.push_back({"vflip", ""});
  } else if (std::fabs(angle - 270) < 1.0) {
    turn.Steps.push_back({"transpose", matrix[3] < 0 ? "clock_flip" : "cclock"});
    turn.SwapsSides = true;
  } else if (std::fabs(angle) < 1.0) {
    if (matrix[4] < 0) turn.Steps.push_back({"vflip", ""});
  }
  return turn;
}

int AppendUprightTurn(AVFilterGraph* AGraph, const TUprightTurn& ATurn, AVFilterContext*& ALast) {
  for (const TUprightTurn::TStep& step : ATurn.Steps) {
    const int ret = AppendFilter(AGraph, step.Filter, step.Options, ALast);
    if (ret < 0) return ret;
  }
  return 0;
}
