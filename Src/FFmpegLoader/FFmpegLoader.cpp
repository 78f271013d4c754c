#include "Src/FFmpegLoader/FFmpegLoader.h"

#include <filesystem>

#include "Src/FFmpegLoader/CrtApi.h"
#include "Src/FFmpegLoader/ExportTable.h"
#include "Src/FFmpegLoader/FFmpegApi.h"
#include "Src/FFmpegLoader/SdlApi.h"
#include "Src/FFmpegLogger/FFmpegLogger.h"

const TLibraryItem LibraryItems[kLibraryCount] = {
    {avCodec, "avcodec", LIBAVCODEC_VERSION_MAJOR},
    {avDevice, "avdevice", 59},  // known, never requested
    {avFilter, "avfilter", LIBAVFILTER_VERSION_MAJOR},
    {avFormat, "avformat", LIBAVFORMAT_VERSION_MAJOR},
    {avUtil, "avutil", LIBAVUTIL_VERSION_MAJOR},
    {swScale, "swscale", LIBSWSCALE_VERSION_MAJOR},
    {swResample, "swresample", LIBSWRESAMPLE_VERSION_MAJOR},
    {myUtil, "c", 6},
    {lbSDL, "SDL-1.2", 0},
};

namespace {

// The message of a call given an empty library set (a broken precondition).
constexpr const char* kEmptySetAssertion = "Assertion failure";

// Major version of the bound library as it reports itself at run time, or -1 when it has none to check.
int RuntimeMajor(TLibrary ALibrary) {
  switch (ALibrary) {
    case avCodec: return static_cast<int>(ff::avcodec_version() >> 16);
    case avFilter: return static_cast<int>(ff::avfilter_version() >> 16);
    case avFormat: return static_cast<int>(ff::avformat_version() >> 16);
    case avUtil: return static_cast<int>(ff::avutil_version() >> 16);
    case swScale: return static_cast<int>(ff::swscale_version() >> 16);
    case swResample: return static_cast<int>(ff::swresample_version() >> 16);
    default: return -1;
  }
}

}  // namespace

TFFmpegLoader::TFFmpegLoader() = default;

std::string TFFmpegLoader::LibraryFileName(TLibrary ALibrary) const {
  platform::CriticalSectionGuard guard(FLock);
  if (!FStatus[ALibrary].Name.empty()) return FStatus[ALibrary].Name;
  const TLibraryItem& item = LibraryItems[ALibrary];
  std::string name = std::string("lib") + item.Name + ".so";
  if (item.Version >= 0) name += "." + std::to_string(item.Version);
  return name;
}

void TFFmpegLoader::Fixup(TLibrary ALibrary, const std::string& AFileName, platform::ModuleHandle AHandle) {
  ExportTable table = ExportTableOf(ALibrary);
  try {
    for (std::size_t i = 0; i < table.Count; ++i) {
      void* address = nullptr;
      LoadFunction(AFileName, AHandle, table.Slots[i].Name, address, false);
      *table.Slots[i].Target = address;
    }
    // Refuse a library of another major version than the headers we were built with.
    int expected = LibraryItems[ALibrary].Version;
    int found = RuntimeMajor(ALibrary);
    if (found >= 0 && found != expected)
      throw Exception("Load library " + AFileName + " error: major version " + std::to_string(found) +
                      " found, " + std::to_string(expected) + " expected");
    if (ALibrary == lbSDL) {
      const SDL_version* version = sdl::SDL_Linked_Version();
      if (version == nullptr || version->major != 1 || version->minor != 2)
        throw Exception("Load library " + AFileName + " error: SDL 1.2 expected");
    }
  } catch (...) {
    Unfix(ALibrary);
    throw;
  }
}

void TFFmpegLoader::Unfix(TLibrary ALibrary) {
  ExportTable table = ExportTableOf(ALibrary);
  for (std::size_t i = 0; i < table.Count; ++i) *table.Slots[i].Target = nullptr;
}

bool TFFmpegLoader::Load(TLibrary ALibrary) {
  platform::CriticalSectionGuard guard(FLock);
  return LoadLocked(ALibrary);
}

bool TFFmpegLoader::LoadLocked(TLibrary ALibrary) {
  Status& row = FStatus[ALibrary];
  std::string fileName = LibraryFileName(ALibrary);
  if (row.Handle == nullptr) {
    std::filesystem::path file(fileName);
    std::string folder = file.parent_path().string();
    if (folder.empty() && !FLibraryPath.empty()) {
      folder = FLibraryPath;
      if (folder.back() != '/') folder += '/';
    }
    std::string name = file.filename().string();
    std::string error;
    platform::ModuleHandle handle = LoadLibraryFrom(folder, name, error);
    if (handle == nullptr) {
      FLastErrMsg = "Load library " + folder + name + " error: " + error;
      return false;
    }
    row.Handle = handle;
  }
  if (!row.Fixuped) {
    try {
      Fixup(ALibrary, fileName, row.Handle);
      row.Fixuped = true;
    } catch (const Exception& e) {
      FLastErrMsg = e.Message();
    }
  }
  if (!row.Fixuped) {
    UnloadLocked(ALibrary);
    return false;
  }
  if (ALibrary == avUtil && FInstallLogger) DefaultLogger()->InstallAVLogCallback();
  return true;
}

bool TFFmpegLoader::Load(TLibraries ALibraries) {
  if (ALibraries.Empty()) throw Exception(kEmptySetAssertion);
  platform::CriticalSectionGuard guard(FLock);
  std::uint16_t loadedBits = 0;
  for (int i = 0; i < kLibraryCount; ++i) {
    TLibrary lib = static_cast<TLibrary>(i);
    if (!ALibraries.Contains(lib)) continue;
    bool wasLoaded = FStatus[lib].Handle != nullptr;
    if (!LoadLocked(lib)) {
      // Leave alone what other components loaded before this request.
      for (int j = kLibraryCount - 1; j >= 0; --j)
        if (loadedBits & (1u << j)) UnloadLocked(static_cast<TLibrary>(j));
      return false;
    }
    if (!wasLoaded) loadedBits = static_cast<std::uint16_t>(loadedBits | (1u << lib));
  }
  return true;
}

bool TFFmpegLoader::Loaded(TLibrary ALibrary) const {
  platform::CriticalSectionGuard guard(FLock);
  return FStatus[ALibrary].Handle != nullptr && FStatus[ALibrary].Fixuped;
}

bool TFFmpegLoader::Loaded(TLibraries ALibraries) const {
  if (ALibraries.Empty()) throw Exception(kEmptySetAssertion);
  for (int i = 0; i < kLibraryCount; ++i)
    if (ALibraries.Contains(static_cast<TLibrary>(i)) && !Loaded(static_cast<TLibrary>(i))) return false;
  return true;
}

void TFFmpegLoader::Unload(TLibrary ALibrary) {
  platform::CriticalSectionGuard guard(FLock);
  UnloadLocked(ALibrary);
}

void TFFmpegLoader::UnloadLocked(TLibrary ALibrary) {
  Status& row = FStatus[ALibrary];
  if (row.Fixuped) {
    Unfix(ALibrary);
    row.Fixuped = false;
  }
  if (row.Handle != nullptr) {
    platform::CloseLibrary(row.Handle);
    row.Handle = nullptr;
  }
}

void TFFmpegLoader::Unload(TLibraries ALibraries) {
  if (ALibraries.Empty()) throw Exception(kEmptySetAssertion);
  platform::CriticalSectionGuard guard(FLock);
  for (int i = 0; i < kLibraryCount; ++i)
    if (ALibraries.Contains(static_cast<TLibrary>(i))) UnloadLocked(static_cast<TLibrary>(i));
}

std::string TFFmpegLoader::LastErrMsg() const {
  platform::CriticalSectionGuard guard(FLock);
  return FLastErrMsg;
}

TPathFileName TFFmpegLoader::LibraryPath() const {
  platform::CriticalSectionGuard guard(FLock);
  return FLibraryPath;
}

void TFFmpegLoader::SetLibraryPath(const TPathFileName& APath) {
  platform::CriticalSectionGuard guard(FLock);
  FLibraryPath = APath;
}

void TFFmpegLoader::SetLibraryName(TLibrary ALibrary, const std::string& AFileName) {
  platform::CriticalSectionGuard guard(FLock);
  FStatus[ALibrary].Name = AFileName;
}

// The floating-point control word is left as it is. FFmpeg's code expects every floating-point exception
// masked (a division by zero gives an infinity, not a trap) and rounding to nearest. On x86-64 Linux a
// process starts with the x87 control word 0x037F and MXCSR 0x1F80, and new threads inherit them: all six
// exceptions masked, round to nearest, 64-bit x87 precision (the 8087's infinity-control bit, 0x1000, is
// ignored by every later FPU). Arithmetic on float and double runs on SSE, under MXCSR. Nothing in the
// program or the libraries unmasks an exception, so there is nothing to set or restore.
TFFmpegLoader& LibraryLoader() {
  static TFFmpegLoader loader;
  return loader;
}

platform::CriticalSection& AVCodecLock() {
  static platform::CriticalSection lock;
  return lock;
}
