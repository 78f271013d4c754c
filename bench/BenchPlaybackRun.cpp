#include "bench/BenchPlaybackRun.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "Src/FFPlay/FFPlay.h"
#include "Src/FFPlay/PlayerState.h"
#include "Src/FFmpegLoader/FFmpegLoader.h"
#include "bench/BenchPlayerClip.h"
#include "bench/BenchShownNumber.h"
#include "platform/MainThread.h"

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kSampleEvery{20};
constexpr milliseconds kFirstPictureSampleEvery{5};  // finer until the first picture: its time is a figure
constexpr double kLagFromSeconds = 2.0;
constexpr double kTimeoutFactor = 6.0;    // the run gives up after six times the clip's length...
constexpr double kTimeoutMargin = 60.0;   // ...and a minute
constexpr double kUnknownDuration = 90.0; // taken for a clip whose duration the open did not report
constexpr unsigned kChildLifeSeconds = 1800;

double SecondsSince(Clock::time_point AStart) { return std::chrono::duration<double>(Clock::now() - AStart).count(); }

// The sound's clock, NaN without a sound stream.
double SoundClock(TCustomPlayer& APlayer) {
  TVideoState* is = APlayer.VideoState();
  if (is == nullptr || is->audio_st == nullptr) return kNoFigure;
  return GetAudioClock(is);
}

// The video decoder as opened (read once its first picture is on the screen).
void NoteDecoder(TCustomPlayer& APlayer, PlaybackRecord& ARecord) {
  TVideoState* is = APlayer.VideoState();
  if (is == nullptr || is->video_ctx == nullptr) return;
  const AVCodecContext* ctx = is->video_ctx;
  ARecord.DecoderThreads = ctx->thread_count;
  ARecord.DecoderThreadType = ctx->active_thread_type;
  if (ctx->codec != nullptr) ARecord.Decoder = ctx->codec->name;
}

// Peak resident memory of this process (VmHWM), MiB; NaN when it cannot be read.
double PeakResidentMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
  return kNoFigure;
}

// The player's events as the recording needs them: the duration at the open, the end state with the
// moment and the sound's clock then. Delivered on the main thread while it serves its queue.
struct EndWatch {
  std::atomic<double> DurationSeconds{kNoFigure};
  std::atomic<bool> Ended{false};
  double EndAt = kNoFigure;
  double SoundAtEnd = kNoFigure;

  void Attach(TCustomPlayer& APlayer, Clock::time_point AStart) {
    APlayer.OnFileOpen = [this](TCustomPlayer*, std::int64_t ADuration, int, int, int&, int&) {
      DurationSeconds = ADuration / 1e6;
    };
    APlayer.OnState = [this, AStart](TCustomPlayer* ASender, TPlayState AState) {
      if (AState != psEnd || Ended) return;
      EndAt = SecondsSince(AStart);
      SoundAtEnd = SoundClock(*ASender);
      Ended = true;
    };
  }
};

// One look at the screen and the sound; before the first picture only a look for it.
void TakeSample(TCustomPlayer& APlayer, const Clock::time_point& AStart, double ADuration, PlaybackRecord& ARecord) {
  const int shown = ShownPictureNumber(APlayer);
  const double at = SecondsSince(AStart);
  const double sound = SoundClock(APlayer);
  // The sound may reach the end before any picture is shown (a short clip on a loaded machine).
  if (std::isnan(ARecord.SoundReachedEndAt) && !std::isnan(ADuration) && sound >= SoundEndThreshold(ADuration))
    ARecord.SoundReachedEndAt = at;
  if (shown < 0) {
    if (!ARecord.Samples.empty()) ++ARecord.UnreadableSamples;
    return;
  }
  if (ARecord.Samples.empty()) NoteDecoder(APlayer, ARecord);
  ARecord.Samples.push_back({at, shown, sound});
}

// Samples until the end state comes; false with AError set when it does not come in time.
bool SampleToTheEnd(TCustomPlayer& APlayer, const EndWatch& AWatch, Clock::time_point AStart, PlaybackRecord& ARecord,
                    std::string& AError) {
  const double duration = AWatch.DurationSeconds;
  const double timeout = kTimeoutMargin + kTimeoutFactor * (std::isnan(duration) ? kUnknownDuration : duration);
  Clock::time_point nextSample = Clock::now();
  while (!AWatch.Ended) {
    if (SecondsSince(AStart) > timeout) {
      AError = "no end within " + std::to_string(static_cast<int>(timeout)) + " s";
      return false;
    }
    if (Clock::now() >= nextSample) {
      TakeSample(APlayer, AStart, duration, ARecord);
      nextSample = Clock::now() + (ARecord.Samples.empty() ? kFirstPictureSampleEvery : kSampleEvery);
    }
    const auto wait = std::chrono::duration_cast<milliseconds>(nextSample - Clock::now());
    platform::WaitForMainThreadQueue(std::clamp(wait, milliseconds(0), milliseconds(5)));
    platform::ServeMainThreadQueue();
  }
  return true;
}

}  // namespace

bool RecordPlayback(TCustomPlayer& APlayer, const std::string& AClip, PlaybackRecord& ARecord, std::string& AError) {
  EndWatch watch;
  const Clock::time_point start = Clock::now();
  watch.Attach(APlayer, start);
  bool ok = APlayer.Open(AClip, 0, false);
  if (!ok) AError = "open failed: " + APlayer.LastErrMsg();
  if (ok) ok = SampleToTheEnd(APlayer, watch, start, ARecord, AError);
  // Events still on their way are delivered while Stop waits; the handlers go with the watch.
  APlayer.Stop(true);
  APlayer.OnFileOpen = nullptr;
  APlayer.OnState = nullptr;
  if (!ok) return false;
  ARecord.DurationSeconds = watch.DurationSeconds;
  ARecord.EndAt = watch.EndAt;
  ARecord.SoundAtEnd = watch.SoundAtEnd;
  if (ARecord.Samples.empty()) {
    AError = "no picture was seen on the screen";
    return false;
  }
  return true;
}

int RunPlaybackChild(const std::vector<std::string>& AArgs) {
  if (AArgs.size() != 3) {
    std::fprintf(stderr, "usage: --play <clip> <video decoder threads> <figures file>\n");
    return 2;
  }
  if (!LibraryLoader().Load(ConverterLibraries) || !LibraryLoader().Load(PlayerLibraries)) {
    std::fprintf(stderr, "%s\n", LibraryLoader().LastErrMsg().c_str());
    return 2;
  }
  if (setenv("SDL_VIDEODRIVER", "dummy", 1) != 0 || setenv("SDL_AUDIODRIVER", "dummy", 1) != 0) {
    std::fprintf(stderr, "cannot choose SDL's dummy drivers\n");
    return 2;
  }
  // A player that never comes back (a stop that hangs) must not hold the benchmark for good: the
  // alarm's default action ends this process, and the main process reports the run as failed.
  alarm(kChildLifeSeconds);
  PlaybackRecord record;
  std::string error;
  {
    TFFPlayer player;
    player.video_decoder_threads = std::atoi(AArgs[1].c_str());
    if (!RecordPlayback(player, AArgs[0], record, error)) {
      std::fprintf(stderr, "playback with %s video decoder threads: %s\n", AArgs[1].c_str(), error.c_str());
      return 1;
    }
  }
  PlaybackFigures figures = FiguresOf(record, 1.0 / kPlayerClipRate, kLagFromSeconds);
  figures.PeakResidentMiB = PeakResidentMiB();
  figures.LoadAverage = LoadAverage();
  if (!WriteFigures(AArgs[2], figures, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace bench
