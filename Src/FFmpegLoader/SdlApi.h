// The SDL 1.2 functions the player calls, bound at run time by the library loader (library "SDL-1.2").
// Declared in namespace sdl; see FFmpegApi.h for how the tables work.
#pragma once

#include <SDL.h>

#include "Src/FFmpegLoader/FFmpegExports.h"

namespace sdl {
#define FF_DECLARE_EXPORT(name) extern decltype(&::name) name;
FF_SDL_EXPORTS(FF_DECLARE_EXPORT)
#undef FF_DECLARE_EXPORT
}  // namespace sdl
