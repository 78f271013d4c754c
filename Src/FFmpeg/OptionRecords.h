// The option records of a conversion task: what a caller hands to the converter component for one input
// file (TInputOptions) and one output file (TOutputOptions).
//
// Every field has a value that means "not set"; a record left at its defaults (InitInputOptions,
// InitOutputOptions) sets nothing that differs from the transcoder's own defaults. Records are plain
// values: copying one copies its texts. Texts are UTF-8.
//
// Threads: the routines work on the record they are given and may run on any thread, as long as no other
// thread uses that record meanwhile.
#pragma once

#include <cstdint>
#include <string>

// The 64-bit value that stands for an unset time in every time field (FFmpeg's AV_NOPTS_VALUE).
inline constexpr std::int64_t kNoPtsValue = INT64_MIN;

// Days since 1899-12-30, the fraction being the time of day (local time).
using TOptionDateTime = double;

// Disc target of an output.
enum TOptionTargetType : std::int32_t { ttIgnore, ttVCD, ttSVCD, ttDVD };
// Television norm of a target; texts "auto", "pal", "ntsc".
enum TOptionNormType : std::int32_t { ntAuto, ntPAL, ntNTSC };
// The norm used when ntAuto cannot decide: only ntPAL or ntNTSC.
using TOptionNormDefault = TOptionNormType;

// Texts of the enumerations as the transcoder's options spell them ("", "vcd", "svcd", "dvd";
// "auto", "pal", "ntsc").
const char* TargetTypeText(TOptionTargetType AValue);
const char* NormTypeText(TOptionNormType AValue);

// Metadata and creation time of an output.
struct TStreamInfo {
  // < 0: no creation time; exactly 0: the moment the output options are applied; > 0: this local time.
  TOptionDateTime TimeStamp = -1.0;
  std::int32_t Year = -1;   // metadata "year" when > 0
  std::int32_t Track = -1;  // metadata "track" when > 0
  std::string Title;        // metadata "title" when not empty
  std::string Author;       // metadata "author"
  std::string Copyright;    // metadata "copyright"
  std::string Comment;      // metadata "comment"
  std::string Album;        // metadata "album"
  std::string Genre;        // metadata "genre"
};

// One input file of a task.
struct TInputOptions {
  std::string FileName;                 // the input; filled in by AddTask/AddInputFile when empty
  std::string FileFormat;               // forced input format ("f" before the input); empty: probe
  std::int64_t TimeStart = kNoPtsValue; // start position in microseconds ("ss"); kNoPtsValue: the start
  std::int32_t ProgramID = -1;          // program of a multi-program input; applied only when >= 0
  std::string ExtOptions;               // extra options text: name=value lines
  std::int32_t Tag = 0;                 // the caller's; never read by the engine
  void* Data = nullptr;                 // the caller's; never read by the engine
};
using PInputOptions = TInputOptions*;

// One output file of a task. The comment of each field says for which values the component passes it on;
// outside them the field counts as not set.
struct TOutputOptions {
  std::string FileName;                  // the output; filled in by SetOutputFile when empty
  std::string FileExt;                   // the caller's; never read by the engine
  std::string FileFormat;                // "f"; empty: guessed from the file name
  std::int32_t PacketSize = -1;          // format option "packetsize", bytes; when > 0
  std::int32_t MuxRate = -1;             // format option "muxrate", bit/s; when > 0
  float MuxDelay = -1.0f;                // "muxdelay", seconds; when > 0
  float MuxPreload = -1.0f;              // "muxpreload", seconds; when > 0
  std::string AudioCodec;                // "acodec" (encoder name or "copy"); empty: the format's default
  std::string AudioPreset;               // "apre"
  bool DisableAudio = false;             // "an" when true
  std::int32_t AudioVolume = -1;         // "vol", 256 = unchanged; when >= 0
  std::int32_t AudioChannels = -1;       // "ac"; when > 0
  std::int32_t AudioSampleRate = -1;     // "ar", Hz; when > 0
  std::int32_t AudioBitrate = -1;        // "ab", bit/s; when > 0
  std::int32_t AudioBitRateTolerance = -1;  // "abt", bits; when > 0
  std::string AudioLanguage;             // language of the audio streams; always passed on
  std::int32_t AudioSyncMethod = 0;      // "async"; always passed on
  std::string AudioTag;                  // "atag", exactly 4 characters
  std::string VideoCodec;                // "vcodec" (encoder name or "copy"); empty: the format's default
  std::string VideoPreset;               // "vpre"
  bool DisableVideo = false;             // "vn" when true
  std::string FrameRate;                 // "r", as "25" or "30000/1001"; empty: keep
  std::string FrameSize;                 // "s", as "640x480" or an abbreviation; empty: keep
  std::string FrameAspectRatio;          // "aspect", as "4:3" or a decimal number; empty: keep
  std::int32_t CropTop = -1;             // "croptop", pixels; when > 0
  std::int32_t CropBottom = -1;          // "cropbottom"; when > 0
  std::int32_t CropLeft = -1;            // "cropleft"; when > 0
  std::int32_t CropRight = -1;           // "cropright"; when > 0
  std::int32_t GroupPictureSize = -1;    // codec option "g", frames; when > 0
  std::int32_t VideoBitrate = -1;        // "vb", bit/s; when > 0
  std::int32_t VideoMaxRate = -1;        // codec option "maxrate"; when > 0
  std::int32_t VideoMinRate = -1;        // codec option "minrate"; when > 0
  std::int32_t VideoBitRateTolerance = -1;  // codec option "bt"; when > 0
  std::int32_t VideoBufSize = -1;        // codec option "bufsize", bits; when > 0
  std::int32_t VideoSyncMethod = -1;     // "vsync", -1 = automatic; always passed on
  std::string VideoTag;                  // "vtag", exactly 4 characters
  std::string VideoFilters;              // "vfilters"
  std::string VideoLanguage;             // language of the video streams; always passed on
  std::string SubtitleCodec;             // "scodec"
  std::string SubtitlePreset;            // "spre"
  bool DisableSubtitle = false;          // "sn" when true
  std::string SubtitleLanguage;          // language of the subtitle streams; always passed on
  bool InputSync = false;                // "isync"; always passed on
  bool CopyTimestamp = false;            // "copyts" when true
  std::int64_t TimeStart = kNoPtsValue;  // "ss" after the input, microseconds
  std::int64_t TimeLength = kNoPtsValue; // "t", microseconds; also the task's duration for progress
  TStreamInfo Info;                      // metadata and creation time
  TOptionTargetType TargetType = ttIgnore;  // "target"
  TOptionNormType NormType = ntAuto;        // norm of the target; ntAuto: decided from the input
  TOptionNormDefault NormDefault = ntPAL;   // norm when ntAuto cannot decide
  bool CustomHook = false;               // raise the component's OnCustomHook for each video frame
  bool Join = false;                     // this output receives all inputs of the task one after another
  std::string ExtOptions;                // extra options text: name=value lines
  std::int32_t Tag = 0;                  // the caller's; never read by the engine
  void* Data = nullptr;                  // the caller's; never read by the engine
};
using POutputOptions = TOutputOptions*;

// Releases the record's texts and puts every field back to its default.
void InitInputOptions(TInputOptions& AOptions);
void InitOutputOptions(TOutputOptions& AOptions);
