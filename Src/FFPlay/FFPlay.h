// The media player component: plays one media file at a time into a host window.
//
// FFmpeg demuxes and decodes, SDL 1.2 (loaded at run time with the player's library set) draws the
// pictures and plays the sound, and the component reports the file's opening, the playing position and
// the play state back to the host as events.
//
// Threads of one playback (see PlayerThreads.h and PlayerState.h):
//   - the host's thread (the main thread in the program): Open, Stop, the control operations, the
//     capture; OnFileOpen runs here (or on the main thread through CallInMainThread);
//   - the play thread (TPlayThread): the only reader of SDL's event queue; every video-mode, overlay
//     and drawing operation runs there while it holds FDataLock. Once the display is lost
//     (platform/DisplayLoss.h) it stops for good before it would touch the display again;
//   - the event thread (TEventThread): the only deliverer of OnPosition and OnState (on the main
//     thread through CallInMainThread while TriggerEventInMainThread is true);
//   - the engine's SDL threads: DecodeThread (reading), VideoThread (decoding pictures, OnHook runs
//     here), SubtitleThread, RefreshThread and SDL's audio thread running the audio callback.
//
// Locks, outermost first: FDataLock (play thread per event; Stop's wait), FStateLock (keeps the
// player state alive while a control operation or the capture uses it; the close takes it only to
// detach and free the state, after every engine thread ended), FPositionLock (the position report),
// the engine's SDL mutexes, and the event ring's lock (innermost). Nothing waits for the main thread
// while holding FStateLock. Of the locks the host's thread takes, only FDataLock is held across a call
// that may reach the display (and so meet its loss and stop there for good, see PlayerState.h); the
// host's thread takes it only in waits that serve the main thread's queue (ToggleAudioDisplay, Stop),
// so that the program's end at the display's loss, queued there, still runs.
//
// Failures never raise to the host: public operations return false (or do nothing) and leave the
// reason in LastErrMsg; every failure is also logged at llError through DefaultLogger with the player
// as sender. Only the Format setter raises Exception (an unknown format name).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "Src/FFBaseComponent.h"
#include "Src/FFUtils.h"
#include "Src/FFmpegLoader/FFmpegLoader.h"
#include "Src/FFmpegLogger/FFmpegLogger.h"
#include "platform/Bitmap.h"
#include "platform/Sync.h"

class TAVProbe;
struct TVideoState;
class TPlayThread;
class TEventThread;
struct SDL_Surface;

enum TPlayState { psPlay, psPause, psResume, psStep, psStop, psEnd };
enum TRepeatType { rtNone, rtStop, rtLoop };
enum TShowAudio { saNone, saWave, saRDFT };
enum TAudioDriver { adDefault, adDirectSound, adWaveOut };
enum TVideoDriver { vdDefault, vdDirectDraw, vdGDI };
// How a seek's place is counted where the reading for it meets a join of recordings before the place:
// by the file's time stamps (an absolute seek), or in playing time from the recording it was counted in,
// for a place past everything read since the last seek (a relative step forward: a join still to come
// counts as no time) or before it (a relative step back: the place lies that much before the join).
enum class TSeekCount { TimeStamp, OnPastTheReading, BackBeforeTheReading };
enum Tav_sync_type { AV_SYNC_AUDIO_MASTER, AV_SYNC_VIDEO_MASTER, AV_SYNC_EXTERNAL_CLOCK };
using TAudioVolume = int;  // 0..128

// Why the last Open failed: the sound device could not be opened for a file that has nothing but
// sound to play (ofSoundDevice), or any other reason (ofOther); LastErrMsg tells it in words. ofNone
// after an Open that succeeded, and before the first.
enum TOpenFailure { ofNone, ofSoundDevice, ofOther };

// Host window handle: an X11 window id (0: SDL opens a window of its own).
using HWND = std::uintptr_t;

class TCustomPlayer;
using TFileOpenEvent = std::function<void(TCustomPlayer* Sender, std::int64_t ADuration, int AFrameWidth,
                                          int AFrameHeight, int& AScreenWidth, int& AScreenHeight)>;
using TPositionEvent = std::function<void(TCustomPlayer* Sender, std::int64_t APTS)>;
using TPlayStateEvent = std::function<void(TCustomPlayer* Sender, TPlayState AState)>;
using THookEvent = std::function<void(TCustomPlayer* Sender, TBitmap* ABitmap, std::int64_t APTS)>;

// SDL user event types of the player (data1 carries the player state).
constexpr int FF_ALLOC_EVENT = 24;
constexpr int FF_REFRESH_EVENT = 25;
constexpr int FF_QUIT_EVENT = 26;
constexpr int FF_ASPECT_EVENT = 27;

// The event ring between the engine threads and the event thread: 10 slots; a new event of the same
// kind as the newest pending one replaces it; a full ring drops its oldest pending event.
enum TPlayEventKind { peNone = 0, pePosition = 1, peState = 2, peTerminate = 3 };
struct TPlayEventItem {
  int Kind = peNone;
  std::int64_t Value = 0;
};
struct TPlayEvent {
  static constexpr int kSize = 10;
  TPlayEventItem Items[kSize];
  int Header = 0;  // oldest pending slot
  int Tailer = 0;  // slot after the newest pending one; Header == Tailer: empty
  std::mutex Lock;                                   // guards the fields above; innermost lock
  platform::ManualResetEvent Event{false};           // set while events are pending
};

class TCustomPlayer : public TFFBaseComponent {
public:
  TCustomPlayer();
  // Stops the playback, waits for it (serving the main thread's queue) and releases everything.
  ~TCustomPlayer() override;

  // ---- libraries ----
  static constexpr TLibraries kLibraries = PlayerLibraries;
  bool AVLibLoaded() const;
  // Loads the player's library set from APath; false with LastErrMsg := the loader's message.
  bool LoadAVLib(const TPathFileName& APath);
  void UnloadAVLib();

  // ---- opening and stopping (host thread) ----
  // Stops what plays, opens AFileName (UTF-8) and starts playing it into AScreenHandle (0: SDL's own
  // window), paused when APaused. False with LastErrMsg on failure; then no engine thread is left.
  bool Open(const std::string& AFileName, HWND AScreenHandle, bool APaused);
  // Leaves pause and step mode and asks the playback to end; with AWaitForStop waits until it ended
  // (serving the main thread's queue meanwhile) and shuts SDL down.
  void Stop(bool AWaitForStop);

  // ---- control operations (host thread; nothing happens while no file is open) ----
  void Pause();
  void Resume();
  void TogglePause();
  void StepToNextFrame();
  void ToggleAudioDisplay();
  // Absolute seek: APTS in microseconds from the file's start (a byte offset with sfByte).
  void Seek(std::int64_t APTS, TSeekFlags ASeekFlags = {}, bool AWaitForSeekEnd = false);
  // Relative seek: ADelta in seconds from the master clock (bytes by bit rate with sfByte).
  void Seek(double ADelta, TSeekFlags ASeekFlags, bool AWaitForSeekEnd);
  bool Paused();
  bool Seeking() const { return FSeeking; }

  int VideoStreamIndex();
  int AudioStreamIndex();
  int SubtitleStreamIndex();
  void SetVideoStreamIndex(int AValue);
  void SetAudioStreamIndex(int AValue);
  void SetSubtitleStreamIndex(int AValue);

  // ---- capture (host thread) ----
  // The picture at the read position of the picture queue as a 24-bit bitmap owned by the player
  // (valid until the next call or the next Open); never null; 0 x 0 when nothing is shown. APTS gets
  // the picture's time in microseconds from the input's start, or -1.
  TBitmap* CurrentFrame();
  TBitmap* CurrentFrame(std::int64_t& APTS);

  // ---- screen ----
  // Kept for hosts that report their window moves; SDL's X11 driver follows the window by itself.
  void UpdateScreenPosition();
  // A foreign host window sends SDL no window events: the host reports a repaint (the paused picture
  // or the current one is drawn again) and a new client size (the surface follows it). Any thread;
  // nothing happens while no file is open.
  void PostScreenExpose();
  void PostScreenResize(int AWidth, int AHeight);

  // ---- properties ----
  std::string Version() const { return "2.3"; }
  std::string About;
  const std::string& FileName() const { return FFileName; }
  std::string LastErrMsg() const;
  TOpenFailure LastOpenFailure() const { return FOpenFailure; }
  HWND ScreenHandle() const { return FScreenHandle; }
  TAVProbe* AVProbe() const { return FAVProbe.get(); }
  std::int64_t CurrentPTS() const { return FCurrentPTS; }
  // Microseconds: the length of the file that plays, as its header lists it, grown to what has been
  // played past a listed length that falls short; -1 unknown or no file open. Any thread.
  std::int64_t Length();
  TPlayState PlayState() const { return FState; }

  TAudioDriver AudioDriver = adDefault;
  TVideoDriver VideoDriver = vdDefault;
  TAudioVolume AudioVolume() const { return FAudioVolume; }
  void SetAudioVolume(TAudioVolume AValue);
  bool Mute() const { return FMute; }
  void SetMute(bool AValue) { FMute = AValue; }
  float AspectRatio() const { return FAspectRatio; }
  void SetAspectRatio(float AValue);
  TShowAudio ShowAudio() const { return FShowAudio; }
  void SetShowAudio(TShowAudio AValue);
  std::string Format() const;
  void SetFormat(const std::string& AValue);

  bool DisableAudio = false;
  bool DisableVideo = false;
  bool DisableDisplay = false;
  int FrameWidth = 0, FrameHeight = 0;
  std::atomic<int> ScreenWidth{0}, ScreenHeight{0};
  std::atomic<bool> Hook{false};
  bool TriggerEventInMainThread = true;
  bool is_full_screen = false;
  bool FullScreen() const { return is_full_screen; }

  std::int64_t PlayTime;      // AV_NOPTS_VALUE: play to the end
  TRepeatType RepeatType;
  std::int64_t start_time;    // AV_NOPTS_VALUE: from the start
  std::atomic<bool> VerticalFlip{false};
  std::string VideoFilters;
  int wanted_stream[7];       // by media type -1..5 (index type + 1)
  int& wanted_video_stream() { return wanted_stream[AVMEDIA_TYPE_VIDEO + 1]; }
  int& wanted_audio_stream() { return wanted_stream[AVMEDIA_TYPE_AUDIO + 1]; }
  int& wanted_subtitle_stream() { return wanted_stream[AVMEDIA_TYPE_SUBTITLE + 1]; }
  int seek_by_bytes;
  Tav_sync_type av_sync_type = AV_SYNC_AUDIO_MASTER;
  int workaround_bugs = 1, debug_mv = 0, lowres = 0, idct_algo = 0, error_recognition = 1,
      error_concealment = 3;
  bool fast = false, genpts = false;
  int decoder_reorder_pts = -1, framedrop = 1, rdftspeed = 20;
  // Threads of the video decoder (frame and slice threads, as the codec allows); 0: a count from the
  // machine's cores, chosen by FFmpeg. Read at each open. Sound and subtitles decode with one thread.
  int video_decoder_threads = 0;

  // ---- events (assign while nothing plays) ----
  // Switches the delivery of OnPosition, OnState and OnHook off for good, while threads may be running:
  // the handlers stay assigned (clearing them would race with the threads reading them) but are no
  // longer called. Called on the main thread with TriggerEventInMainThread set, no OnPosition or OnState
  // runs after it returns; a hook call already running on the video thread ends on its own. Playback
  // goes on and a later Stop still ends the event thread. Cannot be undone. Any thread.
  void DetachEvents() {
    FEventsDetached = true;
    Hook = false;
  }
  TFileOpenEvent OnFileOpen;
  TPositionEvent OnPosition;
  TPlayStateEvent OnState;
  THookEvent OnHook;

  // ---- engine-side operations (used by the player's own threads) ----
  void LogError(const std::string& AMsg, bool ASetLastErr);
  // Takes FDataLock within ATimeout (polling, so that thread checkers see every lock); true when held.
  bool LockData(std::chrono::milliseconds ATimeout);
  void UnlockData() { FDataLock.unlock(); }
  void SetLastErrMsg(const std::string& AMsg);
  // The read thread, before it reports a failed open (Open reads it once the read thread reported).
  void SetOpenFailure(TOpenFailure AValue) { FOpenFailure = AValue; }
  void UpdatePosition();
  void SetPlayState(TPlayState AState);
  void PushEvent(const TPlayEventItem& AItem);
  bool PopEvent(TPlayEventItem& AItem);
  void TriggerPosition();
  void TriggerState();
  void EventLoop();
  // Ends the engine threads and frees the state; with AQuitSDL (the play thread's own close) also
  // shuts SDL down. Called with FDataLock held.
  void ClosePlayerState(bool AQuitSDL = true);
  void StreamTogglePause(TVideoState* AState);
  // Runs the frame hook on a queued picture (video thread); false when it did not run.
  bool DoHook(const AVFrame* AFrame, std::uint8_t* const AData[4], const int ALinesize[4], int AWidth,
              int AHeight, double APTS);
  TVideoState* VideoState() const { return FVideoState.load(); }

  // Engine fields shared with the engine threads.
  AVPacket Fflush_pkt{};                     // queued after each queue start and seek; told by data
  std::atomic<bool> FSeeking{false};
  std::atomic<bool> Fstep{false};
  platform::ManualResetEvent FSeekEvent{true};
  platform::ManualResetEvent FPictEvent{true};
  platform::ManualResetEvent FStopEvent{true};
  std::atomic<std::int64_t> Faudio_callback_time{0};
  SDL_Surface* Fscreen = nullptr;            // play thread (under FDataLock)
  int Fsws_flags = SWS_BICUBIC;
  int Fframe_pix_fmt = -1;
  int Fskip_frame = 0, Fskip_idct = 0, Fskip_loop_filter = 0, Fdebug = 0;
  int Ffs_screen_width = 0, Ffs_screen_height = 0;
  std::recursive_timed_mutex FDataLock;
  std::recursive_mutex FStateLock;

private:
  friend class TPlayThread;
  friend class TEventThread;

  void ResetPlayState();
  bool InitSDLForWindow(HWND AScreenHandle);
  bool OpenPlayerState(const std::string& AFileName, const AVInputFormat* AInputFormat, bool APaused);
  void TriggerFileOpen();
  void WaitForStop();
  void JoinFinishedThreads();
  void PushQuitEvent(TVideoState* AState);
  void PushAspectEvent(TVideoState* AState);
  // Hands a seek request to the read thread (caller holds FStateLock); false when one is pending.
  // With AFromReadPos, APos is a byte distance from the input's logical read position. ACount: how APos
  // is counted across a join of recordings (TSeekCount).
  bool StreamSeek(TVideoState* AState, std::int64_t APos, std::int64_t ARel, TSeekFlags AFlags,
                  bool AFromReadPos = false, TSeekCount ACount = TSeekCount::TimeStamp);
  // Waits, serving the main thread's queue, until the read thread carried the seek out and (with
  // video) the first picture after it is queued, or the playback closed. Called without FStateLock.
  void WaitForSeekEnd(TVideoState* AState, bool AHasVideo);
  bool SetStreamIndex(int AType, int AValue);

  std::unique_ptr<TAVProbe> FAVProbe;
  std::atomic<TVideoState*> FVideoState{nullptr};
  std::unique_ptr<TPlayThread> FPlayThread;
  std::unique_ptr<TEventThread> FEventThread;
  TPlayEvent FPlayEvent;
  std::atomic<std::int64_t> FEventPTS{0};
  std::atomic<TPlayState> FEventState{psPlay};
  std::atomic<TPlayState> FState{psPlay};
  std::atomic<bool> FEventsDetached{false};  // set by the destructor: no more OnPosition or OnState
  // Held by UpdatePosition (play thread, video thread) from reading the clock to queuing the report;
  // taken after FDataLock and FStateLock, before the engine's SDL mutexes.
  std::mutex FPositionLock;
  std::atomic<std::int64_t> FLastPTS;
  std::atomic<std::int64_t> FCurrentPTS{-1};
  std::atomic<int> FAudioVolume{128};
  std::atomic<bool> FMute{false};
  std::atomic<float> FAspectRatio{0};
  std::atomic<TShowAudio> FShowAudio{saWave};
  const AVInputFormat* Ffile_iformat = nullptr;
  std::string FFileName;
  HWND FScreenHandle = 0;
  std::atomic<TOpenFailure> FOpenFailure{ofNone};
  mutable std::mutex FErrLock;  // guards FLastErrMsg
  std::string FLastErrMsg;
  std::unique_ptr<TRGBConvertContext> FRGBContext;   // capture (host thread)
  std::unique_ptr<TRGBConvertContext> FHookContext;  // frame hook (video thread)
};

// The component the main window places; adds nothing.
class TFFPlayer : public TCustomPlayer {};
