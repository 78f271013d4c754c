// A conversion task of the converter component (TFFmpeg) and the component's task list (TFFmpegList).
//
// A task is one transcoder together with what the component keeps per file of that task: a probe bound
// to each opened input, and a copy of the option record given for each input and each output. The
// index of a task in its list is the task index of every operation and event of the component.
//
// Threads and locks:
//  - A task is configured (options, inputs, outputs, probes) by the configuring thread, in practice the
//    main thread, while it is idle; its run and its events belong to the transcoder (Src/FFmpeg/FFmpeg.h).
//  - TFFmpegList: its operations that change the list, and Items/StopAll/PauseAll/ResumeAll and the
//    preview switches, belong to the configuring thread. IndexOf and Count may be called from any thread
//    (the event receivers look their sender up from conversion threads); FLock guards the vector for that.
//    A task is removed from the vector under FLock before it is freed, so a thread that looks it up
//    meanwhile gets -1; freeing happens outside the lock, since it waits for the task's threads.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Src/AVProbe/AVProbe.h"
#include "Src/FFmpeg/FFmpeg.h"
#include "Src/FFmpeg/OptionRecords.h"

// The file name that stands for a stream object: "stream:" + its address in decimal + ":" + APrivateData.
// No protocol serves such names, so opening one fails unless a protocol for them is added.
std::string StreamObjectFileName(const void* AStream, const std::string& APrivateData);

// Raises Exception "List index out of bounds (AIndex)".
[[noreturn]] void RaiseListIndexError(int AIndex);

class TFFmpeg : public TCustomFFmpeg {
public:
  // A transcoder for AMaxFiles inputs and outputs (EAssertionFailed outside 1..512) with no probes and
  // no stored option records.
  explicit TFFmpeg(int AMaxFiles);
  // Stops the conversion and waits for its threads, then frees the probes and the stored records, then
  // the transcoder cleans up. Configuring thread.
  ~TFFmpeg() override;

  // The probe of input AFileIndex, created (with no input) on first use. Owned by the task. An index
  // outside 0..MaxFiles()-1 raises the list index error.
  TAVProbe* GetAVProbe(int AFileIndex);
  // The probe of input AFileIndex when it is bound to that opened input, else nullptr.
  TAVProbe* BoundAVProbe(int AFileIndex) const;
  // Binds the probe of input AFileIndex to that opened input (the probe shares it and never closes it).
  // Nothing when the input is not open.
  void BindAVProbe(int AFileIndex);
  // Unbinds every probe: the run closes the inputs they share.
  void UnbindAVProbes();

  // The stored copy of the options of input / output AFileIndex: allocated with defaults when missing,
  // then AOptions copied in (texts by value). Index errors as GetAVProbe.
  void SetInputOptions(int AFileIndex, const TInputOptions& AOptions);
  void SetOutputOptions(int AFileIndex, const TOutputOptions& AOptions);
  // Puts an existing stored record back to its defaults (it stays allocated); nothing when none exists.
  void ResetInputOptions(int AFileIndex);
  void ResetOutputOptions(int AFileIndex);
  // The stored record, nullptr when none was given. Nothing in the engine reads them back.
  const TInputOptions* InputOptions(int AFileIndex) const;
  const TOutputOptions* OutputOptions(int AFileIndex) const;

  // Applies the lines of an extra options text (ParseExtOptions, names in lower case) in order through
  // SetOption. "newvideo", "newaudio", "newsubtitle", "apre", "vpre", "spre", "vfilters" and "vf" are
  // skipped (the output set-up handles them); "acodec", "vcodec", "scodec" and "s" are applied only on
  // the input side (AInputSide), where they choose the decoders and the raw frame size of the input
  // about to be opened. A refused option raises, as SetOption does.
  void ApplyExtOptions(const std::string& AText, bool AInputSide);

  // Fields the output set-up writes directly (configuring thread, while idle).
  void SetAudioDisable(bool AValue) { Faudio_disable = AValue; }
  void SetVideoDisable(bool AValue) { Fvideo_disable = AValue; }
  void SetSubtitleDisable(bool AValue) { Fsubtitle_disable = AValue; }
  void SetAudioLanguage(const std::string& AValue) { Faudio_language = AValue; }
  void SetVideoLanguage(const std::string& AValue) { Fvideo_language = AValue; }
  void SetSubtitleLanguage(const std::string& AValue) { Fsubtitle_language = AValue; }
  void SetInputSync(bool AValue) { Finput_sync = AValue; }
  void SetCopyTimestamp(bool AValue) { Fcopy_ts = AValue; }
  // Seconds since 1970-01-01 UTC.
  void SetRecordingTimestamp(std::int64_t AValue) { Frecording_timestamp = AValue; }

private:
  void CheckFileIndex(int AFileIndex) const;

  std::vector<std::unique_ptr<TAVProbe>> FAVProbes;
  std::vector<bool> FProbeBound;  // FAVProbes[i] holds input i
  std::vector<std::unique_ptr<TInputOptions>> FInputOptions;
  std::vector<std::unique_ptr<TOutputOptions>> FOutputOptions;
};

class TFFmpegList {
public:
  TFFmpegList() = default;
  // Clear.
  ~TFFmpegList();
  TFFmpegList(const TFFmpegList&) = delete;
  TFFmpegList& operator=(const TFFmpegList&) = delete;

  // Appends the task (the list owns it) and returns its index.
  int Add(std::unique_ptr<TFFmpeg> ATask);
  // Frees every task, first to last (each stops, waiting for its threads, and cleans up); the list is
  // empty from the start of the call on.
  void Clear();
  // Frees the task at AIndex; later tasks move down by one. A bad index raises the list index error.
  void Delete(int AIndex);
  // Swaps two tasks. A bad index raises the list index error.
  void Exchange(int AIndex1, int AIndex2);
  // The task at AIndex (owned by the list). A bad index raises the list index error.
  TFFmpeg* Items(int AIndex) const;
  // Index of ATask, -1 when it is not in the list. Any thread.
  int IndexOf(const TCustomFFmpeg* ATask) const;
  // Number of tasks. Any thread.
  int Count() const;

  // Pause / Resume of every task, first to last.
  void PauseAll();
  void ResumeAll();
  // StopOrTerminate of every task, first to last; with AWaitFor every running conversion is told to
  // stop before the first wait.
  void StopAll(bool AWaitFor);
  // Adds (AValue) or removes the post hook phPreview / phBitmap in every task.
  void SetPreviewAll(bool AValue);
  void SetPreviewBitmapAll(bool AValue);

private:
  std::vector<TFFmpeg*> Snapshot() const;

  mutable std::mutex FLock;  // guards FList
  std::vector<std::unique_ptr<TFFmpeg>> FList;
};
