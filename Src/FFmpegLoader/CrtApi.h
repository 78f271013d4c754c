// The C runtime functions the engine binds at run time next to the FFmpeg functions (library "c").
// Declared in namespace crt; see FFmpegApi.h for how the tables work.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Src/FFmpegLoader/FFmpegExports.h"

namespace crt {
#define FF_DECLARE_EXPORT(name) extern decltype(&::name) name;
FF_CRT_EXPORTS(FF_DECLARE_EXPORT)
#undef FF_DECLARE_EXPORT
}  // namespace crt
