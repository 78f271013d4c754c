// Shared helpers of the player tests: library loading, generated clips, an event recorder and waits
// that serve the main thread's queue (the player delivers its events through it by default).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <dirent.h>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Src/FFPlay/FFPlay.h"
#include "Src/FFPlay/PlayerState.h"
#include "Src/FFmpegLoader/SdlApi.h"
#include "platform/MainThread.h"
#include "tests/support/MediaGenerator.h"
#include "tests/support/TestSupport.h"

namespace player_test {

inline bool LoadPlayerLibraries() {
  return testing_support::LoadLibrariesForTest(ConverterLibraries) &&
         testing_support::LoadLibrariesForTest(PlayerLibraries);
}

// Serves the main thread's queue until APred holds or ATimeout passed; returns APred().
inline bool WaitUntil(const std::function<bool()>& APred, std::chrono::milliseconds ATimeout) {
  auto end = std::chrono::steady_clock::now() + ATimeout;
  while (!APred()) {
    if (std::chrono::steady_clock::now() > end) return APred();
    platform::PumpMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Serves the main thread's queue for ADuration.
inline void Serve(std::chrono::milliseconds ADuration) {
  WaitUntil([] { return false; }, ADuration);
}

// Threads of this process. A sanitizer may add a helper thread at the first thread start: start one
// before taking a baseline (BaselineThreadCount).
inline int ThreadCount() {
  int count = 0;
  if (DIR* dir = ::opendir("/proc/self/task")) {
    while (dirent* entry = ::readdir(dir))
      if (entry->d_name[0] != '.') ++count;
    ::closedir(dir);
  }
  return count;
}

inline int BaselineThreadCount() {
  std::thread([] {}).join();
  return ThreadCount();
}

// Sets an environment variable for the test's length.
class ScopedEnv {
public:
  ScopedEnv(const char* AName, const std::string& AValue) : FName(AName) {
    const char* old = std::getenv(AName);
    FHad = old != nullptr;
    if (FHad) FOld = old;
    ::setenv(AName, AValue.c_str(), 1);
  }
  ~ScopedEnv() {
    if (FHad)
      ::setenv(FName, FOld.c_str(), 1);
    else
      ::unsetenv(FName);
  }

private:
  const char* FName;
  bool FHad = false;
  std::string FOld;
};

// The sound's clock (seconds; GetAudioClock) in the file's own time stamps (StampOfTime: across a jump
// of the time stamps, the player's clocks run on the input's continuous time line), read under the
// player's state lock so that the state cannot go meanwhile; NaN while no file is open or the file has
// no sound.
inline double SoundClock(TCustomPlayer& APlayer) {
  std::lock_guard<std::recursive_mutex> guard(APlayer.FStateLock);
  TVideoState* is = APlayer.VideoState();
  return is != nullptr && is->audio_st != nullptr ? StampOfTime(is, GetAudioClock(is)) : std::numeric_limits<double>::quiet_NaN();
}

// The input's start time in seconds, where the sound's clock stands at the file's start (an MPEG program
// stream's times start later by its muxer's delay); NaN while no file is open.
inline double StartSeconds(TCustomPlayer& APlayer) {
  std::lock_guard<std::recursive_mutex> guard(APlayer.FStateLock);
  TVideoState* is = APlayer.VideoState();
  return is != nullptr ? static_cast<double>(is->StartTime) / 1e6 : std::numeric_limits<double>::quiet_NaN();
}

// The sound's clock on the scale of the player's position: seconds from the file's start (the input's
// time line less its start time); NaN while no file is open or the file has no sound.
inline double SoundFromStart(TCustomPlayer& APlayer) { return SoundClock(APlayer) - StartSeconds(APlayer); }

// Whether the position the player reports next, while playing, is the sound's clock of that moment to
// within ASlack seconds (both from the file's start): the sound's clock read right before the new report
// and right after it frames the moment the position was taken, so that a busy machine, which makes the
// reports rarer, does not make them look off.
inline ::testing::AssertionResult NextPositionIsTheSounds(TCustomPlayer& APlayer, double ASlack) {
  const double soundBefore = SoundFromStart(APlayer);
  const std::int64_t reported = APlayer.CurrentPTS();
  if (!WaitUntil([&] { return APlayer.CurrentPTS() != reported; }, std::chrono::milliseconds(3000)))
    return ::testing::AssertionFailure() << "the position stood at " << static_cast<double>(reported) / 1e6 << " s";
  const double position = static_cast<double>(APlayer.CurrentPTS()) / 1e6;
  const double soundAfter = SoundFromStart(APlayer);
  if (position < soundBefore - ASlack || position > soundAfter + ASlack)
    return ::testing::AssertionFailure() << "the position at " << position << " s, the sound's clock from " << soundBefore
                                         << " s to " << soundAfter << " s";
  return ::testing::AssertionSuccess();
}

// A waiting seek to ASeconds from the file's start, as a host waits for it (a paused seek of the panel),
// on a thread of its own so that a seek that never ends cannot hold the test: whether it returned
// within ATimeout (else the player is stopped, which ends the wait). Serves the main thread's queue
// meanwhile.
inline bool WaitingSeekEnds(TCustomPlayer& APlayer, double ASeconds, std::chrono::milliseconds ATimeout) {
  std::atomic<bool> returned{false};
  std::thread seeker([&] {
    APlayer.Seek(static_cast<std::int64_t>(std::llround(ASeconds * 1e6)), TSeekFlags{}, true);
    returned = true;
  });
  const bool ended = WaitUntil([&] { return returned.load(); }, ATimeout);
  if (!ended) APlayer.Stop(true);
  seeker.join();
  return ended;
}

// Records the player's events (any thread).
struct EventRecorder {
  std::mutex Lock;
  int FileOpens = 0;
  std::int64_t Duration = 0;
  int FrameWidth = 0, FrameHeight = 0;
  std::vector<std::int64_t> Positions;
  std::vector<TPlayState> States;
  // The sound's clock at each end state (NaN without sound), read in the handler: with
  // TriggerEventInMainThread off it runs on the player's event thread as the end comes, whatever the
  // main thread is doing.
  std::vector<double> EndSounds;
  // The player's wall clock (WallClock) at each end state, read in the handler likewise.
  std::vector<double> EndWalls;
  std::vector<bool> OnMainThread;

  void Attach(TCustomPlayer& APlayer) {
    APlayer.OnFileOpen = [this](TCustomPlayer*, std::int64_t ADuration, int AW, int AH, int&, int&) {
      std::lock_guard<std::mutex> guard(Lock);
      ++FileOpens;
      Duration = ADuration;
      FrameWidth = AW;
      FrameHeight = AH;
    };
    APlayer.OnPosition = [this](TCustomPlayer*, std::int64_t APTS) {
      std::lock_guard<std::mutex> guard(Lock);
      Positions.push_back(APTS);
      OnMainThread.push_back(platform::IsMainThread());
    };
    APlayer.OnState = [this](TCustomPlayer* ASender, TPlayState AState) {
      const double sound = AState == psEnd ? SoundClock(*ASender) : std::numeric_limits<double>::quiet_NaN();
      const double wall = WallClock();
      std::lock_guard<std::mutex> guard(Lock);
      States.push_back(AState);
      if (AState == psEnd) {
        EndSounds.push_back(sound);
        EndWalls.push_back(wall);
      }
      OnMainThread.push_back(platform::IsMainThread());
    };
  }
  bool HasState(TPlayState AState) { return StateCount(AState) > 0; }
  int StateCount(TPlayState AState) {
    std::lock_guard<std::mutex> guard(Lock);
    return static_cast<int>(std::count(States.begin(), States.end(), AState));
  }
  std::int64_t LastPosition() {
    std::lock_guard<std::mutex> guard(Lock);
    return Positions.empty() ? -1 : Positions.back();
  }
  std::size_t PositionCount() {
    std::lock_guard<std::mutex> guard(Lock);
    return Positions.size();
  }
  double LastEndSound() {
    std::lock_guard<std::mutex> guard(Lock);
    return EndSounds.empty() ? std::numeric_limits<double>::quiet_NaN() : EndSounds.back();
  }
  double LastEndWall() {
    std::lock_guard<std::mutex> guard(Lock);
    return EndWalls.empty() ? std::numeric_limits<double>::quiet_NaN() : EndWalls.back();
  }
  // The file's duration in seconds (as the file-open event gave it).
  double DurationSeconds() {
    std::lock_guard<std::mutex> guard(Lock);
    return static_cast<double>(Duration) / 1e6;
  }
};

// Numbered pictures (testing_support::ReadFrameNumber) at 25 fps, a key frame every AGopSize, with a
// tone (none when AAudio is empty).
inline testing_support::ClipSpec NumberedClip(const std::string& AFormat, const std::string& AVideo,
                                              const std::string& AAudio, int ASampleRate, int AFrames, int AGopSize,
                                              int AMaxBFrames = -1) {
  testing_support::ClipSpec spec;
  spec.Format = AFormat;
  spec.FrameCount = AFrames;
  spec.Video.Codec = AVideo;
  spec.Video.GopSize = AGopSize;
  spec.Video.MaxBFrames = AMaxBFrames;
  spec.Video.FrameNumberPattern = true;
  if (!AAudio.empty()) {
    testing_support::AudioTrackSpec audio;
    audio.Codec = AAudio;
    audio.SampleRate = ASampleRate;
    spec.Audio.push_back(audio);
  }
  return spec;
}

// Opens AFile playing and waits until the player reports its end.
inline ::testing::AssertionResult PlayToTheEnd(TCustomPlayer& APlayer, EventRecorder& AEvents, const std::string& AFile) {
  if (!APlayer.Open(AFile, 0, false)) return ::testing::AssertionFailure() << "open failed: " << APlayer.LastErrMsg();
  if (!WaitUntil([&] { return AEvents.HasState(psEnd); }, std::chrono::milliseconds(20000)))
    return ::testing::AssertionFailure() << "no psEnd";
  return ::testing::AssertionSuccess();
}

// Opens AFile paused (in AWindow, 0: SDL's own) and waits until the player reports the pause (its first
// pictures are queued).
inline ::testing::AssertionResult OpenPausedAndWait(TCustomPlayer& APlayer, EventRecorder& AEvents, const std::string& AFile,
                                                    std::uintptr_t AWindow = 0) {
  if (!APlayer.Open(AFile, AWindow, true)) return ::testing::AssertionFailure() << "open failed: " << APlayer.LastErrMsg();
  if (!WaitUntil([&] { return AEvents.HasState(psPause); }, std::chrono::milliseconds(10000)))
    return ::testing::AssertionFailure() << "no psPause";
  return ::testing::AssertionSuccess();
}

// The part of the screen the picture was drawn to, copied out under the data lock; empty before the
// first picture.
inline TBitmap ShownPicture(TCustomPlayer& APlayer) {
  TBitmap picture;
  if (!APlayer.LockData(std::chrono::milliseconds(5000))) return picture;
  SDL_Surface* screen = APlayer.Fscreen;
  TVideoState* is = APlayer.VideoState();
  if (screen != nullptr && is != nullptr && screen->format->BytesPerPixel == 4 && sdl::SDL_LockSurface(screen) == 0) {
    const SDL_Rect rect = is->picture_rect;
    if (rect.w > 0 && rect.h > 0 && rect.x + rect.w <= screen->w && rect.y + rect.h <= screen->h) {
      picture.SetSize(rect.w, rect.h);
      for (int y = 0; y < rect.h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const std::uint8_t*>(screen->pixels) +
                                                          (rect.y + y) * screen->pitch) + rect.x;
        for (int x = 0; x < rect.w; ++x) {
          const SDL_PixelFormat* f = screen->format;
          auto part = [&](Uint32 AMask, Uint8 AShift, Uint8 ALoss) {
            return static_cast<std::uint8_t>(((row[x] & AMask) >> AShift) << ALoss);
          };
          picture.SetPixel(x, y, ColorRGB(part(f->Rmask, f->Rshift, f->Rloss), part(f->Gmask, f->Gshift, f->Gloss),
                                          part(f->Bmask, f->Bshift, f->Bloss)));
        }
      }
    }
    sdl::SDL_UnlockSurface(screen);
  }
  APlayer.UnlockData();
  return picture;
}

// The number of the picture on the screen (testing_support::ReadFrameNumber); -1 while none is drawn.
inline int ShownNumber(TCustomPlayer& APlayer) {
  const TBitmap shown = ShownPicture(APlayer);
  return shown.Empty() ? -1 : testing_support::ReadFrameNumber(shown);
}

// The player's own record of the pictures it put on the screen (times on its WallClock), oldest first;
// empty while no file is open.
inline std::vector<TShownPicture::TShownEntry> ShownLog(TCustomPlayer& APlayer) {
  std::lock_guard<std::recursive_mutex> guard(APlayer.FStateLock);
  TVideoState* is = APlayer.VideoState();
  if (is == nullptr) return {};
  std::lock_guard<std::mutex> shownGuard(is->shown.Lock);
  return is->shown.Log;
}

// When the picture on the screen was put there (WallClock); 0 while none is, NaN while no file is open.
inline double ShownAt(TCustomPlayer& APlayer) {
  std::lock_guard<std::recursive_mutex> guard(APlayer.FStateLock);
  TVideoState* is = APlayer.VideoState();
  if (is == nullptr) return std::numeric_limits<double>::quiet_NaN();
  std::lock_guard<std::mutex> shownGuard(is->shown.Lock);
  return is->shown.Overlay != nullptr ? is->shown.ShownAt : 0.0;
}

// Makes the sound device play slower than real time while the object lives, as SDL's dummy device does
// on a busy machine (and a real one may): each time the device takes sound it is held up ADelay more
// (SDL's dummy device takes 1024 samples every 23 ms: 3 ms makes it about 11 % slow). The player's SDL
// entry point SDL_OpenAudio is replaced for the object's life: make and destroy it while no file plays.
class TSlowSoundDevice {
public:
  explicit TSlowSoundDevice(std::chrono::microseconds ADelay) {
    FDelay = ADelay;
    FOriginal = sdl::SDL_OpenAudio;
    sdl::SDL_OpenAudio = &Open;
  }
  ~TSlowSoundDevice() { sdl::SDL_OpenAudio = FOriginal; }
  TSlowSoundDevice(const TSlowSoundDevice&) = delete;
  TSlowSoundDevice& operator=(const TSlowSoundDevice&) = delete;

private:
  static int Open(SDL_AudioSpec* AWanted, SDL_AudioSpec* AObtained) {
    FCallback = AWanted->callback;
    SDL_AudioSpec wanted = *AWanted;
    wanted.callback = &Take;
    return FOriginal(&wanted, AObtained);
  }
  static void SDLCALL Take(void* AUserData, Uint8* AStream, int ALength) {
    std::this_thread::sleep_for(FDelay);
    FCallback(AUserData, AStream, ALength);
  }
  static inline decltype(sdl::SDL_OpenAudio) FOriginal = nullptr;
  static inline void(SDLCALL* FCallback)(void*, Uint8*, int) = nullptr;
  static inline std::chrono::microseconds FDelay{0};
};

// Makes the video decoder slow while Enabled: each picture's packet waits ADelay before it is decoded,
// as a decoder slower than real time does on a busy machine. The player's FFmpeg entry point is
// replaced for the object's life: make and destroy it while no file plays (the engine's threads read
// it).
class TSlowVideoDecoding {
public:
  explicit TSlowVideoDecoding(std::chrono::milliseconds ADelay) {
    FDelay = ADelay;
    FOriginal = ff::avcodec_send_packet;
    ff::avcodec_send_packet = &Send;
  }
  ~TSlowVideoDecoding() {
    ff::avcodec_send_packet = FOriginal;
    Enabled = false;
  }
  TSlowVideoDecoding(const TSlowVideoDecoding&) = delete;
  TSlowVideoDecoding& operator=(const TSlowVideoDecoding&) = delete;
  static inline std::atomic<bool> Enabled{false};

private:
  static int Send(AVCodecContext* AContext, const AVPacket* APacket) {
    if (Enabled && AContext->codec_type == AVMEDIA_TYPE_VIDEO && APacket != nullptr && APacket->size > 0)
      std::this_thread::sleep_for(FDelay);
    return FOriginal(AContext, APacket);
  }
  static inline decltype(ff::avcodec_send_packet) FOriginal = nullptr;
  static inline std::chrono::milliseconds FDelay{0};
};

// What a user sees and hears while a file plays, sampled every 20 ms or so from the first picture on
// the screen up to the player's end: the picture's number and the sound's clock, with the moments
// (seconds from the first picture). Any sample of the screen without a number (-1) is left out. A busy
// machine makes the samples fewer, not wrong: the sound's clock is read right before and right after
// the screen, so that however long the look at the screen took, the picture is judged against the
// clock of its own moment. The moments are the player's own: the first picture's is when the player
// put it on the screen (its record of what it showed when; the moment of the call when a picture was
// on the screen already, as after a pause), the end's is when the player reported it, so that a look
// that comes late on a busy machine moves neither.
struct TPlaySamples {
  struct TSample {
    double At;           // seconds after the first picture was shown
    int Shown;           // the number on the screen
    double SoundBefore;  // the sound's clock right before the screen was read (seconds; NaN without sound)
    double Sound;        // the sound's clock right after it
  };
  std::vector<TSample> Samples;
  double EndAt = -1;  // seconds from the first picture to the end state; -1: no end came
  double SoundAtEnd = std::numeric_limits<double>::quiet_NaN();  // the sound's clock at the end (EndSounds)
  double FirstShownWall = std::numeric_limits<double>::quiet_NaN();  // the first picture's moment (WallClock)
  // The player's own record of the pictures it put on the screen (ShownLog), as it stood at the end.
  std::vector<TShownPicture::TShownEntry> Shown;

  // Records from the moment of the call until the next psEnd (or ATimeout); the player is open and
  // playing.
  bool Record(TCustomPlayer& APlayer, EventRecorder& AEvents, bool ASound, std::chrono::milliseconds ATimeout) {
    const double start = WallClock();
    const bool onScreenAtStart = ShownAt(APlayer) > 0;
    double lastLook = -1;
    bool seen = false;
    const int endsBefore = AEvents.StateCount(psEnd);
    const bool ended = WaitUntil([&] {
      if (AEvents.StateCount(psEnd) > endsBefore) {
        if (seen) EndAt = AEvents.LastEndWall() - FirstShownWall;
        SoundAtEnd = AEvents.LastEndSound();
        return true;
      }
      const double now = WallClock();
      if (seen && now - lastLook < 0.02) return false;
      const double before = ASound ? SoundClock(APlayer) : std::numeric_limits<double>::quiet_NaN();
      const int shown = ShownNumber(APlayer);
      if (shown < 0) return false;
      const double after = ASound ? SoundClock(APlayer) : std::numeric_limits<double>::quiet_NaN();
      if (!seen) {
        seen = true;
        FirstShownWall = onScreenAtStart ? start : FirstShownSince(APlayer, start, now);
      }
      lastLook = now;
      Samples.push_back({now - FirstShownWall, shown, before, after});
      return false;
    }, ATimeout);
    Shown = ShownLog(APlayer);
    return ended && seen;
  }

  // The moment (WallClock) of the first picture the player put on the screen from AStart on, by its
  // record; ALook when the record does not reach back that far.
  static double FirstShownSince(TCustomPlayer& APlayer, double AStart, double ALook) {
    for (const TShownPicture::TShownEntry& entry : ShownLog(APlayer))
      if (entry.At >= AStart) return entry.At;
    return ALook;
  }

  // The numbers shown, in the order first seen.
  std::vector<int> Numbers() const {
    std::vector<int> numbers;
    for (const TSample& s : Samples)
      if (std::find(numbers.begin(), numbers.end(), s.Shown) == numbers.end()) numbers.push_back(s.Shown);
    return numbers;
  }

  // How far behind the sound's clock the player put its pictures on the screen, by its own record (each
  // picture against the clock the pictures follow at that moment, so that a look at the screen that a
  // busy machine holds up judges nothing): for the pictures put there while that clock lay in [AFrom,
  // ATo), the share AQuantile of them lay within the result (seconds; infinity without such pictures).
  double ShownBehindTheSound(double AFrom, double AQuantile, double ATo = std::numeric_limits<double>::infinity()) const {
    std::vector<double> behind;
    for (const TShownPicture::TShownEntry& entry : Shown)
      if (entry.Clock >= AFrom && entry.Clock < ATo) behind.push_back(std::max(0.0, entry.Clock - entry.PTS));
    return Quantile(behind, AQuantile);
  }

  // Without sound the player keeps the pictures on the wall clock from its first picture on: how far
  // the picture on the screen lay behind that schedule (seconds, negative when ahead), for the samples
  // taken from AFrom to ATo seconds after the first picture: the share AQuantile of them lay within the
  // result (infinity without such samples).
  double WallLateness(double AFrameSeconds, double AFrom, double ATo, double AQuantile) const {
    std::vector<double> lateness;
    for (const TSample& s : Samples)
      if (s.At >= AFrom && s.At < ATo) lateness.push_back(s.At - s.Shown * AFrameSeconds);
    return Quantile(lateness, AQuantile);
  }

  // Seconds from the first sample whose sound's clock had reached ASound to the end state; 0 when the
  // end came before any sample saw it (the end then came no later than that).
  double EndAfterSoundReached(double ASound) const {
    for (const TSample& s : Samples)
      if (s.SoundBefore >= ASound) return EndAt - s.At;
    return 0;
  }

private:
  static double Quantile(std::vector<double> AValues, double AQuantile) {
    if (AValues.empty()) return std::numeric_limits<double>::infinity();
    std::sort(AValues.begin(), AValues.end());
    return AValues[std::min(AValues.size() - 1, static_cast<std::size_t>(AQuantile * AValues.size()))];
  }
};

// The pictures queued for the screen, as the frame hook sees every one of them on the video thread
// (however busy the machine, unlike a look at the screen now and then): their times in microseconds.
struct TQueuedPictures {
  std::mutex Lock;
  std::vector<std::int64_t> Times;

  // A frame hook that records each picture and then runs AThen (when given).
  THookEvent Hook(THookEvent AThen = nullptr) {
    return [this, AThen](TCustomPlayer* APlayer, TBitmap* ABitmap, std::int64_t APTS) {
      {
        std::lock_guard<std::mutex> guard(Lock);
        Times.push_back(APTS);
      }
      if (AThen) AThen(APlayer, ABitmap, APTS);
    };
  }
  // The number of different pictures queued.
  std::size_t Distinct() {
    std::lock_guard<std::mutex> guard(Lock);
    std::vector<std::int64_t> times = Times;
    std::sort(times.begin(), times.end());
    return static_cast<std::size_t>(std::unique(times.begin(), times.end()) - times.begin());
  }
  // The time of the latest picture queued; -1 before the first.
  std::int64_t Latest() {
    std::lock_guard<std::mutex> guard(Lock);
    return Times.empty() ? -1 : *std::max_element(Times.begin(), Times.end());
  }
  // How many different pictures were queued from AFrom up to (not including) ATo.
  int Between(std::int64_t AFrom, std::int64_t ATo) {
    std::lock_guard<std::mutex> guard(Lock);
    std::vector<std::int64_t> times;
    for (std::int64_t t : Times)
      if (t >= AFrom && t < ATo) times.push_back(t);
    std::sort(times.begin(), times.end());
    return static_cast<int>(std::unique(times.begin(), times.end()) - times.begin());
  }
};

// Whether the end came on time by the player's clock, for a file of ADuration seconds whose last
// picture is shown for its time before the end. With sound the clock is the sound's (on a busy machine
// it may run slower than the wall clock, and the pictures follow it): at the end the sound's clock
// stands no more than AEarly seconds before the file's end, and the end comes no more than ALate
// seconds after the sound's clock got there (the clock stops with the sound, so its reading at the end
// alone cannot tell a late end). Without sound the clock is the wall clock from the first picture on:
// the end comes between AEarly seconds before and ALate seconds after the file's duration.
inline ::testing::AssertionResult EndedOnTime(const TPlaySamples& APlay, double ADuration, bool ASound,
                                              double AEarly, double ALate) {
  if (APlay.EndAt < 0) return ::testing::AssertionFailure() << "no end";
  if (ASound) {
    if (!(APlay.SoundAtEnd >= ADuration - AEarly))
      return ::testing::AssertionFailure() << "the end came with the sound's clock at " << APlay.SoundAtEnd
                                           << " s, before the file's end at " << ADuration << " s";
    // Counted on the sound's clock up to the moment it reached the file's end, or the reading it stood
    // at when the end came (the sound ran out a little before), and on the wall clock from that moment
    // on, while the player had nothing left to wait for: a busy machine's sound device plays slower,
    // and the clock takes longer on the wall clock to get to the end.
    const double due = std::max(ADuration - AEarly, std::min(ADuration, APlay.SoundAtEnd));
    const double after = (due - (ADuration - AEarly)) + APlay.EndAfterSoundReached(due);
    if (after > ALate)
      return ::testing::AssertionFailure() << "the end came " << after << " s after the sound's clock reached "
                                           << ADuration - AEarly << " s (" << after - (due - (ADuration - AEarly))
                                           << " s on the wall clock after it reached " << due << " s; the end "
                                           << APlay.EndAt << " s after the first picture)";
    return ::testing::AssertionSuccess();
  }
  if (APlay.EndAt < ADuration - AEarly || APlay.EndAt > ADuration + ALate)
    return ::testing::AssertionFailure() << "the end came " << APlay.EndAt << " s after the first picture, for a file of "
                                         << ADuration << " s";
  return ::testing::AssertionSuccess();
}

// Numbered pictures at 25 a second (a key frame every 12) from AFrom for ALength seconds; a tone from
// ASoundFrom for ASoundLength seconds (AFormat: the muxer's name).
inline testing_support::ClipSpec Spans(const std::string& AFormat, const std::string& AVideo, const std::string& AAudio,
                                       double AFrom, double ALength, double ASoundFrom, double ASoundLength) {
  testing_support::ClipSpec spec;
  spec.Format = AFormat;
  spec.Duration = std::max(AFrom + ALength, ASoundFrom + ASoundLength);
  spec.Video.Codec = AVideo;
  spec.Video.FrameNumberPattern = true;
  spec.VideoStart = AFrom;
  spec.VideoLength = ALength;
  spec.AudioStart = ASoundFrom;
  spec.AudioLength = ASoundLength;
  testing_support::AudioTrackSpec audio;
  audio.Codec = AAudio;
  spec.Audio.push_back(audio);
  return spec;
}

// The clip AMake gives, made once for all the tests of the process as AFile (a name that stands for
// that clip alone; long clips take seconds to make), in a folder removed when the process ends; ""
// (with a test failure recorded) when it could not be made.
inline std::string ClipMadeOnce(const std::string& AFile, const std::function<testing_support::ClipSpec()>& AMake) {
  static testing_support::TempDir dir;
  static std::map<std::string, std::string> made;
  auto found = made.find(AFile);
  if (found != made.end()) return found->second;
  const std::string file = testing_support::MakeClipOrFail(dir, AFile, AMake());
  if (!file.empty()) made[AFile] = file;
  return file;
}

}  // namespace player_test
