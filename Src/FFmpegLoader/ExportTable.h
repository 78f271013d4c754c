// Binding tables: for each library, the exported names and the pointers they are bound into.
#pragma once

#include <cstddef>

#include "Src/FFmpegLoader/FFmpegLoader.h"

struct ExportSlot {
  const char* Name;
  void** Target;
};

struct ExportTable {
  const ExportSlot* Slots;
  std::size_t Count;
};

// The binding table of ALibrary (empty for a library the engine never calls).
ExportTable ExportTableOf(TLibrary ALibrary);
