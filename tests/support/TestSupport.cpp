#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>

namespace testing_support {

void UseHeadlessDefaults() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
}

bool LoadLibrariesForTest(TLibraries ALibraries) {
  if (LibraryLoader().Loaded(ALibraries)) return true;
  bool ok = LibraryLoader().Load(ALibraries);
  EXPECT_TRUE(ok) << LibraryLoader().LastErrMsg();
  return ok;
}

namespace {

// The folders of the TempDirs alive in this process, with the process that made each (a child made by
// fork alone inherits its parent's records). Never destroyed: a TempDir of static storage may go after
// any other static object.
struct TLiveTempDirs {
  std::mutex Lock;
  std::map<std::filesystem::path, pid_t> Paths;
};

TLiveTempDirs& LiveTempDirs() {
  static auto* live = new TLiveTempDirs;
  return *live;
}

}  // namespace

TempDir::TempDir(const std::string& APrefix) {
  static std::atomic<int> counter{0};
  FPath = std::filesystem::temp_directory_path() /
          (APrefix + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
  std::filesystem::remove_all(FPath);
  std::filesystem::create_directories(FPath);
  std::lock_guard<std::mutex> guard(LiveTempDirs().Lock);
  LiveTempDirs().Paths[FPath] = ::getpid();
}

TempDir::~TempDir() {
  {
    std::lock_guard<std::mutex> guard(LiveTempDirs().Lock);
    LiveTempDirs().Paths.erase(FPath);
  }
  std::error_code ec;
  std::filesystem::remove_all(FPath, ec);
}

void ExitRemovingTempDirs(int AStatus) {
  {
    std::lock_guard<std::mutex> guard(LiveTempDirs().Lock);
    for (const auto& [path, maker] : LiveTempDirs().Paths) {
      if (maker != ::getpid()) continue;
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  }
  std::_Exit(AStatus);
}

std::int64_t BytesReadByProcess() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::int64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return -1;
}

}  // namespace testing_support
