// The pieces of the probe's information text. Every routine reads only the context or stream it is
// given; lines end with "\r\n".
#pragma once

#include <cstdint>
#include <string>

#include "Src/AVProbe/AVProbe.h"
#include "Src/FFmpegLoader/FFmpegApi.h"

// The information text of an input (file name, format, size, duration, start, bit rate, time stamp,
// metadata, programs with their streams, then the streams of no program).
std::string BuildFileInfoText(AVFormatContext* AContext, const std::string& AFileName, std::int64_t AFileSize,
                              const TFileStreamInfo& AInfo);

// ", %3.2f label" for a rate with hundredths, ", %1.0f label" for a whole rate, ", %1.0fk label" for
// whole thousands (29.97 fps, 25 fps, 90k tbn).
std::string FormatFPS(double ARate, const char* ALabel);

// "Metadata:" and one "  key: value" line per entry, each line behind APrefix; nothing when the set is
// empty or holds only "language". ID3v2 frame ids are shown by their names (TIT2 as title).
std::string MetadataBlock(const AVDictionary* AMetadata, const std::string& APrefix);

// The key name shown for a metadata key: the ID3v2 frame id's name, else the key itself.
std::string MetadataKeyName(const std::string& AKey);

// One stream's line ("Stream #n...") with its metadata block.
std::string StreamLine(AVFormatContext* AContext, int AStreamIndex);

// Display name of the decoder of the stream's codec ("h264(H.264 / AVC / ...)").
std::string StreamCodecName(const AVStream* AStream);

// "%d.%.6d" of a time in microseconds (whole seconds and the remaining microseconds; a negative time
// gets one leading minus).
std::string SecondsText(std::int64_t AMicroseconds);
