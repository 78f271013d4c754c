// Loading shared libraries and finding their exports (dlopen/dlsym/dlerror).
#pragma once

#include <string>

namespace platform {

using ModuleHandle = void*;

// Loads AFileName (a path or a plain name for the system search) with all symbols bound now.
// Returns nullptr on failure and puts dlerror()'s text into AError.
ModuleHandle OpenLibrary(const std::string& AFileName, std::string& AError);

// Address of the export AName, or nullptr with dlerror()'s text (or a plain reason) in AError.
void* FindExport(ModuleHandle AHandle, const char* AName, std::string& AError);

void CloseLibrary(ModuleHandle AHandle);

}  // namespace platform
