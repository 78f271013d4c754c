// Small helpers shared by the files of the transcoding loop. Any thread.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Src/FFmpeg/FFmpegException.h"

namespace transcode {

// The nearest integer of AValue, halves to the even neighbour.
std::int64_t RoundHalfEven(double AValue);

}  // namespace transcode
