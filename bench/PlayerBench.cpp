// Player benchmark: a 4K clip played beside busy processes, with the video decoder on one thread against
// the player's own choice of threads (video_decoder_threads 0: a count from the machine's cores).
//
//   player_bench [--quick] [--busy N] [--seconds S] [--threads N,N...] [--keep]
//
// --threads: the settings of video_decoder_threads compared, in turn (default 1,0).
//
// The clip (3840x2160, 25 fps, 10-bit HEVC or H.264 High 10, AAC) is made at run time. Each run starts
// N spinning processes (default 8), plays the clip to its end in a child process and stops them again;
// the two settings take turns. Per run: the time from Open() to the first picture on the screen, the
// lag of the shown picture behind the sound's clock (median and 90th percentile from 2 s on), how long
// after the sound reached the end the player reported it, pictures shown per second of sound and the
// peak resident memory of the playing process. The table shows the medians of the runs per setting.
// The player draws into SDL's own (dummy) window at the picture's size, as with no host window.
//
// The child modes (--make-clip, --play) are how the program starts itself.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchBusyLoad.h"
#include "bench/BenchPlaybackFigures.h"
#include "bench/BenchPlaybackRun.h"
#include "bench/BenchPlayerClip.h"
#include "bench/BenchProcess.h"

namespace fs = std::filesystem;
using namespace bench;

namespace {

struct Settings {
  bool Quick = false;
  bool Keep = false;
  int Busy = 8;
  int Reps = 3;
  double ClipSeconds = 15;
  std::vector<int> Threads = {1, 0};
};

// "1,2,0" as numbers of threads (0 or more); false when a part is not one.
bool ParseThreadList(const std::string& AText, std::vector<int>& AThreads) {
  AThreads.clear();
  std::size_t from = 0;
  for (;;) {
    const std::size_t comma = AText.find(',', from);
    const std::string part = AText.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    char* end = nullptr;
    const long value = std::strtol(part.c_str(), &end, 10);
    if (part.empty() || *end != '\0' || value < 0 || value > 64) return false;
    AThreads.push_back(static_cast<int>(value));
    if (comma == std::string::npos) return true;
    from = comma + 1;
  }
}

// One setting of the video decoder's threads and the figures of its runs.
struct Side {
  int Threads;
  std::string Title;
  std::vector<PlaybackFigures> Runs;
};

std::string TitleOf(int AThreads) {
  if (AThreads == 0) return "0 (player's threads)";
  if (AThreads == 1) return "1 (one thread)";
  return std::to_string(AThreads);
}

int Usage() {
  std::fprintf(stderr,
               "usage: player_bench [--quick] [--busy N] [--seconds S (3 or more)] [--threads N,N...] [--keep]\n");
  return 2;
}

bool ParseSettings(const std::vector<std::string>& AArgs, Settings& ASettings) {
  bool secondsGiven = false;
  for (std::size_t i = 0; i < AArgs.size(); ++i) {
    if (AArgs[i] == "--quick") {
      ASettings.Quick = true;
    } else if (AArgs[i] == "--keep") {
      ASettings.Keep = true;
    } else if (AArgs[i] == "--busy" && i + 1 < AArgs.size()) {
      ASettings.Busy = std::max(0, std::atoi(AArgs[++i].c_str()));
    } else if (AArgs[i] == "--threads" && i + 1 < AArgs.size()) {
      if (!ParseThreadList(AArgs[++i], ASettings.Threads)) return false;
    } else if (AArgs[i] == "--seconds" && i + 1 < AArgs.size()) {
      ASettings.ClipSeconds = std::atof(AArgs[++i].c_str());
      secondsGiven = true;
      if (ASettings.ClipSeconds < 3) return false;  // the lag counts from 2 s on
    } else {
      return false;
    }
  }
  if (ASettings.Quick) {
    ASettings.Reps = 1;
    if (!secondsGiven) ASettings.ClipSeconds = 6;
  }
  return true;
}

// One playback beside the busy processes; false with AFailure set when it failed (the busy processes
// are stopped either way).
bool MeasureOnce(const std::string& ASelf, const std::string& AClip, const fs::path& AFiguresFile, int AThreads,
                 int ABusy, PlaybackFigures& AFigures, std::string& AFailure) {
  BusyLoad busy;
  if (!busy.Start(ABusy, AFailure)) return false;
  fs::remove(AFiguresFile);
  ProcessResult result = RunProcess({ASelf, "--play", AClip, std::to_string(AThreads), AFiguresFile.string()});
  busy.Stop();
  if (!result.Ok) {
    AFailure = result.Failure;
    return false;
  }
  return ReadFigures(AFiguresFile.string(), AFigures, AFailure);
}

void PrintRun(const Side& ASide, int ARep, const PlaybackFigures& AFigures) {
  const PlaybackFigures& f = AFigures;
  std::fprintf(stderr,
               "  run %d %-20s first picture %.2f s (sound at %.2f s)  lag median %+.3f s p90 %+.3f s max %+.3f s\n",
               ARep + 1, ASide.Title.c_str(), f.FirstPictureSeconds, f.SoundAtFirstPicture, f.LagMedian, f.LagP90, f.LagMax);
  std::fprintf(stderr,
               "        end %+.2f s after the sound (sound at end %.2f of %.2f s, end at %.2f s)  %.1f pictures/s "
               "of sound, %.1f per wall s  sound speed %.2f\n",
               f.EndAfterSoundSeconds, f.SoundAtEnd, f.DurationSeconds, f.EndSeconds, f.PicturesPerSoundSecond,
               f.PicturesPerWallSecond, f.SoundSpeed);
  std::fprintf(stderr, "        %.0f MiB  load %.1f  %s with %.0f threads (type %.0f)  %.0f samples, %.0f unreadable, "
               "%.0f backward\n",
               f.PeakResidentMiB, f.LoadAverage, f.Decoder.c_str(), f.DecoderThreads, f.DecoderThreadType, f.Samples,
               f.UnreadableSamples, f.BackwardSteps);
}

double MedianOf(const Side& ASide, double PlaybackFigures::*AField) {
  std::vector<double> values;
  for (const PlaybackFigures& run : ASide.Runs)
    if (!std::isnan(run.*AField)) values.push_back(run.*AField);
  return Median(values);
}

struct Column {
  const char* Heading;
  int Width;
  const char* Format;  // of Width characters
  double PlaybackFigures::*Field;
};

const std::vector<Column>& Columns() {
  static const std::vector<Column> kColumns = {
      {"first pic s", 11, "%11.2f", &PlaybackFigures::FirstPictureSeconds},
      {"snd@1st s", 9, "%9.2f", &PlaybackFigures::SoundAtFirstPicture},
      {"lag med s", 10, "%+10.3f", &PlaybackFigures::LagMedian},
      {"lag p90 s", 10, "%+10.3f", &PlaybackFigures::LagP90},
      {"end-sound s", 11, "%+11.2f", &PlaybackFigures::EndAfterSoundSeconds},
      {"sound@end s", 11, "%11.2f", &PlaybackFigures::SoundAtEnd},
      {"end s", 6, "%6.2f", &PlaybackFigures::EndSeconds},
      {"pics/snd s", 10, "%10.1f", &PlaybackFigures::PicturesPerSoundSecond},
      {"pics/wall s", 11, "%11.1f", &PlaybackFigures::PicturesPerWallSecond},
      {"snd speed", 9, "%9.2f", &PlaybackFigures::SoundSpeed},
      {"peak MiB", 9, "%9.0f", &PlaybackFigures::PeakResidentMiB},
      {"load", 6, "%6.1f", &PlaybackFigures::LoadAverage},
  };
  return kColumns;
}

void PrintTable(const std::vector<Side>& ASides) {
  std::printf("%-26s", "video_decoder_threads");
  for (const Column& column : Columns()) std::printf(" %*s", column.Width, column.Heading);
  std::printf("\n");
  for (const Side& side : ASides) {
    std::printf("%-26s", side.Title.c_str());
    for (const Column& column : Columns()) {
      std::printf(" ");
      std::printf(column.Format, MedianOf(side, column.Field));
    }
    std::printf("\n");
  }
}

// Which setting is best on one figure: the smallest value of ACost.
void PrintBest(const char* AFigure, const std::vector<Side>& ASides, const std::function<double(const Side&)>& ACost,
               const char* AUnit) {
  const Side* best = nullptr;
  double bestCost = 0;
  std::string others;
  for (const Side& side : ASides) {
    const double cost = ACost(side);
    if (std::isnan(cost)) {
      std::printf("  %-34s no figure for %s\n", AFigure, side.Title.c_str());
      return;
    }
    if (best == nullptr || cost < bestCost) {
      best = &side;
      bestCost = cost;
    }
  }
  for (const Side& side : ASides)
    if (&side != best) others += (others.empty() ? "" : ", ") + std::to_string(ACost(side));
  std::printf("  %-34s %s (%.3f against %s %s)\n", AFigure, best->Title.c_str(), bestCost, others.c_str(), AUnit);
}

void PrintVerdict(const std::vector<Side>& ASides) {
  std::printf("\nbest:\n");
  PrintBest("lag median (nearer to 0)", ASides,
            [](const Side& ASide) { return std::fabs(MedianOf(ASide, &PlaybackFigures::LagMedian)); }, "s");
  PrintBest("lag 90th percentile (nearer to 0)", ASides,
            [](const Side& ASide) { return std::fabs(MedianOf(ASide, &PlaybackFigures::LagP90)); }, "s");
  PrintBest("first picture (sooner)", ASides,
            [](const Side& ASide) { return MedianOf(ASide, &PlaybackFigures::FirstPictureSeconds); }, "s");
  PrintBest("end after the sound (nearer to 0)", ASides,
            [](const Side& ASide) { return std::fabs(MedianOf(ASide, &PlaybackFigures::EndAfterSoundSeconds)); }, "s");
  PrintBest("peak memory (smaller)", ASides,
            [](const Side& ASide) { return MedianOf(ASide, &PlaybackFigures::PeakResidentMiB); }, "MiB");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "--make-clip") return RunPlayerClipChild({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "--play") return RunPlaybackChild({args.begin() + 1, args.end()});

  Settings settings;
  if (!ParseSettings(args, settings)) return Usage();
  const fs::path dir = fs::temp_directory_path() / ("player_bench_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string self = SelfPath();
  const std::string clip = (dir / "clip_4k.mkv").string();
  const fs::path figuresFile = dir / "figures.txt";
  std::fprintf(stderr, "making a %.0f s 4K clip in %s\n", settings.ClipSeconds, dir.c_str());
  // Made in a child: this process stays without the libraries and without threads, so that its busy
  // children can be forked safely.
  ProcessResult made = RunProcess({self, "--make-clip", clip, std::to_string(settings.ClipSeconds)});
  if (!made.Ok) {
    std::fprintf(stderr, "making the clip failed: %s\n", made.Failure.c_str());
    return 1;
  }

  std::vector<Side> sides;
  for (int threads : settings.Threads) sides.push_back({threads, TitleOf(threads), {}});
  const double loadBefore = LoadAverage();
  for (int rep = 0; rep < settings.Reps; ++rep) {
    for (std::size_t turn = 0; turn < sides.size(); ++turn) {
      Side& side = sides[(turn + static_cast<std::size_t>(rep)) % sides.size()];
      PlaybackFigures figures;
      std::string failure;
      if (!MeasureOnce(self, clip, figuresFile, side.Threads, settings.Busy, figures, failure)) {
        std::fprintf(stderr, "run %d with video_decoder_threads %d failed: %s\n", rep + 1, side.Threads,
                     failure.c_str());
        if (!settings.Keep) fs::remove_all(dir);
        return 1;
      }
      PrintRun(side, rep, figures);
      side.Runs.push_back(figures);
    }
  }
  const double loadAfter = LoadAverage();

  // The count the player chose itself, where that setting ran.
  const Side* own = &sides.back();
  for (const Side& side : sides)
    if (side.Threads == 0) own = &side;
  const PlaybackFigures& sample = own->Runs.front();
  std::printf("\nPlayer benchmark%s: %ld cores, %d busy processes, load average %.2f before and %.2f after the runs\n",
              settings.Quick ? " (quick)" : "", sysconf(_SC_NPROCESSORS_ONLN), settings.Busy, loadBefore, loadAfter);
  std::printf("clip %.2f s 3840x2160 25 fps 10-bit %s + AAC; medians of %d run(s) per setting; lag = sound's clock - "
              "shown picture's time, from 2 s after the first picture; decoder threads of setting %s: %.0f\n\n",
              sample.DurationSeconds, sample.Decoder.c_str(), settings.Reps, own->Title.c_str(), sample.DecoderThreads);
  PrintTable(sides);
  std::printf("\nsnd@1st: the sound's clock at the first picture; end-sound: the end state after the sound's "
              "clock reached the duration; pics/snd s: different pictures seen (every 20 ms) per second of sound; "
              "snd speed: seconds of the sound's clock per wall second (SDL's dummy sound device falls behind real "
              "time under load, so the lag is measured against the sound's clock)\n");
  PrintVerdict(sides);

  if (settings.Keep)
    std::fprintf(stderr, "files kept in %s\n", dir.c_str());
  else
    fs::remove_all(dir);
  return 0;
}
