// The converter component: creation, properties, library loading and building the task list.
#include "Src/FFmpegVCL/FFmpegVCL.h"

#include <cstdio>

#include "Src/FFmpegLoader/FFmpegLoader.h"
#include "Src/FFmpegVCL/ExtOptions.h"
#include "platform/Exception.h"
#include "platform/MainThread.h"

namespace {

// Catches what a set-up step raises and turns it into a message.
template <typename Step>
bool Guarded(Step AStep, std::string& AMessage) {
  try {
    AStep();
    return true;
  } catch (const Exception& e) {
    AMessage = e.Message();
  } catch (const std::exception& e) {
    AMessage = e.what();
  }
  return false;
}

// The input record of the text forms: "TimeStart" read as a number, every other line kept as an extra
// option.
TInputOptions InputOptionsFromText(const std::string& AExtOptions) {
  TInputOptions options;
  for (const TExtOption& line : ParseExtOptions(AExtOptions, false)) {
    if (SameOptionName(line.Name, "TimeStart"))
      options.TimeStart = ExtOptionToInt64(line.Value, kNoPtsValue);
    else
      options.ExtOptions += line.Name + "=" + line.Value + "\n";
  }
  return options;
}

}  // namespace

// ---- creation and destruction ---------------------------------------------------------------------

TCustomFFmpegVCL::TCustomFFmpegVCL()
    : FAVProbe(std::make_unique<TAVProbe>()), FEvents(std::make_shared<TMainThreadEvents>()) {}

TCustomFFmpegVCL::~TCustomFFmpegVCL() { Shutdown(); }

void TCustomFFmpegVCL::Shutdown() {
  if (FShutDown) return;
  FShutDown = true;
  // No event reaches a handler from here on; no further task starts; then every task stops and its
  // threads end before anything of the component goes.
  FEvents->Close();
  FHasProgress = false;
  FHasCustomHook = false;
  FHasPreviewBitmap = false;
  FHasOutputRenamed = false;
  {
    platform::CriticalSectionGuard lock(FTerminateLock);
    FPendingTasks = 0;
    FStopped = true;
  }
  WaitForStartsInFlight();
  FFFmpegList.Clear();
  FAVProbe.reset();
  // Every thread that could hold one of the locks has ended; make sure no one is inside them.
  for (platform::CriticalSection* section : {&FHookLock, &FPreviewLock, &FProgressLock, &FTerminateLock}) {
    section->lock();
    section->unlock();
  }
}

// ---- properties -----------------------------------------------------------------------------------

void TCustomFFmpegVCL::SetPreview(bool AValue) {
  FFFmpegList.SetPreviewAll(AValue);
  FPreview = AValue;
}

void TCustomFFmpegVCL::SetPreviewBitmap(bool AValue) {
  FFFmpegList.SetPreviewBitmapAll(AValue);
  FPreviewBitmap = AValue;
}

void TCustomFFmpegVCL::SetProgressInterval(int AValue) { FProgressInterval = AValue <= 100 ? 100 : AValue; }

// Each handler is read by the conversion threads under its record's lock (while it runs there), so it
// is replaced under that lock too. A holder may be waiting for the main thread: the main thread serves
// its queue while it waits for the lock.
void TCustomFFmpegVCL::SetOnProgress(TConverterProgressEvent AHandler) {
  platform::ServingLockGuard lock(FProgressLock);
  FHasProgress = static_cast<bool>(AHandler);
  FOnProgress = std::move(AHandler);
}

void TCustomFFmpegVCL::SetOnTerminate(TConverterTerminateEvent AHandler) { FOnTerminate = std::move(AHandler); }

void TCustomFFmpegVCL::SetOnCustomHook(TConverterCustomHookEvent AHandler) {
  platform::ServingLockGuard lock(FHookLock);
  FHasCustomHook = static_cast<bool>(AHandler);
  FOnCustomHook = std::move(AHandler);
}

void TCustomFFmpegVCL::SetOnPreviewBitmap(TConverterPreviewBitmapEvent AHandler) {
  platform::ServingLockGuard lock(FPreviewLock);
  FHasPreviewBitmap = static_cast<bool>(AHandler);
  FOnPreviewBitmap = std::move(AHandler);
}

void TCustomFFmpegVCL::SetOnOutputRenamed(TConverterOutputRenamedEvent AHandler) {
  platform::ServingLockGuard lock(FProgressLock);
  FHasOutputRenamed = static_cast<bool>(AHandler);
  FOnOutputRenamed = std::move(AHandler);
}

void TCustomFFmpegVCL::SetNewOutputFilesOnly(TNextOutputName ANextName) {
  CheckNotWorking("SetNewOutputFilesOnly");
  FNextOutputName = std::move(ANextName);
}

TAVProbe* TCustomFFmpegVCL::AVProbes(int ATaskIndex, int AFileIndex) const {
  TFFmpeg* task = FFFmpegList.Items(ATaskIndex);
  if (FWorking) return nullptr;
  return task->BoundAVProbe(AFileIndex);
}

// ---- libraries ------------------------------------------------------------------------------------

bool TCustomFFmpegVCL::AVLibLoaded() const { return LibraryLoader().Loaded(ConverterLibraries); }

bool TCustomFFmpegVCL::LoadAVLib(const TPathFileName& APath) {
  LibraryLoader().SetLibraryPath(APath);
  bool loaded = LibraryLoader().Load(ConverterLibraries);
  if (!loaded) FLastErrMsg = LibraryLoader().LastErrMsg();
  return loaded;
}

void TCustomFFmpegVCL::UnloadAVLib() { LibraryLoader().Unload(ConverterLibraries); }

// ---- building the task list -----------------------------------------------------------------------

void TCustomFFmpegVCL::CheckNotWorking(const std::string& AAction) const {
  if (FWorking || FStopDepth > 0) throw Exception("Cannot " + AAction + " while working.");
}

std::unique_ptr<TFFmpeg> TCustomFFmpegVCL::NewTask(int AMaxFiles) { return std::make_unique<TFFmpeg>(AMaxFiles); }

void TCustomFFmpegVCL::AttachTask(TFFmpeg& ATask) {
  ATask.SetOnProgress([this](TCustomFFmpeg* ASender, int AFileIndex, int AFrameNumber, int AFPS, float AQuality,
                             float ABitRate, std::int64_t ACurrentSize, std::int64_t ACurrentDuration,
                             std::int64_t ATotalDuration) {
    DoProgress(ASender, AFileIndex, AFrameNumber, AFPS, AQuality, ABitRate, ACurrentSize, ACurrentDuration,
               ATotalDuration);
  });
  ATask.SetOnTerminate([this](TCustomFFmpeg* ASender) { DoTerminate(ASender); });
  ATask.SetOnOutputRenamed([this](TCustomFFmpeg* ASender, int AOutputIndex, const std::string& AOldName,
                                  const std::string& ANewName) {
    DoOutputRenamed(ASender, AOutputIndex, AOldName, ANewName);
  });
}

void TCustomFFmpegVCL::ApplyInputOptions(TFFmpeg& ATask, TInputOptions& AOptions, const std::string& AFileName) {
  if (AOptions.FileName.empty()) AOptions.FileName = AFileName;
  ATask.SetInputOptions(ATask.nb_input_files(), AOptions);
  ATask.ApplyExtOptions(AOptions.ExtOptions, true);
  ATask.OptFormat(AOptions.FileFormat);
  ATask.SetStartTime(AOptions.TimeStart);
  ATask.SetProgramID(AOptions.ProgramID);
}

bool TCustomFFmpegVCL::OpenTaskInput(TFFmpeg& ATask, const std::string& AFileName) {
  int index = ATask.nb_input_files();
  if (!ATask.OpenInputFile(AFileName)) {
    FLastErrMsg = ATask.LastErrMsg();
    return false;
  }
  ATask.BindAVProbe(index);
  return true;
}

int TCustomFFmpegVCL::AddTask(const std::string& AFileName, PInputOptions AOptions) {
  CheckNotWorking("AddTask");
  std::unique_ptr<TFFmpeg> task = NewTask(FCustomMaxFiles);
  if (!AVLibLoaded()) {
    // Without the libraries nothing of a task can be set up; the transcoder would reach unbound calls.
    FLastErrMsg = "The converter libraries are not loaded.";
    return -1;
  }
  bool opened = false;
  std::string message;
  bool ok = Guarded(
      [&] {
        task->Reset();
        task->OptVerbose(FVerbose);
        TPostHooks hooks;
        if (FPreview) hooks = hooks.With(phPreview);
        if (FPreviewBitmap) hooks = hooks.With(phBitmap);
        task->SetPostHooks(hooks);
        task->SetOnPreviewBitmap([this](TCustomFFmpeg* ASender, TBitmap* ABitmap, int AFrameNumber, std::int64_t APTS) {
          DoPreviewBitmap(ASender, ABitmap, AFrameNumber, APTS);
        });
        if (AOptions != nullptr) ApplyInputOptions(*task, *AOptions, AFileName);
        opened = OpenTaskInput(*task, AFileName);
      },
      message);
  if (!ok) {
    FLastErrMsg = message;
    return -1;
  }
  if (!opened) return -1;
  AttachTask(*task);
  return FFFmpegList.Add(std::move(task));
}

int TCustomFFmpegVCL::AddTask(const std::string& AFileName, const std::string& AExtOptions) {
  TInputOptions options = InputOptionsFromText(AExtOptions);
  return AddTask(AFileName, &options);
}

int TCustomFFmpegVCL::AddStreamTask(const void* AStream, const std::string& APrivateData, PInputOptions AOptions) {
  return AddTask(StreamObjectFileName(AStream, APrivateData), AOptions);
}

bool TCustomFFmpegVCL::AddInputFile(int ATaskIndex, const std::string& AFileName, PInputOptions AOptions) {
  CheckNotWorking("AddInputFile");
  TFFmpeg* task = FFFmpegList.Items(ATaskIndex);
  if (task->nb_input_files() >= task->MaxFiles()) {
    char text[64];
    std::snprintf(text, sizeof text, "max input files %d reached", task->MaxFiles());
    FLastErrMsg = text;
    return false;
  }
  if (!AVLibLoaded()) {
    FLastErrMsg = "The converter libraries are not loaded.";
    return false;
  }
  int index = task->nb_input_files();
  bool opened = false;
  std::string message;
  bool ok = Guarded(
      [&] {
        if (AOptions != nullptr)
          ApplyInputOptions(*task, *AOptions, AFileName);
        else
          task->ResetInputOptions(index);
        opened = OpenTaskInput(*task, AFileName);
        if (!opened) task->ResetInputOptions(index);
      },
      message);
  if (!ok) {
    FLastErrMsg = message;
    return false;
  }
  return opened;
}

bool TCustomFFmpegVCL::AddInputFile(int ATaskIndex, const std::string& AFileName, const std::string& AExtOptions) {
  TInputOptions options = InputOptionsFromText(AExtOptions);
  return AddInputFile(ATaskIndex, AFileName, &options);
}

void TCustomFFmpegVCL::ClearTasks() {
  if ((FWorking && !FTerminated) || FStopDepth > 0) throw Exception("Cannot ClearTasks while working.");
  // What the old tasks still have to say is said while they are in the list.
  FEvents->Flush();
  FEvents->Hold();
  FFFmpegList.Clear();
  // Anything posted while the tasks went belongs to tasks that no longer exist.
  FEvents->Discard();
  DropWaitingPreviews();
  {
    platform::CriticalSectionGuard lock(FTerminateLock);
    FLastErrMsg.clear();
    // The freed tasks' addresses may come back for new tasks, which have not ended yet.
    FEndedTasks.clear();
    FCompleteTasks = 0;
    FCurrentTask = -1;
    FPendingTasks = 0;
    FTerminated = false;
    FThreadMode = false;
    FWorking = false;
  }
  FEvents->Release();
}

void TCustomFFmpegVCL::RemoveTask(int ATaskIndex) {
  CheckNotWorking("RemoveTask");
  const TCustomFFmpeg* task = FFFmpegList.Items(ATaskIndex);
  FFFmpegList.Delete(ATaskIndex);
  // Its address may come back for a new task, which has not ended yet.
  platform::CriticalSectionGuard lock(FTerminateLock);
  FEndedTasks.erase(task);
}

void TCustomFFmpegVCL::Exchange(int ATaskIndex1, int ATaskIndex2) {
  CheckNotWorking("Exchange");
  FFFmpegList.Exchange(ATaskIndex1, ATaskIndex2);
}
