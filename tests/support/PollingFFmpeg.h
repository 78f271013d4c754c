// A transcoder whose loop only polls the stop and pause flags, for tests of run control and of anything
// that drives a transcoder without media. Every protected field of TCustomFFmpeg is reachable through
// Self() from code inside a subclass (tests derive from TPollingFFmpeg or use its helpers).
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "Src/FFmpeg/FFmpeg.h"
#include "platform/MainThread.h"

namespace testing_support {

class TPollingFFmpeg : public TCustomFFmpeg {
public:
  explicit TPollingFFmpeg(int AMaxFiles = 1) : TCustomFFmpeg(AMaxFiles) {}
  ~TPollingFFmpeg() override { Shutdown(); }

  // Pretends AInputs inputs and AOutputs outputs are open (no contexts behind them).
  void SetFileCounts(int AInputs, int AOutputs) {
    Fnb_input_files = AInputs;
    Fnb_output_files = AOutputs;
  }
  // The loop ends by itself after this many polls; 0: only a stop ends it.
  std::atomic<int> MaxIterations{0};
  // Polls made so far.
  std::atomic<int> Iterations{0};
  // Runs once at the start of the loop (in the loop's thread), e.g. to throw.
  std::function<void()> OnLoopStart;
  // System id of the thread that ran the loop.
  std::atomic<std::uint32_t> LoopThreadId{0};

  using TCustomFFmpeg::HeldAtPausePoint;

protected:
  void Transcode() override {
    LoopThreadId = platform::CurrentThreadId();
    if (OnLoopStart) OnLoopStart();
    while (PausePoint()) {
      int done = ++Iterations;
      if (MaxIterations > 0 && done >= MaxIterations) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    FFinished = !FBroken;
  }
};

}  // namespace testing_support
