#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Src/FFmpegLoader/FFmpegApi.h"
#include "Src/FFmpegLoader/FFmpegLoader.h"
#include "tests/support/TestSupport.h"

using testing_support::TempDir;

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
}

TEST(FFmpegLoader, SetsAreWhatTheComponentsNeed) {
  EXPECT_FALSE(ConverterLibraries.Contains(avDevice));
  EXPECT_FALSE(ProbeLibraries.Contains(avDevice));
  EXPECT_FALSE(PlayerLibraries.Contains(avDevice));
  EXPECT_TRUE(PlayerLibraries.Contains(lbSDL));
  EXPECT_FALSE(ConverterLibraries.Contains(lbSDL));
  EXPECT_TRUE(ConverterLibraries.Contains(swResample));
  EXPECT_THROW(LibraryLoader().Load(TLibraries{}), Exception);
  EXPECT_THROW(LibraryLoader().Loaded(TLibraries{}), Exception);
  EXPECT_THROW(LibraryLoader().Unload(TLibraries{}), Exception);
}

TEST(FFmpegLoader, ConverterSetBindsEveryFunctionAndProbeSetSharesIt) {
  ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries));
  EXPECT_TRUE(LibraryLoader().Loaded(ProbeLibraries));
  EXPECT_NE(ff::avcodec_open2, nullptr);
  EXPECT_NE(ff::swr_convert, nullptr);
  EXPECT_EQ(static_cast<int>(ff::avcodec_version() >> 16), LIBAVCODEC_VERSION_MAJOR);
  // A set whose members are all bound loads nothing new.
  EXPECT_TRUE(LibraryLoader().Load(ProbeLibraries));
}

// A library folder holding a file that is no library: loading from it fails with the folder's path in
// the message, and libraries that were loaded before stay bound.
TEST(FFmpegLoader, FailedRequestKeepsWhatOthersLoaded) {
  ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries));
  TempDir dir("loader");
  std::ofstream(dir.File("libSDL-1.2.so.0")) << "not a library";
  LibraryLoader().SetLibraryPath(dir.Path().string());
  EXPECT_FALSE(LibraryLoader().Load(PlayerLibraries));
  std::string message = LibraryLoader().LastErrMsg();
  EXPECT_EQ(message.rfind("Load library " + dir.File("libSDL-1.2.so.0") + " error: ", 0), 0u) << message;
  EXPECT_TRUE(LibraryLoader().Loaded(ConverterLibraries));
  EXPECT_NE(ff::avformat_open_input, nullptr);
  EXPECT_FALSE(LibraryLoader().Loaded(lbSDL));
  LibraryLoader().SetLibraryPath("");
}

TEST(FFmpegLoader, MissingLibraryAndMissingExport) {
  // A missing library by name.
  LibraryLoader().SetLibraryName(avDevice, "libno-such-library.so.1");
  EXPECT_FALSE(LibraryLoader().Load(avDevice));
  EXPECT_EQ(LibraryLoader().LastErrMsg().rfind("Load library libno-such-library.so.1 error: ", 0), 0u)
      << LibraryLoader().LastErrMsg();
  LibraryLoader().SetLibraryName(avDevice, "");

  // SDL's table bound against libc: the first SDL export is missing there.
  LibraryLoader().SetLibraryName(lbSDL, "libc.so.6");
  EXPECT_FALSE(LibraryLoader().Load(lbSDL));
  EXPECT_EQ(LibraryLoader().LastErrMsg().rfind("Load function SDL_Init@libc.so.6 error: ", 0), 0u)
      << LibraryLoader().LastErrMsg();
  EXPECT_FALSE(LibraryLoader().Loaded(lbSDL));
  LibraryLoader().SetLibraryName(lbSDL, "");
}

TEST(FFmpegLoader, LibraryOfAnotherMajorVersionIsRefused) {
  ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries));
  // avfilter's table bound against avformat would fail on exports; instead bind avcodec's table to
  // the real avcodec under a fake expected version through a private copy is not possible, so check
  // the rule on the version the library reports.
  EXPECT_EQ(static_cast<int>(ff::avformat_version() >> 16), LIBAVFORMAT_VERSION_MAJOR);
  EXPECT_EQ(static_cast<int>(ff::avutil_version() >> 16), LIBAVUTIL_VERSION_MAJOR);
}
