// A converter component whose tasks the tests can reach: tasks expose the transcoder's option state
// and can replace the transcoding loop by one that only polls the stop and pause flags (and raises
// progress now and then), so that run control is tested without media work. A log records the
// component's events with their threads.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Src/FFmpegVCL/FFmpegVCL.h"
#include "platform/MainThread.h"
#include "tests/support/MediaGenerator.h"
#include "tests/support/TestSupport.h"

namespace converter_tests {

// Tasks running their loop at the same time, and the most seen at once.
struct TConcurrency {
  std::atomic<int> Running{0};
  std::atomic<int> Peak{0};
  void Enter() {
    int now = ++Running;
    int peak = Peak;
    while (now > peak && !Peak.compare_exchange_weak(peak, now)) {
    }
  }
  void Leave() { --Running; }
};

class TTestTask : public TFFmpeg {
public:
  explicit TTestTask(int AMaxFiles) : TFFmpeg(AMaxFiles) {}
  ~TTestTask() override { Shutdown(); }

  // false: the real transcoding loop runs (the counting and OnLoopStart still apply).
  bool Polling = true;
  // The loop ends by itself after this many polls; 0: only a stop ends it.
  std::atomic<int> MaxIterations{20};
  // false: the polling loop never holds at a pause point (a task already past its last one).
  bool HoldsAtPausePoints = true;
  // A progress event every this many polls (0: none), and one at the end.
  int ProgressEvery = 0;
  // Runs at the start of the loop (in its thread), e.g. to throw.
  std::function<void()> OnLoopStart;
  TConcurrency* Concurrency = nullptr;
  std::atomic<bool> LoopEntered{false};
  std::atomic<std::uint32_t> LoopThreadId{0};

  using TCustomFFmpeg::Faudio_channels;
  using TCustomFFmpeg::Faudio_codec_name;
  using TCustomFFmpeg::Faudio_disable;
  using TCustomFFmpeg::Faudio_language;
  using TCustomFFmpeg::Faudio_sample_rate;
  using TCustomFFmpeg::Faudio_sync_method;
  using TCustomFFmpeg::Faudio_volume;
  using TCustomFFmpeg::Fcopy_ts;
  using TCustomFFmpeg::Fframe_height;
  using TCustomFFmpeg::Fframe_rate;
  using TCustomFFmpeg::Fframe_width;
  using TCustomFFmpeg::Finput_sync;
  using TCustomFFmpeg::Fmetadata;
  using TCustomFFmpeg::Fmux_max_delay;
  using TCustomFFmpeg::Fmux_preload;
  using TCustomFFmpeg::Foutput_setups;
  using TCustomFFmpeg::Frecording_time;
  using TCustomFFmpeg::Frecording_timestamp;
  using TCustomFFmpeg::Fstart_time;
  using TCustomFFmpeg::Fsubtitle_disable;
  using TCustomFFmpeg::Fsubtitle_language;
  using TCustomFFmpeg::FTotalOutputDuration;
  using TCustomFFmpeg::Fverbose;
  using TCustomFFmpeg::Fvideo_codec_name;
  using TCustomFFmpeg::Fvideo_disable;
  using TCustomFFmpeg::Fvideo_language;
  using TCustomFFmpeg::Fvideo_sync_method;
  using TCustomFFmpeg::HeldAtPausePoint;

  // Pretends AInputs inputs and AOutputs outputs are open (no contexts behind them).
  void PretendFiles(int AInputs, int AOutputs) {
    Fnb_input_files = AInputs;
    Fnb_output_files = AOutputs;
  }

  // Name of the encoder of stream AStream of output AOutput ("copy" for stream copy, "" when none).
  std::string OutputEncoder(int AOutput, int AStream) const {
    const auto& setup = Foutput_setups.at(AOutput);
    if (!setup || AStream >= static_cast<int>(setup->streams.size())) return "";
    const TOutputStreamSetup& stream = setup->streams[AStream];
    if (stream.stream_copy) return "copy";
    return stream.encoder != nullptr ? stream.encoder->name : "";
  }
  int OutputStreamCount(int AOutput) const {
    const auto& setup = Foutput_setups.at(AOutput);
    return setup ? static_cast<int>(setup->streams.size()) : 0;
  }

protected:
  void Transcode() override {
    LoopThreadId = platform::CurrentThreadId();
    LoopEntered = true;
    if (Concurrency != nullptr) Concurrency->Enter();
    struct Leave {
      TConcurrency* C;
      ~Leave() {
        if (C != nullptr) C->Leave();
      }
    } leave{Concurrency};
    if (OnLoopStart) OnLoopStart();
    if (!Polling) {
      TFFmpeg::Transcode();
      return;
    }
    int done = 0;
    while (HoldsAtPausePoints ? PausePoint() : !FBroken.load()) {
      done = ++Iterations;
      if (ProgressEvery > 0 && done % ProgressEvery == 0 && FOnProgress)
        FOnProgress(this, 0, done, 25, 2.0f, 100.0f, done * 1000, done * 40000, -1);
      if (MaxIterations > 0 && done >= MaxIterations) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (ProgressEvery > 0 && FOnProgress) FOnProgress(this, -1, done, 25, 2.0f, 100.0f, done * 1000, done * 40000, -1);
    FFinished = !FBroken;
  }

public:
  std::atomic<int> Iterations{0};
};

// The component with test tasks; ConfigureTask runs on every new task before it is set up.
class TTestConverter : public TFFmpegVCL {
public:
  ~TTestConverter() override { Shutdown(); }
  std::function<void(TTestTask&)> ConfigureTask;
  TTestTask* Task(int AIndex) const { return static_cast<TTestTask*>(Tasks(AIndex)); }
  using TCustomFFmpegVCL::DoCustomHook;
  using TCustomFFmpegVCL::DoPreviewBitmap;

protected:
  std::unique_ptr<TFFmpeg> NewTask(int AMaxFiles) override {
    auto task = std::make_unique<TTestTask>(AMaxFiles);
    if (ConfigureTask) ConfigureTask(*task);
    return task;
  }
};

// The component's events as they arrive.
struct TEventLog {
  struct Entry {
    bool Terminate = false;
    TTerminateInfo Info;
    TProgressInfo Progress;
    bool MainThread = false;
  };
  std::mutex Lock;
  std::vector<Entry> Entries;
  // Called (on the delivering thread) after each terminate notification was logged.
  std::function<void(const TTerminateInfo&)> AfterTerminate;
  std::function<void(const TProgressInfo&)> AfterProgress;

  void Attach(TCustomFFmpegVCL& AConverter) {
    AConverter.SetOnTerminate([this](TCustomFFmpegVCL*, const TTerminateInfo& AInfo) {
      {
        std::lock_guard<std::mutex> lock(Lock);
        Entry entry;
        entry.Terminate = true;
        entry.Info = AInfo;
        entry.MainThread = platform::IsMainThread();
        Entries.push_back(entry);
      }
      if (AfterTerminate) AfterTerminate(AInfo);
    });
    AConverter.SetOnProgress([this](TCustomFFmpegVCL*, PProgressInfo AInfo) {
      {
        std::lock_guard<std::mutex> lock(Lock);
        Entry entry;
        entry.Progress = *AInfo;
        entry.MainThread = platform::IsMainThread();
        Entries.push_back(entry);
      }
      if (AfterProgress) AfterProgress(*AInfo);
    });
  }
  std::vector<TTerminateInfo> Terminates() {
    std::lock_guard<std::mutex> lock(Lock);
    std::vector<TTerminateInfo> result;
    for (const Entry& e : Entries)
      if (e.Terminate) result.push_back(e.Info);
    return result;
  }
  std::vector<TProgressInfo> Progresses() {
    std::lock_guard<std::mutex> lock(Lock);
    std::vector<TProgressInfo> result;
    for (const Entry& e : Entries)
      if (!e.Terminate) result.push_back(e.Progress);
    return result;
  }
  bool AllOnMainThread() {
    std::lock_guard<std::mutex> lock(Lock);
    for (const Entry& e : Entries)
      if (!e.MainThread) return false;
    return true;
  }
  bool FinalSeen() {
    for (const TTerminateInfo& info : Terminates())
      if (info.TaskIndex == -1) return true;
    return false;
  }
};

// One conversion of a batch.
struct TJob {
  std::string Input;
  std::string Output;
  TOutputOptions Options;
  std::vector<std::string> MoreInputs;  // added to the task after Input (a join with Options.Join)
};

// Runs the jobs as one batch of real conversions with Start(4) and returns each task's terminate notice
// by task index (test failures are recorded when a job cannot be set up or the batch does not end).
// AConfigure, when given, runs on every task as it is made.
inline std::map<int, TTerminateInfo> RunBatch(std::vector<TJob>& AJobs, std::function<void(TTestTask&)> AConfigure = {}) {
  TEventLog log;
  TTestConverter converter;
  converter.ConfigureTask = [&AConfigure](TTestTask& ATask) {
    ATask.Polling = false;
    if (AConfigure) AConfigure(ATask);
  };
  log.Attach(converter);
  for (std::size_t i = 0; i < AJobs.size(); ++i) {
    int index = converter.AddTask(AJobs[i].Input);
    EXPECT_EQ(index, static_cast<int>(i)) << converter.LastErrMsg();
    if (index < 0) return {};
    for (const std::string& input : AJobs[i].MoreInputs)
      EXPECT_TRUE(converter.AddInputFile(index, input)) << converter.LastErrMsg();
    EXPECT_TRUE(converter.SetOutputFile(index, AJobs[i].Output, &AJobs[i].Options)) << converter.LastErrMsg();
  }
  converter.Start(4);
  EXPECT_TRUE(testing_support::ServeMainThreadUntil([&] { return log.FinalSeen(); }, 300000));
  std::map<int, TTerminateInfo> result;
  for (const TTerminateInfo& info : log.Terminates())
    if (info.TaskIndex >= 0) result[info.TaskIndex] = info;
  EXPECT_EQ(result.size(), AJobs.size());
  return result;
}

// Loads the libraries and makes one small clip the tasks open.
class ConverterTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries));
    FInput = testing_support::MakeClipOrFail(FDir, "in.avi", testing_support::AviPcmClip());
    ASSERT_FALSE(FInput.empty());
  }
  std::string Out(const std::string& AName) const { return FDir.File(AName); }

  // ACount tasks of the clip, each with an output of its own ("out<i>.avi"); asserts they were made.
  void AddTasks(TTestConverter& AConverter, int ACount) {
    for (int i = 0; i < ACount; ++i) {
      int index = AConverter.AddTask(FInput);
      ASSERT_EQ(index, i) << AConverter.LastErrMsg();
      ASSERT_TRUE(AConverter.SetOutputFile(index, Out("out" + std::to_string(i) + ".avi"))) << AConverter.LastErrMsg();
    }
  }

  testing_support::TempDir FDir{"converter"};
  std::string FInput;
};

}  // namespace converter_tests
