// The logger: level mapping, the engine's level rule, the "loglevel" option, FFmpeg's messages through
// the installed callback (line assembly, prefix, filtering, cutting, threads) and the one-logger rule.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Src/FFmpegLoader/FFmpegApi.h"
#include "Src/FFmpegLoader/FFmpegLoader.h"
#include "Src/FFmpegLogger/FFmpegLogger.h"
#include "platform/MainThread.h"
#include "platform/Sync.h"
#include "tests/support/TestSupport.h"

using testing_support::ServeMainThreadUntil;

namespace {

struct LogEvent {
  const void* Sender;
  std::uint32_t ThreadId;
  TLogLevel Level;
  std::string Msg;
  std::uint32_t DeliveredOn;
};

// Collects the events of a logger; the handler may run on any thread.
class LogRecorder {
public:
  TLogEvent Handler() {
    return [this](const void* ASender, std::uint32_t AThreadID, TLogLevel ALevel, const std::string& AMsg) {
      std::lock_guard<std::mutex> lock(FMutex);
      FEvents.push_back({ASender, AThreadID, ALevel, AMsg, platform::CurrentThreadId()});
    };
  }
  std::size_t Count() {
    std::lock_guard<std::mutex> lock(FMutex);
    return FEvents.size();
  }
  // The events so far (after serving what waits for the main thread); forgets them.
  std::vector<LogEvent> Take() {
    platform::ServeMainThreadQueue();
    std::lock_guard<std::mutex> lock(FMutex);
    std::vector<LogEvent> events;
    events.swap(FEvents);
    return events;
  }

private:
  std::mutex FMutex;
  std::vector<LogEvent> FEvents;
};

// The process's logger with the FFmpeg callback installed (avutil loaded) and a recorder on OnLog.
class LoggerTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(testing_support::LoadLibrariesForTest(TLibraries{avCodec, avUtil}));
    FLogger = DefaultLogger();
    FLogger->SetTriggerEventInMainThread(true);
    FLogger->SetLogLevel(llInfo);
    FLogger->SetOnLog(FRecorder.Handler());
  }
  void TearDown() override {
    platform::ServeMainThreadQueue();
    FLogger->SetOnLog(nullptr);
  }

  TFFLogger* FLogger = nullptr;
  LogRecorder FRecorder;
};

// A minimal FFmpeg logging context: a struct whose first member points to its class description.
const char* FakeItemName(void*) { return "fakeitem"; }
const AVClass kFakeClass = {
    .class_name = "fake",
    .item_name = FakeItemName,
    .option = nullptr,
    .version = LIBAVUTIL_VERSION_INT,
};
struct FakeContext {
  const AVClass* Class = &kFakeClass;
};

std::string Prefix(const char* AName, const void* AContext) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "[%s @ %p]", AName, AContext);
  return buffer;
}

}  // namespace

// ---- levels ---------------------------------------------------------------------------------------

TEST(LoggerLevels, MappingBothWays) {
  struct {
    TLogLevel Level;
    int AVLevel;
  } exact[] = {{llQuiet, -8}, {llPanic, 0},    {llFatal, 8},    {llError, 16},
               {llWarning, 24}, {llInfo, 32}, {llVerbose, 40}, {llDebug, 48}};
  for (const auto& c : exact) {
    EXPECT_EQ(LogLevelToAVLevel(c.Level), c.AVLevel) << c.Level;
    EXPECT_EQ(AVLevelToLogLevel(c.AVLevel), c.Level) << c.AVLevel;
  }
  EXPECT_EQ(LogLevelToAVLevel(llQuiet), AV_LOG_QUIET);
  EXPECT_EQ(LogLevelToAVLevel(llDebug), AV_LOG_DEBUG);

  struct {
    int AVLevel;
    TLogLevel Level;
  } between[] = {
      {-1000, llQuiet}, {-9, llQuiet},   {-8, llQuiet},     {-7, llPanic},     {-1, llPanic},
      {7, llPanic},     {15, llFatal},   {17, llError},     {31, llWarning},   {39, llInfo},
      {47, llVerbose},  {56, llDebug},   {1000, llDebug},
  };
  for (const auto& c : between) EXPECT_EQ(AVLevelToLogLevel(c.AVLevel), c.Level) << c.AVLevel;
}

TEST_F(LoggerTest, EngineMessagesFollowTheLevelRule) {
  struct {
    TLogLevel LoggerLevel;
    TLogLevel MessageLevel;
    bool Delivered;
  } cases[] = {
      {llError, llError, true},    {llError, llFatal, true},    {llError, llQuiet, true},
      {llError, llWarning, false}, {llError, llInfo, false},    {llError, llVerbose, true},
      {llError, llDebug, false},   {llInfo, llInfo, true},      {llInfo, llVerbose, true},
      {llInfo, llDebug, false},    {llQuiet, llQuiet, true},    {llQuiet, llPanic, false},
      {llQuiet, llVerbose, false}, {llDebug, llDebug, true},    {llDebug, llVerbose, true},
  };
  for (const auto& c : cases) {
    FLogger->SetLogLevel(c.LoggerLevel);
    FLogger->Log(this, c.MessageLevel, "message");
    // On the main thread the event runs before Log returns.
    std::vector<LogEvent> events = FRecorder.Take();
    ASSERT_EQ(events.size(), c.Delivered ? 1u : 0u) << c.LoggerLevel << " " << c.MessageLevel;
    if (c.Delivered) {
      EXPECT_EQ(events[0].Sender, this);
      EXPECT_EQ(events[0].Level, c.MessageLevel);
      EXPECT_EQ(events[0].Msg, "message");
      EXPECT_EQ(events[0].ThreadId, platform::CurrentThreadId());
    }
  }
  FLogger->SetLogLevel(llInfo);
  FLogger->LogF(this, llInfo, "%s has %d streams", "clip.mp4", 2);
  std::vector<LogEvent> events = FRecorder.Take();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].Msg, "clip.mp4 has 2 streams");

  // Without OnLog nothing is delivered.
  FLogger->SetOnLog(nullptr);
  FLogger->Log(this, llError, "nobody listens");
  EXPECT_EQ(FRecorder.Take().size(), 0u);
}

// The "loglevel" option sets the level and pushes it to FFmpeg; a bad text raises and changes nothing.
TEST_F(LoggerTest, OptLogLevel) {
  struct {
    const char* Arg;
    TLogLevel Level;
  } good[] = {{"WaRnInG", llWarning}, {"quiet", llQuiet}, {"PANIC", llPanic}, {"Fatal", llFatal},
              {"error", llError},     {"info", llInfo},   {"verbose", llVerbose}, {"DEBUG", llDebug},
              {"20", llError},        {"-20", llQuiet},   {"0", llPanic},     {"48", llDebug},
              {"1000", llDebug},      {"-8", llQuiet}};
  for (const auto& c : good) {
    FLogger->SetLogLevel(c.Level == llInfo ? llDebug : llInfo);
    FLogger->OptLogLevel(c.Arg);
    EXPECT_EQ(FLogger->LogLevel(), c.Level) << c.Arg;
    EXPECT_EQ(ff::av_log_get_level(), LogLevelToAVLevel(c.Level)) << c.Arg;
    EXPECT_EQ(AVLogCallbackLevel(), LogLevelToAVLevel(c.Level)) << c.Arg;
  }
  const char* bad[] = {"abc", "", "12abc", "warn", "1.5", "99999999999"};
  for (const char* arg : bad) {
    FLogger->SetLogLevel(llVerbose);
    EXPECT_THROW(FLogger->OptLogLevel(arg), Exception) << arg;
    EXPECT_EQ(FLogger->LogLevel(), llVerbose) << arg;
    EXPECT_EQ(ff::av_log_get_level(), AV_LOG_VERBOSE) << arg;
  }
}

// ---- FFmpeg's messages ----------------------------------------------------------------------------

// Messages of one thread are assembled into lines: a line is delivered when its line feed arrives, at
// the level of the message that brought the line feed; text after the last line feed waits; a message
// above the pushed level is dropped before it is buffered.
TEST_F(LoggerTest, FFmpegMessagesAreDeliveredAsLines) {
  struct Step {
    int AVLevel;
    const char* Text;
    std::vector<std::pair<TLogLevel, std::string>> Events;  // delivered by this step
  };
  struct Case {
    const char* Name;
    std::vector<Step> Steps;
  } cases[] = {
      {"line completed by a later message",
       {{AV_LOG_WARNING, "part one, ", {}}, {AV_LOG_ERROR, "part two\n", {{llError, "part one, part two"}}}}},
      {"two line feeds in one message",
       {{AV_LOG_INFO, "L1\nL2\nrest", {{llInfo, "L1"}, {llInfo, "L2"}}},
        {AV_LOG_WARNING, "!\n", {{llWarning, "rest!"}}}}},
      {"empty line", {{AV_LOG_INFO, "\n", {{llInfo, ""}}}}},
      {"debug dropped before buffering",
       {{AV_LOG_DEBUG, "hidden ", {}}, {AV_LOG_VERBOSE, "hidden too\n", {}}, {AV_LOG_INFO, "shown\n", {{llInfo, "shown"}}}}},
      {"panic and quiet levels",
       {{AV_LOG_PANIC, "panic\n", {{llPanic, "panic"}}}, {AV_LOG_QUIET, "quiet\n", {{llQuiet, "quiet"}}}}},
      {"colour bits above the level byte", {{AV_LOG_ERROR | AV_LOG_C(134), "coloured\n", {{llError, "coloured"}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    for (const Step& step : c.Steps) {
      ff::av_log(nullptr, step.AVLevel, "%s", step.Text);
      std::vector<LogEvent> events = FRecorder.Take();
      ASSERT_EQ(events.size(), step.Events.size()) << step.Text;
      for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].Level, step.Events[i].first);
        EXPECT_EQ(events[i].Msg, step.Events[i].second);
        EXPECT_EQ(events[i].Sender, FLogger);
        EXPECT_EQ(events[i].ThreadId, platform::CurrentThreadId());
      }
    }
  }
  // Raising the level lets debug messages through.
  FLogger->SetLogLevel(llDebug);
  ff::av_log(nullptr, AV_LOG_DEBUG, "debug %d\n", 7);
  std::vector<LogEvent> events = FRecorder.Take();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].Msg, "debug 7");
  EXPECT_EQ(events[0].Level, llDebug);
}

// "[name @ pointer]" goes in front of a line only when the message that starts it has a context.
TEST_F(LoggerTest, ContextPrefixOnlyAtLineStart) {
  FakeContext fake;
  AVCodecContext* codec = ff::avcodec_alloc_context3(ff::avcodec_find_decoder(AV_CODEC_ID_RAWVIDEO));
  ASSERT_NE(codec, nullptr);

  ff::av_log(&fake, AV_LOG_INFO, "start ");
  ff::av_log(&fake, AV_LOG_INFO, "middle ");
  ff::av_log(codec, AV_LOG_INFO, "end\n");
  ff::av_log(nullptr, AV_LOG_INFO, "no context\n");
  ff::av_log(codec, AV_LOG_WARNING, "codec line\nsecond ");
  ff::av_log(&fake, AV_LOG_WARNING, "line\n");
  std::vector<LogEvent> events = FRecorder.Take();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].Msg, Prefix("fakeitem", &fake) + "start middle end");
  EXPECT_EQ(events[1].Msg, "no context");
  EXPECT_EQ(events[2].Msg, Prefix("rawvideo", codec) + "codec line");
  // The rest of a line begun without a prefix never gets one.
  EXPECT_EQ(events[3].Msg, "second line");
  ff::avcodec_free_context(&codec);
}

// A message longer than the 2048-byte buffer is cut (never written past it), at a character boundary,
// and keeps its line feed, so the line still ends there.
TEST_F(LoggerTest, OversizedMessagesAreCut) {
  const std::string longAscii(10000, 'x');
  std::string longChinese;
  for (int i = 0; i < 4000; ++i) longChinese += "视";

  ff::av_log(nullptr, AV_LOG_INFO, "%s\n", longAscii.c_str());
  ff::av_log(nullptr, AV_LOG_INFO, "next\n");
  std::vector<LogEvent> events = FRecorder.Take();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].Msg, std::string(2046, 'x'));
  EXPECT_EQ(events[1].Msg, "next");

  FakeContext fake;
  ff::av_log(&fake, AV_LOG_INFO, "%s\n", longChinese.c_str());
  events = FRecorder.Take();
  ASSERT_EQ(events.size(), 1u);
  std::string prefix = Prefix("fakeitem", &fake);
  ASSERT_EQ(events[0].Msg.rfind(prefix, 0), 0u);
  std::string body = events[0].Msg.substr(prefix.size());
  EXPECT_LE(events[0].Msg.size(), 2046u);
  EXPECT_GT(events[0].Msg.size(), 2046u - 3);
  EXPECT_EQ(body.size() % 3, 0u);  // whole characters only
  EXPECT_EQ(longChinese.rfind(body, 0), 0u);

  // Cut without a line feed: the cut text waits for the rest of its line like any other.
  ff::av_log(nullptr, AV_LOG_INFO, "%s", longAscii.c_str());
  EXPECT_EQ(FRecorder.Take().size(), 0u);
  ff::av_log(nullptr, AV_LOG_INFO, "end\n");
  events = FRecorder.Take();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].Msg, std::string(2047, 'x') + "end");
}

// FFmpeg's text is UTF-8 and arrives byte for byte.
TEST_F(LoggerTest, Utf8TextArrivesUnchanged) {
  ff::av_log(nullptr, AV_LOG_INFO, "%s\n", "视频转换器：输出文件 «été».mp4");
  ff::av_log(nullptr, AV_LOG_INFO, "输出 %d 帧\n", 5);
  std::vector<LogEvent> events = FRecorder.Take();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].Msg, "视频转换器：输出文件 «été».mp4");
  EXPECT_EQ(events[1].Msg, "输出 5 帧");
}

// Partial lines of two threads never mix; each line carries its own thread's id, and with
// TriggerEventInMainThread the event runs on the main thread.
TEST_F(LoggerTest, PartialLinesOfTwoThreadsStaySeparate) {
  platform::ManualResetEvent aStarted, bDone;
  std::atomic<std::uint32_t> aId{0}, bId{0};
  std::thread a([&] {
    aId = platform::CurrentThreadId();
    ff::av_log(nullptr, AV_LOG_INFO, "A1 ");
    aStarted.Set();
    bDone.Wait();
    ff::av_log(nullptr, AV_LOG_WARNING, "A2\n");
  });
  std::thread b([&] {
    bId = platform::CurrentThreadId();
    aStarted.Wait();
    ff::av_log(nullptr, AV_LOG_INFO, "B1 ");
    ff::av_log(nullptr, AV_LOG_ERROR, "B2\n");
    bDone.Set();
  });
  ASSERT_TRUE(ServeMainThreadUntil([&] { return FRecorder.Count() == 2; }));
  a.join();
  b.join();
  std::vector<LogEvent> events = FRecorder.Take();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].Msg, "B1 B2");
  EXPECT_EQ(events[0].ThreadId, bId.load());
  EXPECT_EQ(events[0].Level, llError);
  EXPECT_EQ(events[1].Msg, "A1 A2");
  EXPECT_EQ(events[1].ThreadId, aId.load());
  EXPECT_EQ(events[1].Level, llWarning);
  for (const LogEvent& e : events) EXPECT_EQ(e.DeliveredOn, platform::CurrentThreadId());
}

// Many threads logging at once: every line arrives whole, once, with its thread's id, in each thread's
// order.
TEST_F(LoggerTest, ConcurrentThreadsKeepTheirLinesAndOrder) {
  constexpr int kThreads = 4;
  constexpr int kLines = 100;
  std::vector<std::thread> threads;
  std::vector<std::uint32_t> ids(kThreads);
  std::atomic<int> ready{0};
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      ids[t] = platform::CurrentThreadId();
      ++ready;
      while (ready.load() < kThreads) std::this_thread::yield();
      for (int i = 0; i < kLines; ++i) {
        if (i % 2 == 0) {
          ff::av_log(nullptr, AV_LOG_INFO, "thread %d ", t);
          ff::av_log(nullptr, AV_LOG_INFO, "line %d\n", i);
        } else {
          DefaultLogger()->LogF(nullptr, llInfo, "thread %d line %d", t, i);
        }
      }
    });
  ASSERT_TRUE(ServeMainThreadUntil([&] { return FRecorder.Count() == kThreads * kLines; }));
  for (std::thread& th : threads) th.join();
  std::vector<LogEvent> events = FRecorder.Take();
  ASSERT_EQ(events.size(), static_cast<std::size_t>(kThreads * kLines));
  std::vector<int> next(kThreads, 0);
  for (const LogEvent& e : events) {
    int t = -1, i = -1;
    ASSERT_EQ(std::sscanf(e.Msg.c_str(), "thread %d line %d", &t, &i), 2) << e.Msg;
    ASSERT_TRUE(t >= 0 && t < kThreads);
    EXPECT_EQ(e.ThreadId, ids[t]);
    EXPECT_EQ(i, next[t]) << e.Msg;
    next[t] = i + 1;
  }
}

// A conversion thread may log while it holds the codec lock. If the line were handed to the main thread
// by a call that blocks until the main thread ran OnLog, a main thread waiting for the codec lock (and
// therefore not serving) would deadlock with it. Lines are queued instead: the worker goes on and drops
// the lock, and the lines arrive in order once the main thread serves again.
TEST_F(LoggerTest, LoggingUnderTheCodecLockNeverWaitsForTheMainThread) {
  platform::ManualResetEvent holding;
  std::atomic<std::uint32_t> workerId{0};
  std::thread worker([&] {
    workerId = platform::CurrentThreadId();
    platform::CriticalSectionGuard guard(AVCodecLock());
    holding.Set();
    ff::av_log(nullptr, AV_LOG_ERROR, "opened under the codec lock\n");
    DefaultLogger()->Log(nullptr, llError, "engine line under the codec lock");
  });
  holding.Wait();
  // The main thread now wants the codec lock and serves nothing meanwhile.
  bool locked = false;
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!(locked = AVCodecLock().try_lock()) && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (locked) AVCodecLock().unlock();
  EXPECT_TRUE(locked) << "the logging worker kept the codec lock while waiting for the main thread";
  EXPECT_EQ(FRecorder.Count(), 0u);  // nothing ran on the worker

  ASSERT_TRUE(ServeMainThreadUntil([&] { return FRecorder.Count() == 2; }));
  worker.join();
  std::vector<LogEvent> events = FRecorder.Take();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].Msg, "opened under the codec lock");
  EXPECT_EQ(events[1].Msg, "engine line under the codec lock");
  for (const LogEvent& e : events) {
    EXPECT_EQ(e.ThreadId, workerId.load());
    EXPECT_EQ(e.DeliveredOn, platform::CurrentThreadId());
  }
}

// A mute drops the FFmpeg lines of its own thread only (nested mutes too); nothing of them is buffered.
TEST_F(LoggerTest, MuteDropsOnlyItsOwnThreadsLines) {
  std::thread other;
  {
    TAVLogMute mute;
    {
      TAVLogMute inner;
      ff::av_log(nullptr, AV_LOG_ERROR, "muted ");
    }
    ff::av_log(nullptr, AV_LOG_ERROR, "still muted\n");
    other = std::thread([] { ff::av_log(nullptr, AV_LOG_ERROR, "other thread\n"); });
    other.join();
    DefaultLogger()->Log(nullptr, llError, "engine text is not muted");
  }
  std::vector<LogEvent> events = FRecorder.Take();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].Msg, "engine text is not muted");
  EXPECT_EQ(events[1].Msg, "other thread");
  ff::av_log(nullptr, AV_LOG_ERROR, "heard\n");
  events = FRecorder.Take();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].Msg, "heard");
}

// Without TriggerEventInMainThread the event runs on the logging thread before its call returns.
TEST_F(LoggerTest, WithoutMainThreadDeliveryTheLoggingThreadRunsTheEvent) {
  FLogger->SetTriggerEventInMainThread(false);
  std::uint32_t workerId = 0;
  std::size_t seenAfterLog = 0, seenAfterAVLog = 0;
  std::thread worker([&] {
    workerId = platform::CurrentThreadId();
    DefaultLogger()->Log(nullptr, llError, "engine");
    seenAfterLog = FRecorder.Count();
    ff::av_log(nullptr, AV_LOG_ERROR, "ffmpeg\n");
    seenAfterAVLog = FRecorder.Count();
  });
  worker.join();
  EXPECT_EQ(seenAfterLog, 1u);
  EXPECT_EQ(seenAfterAVLog, 2u);
  EXPECT_EQ(platform::PendingMainThreadCalls(), 0u);
  std::vector<LogEvent> events = FRecorder.Take();
  ASSERT_EQ(events.size(), 2u);
  for (const LogEvent& e : events) {
    EXPECT_EQ(e.ThreadId, workerId);
    EXPECT_EQ(e.DeliveredOn, workerId);
  }
}

// ---- the one logger of the process (each case needs a process of its own, as ctest runs them) ------

TEST(LoggerInstance, SecondLoggerIsRefusedAndTheFirstStaysRegistered) {
  auto first = std::make_unique<TFFLogger>();
  EXPECT_EQ(DefaultLogger(), first.get());
  EXPECT_EQ(first->LogLevel(), llInfo);
  EXPECT_TRUE(first->TriggerEventInMainThread());
  LogRecorder recorder;
  first->SetOnLog(recorder.Handler());
  try {
    TFFLogger second;
    FAIL() << "a second logger was accepted";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Allow creating only one instance of TFFLogger.");
  }
  EXPECT_EQ(DefaultLogger(), first.get());
  DefaultLogger()->Log(nullptr, llError, "still here");
  EXPECT_EQ(recorder.Take().size(), 1u);

  // Lines still queued for the main thread when the logger goes are dropped.
  std::thread([] { DefaultLogger()->Log(nullptr, llError, "late line"); }).join();
  EXPECT_EQ(platform::PendingMainThreadCalls(), 1u);
  first.reset();
  EXPECT_EQ(recorder.Take().size(), 0u);
  EXPECT_EQ(platform::PendingMainThreadCalls(), 0u);

  // Afterwards DefaultLogger makes a logger of its own, without OnLog, and keeps it.
  TFFLogger* made = DefaultLogger();
  ASSERT_NE(made, nullptr);
  EXPECT_FALSE(made->HasOnLog());
  EXPECT_EQ(DefaultLogger(), made);
  EXPECT_THROW(TFFLogger(), Exception);
}

// The main window frees its logger when it closes, while the player's and the conversions' threads may
// be logging through DefaultLogger. A thread that got the logger keeps it alive until its statement is
// done: the destructor waits for that use (under AddressSanitizer the old way read freed memory).
TEST(LoggerInstance, ALoggerFreedWhileAThreadUsesItWaitsForThatUse) {
  auto logger = std::make_unique<TFFLogger>();
  logger->SetTriggerEventInMainThread(false);
  LogRecorder recorder;
  logger->SetOnLog(recorder.Handler());
  std::atomic<bool> holding{false}, done{false};
  // The object expression is evaluated before the arguments: the message is made while the thread
  // already holds the logger.
  auto slowMessage = [&] {
    holding = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return std::string("late");
  };
  std::thread worker([&] {
    DefaultLogger()->LogF(nullptr, llError, "%s", slowMessage().c_str());
    done = true;
  });
  while (!holding) std::this_thread::yield();
  logger.reset();
  EXPECT_TRUE(done);  // the destructor returned only after the use ended
  worker.join();
  EXPECT_EQ(recorder.Take().size(), 0u);  // the handler was gone before the line came
  // Later uses go to a logger of DefaultLogger's own.
  std::thread([] { DefaultLogger()->Log(nullptr, llError, "after"); }).join();
}

TEST(LoggerInstance, DefaultLoggerCreatesOneWhenNoneExists) {
  std::atomic<TFFLogger*> fromWorker{nullptr};
  std::thread([&] { fromWorker = DefaultLogger(); }).join();
  ASSERT_NE(fromWorker.load(), nullptr);
  EXPECT_EQ(DefaultLogger(), fromWorker.load());
  EXPECT_EQ(DefaultLogger()->LogLevel(), llInfo);
  EXPECT_THROW(TFFLogger(), Exception);
}

// A level set before avutil is bound only changes the property; loading avutil installs the callback
// and pushes the level to FFmpeg.
TEST(LoggerInstance, LevelSetBeforeLoadingReachesFFmpegWhenInstalled) {
  ASSERT_EQ(ff::av_log_set_level, nullptr) << "avutil must not be loaded yet in this process";
  TFFLogger logger;
  logger.SetLogLevel(llError);
  EXPECT_EQ(logger.LogLevel(), llError);
  EXPECT_EQ(AVLogCallbackLevel(), 32);
  ASSERT_TRUE(testing_support::LoadLibrariesForTest(TLibraries{avUtil}));
  EXPECT_EQ(ff::av_log_get_level(), AV_LOG_ERROR);
  EXPECT_EQ(AVLogCallbackLevel(), AV_LOG_ERROR);

  LogRecorder recorder;
  logger.SetOnLog(recorder.Handler());
  ff::av_log(nullptr, AV_LOG_WARNING, "filtered\n");
  ff::av_log(nullptr, AV_LOG_ERROR, "passes\n");
  std::vector<LogEvent> events = recorder.Take();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].Msg, "passes");
  logger.SetOnLog(nullptr);
}
