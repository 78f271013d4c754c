// Playback control operations: pause, resume, step, seek, stream choice, aspect, audio display, format.
// Each holds FStateLock while it uses the player state, so that the close cannot free it meanwhile;
// none waits for the main thread while holding it.
#include <chrono>
#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

#include "Src/FFPlay/PlayerState.h"
#include "Src/FFmpegLoader/SdlApi.h"
#include "platform/MainThread.h"

namespace {
// Seconds: keeps every target of a relative seek within 64-bit microseconds and bytes.
constexpr double kLargestSeekDelta = 1e9;

// Under pictq_mutex: a pause begins now (the pictures queued before it drain for kPauseDrain).
void BeginPause(TVideoState* is) {
  is->paused_at = WallClock();
  is->pause_drain_until = is->paused_at + kPauseDrain;
  is->paused = 1;
}

// Ends a step still waiting for its picture (a pause or a play ends step mode).
void EndStep(TVideoState* is) {
  sdl::SDL_mutexP(is->pictq_mutex);
  is->step_req = 0;
  sdl::SDL_mutexV(is->pictq_mutex);
}
}  // namespace

void TCustomPlayer::StreamTogglePause(TVideoState* is) {
  std::lock_guard<std::recursive_mutex> guard(FStateLock);
  if (!is->paused) {
    // A pause that comes while a seek is pending (the panel pauses right after its rewind) lands on the
    // seek's place: without video no sound after it is decoded, so the position stays there; with
    // video the video thread lets the seek's first picture through and then finds the pause. Decided
    // under pictq_mutex, where the video thread ends a seek with its first picture.
    sdl::SDL_mutexP(is->pictq_mutex);
    const bool hasVideo = is->video_stream >= 0;
    const bool seekPending = is->seek_req || (hasVideo && is->seek_done);
    if (seekPending) {
      if (hasVideo) is->seek_paused = 1;
      BeginPause(is);
    }
    sdl::SDL_mutexV(is->pictq_mutex);
    if (seekPending) {
      if (!FSeekEvent.WaitFor(std::chrono::milliseconds(250))) FSeekEvent.Set();
      return;
    }
  }
  if (!FSeekEvent.WaitFor(std::chrono::milliseconds(250))) FSeekEvent.Set();
  if (FVideoState != is) return;
  if (is->paused) {
    if (is->video_current_pts_drift != 0) {
      // The frame timer moves on by the time spent paused, and so do the pictures already queued (timed
      // on it), under pictq_mutex, where the video thread times the pictures it queues. Where no picture
      // has been shown since the pictures' schedule started again (a seek's flush), it counts the time
      // paused since that start, not since the picture on the screen: a seek during the pause starts
      // its schedule then, and its first picture is due as it comes.
      sdl::SDL_mutexP(is->pictq_mutex);
      const double now = WallClock();
      const double shift = is->shown_since_flush ? now + is->video_current_pts_drift.load() - is->video_current_pts.load()
                                                 : now - std::max(is->frame_timer_started, is->paused_at.load());
      MoveScheduleOnLocked(is, shift);
      sdl::SDL_mutexV(is->pictq_mutex);
      // An input that cannot pause (a file: av_read_pause gives ENOSYS) goes on from where it stood.
      if (is->read_pause_return != AVERROR(ENOSYS)) is->video_current_pts = is->video_current_pts_drift + WallClock();
      is->video_current_pts_drift = is->video_current_pts - WallClock();
    } else {
      // No picture was shown yet (play right after opening paused): there is no time to move on by, and
      // the pictures are due from now on.
      sdl::SDL_mutexP(is->pictq_mutex);
      is->frame_timer = std::max(is->frame_timer.load(), WallClock());
      sdl::SDL_mutexV(is->pictq_mutex);
    }
    // A play before a paused open reported its pause: the pause is not reported any more.
    is->open_paused = 0;
    is->paused = 0;
  } else {
    if (is->video_stream >= 0) {
      if (!FPictEvent.WaitFor(std::chrono::milliseconds(250))) FPictEvent.Set();
      if (FVideoState != is) return;
      // A seek asked for meanwhile still brings its first picture.
      sdl::SDL_mutexP(is->pictq_mutex);
      if (is->seek_req || is->seek_done) is->seek_paused = 1;
      sdl::SDL_mutexV(is->pictq_mutex);
    }
    // The video clock stands where it has run to, not back at the time of the picture on the screen
    // (a still picture, a slide, holds the screen for seconds); a play moves the pictures' times on by
    // the pause alone.
    if (is->video_current_pts_drift != 0) is->video_current_pts = GetVideoClock(is);
    sdl::SDL_mutexP(is->pictq_mutex);
    BeginPause(is);
    sdl::SDL_mutexV(is->pictq_mutex);
  }
}

void TCustomPlayer::Pause() {
  std::lock_guard<std::recursive_mutex> guard(FStateLock);
  TVideoState* is = FVideoState;
  if (is == nullptr || is->paused) return;
  StreamTogglePause(is);
  Fstep = false;
  EndStep(is);
  SetPlayState(psPause);
}

void TCustomPlayer::Resume() {
  std::lock_guard<std::recursive_mutex> guard(FStateLock);
  TVideoState* is = FVideoState;
  if (is == nullptr || !is->paused) return;
  StreamTogglePause(is);
  Fstep = false;
  EndStep(is);
  SetPlayState(psResume);
}

void TCustomPlayer::TogglePause() {
  std::lock_guard<std::recursive_mutex> guard(FStateLock);
  TVideoState* is = FVideoState;
  if (is == nullptr) return;
  StreamTogglePause(is);
  if (FVideoState != is) return;
  Fstep = false;
  EndStep(is);
  SetPlayState(is->paused ? psPause : psResume);
}

void TCustomPlayer::StepToNextFrame() {
  std::lock_guard<std::recursive_mutex> guard(FStateLock);
  TVideoState* is = FVideoState;
  if (is == nullptr) return;
  // A step shows the picture after the one on the screen and stays paused (a step while playing pauses
  // first): the refresh shows the next queued picture at once, or the video thread decodes it while
  // paused (see step_req); the sound and the position are put at it.
  bool wasStepping = Fstep.exchange(true);
  if (!is->paused) StreamTogglePause(is);
  if (FVideoState != is) return;
  sdl::SDL_mutexP(is->pictq_mutex);
  is->step_req++;
  sdl::SDL_mutexV(is->pictq_mutex);
  if (!wasStepping) SetPlayState(psStep);
}

std::int64_t TCustomPlayer::Length() {
  std::lock_guard<std::recursive_mutex> guard(FStateLock);
  TVideoState* is = FVideoState;
  return is != nullptr && !is->IsImage2 ? PlayLength(is) : -1;
}

bool TCustomPlayer::Paused() {
  std::lock_guard<std::recursive_mutex> guard(FStateLock);
  TVideoState* is = FVideoState;
  return is == nullptr || is->paused != 0;
}

void TCustomPlayer::Seek(std::int64_t APTS, TSeekFlags ASeekFlags, bool AWaitForSeekEnd) {
  TVideoState* is;
  bool accepted, hasVideo;
  {
    std::lock_guard<std::recursive_mutex> guard(FStateLock);
    is = FVideoState;
    if (is == nullptr) return;
    if (ASeekFlags.Contains(sfByte)) {
      accepted = StreamSeek(is, APTS, 0, ASeekFlags);
    } else {
      // By the file's time stamps, from its start. A place past the length its header lists is sought
      // too: the length may fall short of what the input holds (a VBR MP3 without a Xing header).
      std::int64_t target = APTS;
      if (is->ic->start_time != AV_NOPTS_VALUE && __builtin_add_overflow(target, is->ic->start_time, &target))
        target = APTS > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
      accepted = StreamSeek(is, target, APTS <= 0 ? 1 : 0, ASeekFlags);
    }
    hasVideo = is->video_stream >= 0;
  }
  if (accepted && AWaitForSeekEnd) WaitForSeekEnd(is, hasVideo);
}

void TCustomPlayer::Seek(double ADelta, TSeekFlags ASeekFlags, bool AWaitForSeekEnd) {
  TVideoState* is;
  bool accepted, hasVideo;
  {
    std::lock_guard<std::recursive_mutex> guard(FStateLock);
    is = FVideoState;
    if (is == nullptr) return;
    if (!std::isfinite(ADelta) || std::fabs(ADelta) > kLargestSeekDelta) {
      LogError("invalid seek delta.", false);
      return;
    }
    if (ASeekFlags.Contains(sfByte)) {
      double bytes = is->ic->bit_rate != 0 ? ADelta * static_cast<double>(is->ic->bit_rate) / 8.0 : ADelta * 180000.0;
      // From the read position, which only the read thread can take: it adds it when it seeks.
      accepted = StreamSeek(is, RoundEven(bytes), RoundEven(bytes), ASeekFlags, true);
    } else {
      // ADelta of playing time on the continuous time line, in the time stamps of the stretch it reaches
      // (back across a join read, the recording before it; a step back past the input's start lands at
      // its start). Past or before everything read since the last seek, the read thread counts the rest
      // of the step across a join it meets that the reading had not met (TSeekCount).
      const double place = GetMasterClock(is) + ADelta;
      const TSeekCount count = ADelta > 0 && !(place <= is->read_to)     ? TSeekCount::OnPastTheReading
                               : ADelta < 0 && place < is->read_from ? TSeekCount::BackBeforeTheReading
                                                                     : TSeekCount::TimeStamp;
      accepted = StreamSeek(is, SeekStampOfTime(is, place), RoundEven(ADelta * 1000000.0), ASeekFlags, false, count);
    }
    hasVideo = is->video_stream >= 0;
  }
  if (accepted && AWaitForSeekEnd) WaitForSeekEnd(is, hasVideo);
}

int TCustomPlayer::VideoStreamIndex() {
  std::lock_guard<std::recursive_mutex> guard(FStateLock);
  return FVideoState != nullptr ? FVideoState.load()->video_stream.load() : -1;
}

int TCustomPlayer::AudioStreamIndex() {
  std::lock_guard<std::recursive_mutex> guard(FStateLock);
  return FVideoState != nullptr ? FVideoState.load()->audio_stream.load() : -1;
}

int TCustomPlayer::SubtitleStreamIndex() {
  std::lock_guard<std::recursive_mutex> guard(FStateLock);
  return FVideoState != nullptr ? FVideoState.load()->subtitle_stream.load() : -1;
}

bool TCustomPlayer::SetStreamIndex(int AType, int AValue) {
  TVideoState* is;
  {
    std::lock_guard<std::recursive_mutex> guard(FStateLock);
    is = FVideoState;
    if (is == nullptr) return false;
    int current = AType == AVMEDIA_TYPE_VIDEO ? is->video_stream.load()
                  : AType == AVMEDIA_TYPE_AUDIO ? is->audio_stream.load()
                                                : is->subtitle_stream.load();
    if (current == AValue) return true;
    if (is->switch_req != 0) return false;  // another switch is under way
    // The read thread fills the queues, so it closes and opens the streams itself.
    is->switch_type = AType;
    is->switch_index = AValue;
    is->switch_req = 1;
  }
  // Without FStateLock: the switch may log through the main thread, which is served here.
  for (;;) {
    {
      std::lock_guard<std::recursive_mutex> guard(FStateLock);
      if (FVideoState != is) return false;
      if (is->switch_req == 2) {
        is->switch_req = 0;
        return is->switch_result;
      }
    }
    if (platform::IsMainThread()) platform::PumpMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void TCustomPlayer::SetVideoStreamIndex(int AValue) { SetStreamIndex(AVMEDIA_TYPE_VIDEO, AValue); }
void TCustomPlayer::SetAudioStreamIndex(int AValue) { SetStreamIndex(AVMEDIA_TYPE_AUDIO, AValue); }
void TCustomPlayer::SetSubtitleStreamIndex(int AValue) { SetStreamIndex(AVMEDIA_TYPE_SUBTITLE, AValue); }

void TCustomPlayer::SetAudioVolume(TAudioVolume AValue) { FAudioVolume = std::clamp(AValue, 0, SDL_MIX_MAXVOLUME); }

void TCustomPlayer::SetAspectRatio(float AValue) {
  // A ratio that SDL's 16-bit rectangles cannot show (or no number at all) is refused.
  constexpr float kLargest = 65535.0f;
  if (!std::isfinite(AValue) || std::fabs(AValue) > kLargest || (AValue != 0 && std::fabs(AValue) < 1 / kLargest)) {
    LogError("invalid aspect ratio.", false);
    return;
  }
  float old = FAspectRatio;
  if (!(AValue < old || AValue > old)) return;  // equal, or unordered
  FAspectRatio = AValue;
  std::lock_guard<std::recursive_mutex> guard(FStateLock);
  if (TVideoState* is = FVideoState) PushAspectEvent(is);
}

void TCustomPlayer::SetShowAudio(TShowAudio AValue) {
  FShowAudio = AValue;
  std::lock_guard<std::recursive_mutex> guard(FStateLock);
  TVideoState* is = FVideoState;
  if (is != nullptr && is->audio_st != nullptr && !DisableDisplay) is->show_audio = AValue;
}

void TCustomPlayer::ToggleAudioDisplay() {
  // The surface belongs to the play thread: draw under its data lock, which the play thread may hold
  // while it waits for the main thread (a log line): serve the main thread's queue meanwhile.
  while (!LockData(std::chrono::milliseconds(50)))
    if (platform::IsMainThread()) platform::PumpMessages();
  std::lock_guard<std::recursive_timed_mutex> data(FDataLock, std::adopt_lock);
  std::lock_guard<std::recursive_mutex> guard(FStateLock);
  TVideoState* is = FVideoState;
  if (is == nullptr || Fscreen == nullptr) return;
  Uint32 black = sdl::SDL_MapRGB(Fscreen->format, 0, 0, 0);
  is->show_audio = (is->show_audio + 1) % 3;
  SDL_Rect rect{static_cast<Sint16>(is->xleft), static_cast<Sint16>(is->ytop), static_cast<Uint16>(is->width),
                static_cast<Uint16>(is->height)};
  sdl::SDL_FillRect(Fscreen, &rect, black);
  sdl::SDL_UpdateRect(Fscreen, is->xleft, is->ytop, is->width, is->height);
}

std::string TCustomPlayer::Format() const { return Ffile_iformat != nullptr ? Ffile_iformat->name : ""; }

void TCustomPlayer::SetFormat(const std::string& AValue) {
  if (!AVLibLoaded()) {
    LogError("libav or libsdl not loaded.", true);
    return;
  }
  const AVInputFormat* format = AValue.empty() ? nullptr : ff::av_find_input_format(AValue.c_str());
  if (format == nullptr) throw Exception("Unknown input format: " + AValue);
  Ffile_iformat = format;
}

void TCustomPlayer::UpdateScreenPosition() {
  // SDL's X11 driver follows the host window itself; nothing to forward here.
}

void TCustomPlayer::PostScreenExpose() {
  std::lock_guard<std::recursive_mutex> guard(FStateLock);
  if (FVideoState == nullptr) return;
  SDL_Event event{};
  event.type = SDL_VIDEOEXPOSE;
  sdl::SDL_PushEvent(&event);
}

void TCustomPlayer::PostScreenResize(int AWidth, int AHeight) {
  std::lock_guard<std::recursive_mutex> guard(FStateLock);
  if (FVideoState == nullptr || AWidth <= 0 || AHeight <= 0) return;
  SDL_Event event{};
  event.type = SDL_VIDEORESIZE;
  event.resize.w = AWidth;
  event.resize.h = AHeight;
  sdl::SDL_PushEvent(&event);
}
