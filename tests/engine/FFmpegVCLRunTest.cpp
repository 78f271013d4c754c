// The converter component's run: several tasks at a time, inline runs, stop, failures, the refusals of
// a working component and the events (on the main thread, final notification last). The tasks run a
// loop that only polls, so these tests need no media work beyond opening a small clip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "tests/engine/ConverterTestSupport.h"

using converter_tests::ConverterTest;
using converter_tests::TConcurrency;
using converter_tests::TEventLog;
using converter_tests::TTestConverter;
using converter_tests::TTestTask;
using testing_support::ServeMainThreadUntil;

namespace {

// Every task index 0..ACount-1 exactly once, then -1 as the last notification.
void ExpectEachTaskOnceThenFinal(const std::vector<TTerminateInfo>& AInfos, int ACount) {
  ASSERT_EQ(static_cast<int>(AInfos.size()), ACount + 1);
  std::multiset<int> indexes;
  for (int i = 0; i < ACount; ++i) indexes.insert(AInfos[i].TaskIndex);
  for (int i = 0; i < ACount; ++i) EXPECT_EQ(indexes.count(i), 1u) << "task " << i;
  const TTerminateInfo& last = AInfos.back();
  EXPECT_EQ(last.TaskIndex, -1);
  EXPECT_TRUE(last.Finished);
  EXPECT_FALSE(last.Exception);
  EXPECT_EQ(last.ExceptionMsg, "");
}

const TTerminateInfo* InfoOf(const std::vector<TTerminateInfo>& AInfos, int ATaskIndex) {
  for (const TTerminateInfo& info : AInfos)
    if (info.TaskIndex == ATaskIndex) return &info;
  return nullptr;
}

}  // namespace

// Start(2) with five tasks: never more than two at once, every task reported once on the main thread,
// the final notification last; the component then is done.
TEST_F(ConverterTest, BatchOfFiveWithTwoThreads) {
  TConcurrency concurrency;
  TEventLog log;
  TTestConverter converter;
  converter.ConfigureTask = [&](TTestTask& ATask) {
    ATask.Concurrency = &concurrency;
    ATask.MaxIterations = 15;
    ATask.ProgressEvery = 5;
  };
  log.Attach(converter);
  AddTasks(converter, 5);
  converter.Start(2);
  EXPECT_TRUE(converter.Working());
  ASSERT_TRUE(ServeMainThreadUntil([&] { return log.FinalSeen(); }));
  ExpectEachTaskOnceThenFinal(log.Terminates(), 5);
  for (const TTerminateInfo& info : log.Terminates()) EXPECT_TRUE(info.Finished) << info.TaskIndex;
  EXPECT_EQ(concurrency.Peak, 2);
  EXPECT_TRUE(log.AllOnMainThread());
  EXPECT_TRUE(converter.Working());
  EXPECT_TRUE(converter.Terminated());
  // Progress came for every task, each before its own terminate notification; the last report of a
  // task carries file index -1.
  std::lock_guard<std::mutex> lock(log.Lock);
  std::set<int> ended;
  int lastReports = 0;
  for (const auto& entry : log.Entries) {
    if (entry.Terminate) {
      ended.insert(entry.Info.TaskIndex);
    } else {
      EXPECT_EQ(ended.count(entry.Progress.TaskIndex), 0u) << "progress after the end of " << entry.Progress.TaskIndex;
      if (entry.Progress.FileIndex == -1) ++lastReports;
    }
  }
  EXPECT_EQ(lastReports, 5);
}

TEST_F(ConverterTest, StartWithMoreThreadsThanTasksRunsAllAtOnce) {
  TConcurrency concurrency;
  TEventLog log;
  TTestConverter converter;
  converter.ConfigureTask = [&](TTestTask& ATask) {
    ATask.Concurrency = &concurrency;
    ATask.MaxIterations = 0;  // until stopped
  };
  log.Attach(converter);
  AddTasks(converter, 3);
  converter.Start(8);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return concurrency.Running == 3; }));
  converter.Stop(true);
  ExpectEachTaskOnceThenFinal(log.Terminates(), 3);
}

// Start(0): the tasks run one after another in the caller's thread; Start returns after all four
// notifications and the progress events were delivered there.
TEST_F(ConverterTest, InlineRunDeliversEverythingBeforeReturning) {
  TConcurrency concurrency;
  TEventLog log;
  TTestConverter converter;
  converter.ConfigureTask = [&](TTestTask& ATask) {
    ATask.Concurrency = &concurrency;
    ATask.MaxIterations = 6;
    ATask.ProgressEvery = 3;
  };
  std::vector<int> runningAtProgress;
  log.AfterProgress = [&](const TProgressInfo&) { runningAtProgress.push_back(concurrency.Running); };
  log.Attach(converter);
  AddTasks(converter, 3);
  converter.Start(0);
  ExpectEachTaskOnceThenFinal(log.Terminates(), 3);
  std::vector<int> order;
  for (const TTerminateInfo& info : log.Terminates()) order.push_back(info.TaskIndex);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, -1}));
  EXPECT_EQ(concurrency.Peak, 1);
  EXPECT_TRUE(log.AllOnMainThread());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(converter.Task(i)->LoopThreadId, platform::CurrentThreadId());
  // Progress is delivered while the loop runs, not afterwards.
  ASSERT_FALSE(runningAtProgress.empty());
  EXPECT_EQ(std::count(runningAtProgress.begin(), runningAtProgress.end(), 1), 9);
  EXPECT_TRUE(converter.Terminated());
}

// Stop(true) with four tasks, two running: the running ones end not finished, the pending ones are
// reported not finished at once, the final notification follows; all of it before Stop returns.
TEST_F(ConverterTest, StopWithTwoRunningAndTwoPending) {
  TConcurrency concurrency;
  TEventLog log;
  TTestConverter converter;
  converter.ConfigureTask = [&](TTestTask& ATask) {
    ATask.Concurrency = &concurrency;
    ATask.MaxIterations = 0;
  };
  log.Attach(converter);
  AddTasks(converter, 4);
  converter.Start(2);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return concurrency.Running == 2; }));
  converter.Stop(true);
  std::vector<TTerminateInfo> infos = log.Terminates();
  ExpectEachTaskOnceThenFinal(infos, 4);
  for (int i = 0; i < 4; ++i) {
    const TTerminateInfo* info = InfoOf(infos, i);
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(info->Finished) << i;
    EXPECT_FALSE(info->Exception) << i;
  }
  EXPECT_TRUE(converter.Task(0)->LoopEntered);
  EXPECT_TRUE(converter.Task(1)->LoopEntered);
  EXPECT_FALSE(converter.Task(2)->LoopEntered);
  EXPECT_FALSE(converter.Task(3)->LoopEntered);
  EXPECT_TRUE(converter.Terminated());
  // Nothing more arrives later.
  platform::ServeMainThreadQueue();
  EXPECT_EQ(log.Terminates().size(), 5u);
}

// Start(1) with three tasks that never hold at a pause point (as a task past its last one): the user
// pauses while the first one runs, and the first one then ends by itself.
class PausedRunTest : public ConverterTest {
protected:
  void PauseWhileTheFirstTaskEnds() {
    Converter.ConfigureTask = [&](TTestTask& ATask) {
      ATask.Concurrency = &Concurrency;
      ATask.HoldsAtPausePoints = false;
      ATask.MaxIterations = 0;
    };
    Log.Attach(Converter);
    AddTasks(Converter, 3);
    Converter.Start(1);
    ASSERT_TRUE(ServeMainThreadUntil([&] { return Converter.Task(0)->LoopEntered.load(); }));
    Converter.Pause();
    EXPECT_TRUE(Converter.Paused());
    Converter.Task(0)->MaxIterations = 1;  // ends at its next poll
    ASSERT_TRUE(ServeMainThreadUntil([&] { return InfoOf(Log.Terminates(), 0) != nullptr; }));
  }

  TTestConverter Converter;
  TConcurrency Concurrency;
  TEventLog Log;
};

// Pause is a state of the component: the place of the ended task stays empty (no file starts while the
// run is paused) until Resume, which starts the next task; the run then ends normally.
TEST_F(PausedRunTest, NoFurtherTaskStartsUntilResume) {
  ASSERT_NO_FATAL_FAILURE(PauseWhileTheFirstTaskEnds());
  // Give a wrongly started task time to show up.
  ServeMainThreadUntil([&] { return Converter.Task(1)->Converting() || Converter.Task(1)->LoopEntered; }, 500);
  EXPECT_FALSE(Converter.Task(1)->Converting());
  EXPECT_FALSE(Converter.Task(1)->LoopEntered);
  EXPECT_FALSE(Converter.Task(2)->LoopEntered);
  EXPECT_FALSE(Converter.Terminated());

  for (int i = 1; i < 3; ++i) Converter.Task(i)->MaxIterations = 5;
  Converter.Resume();
  EXPECT_FALSE(Converter.Paused());
  ASSERT_TRUE(ServeMainThreadUntil([&] { return Log.FinalSeen(); }));
  std::vector<TTerminateInfo> infos = Log.Terminates();
  ExpectEachTaskOnceThenFinal(infos, 3);
  for (const TTerminateInfo& info : infos) EXPECT_TRUE(info.Finished) << info.TaskIndex;
  EXPECT_EQ(Concurrency.Peak, 1);
}

// A stop then reports the tasks held back as not finished, then the final notification; the paused
// state goes with the stop.
TEST_F(PausedRunTest, StopReportsTheHeldBackTasks) {
  ASSERT_NO_FATAL_FAILURE(PauseWhileTheFirstTaskEnds());
  Converter.Stop(true);
  std::vector<TTerminateInfo> infos = Log.Terminates();
  ExpectEachTaskOnceThenFinal(infos, 3);
  EXPECT_TRUE(InfoOf(infos, 0)->Finished);
  EXPECT_FALSE(InfoOf(infos, 1)->Finished);
  EXPECT_FALSE(InfoOf(infos, 2)->Finished);
  EXPECT_FALSE(Converter.Task(1)->LoopEntered);
  EXPECT_FALSE(Converter.Paused());
}

// A task that fails in the middle of the batch: its notification carries the failure, the rest goes on.
// A task without output is refused at its start and reported the same way.
TEST_F(ConverterTest, FailingTasksDoNotStopTheBatch) {
  for (int threads : {2, 0}) {
    int made = 0;
    TEventLog log;
    TTestConverter converter;
    converter.ConfigureTask = [&](TTestTask& ATask) {
      ATask.MaxIterations = 5;
      if (made++ == 2) ATask.OnLoopStart = [] { throw FFmpegException("broken in the middle"); };
    };
    log.Attach(converter);
    AddTasks(converter, 4);
    ASSERT_EQ(converter.AddTask(FInput), 4);  // no output
    converter.Start(threads);
    ASSERT_TRUE(ServeMainThreadUntil([&] { return log.FinalSeen(); }));
    std::vector<TTerminateInfo> infos = log.Terminates();
    ExpectEachTaskOnceThenFinal(infos, 5);
    for (int i = 0; i < 5; ++i) {
      const TTerminateInfo* info = InfoOf(infos, i);
      ASSERT_NE(info, nullptr);
      bool failing = i == 2 || i == 4;
      EXPECT_EQ(info->Finished, !failing) << threads << " task " << i;
      EXPECT_EQ(info->Exception, failing) << threads << " task " << i;
    }
    EXPECT_EQ(InfoOf(infos, 2)->ExceptionMsg, "broken in the middle");
    EXPECT_EQ(InfoOf(infos, 4)->ExceptionMsg, "At least one output file must be specified");
  }
}

// The operations refused in each run state.
TEST_F(ConverterTest, RefusalsInEachState) {
  struct Op {
    const char* Action;
    std::function<void(TTestConverter&)> Call;
  };
  std::string input = FInput;
  std::string output = Out("more.avi");
  std::vector<Op> ops = {
      {"AddTask", [&](TTestConverter& c) { c.AddTask(input); }},
      {"AddInputFile", [&](TTestConverter& c) { c.AddInputFile(0, input); }},
      {"SetOutputFile", [&](TTestConverter& c) { c.SetOutputFile(0, output); }},
      {"Exchange", [](TTestConverter& c) { c.Exchange(0, 1); }},
      {"RemoveTask", [](TTestConverter& c) { c.RemoveTask(1); }},
      {"StartTask", [](TTestConverter& c) { c.Start(1); }},
  };
  auto refused = [](const std::function<void()>& ACall) -> std::string {
    try {
      ACall();
    } catch (const Exception& e) {
      return e.Message();
    }
    return "";
  };

  TEventLog log;
  TTestConverter converter;
  converter.ConfigureTask = [](TTestTask& ATask) { ATask.MaxIterations = 0; };
  log.Attach(converter);
  AddTasks(converter, 2);

  // running
  converter.Start(1);
  for (const Op& op : ops)
    EXPECT_EQ(refused([&] { op.Call(converter); }), std::string("Cannot ") + op.Action + " while working.");
  EXPECT_EQ(refused([&] { converter.ClearTasks(); }), "Cannot ClearTasks while working.");
  // Pause, resume, preview are allowed.
  converter.Pause();
  ASSERT_TRUE(ServeMainThreadUntil([&] { return converter.Task(0)->HeldAtPausePoint(); }));
  converter.Resume();
  converter.SetPreview(true);
  converter.Stop(true);

  // done
  ASSERT_TRUE(converter.Terminated());
  ASSERT_TRUE(converter.Working());
  for (const Op& op : ops)
    EXPECT_EQ(refused([&] { op.Call(converter); }), std::string("Cannot ") + op.Action + " while working.");
  EXPECT_EQ(converter.TasksCount(), 2);
  EXPECT_EQ(refused([&] { converter.ClearTasks(); }), "");

  // idle again
  EXPECT_FALSE(converter.Working());
  EXPECT_FALSE(converter.Terminated());
  EXPECT_EQ(converter.TasksCount(), 0);
  AddTasks(converter, 2);
  for (const Op& op : ops)
    if (std::string(op.Action) != "StartTask") {
      EXPECT_EQ(refused([&] { op.Call(converter); }), "") << op.Action;
    }
}

// After an exchange (and a removal) before the run, events carry the tasks' current indexes.
TEST_F(ConverterTest, EventsCarryCurrentIndexes) {
  TEventLog log;
  TTestConverter converter;
  converter.ConfigureTask = [](TTestTask& ATask) {
    ATask.MaxIterations = 3;
    ATask.ProgressEvery = 3;
  };
  log.Attach(converter);
  AddTasks(converter, 3);
  converter.Task(0)->MaxIterations = 4;
  converter.Exchange(0, 2);  // the task of 4 polls is now at index 2
  converter.Task(1)->OnLoopStart = [] { throw FFmpegException("one"); };
  converter.RemoveTask(0);   // the failing one moves to 0, the long one to 1
  converter.Start(0);
  std::vector<TTerminateInfo> infos = log.Terminates();
  ExpectEachTaskOnceThenFinal(infos, 2);
  EXPECT_TRUE(InfoOf(infos, 0)->Exception);
  EXPECT_TRUE(InfoOf(infos, 1)->Finished);
  for (const TProgressInfo& progress : log.Progresses()) {
    EXPECT_EQ(progress.TaskIndex, 1);
    if (progress.FileIndex != -1) {
      EXPECT_EQ(progress.FrameNumber, 3);
    }
  }
}

// Start with nothing to run gives the final notification at once instead of working for ever.
TEST_F(ConverterTest, NothingToRunEndsAtOnce) {
  TEventLog log;
  TTestConverter converter;
  log.Attach(converter);
  converter.Start(2);
  std::vector<TTerminateInfo> infos = log.Terminates();
  ExpectEachTaskOnceThenFinal(infos, 0);
  EXPECT_TRUE(converter.Terminated());
  converter.ClearTasks();

  // A stop in the idle state reports every task and gives the final notification...
  converter.ConfigureTask = [](TTestTask& ATask) { ATask.MaxIterations = 3; };
  AddTasks(converter, 2);
  converter.Stop(true);
  infos = log.Terminates();
  ASSERT_EQ(infos.size(), 4u);
  EXPECT_EQ(infos.back().TaskIndex, -1);
  EXPECT_FALSE(converter.Working());
  EXPECT_TRUE(converter.Terminated());
  // ...and a start after it runs nothing again, but ends.
  converter.Start(1);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return log.Terminates().size() == 5u; }));
  EXPECT_EQ(log.Terminates().back().TaskIndex, -1);
  EXPECT_FALSE(converter.Task(0)->LoopEntered);
  EXPECT_TRUE(converter.Terminated());
  converter.ClearTasks();
  EXPECT_FALSE(converter.Working());

  // New tasks after the clear (they may sit where the old ones were) are reported by the next stop.
  AddTasks(converter, 2);
  converter.Stop(true);
  infos = log.Terminates();
  ASSERT_EQ(infos.size(), 8u);
  EXPECT_EQ(std::vector<int>({infos[5].TaskIndex, infos[6].TaskIndex, infos[7].TaskIndex}), std::vector<int>({0, 1, -1}));
  // The same for a task added after one was removed.
  converter.RemoveTask(1);
  ASSERT_EQ(converter.AddTask(FInput), 1) << converter.LastErrMsg();
  ASSERT_TRUE(converter.SetOutputFile(1, Out("again.avi"))) << converter.LastErrMsg();
  converter.Stop(true);
  infos = log.Terminates();
  ASSERT_EQ(infos.size(), 10u);
  EXPECT_EQ(std::vector<int>({infos[8].TaskIndex, infos[9].TaskIndex}), std::vector<int>({1, -1}));
}

// The progress interval reaches each task as its report interval; the verbosity too.
TEST_F(ConverterTest, RunSettingsReachTheTasks) {
  TTestConverter converter;
  converter.ConfigureTask = [](TTestTask& ATask) { ATask.MaxIterations = 1; };
  AddTasks(converter, 1);
  converter.SetProgressInterval(250);
  converter.SetVerbose(-1);
  converter.Start(0);
  EXPECT_EQ(converter.Task(0)->ReportInterval, 250000);
  EXPECT_EQ(converter.Task(0)->Fverbose, -1);
}

namespace {

// Stops converters whose terminate handler throws (see HandlerThrowingDuringStop) and exits with 0 when
// everything went as it should, else with 1 after naming what did not.

[[noreturn]] void StopWithAThrowingHandler(const std::string& AInput, const testing_support::TempDir& ADir) {
  std::string problems;
  auto expect = [&](bool AOk, const std::string& AWhat) {
    if (!AOk) problems += AWhat + "\n";
  };
  for (bool running : {true, false}) {
    const std::string run = running ? "running: " : "idle: ";
    TConcurrency concurrency;
    std::vector<TTerminateInfo> infos;
    TTestConverter converter;
    converter.ConfigureTask = [&](TTestTask& ATask) {
      ATask.Concurrency = &concurrency;
      ATask.MaxIterations = 0;  // until stopped
    };
    converter.SetOnTerminate([&](TCustomFFmpegVCL*, const TTerminateInfo& AInfo) {
      infos.push_back(AInfo);
      if (AInfo.TaskIndex >= 0) throw Exception("handler failed at task " + std::to_string(AInfo.TaskIndex));
    });
    for (int i = 0; i < 3; ++i) {
      const int index = converter.AddTask(AInput);
      expect(index == i, run + "AddTask: " + converter.LastErrMsg());
      expect(converter.SetOutputFile(index, ADir.File("out" + std::to_string(i) + ".avi")),
             run + "SetOutputFile: " + converter.LastErrMsg());
    }
    if (running) {
      converter.Start(2);
      expect(ServeMainThreadUntil([&] { return concurrency.Running == 2; }), run + "two tasks did not start");
    }
    std::string caught = "<nothing>";
    try {
      converter.Stop(true);
    } catch (const Exception& e) {
      caught = e.Message();
    }
    expect(infos.size() == 4, run + std::to_string(infos.size()) + " notifications");
    if (infos.size() != 4) continue;
    std::set<int> tasks;
    for (int i = 0; i < 3; ++i) {
      tasks.insert(infos[i].TaskIndex);
      expect(!infos[i].Finished, run + "task " + std::to_string(infos[i].TaskIndex) + " finished");
    }
    expect(tasks == std::set<int>{0, 1, 2}, run + "not every task was reported once");
    expect(infos[3].TaskIndex == -1, run + "the final notification is not the last");
    expect(caught == "handler failed at task " + std::to_string(infos[0].TaskIndex), run + "Stop raised " + caught);
    expect(converter.Terminated(), run + "not terminated");
    for (int i = 0; i < 3; ++i) expect(!converter.Task(i)->Converting(), run + "a task still converts");
  }
  std::fputs(problems.c_str(), stderr);
  testing_support::ExitRemovingTempDirs(problems.empty() ? 0 : 1);
}

}  // namespace

// A terminate handler that throws while Stop(true) runs: the notifications held during the stop are
// delivered when the stop is over, every one of them, and the first handler's exception then leaves Stop
// (as it leaves Start when a task's notification comes there); the stop has ended every task. Once with
// tasks running and pending, once in the idle state. Run in a process of its own, since the process
// must not be aborted.
TEST_F(ConverterTest, HandlerThrowingDuringStop) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(StopWithAThrowingHandler(FInput, FDir), ::testing::ExitedWithCode(0), "");
}

// A handler may stop the run from inside a progress event and from inside a terminate notification.
TEST_F(ConverterTest, HandlersMayStopTheRun) {
  for (bool fromProgress : {true, false}) {
    TEventLog log;
    TTestConverter converter;
    converter.ConfigureTask = [&](TTestTask& ATask) {
      ATask.MaxIterations = fromProgress ? 0 : 3;
      ATask.ProgressEvery = 2;
    };
    bool stopped = false;
    auto stop = [&] {
      if (stopped) return;
      stopped = true;
      converter.Stop(true);
    };
    if (fromProgress)
      log.AfterProgress = [&](const TProgressInfo&) { stop(); };
    else
      log.AfterTerminate = [&](const TTerminateInfo&) { stop(); };
    log.Attach(converter);
    AddTasks(converter, 5);
    converter.Start(2);
    ASSERT_TRUE(ServeMainThreadUntil([&] { return log.FinalSeen(); })) << fromProgress;
    std::vector<TTerminateInfo> infos = log.Terminates();
    ExpectEachTaskOnceThenFinal(infos, 5);
    EXPECT_TRUE(converter.Terminated());
  }
}

// The final notification is delivered before ClearTasks frees the tasks; a handler may clear the list
// from the final notification, on threads and inline (where it comes once the last run has returned).
TEST_F(ConverterTest, ClearingFromTheFinalNotification) {
  for (int threads : {3, 0}) {
    SCOPED_TRACE(threads);
    TEventLog log;
    TTestConverter converter;
    converter.ConfigureTask = [](TTestTask& ATask) { ATask.MaxIterations = 3; };
    log.AfterTerminate = [&](const TTerminateInfo& AInfo) {
      if (AInfo.TaskIndex == -1) converter.ClearTasks();
    };
    log.Attach(converter);
    AddTasks(converter, 3);
    converter.Start(threads);
    ASSERT_TRUE(ServeMainThreadUntil([&] { return log.FinalSeen(); }));
    ExpectEachTaskOnceThenFinal(log.Terminates(), 3);
    EXPECT_FALSE(converter.Working());
    EXPECT_EQ(converter.TasksCount(), 0);
  }
}

// Destroying the component while tasks run stops them; no handler runs afterwards.
TEST_F(ConverterTest, DestroyWhileRunning) {
  TEventLog log;
  {
    TTestConverter converter;
    converter.ConfigureTask = [](TTestTask& ATask) {
      ATask.MaxIterations = 0;
      ATask.ProgressEvery = 1;
    };
    log.Attach(converter);
    AddTasks(converter, 4);
    converter.Start(2);
    ASSERT_TRUE(ServeMainThreadUntil([&] { return log.Progresses().size() >= 2; }));
  }
  std::size_t seen = log.Entries.size();
  platform::ServeMainThreadQueue();
  EXPECT_EQ(log.Entries.size(), seen);
}

// The run closes the inputs the task's probes share: from the start on no probe is handed out, and
// the tasks' own probes are unbound.
TEST_F(ConverterTest, ProbesAreUnboundWhenTheRunStarts) {
  TTestConverter converter;
  converter.ConfigureTask = [](TTestTask& ATask) { ATask.MaxIterations = 2; };
  AddTasks(converter, 2);
  ASSERT_NE(converter.AVProbes(0, 0), nullptr);
  converter.Start(0);
  EXPECT_EQ(converter.AVProbes(0, 0), nullptr);
  EXPECT_EQ(converter.Task(0)->BoundAVProbe(0), nullptr);
  EXPECT_EQ(converter.Task(0)->GetAVProbe(0)->FileHandle(), nullptr);
  EXPECT_EQ(converter.Task(1)->GetAVProbe(0)->StreamCount(), -1);
}

// With events outside the main thread, progress runs in the conversion thread; the terminate
// notifications still come on the main thread.
TEST_F(ConverterTest, ProgressInTheConversionThread) {
  TEventLog log;
  TTestConverter converter;
  converter.SetTriggerEventInMainThread(false);
  converter.ConfigureTask = [](TTestTask& ATask) {
    ATask.MaxIterations = 4;
    ATask.ProgressEvery = 2;
  };
  log.Attach(converter);
  AddTasks(converter, 2);
  converter.Start(2);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return log.FinalSeen(); }));
  std::lock_guard<std::mutex> lock(log.Lock);
  int progress = 0;
  for (const auto& entry : log.Entries) {
    EXPECT_EQ(entry.MainThread, entry.Terminate);
    if (!entry.Terminate) ++progress;
  }
  EXPECT_EQ(progress, 6);
}

// Preview pictures reach the main thread as copies, the newest of a burst only; the custom hook runs in the calling thread and
// hands Update and StopHook back.
TEST_F(ConverterTest, PictureEvents) {
  std::vector<std::pair<int, TColor>> previews;
  std::vector<int> frames;
  TTestConverter converter;
  AddTasks(converter, 1);
  TBitmap picture(4, 2);
  picture.Fill(clWhite);
  converter.SetOnPreviewBitmap([&](TCustomFFmpegVCL*, const TPreviewInfo& AInfo) {
    previews.emplace_back(AInfo.TaskIndex, AInfo.Bitmap->Pixel(0, 0));
  });
  std::thread worker([&] {
    converter.DoPreviewBitmap(converter.Task(0), &picture, 7, 280000);
    picture.Fill(clBlack);  // the conversion goes on with its picture at once
  });
  worker.join();
  ASSERT_TRUE(ServeMainThreadUntil([&] { return !previews.empty(); }));
  EXPECT_EQ(previews[0], std::make_pair(0, clWhite));

  // Pictures that come faster than the main thread is served: only the newest one waits and arrives;
  // once it was delivered the next picture is posted again.
  previews.clear();
  converter.SetOnPreviewBitmap([&](TCustomFFmpegVCL*, const TPreviewInfo& AInfo) {
    previews.emplace_back(AInfo.TaskIndex, AInfo.Bitmap->Pixel(0, 0));
    frames.push_back(AInfo.FrameNumber);
  });
  auto burst = [&](int AFirstFrame) {
    std::thread sender([&] {
      for (int i = 0; i < 3; ++i) {
        picture.Fill(ColorRGB(10 * (AFirstFrame + i), 0, 0));
        converter.DoPreviewBitmap(converter.Task(0), &picture, AFirstFrame + i, 0);
      }
    });
    sender.join();
    while (platform::ServeMainThreadQueue()) {
    }
  };
  burst(1);
  burst(4);
  EXPECT_EQ(frames, (std::vector<int>{3, 6}));
  EXPECT_EQ(previews, (std::vector<std::pair<int, TColor>>{{0, ColorRGB(30, 0, 0)}, {0, ColorRGB(60, 0, 0)}}));

  converter.SetOnCustomHook([&](TCustomFFmpegVCL*, PHookInfo AInfo) {
    EXPECT_EQ(AInfo->FrameNumber, 3);
    EXPECT_TRUE(AInfo->Update);
    AInfo->Bitmap->SetPixel(0, 0, ColorRGB(1, 2, 3));
    AInfo->StopHook = true;
  });
  bool update = true, stopHook = false;
  converter.DoCustomHook(converter.Task(0), &picture, 3, 120000, update, stopHook);
  EXPECT_TRUE(update);
  EXPECT_TRUE(stopHook);
  EXPECT_EQ(picture.Pixel(0, 0), ColorRGB(1, 2, 3));
}
