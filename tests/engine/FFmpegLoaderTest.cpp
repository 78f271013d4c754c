// The library loader. Its state is process-wide; ctest runs every case in a process of its own, so each
// case starts with nothing loaded.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Src/FFmpegLoader/CrtApi.h"
#include "Src/FFmpegLoader/FFmpegApi.h"
#include "Src/FFmpegLoader/FFmpegLoader.h"
#include "Src/FFmpegLoader/SdlApi.h"
#include "Src/FFmpegLogger/FFmpegLogger.h"
#include "tests/engine/ConverterTestSupport.h"
#include "tests/support/MediaGenerator.h"
#include "tests/support/TestSupport.h"

using converter_tests::TEventLog;
using converter_tests::TTestConverter;
using testing_support::TempDir;

namespace {

const std::string kFakeSwResample = std::string(TEST_PLUGIN_DIR) + "/fake_swresample.so";

bool StartsWith(const std::string& AText, const std::string& AHead) { return AText.rfind(AHead, 0) == 0; }

// Puts the loader back to plain names and the system search when a case ends.
class LoaderTest : public ::testing::Test {
protected:
  void TearDown() override {
    LibraryLoader().SetLibraryPath("");
    for (int i = 0; i < kLibraryCount; ++i) LibraryLoader().SetLibraryName(static_cast<TLibrary>(i), "");
  }
};

}  // namespace

TEST(FFmpegLoader, LibraryFileNames) {
  struct Case {
    TLibrary Lib;
    const char* Name;
  } cases[] = {
      {avCodec, "libavcodec.so.59"},     {avDevice, "libavdevice.so.59"}, {avFilter, "libavfilter.so.8"},
      {avFormat, "libavformat.so.59"},   {avUtil, "libavutil.so.57"},     {swScale, "libswscale.so.6"},
      {swResample, "libswresample.so.4"}, {myUtil, "libc.so.6"},          {lbSDL, "libSDL-1.2.so.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(LibraryLoader().LibraryFileName(c.Lib), c.Name);
  LibraryLoader().SetLibraryName(avCodec, "/opt/x/libavcodec-custom.so");
  EXPECT_EQ(LibraryLoader().LibraryFileName(avCodec), "/opt/x/libavcodec-custom.so");
  LibraryLoader().SetLibraryName(avCodec, "");
  EXPECT_EQ(LibraryLoader().LibraryFileName(avCodec), "libavcodec.so.59");
}

TEST(FFmpegLoader, SetsAreWhatTheComponentsNeed) {
  struct Case {
    const char* Name;
    TLibraries Set;
    std::vector<TLibrary> Members;
  } cases[] = {
      {"converter", ConverterLibraries, {avCodec, avFilter, avFormat, avUtil, swScale, swResample, myUtil}},
      {"probe", ProbeLibraries, {avCodec, avFormat, avUtil, swScale, myUtil}},
      {"player", PlayerLibraries, {avCodec, avFilter, avFormat, avUtil, swScale, swResample, myUtil, lbSDL}},
  };
  for (const Case& c : cases) {
    std::uint16_t bits = 0;
    for (TLibrary lib : c.Members) bits = static_cast<std::uint16_t>(bits | (1u << lib));
    EXPECT_EQ(c.Set.Bits(), bits) << c.Name;
    EXPECT_FALSE(c.Set.Contains(avDevice)) << c.Name;  // never loaded: it pulls in SDL 2
  }
  // An empty set is a broken precondition, with exactly the assertion text.
  const std::function<void()> emptySetCalls[] = {[] { LibraryLoader().Load(TLibraries{}); },
                                                 [] { (void)LibraryLoader().Loaded(TLibraries{}); },
                                                 [] { LibraryLoader().Unload(TLibraries{}); }};
  for (const auto& call : emptySetCalls) {
    try {
      call();
      ADD_FAILURE() << "no exception for an empty set";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "Assertion failure");
    }
  }
}

// The converter's set binds every listed function; the probe's set then finds everything bound, loads
// nothing new, and still installs the log callback again.
TEST(FFmpegLoader, ProbeSetSharesTheConverterSetAndReinstallsTheLogCallback) {
  EXPECT_FALSE(LibraryLoader().Loaded(ProbeLibraries));
  ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries));
  EXPECT_TRUE(LibraryLoader().Loaded(ProbeLibraries));
  EXPECT_FALSE(LibraryLoader().Loaded(PlayerLibraries));
  EXPECT_NE(ff::avcodec_open2, nullptr);
  EXPECT_NE(ff::avfilter_graph_alloc, nullptr);
  EXPECT_NE(ff::swr_convert, nullptr);
  EXPECT_NE(crt::fopen, nullptr);
  EXPECT_EQ(static_cast<int>(ff::avcodec_version() >> 16), LIBAVCODEC_VERSION_MAJOR);

  std::vector<std::string> lines;
  DefaultLogger()->SetOnLog([&](const void*, std::uint32_t, TLogLevel, const std::string& AMsg) { lines.push_back(AMsg); });
  ff::av_log(nullptr, AV_LOG_ERROR, "first\n");
  ASSERT_EQ(lines, std::vector<std::string>{"first"});

  // Someone replaced the callback; a later request for an overlapping set puts ours back.
  ff::av_log_set_callback(ff::av_log_default_callback);
  ff::av_log_set_level(AV_LOG_QUIET);
  ff::av_log(nullptr, AV_LOG_ERROR, "lost\n");
  void* avcodecBefore = reinterpret_cast<void*>(ff::avcodec_open2);
  EXPECT_TRUE(LibraryLoader().Load(ProbeLibraries));
  EXPECT_EQ(reinterpret_cast<void*>(ff::avcodec_open2), avcodecBefore);
  ff::av_log(nullptr, AV_LOG_ERROR, "second\n");
  EXPECT_EQ(lines, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(ff::av_log_get_level(), LogLevelToAVLevel(DefaultLogger()->LogLevel()));

  // With InstallLogger off the loader leaves the callback alone.
  ff::av_log_set_callback(ff::av_log_default_callback);
  ff::av_log_set_level(AV_LOG_QUIET);
  LibraryLoader().SetInstallLogger(false);
  EXPECT_TRUE(LibraryLoader().Load(avUtil));
  LibraryLoader().SetInstallLogger(true);
  EXPECT_EQ(ff::av_log_get_level(), AV_LOG_QUIET);
  ff::av_log(nullptr, AV_LOG_ERROR, "not ours\n");  // FFmpeg's own callback, quiet
  EXPECT_EQ(lines.size(), 2u);
  DefaultLogger()->SetOnLog(nullptr);
}

TEST(FFmpegLoader, PlayerSetLoadsSdl12) {
  ASSERT_TRUE(testing_support::LoadLibrariesForTest(PlayerLibraries));
  ASSERT_NE(sdl::SDL_Linked_Version, nullptr);
  const SDL_version* version = sdl::SDL_Linked_Version();
  EXPECT_EQ(version->major, 1);
  EXPECT_EQ(version->minor, 2);
  LibraryLoader().Unload(PlayerLibraries);
  EXPECT_FALSE(LibraryLoader().Loaded(lbSDL));
  EXPECT_EQ(sdl::SDL_Init, nullptr);
  EXPECT_EQ(ff::avcodec_open2, nullptr);
  // Unloaded libraries load again.
  EXPECT_TRUE(LibraryLoader().Load(PlayerLibraries)) << LibraryLoader().LastErrMsg();
}

// A request whose last member (SDL, for the player) cannot be loaded fails with a message naming the
// SDL file in the library folder, unloads what it loaded itself, and leaves alone what another
// component loaded before.
TEST_F(LoaderTest, FailedPlayerRequestUnloadsOnlyWhatItLoaded) {
  struct Case {
    const char* Name;
    const char* SdlFileName;  // name the loader looks for
    bool PutJunkInFolder;     // a file of that name in the folder that is no library
  } cases[] = {
      {"not a library", "libSDL-1.2.so.0", true},
      {"missing everywhere", "libSDL-1.2-missing.so.0", false},
  };
  ASSERT_TRUE(testing_support::LoadLibrariesForTest(ProbeLibraries));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir dir("loader");
    if (c.PutJunkInFolder) std::ofstream(dir.File(c.SdlFileName)) << "not a library";
    LibraryLoader().SetLibraryPath(dir.Path().string());
    LibraryLoader().SetLibraryName(lbSDL, c.SdlFileName);

    EXPECT_FALSE(LibraryLoader().Load(PlayerLibraries));
    std::string message = LibraryLoader().LastErrMsg();
    EXPECT_TRUE(StartsWith(message, "Load library " + dir.File(c.SdlFileName) + " error: ")) << message;
    EXPECT_GT(message.size(), ("Load library " + dir.File(c.SdlFileName) + " error: ").size()) << message;

    // The probe's libraries were loaded before this request: still bound.
    EXPECT_TRUE(LibraryLoader().Loaded(ProbeLibraries));
    EXPECT_NE(ff::avformat_open_input, nullptr);
    EXPECT_NE(ff::avcodec_open2, nullptr);
    // This request loaded avfilter and swresample: gone again, with their bindings.
    EXPECT_FALSE(LibraryLoader().Loaded(avFilter));
    EXPECT_FALSE(LibraryLoader().Loaded(swResample));
    EXPECT_FALSE(LibraryLoader().Loaded(lbSDL));
    EXPECT_EQ(ff::avfilter_graph_alloc, nullptr);
    EXPECT_EQ(ff::swr_alloc, nullptr);
  }
  // The libraries stay usable: a codec context still opens and closes.
  AVCodecContext* context = ff::avcodec_alloc_context3(nullptr);
  EXPECT_NE(context, nullptr);
  ff::avcodec_free_context(&context);
}

// A library whose major version is not the one the engine was built for is refused after binding, its
// bindings are cleared and it is unloaded; the set request fails and unloads what it loaded.
TEST_F(LoaderTest, LibraryOfAnotherMajorVersionIsRefused) {
  LibraryLoader().SetLibraryName(swResample, kFakeSwResample);
  EXPECT_FALSE(LibraryLoader().Load(swResample));
  std::string message = LibraryLoader().LastErrMsg();
  EXPECT_TRUE(StartsWith(message, "Load library ")) << message;
  EXPECT_NE(message.find("fake_swresample.so"), std::string::npos) << message;
  EXPECT_NE(message.find("99"), std::string::npos) << message;
  EXPECT_FALSE(LibraryLoader().Loaded(swResample));
  EXPECT_EQ(ff::swresample_version, nullptr);
  EXPECT_EQ(ff::swr_alloc, nullptr);

  // Inside a set request (nothing loaded before it): everything the request loaded is unloaded.
  EXPECT_FALSE(LibraryLoader().Load(ConverterLibraries));
  EXPECT_TRUE(StartsWith(LibraryLoader().LastErrMsg(), "Load library ")) << LibraryLoader().LastErrMsg();
  for (TLibrary lib : {avCodec, avFilter, avFormat, avUtil, swScale, swResample})
    EXPECT_FALSE(LibraryLoader().Loaded(lib)) << lib;
  EXPECT_EQ(ff::avcodec_open2, nullptr);

  // The stand-in is also found by plain name in the library folder.
  LibraryLoader().SetLibraryPath(TEST_PLUGIN_DIR);
  LibraryLoader().SetLibraryName(swResample, "fake_swresample.so");
  EXPECT_FALSE(LibraryLoader().Load(swResample));
  message = LibraryLoader().LastErrMsg();
  EXPECT_TRUE(StartsWith(message, "Load library ")) << message;
  EXPECT_NE(message.find("major version 99"), std::string::npos) << message;

  // Back to the real library: the row was fully reset, so it loads and binds.
  LibraryLoader().SetLibraryPath("");
  LibraryLoader().SetLibraryName(swResample, "");
  EXPECT_TRUE(LibraryLoader().Load(ConverterLibraries)) << LibraryLoader().LastErrMsg();
  EXPECT_EQ(static_cast<int>(ff::swresample_version() >> 16), LIBSWRESAMPLE_VERSION_MAJOR);
  // Later successes keep the last failure's text.
  EXPECT_NE(LibraryLoader().LastErrMsg().find("major version 99"), std::string::npos);
}

TEST_F(LoaderTest, MissingLibraryAndMissingExport) {
  // A missing library by name.
  LibraryLoader().SetLibraryName(avDevice, "libno-such-library.so.1");
  EXPECT_FALSE(LibraryLoader().Load(avDevice));
  EXPECT_TRUE(StartsWith(LibraryLoader().LastErrMsg(), "Load library libno-such-library.so.1 error: "))
      << LibraryLoader().LastErrMsg();
  EXPECT_FALSE(LibraryLoader().Loaded(avDevice));

  // SDL's table bound against libc: the first SDL export is missing there; the library whose bind
  // failed is not loaded and its bindings are cleared.
  LibraryLoader().SetLibraryName(lbSDL, "libc.so.6");
  EXPECT_FALSE(LibraryLoader().Load(lbSDL));
  EXPECT_TRUE(StartsWith(LibraryLoader().LastErrMsg(), "Load function SDL_Init@libc.so.6 error: "))
      << LibraryLoader().LastErrMsg();
  EXPECT_FALSE(LibraryLoader().Loaded(lbSDL));
  EXPECT_EQ(sdl::SDL_Init, nullptr);
  // Its handle was dropped too: with the real name the row loads the real SDL, not libc again.
  LibraryLoader().SetLibraryName(lbSDL, "");
  EXPECT_TRUE(LibraryLoader().Load(lbSDL)) << LibraryLoader().LastErrMsg();
  EXPECT_TRUE(LibraryLoader().Loaded(lbSDL));
}

// Without a library folder, and with a folder that lacks the files, libraries come from the system's
// search.
TEST_F(LoaderTest, SystemSearchWithoutOrBesideTheLibraryFolder) {
  EXPECT_EQ(LibraryLoader().LibraryPath(), "");
  EXPECT_TRUE(LibraryLoader().Load(ProbeLibraries)) << LibraryLoader().LastErrMsg();
  LibraryLoader().Unload(ProbeLibraries);
  EXPECT_FALSE(LibraryLoader().Loaded(ProbeLibraries));

  TempDir empty("libav");
  LibraryLoader().SetLibraryPath(empty.Path().string());
  EXPECT_EQ(LibraryLoader().LibraryPath(), empty.Path().string());
  EXPECT_TRUE(LibraryLoader().Load(ProbeLibraries)) << LibraryLoader().LastErrMsg();
  EXPECT_EQ(LibraryLoader().LastErrMsg(), "");
}

// ---- the library folder ------------------------------------------------------------------------------

namespace {

// The FFmpeg libraries of the converter's set and the one they need beside them (libavfilter's
// libpostproc), in no particular order.
const char* const kFolderLibraries[] = {"libavcodec.so.59", "libavformat.so.59",  "libavfilter.so.8", "libavutil.so.57",
                                        "libswscale.so.6",  "libswresample.so.4", "libpostproc.so.56"};

// The system's file of the library AName, or "" when none of the usual folders holds it.
std::string SystemLibraryFile(const std::string& AName) {
  for (const char* folder : {"/usr/lib/x86_64-linux-gnu", "/lib/x86_64-linux-gnu", "/usr/lib64", "/lib64", "/usr/lib",
                             "/lib", "/usr/local/lib"}) {
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::path(folder) / AName;
    if (std::filesystem::exists(path, ec)) return path.string();
  }
  return "";
}

// The files mapped into this process whose name starts with AStem ("libavutil.so."), each once.
std::set<std::string> MappedFiles(const std::string& AStem) {
  std::set<std::string> result;
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    const std::size_t slash = line.find('/');
    if (slash == std::string::npos) continue;
    const std::string path = line.substr(slash);
    if (std::filesystem::path(path).filename().string().rfind(AStem, 0) == 0) result.insert(path);
  }
  return result;
}

// In a process of its own: the converter component loads its libraries from AFolder; then each library
// is mapped once, from the folder, and FFmpeg's own messages (a demuxer's complaint, a muxer's reason
// for refusing a header) reach OnLog. Exits 0, or 1 after writing what went wrong to stderr.
[[noreturn]] void LoadFromFolderAndConvert(const std::string& AFolder, const std::string& AWork) {
  std::string problems;
  TTestConverter converter;
  converter.ConfigureTask = [](converter_tests::TTestTask& ATask) { ATask.Polling = false; };
  if (!converter.LoadAVLib(AFolder)) {
    std::fprintf(stderr, "LoadAVLib: %s\n", converter.LastErrMsg().c_str());
    testing_support::ExitRemovingTempDirs(1);
  }
  for (const char* name : kFolderLibraries) {
    const std::string stem = std::string(name).substr(0, std::string(name).find(".so.") + 4);
    const std::set<std::string> files = MappedFiles(stem);
    if (files.size() != 1 || std::filesystem::path(*files.begin()).parent_path() != std::filesystem::path(AFolder))
      for (const std::string& file : files) problems += std::string(name) + " mapped from " + file + "\n";
  }

  std::mutex lock;
  std::vector<std::string> lines;
  DefaultLogger()->SetTriggerEventInMainThread(false);
  DefaultLogger()->SetOnLog([&](const void*, std::uint32_t, TLogLevel, const std::string& AMsg) {
    std::lock_guard<std::mutex> guard(lock);
    lines.push_back(AMsg);
  });
  auto logged = [&](const std::string& AText) {
    std::lock_guard<std::mutex> guard(lock);
    for (const std::string& line : lines)
      if (line.find(AText) != std::string::npos) return true;
    return false;
  };

  // An MP4 cut before its index: the demuxer says so.
  const std::string clip = AWork + "/in.mp4";
  std::string error;
  if (!testing_support::MakeClip(clip, testing_support::Mp4Clip(), &error)) problems += "MakeClip: " + error + "\n";
  const std::string cut = AWork + "/cut.mp4";
  std::filesystem::copy_file(clip, cut);
  std::filesystem::resize_file(cut, 2048);
  if (converter.AddTask(cut) >= 0) problems += "the cut file was taken\n";
  if (!logged("moov atom not found")) problems += "no \"moov atom not found\" in OnLog\n";

  // WMV2 video into MP4: the muxer refuses the header and says why.
  const std::string reason = "codec not currently supported in container";
  const int index = converter.AddTask(clip);
  TOutputOptions options;
  options.VideoCodec = "wmv2";
  options.AudioCodec = "aac";
  if (index < 0 || !converter.SetOutputFile(index, AWork + "/out.mp4", &options)) {
    problems += "task: " + converter.LastErrMsg() + "\n";
  } else {
    TEventLog log;
    log.Attach(converter);
    converter.Start(1);
    testing_support::ServeMainThreadUntil([&] { return log.FinalSeen(); }, 60000);
    const std::vector<TTerminateInfo> ends = log.Terminates();
    if (ends.empty() || ends[0].ExceptionMsg.find(reason) == std::string::npos)
      problems += "terminate message without the muxer's reason: " + (ends.empty() ? "" : ends[0].ExceptionMsg) + "\n";
    if (!logged(reason)) problems += "no muxer reason in OnLog\n";
  }
  DefaultLogger()->SetOnLog(nullptr);
  std::fputs(problems.c_str(), stderr);
  testing_support::ExitRemovingTempDirs(problems.empty() ? 0 : 1);
}

}  // namespace

// Libraries in the library folder (copies of the system's): each is mapped once, from the folder, also
// those that only other libraries need, and FFmpeg's messages go to the logger. The loading happens in
// a child process of its own, so that the libraries the other tests of this process use stay apart.
TEST(FFmpegLoaderFolder, EveryLibraryComesFromTheFolderOnce) {
  testing_support::TempDir dir("libav_folder");
  const std::string folder = dir.File("LibAV");
  const std::string work = dir.File("work");
  std::filesystem::create_directories(folder);
  std::filesystem::create_directories(work);
  for (const char* name : kFolderLibraries) {
    const std::string file = SystemLibraryFile(name);
    if (file.empty()) GTEST_SKIP() << "no system copy of " << name;
    std::filesystem::copy_file(file, std::filesystem::path(folder) / name);  // the file behind the link
  }
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: nothing loaded yet
  EXPECT_EXIT(LoadFromFolderAndConvert(folder, work), ::testing::ExitedWithCode(0), "");
}

// The floating-point environment FFmpeg's code runs in (the loader sets nothing): in a conversion
// thread every exception is masked and rounding goes to the nearest value, on SSE and, on x86, on the
// x87 unit with its full 64-bit precision.
TEST(FFmpegLoader, ConversionThreadsRunWithFloatingPointExceptionsMasked) {
  ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries));
  testing_support::TempDir dir("fp_environment");
  const std::string input = testing_support::MakeClipOrFail(dir, "in.avi", testing_support::AviPcmClip());
  ASSERT_FALSE(input.empty());
  TEventLog log;
  TTestConverter converter;
  converter.ConfigureTask = [](converter_tests::TTestTask& ATask) { ATask.Polling = false; };
  converter.SetTriggerEventInMainThread(false);
  log.Attach(converter);
  std::mutex lock;
  std::vector<std::string> seen;  // what a progress handler found in the conversion thread
  log.AfterProgress = [&](const TProgressInfo&) {
    std::string state = "enabled=" + std::to_string(fegetexcept()) + " round=" + std::to_string(fegetround());
#if defined(__x86_64__) || defined(__i386__)
    std::uint16_t control = 0;
    std::uint32_t mxcsr = 0;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    __asm__ volatile("stmxcsr %0" : "=m"(mxcsr));
    state += " x87=" + std::to_string(control & 0x0F3F) + " sse=" + std::to_string(mxcsr & 0xFF80);
#endif
    std::lock_guard<std::mutex> guard(lock);
    seen.push_back(state);
  };
  const int index = converter.AddTask(input);
  ASSERT_GE(index, 0) << converter.LastErrMsg();
  ASSERT_TRUE(converter.SetOutputFile(index, dir.File("out.mp4")));
  converter.Start(1);
  ASSERT_TRUE(testing_support::ServeMainThreadUntil([&] { return log.FinalSeen(); }, 60000));
  ASSERT_FALSE(seen.empty());
  std::string expected = "enabled=0 round=" + std::to_string(FE_TONEAREST);
#if defined(__x86_64__) || defined(__i386__)
  expected += " x87=" + std::to_string(0x033F) + " sse=" + std::to_string(0x1F80);  // masks, precision, rounding
#endif
  for (const std::string& state : seen) EXPECT_EQ(state, expected);
}
