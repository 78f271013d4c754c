// Small helpers shared by the files of the transcoding loop. Any thread.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Src/FFmpeg/FFmpegException.h"

namespace transcode {

// printf-style text, cut to 1023 characters.
inline std::string Fmt(const char* AFormat, ...) __attribute__((format(printf, 1, 2)));
inline std::string Fmt(const char* AFormat, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, AFormat);
  std::vsnprintf(buffer, sizeof buffer, AFormat, args);
  va_end(args);
  return buffer;
}

// The nearest integer of AValue, halves to the even neighbour.
std::int64_t RoundHalfEven(double AValue);

}  // namespace transcode
