// The player component: creation, libraries, Open and Stop, position bookkeeping and error reports.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <thread>

#include "Src/AVProbe/AVProbe.h"
#include "Src/FFPlay/PlayerState.h"
#include "Src/FFPlay/PlayerThreads.h"
#include "Src/FFmpegLoader/SdlApi.h"
#include "Src/MyUtils.h"
#include "platform/DisplayLoss.h"
#include "platform/TerminationSignals.h"

namespace {

const char kFlushText[] = "FLUSH";

const char* AudioDriverName(TAudioDriver ADriver) {
  switch (ADriver) {
    case adDirectSound: return "pulse";
    case adWaveOut: return "alsa";
    default: return "";
  }
}

const char* VideoDriverName(TVideoDriver ADriver) {
  switch (ADriver) {
    case vdDirectDraw: return "x11";
    case vdGDI: return "dummy";
    default: return "";
  }
}

// SDL's driver variables. A chosen driver sets its variable; the default driver gives it back the value
// it had before the player first set it, or leaves it alone when the player never did, so a desktop
// session lets SDL choose and a headless run keeps the drivers its environment names.
class DriverVariable {
public:
  explicit DriverVariable(const char* AName) : FName(AName) {}
  void Apply(const char* AValue) {
    std::lock_guard<std::mutex> guard(FLock);
    if (AValue[0] != '\0') {
      if (!FChanged) {
        const char* original = std::getenv(FName);
        FHadOriginal = original != nullptr;
        FOriginal = original != nullptr ? original : "";
        FChanged = true;
      }
      ::setenv(FName, AValue, 1);
    } else if (FChanged) {
      if (FHadOriginal)
        ::setenv(FName, FOriginal.c_str(), 1);
      else
        ::unsetenv(FName);
      FChanged = false;
    }
  }

private:
  const char* FName;
  std::mutex FLock;  // guards the fields below
  bool FChanged = false, FHadOriginal = false;
  std::string FOriginal;
};

DriverVariable& AudioDriverVariable() {
  static DriverVariable variable("SDL_AUDIODRIVER");
  return variable;
}

DriverVariable& VideoDriverVariable() {
  static DriverVariable variable("SDL_VIDEODRIVER");
  return variable;
}

// Waits in short slices until ADone() holds; on the main thread serves its queue meanwhile.
template <class Pred>
void WaitServing(Pred ADone, std::chrono::milliseconds ASlice) {
  while (!ADone()) {
    if (platform::IsMainThread()) PumpMessages();
    std::this_thread::sleep_for(ASlice);
  }
}

}  // namespace

std::int64_t RoundEven(double AValue) {
  constexpr double kLimit = 9.2e18;  // a little less than 2^63
  if (std::isnan(AValue)) return 0;
  return static_cast<std::int64_t>(std::nearbyint(std::clamp(AValue, -kLimit, kLimit)));
}

std::int64_t PositionOfTime(double ASeconds, std::int64_t AStart) {
  const std::int64_t time = RoundEven(ASeconds * 1000000.0);
  std::int64_t position = 0;
  if (!__builtin_sub_overflow(time, AStart, &position)) return position;
  return AStart > 0 ? std::numeric_limits<std::int64_t>::min() + 1 : std::numeric_limits<std::int64_t>::max();
}

TCustomPlayer::TCustomPlayer() : FAVProbe(std::make_unique<TAVProbe>()) {
  ResetPlayState();
  Fflush_pkt.data = reinterpret_cast<std::uint8_t*>(const_cast<char*>(kFlushText));
  Fflush_pkt.size = 0;
}

TCustomPlayer::~TCustomPlayer() {
  // The engine threads may be reading the handlers: switch them off instead of clearing them, so
  // that the final psStop ends the event thread as a peTerminate.
  DetachEvents();
  Stop(true);
  JoinFinishedThreads();
  if (FRGBContext && LibraryLoader().Loaded(swScale)) ResetRGBConvertContext(*FRGBContext);
  if (FHookContext && LibraryLoader().Loaded(swScale)) ResetRGBConvertContext(*FHookContext);
}

void TCustomPlayer::ResetPlayState() {
  Fscreen = nullptr;
  FLastPTS = AV_NOPTS_VALUE;
  FCurrentPTS = -1;
  Fstep = false;
  for (int& w : wanted_stream) w = -1;
  seek_by_bytes = -1;
  start_time = AV_NOPTS_VALUE;
  PlayTime = AV_NOPTS_VALUE;
  RepeatType = rtStop;
  VerticalFlip = false;
  FSeekEvent.Set();
  FSeeking = false;
}

bool TCustomPlayer::AVLibLoaded() const { return LibraryLoader().Loaded(kLibraries); }

bool TCustomPlayer::LoadAVLib(const TPathFileName& APath) {
  LibraryLoader().SetLibraryPath(APath);
  bool ok = LibraryLoader().Load(kLibraries);
  if (!ok) SetLastErrMsg(LibraryLoader().LastErrMsg());
  return ok;
}

void TCustomPlayer::UnloadAVLib() { LibraryLoader().Unload(kLibraries); }

std::string TCustomPlayer::LastErrMsg() const {
  std::lock_guard<std::mutex> guard(FErrLock);
  return FLastErrMsg;
}

void TCustomPlayer::SetLastErrMsg(const std::string& AMsg) {
  std::lock_guard<std::mutex> guard(FErrLock);
  FLastErrMsg = AMsg;
}

void TCustomPlayer::LogError(const std::string& AMsg, bool ASetLastErr) {
  if (ASetLastErr) SetLastErrMsg(AMsg);
  DefaultLogger()->Log(this, llError, AMsg);
}

void TCustomPlayer::JoinFinishedThreads() {
  // The event thread may be delivering its last events through the main thread: serve them.
  if (FPlayThread) {
    WaitServing([this] { return !FPlayThread->Started() || FPlayThread->Finished(); },
                std::chrono::milliseconds(5));
    FPlayThread.reset();
  }
  if (FEventThread) {
    WaitServing([this] { return !FEventThread->Started() || FEventThread->Finished(); },
                std::chrono::milliseconds(5));
    FEventThread.reset();
  }
}

bool TCustomPlayer::Open(const std::string& AFileName, HWND AScreenHandle, bool APaused) {
  FOpenFailure = ofNone;
  // Every failure below that the read thread did not name is some other reason.
  auto fail = [this] {
    if (FOpenFailure == ofNone) FOpenFailure = ofOther;
    return false;
  };
  if (!AVLibLoaded()) {
    LogError("libav or libsdl not loaded.", true);
    return fail();
  }
  Stop(true);
  // The threads of the previous playback end on their own once it stopped; wait for them so that
  // no old thread touches SDL or this component's ring with the new playback.
  JoinFinishedThreads();

  AudioDriverVariable().Apply(AudioDriverName(AudioDriver));
  VideoDriverVariable().Apply(VideoDriverName(VideoDriver));

  if (!InitSDLForWindow(AScreenHandle)) {
    char text[64];
    std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(AScreenHandle));
    LogError(std::string("Could not initialize SDL with ScreenHandle(") + text + "): " + sdl::SDL_GetError(), true);
    return fail();
  }
  if (DisableDisplay) {
    DisableVideo = true;
  } else {
    const SDL_VideoInfo* info = sdl::SDL_GetVideoInfo();
    if (info == nullptr) {
      LogError("SDL_GetVideoInfo() failed", true);
      sdl::SDL_Quit();
      return fail();
    }
    Ffs_screen_width = info->current_w;
    Ffs_screen_height = info->current_h;
  }
  // SDL 1.2 pushes user events whatever their state, but the alloc event shares SDL_USEREVENT's
  // number: keep it enabled so that QueuePicture's wait is always answered.
  sdl::SDL_EventState(SDL_ACTIVEEVENT, SDL_IGNORE);
  sdl::SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
  sdl::SDL_EventState(SDL_SYSWMEVENT, SDL_IGNORE);

  if (!OpenPlayerState(AFileName, Ffile_iformat, APaused)) {
    sdl::SDL_Quit();
    return fail();
  }
  FFileName = AFileName;
  FScreenHandle = AScreenHandle;
  FAVProbe->SetFileHandle(FVideoState.load()->ic);

  {
    // Reading may change the programs and tags the handler reads: it starts only once the handler
    // returned (or threw).
    struct TAllowReadingAtEnd {
      TVideoState* State;
      ~TAllowReadingAtEnd() { State->ReadAllowed = 1; }
    } allowReading{FVideoState.load()};
    if (TriggerEventInMainThread)
      CallInMainThread([this] { TriggerFileOpen(); });
    else
      TriggerFileOpen();
  }

  FEventThread = std::make_unique<TEventThread>(this);
  FEventThread->Start();
  // Reset here as well as by the thread itself, so that a Stop right after Open waits for it.
  FStopEvent.Reset();
  FPlayThread = std::make_unique<TPlayThread>(this);
  FPlayThread->Start();
  return true;
}

bool TCustomPlayer::InitSDLForWindow(HWND AScreenHandle) {
  const Uint32 flags = SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_TIMER | SDL_INIT_NOPARACHUTE;
  // SDL's start installs SIGTERM and SIGINT handlers of its own where the default handling is in place,
  // which turn a termination request into SDL_QUIT (the play thread would close the playback and the
  // process go on). A component does not take the process's signals over: their handling stays as it
  // was. (SDL_Quit removes only handlers that are still SDL's, so it leaves it alone too.)
  platform::TKeptTerminationHandling keepSignals;
  // Its X11 video start also installs Xlib's I/O error handler of its own (one for the whole process),
  // which forgets SDL's connection and then calls the handler before it, whichever connection broke and
  // on whichever thread: the play thread would then meet no connection at all (a crash) while the
  // program's end runs. The program's handler stays the one Xlib calls. (SDL_Quit puts back the one
  // SDL found, which is that same handler.)
  platform::TKeptXIOErrorHandling keepXIOErrors;
  if (AScreenHandle != 0)
    ::setenv("SDL_WINDOWID", std::to_string(AScreenHandle).c_str(), 1);
  else
    ::unsetenv("SDL_WINDOWID");
  bool ok = sdl::SDL_Init(flags) == 0;
  if (AScreenHandle == 0) return ok;
  // Two more tries with the window named again (the unsigned and the signed spelling of the handle).
  if (!ok) {
    ::setenv("SDL_WINDOWID", std::to_string(static_cast<unsigned long>(AScreenHandle)).c_str(), 1);
    ok = sdl::SDL_Init(flags) == 0;
  }
  if (!ok) {
    ::setenv("SDL_WINDOWID", std::to_string(static_cast<long>(AScreenHandle)).c_str(), 1);
    ok = sdl::SDL_Init(flags) == 0;
  }
  char name[257];
  if (sdl::SDL_AudioDriverName(name, sizeof name - 1) != nullptr)
    ff::av_log(nullptr, AV_LOG_DEBUG, "using audio driver: %s\n", name);
  if (sdl::SDL_VideoDriverName(name, sizeof name - 1) != nullptr)
    ff::av_log(nullptr, AV_LOG_DEBUG, "using video driver: %s\n", name);
  ::unsetenv("SDL_WINDOWID");
  return ok;
}

bool TCustomPlayer::OpenPlayerState(const std::string& AFileName, const AVInputFormat* AInputFormat,
                                    bool APaused) {
  if (FVideoState != nullptr) throw Exception("Assertion failure");
  auto* is = new (std::nothrow) TVideoState();
  if (is == nullptr) {
    LogError("av_mallocz() failed.", true);
    return false;
  }
  is->Owner = this;
  if (APaused) {
    is->paused = 1;
    is->open_paused = 1;
    Fstep = false;
  }
  is->filename = AFileName;
  is->iformat = AInputFormat;
  is->pictq_mutex = sdl::SDL_CreateMutex();
  is->pictq_cond = sdl::SDL_CreateCond();
  is->subpq_mutex = sdl::SDL_CreateMutex();
  is->subpq_cond = sdl::SDL_CreateCond();
  is->av_sync_type = av_sync_type;
  auto destroySync = [is] {
    sdl::SDL_DestroyMutex(is->pictq_mutex);
    sdl::SDL_DestroyCond(is->pictq_cond);
    sdl::SDL_DestroyMutex(is->subpq_mutex);
    sdl::SDL_DestroyCond(is->subpq_cond);
  };
  is->parse_tid = sdl::SDL_CreateThread(DecodeThread, is);
  if (is->parse_tid == nullptr) {
    LogError("SDL_CreateThread() failed.", true);
    destroySync();
    delete is;
    return false;
  }
  WaitServing([is] { return is->Opened != 0; }, std::chrono::milliseconds(10));
  if (is->Opened > 0) {
    FVideoState = is;
    if (is->video_st == nullptr && !DisableDisplay) is->show_audio = FShowAudio.load();
    is->refresh_tid = sdl::SDL_CreateThread(RefreshThread, is);
    return true;
  }
  // The read thread failed and ends by itself; the quit event it pushed dies with SDL_Quit.
  sdl::SDL_WaitThread(is->parse_tid, nullptr);
  destroySync();
  delete is;
  ResetPlayState();
  return false;
}

void TCustomPlayer::TriggerFileOpen() {
  if (FRGBContext) ResetRGBConvertContext(*FRGBContext);
  if (FHookContext) ResetRGBConvertContext(*FHookContext);
  TVideoState* is = FVideoState;
  if (is != nullptr && OnFileOpen) {
    std::int64_t duration = is->IsImage2 ? 0 : PlayLength(is);
    int w = -1, h = -1;
    if (is->video_ctx != nullptr && is->video_ctx->width > 0) {
      w = is->video_ctx->width;
      h = is->video_ctx->height;
    }
    int sw = ScreenWidth, sh = ScreenHeight;
    OnFileOpen(this, duration, w, h, sw, sh);
    ScreenWidth = sw;
    ScreenHeight = sh;
  }
  // A size the handler left open is the host window's.
  int width = 0, height = 0;
  if (is != nullptr && FScreenHandle != 0 && (ScreenWidth == 0 || ScreenHeight == 0) &&
      HostWindowClientSize(FScreenHandle, width, height)) {
    ScreenWidth = width;
    ScreenHeight = height;
  }
}

void TCustomPlayer::PushQuitEvent(TVideoState* AState) {
  SDL_Event event{};
  event.type = FF_QUIT_EVENT;
  event.user.data1 = AState;
  sdl::SDL_PushEvent(&event);
}

void TCustomPlayer::PushAspectEvent(TVideoState* AState) {
  SDL_Event event{};
  event.type = FF_ASPECT_EVENT;
  event.user.data1 = AState;
  sdl::SDL_PushEvent(&event);
}

void TCustomPlayer::Stop(bool AWaitForStop) {
  if (TVideoState* is = FVideoState) {
    {
      std::lock_guard<std::recursive_mutex> guard(FStateLock);
      is = FVideoState;
      if (is != nullptr && is->paused != 0) {
        StreamTogglePause(is);
        Fstep = false;
      }
      if (FVideoState != nullptr) PushQuitEvent(FVideoState);
    }
    if (AWaitForStop) WaitForStop();
  }
  if (!AWaitForStop) return;
  // SDL is shut down only once the play thread (a reader of its event queue) has ended. A play thread
  // that does not end within 5 s keeps SDL up rather than having it pulled away under it.
  if (FPlayThread && FPlayThread->Started()) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!FStopEvent.WaitFor(std::chrono::milliseconds(20)) && std::chrono::steady_clock::now() < end)
      if (platform::IsMainThread()) PumpMessages();
    if (!FStopEvent.IsSet()) {
      LogError("the play thread does not end.", false);
      return;
    }
  }
  if (LibraryLoader().Loaded(lbSDL)) sdl::SDL_Quit();
}

void TCustomPlayer::WaitForStop() {
  int retries = 0;
  for (;;) {
    if (FStopEvent.WaitFor(std::chrono::milliseconds(100))) return;
    if (platform::IsMainThread()) PumpMessages();
    if (FVideoState == nullptr) return;
    if (!LockData(std::chrono::milliseconds(100))) continue;
    ++retries;
    TVideoState* is = FVideoState;
    bool done = is == nullptr;
    if (!done && ((retries >= 10 && is->Reading == 1) || retries >= 20)) {
      // The play thread may still sit in SDL's event wait: SDL stays up until it has left (Stop).
      ClosePlayerState(false);
      done = true;
    } else if (!done) {
      PushQuitEvent(is);
    }
    UnlockData();
    if (done) return;
  }
}

bool TCustomPlayer::LockData(std::chrono::milliseconds ATimeout) {
  auto end = std::chrono::steady_clock::now() + ATimeout;
  while (!FDataLock.try_lock()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Ends every engine thread of the state and frees what they leave behind. Called with FDataLock held.
static void ReleasePlayerState(TVideoState* is) {
  is->abort_request = 1;
  sdl::SDL_WaitThread(is->parse_tid, nullptr);
  if (is->refresh_tid != nullptr) sdl::SDL_WaitThread(is->refresh_tid, nullptr);
  for (TQueuedPicture& vp : is->pictq) {
    if (vp.Overlay != nullptr) sdl::SDL_FreeYUVOverlay(vp.Overlay);
    vp.Overlay = nullptr;
  }
  FreeShownPicture(is);
  ClearSubtitleQueue(is);
  sdl::SDL_DestroyMutex(is->pictq_mutex);
  sdl::SDL_DestroyCond(is->pictq_cond);
  sdl::SDL_DestroyMutex(is->subpq_mutex);
  sdl::SDL_DestroyCond(is->subpq_cond);
}

void TCustomPlayer::ClosePlayerState(bool AQuitSDL) {
  if (TVideoState* is = FVideoState) {
    ReleasePlayerState(is);
    {
      // Control operations and the capture hold FStateLock while they use the state.
      std::lock_guard<std::recursive_mutex> guard(FStateLock);
      FVideoState = nullptr;
      delete is;
      ResetPlayState();
    }
  }
  if (AQuitSDL) sdl::SDL_Quit();
}

void TCustomPlayer::UpdatePosition() {
  TVideoState* is = FVideoState;
  if (is == nullptr || is->IsImage2) return;
  std::int64_t pts;
  {
    // The play thread and the video thread both report: one reading is reported (or not) before the
    // other thread reads, so that the reports keep the order of the readings.
    std::lock_guard<std::mutex> guard(FPositionLock);
    // Where the pictures follow the sound, the position is the sound's, whatever span the pictures
    // cover (a cover, pictures that end before the sound or start after it, pictures far apart).
    const bool soundLeads = is->audio_st != nullptr && (is->video_st == nullptr || is->av_sync_type == AV_SYNC_AUDIO_MASTER);
    if (soundLeads) {
      pts = PositionOfClock(is, GetAudioClock(is));
      // Sound that ends before the file's length jumps to the end, where no moving pictures go on; not
      // sound that plays on past the span its stream lists (a header whose lengths fall short).
      constexpr std::int64_t kSoundEndSlack = 1000000;
      const bool moving = is->video_st != nullptr && !is->video_is_still;
      const std::int64_t soundEnd = is->AudioDuration;
      if (!moving && soundEnd > 0 && pts >= soundEnd && pts - soundEnd <= kSoundEndSlack && PlayLength(is) > pts)
        pts = PlayLength(is);
    } else if (is->video_st != nullptr) {
      pts = PositionOfClock(is, GetVideoPosition(is));
    } else {
      return;
    }
    // Past the length the file lists, the position follows the play as far as the input goes on, and
    // the length grows with it; where the clock runs on with the wall clock after the last picture, the
    // position stops at the end, which is told once more as it is reached.
    const std::int64_t listed = PlayLength(is);
    pts = PlayedPosition(is, pts);
    const std::int64_t length = PlayLength(is);
    FCurrentPTS = pts;
    if (length > 0 && pts >= length && length == listed && FLastPTS != length) FLastPTS = 0;
    std::int64_t last = FLastPTS;
    std::int64_t moved = 0;
    if (last == AV_NOPTS_VALUE || __builtin_sub_overflow(pts, last, &moved) || moved > 10000 || moved < -10000) {
      FLastPTS = pts;
      if (!FEventsDetached && OnPosition) PushEvent({pePosition, pts});
    }
    // The end: the input read and its packets taken, and with video the last picture shown for its time.
    if (is->IsDevice == 0 && is->EventEOF == 0 && is->ReachEOF == 1 &&
        (is->video_st == nullptr || PicturesShownToTheEnd(is))) {
      // A length that grew with the play ends where the input did: the position is told there.
      if (const std::int64_t end = GrownPlayEnd(is); end >= 0 && end != FLastPTS) {
        FLastPTS = FCurrentPTS = end;
        if (!FEventsDetached && OnPosition) PushEvent({pePosition, end});
      }
      if (is->video_st != nullptr) is->EventEOF = 1;
      SetPlayState(psEnd);
    }
  }
  if (PlayTime != AV_NOPTS_VALUE) {
    std::int64_t endPoint = start_time != AV_NOPTS_VALUE ? start_time + PlayTime : PlayTime;
    if (pts >= endPoint) {
      switch (RepeatType) {
        case rtStop: Stop(false); break;
        case rtLoop:
          if (start_time != AV_NOPTS_VALUE)
            Seek(start_time, TSeekFlags{}, false);
          else
            Seek(std::int64_t(0), TSeekFlags{sfAny}, false);
          break;
        case rtNone: break;
      }
    }
  }
}
