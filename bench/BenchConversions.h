// The conversions the benchmark compares and the clips it generates for them. Each conversion is
// given once as the converter's output record and once as the ffmpeg tool's arguments, with the same
// encoders, bit rates and one codec thread on both sides.
//
// Threads: the calling thread; nothing keeps state.
#pragma once

#include <string>
#include <vector>

#include "Src/FFmpeg/OptionRecords.h"

namespace bench {

enum class ConversionKind { Mpeg4Aac, X264Aac, StreamCopy };

struct ConversionInfo {
  ConversionKind Kind;
  const char* Name;   // command-line name of the kind ("mpeg4", "x264", "copy")
  const char* Title;  // for the table
};

const std::vector<ConversionInfo>& Conversions();
// The kind named AName; false when there is none.
bool ConversionByName(const std::string& AName, ConversionKind& AKind);
const char* ConversionName(ConversionKind AKind);

// The converter's output record for AKind (the output format follows from the ".mp4" file name).
TOutputOptions ConverterOptions(ConversionKind AKind);

// The ffmpeg tool's arguments converting AInput to AOutput as AKind (program path first).
std::vector<std::string> PeerArguments(const std::string& AFfmpeg, ConversionKind AKind, const std::string& AInput,
                                       const std::string& AOutput);

// Writes a Matroska clip of 1280x720 at 25 fps, H.264 with stereo AAC at 44.1 kHz, ASeconds long.
// False with AError. The converter libraries must be loaded.
bool MakeSourceClip(const std::string& APath, double ASeconds, std::string& AError);

}  // namespace bench
