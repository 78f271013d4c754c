// The converter component: a list of conversion tasks, each built from a TInputOptions and a
// TOutputOptions by turning their fields into transcoder options, run several at a time on conversion
// threads (or one after another in the caller's thread), with progress and terminate events.
// TCustomFFmpegVCL holds the logic; TFFmpegVCL is the form the main window places.
//
// Run states:
//   idle     Working() false, Terminated() false   after construction and ClearTasks
//   running  Working() true,  Terminated() false   after Start
//   done     Working() true,  Terminated() true    after the final terminate notification was given
// While Working() is true, AddTask, AddInputFile, SetOutputFile, SetOutputStream, Exchange, RemoveTask
// and Start raise Exception "Cannot %s while working."; ClearTasks is refused while running ("Cannot
// ClearTasks while working.") and brings the component back to idle from done.
//
// Events, and the threads they run in:
//  - OnTerminate: once per task when it ends (also when it failed, was stopped or never ran), then one
//    final notification with TaskIndex -1, always the last. Delivered on the main thread: a conversion
//    or notice thread posts it and goes on (it never waits for the main thread), the main thread runs
//    it when it serves its queue (platform::ServeMainThreadQueue / PumpMessages). When the task ends on
//    the main thread itself (Start(0), a failed start) the notification runs there as soon as the
//    task's run has returned (before the next task starts), so a handler may free the tasks.
//  - OnProgress and OnPreviewBitmap: with TriggerEventInMainThread (the default) delivered on the main
//    thread the same way, in order with the terminate notifications (a task's progress always comes
//    before its own terminate notification); otherwise in the conversion thread, one task at a time.
//    At most one preview picture per task waits for the main thread: a newer one replaces it (the
//    handler sees the newest picture, and a busy main thread never lets copies pile up).
//  - OnOutputRenamed (only with SetNewOutputFilesOnly): delivered like OnProgress, before the task's
//    later progress and its terminate notification.
//  - OnCustomHook: always in the conversion thread, one task at a time.
//  A handler gets the record by pointer or reference, valid during the call. A program that starts
//  tasks on threads must serve the main-thread queue to receive its events. Handlers may call every
//  operation of the component, Stop(true) included.
//  Stop(true) on the main thread returns after every task and the final notification were delivered.
//
// Threads and locks of the component itself:
//  - Every public operation belongs to the configuring thread, in practice the main thread, which
//    also destroys the component (Pause and Resume may also come from other threads). Event handlers
//    may be set and cleared on the main thread at any time: each is replaced under the lock that the
//    conversion threads hold while they read and call it.
//  - FTerminateLock guards the run bookkeeping (FPendingTasks, FCurrentTask, FCompleteTasks,
//    FStartsInFlight, FDeferredStarts, FStopped, the paused state) and the order in which terminate
//    notifications are posted; it is held only for bookkeeping and while a task's conversion thread,
//    made already, is let go (so that a stop comes either before a conversion begins or after), never
//    while a task runs or a handler runs.
//  - FProgressLock, FPreviewLock, FHookLock guard FProgressInfo, FPreviewInfo, FHookInfo while an event
//    is raised in a conversion thread; FPreviewLock also guards FWaitingPreviews.
//  - The properties read by conversion threads are std::atomic.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "Src/AVProbe/AVProbe.h"
#include "Src/FFBaseComponent.h"
#include "Src/FFmpeg/OptionRecords.h"
#include "Src/FFmpegVCL/FFmpegTask.h"
#include "Src/FFmpegVCL/MainThreadEvents.h"
#include "Src/MyUtils.h"
#include "platform/Bitmap.h"
#include "platform/Sync.h"
#include "platform/Thread.h"

class TCustomFFmpegVCL;

using TThreadPriority = platform::ThreadPriority;

// Progress of a task (as computed by the transcoder's progress report).
struct TProgressInfo {
  int TaskIndex = 0;                 // index of the task in the list
  int FileIndex = 0;                 // input file being read; -1 in the task's last report
  int FrameNumber = 0;               // frames of the first video output so far; -1 without video
  int FPS = 0;                       // its frames per second; -1 without video
  float Quality = 0.0f;              // the video quantiser; -1 when there is none
  float BitRate = 0.0f;              // kbit/s
  std::int64_t CurrentSize = 0;      // bytes written
  std::int64_t CurrentDuration = 0;  // microseconds converted
  std::int64_t TotalDuration = 0;    // microseconds expected; -1 when unknown
};
using PProgressInfo = TProgressInfo*;

// End of a task, or of the whole run (TaskIndex -1).
struct TTerminateInfo {
  int TaskIndex = 0;     // -1 for the final notification
  bool Finished = false; // the conversion ran to its end (not stopped, not failed)
  bool Exception = false;  // a failure ended or marred the task
  std::string ExceptionMsg;
};

// A decoded picture of a task for OnCustomHook.
struct THookInfo {
  int TaskIndex = 0;
  TBitmap* Bitmap = nullptr;  // the picture; draw into it and leave Update true to change the frame
  int FrameNumber = 0;
  std::int64_t PTS = 0;       // microseconds
  bool Update = true;
  bool StopHook = false;      // set true to unplug the hook for the rest of the task's run
};
using PHookInfo = THookInfo*;

// A preview picture of a task for OnPreviewBitmap.
struct TPreviewInfo {
  int TaskIndex = 0;
  TBitmap* Bitmap = nullptr;  // valid during the call
  int FrameNumber = 0;
  std::int64_t PTS = 0;       // microseconds
};

// An output file of a task created under another name than it was given, because that name was taken.
struct TOutputRenamedInfo {
  int TaskIndex = 0;
  int OutputIndex = 0;
  std::string OldName;  // the name the output was given
  std::string NewName;  // the name of the file the task writes
};

// Event types of the component; Sender is always the component.
using TConverterProgressEvent = std::function<void(TCustomFFmpegVCL* ASender, PProgressInfo AProgressInfo)>;
using TConverterTerminateEvent =
    std::function<void(TCustomFFmpegVCL* ASender, const TTerminateInfo& ATerminateInfo)>;
using TConverterCustomHookEvent = std::function<void(TCustomFFmpegVCL* ASender, PHookInfo AHookInfo)>;
using TConverterPreviewBitmapEvent =
    std::function<void(TCustomFFmpegVCL* ASender, const TPreviewInfo& APreviewInfo)>;
using TConverterOutputRenamedEvent =
    std::function<void(TCustomFFmpegVCL* ASender, const TOutputRenamedInfo& AInfo)>;

class TCustomFFmpegVCL : public TFFBaseComponent {
public:
  TCustomFFmpegVCL();
  // Drops the events not yet delivered, stops every task (waiting for its threads) and frees it.
  // Configuring (main) thread.
  ~TCustomFFmpegVCL() override;

  // ---- libraries -----------------------------------------------------------------------------------
  // Whether the converter library set is loaded. LoadAVLib sets the loader's library folder to APath
  // and loads the set; on failure LastErrMsg := the loader's message. UnloadAVLib unloads the set.
  bool AVLibLoaded() const;
  bool LoadAVLib(const TPathFileName& APath);
  void UnloadAVLib();

  // ---- building the task list (configuring thread, while not working) -------------------------------
  // A new task with AFileName as its first input, opened with the options of AOptions (may be null;
  // an empty AOptions->FileName becomes AFileName in the caller's record). Returns the new task index,
  // or -1 with LastErrMsg (the input cannot be opened, an option is refused, the libraries are not
  // loaded); the task count is then unchanged. Raises "Cannot AddTask while working." and the
  // EAssertionFailed of a CustomMaxFiles outside 1..512.
  int AddTask(const std::string& AFileName, PInputOptions AOptions = nullptr);
  // The same with the options given as an extra options text: a line named "TimeStart" (any case) sets
  // the start time in microseconds (none when the value is no number); every other line goes on as an
  // extra option of the input.
  int AddTask(const std::string& AFileName, const std::string& AExtOptions);
  // The task form for a stream object: the file name "stream:<address>:<APrivateData>". No protocol
  // serves such names, so opening fails with the opener's message unless one is added.
  int AddStreamTask(const void* AStream, const std::string& APrivateData, PInputOptions AOptions = nullptr);
  // One more input for task ATaskIndex. False with LastErrMsg ("max input files %d reached", the
  // opener's text, a refused option). Raises "Cannot AddInputFile while working." and the list index
  // error for a bad index.
  bool AddInputFile(int ATaskIndex, const std::string& AFileName, PInputOptions AOptions = nullptr);
  bool AddInputFile(int ATaskIndex, const std::string& AFileName, const std::string& AExtOptions);
  // The next output of task ATaskIndex from AOptions (may be null; an empty AOptions->FileName becomes
  // AFileName in the caller's record). The output file itself is created only when the task starts;
  // an existing file of that name is untouched until then. False with LastErrMsg ("max output files %d
  // reached", the opener's text, a refused option; a refused new-stream line leaves the output set up).
  // Raises "Cannot SetOutputFile while working." and the list index error for a bad index.
  bool SetOutputFile(int ATaskIndex, const std::string& AFileName, POutputOptions AOptions = nullptr);
  // The same with an extra options text: "Hook"/"CustomHook" and "Join" (any case) switch those on;
  // "TimeStart" and "TimeLength" set those times in microseconds; every other line goes on as an
  // extra option of the output.
  bool SetOutputFile(int ATaskIndex, const std::string& AFileName, const std::string& AExtOptions);
  // The output form for a stream object (see AddStreamTask).
  bool SetOutputStream(int ATaskIndex, const void* AStream, POutputOptions AOptions, const std::string& APrivateData);
  // Frees every task and returns to idle (LastErrMsg emptied). Events of the old tasks still waiting
  // are delivered first. Raises "Cannot ClearTasks while working." while running.
  void ClearTasks();
  // Swaps two tasks / frees one (later tasks move down). Raise while working and for bad indexes.
  void Exchange(int ATaskIndex1, int ATaskIndex2);
  void RemoveTask(int ATaskIndex);

  // ---- running ---------------------------------------------------------------------------------------
  // Runs every task: AThreadCount > 0 on conversion threads, at most AThreadCount at a time, returning at
  // once; AThreadCount <= 0 one after another in the caller's thread, returning after every task ran and
  // every event was delivered. With no task that can run (an empty list, or tasks that were all
  // reported already by a Stop in the idle state) the final notification comes at once. Raises
  // "Cannot StartTask while working.".
  void Start(int AThreadCount);
  // Pause is a state of the component: while paused no task starts (a task that ends leaves its place
  // empty until Resume) and every running conversion holds at its next pause point (in the loop, while
  // draining its codecs, before its trailer). Resume releases the conversions and starts the tasks
  // whose places were freed meanwhile. Start and Stop end the paused state. Any thread.
  void Pause();
  void Resume();
  bool Paused() const { return FPaused; }
  // Ends the run early: no further task starts, running ones stop (ending with Finished false), tasks
  // that never ran are reported at once, then the final notification. With AWaitFor, returns after
  // every running task has finished its run body and every never-started task was reported; on the
  // main thread also after all of these events were delivered. The events of the stop are delivered
  // once every task was stopped; an exception a handler raises then leaves Stop (after the other
  // events were delivered), as it leaves Start or Resume.
  void Stop(bool AWaitFor);

  // ---- properties ------------------------------------------------------------------------------------
  const std::string& About() const { return FAbout; }
  void SetAbout(const std::string& AValue) { FAbout = AValue; }
  static std::string Version() { return "3.3"; }
  // The component's own probe; the caller loads files into it.
  TAVProbe* AVProbe() const { return FAVProbe.get(); }
  // The probe bound to input AFileIndex of task ATaskIndex; nullptr when that input has none, and for
  // every task once the component has started (the run closes the inputs the probes share). A bad task
  // index raises the list index error. The pointer is valid until the task is removed or the
  // component starts.
  TAVProbe* AVProbes(int ATaskIndex, int AFileIndex) const;
  const std::string& LastErrMsg() const { return FLastErrMsg; }
  int TasksCount() const { return FFFmpegList.Count(); }
  // The task at ATaskIndex (for inspection; list index error for a bad index).
  TFFmpeg* Tasks(int ATaskIndex) const { return FFFmpegList.Items(ATaskIndex); }
  // Inputs and outputs each new task can take (1..512; checked when a task is made).
  int CustomMaxFiles() const { return FCustomMaxFiles; }
  void SetCustomMaxFiles(int AValue) { FCustomMaxFiles = AValue; }
  // New tasks get the post hook phPreview / phBitmap; writing switches it in every existing task too
  // (allowed while running).
  bool Preview() const { return FPreview; }
  void SetPreview(bool AValue);
  bool PreviewBitmap() const { return FPreviewBitmap; }
  void SetPreviewBitmap(bool AValue);
  // Minimum time between progress events of a task, milliseconds; values of 100 or less store 100.
  int ProgressInterval() const { return FProgressInterval; }
  void SetProgressInterval(int AValue);
  bool Terminated() const { return FTerminated; }
  bool Working() const { return FWorking; }
  TThreadPriority ThreadPriority() const { return FThreadPriority; }
  void SetThreadPriority(TThreadPriority AValue) { FThreadPriority = AValue; }
  bool TriggerEventInMainThread() const { return FTriggerEventInMainThread; }
  void SetTriggerEventInMainThread(bool AValue) { FTriggerEventInMainThread = AValue; }
  void* UserData() const { return FData; }
  void SetUserData(void* AValue) { FData = AValue; }
  // Output files made only as new files by the tasks of the runs started afterwards (the transcoder's
  // SetNewOutputFilesOnly, Src/FFmpeg/FFmpeg.h): no task writes over an existing file; one whose output
  // name is taken when it starts writes under the name ANextName gives, and OnOutputRenamed tells.
  // Empty (the default): existing files are written over. Each task gets a copy of ANextName when it
  // starts and calls it in its conversion thread, so copies run at once in several threads. Raises
  // "Cannot SetNewOutputFilesOnly while working.".
  void SetNewOutputFilesOnly(TNextOutputName ANextName);
  // Verbosity given to every task (transcoder option "v").
  int Verbose() const { return FVerbose; }
  void SetVerbose(int AValue) { FVerbose = AValue; }

  // ---- events (set while no task runs; clearing is always allowed on the main thread) ---------------
  void SetOnProgress(TConverterProgressEvent AHandler);
  void SetOnTerminate(TConverterTerminateEvent AHandler);
  void SetOnCustomHook(TConverterCustomHookEvent AHandler);
  void SetOnPreviewBitmap(TConverterPreviewBitmapEvent AHandler);
  void SetOnOutputRenamed(TConverterOutputRenamedEvent AHandler);

protected:
  // Drops the events not yet delivered (for good), stops every task (waiting for its threads) and frees
  // the tasks. The destructor calls it; a subclass that overrides one of
  // the receivers below calls it first thing in its own destructor, so that no conversion thread calls
  // into a part of the object that is already gone. Configuring (main) thread.
  void Shutdown();

  // Makes the transcoder of a new task (tests give tasks of their own).
  virtual std::unique_ptr<TFFmpeg> NewTask(int AMaxFiles);
  // Gives ATask the run settings (verbosity, report interval) right before it starts, in the thread
  // that starts it: the caller of Start or Resume, or the conversion thread of the task that ended
  // before it. The task has been taken from the pending ones; a Stop that comes meanwhile keeps it
  // from running (tests hold a start here).
  virtual void ConfigureTaskRun(TFFmpeg& ATask);

  // Receivers of every task's events (conversion thread, or the caller's thread for an inline run).
  // A sender that is not in the task list (any more) is ignored.
  virtual void DoCustomHook(TCustomFFmpeg* ASender, TBitmap* ABitmap, int AFrameNumber, std::int64_t APTS,
                            bool& AUpdate, bool& AStopHook);
  virtual void DoPreviewBitmap(TCustomFFmpeg* ASender, TBitmap* ABitmap, int AFrameNumber, std::int64_t APTS);
  virtual void DoProgress(TCustomFFmpeg* ASender, int AFileIndex, int AFrameNumber, int AFPS, float AQuality,
                          float ABitRate, std::int64_t ACurrentSize, std::int64_t ACurrentDuration,
                          std::int64_t ATotalDuration);
  virtual void DoTerminate(TCustomFFmpeg* ASender);
  void DoOutputRenamed(TCustomFFmpeg* ASender, int AOutputIndex, const std::string& AOldName,
                       const std::string& ANewName);

  // Raise OnProgress / OnPreviewBitmap with the record when assigned (the thread they are called in).
  void TriggerProgress(TProgressInfo& AInfo);
  void TriggerPreviewBitmap(const TPreviewInfo& AInfo);

  // Raises "Cannot <AAction> while working." while working or while a Stop is under way.
  void CheckNotWorking(const std::string& AAction) const;

private:
  // Plugs the component's receivers into a task.
  void AttachTask(TFFmpeg& ATask);
  // Applies the options of an input record to ATask for the input about to be opened.
  void ApplyInputOptions(TFFmpeg& ATask, TInputOptions& AOptions, const std::string& AFileName);
  // Opens the next input of ATask and binds its probe; false with LastErrMsg.
  bool OpenTaskInput(TFFmpeg& ATask, const std::string& AFileName);

  // Output set-up (OutputSetup.cpp).
  bool SetUpOutput(TFFmpeg& ATask, const std::string& AFileName, POutputOptions AOptions);

  // Run (RunEvents.cpp).
  void StartNextTask();
  void RunTaskInline(TFFmpeg& ATask);
  bool StartTaskThread(TFFmpeg& ATask);
  // ATask ended: its notification (when given) is posted, the task counted, the next one started or
  // the final notification given. AInfo null: a task that was reported before (no new notification).
  // A task is counted once per run, whichever report comes first.
  void TaskEnded(const TCustomFFmpeg* ATask, const TTerminateInfo* AInfo);
  bool HasPendingTasks();
  // Posts the final notification and marks the run done. FTerminateLock held.
  void TriggerFinalTerminateLocked();
  void PostTerminate(const TTerminateInfo& AInfo);
  void DeliverTerminate(const TTerminateInfo& AInfo);
  // Runs the waiting events when called on the main thread at a point where that is safe.
  void DeliverIfMainThread();
  void WaitForStartsInFlight();
  // Stop's steps: ending the tasks while the events are held, then releasing them (which delivers
  // them on the main thread; a handler's exception leaves from here).
  void StopTasks(bool AWaitFor);
  void EndStop();
  // Main thread, thread mode: serves the main thread until the run's final notification was posted.
  void WaitForRunEnd();
  // Main thread: raises OnPreviewBitmap with the picture waiting for ATask, if one still waits.
  void DeliverWaitingPreview(const TCustomFFmpeg* ATask);
  // Forgets the waiting pictures (their delivery calls were dropped).
  void DropWaitingPreviews();

  std::string FAbout;
  std::string FLastErrMsg;
  void* FData = nullptr;
  int FCustomMaxFiles = 20;
  std::atomic<bool> FPreview{false};
  std::atomic<bool> FPreviewBitmap{false};
  std::atomic<int> FProgressInterval{500};
  std::atomic<TThreadPriority> FThreadPriority{TThreadPriority::Normal};
  std::atomic<bool> FTriggerEventInMainThread{true};
  std::atomic<int> FVerbose{1};

  TConverterProgressEvent FOnProgress;
  TConverterTerminateEvent FOnTerminate;
  TConverterCustomHookEvent FOnCustomHook;
  TConverterPreviewBitmapEvent FOnPreviewBitmap;
  TConverterOutputRenamedEvent FOnOutputRenamed;  // replaced under FProgressLock
  TNextOutputName FNextOutputName;  // configuring thread, while not working; read by starting tasks
  // Whether each handler is assigned, for the receivers in conversion threads.
  std::atomic<bool> FHasProgress{false};
  std::atomic<bool> FHasCustomHook{false};
  std::atomic<bool> FHasPreviewBitmap{false};
  std::atomic<bool> FHasOutputRenamed{false};

  platform::CriticalSection FHookLock;      // guards FHookInfo
  platform::CriticalSection FPreviewLock;   // guards FPreviewInfo
  platform::CriticalSection FProgressLock;  // guards FProgressInfo, and FOnOutputRenamed's calls
  platform::CriticalSection FTerminateLock; // guards the run bookkeeping below
  std::condition_variable_any FStartsDone;  // FStartsInFlight reached 0
  THookInfo FHookInfo;
  TPreviewInfo FPreviewInfo;
  TProgressInfo FProgressInfo;
  // The picture of each task waiting for the main thread (FPreviewLock); an entry exists exactly while
  // its delivery call is posted.
  struct TWaitingPreview {
    TPreviewInfo Info;
    std::shared_ptr<TBitmap> Picture;
  };
  std::unordered_map<const TCustomFFmpeg*, TWaitingPreview> FWaitingPreviews;

  std::unique_ptr<TAVProbe> FAVProbe;
  TFFmpegList FFFmpegList;
  std::shared_ptr<TMainThreadEvents> FEvents;

  int FCompleteTasks = 0;   // FTerminateLock
  int FCurrentTask = -1;    // FTerminateLock
  int FPendingTasks = 0;    // FTerminateLock
  int FStartsInFlight = 0;  // FTerminateLock: tasks taken from the pending ones, not yet started
  int FDeferredStarts = 0;  // FTerminateLock: places freed while paused, filled at Resume
  bool FStopped = false;    // FTerminateLock: a stop came in this run; no conversion begins any more
  std::atomic<bool> FPaused{false};  // written under FTerminateLock
  // FTerminateLock: tasks counted in this run (or by a stop in the idle state); a freed task leaves it.
  std::unordered_set<const TCustomFFmpeg*> FEndedTasks;
  std::atomic<bool> FTerminated{false};
  std::atomic<bool> FThreadMode{false};
  std::atomic<bool> FWorking{false};
  int FStopDepth = 0;       // configuring thread: Stop calls under way
  int FMainStartDepth = 0;  // main thread: thread-mode starts under way (events wait until they end)
  bool FShutDown = false;   // configuring thread
};

// The published form of the component.
class TFFmpegVCL : public TCustomFFmpegVCL {
public:
  TFFmpegVCL() = default;
  ~TFFmpegVCL() override { Shutdown(); }
};
