// The converter component's run: starting tasks several at a time or inline, counting their ends, the
// final notification, pause, resume, stop, and the receivers that turn each task's events into the
// component's events.
#include <chrono>
#include <exception>
#include <thread>

#include "Src/FFmpegVCL/FFmpegVCL.h"
#include "platform/MainThread.h"

namespace {

// Counts, on the main thread only, the thread-mode starts under way there; events wait meanwhile.
class TMainStartScope {
public:
  explicit TMainStartScope(int& ADepth) : FDepth(platform::IsMainThread() ? &ADepth : nullptr) {
    if (FDepth != nullptr) ++*FDepth;
  }
  ~TMainStartScope() {
    if (FDepth != nullptr) --*FDepth;
  }
  TMainStartScope(const TMainStartScope&) = delete;
  TMainStartScope& operator=(const TMainStartScope&) = delete;

private:
  int* FDepth;
};

}  // namespace

// ---- starting -----------------------------------------------------------------------------------------

void TCustomFFmpegVCL::Start(int AThreadCount) {
  CheckNotWorking("StartTask");
  // The run closes the inputs that the tasks' probes share.
  for (int i = 0, n = FFFmpegList.Count(); i < n; ++i) FFFmpegList.Items(i)->UnbindAVProbes();
  bool threadMode = AThreadCount > 0;
  {
    platform::CriticalSectionGuard lock(FTerminateLock);
    FEndedTasks.clear();
    FCompleteTasks = 0;
    FCurrentTask = 0;
    FPendingTasks = FFFmpegList.Count();
    FTerminated = false;
    FStopped = false;
    FThreadMode = threadMode;
    FWorking = true;
    FPaused = false;
    FDeferredStarts = 0;
    // Nothing to run: the run is over at once.
    if (FPendingTasks == 0) TriggerFinalTerminateLocked();
  }
  if (threadMode) {
    for (int n = AThreadCount; n > 0 && HasPendingTasks(); --n) StartNextTask();
  } else {
    while (HasPendingTasks()) StartNextTask();
  }
  DeliverIfMainThread();
}

bool TCustomFFmpegVCL::HasPendingTasks() {
  platform::CriticalSectionGuard lock(FTerminateLock);
  return FPendingTasks > 0;
}

void TCustomFFmpegVCL::StartNextTask() {
  TFFmpeg* task = nullptr;
  bool threadMode = false;
  {
    platform::CriticalSectionGuard lock(FTerminateLock);
    if (FPendingTasks <= 0) return;
    --FPendingTasks;
    // Taken before it starts: a task that ends during its own start may start the next one.
    task = FFFmpegList.Items(FCurrentTask++);
    threadMode = FThreadMode;
    if (threadMode) ++FStartsInFlight;
  }
  if (!threadMode) {
    RunTaskInline(*task);
    // Delivered once the task's run has returned: a handler may free the task (ClearTasks from the
    // final notification).
    DeliverIfMainThread();
    return;
  }
  bool reports = false;
  {
    TMainStartScope scope(FMainStartDepth);
    struct InFlight {
      TCustomFFmpegVCL* Owner;
      ~InFlight() {
        platform::CriticalSectionGuard lock(Owner->FTerminateLock);
        if (--Owner->FStartsInFlight == 0) Owner->FStartsDone.notify_all();
      }
    } inFlight{this};
    reports = StartTaskThread(*task);
  }
  if (!reports) TaskEnded(task, nullptr);
  DeliverIfMainThread();
}

void TCustomFFmpegVCL::ConfigureTaskRun(TFFmpeg& ATask) {
  ATask.OptVerbose(FVerbose);
  ATask.ReportInterval = static_cast<std::int64_t>(FProgressInterval) * 1000;
  ATask.SetNewOutputFilesOnly(FNextOutputName);
}

bool TCustomFFmpegVCL::StartTaskThread(TFFmpeg& ATask) {
  // A task reported already (by a stop in the idle state) does not run again.
  if (ATask.Terminated() || ATask.Converting()) return false;
  ConfigureTaskRun(ATask);
  // A refused start reports at once, in this thread; a task whose notice thread runs reports from there.
  TConvertThread* thread = ATask.StartConvert(true, FThreadPriority);
  if (thread == nullptr) return true;
  // The conversion begins here or never: a stop that came since the task was taken from the pending
  // ones (the task that ended before it took it while the stop was on its way) finds its thread not
  // started, and the stop's own start of it ends the conversion before it has begun (no output is
  // written). The stop waits for this start to be over before it stops the tasks.
  platform::CriticalSectionGuard lock(FTerminateLock);
  if (FStopped) return true;
  // A pause that came while this task was being started holds it at its first pause point (Pause
  // sets the state before it pauses the tasks, and this task has its thread before it looks).
  if (FPaused) ATask.Pause();
  thread->Start();
  return true;
}

void TCustomFFmpegVCL::RunTaskInline(TFFmpeg& ATask) {
  if (ATask.Terminated() || ATask.Converting()) {
    TaskEnded(&ATask, nullptr);
    return;
  }
  ConfigureTaskRun(ATask);
  ATask.StartConvert(false, FThreadPriority);
}

// ---- ends of tasks ------------------------------------------------------------------------------------

void TCustomFFmpegVCL::DoTerminate(TCustomFFmpeg* ASender) {
  int index = FFFmpegList.IndexOf(ASender);
  if (index < 0) return;
  TTerminateInfo info;
  info.TaskIndex = index;
  info.Finished = ASender->Finished();
  info.Exception = ASender->FatalException();
  info.ExceptionMsg = ASender->FatalMessage();
  TaskEnded(ASender, &info);
}

void TCustomFFmpegVCL::TaskEnded(const TCustomFFmpeg* ATask, const TTerminateInfo* AInfo) {
  bool startNext = false;
  bool threadMode = true;
  {
    platform::CriticalSectionGuard lock(FTerminateLock);
    threadMode = FThreadMode;
    if (!FEndedTasks.insert(ATask).second) return;
    // Posted under the lock, so the final notification always comes after every task's own.
    if (AInfo != nullptr) PostTerminate(*AInfo);
    ++FCompleteTasks;
    if (FPendingTasks < 1) {
      if (FCompleteTasks >= FFFmpegList.Count()) TriggerFinalTerminateLocked();
    } else if (FThreadMode) {
      // While paused the place stays empty until Resume.
      if (FPaused)
        ++FDeferredStarts;
      else
        startNext = true;
    }
  }
  if (startNext) StartNextTask();
  // An inline run delivers after the task's run has returned (StartNextTask); here the task may still
  // be inside its own run.
  if (threadMode) DeliverIfMainThread();
}

void TCustomFFmpegVCL::TriggerFinalTerminateLocked() {
  // Done before the notification can reach a handler, which may then clear the list.
  FTerminated = true;
  TTerminateInfo info;
  info.TaskIndex = -1;
  info.Finished = true;
  PostTerminate(info);
}

void TCustomFFmpegVCL::PostTerminate(const TTerminateInfo& AInfo) {
  FEvents->Post([this, AInfo] { DeliverTerminate(AInfo); });
}

void TCustomFFmpegVCL::DeliverTerminate(const TTerminateInfo& AInfo) {
  if (FOnTerminate) FOnTerminate(this, AInfo);
}

void TCustomFFmpegVCL::DeliverIfMainThread() {
  if (platform::IsMainThread() && FMainStartDepth == 0) FEvents->Flush();
}

// ---- pause, resume, stop ------------------------------------------------------------------------------

void TCustomFFmpegVCL::Pause() {
  {
    platform::CriticalSectionGuard lock(FTerminateLock);
    FPaused = true;
  }
  FFFmpegList.PauseAll();
}

void TCustomFFmpegVCL::Resume() {
  int starts = 0;
  {
    platform::CriticalSectionGuard lock(FTerminateLock);
    FPaused = false;
    starts = FDeferredStarts;
    FDeferredStarts = 0;
  }
  FFFmpegList.ResumeAll();
  for (; starts > 0 && HasPendingTasks(); --starts) StartNextTask();
  DeliverIfMainThread();
}

void TCustomFFmpegVCL::WaitForStartsInFlight() {
  std::unique_lock<platform::CriticalSection> lock(FTerminateLock);
  FStartsDone.wait(lock, [this] { return FStartsInFlight == 0; });
}

void TCustomFFmpegVCL::Stop(bool AWaitFor) {
  // While stopping, the main thread serves its queue as it waits; events wait until the stop is over
  // (a handler could otherwise free the tasks being stopped), and the task list stays as it is. The
  // events held meanwhile are delivered when the stop has ended every task, here and not from a
  // destructor: an exception of a handler then leaves Stop as it leaves every other call that delivers
  // events (Start, Resume), after the later events were delivered too.
  ++FStopDepth;
  FEvents->Hold();
  try {
    StopTasks(AWaitFor);
  } catch (...) {
    EndStop();
    throw;
  }
  EndStop();
}

void TCustomFFmpegVCL::EndStop() {
  --FStopDepth;
  FEvents->Release();
}

void TCustomFFmpegVCL::StopTasks(bool AWaitFor) {
  {
    platform::CriticalSectionGuard lock(FTerminateLock);
    FPendingTasks = 0;
    FStopped = true;
    FDeferredStarts = 0;
    FPaused = false;  // the stopped conversions are released from their pause points
  }
  // A task taken for starting by another thread is running (or reported) before it is stopped.
  WaitForStartsInFlight();
  FFFmpegList.StopAll(AWaitFor);
  // A task's wait can end just before the task is counted (it marks itself ended, then reports), so
  // the run's end is awaited too: it is delivered when the events are released on return. Only the
  // main thread waits for it, and only in thread mode (an inline task may be the caller's own run).
  if (AWaitFor && platform::IsMainThread() && FThreadMode) WaitForRunEnd();
}

void TCustomFFmpegVCL::WaitForRunEnd() {
  while (FWorking && !FTerminated) {
    platform::PumpMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// ---- progress and pictures ----------------------------------------------------------------------------

void TCustomFFmpegVCL::DoProgress(TCustomFFmpeg* ASender, int AFileIndex, int AFrameNumber, int AFPS,
                                  float AQuality, float ABitRate, std::int64_t ACurrentSize,
                                  std::int64_t ACurrentDuration, std::int64_t ATotalDuration) {
  if (!FHasProgress) return;
  int index = FFFmpegList.IndexOf(ASender);
  if (index < 0) return;
  TProgressInfo info{index,       AFileIndex,   AFrameNumber,     AFPS,          AQuality,
                     ABitRate,    ACurrentSize, ACurrentDuration, ATotalDuration};
  if (FTriggerEventInMainThread) {
    // The conversion goes on at once; the main thread raises the event in order with the others.
    FEvents->Post([this, info]() mutable { TriggerProgress(info); });
    DeliverIfMainThread();
    return;
  }
  platform::CriticalSectionGuard lock(FProgressLock);
  FProgressInfo = info;
  TriggerProgress(FProgressInfo);
}

void TCustomFFmpegVCL::TriggerProgress(TProgressInfo& AInfo) {
  if (FOnProgress) FOnProgress(this, &AInfo);
}

void TCustomFFmpegVCL::DoOutputRenamed(TCustomFFmpeg* ASender, int AOutputIndex, const std::string& AOldName,
                                       const std::string& ANewName) {
  if (!FHasOutputRenamed) return;
  int index = FFFmpegList.IndexOf(ASender);
  if (index < 0) return;
  TOutputRenamedInfo info{index, AOutputIndex, AOldName, ANewName};
  auto raise = [this](const TOutputRenamedInfo& AInfo) {
    if (FOnOutputRenamed) FOnOutputRenamed(this, AInfo);
  };
  if (FTriggerEventInMainThread) {
    FEvents->Post([raise, info] { raise(info); });
    DeliverIfMainThread();
    return;
  }
  platform::CriticalSectionGuard lock(FProgressLock);
  raise(info);
}

void TCustomFFmpegVCL::DoPreviewBitmap(TCustomFFmpeg* ASender, TBitmap* ABitmap, int AFrameNumber,
                                       std::int64_t APTS) {
  if (!FHasPreviewBitmap) return;
  int index = FFFmpegList.IndexOf(ASender);
  if (index < 0) return;
  TPreviewInfo info{index, ABitmap, AFrameNumber, APTS};
  if (FTriggerEventInMainThread) {
    // The picture belongs to the conversion, which goes on: the main thread gets a copy, the newest
    // one when several came before it was served.
    {
      platform::CriticalSectionGuard lock(FPreviewLock);
      auto [slot, fresh] = FWaitingPreviews.try_emplace(ASender);
      TWaitingPreview& waiting = slot->second;
      waiting.Info = info;
      if (ABitmap == nullptr)
        waiting.Picture.reset();
      else if (waiting.Picture)
        *waiting.Picture = *ABitmap;
      else
        waiting.Picture = std::make_shared<TBitmap>(*ABitmap);
      if (!fresh) return;  // the call posted for the older picture delivers this one
    }
    FEvents->Post([this, ASender] { DeliverWaitingPreview(ASender); });
    DeliverIfMainThread();
    return;
  }
  platform::CriticalSectionGuard lock(FPreviewLock);
  FPreviewInfo = info;
  TriggerPreviewBitmap(FPreviewInfo);
}

void TCustomFFmpegVCL::DeliverWaitingPreview(const TCustomFFmpeg* ATask) {
  TWaitingPreview waiting;
  {
    platform::CriticalSectionGuard lock(FPreviewLock);
    auto found = FWaitingPreviews.find(ATask);
    if (found == FWaitingPreviews.end()) return;
    waiting = std::move(found->second);
    FWaitingPreviews.erase(found);
  }
  waiting.Info.Bitmap = waiting.Picture.get();
  TriggerPreviewBitmap(waiting.Info);
}

void TCustomFFmpegVCL::DropWaitingPreviews() {
  platform::CriticalSectionGuard lock(FPreviewLock);
  FWaitingPreviews.clear();
}

void TCustomFFmpegVCL::TriggerPreviewBitmap(const TPreviewInfo& AInfo) {
  if (FOnPreviewBitmap) FOnPreviewBitmap(this, AInfo);
}

void TCustomFFmpegVCL::DoCustomHook(TCustomFFmpeg* ASender, TBitmap* ABitmap, int AFrameNumber, std::int64_t APTS,
                                    bool& AUpdate, bool& AStopHook) {
  if (!FHasCustomHook) return;
  int index = FFFmpegList.IndexOf(ASender);
  if (index < 0) return;
  platform::CriticalSectionGuard lock(FHookLock);
  FHookInfo = THookInfo{index, ABitmap, AFrameNumber, APTS, AUpdate, AStopHook};
  if (FOnCustomHook) FOnCustomHook(this, &FHookInfo);
  AUpdate = FHookInfo.Update;
  AStopHook = FHookInfo.StopHook;
}
