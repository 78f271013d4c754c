// FFmpeg-facing routines shared by the transcoder, the probe, the preview window, the frame hooks and
// the player: report texts (durations, error codes, codec and media type names), the generic option
// holder through which the transcoder sets any codec, format or scaler option by name, the conversion
// of a decoded picture into a TBitmap, metadata lookup, reading a whole file, and telling covers from
// moving pictures.
//
// Every FFmpeg call goes through the bindings of the library loader (ff::), so the libraries must be
// loaded before any routine here that talks to FFmpeg is used (the pure text routines FormatDuration,
// FrameDuration, FormatAVError and CodecTypeName need nothing; FormatAVError gives FFmpeg's own text for
// codes outside its table only once avutil is bound).
//
// Threads: every routine works only on the record or context it is given; a TFFOptions or a
// TRGBConvertContext is used by one thread at a time (its owner's). Nothing here locks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Src/FFmpegLoader/FFmpegApi.h"
#include "Src/PaddedPicture.h"
#include "platform/Bitmap.h"

// ---- report texts ---------------------------------------------------------------------------------

// "N/A" for AV_NOPTS_VALUE, else "HH:MM:SS.mmm" (hours not wrapped at 24, at least two digits; every
// part truncated toward zero).
std::string FormatDuration(std::int64_t ATime);

// Microseconds per frame at ARate frames per second: 1000000 x den / num (integer division);
// 40000 when num or den is 0.
std::int64_t FrameDuration(AVRational ARate);

// The text of an FFmpeg error code alone: "No such file or directory", "End of file", ...; for other
// codes FFmpeg's own text ("No space left on device"), "Error number %d occurred" for codes without one.
std::string AVErrorText(int AErrorCode);
// AName + ": " + AVErrorText(AErrorCode).
std::string FormatAVError(const std::string& AName, int AErrorCode);
inline void FormatAVError(const std::string& AName, int AErrorCode, std::string& AText) {
  AText = FormatAVError(AName, AErrorCode);
}

// 0 "Video", 1 "Audio", 2 "Data", 3 "Subtitle", 4 "Attachment", anything else "Unknown".
std::string CodecTypeName(int ACodecType);

// Display name of a codec: "short(long name)" of the encoder (AEncoder) or decoder of ACodecId, or
// only the short name when the long name is empty; without such a codec: "mpeg2ts" for the transport
// stream id, else the codec id's own name when it has one, else the codec tag as "abcd / 0x64636261"
// when its four bytes are printable, else "0x%04x" of the tag.
std::string GetCodecName(AVCodecID ACodecId, std::uint32_t ACodecTag, bool AEncoder);
std::string GetCodecName(const AVCodecContext* ACodecCtx, bool AEncoder);
std::string GetCodecName(const AVCodecParameters* ACodecPar, bool AEncoder);
inline void GetCodecName(const AVCodecContext* ACodecCtx, bool AEncoder, std::string& AName) {
  AName = GetCodecName(ACodecCtx, AEncoder);
}

// The value of AKey in AMetadata (keys compared case-insensitively), or ADefault when there is no such
// tag. FFmpeg's metadata is UTF-8, like our strings.
std::string GetMetadataValue(const AVDictionary* AMetadata, const char* AKey, const std::string& ADefault);
inline void GetMetadataValue(const AVDictionary* AMetadata, const char* AKey, const std::string& ADefault,
                             std::string& AValue) {
  AValue = GetMetadataValue(AMetadata, AKey, ADefault);
}

// Reads the whole file into ABuffer (its bytes; ABuffer.c_str() is NUL-terminated). Returns 0, -1 when
// the file cannot be opened or read, AVERROR(ENOMEM) when the buffer cannot be allocated; ABuffer is
// empty on failure. Needs no library.
int ReadFileToBuffer(const std::string& AFileName, std::string& ABuffer);

// ---- covers ----------------------------------------------------------------------------------------

// A cover: a still picture (a song's album art, a video's thumbnail) that the demuxer presents as a video
// stream of one picture, marked AV_DISPOSITION_ATTACHED_PIC. Its frame rate (90000) tells nothing.
inline bool IsAttachedPicture(const AVStream* AStream) {
  return AStream != nullptr && (AStream->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
}

// ---- generic options ------------------------------------------------------------------------------
//
// The transcoder hands every option name that is not one of its own to SetFFOption. The holder checks
// that FFmpeg knows the name (as a codec option, public or private to some codec, e.g. libx264's
// "preset"; else as a format option, public or private to some muxer or demuxer, or an I/O option;
// else as a scaler option) and that the value parses, and records the name/value pair in the
// dictionary of each place it belongs to:
//   avcodec_opts[t]  codec options for media type t (AVMEDIA_TYPE_VIDEO .. AVMEDIA_TYPE_ATTACHMENT);
//                    an option goes into the video, audio and subtitle dictionaries when it has that
//                    type's flag, and into the data and attachment dictionaries always;
//   avformat_opts    format options;
//   sws_opts         scaler options.
// A name that is no codec option but becomes one without a leading "a", "v" or "s" is recorded without
// that letter for audio, video or subtitle only ("ab" = audio "b").
//
// Later the opener of a file or stream takes the values it needs:
//   - on a real context (an encoder or decoder context allocated for its codec, an output format
//     context, a SwsContext): ApplyFFOptions(options, ctx, options.avcodec_opts[type], flags), with
//     flags e.g. AV_OPT_FLAG_VIDEO_PARAM | AV_OPT_FLAG_ENCODING_PARAM; private options of the context's
//     codec or muxer are set too;
//   - as a dictionary for avformat_open_input / avcodec_open2 / avformat_write_header:
//     FFOptionsToDict(options, options.avformat_opts, avformat_get_class(), AV_OPT_FLAG_DECODING_PARAM);
//   - the scaler flags: FFOptionsSwsFlags(options).
//
// Life: AllocFFOptions (the transcoder's reset) -> SetFFOption ... -> ApplyFFOptions / FFOptionsToDict
// when files open -> FreeFFOptions (cleanup; the destructor frees too).
struct TFFOptions {
  // Names of the options set so far, in order (the option's own name, so "b" for "ab"); a name set
  // twice is listed twice.
  std::vector<std::string> opt_names;
  AVDictionary* avcodec_opts[AVMEDIA_TYPE_NB] = {};
  AVDictionary* avformat_opts = nullptr;
  AVDictionary* sws_opts = nullptr;
  // Scaler flags unless a "sws_flags" option was set (AllocFFOptions sets it).
  int sws_flags = SWS_BICUBIC;

  TFFOptions() = default;
  ~TFFOptions();
  TFFOptions(const TFFOptions&) = delete;
  TFFOptions& operator=(const TFFOptions&) = delete;
};

// Empties the holder (frees what it holds).
void InitFFOptions(TFFOptions& AOptions);
// Empties the holder and makes ASwsFlags the scaler flags used while no "sws_flags" option is set.
void AllocFFOptions(TFFOptions& AOptions, int ASwsFlags);
// Frees every dictionary and forgets the names.
void FreeFFOptions(TFFOptions& AOptions);

// Sets one option by name (see above). False, with nothing recorded, when the name or the value is
// empty or blank, or no codec, format or scaler knows the name (no message). False when the name is
// known but no place that knows it accepts the value: then "Invalid value \"%s\" for option \"%s\"" is
// logged through FFmpeg's log at error level. True when recorded. A "debug" codec option or "fdebug"
// format option whose value is not zero raises DefaultLogger's level to llDebug.
bool SetFFOption(TFFOptions& AOptions, const std::string& AName, const std::string& AValue);

// Sets, in the order they were recorded, the options of ATemplate (one of AOptions' dictionaries) on
// the real context ACtx (any FFmpeg object with an AVClass: codec, format or scaler context), private
// options of ACtx's codec or muxer included; an option ACtx does not have, or whose flags lack one of
// the bits of AFlags, is skipped. Returns 0, or the first error of av_opt_set (the value is then also
// logged as "Invalid value ..." at error level and the other options are still set).
int ApplyFFOptions(const TFFOptions& AOptions, void* ACtx, const AVDictionary* ATemplate, int AFlags);

// The options of ATemplate, in recorded order, that AClass (or one of its child classes: a codec's,
// muxer's, demuxer's or protocol's private options) has with every bit of AFlags, as a new dictionary
// for avformat_open_input, avcodec_open2 or avformat_write_header. The caller frees it with
// ff::av_dict_free; nullptr when nothing applies.
AVDictionary* FFOptionsToDict(const TFFOptions& AOptions, const AVDictionary* ATemplate, const AVClass* AClass,
                              int AFlags);

// The scaler flags: the "sws_flags" option when one was set, else AOptions.sws_flags.
int FFOptionsSwsFlags(const TFFOptions& AOptions);

// ---- pictures to bitmaps --------------------------------------------------------------------------

// One per place that turns decoded pictures into bitmaps (the probe, the player, the transcoder's
// preview and hooks). Owns its bitmap, picture buffers and scaler contexts; the destructor frees them.
struct TRGBConvertContext {
  AVPixelFormat RGBPixFmt = AV_PIX_FMT_BGR24;  // pixel format of the converted picture
  int BMPPixFmt = 24;                          // bits per pixel of the bitmap
  std::unique_ptr<TBitmap> Bitmap;             // created on first use
  // The converted picture (RGBPixFmt), reused while large enough; what the scaler writes into.
  TPaddedPicture RGBPicture;
  // A copy of a picture whose own planes have no room for the scaler's blocks (UnpaddedPictureToBitmap),
  // which BitmapToPicture may also take back into.
  TPaddedPicture SourcePicture;
  // The picture last copied into Bitmap: RGBPicture's planes, or the caller's planes when no
  // conversion was needed (valid only as long as the caller's picture).
  const std::uint8_t* const* RGBPictureRefData = nullptr;
  const int* RGBPictureRefLinesize = nullptr;
  SwsContext* toRGB_convert_ctx = nullptr;     // picture -> RGBPixFmt
  SwsContext* fromRGB_convert_ctx = nullptr;   // the way back (frame hooks)

  TRGBConvertContext() = default;
  ~TRGBConvertContext();
  TRGBConvertContext(const TRGBConvertContext&) = delete;
  TRGBConvertContext& operator=(const TRGBConvertContext&) = delete;
};

// Frees the bitmap, the picture buffers and both scaler contexts and sets the formats back to BGR24 /
// 24 bits.
void ResetRGBConvertContext(TRGBConvertContext& AContext);

// A black bitmap of the size.
std::unique_ptr<TBitmap> NewBitmap(int AWidth, int AHeight);

// Copies the picture (planes AData/ALinesize of pixel format APixFmt, AWidth x AHeight) into
// AContext.Bitmap, resizing it. A BGR24 picture of even width and height whose first stride equals the
// bitmap's scan line size is copied as it is; any other goes through the scaler (bicubic) into
// AContext.RGBPicture first. The scaler reads the planes in whole blocks: they must be FFmpeg's own (a
// decoded or filtered frame, av_frame_get_buffer) or a TPaddedPicture's; for others see
// UnpaddedPictureToBitmap. Buffer and scaler context are kept for the next call, so same-sized
// pictures allocate nothing. False when the size is not positive or no scaler context or buffer can be
// made (the bitmap then has its new size but not the picture).
bool PictureToBitmap(TRGBConvertContext& AContext, const std::uint8_t* const AData[4], const int ALinesize[4],
                     int APixFmt, int AWidth, int AHeight);
bool PictureToBitmap(TRGBConvertContext& AContext, const AVFrame* AFrame);

// PictureToBitmap for a picture whose planes lack FFmpeg's padding (an SDL overlay's, say): copied
// into AContext.SourcePicture first, and converted from there.
bool UnpaddedPictureToBitmap(TRGBConvertContext& AContext, const std::uint8_t* const AData[4],
                             const int ALinesize[4], AVPixelFormat APixFmt, int AWidth, int AHeight);

// The way back: AContext.Bitmap (AWidth x AHeight) into the picture AData/ALinesize of format
// AFormat: straight into its rows when AFormat is RGBPixFmt, else through AContext.RGBPicture and the
// scaler, which writes the picture's rows in whole blocks, so its planes must be FFmpeg's own or a
// TPaddedPicture's (AContext.SourcePicture may be the target). Only each row's own pixels are taken
// from the bitmap (its scan lines are padded to 4 bytes). False when the bitmap is not of that size or
// no scaler context or buffer can be made (the picture then is left as it was).
bool BitmapToPicture(TRGBConvertContext& AContext, std::uint8_t* const AData[4], const int ALinesize[4],
                     int AFormat, int AWidth, int AHeight);

// Joins ASource's output to ASink's input inside AGraph: through the filter chain AFilters (whose open
// ends are named "in" and "out"), or directly when AFilters is empty. Returns FFmpeg's result (< 0 on
// failure; the graph then needs no extra clean-up beyond freeing it). Any thread that owns AGraph.
int LinkThroughFilters(AVFilterGraph* AGraph, AVFilterContext* ASource, AVFilterContext* ASink,
                       const std::string& AFilters);

// A filter AName with the option text AOptions, made in AGraph and fed from output pad 0 of ALast;
// ALast becomes the new filter. FFmpeg's result (< 0 on failure: AVERROR_FILTER_NOT_FOUND for an
// unknown name). Any thread that owns AGraph.
int AppendFilter(AVFilterGraph* AGraph, const char* AName, const std::string& AOptions, AVFilterContext*& ALast);

// How the pictures of a video stream are turned upright: a stream whose display matrix (phones write
// one rather than turn what they record) asks for a quarter, half or three-quarter turn, or for a
// mirror image, is shown through the transpose, hflip and vflip filters below, in this order, as
// FFmpeg's command-line tool turns such pictures by default. A matrix of another angle, or none, turns
// nothing.
struct TUprightTurn {
  struct TStep {
    const char* Filter;   // "transpose", "hflip" or "vflip"
    const char* Options;  // the transpose direction, or ""
  };
  std::vector<TStep> Steps;  // empty: the pictures are shown as stored
  bool SwapsSides = false;   // a transpose: the upright picture is height x width of the stored one

  bool Empty() const { return Steps.empty(); }
  // The upright size of a stored AWidth x AHeight picture.
  void UprightSize(int& AWidth, int& AHeight) const {
    if (SwapsSides) std::swap(AWidth, AHeight);
  }
};

// The turn of AStream's pictures from its display matrix side data; nothing without one (or without a
// stream).
TUprightTurn UprightTurnOf(const AVStream* AStream);

// The filters of ATurn appended behind ALast in AGraph (AppendFilter); 0, or FFmpeg's error code.
int AppendUprightTurn(AVFilterGraph* AGraph, const TUprightTurn& ATurn, AVFilterContext*& ALast);
