#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Src/MyUtils.h"

TEST(MyUtils, FormatByteSizeSwitchesUnitStrictlyAboveEachThreshold) {
  struct Case {
    std::int64_t Size;
    const char* Text;
  } cases[] = {
      {-1, "-1 Byte"},          {0, "0 Byte"},          {1024, "1024 Byte"},
      {1025, "1.00 KB"},        {1048576, "1024.00 KB"}, {1048577, "1.00 MB"},
      {1073741824, "1024.00 MB"}, {1073741825, "1.00 GB"}, {5368709120LL, "5.00 GB"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatByteSize(c.Size), c.Text) << c.Size;
}

TEST(MyUtils, SplitFirst) {
  std::string text = "first\nsecond\n";
  std::string head;
  SplitFirst(text, "\n", true, head);
  EXPECT_EQ(head, "first");
  EXPECT_EQ(text, "second\n");

  std::string whole = "no delimiter";
  SplitFirst(whole, "\n", true, head);
  EXPECT_EQ(head, "no delimiter");
  EXPECT_EQ(whole, "");

  std::string kept = "a=b=c";
  SplitFirst(kept, "=", false, head);
  EXPECT_EQ(head, "a");
  EXPECT_EQ(kept, "a=b=c");
}

TEST(MyUtils, SeekFlagsAreFFmpegsFlagWord) {
  EXPECT_EQ(SeekFlagsToInt({}), 0);
  EXPECT_EQ(SeekFlagsToInt({sfBackward}), 1);
  EXPECT_EQ(SeekFlagsToInt({sfByte, sfAny}), 6);
  EXPECT_EQ(SeekFlagsToInt({sfBackward, sfByte, sfAny, sfFrame}), 15);
}

TEST(MyUtils, FileSizeOfMissingFileIsMinusOne) {
  auto dir = std::filesystem::temp_directory_path() / "tarsimo_filesize";
  std::filesystem::create_directories(dir);
  auto file = dir / "five.bin";
  std::ofstream(file, std::ios::binary) << "12345";
  EXPECT_EQ(FileSizeOf(file.string()), 5);
  EXPECT_EQ(FileSizeOf((dir / "missing.bin").string()), -1);
  std::filesystem::remove_all(dir);
}

// Names of one file: the same path written otherwise, a hard link, a symbolic link, a name through a linked
// folder (also for a file that does not exist yet); and names of different files.
TEST(MyUtils, SameFileFollowsPathsAndLinks) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "tarsimo_samefile";
  fs::remove_all(dir);
  fs::create_directories(dir / "sub");
  std::ofstream(dir / "in.mov") << "input";
  std::ofstream(dir / "other.mov") << "other";
  fs::create_hard_link(dir / "in.mov", dir / "hard.mov");
  fs::create_symlink(dir / "in.mov", dir / "soft.mov");
  fs::create_directory_symlink(dir, dir / "linked");
  const std::string d = dir.string();
  struct Case {
    std::string First, Second;
    bool Same;
  } cases[] = {
      {d + "/in.mov", d + "/in.mov", true},
      {d + "/in.mov", d + "/sub/../in.mov", true},
      {d + "/in.mov", d + "//./in.mov", true},
      {d + "/in.mov", d + "/hard.mov", true},
      {d + "/in.mov", d + "/soft.mov", true},
      {d + "/in.mov", d + "/linked/in.mov", true},
      {d + "/new.mov", d + "/linked/new.mov", true},
      {d + "/new.mov", d + "/sub/../new.mov", true},
      {d + "/in.mov", d + "/other.mov", false},
      {d + "/in.mov", d + "/new.mov", false},
      {d + "/new.mov", d + "/New.mov", false},
      {"", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(SameFile(c.First, c.Second), c.Same) << c.First << " / " << c.Second;
  fs::remove_all(dir);
}

TEST(MyUtils, DateTimeTextOfUnixTime) {
  // 2001-02-03 04:05:06 UTC, shown in UTC when the offset is removed again.
  TDateTime value = UnixTimeToLocal(981173106) - LocalTimeZoneOffset();
  EXPECT_EQ(DateTimeText("yyyy-mm-dd hh:nn:ss", value), "2001-02-03 04:05:06");
  EXPECT_EQ(DateTimeText("yyyy-mm-dd hh:nn:ss", 25569.0), "1970-01-01 00:00:00");
}

TEST(MyUtils, LoadFunctionAndVariableReportMissingExports) {
  std::string error;
  platform::ModuleHandle libc = LoadLibraryFrom("", "libc.so.6", error);
  ASSERT_NE(libc, nullptr) << error;
  void* proc = nullptr;
  LoadFunction("libc.so.6", libc, "strlen", proc, false);
  EXPECT_NE(proc, nullptr);
  LoadFunction("libc.so.6", libc, "no_such_function_here", proc, true);
  EXPECT_EQ(proc, nullptr);
  try {
    LoadFunction("libc.so.6", libc, "no_such_function_here", proc, false);
    FAIL() << "expected an exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message().rfind("Load function no_such_function_here@libc.so.6 error: ", 0), 0u) << e.Message();
  }
  try {
    LoadVariable("libc.so.6", libc, "no_such_variable_here", proc, false);
    FAIL() << "expected an exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message().rfind("Load variable no_such_variable_here@libc.so.6 error: ", 0), 0u) << e.Message();
  }
  platform::CloseLibrary(libc);
}

TEST(MyUtils, LoadLibraryFromFolderWithoutTheFileUsesTheSystemSearch) {
  std::string error;
  auto dir = std::filesystem::temp_directory_path();
  platform::ModuleHandle handle = LoadLibraryFrom(dir.string(), "libc.so.6", error);
  EXPECT_NE(handle, nullptr) << error;
  platform::CloseLibrary(handle);
  handle = LoadLibraryFrom(dir.string(), "libnothing-here.so.42", error);
  EXPECT_EQ(handle, nullptr);
  EXPECT_NE(error.find("libnothing-here.so.42"), std::string::npos) << error;
}

// The zone's standard offset in days, daylight saving never applied, on both hemispheres.
TEST(MyUtils, LocalTimeZoneOffsetIsTheStandardOffset) {
  struct Case {
    const char* Zone;  // a POSIX TZ string or a zone name of /usr/share/zoneinfo
    double Hours;
  } cases[] = {
      {"UTC0", 0},
      {"CST-8", 8},
      {"EST5EDT,M3.2.0,M11.1.0", -5},
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", 10},
      {"IST-5:30", 5.5},
      {"NST3:30NDT,M3.2.0,M11.1.0", -3.5},
      // Zones of the time zone database: a winter time flagged as daylight saving (Dublin) and a
      // daylight saving of half an hour (Lord Howe Island, summer in December).
      {"Europe/Dublin", 0},
      {"Australia/Lord_Howe", 10.5},
      {"America/St_Johns", -3.5},
      {"Asia/Kolkata", 5.5},
  };
  const char* saved = std::getenv("TZ");
  std::string savedZone = saved != nullptr ? saved : "";
  for (const Case& c : cases) {
    setenv("TZ", c.Zone, 1);
    tzset();
    EXPECT_DOUBLE_EQ(LocalTimeZoneOffset(), c.Hours / 24.0) << c.Zone;
    EXPECT_DOUBLE_EQ(UnixTimeToLocal(0), 25569.0 + c.Hours / 24.0) << c.Zone;
  }
  setenv("TZ", "CST-8", 1);
  tzset();
  EXPECT_EQ(DateTimeText("yyyy-mm-dd hh:nn:ss", UnixTimeToLocal(981173106)), "2001-02-03 12:05:06");
  if (saved != nullptr)
    setenv("TZ", savedZone.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TEST(MyUtils, DateTimeTextRoundsToTheNearestSecond) {
  EXPECT_EQ(DateTimeText("yyyy-mm-dd hh:nn:ss", 25569.0 + 86399.6 / 86400.0), "1970-01-02 00:00:00");
  EXPECT_EQ(DateTimeText("hh:nn:ss", 0.5), "12:00:00");
  EXPECT_EQ(DateTimeText("dd.mm.yyyy", 0.0), "30.12.1899");
  EXPECT_EQ(DateTimeText("yyyy-mm-dd", 36585.0), "2000-02-29");
}

TEST(MyUtils, GetExePathIsTheProgramsFolder) {
  std::string path = GetExePath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.back(), '/');
  EXPECT_TRUE(std::filesystem::exists(path + "engine_tests")) << path;
}

// A folder that holds the file is used before the system search.
TEST(MyUtils, LoadLibraryFromFolderHoldingTheFileTakesThatFile) {
  std::string error;
  platform::ModuleHandle handle = LoadLibraryFrom(TEST_PLUGIN_DIR, "fake_swresample.so", error);
  ASSERT_NE(handle, nullptr) << error;
  void* version = nullptr;
  LoadFunction("fake_swresample.so", handle, "swresample_version", version, false);
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(reinterpret_cast<unsigned (*)()>(version)() >> 16, 99u);
  platform::CloseLibrary(handle);
  // Without the folder the plain name is not found by the system search.
  EXPECT_EQ(LoadLibraryFrom("", "fake_swresample.so", error), nullptr);
}

// The dependencies a library file names are read from its dynamic section (a position-independent
// program has one too); files that are no such library name none.
TEST(MyUtils, NeededLibrariesOfAFile) {
  std::vector<std::string> needed = platform::NeededLibraries("/proc/self/exe");
  EXPECT_NE(std::find(needed.begin(), needed.end(), "libc.so.6"), needed.end());

  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("needed_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "text.so") << "not a library\n";
  std::filesystem::copy_file("/proc/self/exe", dir / "cut.so");
  std::filesystem::resize_file(dir / "cut.so", 100);  // the header, without its tables
  for (const char* name : {"text.so", "cut.so", "missing.so"})
    EXPECT_TRUE(platform::NeededLibraries((dir / name).string()).empty()) << name;
  std::filesystem::remove_all(dir);
}
