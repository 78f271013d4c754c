// Loads the FFmpeg libraries, the C runtime and SDL at run time and binds the functions the engine calls.
//
// One process-wide loader (LibraryLoader) keeps per library whether it is loaded and bound, so the
// converter, the probe and the player can each ask for their own set and share what is loaded already.
// Load and unload requests are serialised by the loader's own lock; they normally come from the main
// thread. A failed set request unloads only what that request itself loaded, so libraries in use by a
// running conversion, probe or playback stay bound.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string>

#include "Src/MyUtils.h"
#include "platform/Sync.h"

enum TLibrary { avCodec, avDevice, avFilter, avFormat, avUtil, swScale, swResample, myUtil, lbSDL };
constexpr int kLibraryCount = 9;

// A set of libraries; bit n is member n.
class TLibraries {
public:
  constexpr TLibraries() = default;
  constexpr TLibraries(std::initializer_list<TLibrary> AMembers) {
    for (TLibrary lib : AMembers) FBits = static_cast<std::uint16_t>(FBits | (1u << lib));
  }
  constexpr bool Contains(TLibrary ALibrary) const { return (FBits & (1u << ALibrary)) != 0; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr std::uint16_t Bits() const { return FBits; }
  constexpr bool operator==(const TLibraries&) const = default;

private:
  std::uint16_t FBits = 0;
};

// The constant description of one library: its base name and major version ("lib" + Name + ".so." +
// Version; no version suffix when Version is negative).
struct TLibraryItem {
  TLibrary Lib;
  const char* Name;
  int Version;
};

extern const TLibraryItem LibraryItems[kLibraryCount];

inline constexpr TLibraries ConverterLibraries{avCodec, avFilter, avFormat, avUtil, swScale, swResample, myUtil};
inline constexpr TLibraries ProbeLibraries{avCodec, avFormat, avUtil, swScale, myUtil};
inline constexpr TLibraries PlayerLibraries{avCodec, avFilter, avFormat, avUtil, swScale, swResample, myUtil, lbSDL};

class TFFmpegLoader {
public:
  TFFmpegLoader();

  // File name of the library: the status row's name when one was set, else "lib<name>.so.<major>".
  std::string LibraryFileName(TLibrary ALibrary) const;

  // Loads and binds one library; true when it is bound afterwards. On failure LastErrMsg holds
  // "Load library %s error: %s" or the binding's "Load function %s@%s error: %s".
  bool Load(TLibrary ALibrary);
  // Loads every member in order; at the first failure unloads the members this call loaded and
  // returns false. An empty set raises Exception.
  bool Load(TLibraries ALibraries);

  bool Loaded(TLibrary ALibrary) const;
  bool Loaded(TLibraries ALibraries) const;  // an empty set raises Exception

  void Unload(TLibrary ALibrary);
  void Unload(TLibraries ALibraries);  // an empty set raises Exception

  // Text of the last load or bind failure; later successes do not clear it.
  std::string LastErrMsg() const;
  // Folder searched first for libraries; empty: the system search only.
  TPathFileName LibraryPath() const;
  void SetLibraryPath(const TPathFileName& APath);
  // Replaces the built file name of a library (empty: the built one). Tests use it.
  void SetLibraryName(TLibrary ALibrary, const std::string& AFileName);

  // Whether loading avutil installs the FFmpeg log callback on DefaultLogger.
  bool InstallLogger() const { return FInstallLogger; }
  void SetInstallLogger(bool AValue) { FInstallLogger = AValue; }

private:
  struct Status {
    std::string Name;                     // replaces the built file name when not empty
    platform::ModuleHandle Handle = nullptr;
    bool Fixuped = false;                 // every export bound
  };

  bool LoadLocked(TLibrary ALibrary);
  void UnloadLocked(TLibrary ALibrary);
  void Fixup(TLibrary ALibrary, const std::string& AFileName, platform::ModuleHandle AHandle);
  void Unfix(TLibrary ALibrary);

  mutable platform::CriticalSection FLock;  // guards everything below
  Status FStatus[kLibraryCount];
  std::string FLastErrMsg;
  TPathFileName FLibraryPath;
  bool FInstallLogger = true;
};

// The one loader of the process.
TFFmpegLoader& LibraryLoader();

// Held around every codec open and close and around reading an input's stream information, since
// several conversions, probes and the player may do so at once. Never held while waiting for another
// lock.
platform::CriticalSection& AVCodecLock();
