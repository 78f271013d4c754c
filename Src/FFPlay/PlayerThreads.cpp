// Play thread, event thread, event ring and the SDL event loop.
#include "Src/FFPlay/PlayerThreads.h"

#include "Src/FFPlay/PlayerState.h"
#include "Src/FFmpegLoader/SdlApi.h"
#include "Src/MyUtils.h"
#include "platform/DisplayLoss.h"

namespace {

// SDL_WaitEvent's own loop (take the window system's events in, take the oldest queued event, else wait
// 10 ms and try again), with the display's loss checked before each time the window system's events
// are taken in: once the display is known to be lost, the calling thread stops for good there instead.
// 1 with an event, 0 when SDL's queue is gone (SDL was shut down).
int WaitForEvent(SDL_Event& AEvent) {
  for (;;) {
    platform::StopIfDisplayLost();
    sdl::SDL_PumpEvents();
    const int got = sdl::SDL_PeepEvents(&AEvent, 1, SDL_GETEVENT, SDL_ALLEVENTS);
    if (got != 0) return got > 0 ? 1 : 0;
    sdl::SDL_Delay(10);
  }
}

}  // namespace

void TPlayThread::Execute() {
  FOwner->FStopEvent.Reset();
  try {
    FOwner->SetPlayState(psPlay);
    FOwner->EventLoop();
  } catch (const std::exception& e) {
    DefaultLogger()->Log(FOwner, llFatal, std::string("PlayThread Exception: ") + e.what());
    std::lock_guard<std::recursive_timed_mutex> guard(FOwner->FDataLock);
    FOwner->ClosePlayerState();
  }
  FOwner->SetPlayState(psStop);
  FOwner->FStopEvent.Set();
}

void TEventThread::Execute() {
  while (!Terminated()) {
    TPlayEventItem item;
    FOwner->PopEvent(item);
    if (item.Kind == pePosition) {
      FOwner->FEventPTS = item.Value;
      if (FOwner->TriggerEventInMainThread)
        CallInMainThread([this] { FOwner->TriggerPosition(); });
      else
        FOwner->TriggerPosition();
    } else if (item.Kind == peState) {
      FOwner->FEventState = static_cast<TPlayState>(item.Value);
      if (FOwner->TriggerEventInMainThread)
        CallInMainThread([this] { FOwner->TriggerState(); });
      else
        FOwner->TriggerState();
      if (item.Value == psStop) break;
    } else if (item.Kind == peTerminate) {
      break;
    }
    FOwner->FPlayEvent.Event.Wait();
  }
}

void TCustomPlayer::PushEvent(const TPlayEventItem& AItem) {
  std::lock_guard<std::mutex> guard(FPlayEvent.Lock);
  constexpr int n = TPlayEvent::kSize;
  bool empty = FPlayEvent.Header == FPlayEvent.Tailer;
  int newest = (FPlayEvent.Tailer + n - 1) % n;
  if (empty || FPlayEvent.Items[newest].Kind != AItem.Kind) {
    FPlayEvent.Tailer = (FPlayEvent.Tailer + 1) % n;
    if (FPlayEvent.Tailer == FPlayEvent.Header) FPlayEvent.Header = (FPlayEvent.Header + 1) % n;
    newest = (FPlayEvent.Tailer + n - 1) % n;
  }
  FPlayEvent.Items[newest] = AItem;
  FPlayEvent.Event.Set();
}

bool TCustomPlayer::PopEvent(TPlayEventItem& AItem) {
  std::lock_guard<std::mutex> guard(FPlayEvent.Lock);
  constexpr int n = TPlayEvent::kSize;
  bool got = false;
  if (FPlayEvent.Header == FPlayEvent.Tailer) {
    AItem.Kind = peNone;
  } else {
    AItem = FPlayEvent.Items[FPlayEvent.Header];
    FPlayEvent.Header = (FPlayEvent.Header + 1) % n;
    got = true;
  }
  if (FPlayEvent.Header == FPlayEvent.Tailer) FPlayEvent.Event.Reset();
  return got;
}

void TCustomPlayer::SetPlayState(TPlayState AState) {
  FState = AState;
  if (!FEventsDetached && OnState)
    PushEvent({peState, AState});
  else if (AState == psStop)
    PushEvent({peTerminate, 0});
}

void TCustomPlayer::TriggerPosition() {
  if (!FEventsDetached && OnPosition) OnPosition(this, FEventPTS);
}

void TCustomPlayer::TriggerState() {
  if (!FEventsDetached && OnState) OnState(this, FEventState);
}

void TCustomPlayer::EventLoop() {
  for (;;) {
    SDL_Event event{};
    bool got = WaitForEvent(event) == 1;
    // Every event's handling may draw, and the close shuts SDL's connection: not once the display is
    // gone (this thread then stays here for good, holding nothing; the process ends without it).
    platform::StopIfDisplayLost();
    std::lock_guard<std::recursive_timed_mutex> guard(FDataLock);
    TVideoState* is = FVideoState;
    if (is == nullptr) {
      sdl::SDL_Quit();
      return;
    }
    if (!got) {
      // SDL was shut down under us (a close forced by Stop's wait): nothing left to serve.
      if (sdl::SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        ClosePlayerState();
        return;
      }
      continue;
    }
    switch (event.type) {
      case SDL_QUIT:
      case FF_QUIT_EVENT:
        ClosePlayerState();
        return;
      case SDL_VIDEORESIZE:
        Fscreen = sdl::SDL_SetVideoMode(event.resize.w, event.resize.h, 32,
                                        SDL_HWSURFACE | SDL_ASYNCBLIT | SDL_RESIZABLE | SDL_HWACCEL);
        ScreenWidth = event.resize.w;
        ScreenHeight = event.resize.h;
        is->width = event.resize.w;
        is->height = event.resize.h;
        RedrawWholeSurface(is);
        break;
      case SDL_VIDEOEXPOSE:
        RedrawWholeSurface(is);
        break;
      case FF_ALLOC_EVENT:
        OpenVideoSurface(is, false);
        AllocPicture(is);
        break;
      case FF_REFRESH_EVENT:
        RefreshVideo(is, true);
        is->refresh = 0;
        break;
      case FF_ASPECT_EVENT:
        OpenVideoSurface(is, true);
        DisplayVideo(is);
        break;
      default:
        break;
    }
  }
}
