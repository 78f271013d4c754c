// Helpers shared by the tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "Src/FFmpegLoader/FFmpegLoader.h"

namespace testing_support {

// Chooses the headless platforms (Qt offscreen, SDL's dummy video and audio drivers) for whatever the
// environment leaves unset; a variable the caller set keeps its value. Every test program calls it first.
void UseHeadlessDefaults();

// Loads ALibraries through the process's loader from the system search; fails the test when that
// does not work (returns false then).
bool LoadLibrariesForTest(TLibraries ALibraries);

// A fresh, empty folder under the system's temporary folder, removed when the object is destroyed (or
// by ExitRemovingTempDirs). Any thread.
class TempDir {
public:
  explicit TempDir(const std::string& APrefix = "tarsimo");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return FPath; }
  std::string File(const std::string& AName) const { return (FPath / AName).string(); }

private:
  std::filesystem::path FPath;
};

// Ends the process at once with AStatus (std::_Exit: no destructors run, no threads are waited for), after
// removing the folders of the TempDirs this process made that still exist: the way out of a test's child
// process (a death test's), whose TempDirs would otherwise stay behind.
[[noreturn]] void ExitRemovingTempDirs(int AStatus);

// The bytes this process has read through system calls so far (rchar of /proc/self/io), from files and
// the page cache alike: what a reading of media costs on a slow medium. -1 when the kernel does not tell.
std::int64_t BytesReadByProcess();

// Serves the main-thread queue until APredicate is true or ATimeoutMs passed; true when it became true.
template <typename Predicate>
bool ServeMainThreadUntil(Predicate APredicate, int ATimeoutMs = 10000);

}  // namespace testing_support

#include "tests/support/TestSupport.inl"
