// Lifecycle and run control of the transcoder: creation, start in a thread or inline, stop, pause,
// the terminate notification, the clean-up and the lists of opened codecs.
#include <chrono>
#include <exception>
#include <filesystem>
#include <system_error>

#include "Src/FFmpeg/FFmpeg.h"
#include "Src/FFmpegLoader/CrtApi.h"
#include "Src/FFmpegLoader/FFmpegLoader.h"
#include "Src/FFmpegLogger/FFmpegLogger.h"
#include "Src/MyUtils.h"
#include "platform/MainThread.h"

namespace {

// Upper limit for the capacity given to the constructor, which sizes its per-file tables and the
// larger per-stream tables from it.
constexpr int kMaxFileCapacity = 512;

// The process-wide post-hook lock; built on first use and never destroyed, so that a conversion thread
// still running at process exit can never meet a destroyed lock.
platform::CriticalSection* NewPostHookLock() { return new platform::CriticalSection(); }

// Runs AStep and hands the message of anything it throws to ACapture.
template <typename Step, typename Capture>
void Guarded(Step AStep, Capture ACapture) {
  // Turns a throw into a message, so the caller can go on with its next step. ACapture runs inside
  // the handlers, and an exception from it does leave this function.
  try {
    AStep();
  } catch (const Exception& e) {
    ACapture(e.Message());
  } catch (const std::exception& e) {
    ACapture(e.what());
  } catch (...) {
    ACapture("Unknown exception");
  }
}

}  // namespace

platform::CriticalSection& PostHookLock() {
  // Holds a pointer, so nothing is destroyed at process exit. The initialiser runs once even if
  // several threads make the first call together.
  static platform::CriticalSection* lock = NewPostHookLock();
  return *lock;
}

// ---- threads ------------------------------------------------------------------------------------------

void TConvertThread::Execute() {
  // The destructor sets the stop event however the body is left, by return or by exception. It
  // runs after RunConvert has returned, so a caller waiting in Stop wakes after the clean-up and
  // the terminate notification.
  struct SignalStop {
    TCustomFFmpeg* Owner;
    ~SignalStop() { Owner->FStopEvent.Set(); }
  } signal{FOwner};
  if (FOwner != nullptr) FOwner->RunConvert();
}

void TDoTerminateThread::Execute() {
  // Sets the event when the notification is over, even if the handler threw, so that those waiting
  // on FTermEvent are not left hanging.
  struct SignalTerm {
    TCustomFFmpeg* Owner;
    ~SignalTerm() { Owner->FTermEvent.Set(); }
  } signal{FOwner};
  Guarded([this] { FOwner->NotifyTerminate(); },
          [this](const std::string& AMessage) { FOwner->CaptureFailure(AMessage); });
}

// ---- creation and destruction ---------------------------------------------------------------------

static int CheckedCapacity(int AMaxFiles) {
  // Accepts 1 to 512. With 0 or 513 the exception leaves the constructor's initialiser list, so no
  // object comes into being.
  if (AMaxFiles < 1 || AMaxFiles > kMaxFileCapacity) throw EAssertionFailed("Assertion failure");
  return AMaxFiles;
}

// The codec and stream map tables are flat, with AMaxFiles * kMaxStreams entries. The cast makes
// that product a std::size_t instead of an int.
TCustomFFmpeg::TCustomFFmpeg(int AMaxFiles)
    : FMaxFiles(CheckedCapacity(AMaxFiles)),
      Finput_files(AMaxFiles, nullptr),
      Finput_files_ts_offset(AMaxFiles, 0),
      Finput_files_ts_scale(AMaxFiles),
      Finput_codecs(static_cast<std::size_t>(AMaxFiles) * kMaxStreams, nullptr),
      Foutput_files(AMaxFiles, nullptr),
      Foutput_codecs(static_cast<std::size_t>(AMaxFiles) * kMaxStreams, nullptr),
      Fstream_maps(static_cast<std::size_t>(AMaxFiles) * kMaxStreams),
      Fmeta_data_maps(AMaxFiles),
      Finput_setups(AMaxFiles),
      Foutput_setups(AMaxFiles) {
  InitDefaults();
}

// The threads must be finished before Cleanup frees the contexts they work on. Failures are
// swallowed because an exception leaving a destructor would end the program.
TCustomFFmpeg::~TCustomFFmpeg() {
  Shutdown();
  Guarded([this] { Cleanup(); }, [](const std::string&) {});
}

// Stops the run, waits for a pending notification and then joins the threads. Called from one of
// the object's own threads it skips the waits, which could never end, and ReleaseThread sets that
// thread aside.
void TCustomFFmpeg::Shutdown() {
  Stop(true);
  if (!CalledFromOwnThread()) WaitServing(FTermEvent);
  ReleaseThread(FConvertThread);
  ReleaseThread(FNoticeThread);
  ReleaseRetiredThreads();
}

// ---- helpers ------------------------------------------------------------------------------------------

void TCustomFFmpeg::WaitServing(platform::ManualResetEvent& AEvent) {
  // Waits in slices of 20 ms so that the main thread can serve its messages in between. Without
  // this, a thread that needs the main thread to handle something would wait for it while it waits
  // here. The event is not reset.
  while (!AEvent.WaitFor(std::chrono::milliseconds(20)))
    if (platform::IsMainThread()) platform::PumpMessages();
}

// True inside handlers that run on the conversion or notice thread. An inline run has no thread of
// its own, so its handlers get false.
bool TCustomFFmpeg::CalledFromOwnThread() const {
  std::uint32_t self = platform::CurrentThreadId();
  std::lock_guard<std::mutex> lock(FThreadsLock);
  if (FConvertThread && FConvertThread->ThreadId() == self) return true;
  if (FNoticeThread && FNoticeThread->ThreadId() == self) return true;
  return false;
}

// Takes the thread out of its member under the lock but joins it after the lock is released. A
// finishing thread may still call CalledFromOwnThread, which needs the same lock, and joining
// while holding it would deadlock.
void TCustomFFmpeg::ReleaseThread(std::unique_ptr<platform::Thread>& AThread) {
  std::unique_ptr<platform::Thread> thread;
  {
    std::lock_guard<std::mutex> lock(FThreadsLock);
    thread = std::move(AThread);
    if (!thread) return;
    if (thread->ThreadId() == platform::CurrentThreadId()) {
      // A thread cannot join or free itself: keep it until a call from another thread.
      FRetiredThreads.push_back(std::move(thread));
      return;
    }
  }
  thread->WaitFor();
}

void TCustomFFmpeg::ReleaseRetiredThreads() {
  std::vector<std::unique_ptr<platform::Thread>> retired;
  {
    std::lock_guard<std::mutex> lock(FThreadsLock);
    std::uint32_t self = platform::CurrentThreadId();
    for (auto& thread : FRetiredThreads) {
      // The calling thread's own entry stays in the list for a later call; the entries moved out
      // are left null and erased below.
      if (thread && thread->ThreadId() != self) retired.push_back(std::move(thread));
    }
    std::erase(FRetiredThreads, nullptr);
  }
  for (auto& thread : retired) thread->WaitFor();
}

// The message is stored before the flag is raised, so whoever sees the flag finds a text. A later
// failure replaces the stored message, while the log receives each one.
void TCustomFFmpeg::CaptureFailure(const std::string& AMessage) {
  DefaultLogger()->Log(this, llQuiet, AMessage);
  {
    std::lock_guard<std::mutex> lock(FStateLock);
    FFatalMessage = AMessage;
  }
  FFatalException = true;
}

std::string TCustomFFmpeg::FatalMessage() const {
  // Returns a copy made under the lock, so a failure captured meanwhile cannot change the text in
  // the caller's hands.
  std::lock_guard<std::mutex> lock(FStateLock);
  return FFatalMessage;
}

// ---- start, run, notify ---------------------------------------------------------------------------

TConvertThread* TCustomFFmpeg::StartConvert(bool AUseThread, platform::ThreadPriority APriority) {
  // Refuses while a run is going on, after one has ended and while a notice is pending; Reset
  // clears all three. A null result is also normal for an inline run, so it does not by itself
  // mean failure.
  if (FConverting || FTerminated || FNoticePending) return nullptr;

  std::string failure;
  if (Fnb_output_files <= 0)
    failure = "At least one output file must be specified";
  else if (Fnb_input_files == 0)
    failure = "At least one input file must be specified";
  if (!failure.empty()) {
    // Cleanup comes before the capture of the actual reason, so that a message from the clean-up
    // does not replace it. The terminate notification follows as it does after a real run.
    Guarded([this] { Cleanup(); }, [this](const std::string& AMessage) { CaptureFailure(AMessage); });
    CaptureFailure(failure);
    Guarded([this] { NotifyTerminate(); }, [this](const std::string& AMessage) { CaptureFailure(AMessage); });
    return nullptr;
  }

  // A pause asked for before the thread runs stays: the conversion holds at its first pause point.
  FConverting = true;
  FBroken = false;
  FFinished = false;
  FTerminated = false;

  // The whole run happens inside this call. FThread is not set, so Pause has no effect on it and
  // Stop only raises FBroken.
  if (!AUseThread) {
    RunConvert();
    return nullptr;
  }

  // The previous thread must be joined before its pointer is overwritten below, which would
  // destroy it.
  ReleaseThread(FConvertThread);
  ReleaseRetiredThreads();
  // Clears the signal of the previous run while the new thread does not yet exist, so the new
  // run's signal cannot be wiped out.
  FStopEvent.Reset();
  auto thread = std::make_unique<TConvertThread>(this);
  thread->SetPriority(APriority);
  TConvertThread* result = thread.get();
  {
    std::lock_guard<std::mutex> lock(FThreadsLock);
    FConvertThread = std::move(thread);
  }
  // The thread is handed back without being started here; that is left to the caller, or to Stop.
  FThread = result;
  return result;
}

// Each step has its own guard, so a failed conversion is still cleaned up and reported. The
// notification comes last, when the files and codecs have been released.
void TCustomFFmpeg::RunConvert() {
  auto capture = [this](const std::string& AMessage) { CaptureFailure(AMessage); };
  FFinished = false;
  // A stop that came before the run began: nothing is converted, no output is written.
  if (!FBroken) Guarded([this] { Transcode(); }, capture);
  // The codecs are closed before Cleanup, which releases the files together with the codec
  // contexts used here.
  Guarded([this] { CloseEncoders(FEncoderList); }, capture);
  Guarded([this] { CloseDecoders(FDecoderList); }, capture);
  Guarded([this] { Cleanup(); }, capture);
  Guarded([this] { NotifyTerminate(); }, capture);
}

// The state is changed before the handler is called, so a handler that asks sees the run as over.
// FTerminated then blocks a new start until Reset.
void TCustomFFmpeg::NotifyTerminate() {
  FConverting = false;
  FTerminated = true;
  FThread = nullptr;
  if (FOnTerminate) FOnTerminate(this);
}

// ---- stop, pause, resume ------------------------------------------------------------------------------

void TCustomFFmpeg::Stop(bool AWaitFor) {
  // Raised before the pause is lifted, so a conversion held in PausePoint wakes to find the stop
  // and does not carry on.
  FBroken = true;
  TConvertThread* thread = FThread;
  if (thread == nullptr) return;
  {
    // Taking the mutex after FBroken is set prevents a lost wake-up: a thread in PausePoint has
    // either not tested its condition yet or is already waiting when the notification comes.
    std::lock_guard<std::mutex> lock(FPauseMutex);
    FPaused = false;
  }
  FPauseChanged.notify_all();
  // A thread handed out but never started would keep the stop event unset for ever: start it; it sees
  // the stop before its run begins, converts nothing and reports.
  if (!thread->Started()) thread->Start();
  // One of the object's own threads must not wait here, since the stop event is set only once the
  // conversion thread has finished.
  if (!AWaitFor || CalledFromOwnThread()) return;
  WaitServing(FStopEvent);
}

// Only asks for the pause. The conversion goes on until its next PausePoint, and HeldAtPausePoint
// tells when it is really standing still.
void TCustomFFmpeg::Pause() {
  if (FThread == nullptr) return;
  std::lock_guard<std::mutex> lock(FPauseMutex);
  FPaused = true;
}

void TCustomFFmpeg::Resume() {
  {
    std::lock_guard<std::mutex> lock(FPauseMutex);
    if (!FPaused) return;
    FPaused = false;
  }
  FPauseChanged.notify_all();
}

bool TCustomFFmpeg::Paused() const {
  std::lock_guard<std::mutex> lock(FPauseMutex);
  return FPaused;
}

bool TCustomFFmpeg::HeldAtPausePoint() const {
  std::lock_guard<std::mutex> lock(FPauseMutex);
  return FHeld;
}

// Returns false when the run is to stop, so the caller has to leave its loop. The wait releases
// the mutex, which lets Resume and Stop in, and the condition is tested again after each wake-up.
bool TCustomFFmpeg::PausePoint() {
  std::unique_lock<std::mutex> lock(FPauseMutex);
  if (FPaused && !FBroken) {
    FHeld = true;
    FPauseChanged.wait(lock, [this] { return !FPaused || FBroken; });
    FHeld = false;
  }
  return !FBroken;
}

// Covers three situations: a run in progress is stopped, one that has already reported needs
// nothing, and one that never began gets its terminate notification from a separate thread.
void TCustomFFmpeg::StopOrTerminate(bool AWaitFor) {
  if (FConverting) {
    Stop(AWaitFor);
    return;
  }
  if (FTerminated) return;
  bool expected = false;
  // Lets just one of several simultaneous callers create the notice thread; the others go on to
  // the wait below. The flag stays set until Reset, which also keeps StartConvert from running.
  if (FNoticePending.compare_exchange_strong(expected, true)) {
    ReleaseThread(FNoticeThread);
    FTermEvent.Reset();
    auto thread = std::make_unique<TDoTerminateThread>(this);
    platform::Thread* raw = thread.get();
    {
      std::lock_guard<std::mutex> lock(FThreadsLock);
      FNoticeThread = std::move(thread);
    }
    // Started after it is stored in FNoticeThread, so that CalledFromOwnThread recognises it when
    // the handler calls back into the object.
    raw->Start();
  }
  if (AWaitFor && !CalledFromOwnThread()) WaitServing(FTermEvent);
}

// ---- reset and clean-up -------------------------------------------------------------------------------

void TCustomFFmpeg::Reset() {
  if (!LibraryLoader().Loaded(ConverterLibraries)) return;
  // The run and any notification must be over before Cleanup frees what they use.
  if (FConverting) Stop(true);
  if (!CalledFromOwnThread()) WaitServing(FTermEvent);
  Cleanup();
  InitDefaults();
  FJoinMode = false;
  FConverting = false;
  FBroken = false;
  FFinished = false;
  FTerminated = false;
  FNoticePending = false;
  {
    std::lock_guard<std::mutex> lock(FPauseMutex);
    FPaused = false;
  }
  FTotalOutputDuration = -1;
  // Cleanup has freed the option contexts, so they are created anew for the next run.
  AllocFFOptions(FOptions, static_cast<int>(Fsws_flags));
}

void TCustomFFmpeg::ResetPostHookContext(TPostHookContext& AContext) {
  // Held until the function returns, so code that takes the same process-wide lock never meets a
  // half-reset context.
  TPostHookLockGuard lock;
  ResetRGBConvertContext(AContext.Context);
  AContext.Previewer.reset();
  AContext.preview_last_time = 0;
  AContext.preview_cur_time = 0;
}

void TCustomFFmpeg::Cleanup() {
  // Can be called repeatedly, as happens when a run is followed by Reset or destruction: pointers
  // are nulled once freed, so a second pass finds nothing to free twice. It needs the library
  // functions and so does nothing while they are not loaded.
  if (!LibraryLoader().Loaded(ConverterLibraries)) return;

  // 1. the generic option contexts
  FreeFFOptions(FOptions);

  // 2. audio work buffers
  ff::av_freep(&Faudio_buf);
  ff::av_freep(&Faudio_out);
  ff::av_freep(&Finput_tmp);
  ff::av_freep(&Fsamples);
  // The sizes go back to 0 with their buffers; a leftover size would describe memory that is gone.
  Fallocated_audio_buf_size = 0;
  Fallocated_audio_out_size = 0;
  Fsamples_size = 0;

  // 3., 4. output files (join mode enters one context several times; it is released once), with their
  // codec contexts; a file the run created and left empty is deleted
  ReleaseOutputFiles();

  // 5. input files, with their codec contexts
  ReleaseInputFiles();

  // 6. pending texts and tables of the options
  Fintra_matrix.clear();
  Finter_matrix.clear();
  if (Fvstats_file != nullptr) {
    if (crt::fclose != nullptr) crt::fclose(Fvstats_file);
    Fvstats_file = nullptr;
  }
  Fvstats_filename.clear();
  Fvideo_codec_name.clear();
  Faudio_codec_name.clear();
  Fsubtitle_codec_name.clear();
  Fvideo_standard.clear();
  Fvideo_rc_override_string.clear();
  Fvideo_language.clear();
  Faudio_language.clear();
  Fsubtitle_language.clear();
  Fsubtitle_codec_tag = 0;

  // 7. the encoder output buffer
  ff::av_freep(&Fbit_buffer);

  // 8. frame hooks
  FrameHookRelease(FFirstHook);
  ff::av_frame_free(&FHookFrame);
  FCustomHookStopped = false;

  // 9. the filter graph
  if (Fgraph != nullptr) ff::avfilter_graph_free(&Fgraph);

  // 10. hook contexts
  ResetRGBConvertContext(FHookContext);
  ResetPostHookContext(FPostContext);
}

// ---- codec lists --------------------------------------------------------------------------------------

PCodecItem TCustomFFmpeg::AddCodecItem(PCodecItem& AList, void* AStream) {
  // New items go in at the head, so the close functions work through the list from the last codec
  // opened to the first.
  auto* item = new TCodecItem;
  item->st = AStream;
  item->Prev = nullptr;
  item->Next = AList;
  if (AList != nullptr) AList->Prev = item;
  AList = item;
  return item;
}

// Drops the list entry only; the codec is not closed and the stream is not freed. An unknown
// stream changes nothing.
void TCustomFFmpeg::RemoveCodecItem(PCodecItem& AList, void* AStream) {
  for (PCodecItem item = AList; item != nullptr; item = item->Next) {
    if (item->st != AStream) continue;
    if (item->Prev != nullptr) item->Prev->Next = item->Next;
    if (item->Next != nullptr) item->Next->Prev = item->Prev;
    if (AList == item) AList = item->Next;
    // The loop must end here, since its next step would read the item just deleted.
    delete item;
    return;
  }
}

void TCustomFFmpeg::CloseEncoders(PCodecItem& AList) {
  while (AList != nullptr) {
    PCodecItem item = AList;
    AList = item->Next;
    // The list stores untyped pointers, so an encoder list may hold output streams only and a
    // decoder list input streams only; the cast cannot check this.
    auto* ost = static_cast<TAVOutputStream*>(item->st);
    if (ost != nullptr && ost->encoding_needed != 0 && ost->enc_ctx != nullptr) {
      // avcodec_close leaves stats_in alone because the buffer belongs to the application, so it
      // is freed here.
      ff::av_freep(&ost->enc_ctx->stats_in);
      platform::CriticalSectionGuard lock(AVCodecLock());
      ff::avcodec_close(ost->enc_ctx);
    }
    delete item;
  }
}

void TCustomFFmpeg::CloseDecoders(PCodecItem& AList) {
  while (AList != nullptr) {
    PCodecItem item = AList;
    AList = item->Next;
    auto* ist = static_cast<TAVInputStream*>(item->st);
    if (ist != nullptr && ist->decoding_needed != 0 && ist->dec_ctx != nullptr) {
      // Taken afresh for each codec, so other users of the lock can get in between two closes.
      platform::CriticalSectionGuard lock(AVCodecLock());
      ff::avcodec_close(ist->dec_ctx);
    }
    delete item;
  }
}
