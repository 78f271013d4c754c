/*
 * Keeps a linked chain of frame hooks, each backed by functions exported from a shared library,
 * and passes pictures through it. FrameHookAdd resolves the name, loads the library through a
 * process-wide cache, binds the exports, configures the hook and links it in only when all of that
 * succeeded. FrameHookProcess then calls the hooks in the order they were added, and
 * FrameHookRelease ends and frees them. The cache has its own mutex, but the chain has no lock:
 * callers must not change it while another thread walks it.
 */
#include "Src/FrameHook/FrameHook.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <system_error>

#include "Src/FFmpegLoader/FFmpegApi.h"
#include "Src/FFmpegLogger/FFmpegLogger.h"
#include "Src/MyUtils.h"
#include "platform/DynamicLibrary.h"

namespace {

// The libraries loaded for hooks: opened file name -> module handle. Never unloaded.
std::mutex gCacheLock;  // guards Cache()
std::map<std::string, platform::ModuleHandle>& Cache() {
  // Allocated once and never freed, so the map stays usable while static objects are destroyed at
  // exit.
  static auto* cache = new std::map<std::string, platform::ModuleHandle>();
  return *cache;
}

// One line at error level through FFmpeg's log, so that it reaches the logger like the library's own
// lines; straight to the logger while avutil is not bound.
void LogHookError(const std::string& AText) {
  if (ff::av_log != nullptr)
    ff::av_log(nullptr, AV_LOG_ERROR, "%s\n", AText.c_str());
  else
    DefaultLogger()->Log(nullptr, llError, AText);
}

// The cached module of AFileName, loading it on first use; nullptr with the system's text in AError.
platform::ModuleHandle LoadHookLibrary(const std::string& AFileName, std::string& AError) {
  // Held across the load as well, so two threads asking for the same file cannot both miss the
  // cache and open it twice.
  std::lock_guard<std::mutex> lock(gCacheLock);
  auto found = Cache().find(AFileName);
  if (found != Cache().end()) return found->second;
  platform::ModuleHandle handle = platform::OpenLibrary(AFileName, AError);
  // A failure is not remembered: the next request for that file tries to load it again.
  if (handle != nullptr) Cache().emplace(AFileName, handle);
  return handle;
}

void* OptionalExport(platform::ModuleHandle AHandle, const char* AName) {
  std::string ignored;
  return platform::FindExport(AHandle, AName, ignored);
}

}  // namespace

// A single '|' anywhere makes it the separator, so words may then contain spaces: "a.so|x y" gives
// "a.so" and "x y". Empty words are skipped, and text beyond kFrameHookArgSlots - 1 words is
// dropped.
std::vector<std::string> SplitFrameHookWords(const std::string& AText) {
  const char separator = AText.find('|') != std::string::npos ? '|' : ' ';
  std::vector<std::string> words;
  std::size_t pos = 0;
  while (pos < AText.size() && static_cast<int>(words.size()) < kFrameHookArgSlots - 1) {
    std::size_t end = AText.find(separator, pos);
    if (end == std::string::npos) end = AText.size();
    if (end > pos) words.push_back(AText.substr(pos, end - pos));
    pos = end + 1;
  }
  return words;
}

// A name with a slash becomes absolute and normalized, so different spellings share one cache
// entry: in folder /h, both "./a.so" and "x/../a.so" give "/h/a.so". Other names are tried beside
// the program first.
std::string ResolveFrameHookLibrary(const std::string& AName) {
  if (AName.find('/') != std::string::npos) {
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(AName, ec);
    return ec ? AName : full.lexically_normal().string();
  }
  std::string beside = GetExePath() + AName;
  std::error_code ec;
  if (std::filesystem::is_regular_file(beside, ec)) return beside;
  return AName;  // the system search (a name without '/' is never looked up in the current folder)
}

int FrameHookAdd(PFrameHookEntry& AFirst, int AArgc, const char* const AArgv[]) {
  if (AArgc < 1 || AArgv == nullptr || AArgv[0] == nullptr) return kFrameHookBadLibrary;
  std::vector<std::string> words;
  // A null argument becomes an empty word, which keeps the later ones at their positions.
  for (int i = 0; i < AArgc && i < kFrameHookArgSlots - 1; ++i)
    words.emplace_back(AArgv[i] != nullptr ? AArgv[i] : "");
  return FrameHookAdd(AFirst, words);
}

int FrameHookAdd(PFrameHookEntry& AFirst, const std::vector<std::string>& AWords) {
  if (AWords.empty()) return kFrameHookBadLibrary;
  const std::string& name = AWords[0];

  std::string error;
  platform::ModuleHandle handle = LoadHookLibrary(ResolveFrameHookLibrary(name), error);
  if (handle == nullptr) {
    LogHookError(error);
    return kFrameHookLoadFailed;
  }

  auto* entry = new (std::nothrow) TFrameHookEntry();
  if (entry == nullptr) return kFrameHookNoMemory;
  entry->Configure = reinterpret_cast<TFrameHookConfigureFn>(OptionalExport(handle, "Configure"));
  entry->Process = reinterpret_cast<TFrameHookProcessFn>(OptionalExport(handle, "Process"));
  entry->Release = reinterpret_cast<TFrameHookReleaseFn>(OptionalExport(handle, "Release"));

  const int argc = static_cast<int>(std::min<std::size_t>(AWords.size(), kFrameHookArgSlots - 1));
  if (entry->Process == nullptr) {
    LogHookError("Failed to find Process entrypoint in " + name);
    delete entry;
    return kFrameHookBadLibrary;
  }
  // A missing Configure is accepted only when the library name stands alone (argc 1), as there are
  // no arguments to hand over.
  if (entry->Configure == nullptr && argc > 1) {
    LogHookError("Failed to find Configure entrypoint in " + name);
    delete entry;
    return kFrameHookBadLibrary;
  }

  entry->Words.assign(AWords.begin(), AWords.begin() + argc);
  entry->Argv.assign(kFrameHookArgSlots, nullptr);
  // Argv points into the entry's own Words, so the strings live as long as the entry, and Words
  // must not be changed from here on. Slots from argc onward stay null.
  for (int i = 0; i < argc; ++i) entry->Argv[i] = entry->Words[i].data();
  if (entry->Configure != nullptr) {
    int result = entry->Configure(&entry->ctx, argc, entry->Argv.data(), kFrameHookArgSlots - 1);
    if (result != 0) {
      LogHookError("Failed to Configure " + name);
      delete entry;
      return kFrameHookConfigureFailed;
    }
  }

  // Walking the links themselves, not the entries, lets an empty chain and a filled one take the
  // same path.
  PFrameHookEntry* link = &AFirst;
  while (*link != nullptr) link = &(*link)->next;
  *link = entry;
  return 0;
}

void FrameHookProcess(PFrameHookEntry AFirst, TFrameHookPicture* APicture, int APixFmt, int AWidth,
                      int AHeight, std::int64_t APTS) {
  // Process needs no null test, because FrameHookAdd refuses a library without it.
  for (PFrameHookEntry entry = AFirst; entry != nullptr; entry = entry->next)
    entry->Process(entry->ctx, APicture, APixFmt, AWidth, AHeight, APTS);
}

void FrameHookRelease(PFrameHookEntry& AFirst) {
  PFrameHookEntry entry = AFirst;
  // Emptied first, so the caller's chain never points at an entry already deleted. The libraries
  // stay loaded for later hooks.
  AFirst = nullptr;
  while (entry != nullptr) {
    PFrameHookEntry next = entry->next;
    if (entry->Release != nullptr) entry->Release(entry->ctx);
    delete entry;
    entry = next;
  }
}
