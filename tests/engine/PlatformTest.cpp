// The platform layer: the main-thread call queue, the manual-reset event and the worker thread class.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/Exception.h"
#include "platform/MainThread.h"
#include "platform/Sync.h"
#include "platform/Thread.h"
#include "tests/support/TestSupport.h"

using testing_support::ServeMainThreadUntil;

namespace {

// Waits (without serving) until at least ACount calls are queued for the main thread.
void WaitUntilQueued(std::size_t ACount) {
  while (platform::PendingMainThreadCalls() < ACount) platform::WaitForMainThreadQueue(std::chrono::milliseconds(5));
}

}  // namespace

// ---- the main-thread call queue ------------------------------------------------------------------

TEST(MainThreadQueue, CallInMainThreadOnTheMainThreadRunsAtOnce) {
  ASSERT_TRUE(platform::IsMainThread());
  EXPECT_EQ(platform::CurrentThreadId(), static_cast<std::uint32_t>(::getpid()));
  bool ran = false;
  platform::CallInMainThread([&] { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_EQ(platform::PendingMainThreadCalls(), 0u);
  // Nested: a call that itself calls into the main thread does not wait for itself.
  int depth = 0;
  platform::CallInMainThread([&] { platform::CallInMainThread([&] { depth = 2; }); });
  EXPECT_EQ(depth, 2);
}

// A worker's call waits in the queue, blocking the worker, until the main thread serves it; it then runs
// on the main thread and the worker goes on.
TEST(MainThreadQueue, CallInMainThreadFromAWorkerBlocksUntilTheMainThreadServes) {
  const std::uint32_t mainId = platform::CurrentThreadId();
  std::atomic<std::uint32_t> ranOn{0};
  std::atomic<bool> returned{false};
  std::atomic<std::uint32_t> seenByWorker{0};
  std::thread worker([&] {
    EXPECT_FALSE(platform::IsMainThread());
    EXPECT_FALSE(platform::ServeMainThreadQueue());  // only the main thread serves
    platform::CallInMainThread([&] { ranOn = platform::CurrentThreadId(); });
    seenByWorker = ranOn.load();
    returned = true;
  });
  WaitUntilQueued(1);
  EXPECT_FALSE(returned.load());
  EXPECT_EQ(ranOn.load(), 0u);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return returned.load(); }));
  worker.join();
  EXPECT_EQ(ranOn.load(), mainId);
  EXPECT_EQ(seenByWorker.load(), mainId);  // the call had run when the worker went on
}

TEST(MainThreadQueue, ExceptionOfTheCallReachesTheWorker) {
  std::string engineError, otherError;
  bool intCaught = false;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    try {
      platform::CallInMainThread([] { throw Exception("Cannot open the file"); });
    } catch (const Exception& e) {
      engineError = e.Message();
    }
    try {
      platform::CallInMainThread([] { throw std::logic_error("other kind"); });
    } catch (const std::logic_error& e) {
      otherError = e.what();
    }
    try {
      platform::CallInMainThread([] { throw 42; });
    } catch (int value) {
      intCaught = value == 42;
    }
    // The queue is still usable afterwards.
    platform::CallInMainThread([] {});
    done = true;
  });
  ASSERT_TRUE(ServeMainThreadUntil([&] { return done.load(); }));
  worker.join();
  EXPECT_EQ(engineError, "Cannot open the file");
  EXPECT_EQ(otherError, "other kind");
  EXPECT_TRUE(intCaught);
}

// Queued calls of several threads run on the main thread, each thread's calls in the order it queued
// them, and a blocking call of a thread runs after the calls that thread queued before it.
TEST(MainThreadQueue, QueuedCallsKeepEachThreadsOrder) {
  constexpr int kThreads = 3;
  constexpr int kCalls = 200;
  const std::uint32_t mainId = platform::CurrentThreadId();
  std::vector<std::pair<int, int>> ran;  // (thread, sequence); touched on the main thread only
  bool allOnMain = true;
  std::atomic<int> finished{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < kCalls; ++i) {
        auto record = [&, t, i] {
          allOnMain = allOnMain && platform::CurrentThreadId() == mainId;
          ran.emplace_back(t, i);
        };
        if (i == kCalls - 1)
          platform::CallInMainThread(record);  // blocking, after the queued ones
        else
          platform::QueueInMainThread(record);
      }
      ++finished;
    });
  }
  ASSERT_TRUE(ServeMainThreadUntil([&] { return finished.load() == kThreads; }));
  for (std::thread& w : workers) w.join();
  platform::ServeMainThreadQueue();
  EXPECT_TRUE(allOnMain);
  ASSERT_EQ(ran.size(), static_cast<std::size_t>(kThreads * kCalls));
  std::vector<int> next(kThreads, 0);
  for (const auto& [thread, sequence] : ran) {
    EXPECT_EQ(sequence, next[thread]) << "thread " << thread;
    next[thread] = sequence + 1;
  }
}

// On the main thread QueueInMainThread does not run the call at once; it waits its turn.
TEST(MainThreadQueue, QueueInMainThreadOnTheMainThreadWaitsItsTurn) {
  std::vector<int> order;
  platform::QueueInMainThread([&] { order.push_back(1); });
  platform::QueueInMainThread([&] { order.push_back(2); });
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(platform::PendingMainThreadCalls(), 2u);
  EXPECT_TRUE(platform::ServeMainThreadQueue());
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_FALSE(platform::ServeMainThreadQueue());  // nothing left
}

// PumpMessages serves queued calls and the GUI's events (the pump hook), including calls the GUI queued;
// a worker's queued call wakes the GUI through the wake hook; elsewhere than on the main thread
// PumpMessages does nothing.
TEST(MainThreadQueue, PumpMessagesServesCallsAndGuiEvents) {
  std::vector<std::string> order;
  int pumps = 0;
  std::atomic<int> wakes{0};
  platform::SetEventPumpHook([&] {
    ++pumps;
    order.push_back("gui event");
    platform::QueueInMainThread([&] { order.push_back("queued by the gui"); });
  });
  platform::SetMainThreadWakeHook([&] { ++wakes; });

  platform::QueueInMainThread([&] { order.push_back("queued"); });
  EXPECT_EQ(wakes.load(), 1);
  platform::PumpMessages();
  EXPECT_EQ(order, (std::vector<std::string>{"queued", "gui event", "queued by the gui"}));
  EXPECT_EQ(platform::PendingMainThreadCalls(), 0u);

  std::thread([] { platform::PumpMessages(); }).join();
  EXPECT_EQ(pumps, 1);
  platform::SetEventPumpHook(nullptr);

  // A stop wait in the engine's manner: pump in slices until the worker is done.
  std::atomic<bool> done{false};
  std::thread worker([&] {
    platform::CallInMainThread([&] { order.push_back("worker call"); });
    done = true;
  });
  while (!done.load()) {
    platform::PumpMessages();
    platform::WaitForMainThreadQueue(std::chrono::milliseconds(20));
  }
  worker.join();
  EXPECT_EQ(order[3], "worker call");
  EXPECT_EQ(order.size(), 4u);
  EXPECT_GE(wakes.load(), 2);
  platform::SetMainThreadWakeHook(nullptr);
}

// A wait of the main thread (PumpMessages, a lock taken while serving) serves the calls that workers wait
// for, but a call queued outside waits stays queued, also when the GUI's events are served inside the
// wait, and runs once no wait is under way; the GUI is woken for it when the wait ends.
TEST(MainThreadQueue, CallsQueuedOutsideWaitsRunAfterTheWait) {
  std::vector<std::string> order;
  std::atomic<int> wakes{0};
  platform::SetMainThreadWakeHook([&] { ++wakes; });
  int guiEventsInTheWait = 0, guiEventsOutside = 0;
  platform::SetEventPumpHook([&] {
    ++(platform::InMainThreadWait() ? guiEventsInTheWait : guiEventsOutside);
    platform::ServeMainThreadQueue();  // the GUI's own wake-up handling inside the wait
  });
  EXPECT_FALSE(platform::InMainThreadWait());
  platform::QueueInMainThreadOutsideWaits([&] { order.push_back("close"); });
  std::atomic<bool> done{false};
  std::thread worker([&] {
    platform::CallInMainThread([&] { order.push_back("worker call"); });
    done = true;
  });
  WaitUntilQueued(2);
  while (!done.load()) {
    platform::PumpMessages();
    platform::WaitForMainThreadQueue(std::chrono::milliseconds(5));
  }
  worker.join();
  EXPECT_EQ(order, (std::vector<std::string>{"worker call"}));
  EXPECT_GE(guiEventsInTheWait, 1);
  EXPECT_EQ(guiEventsOutside, 0);
  EXPECT_EQ(platform::PendingMainThreadCalls(), 1u);
  EXPECT_GE(wakes.load(), 3);  // two calls queued, and the end of the wait with the close still queued

  // Taking a lock that another thread holds is a wait as well.
  platform::CriticalSection lock;
  std::atomic<bool> held{false};
  std::thread holder([&] {
    lock.lock();
    held = true;
    platform::CallInMainThread([&] { order.push_back("holder call"); });
    lock.unlock();
  });
  while (!held.load()) std::this_thread::yield();
  platform::LockServingMainThread(lock);
  lock.unlock();
  holder.join();
  EXPECT_EQ(order.back(), "holder call");
  EXPECT_EQ(platform::PendingMainThreadCalls(), 1u);

  EXPECT_TRUE(platform::ServeMainThreadQueue());
  EXPECT_EQ(order.back(), "close");
  EXPECT_EQ(platform::PendingMainThreadCalls(), 0u);
  platform::SetEventPumpHook(nullptr);
  platform::SetMainThreadWakeHook(nullptr);
}

// The main thread ends the process from inside calls that workers wait for (the display's loss met while
// it serves them): abandoning the calls under way lets those workers go on, those of the nested calls
// too, while the calls are still running; later calls are served as usual.
TEST(MainThreadQueue, AbandoningTheCallsUnderWayLetsTheirCallersGoOn) {
  std::atomic<int> returned{0};
  std::atomic<bool> outerRunning{false};
  std::atomic<bool> innerRunning{false};
  bool workersWentOn = false;
  std::thread outerWorker([&] {
    platform::CallInMainThread([&] {
      outerRunning = true;
      // While the outer call runs, the main thread serves the inner worker's call (as a wait inside it would).
      ASSERT_TRUE(ServeMainThreadUntil([&] { return innerRunning.load(); }));
    });
    ++returned;
  });
  std::thread innerWorker([&] {
    while (!outerRunning.load()) std::this_thread::yield();
    platform::CallInMainThread([&] {
      innerRunning = true;
      platform::AbandonMainThreadCallsUnderWay();
      // Both callers go on although neither call has returned yet.
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (returned.load() < 2 && std::chrono::steady_clock::now() < end) std::this_thread::yield();
      workersWentOn = returned.load() == 2;
    });
    ++returned;
  });
  EXPECT_TRUE(ServeMainThreadUntil([&] { return innerRunning.load(); }));
  outerWorker.join();
  innerWorker.join();
  EXPECT_TRUE(workersWentOn);

  // The queue serves as before: a later call runs and its caller waits for it.
  std::atomic<bool> ran{false}, later{false};
  std::thread worker([&] {
    platform::CallInMainThread([&] { ran = true; });
    later = ran.load();
  });
  EXPECT_TRUE(ServeMainThreadUntil([&] { return later.load(); }));
  worker.join();

  // From another thread it does nothing: the caller of a call under way still waits until the call
  // returned, and the call's exception still reaches it.
  std::atomic<bool> callerReturned{false}, abandonTried{false};
  bool returnedEarly = false, rethrown = false;
  std::thread caller([&] {
    try {
      platform::CallInMainThread([&] {
        std::thread([] { platform::AbandonMainThreadCallsUnderWay(); }).join();
        // A caller let go would return now: give it the time to.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (!callerReturned.load() && std::chrono::steady_clock::now() < end)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        returnedEarly = callerReturned.load();
        abandonTried = true;
        throw std::runtime_error("the call's own end");
      });
    } catch (const std::runtime_error&) {
      rethrown = true;
    }
    callerReturned = true;
  });
  EXPECT_TRUE(ServeMainThreadUntil([&] { return abandonTried.load(); }));
  caller.join();
  EXPECT_FALSE(returnedEarly);
  EXPECT_TRUE(rethrown);
}

// ---- ManualResetEvent -----------------------------------------------------------------------------

TEST(ManualResetEvent, StaysSetAndReleasesEveryWaiterUntilReset) {
  platform::ManualResetEvent event;
  EXPECT_FALSE(event.IsSet());
  EXPECT_FALSE(event.WaitFor(std::chrono::milliseconds(1)));

  constexpr int kWaiters = 4;
  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < kWaiters; ++i)
    waiters.emplace_back([&] {
      event.Wait();
      ++released;
    });
  event.Set();
  for (std::thread& w : waiters) w.join();
  EXPECT_EQ(released.load(), kWaiters);

  EXPECT_TRUE(event.IsSet());
  EXPECT_TRUE(event.WaitFor(std::chrono::milliseconds(0)));
  event.Wait();  // still set: returns at once
  event.Set();   // setting twice is harmless

  event.Reset();
  EXPECT_FALSE(event.IsSet());
  EXPECT_FALSE(event.WaitFor(std::chrono::milliseconds(1)));

  platform::ManualResetEvent initiallySet(true);
  EXPECT_TRUE(initiallySet.IsSet());
  initiallySet.Wait();
}

// ---- platform::Thread -----------------------------------------------------------------------------

namespace {

class TestThread : public platform::Thread {
public:
  explicit TestThread(std::function<void(TestThread&)> ABody) : FBody(std::move(ABody)) {}
  // The body must not outlive this object's own part.
  ~TestThread() override { WaitFor(); }

  std::atomic<int> Runs{0};
  std::atomic<std::uint32_t> RanOn{0};

protected:
  void Execute() override {
    ++Runs;
    RanOn = platform::CurrentThreadId();
    FBody(*this);
  }

private:
  std::function<void(TestThread&)> FBody;
};

}  // namespace

TEST(PlatformThread, RunsExecuteOnceOnItsOwnThreadAndWaitForJoins) {
  TestThread never([](TestThread&) {});
  never.WaitFor();  // never started: returns at once
  EXPECT_FALSE(never.Started());
  EXPECT_EQ(never.ThreadId(), 0u);

  platform::ManualResetEvent go;
  TestThread thread([&](TestThread&) { go.Wait(); });
  thread.Start();
  thread.Start();  // a second start does nothing
  EXPECT_TRUE(thread.Started());
  EXPECT_FALSE(thread.Finished());
  go.Set();
  thread.WaitFor();
  EXPECT_TRUE(thread.Finished());
  EXPECT_EQ(thread.Runs.load(), 1);
  EXPECT_EQ(thread.ThreadId(), thread.RanOn.load());
  EXPECT_NE(thread.ThreadId(), platform::CurrentThreadId());
  EXPECT_EQ(thread.FatalException(), nullptr);
}

TEST(PlatformThread, TerminateIsPolledByExecute) {
  std::atomic<int> rounds{0};
  TestThread thread([&](TestThread& self) {
    while (!self.Terminated()) {
      ++rounds;
      std::this_thread::yield();
    }
  });
  thread.Start();
  while (rounds.load() == 0) std::this_thread::yield();
  thread.Terminate();
  thread.WaitFor();
  EXPECT_TRUE(thread.Terminated());
  EXPECT_TRUE(thread.Finished());
}

TEST(PlatformThread, ExceptionEscapingExecuteBecomesFatalException) {
  TestThread engine([](TestThread&) { throw Exception("Could not write header"); });
  TestThread other([](TestThread&) { throw std::runtime_error("plain error"); });
  engine.Start();
  other.Start();
  engine.WaitFor();
  other.WaitFor();
  EXPECT_TRUE(engine.Finished());
  ASSERT_NE(engine.FatalException(), nullptr);
  try {
    std::rethrow_exception(engine.FatalException());
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Could not write header");
  }
  ASSERT_NE(other.FatalException(), nullptr);
  EXPECT_THROW(std::rethrow_exception(other.FatalException()), std::runtime_error);
}

// Priorities are best effort: an idle thread runs (and, where the system allows it, under SCHED_IDLE);
// lower priorities raise the thread's niceness, which any process may do; nothing goes above normal.
TEST(PlatformThread, PrioritiesAreAppliedToTheThreadItself) {
  struct Case {
    platform::ThreadPriority Priority;
    int Nice;  // expected niceness, or -1 for the idle policy
  } cases[] = {
      {platform::ThreadPriority::Idle, -1},
      {platform::ThreadPriority::Lowest, 10},
      {platform::ThreadPriority::Lower, 5},
  };
  // A run that is already niced further cannot come back up (unprivileged): the thread keeps that.
  const int baseNice = getpriority(PRIO_PROCESS, 0);
  for (const Case& c : cases) {
    std::atomic<int> policy{-100}, nice{-100};
    TestThread thread([&](TestThread&) {
      policy = sched_getscheduler(0);
      nice = getpriority(PRIO_PROCESS, 0);
    });
    thread.SetPriority(c.Priority);
    thread.Start();
    thread.WaitFor();
    EXPECT_EQ(thread.Runs.load(), 1);
    EXPECT_EQ(thread.Priority(), c.Priority);
    if (c.Nice >= 0) {
      EXPECT_EQ(policy.load(), SCHED_OTHER);
      EXPECT_EQ(nice.load(), std::max(c.Nice, baseNice));
    } else if (policy.load() != SCHED_IDLE) {
      std::printf("note: SCHED_IDLE not granted here (policy %d)\n", policy.load());
    }
  }
  // The main thread keeps its own priority.
  EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);

  // Changing the priority of a running thread.
  platform::ManualResetEvent applied, checked;
  std::atomic<int> nice{-100};
  TestThread running([&](TestThread&) {
    applied.Wait();
    nice = getpriority(PRIO_PROCESS, 0);
    checked.Set();
  });
  running.Start();
  while (running.ThreadId() == 0) std::this_thread::yield();
  running.SetPriority(platform::ThreadPriority::Lowest);
  applied.Set();
  checked.Wait();
  EXPECT_EQ(nice.load(), std::max(10, baseNice));
}
