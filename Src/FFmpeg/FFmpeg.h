// The transcoder: one TCustomFFmpeg holds one conversion job, that is the opened input files, the output
// files set up from them and the option state of the command-line vocabulary it follows. It is filled by
// the option setters (SetOption and the Opt*/Set* methods) and the input and output openers, then run once
// by StartConvert, in the caller's thread or in its own conversion thread. Every run ends with a clean-up
// and exactly one terminate notification, also when it fails or is stopped.
//
// Threads and locks:
//  - Configuring thread (usually the main thread): construction, Reset, every option setter, the openers,
//    StartConvert, Stop, Pause, Resume, StopOrTerminate, destruction. Option fields are written only
//    while the object is idle and need no lock.
//  - Conversion thread (or the caller's thread for an inline run): RunConvert, Transcode, the progress and
//    hook events. It reads the option fields, which nobody writes while it runs.
//  - Terminate-notice thread: NotifyTerminate for an object that never ran (StopOrTerminate).
//  - The run-control flags are std::atomic; the pause state is guarded by FPauseMutex; FFatalMessage by
//    FStateLock; the post-hook set by the process-wide PostHookLock().
//  - A paused conversion waits only at PausePoint, which the loop calls where it holds no lock (never
//    inside AVCodecLock, the logger's lock or PostHookLock), so a paused task never blocks another.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Src/FFmpeg/FFmpegException.h"
#include "Src/FFUtils.h"
#include "Src/FFmpeg/FileSetup.h"
#include "Src/FFmpeg/OptionRecords.h"
#include "Src/FFmpeg/StreamRecords.h"
#include "Src/FFmpegLoader/FFmpegApi.h"
#include "Src/FrameHook/FrameHook.h"
#include "platform/MainThread.h"
#include "platform/Sync.h"
#include "platform/Thread.h"

class TCustomFFmpeg;
class TPreviewer;  // the live preview window

// Post hooks of a conversion: the live preview window, the preview-bitmap event, and one kept for
// compatibility that has no effect.
enum TPostHook { phPreview = 0, phBitmap = 1, phHBITMAP = 2 };

class TPostHooks {
public:
  constexpr TPostHooks() = default;
  constexpr TPostHooks(std::initializer_list<TPostHook> AHooks) {
    for (TPostHook hook : AHooks) FBits = static_cast<std::uint8_t>(FBits | (1u << hook));
  }
  constexpr bool Contains(TPostHook AHook) const { return (FBits & (1u << AHook)) != 0; }
  constexpr TPostHooks With(TPostHook AHook) const { return FromBits(FBits | (1u << AHook)); }
  constexpr TPostHooks Without(TPostHook AHook) const { return FromBits(FBits & ~(1u << AHook)); }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr std::uint8_t Bits() const { return FBits; }
  constexpr bool operator==(const TPostHooks&) const = default;

private:
  static constexpr TPostHooks FromBits(unsigned ABits) {
    TPostHooks result;
    result.FBits = static_cast<std::uint8_t>(ABits);
    return result;
  }
  std::uint8_t FBits = 0;
};

// State of the post hooks of one transcoder.
struct TPostHookContext {
  TRGBConvertContext Context;             // pictures to preview bitmaps
  std::shared_ptr<TPreviewer> Previewer;  // the live preview window, if one is shown
  std::int64_t preview_last_time = 0;     // microseconds
  std::int64_t preview_cur_time = 0;      // microseconds
};

// A pending metadata pair, given to the next output file opened.
struct TAVMetadataTag {
  std::string key;
  std::string value;
};

// Events. Sender is the transcoder.
using TFFmpegNotifyEvent = std::function<void(TCustomFFmpeg* ASender)>;
// File index, frame number, frames per second, quality, bit rate (kbit/s), current size (bytes), current
// and total duration (microseconds).
using TProgressEvent =
    std::function<void(TCustomFFmpeg* ASender, int AFileIndex, int AFrameNumber, int AFPS, float AQuality,
                       float ABitRate, std::int64_t ACurrentSize, std::int64_t ACurrentDuration,
                       std::int64_t ATotalDuration)>;
// The custom hook of each decoded picture: ABitmap holds the picture (the loop's, valid during the
// call), AFrameNumber and APTS (microseconds) say which one. With AUpdate left true what the handler
// drew goes back into the frame; AStopHook set true unplugs the hook for the rest of the run.
using TCustomHookEvent = std::function<void(TCustomFFmpeg* ASender, TBitmap* ABitmap, int AFrameNumber,
                                            std::int64_t APTS, bool& AUpdate, bool& AStopHook)>;
// A preview picture of an encoded frame (post hook phBitmap); ABitmap is valid during the call.
using TPreviewBitmapEvent =
    std::function<void(TCustomFFmpeg* ASender, TBitmap* ABitmap, int AFrameNumber, std::int64_t APTS)>;

// An output file was created under another name than it was given, because that name was taken
// (output index, the name given, the name created; see SetNewOutputFilesOnly).
using TOutputRenamedEvent = std::function<void(TCustomFFmpeg* ASender, int AOutputIndex, const std::string& AOldName,
                                               const std::string& ANewName)>;
// The next name to try for an output whose name is taken: ARequested is the name it was given, ATaken
// every name found taken so far (ARequested first). Returns a name in the form OpenOutputFile takes, or
// an empty text to give up.
using TNextOutputName =
    std::function<std::string(const std::string& ARequested, const std::vector<std::string>& ATaken)>;

// The conversion thread of a transcoder: runs the owner's run body once and signals the owner's stop
// event when it is done. Owned by the transcoder, which joins it.
class TConvertThread : public platform::Thread {
public:
  explicit TConvertThread(TCustomFFmpeg* AOwner) : FOwner(AOwner) {}

protected:
  void Execute() override;  // conversion thread

private:
  TCustomFFmpeg* FOwner;
};

// The short-lived thread that gives the terminate notification of a transcoder that never ran.
class TDoTerminateThread : public platform::Thread {
public:
  explicit TDoTerminateThread(TCustomFFmpeg* AOwner) : FOwner(AOwner) {}

protected:
  void Execute() override;  // terminate-notice thread

private:
  TCustomFFmpeg* FOwner;
};

// Held while a transcoder's post-hook set changes and during the post-hook step of each video frame, so
// that a preview window is never freed while a frame is painted into it, and the post hooks of
// simultaneous conversions run one at a time. One lock for the process. Take it through
// TPostHookLockGuard, never directly on the main thread.
platform::CriticalSection& PostHookLock();

// Holds PostHookLock for its lifetime. A conversion thread inside its post-hook step keeps the lock
// while it waits for the main thread (the preview window paints there), so on the main thread the
// guard never blocks on the lock: until the lock is free it serves the main-thread call queue, which
// lets the waiting conversion thread finish its step. On other threads it simply locks. Re-entrant,
// like the lock. Any thread.
class TPostHookLockGuard : public platform::ServingLockGuard {
public:
  TPostHookLockGuard() : ServingLockGuard(PostHookLock()) {}
};

class TCustomFFmpeg {
public:
  // An idle transcoder for at most AMaxFiles inputs and AMaxFiles outputs. AMaxFiles outside 1..512
  // raises EAssertionFailed "Assertion failure". Configuring thread.
  explicit TCustomFFmpeg(int AMaxFiles);
  // Stops a running conversion and waits for it (serving the main thread's queue meanwhile when called
  // there), waits for a terminate-notice thread, then releases everything. Not from the object's own
  // conversion or notice thread.
  virtual ~TCustomFFmpeg();
  TCustomFFmpeg(const TCustomFFmpeg&) = delete;
  TCustomFFmpeg& operator=(const TCustomFFmpeg&) = delete;

  // ---- run control (configuring thread) ------------------------------------------------------------
  // Starts the conversion. With AUseThread returns the conversion thread, not yet started: the caller
  // calls Start on it (the transcoder owns it). Without AUseThread runs the whole conversion before
  // returning and returns nullptr. Returns nullptr without doing anything when already converting or
  // terminated. Without an output file or without an input file the object is cleaned up, marked
  // failed and terminated at once (OnTerminate in this thread) and nullptr is returned.
  TConvertThread* StartConvert(bool AUseThread,
                               platform::ThreadPriority APriority = platform::ThreadPriority::Normal);
  // Asks a running conversion to end at the loop's next poll; releases a pause. With AWaitFor returns
  // once the conversion thread has finished its run body (on the main thread serving its queue in 20 ms
  // slices). A conversion thread that was handed out but never started is started so that it ends and
  // reports; its run converts nothing and writes no output (Finished false). Any thread; from the
  // conversion thread itself it never waits.
  void Stop(bool AWaitFor);
  // Hold and release the conversion thread at its next pause point. No effect on an inline run or on an
  // object that is not converting in its own thread. A pause asked for between StartConvert and the
  // start of the returned thread holds the conversion at its first pause point (StartConvert keeps it;
  // Reset and Stop clear it). Any thread.
  void Pause();
  void Resume();
  // Stop for a converting object; for one that never ran, the terminate notification from a
  // terminate-notice thread (waiting for it with AWaitFor); nothing for a terminated object.
  void StopOrTerminate(bool AWaitFor);
  // Makes the object ready for a new task: Cleanup, defaults, run flags cleared, fresh generic option
  // contexts. Does nothing while the converter libraries are not loaded. A running conversion is stopped
  // and waited for first.
  void Reset();
  // Releases what set-up and a run allocated (open files, work buffers, pending texts, hooks); an output
  // file left empty is deleted. Safe to repeat; does nothing while the converter libraries are not loaded.
  void Cleanup();

  // ---- read-only state (any thread) ----------------------------------------------------------------
  int MaxFiles() const { return FMaxFiles; }
  int nb_input_files() const { return Fnb_input_files; }
  int nb_output_files() const { return Fnb_output_files; }
  bool Converting() const { return FConverting; }
  bool Terminated() const { return FTerminated; }
  bool Finished() const { return FFinished; }
  bool Broken() const { return FBroken; }
  bool Paused() const;
  bool FatalException() const { return FFatalException; }
  std::string FatalMessage() const;
  std::string LastErrMsg() const { return FLastErrMsg; }

  // ---- events (set while idle) ---------------------------------------------------------------------
  // OnTerminate runs in the thread that gives the notification: the conversion thread, the caller's
  // thread for an inline run or a failed start, or a terminate-notice thread.
  void SetOnTerminate(TFFmpegNotifyEvent AHandler) { FOnTerminate = std::move(AHandler); }
  const TFFmpegNotifyEvent& OnTerminate() const { return FOnTerminate; }
  // OnProgress runs in the thread that runs the loop.
  void SetOnProgress(TProgressEvent AHandler) { FOnProgress = std::move(AHandler); }
  const TProgressEvent& OnProgress() const { return FOnProgress; }
  // OnCustomHook and OnPreviewBitmap run in the thread that runs the loop.
  void SetOnCustomHook(TCustomHookEvent AHandler) { FOnCustomHook = std::move(AHandler); }
  const TCustomHookEvent& OnCustomHook() const { return FOnCustomHook; }
  void SetOnPreviewBitmap(TPreviewBitmapEvent AHandler) { FOnPreviewBitmap = std::move(AHandler); }
  const TPreviewBitmapEvent& OnPreviewBitmap() const { return FOnPreviewBitmap; }
  // OnOutputRenamed runs in the thread that runs the loop, before the output's header is written.
  void SetOnOutputRenamed(TOutputRenamedEvent AHandler) { FOnOutputRenamed = std::move(AHandler); }

  // Minimum time between progress reports and between preview frames, microseconds.
  std::atomic<std::int64_t> ReportInterval{500000};
  std::atomic<std::int64_t> PreviewInterval{100000};

  // ---- options (configuring thread, while idle) ----------------------------------------------------
  // Applies one option of the command-line vocabulary by name (case-sensitive) and text value. Refused
  // values raise FFmpegException with the option's message, EConvertError for a number that does not
  // read, EAssertionFailed for a codec tag that is not four characters; a refused option changes nothing.
  // A name that is not one of the known options goes to the generic codec, format and scaler options.
  void SetOption(const std::string& AName, const std::string& AValue);
  // The names SetOption handles itself (114), in no particular order.
  static std::vector<std::string> OptionNames();

  // Generic option: true when a library context knows the name and accepts the value.
  bool OptDefault(const std::string& AName, const std::string& AValue);
  bool OptDefaultInt(const std::string& AName, int AValue);
  // Forced format name of the next input or output file ("pgmyuv" becomes "image2").
  void OptFormat(const std::string& AValue);
  void OptFrameRate(const std::string& AValue);  // "Incorrect frame rate"
  void OptFrameSize(const std::string& AValue);  // "Incorrect frame size"
  void OptAspect(const std::string& AValue);     // "Incorrect aspect ratio specification."
  void OptPixFmt(const std::string& AValue);     // "list" logs the formats
  void OptSampleFmt(const std::string& AValue);  // "list" logs the formats
  // Bit rate through the generic options; warns below 1000 bit/s. False when not set.
  bool OptBitrate(const std::string& AName, const std::string& AValue);
  void OptCropTop(int AValue);
  void OptCropBottom(int AValue);
  void OptCropLeft(int AValue);
  void OptCropRight(int AValue);
  void OptQScale(float AValue);  // "qscale must be > 0.0 and <= 255"
  // Codec of the next stream of that kind; "copy" selects stream copy. Empty: nothing.
  void OptVideoCodec(const std::string& AValue);
  void OptAudioCodec(const std::string& AValue);
  void OptSubtitleCodec(const std::string& AValue);
  // Four-character codec tag, the first character as the lowest byte. Empty: nothing.
  void OptVideoTag(const std::string& AValue);
  void OptAudioTag(const std::string& AValue);
  void OptSubtitleTag(const std::string& AValue);
  void OptVideoFilters(const std::string& AValue);  // empty: unchanged
  void SetStartTime(std::int64_t AValue);           // kNoPtsValue: unchanged
  void SetProgramID(int AValue);                    // negative: unchanged
  void OptPass(int AValue);                         // "pass number can be only 1 or 2"
  void OptVideoStandard(const std::string& AValue);
  void OptAudioRate(int AValue);      // stored when > 0
  void OptAudioChannels(int AValue);  // stored when > 0
  void OptVerbose(int AValue);
  void OptMeThreshold(int AValue);
  void OptTopFieldFirst(int AValue);
  void OptVideoChannel(int AValue);
  void SetAudioVolume(int AValue);  // stored when >= 0
  void SetAudioSyncMethod(int AValue);
  void SetVideoSyncMethod(int AValue);
  void SetMuxMaxDelay(float AValue);  // stored when > 0
  void SetMuxPreload(float AValue);   // stored when > 0
  // A new stream of that kind in the last opened output file, from the pending options of its kind.
  // "At least one output file must be specified" when no output file is open.
  void OptNewVideo();
  void OptNewAudio();
  void OptNewSubtitle();
  // The post-hook set. SetPostHooks takes PostHookLock (any thread, also while converting);
  // UpdatePostHooks is for code that holds it already. Removing phPreview frees the preview window.
  void SetPostHooks(TPostHooks AValue);
  void UpdatePostHooks(TPostHooks AValue);
  TPostHooks PostHooks() const;

  // ---- opening files (configuring thread, while idle; InputFiles.cpp, OutputFiles.cpp) -------------
  // Opens AFileName as the next input with the pending input options, reads its stream information,
  // registers it and copies its picture and audio parameters into the pending options. False with
  // LastErrMsg when the file cannot be used (missing, unreadable, no media, a forced decoder that does
  // not exist, an unknown program id, no room for another input: "max input files %d reached"); the
  // pending codec names are released either way. Raises FFmpegException for an unknown forced format
  // ("Unknown input format: \"%s\"", nothing read) and "avformat_alloc_context failed".
  bool OpenInputFile(const std::string& AFileName);
  // Sets up AFileName as the next output from the pending output options: format, streams (with their
  // codec contexts, see FileSetup.h), metadata. The file itself is NOT created here; it is checked to be
  // writable (its folder exists, it is no folder, write permission; a "file:" URL is checked as the path
  // it names) and created or truncated by OpenOutputIO when the run starts, so an existing file is
  // untouched until then. AJoinMode with more than one input makes the output take all inputs one after
  // another (join mode). Returns the number of output entries (join mode counts the output once per
  // input), or -1 with LastErrMsg. An output that is one of the registered inputs (the same file by any
  // name, SameFile) is refused:
  // "Output file '%s' is the same file as input file #%d".
  int OpenOutputFile(const std::string& AFileName, bool AJoinMode);
  // Creates (or truncates) the file of every registered output whose muxer writes through an I/O
  // context and that is not open yet. The loop calls it once at the start of the run, after the stream
  // set-up and before writing the headers; calling it again does nothing. A file that cannot be created
  // raises FFmpegException with FormatAVError(file name, code); one that is an input of the run (an input
  // added after the output, a link made since) raises it with the opener's text, before anything is
  // created. Conversion thread (or the configuring thread while idle).
  void OpenOutputIO();
  // Output files made only as new files. With ANextName set, OpenOutputIO creates the file of each
  // local output in one step that fails when the name is taken (OpenNewOutputIO: an existing file,
  // folder or link of that name is never opened, so nothing is written over, however late it came);
  // while the name is taken it tries the name ANextName gives (called in the loop's thread), and the
  // output takes the name it created: its file name and its context's url, told by OnOutputRenamed.
  // When ANextName gives up (an empty name, a name tried already, or after 1000 names) the run fails
  // with the taken name and "File exists". Empty (the default; Reset keeps it): a file of the output's
  // name is written over. Configuring thread, while idle.
  void SetNewOutputFilesOnly(TNextOutputName ANextName) { FNextOutputName = std::move(ANextName); }
  // The encoder (AEncoder; renamed older encoder names are found too) or decoder named AName; ACodecID
  // := its id (AV_CODEC_ID_NONE for a null or empty AName, which is no failure). False with LastErrMsg
  // for an unknown name ("Unknown %s '%s'"), a codec of another media type ("Invalid %s type '%s'") or
  // an experimental codec while AStrict is above FF_COMPLIANCE_EXPERIMENTAL. AFound (optional) := the
  // codec.
  bool FindCodec(const char* AName, AVMediaType AType, AVCodecID& ACodecID, int AStrict, bool AEncoder,
                 const AVCodec** AFound = nullptr);
  // Which stream kinds the registered inputs carry (only the first input with AFirstOnly). Raises
  // FFmpegException "invalid codec_type of input file" for a stream of a type it does not know.
  void check_audio_video_sub_inputs(bool& AHasVideo, bool& AHasAudio, bool AFirstOnly, bool& AHasSubtitle);
  bool JoinMode() const { return FJoinMode; }
  // A fresh, unopened encoder context with the settings of AStream's context (its public and the
  // encoder's private options, formats, sizes, rates, time base, flags, matrices, rate-control
  // overrides), allocated for AStream.encoder. The caller owns it (avcodec_free_context). Needed where
  // an encoder is opened more than once (join mode), since a closed context cannot be opened again.
  // Raises FFmpegException "Could not alloc codec context" when it cannot be made. Any thread that
  // owns the transcoder at the time.
  static AVCodecContext* NewEncoderContext(const TOutputStreamSetup& AStream);

  // Target and presets (TargetPresets.cpp).
  void OptTarget(const std::string& AValue);
  void SetTarget(const std::string& ATarget, const std::string& ANorm, const std::string& ADefaultNorm);
  void OptPreset(const std::string& AName, const std::string& AValue);
  static void FindOptionsPreset(const std::string& AName, std::string& AValue);

  // Structured options (StructuredOptions.cpp).
  void OptVideoHook(const std::string& AValue);
  void OptMap(const std::string& AValue);
  void OptMapMetaData(const std::string& AValue);
  std::int64_t ParseTime(const std::string& AContext, const std::string& ATimeText, bool AIsDuration);
  void OptRecordingTime(const std::string& AName, const std::string& AValue);
  void OptStartTime(const std::string& AName, const std::string& AValue);
  void OptInputTsOffset(const std::string& AName, const std::string& AValue);
  void OptRecTimestamp(const std::string& AName, const std::string& AValue);
  void SetRecordingTime(std::int64_t AValue);
  void OptInputTsScale(const std::string& AValue);
  void OptMetadata(const std::string& AValue);
  void AddMetadata(const std::string& AKey, const std::string& AValue);
  void OptStreamId(const std::string& AName, const std::string& AValue);
  void OptBitstreamFilter(const std::string& AName, const std::string& AValue);
  void OptIntraMatrix(const std::string& AValue);
  void OptInterMatrix(const std::string& AValue);
  void OptRcOverride(const std::string& AValue);
  void OptVStats(bool AEnable);
  void OptVStatsFile(const std::string& AValue);

protected:
  // ---- the run (conversion thread, or the caller's thread for an inline run) -----------------------
  // The transcoding loop over the output files, the input files and the stream maps. Raises
  // FFmpegException on failure. It polls Broken() (a stop) and calls PausePoint() where it holds no
  // lock, and sets FFinished to !FBroken when it ends.
  virtual void Transcode();
  // The cooperative pause point: blocks while the conversion is paused (holding no lock); returns false
  // when a stop was asked. The loop calls it before each read; the end of the run calls it while it
  // drains the decoders and encoders (once per frame or packet) and before the trailers, so that a
  // pause holds the conversion wherever it is (a stop does not end the draining). Loop thread only.
  bool PausePoint();

  // Every option field back to its default; allocates nothing. Configuring thread.
  void InitDefaults();
  // The run body: the loop, closing the codec lists, the clean-up and the terminate notification, each
  // step guarded so that a failure is recorded and the next step still runs.
  void RunConvert();
  // Marks the object terminated and raises OnTerminate in the calling thread.
  void NotifyTerminate();
  // Records a failure of the run: logged at llQuiet, FatalException set, FatalMessage replaced.
  void CaptureFailure(const std::string& AMessage);

  // ---- codec lists (loop thread) -------------------------------------------------------------------
  static PCodecItem AddCodecItem(PCodecItem& AList, void* AStream);
  static void RemoveCodecItem(PCodecItem& AList, void* AStream);
  // Close every listed encoder (TAVOutputStream) or decoder (TAVInputStream) that is in use, each under
  // AVCodecLock(), and empty the list.
  static void CloseEncoders(PCodecItem& AList);
  static void CloseDecoders(PCodecItem& AList);

  // Stops a running conversion and waits for it and for a terminate-notice thread, then joins the
  // thread objects. A subclass that overrides Transcode calls it first thing in its destructor, so that
  // no run is inside its code while it is destroyed. Configuring thread.
  void Shutdown();
  // Helpers of the option setters.
  using TOptionHandler = void (*)(TCustomFFmpeg& AFFmpeg, const std::string& AName, const std::string& AValue);
  static const std::unordered_map<std::string_view, TOptionHandler>& OptionHandlers();
  void LogNothingToDo(const std::string& AName);
  [[noreturn]] static void RefusePad();
  void CropBand(int AValue, int& ABand, int& ADimension, const char* ADirection);
  static void OptCodec(const std::string& AValue, int& AStreamCopy, std::string& ACodecName);
  AVFormatContext* LastOutputFile() const;  // "At least one output file must be specified"
  // Frees the preview window and clears the preview times (takes PostHookLock).
  static void ResetPostHookContext(TPostHookContext& AContext);
  // Stream creation (StreamCreation.cpp): one stream of that kind in the output context AContext (the
  // output being opened, or a registered one), from the pending options of its kind, which are then
  // reset. Raise FFmpegException ("Could not alloc stream", "error parsing rc_override", a FindCodec
  // message). A stream added before the failure stays in the context.
  void NewVideoStream(AVFormatContext* AContext);
  void NewAudioStream(AVFormatContext* AContext);
  void NewSubtitleStream(AVFormatContext* AContext);
  // Helpers of the openers.
  TOutputFileSetup& OutputSetupOf(AVFormatContext* AContext);
  TOutputStreamSetup& AddOutputStream(AVFormatContext* AContext, AVMediaType AType, const AVCodec* AEncoder);
  int DefaultStrictness(AVMediaType AType) const;
  // Leaves out the covers of the input being opened (AInput, its stream records ASetup; AFile its number)
  // whose picture cannot be decoded: their streams discard everything and are marked left_out, and the
  // log tells why. Opens and closes a decoder for each cover under AVCodecLock().
  void LeaveOutUndecodableCovers(AVFormatContext* AInput, TInputFileSetup& ASetup, int AFile);
  // Leaves out the sound and picture streams of the input being opened that no probing found the
  // parameters of (StreamParametersUnknown): no output takes them, as if the file had not listed them;
  // the log names each.
  void LeaveOutStreamsWithoutParameters(AVFormatContext* AInput, TInputFileSetup& ASetup, int AFile);
  // The pending picture options and frame rate from the video stream of the input being opened (AInput,
  // its stream records ASetup) that will feed the outputs' pictures (PictureSourceOf); nothing without
  // one. A cover gives no frame rate, gives its figures only where no input opened before has moving
  // pictures, and then in a form every encoder of the presets takes (4:2:0, even sides of 2 to 4094
  // pixels).
  void TakePictureDefaults(AVFormatContext* AInput, const TInputFileSetup& ASetup);
  // The pending picture options from video stream AStream of an input being opened (its decoder context
  // ADec): frame size, aspect ratio and pixel format (Fframe_width, Fframe_height, Fframe_aspect_ratio,
  // Fframe_pix_fmt), of the upright picture.
  void TakePictureFigures(const AVStream* AStream, const AVCodecContext* ADec);
  // The pending frame rate (Fframe_rate) from AStream's real frame rate, logging a codec rate that
  // differs from it (AIndex: the stream's number in its file).
  void TakeFrameRate(const AVStream* AStream, int AIndex);
  void ReleaseInputSetup(int AIndex);
  void ReleaseOutputSetup(TOutputFileSetup& ASetup);
  // The refusal of a local output AFileName that is the same file as a registered input; empty when it
  // is none of them. "file:" names are taken as the paths they name.
  std::string SameFileAsInputText(const std::string& AFileName) const;
  // The failure of a run whose created output file (one of the first ACount outputs) is no longer under
  // its name when the run ends (removed, or its folder; moved; replaced by another file):
  // "Output file #%d '%s' was removed or replaced while it was written". Empty when every one is there.
  std::string VanishedOutputText(int ACount) const;
  // The failure of a run that left one of the first ACount outputs without what was asked of it: no
  // packet at all ("Output file #%d is empty, nothing was encoded"), or a video stream without a
  // picture, which no player reads back ("Output file #%d: its video stream #%d holds no picture").
  // Empty when every one holds something in each stream of video. Conversion thread, after the run.
  std::string MissingContentText(int ACount) const;
  // OpenOutputIO's step for output AIndex when outputs are made only as new files (FNextOutputName):
  // creates the file, under the next name while the name is taken, and renames the output to it.
  // Returns 0 or the FFmpeg error of the last name tried, which AFileName then holds.
  int CreateNewOutputFile(int AIndex, TOutputFileSetup& ASetup, std::string& AFileName);
  // Cleanup's steps for the files: close and free every output (deleting a file the run created that
  // holds no written packet, or that a failed run left without its trailer, while it is still the file
  // the run created) and every input, with their codec contexts.
  void ReleaseOutputFiles();
  void ReleaseInputFiles();

  // ---- file tables, sized once by the constructor --------------------------------------------------
  const int FMaxFiles;                                       // capacity for inputs and for outputs
  std::vector<AVFormatContext*> Finput_files;                // FMaxFiles opened inputs
  std::vector<std::int64_t> Finput_files_ts_offset;          // FMaxFiles, microseconds
  std::vector<std::array<double, kMaxStreams>> Finput_files_ts_scale;  // FMaxFiles rows; 0 = none
  std::vector<const AVCodec*> Finput_codecs;                 // FMaxFiles x 20 forced decoders
  int Fnb_input_files = 0;
  int Fnb_icodecs = 0;
  std::vector<AVFormatContext*> Foutput_files;               // FMaxFiles outputs (shared in join mode)
  std::vector<const AVCodec*> Foutput_codecs;                // FMaxFiles x 20 chosen encoders
  int Fnb_output_files = 0;
  int Fnb_ocodecs = 0;
  std::vector<TAVStreamMap> Fstream_maps;                    // room for FMaxFiles x 20
  int Fnb_stream_maps = 0;
  std::vector<TAVMetaDataMap> Fmeta_data_maps;               // room for FMaxFiles
  int Fnb_meta_data_maps = 0;
  // What the openers prepared for the loop (FileSetup.h): entry n belongs to Finput_files[n] /
  // Foutput_files[n]. Freed by Cleanup.
  std::vector<TInputFileSetup> Finput_setups;                // FMaxFiles
  std::vector<POutputFileSetup> Foutput_setups;              // FMaxFiles; join-mode entries share one
  TOutputFileSetup* FOpeningOutput = nullptr;                // the output OpenOutputFile is building

  // ---- option state: video and picture -------------------------------------------------------------
  std::array<int, kMaxStreams> Fstreamid_map{};  // "streamid"
  std::string Flast_asked_format;                // "f"
  int Fframe_width = 0;                          // "s"
  int Fframe_height = 0;
  float Fframe_aspect_ratio = 0.0f;              // "aspect"
  AVPixelFormat Fframe_pix_fmt = AV_PIX_FMT_NONE;       // "pix_fmt"
  AVSampleFormat Faudio_sample_fmt = AV_SAMPLE_FMT_NONE;  // "sample_fmt"
  int Fframe_topBand = 0;                        // "croptop" ...
  int Fframe_bottomBand = 0;
  int Fframe_leftBand = 0;
  int Fframe_rightBand = 0;
  std::array<int, 4> Fmax_frames{};              // by media type: video, audio, data, subtitle
  AVRational Fframe_rate{0, 0};                  // "r"
  float Fvideo_qscale = 0.0f;                    // "qscale"
  std::vector<std::uint16_t> Fintra_matrix;      // "intra_matrix": empty or 64 coefficients
  std::vector<std::uint16_t> Finter_matrix;      // "inter_matrix"
  std::string Fvideo_rc_override_string;         // "rc_override"; empty = none
  bool Fvideo_disable = false;                   // "vn"
  int Fvideo_discard = 0;                        // "vdt"
  std::string Fvideo_codec_name;                 // "vcodec"; empty = none
  std::uint32_t Fvideo_codec_tag = 0;            // "vtag"
  std::string Fvideo_language;                   // "vlang"
  bool Fsame_quality = false;                    // "sameq"
  bool Fdo_deinterlace = false;                  // "deinterlace"
  int Ftop_field_first = -1;                     // "top"
  int Fme_threshold = 0;                         // "me_threshold"
  int Fintra_dc_precision = 8;                   // "dc"
  bool Floop_input = false;                      // "loop_input"
  int Floop_output = -1;                         // "loop_output"
  bool Fqp_hist = false;                         // "qphist"
  std::string Fvfilters;                         // "vfilters", "vf"
  bool FEnableFilter = false;                    // set by the output opener when Fvfilters is set
  AVFilterGraph* Fgraph = nullptr;               // built by the loop
  bool Fintra_only = false;                      // "intra"
  bool Fforce_fps = false;                       // "force_fps"
  unsigned Fsws_flags = SWS_BICUBIC;             // scaler flags for the generic options
  int Fpgmyuv_compatibility_hack = 0;            // "f" with "pgmyuv"
  int Fvideo_channel = 0;                        // "vc"
  std::string Fvideo_standard;                   // "tvstd"; empty = none
  int Fvideo_global_header = 0;                  // "vglobal"

  // ---- option state: audio and subtitles -----------------------------------------------------------
  int Faudio_sample_rate = 44100;                // "ar"
  std::int64_t Fchannel_layout = 0;
  float Faudio_qscale = -99999.0f;               // "aq"; -99999 = not set
  bool Faudio_disable = false;                   // "an"
  int Faudio_channels = 2;                       // "ac"
  // True when Faudio_channels was asked for ("ac", a target's fixed count); false when it is the
  // default or was taken from an input: an encoder that cannot take that count then gets the nearest
  // layout it supports.
  bool Faudio_channels_given = false;
  std::string Faudio_codec_name;                 // "acodec"; empty = none
  std::uint32_t Faudio_codec_tag = 0;            // "atag"
  std::string Faudio_language;                   // "alang"
  int Faudio_volume = 256;                       // "vol"
  int Faudio_sync_method = 0;                    // "async"
  float Faudio_drift_threshold = 0.1f;           // "adrift_threshold", seconds
  bool Fsubtitle_disable = false;                // "sn"
  std::string Fsubtitle_codec_name;              // "scodec"; empty = none
  std::string Fsubtitle_language;                // "slang"
  std::uint32_t Fsubtitle_codec_tag = 0;         // "stag"
  int Faudio_stream_copy = 0;                    // set by a codec name "copy"
  int Fvideo_stream_copy = 0;
  int Fsubtitle_stream_copy = 0;

  // ---- option state: muxing, timing and files ------------------------------------------------------
  float Fmux_preload = 0.5f;                     // "muxpreload", seconds
  float Fmux_max_delay = 0.7f;                   // "muxdelay", seconds
  std::int64_t Frecording_time = INT64_MAX;      // "t", microseconds
  std::int64_t Fstart_time = 0;                  // "ss", microseconds
  std::int64_t Frecording_timestamp = 0;         // "timestamp", seconds since 1970 UTC
  std::int64_t Finput_ts_offset = 0;             // "itsoffset", microseconds
  std::vector<TAVMetadataTag> Fmetadata;         // "metadata"; kept by InitDefaults
  int Fdo_benchmark = 0;
  bool Fdo_hex_dump = false;                     // "hex"
  bool Fdo_pkt_dump = false;                     // "dump"
  bool Fdo_psnr = false;                         // "psnr"
  int Fdo_pass = 0;                              // "pass"
  std::string Fpass_logfilename_prefix;          // "passlogfile"
  int Fvideo_sync_method = -1;                   // "vsync", -1 = automatic
  bool Fcopy_ts = false;                         // "copyts"
  bool Fopt_shortest = false;                    // "shortest"
  std::string Fvstats_filename;                  // "vstats", "vstats_file"; empty = none
  std::FILE* Fvstats_file = nullptr;             // opened by the loop
  int Fopt_programid = 0;                        // "programid"
  int Fcopy_initial_nonkeyframes = 0;            // "copyinkf"
  bool Frate_emu = false;                        // "re"
  bool Fexit_on_error = false;                   // "xerror"
  int Fusing_stdin = 0;
  bool Fusing_vhook = false;                     // a frame hook was added
  int Fverbose = 1;                              // "v"
  int Fthread_count = 1;
  bool Finput_sync = false;                      // "isync"
  std::int64_t Flimit_filesize = 0;              // "fs", bytes; 0 = no limit
  float Fdts_delta_threshold = 10.0f;            // "dts_delta_threshold", seconds
  // Pending bitstream filters by name, in order; the next created stream of the kind takes them.
  std::vector<std::string> Fvideo_bitstream_filters;   // "vbsf"
  std::vector<std::string> Faudio_bitstream_filters;   // "absf"
  std::vector<std::string> Fsubtitle_bitstream_filters;  // "sbsf"
  // Generic codec, format and scaler options as name/value pairs; emptied by InitDefaults, made ready by
  // Reset, released by Cleanup. The openers hand them to FFmpeg.
  TFFOptions FOptions;

  // ---- run-time state kept by the loop -------------------------------------------------------------
  std::int64_t Ftimer_start = 0;                 // wall-clock start of the run, microseconds
  int Fq_pressed = 0;
  std::int64_t Fvideo_size = 0;                  // bytes written per kind
  std::int64_t Faudio_size = 0;
  std::int64_t Fextra_size = 0;
  int Fnb_frames_dup = 0;
  int Fnb_frames_drop = 0;
  bool FShowDupOrDrop = false;
  std::uint8_t* Faudio_buf = nullptr;            // av_malloc'ed work buffers
  std::uint8_t* Faudio_out = nullptr;
  unsigned Fallocated_audio_out_size = 0;
  unsigned Fallocated_audio_buf_size = 0;
  std::uint8_t* Finput_tmp = nullptr;
  unsigned Fsamples_size = 0;
  std::int16_t* Fsamples = nullptr;
  int Fbit_buffer_size = 262144;
  std::uint8_t* Fbit_buffer = nullptr;
  PCodecItem FEncoderList = nullptr;             // opened encoders
  PCodecItem FDecoderList = nullptr;             // opened decoders

  // ---- hooks (the pre-processing fields belong to the loop's thread while a run goes on) ---------------
  PFrameHookEntry FFirstHook = nullptr;          // frame-hook chain
  // The private picture the pre-processing works on (deinterlaced or copied from the decoder's, then
  // hooked); it replaces the decoder's picture by reference, so the decoder's own buffer is never
  // written. Its buffer is reused while nobody downstream still holds it. Freed by Cleanup.
  AVFrame* FHookFrame = nullptr;
  int FHookFrameNumber = 0;                      // decoded video pictures pre-processed in this run
  bool FCustomHookStopped = false;               // the custom hook asked to stop, or failed, in this run
  TRGBConvertContext FHookContext;               // pictures to bitmaps for OnCustomHook
  TPostHookContext FPostContext;                 // guarded by PostHookLock() while converting
  TPostHooks FPostHooks;                         // guarded by PostHookLock()
  // FPostHooks is not empty; written with it under PostHookLock(), read without the lock by the
  // conversion thread, which skips the post-hook step (and the lock) while it is false.
  std::atomic<bool> FHasPostHooks{false};

  // ---- run control ---------------------------------------------------------------------------------
  std::atomic<bool> FJoinMode{false};            // set by the output opener
  std::atomic<bool> FConverting{false};          // started and not yet reported terminated
  std::atomic<bool> FBroken{false};              // a stop was asked; the loop polls it
  std::atomic<bool> FFinished{false};            // the loop ended without a stop
  std::atomic<bool> FTerminated{false};          // the terminate notification was given
  std::atomic<bool> FFatalException{false};      // a failure ended or marred the run
  std::string FFatalMessage;                     // guarded by FStateLock
  std::atomic<std::int64_t> FTotalOutputDuration{-1};  // expected output duration, -1 = unknown
  std::string FLastErrMsg;                       // last set-up failure (configuring thread)
  TFFmpegNotifyEvent FOnTerminate;
  TProgressEvent FOnProgress;
  TCustomHookEvent FOnCustomHook;
  TPreviewBitmapEvent FOnPreviewBitmap;
  TOutputRenamedEvent FOnOutputRenamed;
  TNextOutputName FNextOutputName;  // SetNewOutputFilesOnly

private:
  friend class TConvertThread;
  friend class TDoTerminateThread;

  // Waits for AEvent; on the main thread serves its queue and events every 20 ms meanwhile.
  static void WaitServing(platform::ManualResetEvent& AEvent);
  // Joins and frees a finished thread object, unless it is the calling thread (then it is kept until a
  // later call from another thread).
  void ReleaseThread(std::unique_ptr<platform::Thread>& AThread);
  void ReleaseRetiredThreads();
  bool CalledFromOwnThread() const;

  mutable std::mutex FStateLock;                 // guards FFatalMessage
  mutable std::mutex FThreadsLock;               // guards the three thread holders below
  std::unique_ptr<platform::Thread> FConvertThread;  // owns the conversion thread of the current run
  std::unique_ptr<platform::Thread> FNoticeThread;   // owns the terminate-notice thread
  std::vector<std::unique_ptr<platform::Thread>> FRetiredThreads;  // released later (see ReleaseThread)
  std::atomic<TConvertThread*> FThread{nullptr}; // the conversion thread until the terminate notification
  std::atomic<bool> FNoticePending{false};       // a terminate-notice thread was started since Reset
  platform::ManualResetEvent FStopEvent{true};   // unset while a conversion thread runs the run body
  platform::ManualResetEvent FTermEvent{true};   // unset while a terminate-notice thread runs
  mutable std::mutex FPauseMutex;                // guards FPaused and FHeld
  std::condition_variable FPauseChanged;
  bool FPaused = false;                          // Pause asked and not yet released
  bool FHeld = false;                            // the loop waits at its pause point

protected:
  // True while the loop waits at its pause point (tests observe it).
  bool HeldAtPausePoint() const;

  // ==== the transcoding run ===========================================================================
  // Everything below runs in the conversion thread (or the caller's thread for an inline run) while
  // Transcode runs, on the working state S of that call (StreamRecords.h). Failures are raised as
  // FFmpegException; Transcode then closes the codecs still listed, releases S and passes the failure
  // on to RunConvert.

  // ---- set-up: stream tables and stream parameters (TranscodeSetup.cpp) ------------------------------
  void InitInputTables(TTranscodeState& S);
  // Counts and checks the outputs and the maps, builds the output stream table, maps every output
  // stream to its source and sets up its parameters (stream copy or encoding, two-pass logs).
  void InitOutputTable(TTranscodeState& S);
  void MapOutputStreams(TTranscodeState& S);
  void MapByStreamMap(TTranscodeState& S, TAVOutputStream* ost, int n);
  void FindSourceStream(TTranscodeState& S, TAVOutputStream* ost, int k);
  void SetupStreamParameters(TTranscodeState& S);
  void SetupStreamCopy(TTranscodeState& S, TAVOutputStream* ost, TAVInputStream* ist);
  void SetupStreamEncoding(TTranscodeState& S, int i);
  // Opens (pass 1) or reads (pass 2) the two-pass log of output stream record i.
  void OpenPassLogFile(TAVOutputStream* ost, int i);
  static void ResetNoPacket(TTranscodeState& S);
  // Releases every record and empties the tables. The codecs still on FEncoderList/FDecoderList must
  // have been closed and unlisted before (they point at the records). Never throws.
  void FreeTranscodeTables(TTranscodeState& S) noexcept;

  // ---- set-up: codecs, metadata, headers; closing (TranscodeCodecs.cpp) ------------------------------
  // Opens the decoder of one input stream under AVCodecLock (nothing when it is open already).
  void OpenDecoder(TTranscodeState& S, TAVInputStream* ist);
  // The decoders of the input streams that feed an encoded subtitle stream (run before OpenEncoders:
  // a text subtitle encoder takes the decoder's style header).
  void OpenSubtitleHeaderDecoders(TTranscodeState& S);
  // Every decoder still needed, in table order (after OpenEncoders).
  void OpenDecoders(TTranscodeState& S);
  void OpenEncoders(TTranscodeState& S);
  void InitInputTimestamps(TTranscodeState& S);
  void CopyFileMetadata(TTranscodeState& S);
  void CopyChapters(TTranscodeState& S);
  // The chapters of input AInput into output AOutput, their times moved by AShift microseconds (the
  // time at which that input starts in the output: 0, except for later inputs of join mode).
  void CopyChaptersOf(int AInput, int AOutput, std::int64_t AShift);
  // The bitstream filter chain of every output stream (after its parameters are final): the header
  // filters of a copied picture stream (CopiedHeaderFilters), then the filters the options named.
  void InitBitstreamFilters(TTranscodeState& S);
  // One filter of a chain, with at most one option of its own ("" for none).
  struct TBitstreamFilterUse {
    std::string Name;
    std::string Option;
    std::string Value;
  };
  // For a copied video stream with stream headers: "remove_extra" (headers out of every packet) when
  // the output wants global or local headers, then "dump_extra" (headers before each key packet) for
  // local headers; the parser change of the copy path in the earlier library. Empty otherwise.
  static std::vector<TBitstreamFilterUse> CopiedHeaderFilters(const TAVOutputStream* ost);
  void WriteHeaders(TTranscodeState& S);
  void DumpStreamMapping(TTranscodeState& S);
  void CloseOutputEncoders(TTranscodeState& S);
  void CloseInputDecoders(TTranscodeState& S);

  // ---- packets (OutputPacket.cpp) ---------------------------------------------------------------------
  // Brings one packet of input stream ist (position ist_index) to every output stream it feeds:
  // decodes it (0..n frames) for the encoded ones and copies it to the copied ones. With pkt nullptr
  // the decoder is drained. 0 when done, -1 when the decoder refused the packet.
  int OutputPacket(TTranscodeState& S, TAVInputStream* ist, int ist_index, const AVPacket* pkt);
  // One decoded frame of ist to every encoded output stream it feeds.
  void OutputFrame(TTranscodeState& S, TAVInputStream* ist, int ist_index, AVFrame* frame);
  // One decoded subtitle of ist (pts in the input stream's time base) to the encoded subtitle streams.
  void OutputSubtitle(TTranscodeState& S, TAVInputStream* ist, int ist_index, AVSubtitle* sub, std::int64_t pts);
  // The packet to every stream-copied output stream fed by ist (ist->dts is the packet's time).
  void CopyPacket(TTranscodeState& S, TAVInputStream* ist, int ist_index, const AVPacket* pkt);
  // Drains every encoder fed by ist (position ist_index) that is not drained yet (FlushEncoder).
  void FlushEncoders(TTranscodeState& S, int ist_index);
  // The covers of input AFile that were decoded shown again, through OutputFrame as pictures of their
  // own, at the times where the fastest encoded video each feeds takes its next picture, up to the time
  // the sound of that input has reached (the end of what its used audio streams handed on): a cover is
  // the picture of a video that lasts as long as the sound. Nothing before any sound, nor without one.
  void ShowCovers(TTranscodeState& S, int AFile);
  // Where the last picture of ost is held to at the end of its pictures (microseconds, the input's
  // time): the end of its duration; for pictures a second or more apart (a slideshow, a song) at least
  // the end of their file's sound; never past the recording time. AV_NOPTS_VALUE for a cover (which
  // ShowCovers holds), a copied stream or a stream without pictures.
  std::int64_t PictureHoldEnd(const TTranscodeState& S, const TAVOutputStream* ost) const;
  // Sets hold_until (PictureHoldEnd) of the encoded video streams fed by input AFile whose encoders are
  // not drained yet; the encoder's drain (FlushVideo) or the loop holds the picture so.
  void SetPictureHolds(TTranscodeState& S, int AFile);
  // The volume factor AVolume / 256 applied to every sample of AFrame, in its own sample format
  // (integers rounded and clipped, floats clipped to -1..1). AFrame must be writable.
  static void ApplyVolume(AVFrame* AFrame, int AVolume);
  // Hands a packet on to the muxer: rescales it from ost->mux_timebase to the stream's time base,
  // keeps its dts increasing, records the stream's output time and the encoder figures of its side
  // data, and writes it interleaved. Consumes the packet (it is unreferenced in every case). Raises
  // FormatAVError("av_interleaved_write_frame()", code) when the muxer refuses it.
  void MuxPacket(AVFormatContext* os, AVPacket* pkt, TAVOutputStream* ost);
  // The output time of a stream in seconds: the end of what was handed to the muxer, 0 before that.
  static double OutputTime(const TAVOutputStream* ost);

  // ---- the loop and the end of the run (TranscodeLoop.cpp) -------------------------------------------
  void RunLoop(TTranscodeState& S);
  // Watches the sound and the moving pictures of every input on its file's time line (TTimeLine), and
  // starts each time line's first stretch unshifted.
  void WatchTimeLines(TTranscodeState& S);
  // Step 8 of the loop, for a packet of AStream whose offset and scale are applied: moves its times back
  // by the shift of its stretch of its file's time line (APlace), which closes the jumps before it (by
  // Fdts_delta_threshold) and keeps every hole at its time; not with Fcopy_ts.
  void ShiftAcrossJumps(const TAVInputStream& AStream, AVPacket* APkt, const TTimeLine::TPlace& APlace);
  // Join mode, input k ended: drains its decoders, carries the running state into the next block and
  // shifts the next input. False when it was the last input.
  bool EndOfJoinInput(TTranscodeState& S, int k);
  void EndOfRun(TTranscodeState& S);

  // ---- progress report (ProgressReport.cpp) ----------------------------------------------------------
  // Raises OnProgress with the figures of the output streams, or logs the report line at llVerbose
  // when no handler is assigned. AFileIndex is the input being read, -1 with the last report.
  void PrintReport(AVFormatContext* const* AOutputFiles, TAVOutputStream* const* AOstTable, int ANbOstreams,
                   int AFileIndex, bool AIsLastReport);
  // The time the output has reached, in seconds, 0 while unknown; never below a time reported before in
  // the run (FReportedTime, which it raises). During the run: the least time written by the streams
  // still being fed (source_ended clear, audio or video; one that has written nothing yet counts 0) that
  // have come up to the time reported before. With none fed, and in the last report: the furthest a
  // stream has been written.
  double ReportTime(TAVOutputStream* const* AOstTable, int ANbOstreams, bool AIsLastReport);
  double FReportedTime = 0.0;  // seconds: the time of the latest report of the run (conversion thread)
  std::array<int, 52> Fqp_histogram{};  // quantiser histogram of this transcoder ("qphist")

  // ==== output paths (AudioOut.cpp, VideoOut.cpp, SubtitleOut.cpp, WriteFrame.cpp, VideoFilter.cpp) ===
  // Called by the loop with the output file os (its format context), the output stream record ost and
  // the input stream record ist that feeds it. The frames and subtitles belong to the loop: a path
  // must not keep a reference to them after it returns (av_frame_ref them to keep them). ist->pts is
  // the time of the data in microseconds (input offsets applied, before Fstart_time is subtracted).
  // Encoded packets go out through WriteFrame with timestamps in ost->mux_timebase (the encoder's time
  // base), stream_index = ost->index and their durations set. Encoded bytes are added to Faudio_size /
  // Fvideo_size by the paths; ost->sync_opts and ost->frame_number are kept by them.

  // One decoded audio frame (any sample format and layout the decoder gives; the volume is applied):
  // resampling and format conversion into the encoder's format, audio sync, the FIFO of whole encoder
  // frames, encoding.
  void DoAudioOut(AVFormatContext* os, TAVOutputStream* ost, TAVInputStream* ist, const AVFrame* decoded);
  // One decoded picture: frame-rate sync (dup/drop), crop and scale or the stream's filter graph,
  // encoding, post hooks. frame_size := bytes of the last encoded frame, 0 when none.
  void DoVideoOut(AVFormatContext* os, TAVOutputStream* ost, TAVInputStream* ist, AVFrame* picture, int& frame_size);
  // The lines of the video statistics file for the frames encoded since the last call, one per packet
  // the encoder gave (with their own size, quality and type; frame_size is not needed). The video path
  // collects them; the loop calls this after DoVideoOut when a frame was encoded, and FlushEncoder
  // writes what the drain adds, so that the file has one line per encoded frame also for encoders
  // that hold frames back.
  void DoVideoStats(AVFormatContext* os, TAVOutputStream* ost, int frame_size);
  // One decoded subtitle, pts in the input stream's time base (AV_NOPTS_VALUE when unknown).
  void DoSubtitleOut(AVFormatContext* os, TAVOutputStream* ost, TAVInputStream* ist, AVSubtitle* sub, std::int64_t pts);
  // End of the stream's input (the end of the run; the last input in join mode): what the FIFO or the
  // filter graph still holds (the FIFO remainder padded to a whole frame unless the encoder takes a
  // small last frame), then the encoder drained (NULL frame, every packet) through WriteFrame; the
  // pass-1 statistics written. Called once per encoder.
  void FlushEncoder(AVFormatContext* os, TAVOutputStream* ost);
  // The one routine through which every packet of the run (encoded or copied) reaches the output: the
  // stream's bitstream filters (ost->bsfs) in order, then MuxPacket for each packet they give. The
  // packet (timestamps in ost->mux_timebase) is consumed. A failing filter: "%s failed for stream %d,
  // codec %s" through FormatAVError, raised with Fexit_on_error, else logged at llError and the packet
  // written as it was.
  void WriteFrame(AVFormatContext* os, AVPacket* pkt, TAVOutputStream* ost);
  // Builds ost's filter graph (source with the decoder's geometry, the upright turn of ist's display
  // matrix, crop, scale, the filter text, sink with the encoder's pixel format) and takes the encoder's
  // size from the sink. 0, or -1 with FLastErrMsg set or left empty. Called by the set-up before the
  // encoders open, when FEnableFilter or when ist's pictures are stored turned.
  int ConfigureFilters(TAVInputStream* ist, TAVOutputStream* ost);

  // ---- helpers of the output paths ----------------------------------------------------------------------
  // Sends AFrame (nullptr: drain) to ost's encoder and hands every packet it gives to WriteFrame: the
  // packet gets stream_index, a duration when the encoder set none and timestamps in ost->mux_timebase;
  // its bytes are counted and the pass-1 statistics and the video statistics line are written. For
  // video the post hooks see AFrame once the encoder took it, whether or not a packet comes out.
  // Returns the byte size of the last packet, 0 when none came.
  // Raises "Audio encoding failed" / "Video encoding failed" when the encoder refuses.
  int EncodeAndWrite(AVFormatContext* os, TAVOutputStream* ost, const AVFrame* AFrame);
  // Audio (AudioOut.cpp): the resampler for the input described by AFrame (made anew when that input
  // changes, after what the old one held went into the FIFO); the converted samples of AData
  // (ASamples samples in the resampler's input format) into the FIFO; whole encoder frames out of the
  // FIFO into the encoder, and with AFinal also the remainder (padded to a whole frame unless the
  // encoder takes a small last frame).
  void PrepareAudioConverter(TAVOutputStream* ost, const AVFrame* AFrame);
  void ConvertAudioIntoFifo(TAVOutputStream* ost, const std::uint8_t* const* AData, int ASamples);
  void EncodeAudioFifo(AVFormatContext* os, TAVOutputStream* ost, bool AFinal);
  void EncodeAudioSamples(AVFormatContext* os, TAVOutputStream* ost, int ATake, int AFrameSamples);
  void FlushAudio(AVFormatContext* os, TAVOutputStream* ost);
  // The audio sync of the "async" option (Faudio_sync_method != 0) for the decoded frame stamped AStamp
  // (seconds of the output's time line): silence put in or samples left out where the stamp lies far
  // from the samples, the resampler's compensation within the drift threshold; then the frame taken.
  void SyncSoundByMethod(AVFormatContext* os, TAVOutputStream* ost, TAVInputStream* ist, const AVFrame* decoded,
                         double AStamp);
  // Without an audio sync method the frames are held (ost->held_sound) until the frames after the first
  // one span the look-ahead, and then placed one by one by their stamps and the stamps after them
  // (PlaceSoundFrame); with AAll every held frame is placed (the end of the input's sound). The end of
  // every input of a run places its held sound before the encoders are drained and before the running
  // state moves on to the next input (EndOfJoinInput).
  void PlaceHeldSound(AVFormatContext* os, TAVOutputStream* ost, bool AAll);
  void PlaceSoundFrame(AVFormatContext* os, TAVOutputStream* ost, const TAVOutputStream::THeldSound& AHeld);
  // The resampler asked to stretch (AApart > 0: the stamps lie later than the samples) or squeeze the
  // sound toward its stamps, a little at a time, or to stop; a resampler that refuses is asked no more.
  void CompensateSoundDrift(TAVOutputStream* ost, double AApart);
  // AFrame's samples into the FIFO and the encoder after ASilence samples of silence (at AFrame's rate),
  // its first ADrop samples left out.
  void PutSound(AVFormatContext* os, TAVOutputStream* ost, const AVFrame* AFrame, int ADrop, std::int64_t ASilence);
  // Moves the output's sound on to ATo (sync_opts, counting the samples still pending, as a gap in the
  // sound leaves it): the samples waiting in the FIFO, filled up to a frame with silence, are encoded
  // first at their own time where that frame ends before the gap does, so that the end of the sound
  // before a gap stays before it rather than going on with the sound after it.
  void MoveSoundOn(AVFormatContext* os, TAVOutputStream* ost, std::int64_t ATo);
  // Video (VideoOut.cpp): frame-rate sync, crop and scale (unless AFiltered: the picture comes out of
  // the filter graph) and the encoding of APicture, whose time is APts and duration ADuration
  // (microseconds; 0 unknown). The frames of a gap before it show the picture encoded before it
  // (ost->last_picture), then APicture becomes that picture.
  void EncodeVideoPicture(AVFormatContext* os, TAVOutputStream* ost, TAVInputStream* ist, AVFrame* APicture,
                          std::int64_t APts, std::int64_t ADuration, bool AFiltered, int& frame_size);
  // APicture encoded ACount times as the next frames of ost (its pts set to each frame's), each counted
  // in sync_opts and frame_number; a stop ends the repeats.
  void EncodeRepeats(AVFormatContext* os, TAVOutputStream* ost, AVFrame* APicture, std::int64_t ACount,
                     int& frame_size);
  // Whether a gap of AGap seconds in the frames of ist (nullptr: of no input known), before the frame at
  // its time, fits its input, so that the gap may be filled (silence, the picture before it shown again)
  // or kept as a gap of the output's times: no longer than the input holds by its packets' own lengths
  // (TInputLength::GapFits; not the length its header tells, nor one computed from the stamps in doubt).
  // A longer one holds more than the input does: its stamps are not believed, and the frame follows
  // the ones before it.
  bool GapFitsTheInput(const TAVInputStream* ist, double AGap) const;
  // Whether os takes frames at a constant rate (the frame-rate sync duplicates and drops) rather than
  // each picture at its own time (variable rate, or no sync).
  bool ConstantRateOutput(const AVFormatContext* os) const;
  // The end of the pictures: ost's last picture held up to ost->hold_until (microseconds, the input's
  // time; then cleared), in every frame up to there at a constant rate, else once more as the last
  // frame before it; counted as duplicates. Nothing without a last picture, after a stop, or past the
  // frame limit.
  void HoldLastPicture(AVFormatContext* os, TAVOutputStream* ost);
  // Writes one line of the video statistics file (created on first use; "fopen fail: " + name).
  void WriteVideoStatsLine(TAVOutputStream* ost, const TOutputStreamState::TVideoStatsEntry& AEntry);
  void FlushVideo(AVFormatContext* os, TAVOutputStream* ost);
  // Filter graph (VideoFilter.cpp): builds ost's graph for pictures of AWidth x AHeight in AFormat with
  // pixel aspect ASar, stored as ATurn says (the crop bands and the encoder's size are those of the
  // upright picture); 0, or -1 with FLastErrMsg set to the reason.
  int BuildVideoFilterGraph(TAVOutputStream* ost, const TUprightTurn& ATurn, int AWidth, int AHeight,
                            AVPixelFormat AFormat, AVRational ASar);
  // APicture (time ist->pts) into ost's graph (rebuilt when the picture's geometry changed), then every
  // picture the graph gives to EncodeVideoPicture.
  void FilterVideoPicture(AVFormatContext* os, TAVOutputStream* ost, TAVInputStream* ist, AVFrame* APicture,
                          int& frame_size);
  // Every picture the sink holds to EncodeVideoPicture (ist: the feeding stream, may be nullptr).
  void PullFilteredPictures(AVFormatContext* os, TAVOutputStream* ost, TAVInputStream* ist, int& frame_size);
  // Subtitle output buffer (SubtitleOut.cpp), made on first use.
  std::vector<std::uint8_t> Fsubtitle_out;

  // ==== hooks (Hooks.cpp) ===============================================================================
  // Deinterlacing, frame hooks and the custom hook on a decoded picture, before the output paths.
  void PreProcessVideoFrame(TAVInputStream* ist, AVFrame* picture);
  // The custom hook on the pre-processing's own picture APicture (time APts, microseconds): the
  // picture as a bitmap to OnCustomHook, what the handler drew back into the picture. A handler that
  // throws leaves the picture as it was (logged); one that sets AStopHook, or a failing conversion,
  // stops the custom hook and the frame hooks for the rest of the run.
  void RunCustomHook(AVFrame* APicture, std::int64_t APts);
  // The post hooks (preview) for a picture that was just handed to the encoder enc (picture->pts in
  // enc's time base). Does nothing, without taking the lock, when the post-hook set is empty. Otherwise holds
  // PostHookLock throughout, also while the preview window paints on the main thread; an exception of
  // OnPreviewBitmap leaves the step (the lock is released) and ends the run.
  void RunPostHooks(AVCodecContext* enc, const AVFrame* picture);
  // The wall clock of the preview interval, microseconds. Loop thread. Tests replace it.
  virtual std::int64_t PostHookClock() const;
};
