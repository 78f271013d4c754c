#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

namespace platform {

namespace {
std::string LastDlError(const char* AFallback) {
  const char* text = dlerror();
  return text != nullptr ? std::string(text) : std::string(AFallback);
}
}  // namespace

ModuleHandle OpenLibrary(const std::string& AFileName, std::string& AError) {
  dlerror();
  // RTLD_NODELETE: closing drops our reference but leaves the code mapped. The FFmpeg libraries pull in
  // dozens of libraries (ICU, ALSA, codecs) that keep callbacks, thread-locals and allocations of their
  // own and are not safe to unmap while the process runs on.
  ModuleHandle handle = dlopen(AFileName.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle == nullptr) AError = LastDlError("cannot open shared object file");
  return handle;
}

void* FindExport(ModuleHandle AHandle, const char* AName, std::string& AError) {
  dlerror();
  void* address = dlsym(AHandle, AName);
  if (address == nullptr) AError = LastDlError("undefined symbol");
  return address;
}

void CloseLibrary(ModuleHandle AHandle) {
  if (AHandle != nullptr) dlclose(AHandle);
}

}  // namespace platform
