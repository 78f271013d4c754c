#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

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

TempDir::TempDir(const std::string& APrefix) {
  static std::atomic<int> counter{0};
  FPath = std::filesystem::temp_directory_path() /
          (APrefix + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
  std::filesystem::remove_all(FPath);
  std::filesystem::create_directories(FPath);
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(FPath, ec);
}

}  // namespace testing_support
