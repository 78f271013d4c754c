/*
 * Implements the conversion task with its per-file probes and option records, and the locked list
 * that owns such tasks. A task keeps these parts in vectors sized once to the file limit, so a
 * checked file index is valid in each of them. The list holds its lock only while it touches the
 * vector: tasks are freed, paused, stopped or switched after the lock is released, because their
 * threads may need that lock to look themselves up.
 */
#include "Src/FFmpegVCL/FFmpegTask.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

#include "Src/FFmpegVCL/ExtOptions.h"
#include "platform/Exception.h"

// An object at address 0x1000 with the private data "x" gives "stream:4096:x".
std::string StreamObjectFileName(const void* AStream, const std::string& APrivateData) {
  return "stream:" + std::to_string(reinterpret_cast<std::uintptr_t>(AStream)) + ":" + APrivateData;
}

void RaiseListIndexError(int AIndex) {
  throw Exception("List index out of bounds (" + std::to_string(AIndex) + ")");
}

// ---- TFFmpeg ------------------------------------------------------------------------------------------

TFFmpeg::TFFmpeg(int AMaxFiles)
    : TCustomFFmpeg(AMaxFiles),
      FAVProbes(AMaxFiles),
      FProbeBound(AMaxFiles, false),
      FInputOptions(AMaxFiles),
      FOutputOptions(AMaxFiles) {}

// Shutdown has to be called here: the base class destructor runs only after this class's members
// are gone, too late to keep a running conversion away from them.
TFFmpeg::~TFFmpeg() {
  // No run may be inside this object while its parts go; the probes go before the inputs they share.
  Shutdown();
  UnbindAVProbes();
  FAVProbes.clear();
  FInputOptions.clear();
  FOutputOptions.clear();
}

void TFFmpeg::CheckFileIndex(int AFileIndex) const {
  if (AFileIndex < 0 || AFileIndex >= MaxFiles()) RaiseListIndexError(AFileIndex);
}

TAVProbe* TFFmpeg::GetAVProbe(int AFileIndex) {
  CheckFileIndex(AFileIndex);
  auto& probe = FAVProbes[AFileIndex];
  // Once created, a probe stays in its slot until the destructor, so the returned pointer remains
  // valid across binding and unbinding.
  if (!probe) probe = std::make_unique<TAVProbe>();
  return probe.get();
}

TAVProbe* TFFmpeg::BoundAVProbe(int AFileIndex) const {
  // A bad index gives nullptr here instead of raising, and the range tests come first so that the
  // flag is never read outside the vector.
  if (AFileIndex < 0 || AFileIndex >= MaxFiles() || !FProbeBound[AFileIndex]) return nullptr;
  return FAVProbes[AFileIndex].get();
}

void TFFmpeg::BindAVProbe(int AFileIndex) {
  CheckFileIndex(AFileIndex);
  if (AFileIndex >= Fnb_input_files || Finput_files[AFileIndex] == nullptr) return;
  GetAVProbe(AFileIndex)->SetFileHandle(Finput_files[AFileIndex]);
  // Set last, so that an exception from the calls above does not leave the probe marked as bound.
  FProbeBound[AFileIndex] = true;
}

void TFFmpeg::UnbindAVProbes() {
  for (std::size_t i = 0; i < FAVProbes.size(); ++i) {
    // A probe created through GetAVProbe but never bound is left alone. Clearing the flag makes a
    // second call do nothing.
    if (!FProbeBound[i]) continue;
    FProbeBound[i] = false;
    // An adopted input is only forgotten, never closed, by the probe.
    if (FAVProbes[i]) FAVProbes[i]->CloseFile();
  }
}

void TFFmpeg::SetInputOptions(int AFileIndex, const TInputOptions& AOptions) {
  CheckFileIndex(AFileIndex);
  auto& stored = FInputOptions[AFileIndex];
  // The record is allocated once and overwritten afterwards, so a pointer obtained from
  // InputOptions stays valid and sees the new values.
  if (!stored) stored = std::make_unique<TInputOptions>();
  *stored = AOptions;
}

void TFFmpeg::SetOutputOptions(int AFileIndex, const TOutputOptions& AOptions) {
  CheckFileIndex(AFileIndex);
  auto& stored = FOutputOptions[AFileIndex];
  if (!stored) stored = std::make_unique<TOutputOptions>();
  *stored = AOptions;
}

void TFFmpeg::ResetInputOptions(int AFileIndex) {
  CheckFileIndex(AFileIndex);
  if (FInputOptions[AFileIndex]) InitInputOptions(*FInputOptions[AFileIndex]);
}

void TFFmpeg::ResetOutputOptions(int AFileIndex) {
  CheckFileIndex(AFileIndex);
  if (FOutputOptions[AFileIndex]) InitOutputOptions(*FOutputOptions[AFileIndex]);
}

const TInputOptions* TFFmpeg::InputOptions(int AFileIndex) const {
  CheckFileIndex(AFileIndex);
  return FInputOptions[AFileIndex].get();
}

const TOutputOptions* TFFmpeg::OutputOptions(int AFileIndex) const {
  CheckFileIndex(AFileIndex);
  return FOutputOptions[AFileIndex].get();
}

void TFFmpeg::ApplyExtOptions(const std::string& AText, bool AInputSide) {
  static constexpr std::string_view kOutputSetUpNames[] = {"newvideo", "newaudio", "newsubtitle", "apre",
                                                           "vpre",     "spre",     "vfilters",    "vf"};
  static constexpr std::string_view kInputSideNames[] = {"acodec", "vcodec", "scodec", "s"};
  auto among = [](const std::string& AName, const auto& ANames) {
    return std::find(std::begin(ANames), std::end(ANames), AName) != std::end(ANames);
  };
  // Options are applied one by one without rollback: when SetOption raises on the third line, the
  // first two have already taken effect. The exact name comparisons below rely on the lower-case
  // names requested here.
  for (const TExtOption& option : ParseExtOptions(AText, true)) {
    if (among(option.Name, kOutputSetUpNames)) continue;
    // With "vcodec=h264", the input side passes the line to SetOption and the output side skips
    // it.
    if (!AInputSide && among(option.Name, kInputSideNames)) continue;
    SetOption(option.Name, option.Value);
  }
}

// ---- TFFmpegList --------------------------------------------------------------------------------------

TFFmpegList::~TFFmpegList() { Clear(); }

int TFFmpegList::Add(std::unique_ptr<TFFmpeg> ATask) {
  std::lock_guard<std::mutex> lock(FLock);
  FList.push_back(std::move(ATask));
  // Computed while the lock is still held, so the index belongs to the task just added.
  return static_cast<int>(FList.size()) - 1;
}

void TFFmpegList::Clear() {
  std::vector<std::unique_ptr<TFFmpeg>> tasks;
  {
    std::lock_guard<std::mutex> lock(FLock);
    // The swap empties the list in one step under the lock. Freeing the tasks under it could hang:
    // a conversion thread blocked in IndexOf would never end, while the destructor waits for that
    // thread.
    tasks.swap(FList);
  }
  // Explicit resets give the first-to-last order, which the vector's own destructor does not
  // promise.
  for (auto& task : tasks) task.reset();
}

void TFFmpegList::Delete(int AIndex) {
  std::unique_ptr<TFFmpeg> task;
  {
    std::lock_guard<std::mutex> lock(FLock);
    if (AIndex < 0 || AIndex >= static_cast<int>(FList.size())) RaiseListIndexError(AIndex);
    // Moving the task out first leaves erase an empty pointer to destroy, so no task destructor
    // runs under the lock. Deleting index 1 of three tasks turns the former index 2 into 1.
    task = std::move(FList[AIndex]);
    FList.erase(FList.begin() + AIndex);
  }
  task.reset();
}

void TFFmpegList::Exchange(int AIndex1, int AIndex2) {
  std::lock_guard<std::mutex> lock(FLock);
  int count = static_cast<int>(FList.size());
  if (AIndex1 < 0 || AIndex1 >= count) RaiseListIndexError(AIndex1);
  // Both indexes are checked before the swap, so a bad second index leaves the list unchanged.
  if (AIndex2 < 0 || AIndex2 >= count) RaiseListIndexError(AIndex2);
  std::swap(FList[AIndex1], FList[AIndex2]);
}

TFFmpeg* TFFmpegList::Items(int AIndex) const {
  std::lock_guard<std::mutex> lock(FLock);
  if (AIndex < 0 || AIndex >= static_cast<int>(FList.size())) RaiseListIndexError(AIndex);
  // The lock covers only the lookup; the returned pointer is good until the task is deleted or the
  // list is cleared.
  return FList[AIndex].get();
}

int TFFmpegList::IndexOf(const TCustomFFmpeg* ATask) const {
  std::lock_guard<std::mutex> lock(FLock);
  // Only addresses are compared and ATask is not dereferenced, so a task already taken out of the
  // list simply yields -1.
  for (std::size_t i = 0; i < FList.size(); ++i)
    if (FList[i].get() == ATask) return static_cast<int>(i);
  return -1;
}

int TFFmpegList::Count() const {
  std::lock_guard<std::mutex> lock(FLock);
  return static_cast<int>(FList.size());
}

// Copies bare pointers so that callers can work on the tasks without holding FLock. The copy does
// not keep the tasks alive, so none may be removed while a caller walks it.
std::vector<TFFmpeg*> TFFmpegList::Snapshot() const {
  std::lock_guard<std::mutex> lock(FLock);
  std::vector<TFFmpeg*> tasks;
  tasks.reserve(FList.size());
  for (const auto& task : FList) tasks.push_back(task.get());
  return tasks;
}

void TFFmpegList::PauseAll() {
  for (TFFmpeg* task : Snapshot()) task->Pause();
}

void TFFmpegList::ResumeAll() {
  for (TFFmpeg* task : Snapshot()) task->Resume();
}

void TFFmpegList::StopAll(bool AWaitFor) {
  const std::vector<TFFmpeg*> tasks = Snapshot();
  // Every running conversion is told before any task is waited for: a wait serves the main thread, and
  // what runs there meanwhile (a modal box) must not keep the later conversions going. Tasks that never
  // ran are then reported one after the other, in list order.
  if (AWaitFor)
    for (TFFmpeg* task : tasks)
      if (task->Converting()) task->Stop(false);
  // With AWaitFor, a task already told to stop is visited again here for the wait itself. Without
  // it, this is the only pass.
  for (TFFmpeg* task : tasks) task->StopOrTerminate(AWaitFor);
}

void TFFmpegList::SetPreviewAll(bool AValue) {
  for (TFFmpeg* task : Snapshot()) {
    // The current set is read and written back with just the one hook changed, so a task's other
    // hooks survive the switch.
    TPostHooks hooks = task->PostHooks();
    task->SetPostHooks(AValue ? hooks.With(phPreview) : hooks.Without(phPreview));
  }
}

void TFFmpegList::SetPreviewBitmapAll(bool AValue) {
  for (TFFmpeg* task : Snapshot()) {
    TPostHooks hooks = task->PostHooks();
    task->SetPostHooks(AValue ? hooks.With(phBitmap) : hooks.Without(phBitmap));
  }
}
