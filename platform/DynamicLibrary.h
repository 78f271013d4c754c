// Loading shared libraries and finding their exports (dlopen/dlsym/dlerror).
#pragma once

#include <string>
#include <vector>

namespace platform {

using ModuleHandle = void*;

// Loads AFileName (a path or a plain name for the system search) with all symbols bound now.
// Returns nullptr on failure and puts dlerror()'s text into AError. A library once loaded stays mapped
// for the rest of the process (CloseLibrary only releases the handle), so code and data of it that
// other libraries or threads still reference never vanish.
ModuleHandle OpenLibrary(const std::string& AFileName, std::string& AError);

// Address of the export AName, or nullptr with dlerror()'s text (or a plain reason) in AError.
void* FindExport(ModuleHandle AHandle, const char* AName, std::string& AError);

// Releases a handle of OpenLibrary; nullptr is ignored.
void CloseLibrary(ModuleHandle AHandle);

// The names the shared library file AFileName asks the dynamic linker for (its DT_NEEDED entries), in
// order. Empty when the file cannot be read or is no ELF shared object of this process's word size.
std::vector<std::string> NeededLibraries(const std::string& AFileName);

}  // namespace platform
