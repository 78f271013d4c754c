// Run control of the transcoder against a loop that only polls the stop and pause flags.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "Src/FFmpeg/FFmpeg.h"
#include "Src/FFmpegLoader/FFmpegApi.h"
#include "platform/MainThread.h"
#include "tests/support/PollingFFmpeg.h"
#include "tests/support/TestSupport.h"

using testing_support::ServeMainThreadUntil;
using testing_support::TPollingFFmpeg;

namespace {

// Counts terminate notifications and remembers the thread of the last one.
struct TerminateLog {
  std::atomic<int> Count{0};
  std::atomic<std::uint32_t> ThreadId{0};
  void Attach(TCustomFFmpeg& AFFmpeg) {
    AFFmpeg.SetOnTerminate([this](TCustomFFmpeg*) {
      ThreadId = platform::CurrentThreadId();
      ++Count;
    });
  }
};

class FFmpegRunControl : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries)); }
};

}  // namespace

TEST(FFmpegCreate, CapacityMustLieBetween1And512) {
  for (int bad : {0, -1, 513}) {
    try {
      TCustomFFmpeg ffmpeg(bad);
      ADD_FAILURE() << bad << " was accepted";
    } catch (const EAssertionFailed& e) {
      EXPECT_STREQ(e.what(), "Assertion failure");
    }
  }
  TCustomFFmpeg one(1), many(512);
  EXPECT_EQ(one.MaxFiles(), 1);
  EXPECT_EQ(many.MaxFiles(), 512);
  EXPECT_FALSE(many.Converting());
  EXPECT_FALSE(many.Terminated());
  EXPECT_EQ(many.ReportInterval, 500000);
  EXPECT_EQ(many.PreviewInterval, 100000);
}

// A start without files fails at once in the caller's thread with one notification; the output check
// comes before the input check; a second start does nothing.
TEST_F(FFmpegRunControl, StartWithoutFilesTerminatesAtOnce) {
  struct Case {
    int Inputs, Outputs;
    const char* Message;
  } cases[] = {
      {0, 0, "At least one output file must be specified"},
      {1, 0, "At least one output file must be specified"},
      {0, 1, "At least one input file must be specified"},
  };
  for (const Case& c : cases) {
    TerminateLog log;
    TPollingFFmpeg ffmpeg;
    log.Attach(ffmpeg);
    ffmpeg.SetFileCounts(c.Inputs, c.Outputs);
    EXPECT_EQ(ffmpeg.StartConvert(true), nullptr);
    EXPECT_EQ(log.Count, 1);
    EXPECT_EQ(log.ThreadId, platform::CurrentThreadId());
    EXPECT_TRUE(ffmpeg.FatalException());
    EXPECT_EQ(ffmpeg.FatalMessage(), c.Message);
    EXPECT_FALSE(ffmpeg.Finished());
    EXPECT_TRUE(ffmpeg.Terminated());
    EXPECT_EQ(ffmpeg.Iterations, 0);
    EXPECT_EQ(ffmpeg.nb_input_files(), 0);  // cleaned up
    EXPECT_EQ(ffmpeg.StartConvert(false), nullptr);
    EXPECT_EQ(log.Count, 1);
  }
}

TEST_F(FFmpegRunControl, InlineRunEndsWithOneNotificationInTheCallersThread) {
  TerminateLog log;
  TPollingFFmpeg ffmpeg;
  log.Attach(ffmpeg);
  ffmpeg.SetFileCounts(1, 1);
  ffmpeg.MaxIterations = 3;
  EXPECT_EQ(ffmpeg.StartConvert(false), nullptr);
  EXPECT_EQ(ffmpeg.Iterations, 3);
  EXPECT_EQ(ffmpeg.LoopThreadId, platform::CurrentThreadId());
  EXPECT_EQ(log.Count, 1);
  EXPECT_EQ(log.ThreadId, platform::CurrentThreadId());
  EXPECT_TRUE(ffmpeg.Finished());
  EXPECT_FALSE(ffmpeg.FatalException());
  EXPECT_TRUE(ffmpeg.Terminated());
  EXPECT_FALSE(ffmpeg.Converting());
  // Pause and Resume have no effect on an inline run or a finished object.
  ffmpeg.Pause();
  EXPECT_FALSE(ffmpeg.Paused());
  // It runs once per Reset.
  EXPECT_EQ(ffmpeg.StartConvert(false), nullptr);
  EXPECT_EQ(log.Count, 1);
  ffmpeg.Reset();
  EXPECT_FALSE(ffmpeg.Terminated());
  ffmpeg.SetFileCounts(1, 1);
  ffmpeg.Iterations = 0;
  ffmpeg.StartConvert(false);
  EXPECT_EQ(log.Count, 2);
  EXPECT_EQ(ffmpeg.Iterations, 3);
}

TEST_F(FFmpegRunControl, ThreadRunStartsOnlyWhenTheCallerStartsTheThread) {
  TerminateLog log;
  TPollingFFmpeg ffmpeg;
  log.Attach(ffmpeg);
  ffmpeg.SetFileCounts(1, 1);
  ffmpeg.MaxIterations = 5;
  TConvertThread* thread = ffmpeg.StartConvert(true, platform::ThreadPriority::Lower);
  ASSERT_NE(thread, nullptr);
  EXPECT_TRUE(ffmpeg.Converting());
  EXPECT_FALSE(thread->Started());
  EXPECT_EQ(ffmpeg.StartConvert(true), nullptr);  // already converting
  thread->Start();
  ASSERT_TRUE(ServeMainThreadUntil([&] { return log.Count == 1; }));
  EXPECT_NE(log.ThreadId, platform::CurrentThreadId());
  EXPECT_EQ(ffmpeg.LoopThreadId, log.ThreadId.load());
  ffmpeg.Stop(true);  // returns once the run body is over
  EXPECT_TRUE(ffmpeg.Finished());
  EXPECT_FALSE(ffmpeg.Converting());
  EXPECT_EQ(log.Count, 1);
}

// Stop with waiting returns only after the run body ended; the run reports exactly once, as not
// finished. The terminate handler waits for the main thread, which Stop keeps serving.
TEST_F(FFmpegRunControl, StopWaitsWhileServingTheMainThread) {
  std::atomic<int> count{0};
  std::atomic<bool> servedInMain{false};
  TPollingFFmpeg ffmpeg;
  ffmpeg.SetOnTerminate([&](TCustomFFmpeg*) {
    platform::CallInMainThread([&] { servedInMain = platform::IsMainThread(); });
    ++count;
  });
  ffmpeg.SetFileCounts(1, 1);
  ffmpeg.StartConvert(true)->Start();
  ASSERT_TRUE(ServeMainThreadUntil([&] { return ffmpeg.Iterations > 2; }));
  ffmpeg.Stop(true);
  EXPECT_EQ(count, 1);
  EXPECT_TRUE(servedInMain);
  EXPECT_TRUE(ffmpeg.Terminated());
  EXPECT_FALSE(ffmpeg.Finished());
  EXPECT_FALSE(ffmpeg.FatalException());
  ffmpeg.Stop(true);  // nothing left to stop
  EXPECT_EQ(count, 1);
}

// A paused conversion makes no progress, holds no lock (another thread can take the codec lock), and
// goes on after Resume; a stop releases a pause.
TEST_F(FFmpegRunControl, PauseHoldsProgressWithoutHoldingALock) {
  TerminateLog log;
  TPollingFFmpeg ffmpeg;
  log.Attach(ffmpeg);
  ffmpeg.SetFileCounts(1, 1);
  ffmpeg.StartConvert(true)->Start();
  ASSERT_TRUE(ServeMainThreadUntil([&] { return ffmpeg.Iterations > 0; }));
  ffmpeg.Pause();
  EXPECT_TRUE(ffmpeg.Paused());
  ASSERT_TRUE(ServeMainThreadUntil([&] { return ffmpeg.HeldAtPausePoint(); }));
  int held = ffmpeg.Iterations;
  bool locked = false;
  std::thread other([&] {
    locked = AVCodecLock().try_lock();
    if (locked) AVCodecLock().unlock();
  });
  other.join();
  EXPECT_TRUE(locked);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(ffmpeg.Iterations, held);
  ffmpeg.Pause();  // already held: nothing changes
  ffmpeg.Resume();
  EXPECT_FALSE(ffmpeg.Paused());
  ASSERT_TRUE(ServeMainThreadUntil([&] { return ffmpeg.Iterations > held; }));
  ffmpeg.Pause();
  ASSERT_TRUE(ServeMainThreadUntil([&] { return ffmpeg.HeldAtPausePoint(); }));
  ffmpeg.Stop(true);
  EXPECT_EQ(log.Count, 1);
  EXPECT_FALSE(ffmpeg.Finished());
  EXPECT_FALSE(ffmpeg.Paused());
}

TEST_F(FFmpegRunControl, StopBeforeStartAndPauseWhileIdle) {
  TPollingFFmpeg ffmpeg;
  ffmpeg.Pause();
  EXPECT_FALSE(ffmpeg.Paused());
  ffmpeg.Resume();
  ffmpeg.Stop(false);  // only sets the stop flag
  EXPECT_TRUE(ffmpeg.Broken());
  EXPECT_FALSE(ffmpeg.Terminated());
  ffmpeg.SetFileCounts(1, 1);
  ffmpeg.MaxIterations = 2;
  ffmpeg.StartConvert(false);  // clears it
  EXPECT_EQ(ffmpeg.Iterations, 2);
  EXPECT_TRUE(ffmpeg.Finished());
}

// A conversion thread handed out but never started would keep a waiting stop blocked for ever: the
// stop starts it, and it reports once.
TEST_F(FFmpegRunControl, StopStartsAThreadThatWasNeverStarted) {
  TerminateLog log;
  TPollingFFmpeg ffmpeg;
  log.Attach(ffmpeg);
  ffmpeg.SetFileCounts(1, 1);
  TConvertThread* thread = ffmpeg.StartConvert(true);
  ASSERT_NE(thread, nullptr);
  ffmpeg.Stop(true);
  EXPECT_EQ(log.Count, 1);
  EXPECT_FALSE(ffmpeg.Finished());
  EXPECT_EQ(ffmpeg.Iterations, 0);
}

TEST_F(FFmpegRunControl, DestroyStopsAndWaitsForARunningConversion) {
  TerminateLog log;
  {
    TPollingFFmpeg ffmpeg;
    log.Attach(ffmpeg);
    ffmpeg.SetFileCounts(1, 1);
    ffmpeg.StartConvert(true)->Start();
    ffmpeg.Pause();
    ASSERT_TRUE(ServeMainThreadUntil([&] { return ffmpeg.HeldAtPausePoint(); }));
  }
  EXPECT_EQ(log.Count, 1);
}

// A failure of the run is recorded, the remaining steps run and the run reports once; anything thrown,
// not only the engine's own exceptions, is caught.
TEST_F(FFmpegRunControl, FailureInsideTheRunIsCapturedAndReported) {
  struct Case {
    std::function<void()> Throw;
    const char* Message;
  } cases[] = {
      {[] { throw FFmpegException("Broken input"); }, "Broken input"},
      {[] { throw Exception("Plain failure"); }, "Plain failure"},
      {[] { throw std::runtime_error("Library failure"); }, "Library failure"},
      {[] { throw 42; }, "Unknown exception"},
  };
  for (const Case& c : cases) {
    for (bool useThread : {false, true}) {
      TerminateLog log;
      TPollingFFmpeg ffmpeg;
      log.Attach(ffmpeg);
      ffmpeg.SetFileCounts(1, 1);
      ffmpeg.OnLoopStart = c.Throw;
      TConvertThread* thread = ffmpeg.StartConvert(useThread);
      if (thread != nullptr) thread->Start();
      ASSERT_TRUE(ServeMainThreadUntil([&] { return log.Count == 1; }));
      ffmpeg.Stop(true);
      EXPECT_TRUE(ffmpeg.FatalException());
      EXPECT_EQ(ffmpeg.FatalMessage(), c.Message);
      EXPECT_FALSE(ffmpeg.Finished());
      EXPECT_EQ(ffmpeg.nb_output_files(), 0);  // the clean-up still ran
      EXPECT_EQ(log.Count, 1);
    }
  }
}

// A failing terminate handler is recorded like any other failure of the run.
TEST_F(FFmpegRunControl, FailingTerminateHandlerIsCaptured) {
  TPollingFFmpeg ffmpeg;
  ffmpeg.SetOnTerminate([](TCustomFFmpeg*) { throw FFmpegException("Handler failed"); });
  ffmpeg.SetFileCounts(1, 1);
  ffmpeg.MaxIterations = 1;
  ffmpeg.StartConvert(false);
  EXPECT_TRUE(ffmpeg.Terminated());
  EXPECT_TRUE(ffmpeg.Finished());
  EXPECT_EQ(ffmpeg.FatalMessage(), "Handler failed");
}

// StopOrTerminate on an object that never ran gives exactly one notification, from another thread.
TEST_F(FFmpegRunControl, StopOrTerminateOfANeverRunObject) {
  for (bool wait : {true, false}) {
    TerminateLog log;
    TPollingFFmpeg ffmpeg;
    log.Attach(ffmpeg);
    ffmpeg.StopOrTerminate(wait);
    ffmpeg.StopOrTerminate(wait);  // while the first notice may still run: no second one
    ASSERT_TRUE(ServeMainThreadUntil([&] { return log.Count == 1; }));
    EXPECT_NE(log.ThreadId, platform::CurrentThreadId());
    EXPECT_TRUE(ffmpeg.Terminated());
    ffmpeg.StopOrTerminate(true);
    ffmpeg.SetFileCounts(1, 1);
    EXPECT_EQ(ffmpeg.StartConvert(false), nullptr);
    EXPECT_EQ(log.Count, 1);
    EXPECT_EQ(ffmpeg.Iterations, 0);
  }
}

// Destroying the object while its terminate-notice thread still runs waits for that thread; the
// handler, which waits for the main thread, can still finish.
TEST_F(FFmpegRunControl, DestroyWaitsForTheTerminateNoticeThread) {
  std::atomic<bool> handlerDone{false};
  std::atomic<bool> started{false};
  auto* ffmpeg = new TPollingFFmpeg();
  ffmpeg->SetOnTerminate([&](TCustomFFmpeg* ASender) {
    started = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    platform::CallInMainThread([] {});
    EXPECT_TRUE(ASender->Terminated());  // the object is still alive here
    handlerDone = true;
  });
  ffmpeg->StopOrTerminate(false);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return started.load(); }));
  delete ffmpeg;
  EXPECT_TRUE(handlerDone);
}

TEST_F(FFmpegRunControl, StopOrTerminateStopsAConvertingObject) {
  TerminateLog log;
  TPollingFFmpeg ffmpeg;
  log.Attach(ffmpeg);
  ffmpeg.SetFileCounts(1, 1);
  ffmpeg.StartConvert(true)->Start();
  ASSERT_TRUE(ServeMainThreadUntil([&] { return ffmpeg.Iterations > 0; }));
  ffmpeg.StopOrTerminate(true);
  EXPECT_EQ(log.Count, 1);
  EXPECT_FALSE(ffmpeg.Finished());
  EXPECT_TRUE(ffmpeg.Terminated());
}

// 512 transcoders of 512 files each can exist side by side; runs on many of them at once each report once.
TEST_F(FFmpegRunControl, ManyTranscodersRunSideBySide) {
  constexpr int kCount = 16;
  std::vector<std::unique_ptr<TPollingFFmpeg>> list;
  std::atomic<int> count{0};
  for (int i = 0; i < kCount; ++i) {
    list.push_back(std::make_unique<TPollingFFmpeg>(512));
    list.back()->SetOnTerminate([&](TCustomFFmpeg*) { ++count; });
    list.back()->SetFileCounts(512, 512);
    list.back()->MaxIterations = (i % 2 == 0) ? 5 : 0;
    list.back()->StartConvert(true)->Start();
  }
  ASSERT_TRUE(ServeMainThreadUntil([&] { return count == kCount / 2; }));
  for (auto& ffmpeg : list) ffmpeg->Stop(false);
  for (auto& ffmpeg : list) ffmpeg->Stop(true);
  EXPECT_EQ(count, kCount);
}

TEST(FFmpegCodecLists, AddRemoveAndClose) {
  ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries));
  struct Lists : TCustomFFmpeg {
    Lists() : TCustomFFmpeg(1) {}
    using TCustomFFmpeg::AddCodecItem;
    using TCustomFFmpeg::CloseDecoders;
    using TCustomFFmpeg::CloseEncoders;
    using TCustomFFmpeg::RemoveCodecItem;
  };
  TAVInputStream a, b, c;
  PCodecItem list = nullptr;
  Lists::AddCodecItem(list, &a);
  Lists::AddCodecItem(list, &b);
  PCodecItem head = Lists::AddCodecItem(list, &c);
  EXPECT_EQ(list, head);
  EXPECT_EQ(list->st, &c);
  EXPECT_EQ(list->Next->Prev, list);
  Lists::RemoveCodecItem(list, &b);  // the middle
  ASSERT_EQ(list->Next->st, &a);
  EXPECT_EQ(list->Next->Prev, list);
  Lists::RemoveCodecItem(list, &c);  // the head
  EXPECT_EQ(list->st, &a);
  EXPECT_EQ(list->Prev, nullptr);
  Lists::RemoveCodecItem(list, &b);  // absent: nothing
  EXPECT_EQ(list->st, &a);

  // An opened decoder is closed; one that is not in use is left alone.
  const AVCodec* codec = ff::avcodec_find_decoder(AV_CODEC_ID_RAWVIDEO);
  ASSERT_NE(codec, nullptr);
  a.dec_ctx = ff::avcodec_alloc_context3(codec);
  a.dec_ctx->width = 16;
  a.dec_ctx->height = 16;
  a.dec_ctx->pix_fmt = AV_PIX_FMT_YUV420P;
  ASSERT_EQ(ff::avcodec_open2(a.dec_ctx, codec, nullptr), 0);
  a.decoding_needed = 1;
  Lists::AddCodecItem(list, &b);  // b has no context and is not decoding
  Lists::CloseDecoders(list);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(a.dec_ctx->codec, nullptr);
  ff::avcodec_free_context(&a.dec_ctx);
}

// With the converter libraries unloaded, Reset and Cleanup leave everything alone.
TEST(FFmpegReset, DoesNothingWithoutLibraries) {
  if (LibraryLoader().Loaded(ConverterLibraries)) GTEST_SKIP() << "libraries loaded by an earlier test";
  TPollingFFmpeg ffmpeg;
  ffmpeg.SetFileCounts(1, 1);
  ffmpeg.Reset();
  ffmpeg.Cleanup();
  EXPECT_EQ(ffmpeg.nb_input_files(), 1);
  EXPECT_EQ(ffmpeg.nb_output_files(), 1);
}
