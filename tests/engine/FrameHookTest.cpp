/*
 * Tests the frame hook unit from the text of a hook command to the release of its entries. Words
 * split from that text go to FrameHookAdd, which loads the named library and links a new entry
 * into a chain; FrameHookProcess then runs a picture through the chain, and FrameHookRelease
 * empties it. What happened inside a test library is read in two ways: from the state behind an
 * entry's ctx, and from counters looked up in the library already loaded. Those counters and the
 * default logger are shared by the whole process, so counters are compared with an earlier
 * reading.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Src/FFmpegLoader/FFmpegApi.h"
#include "Src/FFmpegLogger/FFmpegLogger.h"
#include "Src/FrameHook/FrameHook.h"
#include "tests/plugins/FrameHookTestState.h"
#include "tests/support/TestSupport.h"

namespace {

std::string Plugin(const char* AName) { return std::string(TEST_PLUGIN_DIR) + "/" + AName + ".so"; }

// Collects the logger's lines (delivered on the logging thread) while it lives.
class LogCapture {
public:
  // Captures must not overlap: the destructor clears the handler and does not put back an earlier
  // one.
  LogCapture() {
    DefaultLogger()->SetTriggerEventInMainThread(false);
    DefaultLogger()->SetOnLog([this](const void*, std::uint32_t, TLogLevel ALevel, const std::string& AText) {
      std::lock_guard<std::mutex> lock(FLock);
      FLines.push_back({ALevel, AText});
    });
  }
  // The handler holds this object's address, so it is detached before FLock and FLines are
  // destroyed.
  ~LogCapture() {
    DefaultLogger()->SetOnLog(nullptr);
    DefaultLogger()->SetTriggerEventInMainThread(true);
  }
  bool Has(TLogLevel ALevel, const std::string& AText) {
    std::lock_guard<std::mutex> lock(FLock);
    for (const auto& line : FLines)
      if (line.first == ALevel && line.second.find(AText) != std::string::npos) return true;
    return false;
  }

private:
  std::mutex FLock;
  std::vector<std::pair<TLogLevel, std::string>> FLines;
};

// A calling entry point of a test library that the hook unit loaded.
template <typename Fn>
Fn PluginFunction(const std::string& ALibrary, const char* AName) {
  // RTLD_NOLOAD yields a handle only if the library is already in the process, so this lookup
  // cannot itself load what the hook unit failed to load.
  void* handle = dlopen(ALibrary.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return nullptr;
  Fn fn = reinterpret_cast<Fn>(dlsym(handle, AName));
  // Gives back only the reference taken above; the returned pointer stays valid as long as the
  // library remains loaded.
  dlclose(handle);
  return fn;
}

// Fits only entries of frame_hook_test; an entry of the process-only library has a null ctx.
FrameHookTestState* State(PFrameHookEntry AEntry) { return static_cast<FrameHookTestState*>(AEntry->ctx); }

}  // namespace

// One bar anywhere makes bars the only separators, so paths and arguments may then hold blanks.
// Empty words are dropped in both modes.
TEST(FrameHook, SplitsWordsAtBarsOrBlanks) {
  struct Case {
    std::string Text;
    std::vector<std::string> Words;
  } cases[] = {
      {"hook.so 5 x", {"hook.so", "5", "x"}},
      {"/my hooks/hook.so|a b|c", {"/my hooks/hook.so", "a b", "c"}},
      {"  hook.so   a  ", {"hook.so", "a"}},
      {"hook.so||a|", {"hook.so", "a"}},
      {"hook.so\ta", {"hook.so\ta"}},  // only blanks separate
      {"", {}},
      {"|", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitFrameHookWords(c.Text), c.Words) << c.Text;

  // The text holds 70 words, hook.so and w1 to w69. The first 63 are kept, so the last one, at
  // index 62, is w62.
  std::string many = "hook.so";
  for (int i = 1; i < 70; ++i) many += " w" + std::to_string(i);
  std::vector<std::string> words = SplitFrameHookWords(many);
  ASSERT_EQ(words.size(), 63u);
  EXPECT_EQ(words.back(), "w62");
}

TEST(FrameHook, ConfiguresProcessesInOrderAndReleases) {
  ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries));
  const std::string library = Plugin("frame_hook_test");
  char cwdBefore[1024];
  ASSERT_NE(getcwd(cwdBefore, sizeof cwdBefore), nullptr);

  PFrameHookEntry chain = nullptr;
  ASSERT_EQ(FrameHookAdd(chain, SplitFrameHookWords(library + " 5 x")), 0);
  // The second add goes to the tail: the head keeps the three words of the first add.
  ASSERT_EQ(FrameHookAdd(chain, SplitFrameHookWords(library + "|7")), 0);
  ASSERT_NE(chain, nullptr);
  ASSERT_NE(chain->next, nullptr);
  EXPECT_EQ(chain->next->next, nullptr);

  FrameHookTestState* first = State(chain);
  FrameHookTestState* second = State(chain->next);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);  // one library, two separately configured entries
  EXPECT_EQ(first->argc, 3);
  EXPECT_EQ(first->high, 63);
  EXPECT_TRUE(first->argv_terminated);
  EXPECT_EQ(std::string(first->words[0]), library);
  EXPECT_EQ(std::string(first->words[1]), "5");
  EXPECT_EQ(std::string(first->words[2]), "x");
  EXPECT_EQ(second->argc, 2);
  // The current folder is the caller's, before, during and after configuring.
  EXPECT_EQ(std::string(first->cwd), cwdBefore);
  char cwdAfter[1024];
  ASSERT_NE(getcwd(cwdAfter, sizeof cwdAfter), nullptr);
  EXPECT_STREQ(cwdAfter, cwdBefore);

  // A 3x2 picture with a padded stride: only the visible bytes change, by 5 + 7.
  std::vector<std::uint8_t> plane(8 * 2, 100);
  TFrameHookPicture picture{{plane.data(), nullptr, nullptr, nullptr}, {8, 0, 0, 0}};
  FrameHookProcess(chain, &picture, AV_PIX_FMT_GRAY8, 3, 2, 40000);
  EXPECT_EQ(plane[0], 112);
  EXPECT_EQ(plane[2], 112);
  // With a width of 3 and a stride of 8, bytes 3 to 7 of each row are padding, so byte 3 keeps its
  // 100. Byte 10 is the last visible one of the second row.
  EXPECT_EQ(plane[3], 100);
  EXPECT_EQ(plane[8 + 2], 112);
  EXPECT_EQ(first->processed, 1);
  // The sum 112 would be the same in either order, so the call numbers are what shows that the
  // chain runs from head to tail.
  EXPECT_LT(first->last_call, second->last_call);
  EXPECT_EQ(second->last_pts, 40000);
  EXPECT_EQ(second->last_width, 3);
  EXPECT_EQ(second->last_height, 2);
  EXPECT_EQ(second->last_pix_fmt, AV_PIX_FMT_GRAY8);

  // Looked up before the release; the count lives in the library and not in an entry, so it can
  // still be read once the chain is gone.
  auto releaseCount = PluginFunction<int (*)()>(library, "TestHookReleaseCount");
  ASSERT_NE(releaseCount, nullptr);
  int releasedBefore = releaseCount();
  FrameHookRelease(chain);
  EXPECT_EQ(chain, nullptr);
  EXPECT_EQ(releaseCount(), releasedBefore + 2);
  FrameHookRelease(chain);  // an empty chain: nothing
}

TEST(FrameHook, RefusedLibrariesAddNothing) {
  ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries));
  LogCapture log;
  const std::string noProcess = Plugin("frame_hook_no_process");
  const std::string processOnly = Plugin("frame_hook_process_only");
  const std::string configured = Plugin("frame_hook_test");
  struct Case {
    std::vector<std::string> Words;
    int Result;
    std::string Logged;
  } cases[] = {
      {{}, kFrameHookBadLibrary, ""},
      {{"/no/such/folder/hook.so"}, kFrameHookLoadFailed, "/no/such/folder/hook.so"},
      {{"frame_hook_test.so"}, kFrameHookLoadFailed, "frame_hook_test.so"},  // plain names: not the cwd
      {{noProcess}, kFrameHookBadLibrary, "Failed to find Process entrypoint in " + noProcess},
      {{processOnly, "arg"}, kFrameHookBadLibrary, "Failed to find Configure entrypoint in " + processOnly},
      {{configured, "fail"}, kFrameHookConfigureFailed, "Failed to Configure " + configured},
  };
  for (const Case& c : cases) {
    // A fresh chain for each case, so that a null afterwards speaks for this add alone.
    PFrameHookEntry chain = nullptr;
    EXPECT_EQ(FrameHookAdd(chain, c.Words), c.Result) << testing::PrintToString(c.Words);
    EXPECT_EQ(chain, nullptr);
    // An empty text would be found in any error line, so a case without an expected message skips
    // the search.
    if (!c.Logged.empty()) {
      EXPECT_TRUE(log.Has(llError, c.Logged)) << c.Logged;
    }
  }
  // The library without Process stayed loaded.
  void* handle = dlopen(noProcess.c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(handle, nullptr);
  if (handle != nullptr) dlclose(handle);
}

// Without Configure a library is accepted only when no arguments follow its name: the same library
// with "arg" is refused in RefusedLibrariesAddNothing.
TEST(FrameHook, LibraryWithoutConfigureAndRelativePath) {
  ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries));
  const std::string processOnly = Plugin("frame_hook_process_only");
  std::string relative = std::filesystem::relative(processOnly).string();
  // A name without a slash is not looked for in the current folder, so the relative path must
  // contain one for this test to mean anything.
  ASSERT_NE(relative.find('/'), std::string::npos);
  EXPECT_EQ(ResolveFrameHookLibrary(relative),
            std::filesystem::weakly_canonical(processOnly).lexically_normal().string());

  PFrameHookEntry chain = nullptr;
  const char* argv[] = {relative.c_str()};
  ASSERT_EQ(FrameHookAdd(chain, 1, argv), 0);
  ASSERT_NE(chain, nullptr);
  EXPECT_EQ(chain->ctx, nullptr);
  EXPECT_EQ(chain->Configure, nullptr);
  EXPECT_EQ(chain->Release, nullptr);
  // Found by its absolute path although the add was given the relative one: both name the same
  // loaded library.
  auto frames = PluginFunction<int (*)()>(processOnly, "TestHookFrames");
  ASSERT_NE(frames, nullptr);
  int before = frames();
  std::uint8_t pixel = 0;
  TFrameHookPicture picture{{&pixel, nullptr, nullptr, nullptr}, {1, 0, 0, 0}};
  FrameHookProcess(chain, &picture, AV_PIX_FMT_GRAY8, 1, 1, 0);
  EXPECT_EQ(frames(), before + 1);
  FrameHookRelease(chain);
  EXPECT_EQ(chain, nullptr);
}

// Several transcoders configure hooks at once: each gets its own entries, the library loads once.
TEST(FrameHook, ConcurrentAddsShareTheLibrary) {
  ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries));
  const std::string library = Plugin("frame_hook_test");
  // Sized before the threads start, so each thread writes only its own element and needs no lock.
  std::vector<PFrameHookEntry> chains(4, nullptr);
  // Starts at a value other than 0, so a result that was never stored cannot pass for success.
  std::vector<int> results(4, -100);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      // The loop variable t is captured by value, as it changes while the threads run.
      results[t] = FrameHookAdd(chains[t], {library, std::to_string(t + 1)});
    });
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) {
    EXPECT_EQ(results[t], 0);
    ASSERT_NE(chains[t], nullptr);
    // Thread 0 passes "1", thread 1 passes "2" and so on; a matching value shows that no entry
    // took the arguments of another thread.
    EXPECT_EQ(State(chains[t])->add, t + 1);
    FrameHookRelease(chains[t]);
  }
}
