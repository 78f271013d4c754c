// Engine benchmark: the converter component against the ffmpeg command-line tool, side by side in
// one run, on clips generated here. Every conversion of either side runs in a child process of its
// own; each figure is the median of several runs, the two sides taking turns.
//
//   converter_bench [--quick] [--reps N] [--ffmpeg PATH] [--keep]
//
// The child modes (--convert, --generate) are how the program starts itself.
//
// Figures: wall-time ratios of three single conversions (goal <= 1.10), the throughput ratio of a
// batch of eight clips with Start(4) against four tool processes at a time (goal >= 0.90), and the
// peak-memory ratio of one conversion (goal <= 1.5).
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchConversions.h"
#include "bench/BenchConverterChild.h"
#include "bench/BenchProcess.h"
#include "bench/BenchStatistics.h"

namespace fs = std::filesystem;
using namespace bench;

namespace {

struct Settings {
  bool Quick = false;
  bool Keep = false;
  int Reps = 5;
  int BatchReps = 3;
  double ClipSeconds = 20;
  double BatchClipSeconds = 10;
  int BatchClips = 8;
  int BatchThreads = 4;
  std::string Ffmpeg = "/usr/bin/ffmpeg";
};

// AResult, or the end of the program when the run failed: a figure from a failed conversion means nothing.
ProcessResult Checked(const ProcessResult& AResult, const std::string& AWhat) {
  if (!AResult.Ok) {
    std::fprintf(stderr, "%s failed: %s\n", AWhat.c_str(), AResult.Failure.c_str());
    std::exit(1);
  }
  return AResult;
}

struct Samples {
  std::vector<double> OurSeconds, PeerSeconds, OurRss, PeerRss, OurCpu, PeerCpu;
};

// Runs both sides AReps times, taking turns (the side that goes first alternates).
Samples Compare(int AReps, const std::string& AWhat, const std::vector<ArgList>& AOurs,
                const std::vector<ArgList>& APeer, int AParallel) {
  Samples samples;
  for (int rep = 0; rep < AReps; ++rep) {
    for (int side = 0; side < 2; ++side) {
      bool ours = (side == 0) == (rep % 2 == 0);
      ProcessResult result = ours ? Checked(RunBatch(AOurs, AParallel), AWhat + " (converter)")
                                  : Checked(RunBatch(APeer, AParallel), AWhat + " (ffmpeg)");
      (ours ? samples.OurSeconds : samples.PeerSeconds).push_back(result.Seconds);
      (ours ? samples.OurRss : samples.PeerRss).push_back(static_cast<double>(result.MaxRssKiB));
      (ours ? samples.OurCpu : samples.PeerCpu).push_back(result.CpuSeconds);
      std::fprintf(stderr, "  %-8s run %d %-9s %7.2f s wall %7.2f s cpu %8.1f MiB\n", AWhat.c_str(), rep + 1,
                   ours ? "converter" : "ffmpeg", result.Seconds, result.CpuSeconds, result.MaxRssKiB / 1024.0);
    }
  }
  return samples;
}

void PrintRow(const std::string& AFigure, const std::string& AOurs, const std::string& APeer, double ARatio,
              const char* AGoal, bool AMet) {
  std::printf("%-44s %12s %12s %7.3f  %-8s %s\n", AFigure.c_str(), AOurs.c_str(), APeer.c_str(), ARatio, AGoal,
              AMet ? "met" : "MISSED");
}

std::string Format(const char* AFormat, double AValue) {
  char text[64];
  std::snprintf(text, sizeof text, AFormat, AValue);
  return text;
}

int Usage() {
  std::fprintf(stderr, "usage: converter_bench [--quick] [--reps N] [--ffmpeg PATH] [--keep]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "--convert") return RunConverterChild({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "--generate") return RunGenerateChild({args.begin() + 1, args.end()});

  Settings settings;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--quick") {
      settings.Quick = true;
      settings.Reps = 2;
      settings.BatchReps = 1;
      settings.ClipSeconds = 4;
      settings.BatchClipSeconds = 2;
    } else if (args[i] == "--keep") {
      settings.Keep = true;
    } else if (args[i] == "--reps" && i + 1 < args.size()) {
      settings.Reps = std::max(1, std::atoi(args[++i].c_str()));
      settings.BatchReps = std::max(1, (settings.Reps + 1) / 2);
    } else if (args[i] == "--ffmpeg" && i + 1 < args.size()) {
      settings.Ffmpeg = args[++i];
    } else {
      return Usage();
    }
  }
  if (access(settings.Ffmpeg.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "the ffmpeg tool is missing: %s\n", settings.Ffmpeg.c_str());
    return 1;
  }
  fs::path dir = fs::temp_directory_path() / ("converter_bench_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string self = SelfPath();
  std::fprintf(stderr, "generating clips in %s\n", dir.c_str());
  std::string source = (dir / "source.mkv").string();
  std::string batchSource = (dir / "batch.mkv").string();
  // Generated in a child: a child's peak memory counts that of the process it was started from, so
  // this process stays small and never loads the libraries itself.
  Checked(RunProcess({self, "--generate", source, std::to_string(settings.ClipSeconds)}), "generating " + source);
  Checked(RunProcess({self, "--generate", batchSource, std::to_string(settings.BatchClipSeconds)}),
          "generating " + batchSource);
  double loadBefore = LoadAverage();

  // 1 and 3: single conversions.
  struct SingleFigures {
    const ConversionInfo* Info;
    Samples Data;
  };
  std::vector<SingleFigures> singles;
  for (const ConversionInfo& info : Conversions()) {
    std::string ours = (dir / (std::string("converter_") + info.Name + ".mp4")).string();
    std::string peer = (dir / (std::string("ffmpeg_") + info.Name + ".mp4")).string();
    Samples data = Compare(settings.Reps, info.Name, {{self, "--convert", info.Name, "1", source, ours}},
                           {PeerArguments(settings.Ffmpeg, info.Kind, source, peer)}, 1);
    std::fprintf(stderr, "  output sizes: converter %ju bytes, ffmpeg %ju bytes\n",
                 static_cast<std::uintmax_t>(fs::file_size(ours)), static_cast<std::uintmax_t>(fs::file_size(peer)));
    singles.push_back({&info, data});
  }

  // 2: the batch.
  std::vector<std::string> inputs;
  std::vector<ArgList> peerJobs;
  ArgList ourJob = {self, "--convert", ConversionName(ConversionKind::Mpeg4Aac), std::to_string(settings.BatchThreads)};
  for (int i = 0; i < settings.BatchClips; ++i) {
    std::string input = (dir / ("batch_" + std::to_string(i) + ".mkv")).string();
    fs::copy_file(batchSource, input, fs::copy_options::overwrite_existing);
    ourJob.push_back(input);
    ourJob.push_back((dir / ("converter_batch_" + std::to_string(i) + ".mp4")).string());
    peerJobs.push_back(PeerArguments(settings.Ffmpeg, ConversionKind::Mpeg4Aac, input,
                                     (dir / ("ffmpeg_batch_" + std::to_string(i) + ".mp4")).string()));
  }
  Samples batch = Compare(settings.BatchReps, "batch", {ourJob}, peerJobs, settings.BatchThreads);
  double loadAfter = LoadAverage();

  // The table.
  std::printf("\nConverter engine benchmark%s: %u cores, load average %.2f before and %.2f after the runs\n",
              settings.Quick ? " (quick)" : "", std::thread::hardware_concurrency(), loadBefore, loadAfter);
  std::printf("single clip %.0f s 1280x720 25 fps H.264 + stereo AAC in MKV; batch %d x %.0f s clips; medians of %d "
              "(batch %d) runs; one codec thread on both sides\n\n",
              settings.ClipSeconds, settings.BatchClips, settings.BatchClipSeconds, settings.Reps, settings.BatchReps);
  std::printf("%-44s %12s %12s %7s  %-8s\n", "figure", "converter", "ffmpeg", "ratio", "goal");
  for (const SingleFigures& single : singles) {
    double ours = Median(single.Data.OurSeconds), peer = Median(single.Data.PeerSeconds);
    double ratio = ours / peer;
    PrintRow(std::string("1. wall time ") + single.Info->Title, Format("%.2f s", ours), Format("%.2f s", peer), ratio,
             "<= 1.10", ratio <= 1.10);
  }
  {
    double ours = Median(batch.OurSeconds), peer = Median(batch.PeerSeconds);
    double ratio = peer / ours;  // throughput: clips per second, ours over the tool's
    PrintRow("2. batch throughput, Start(4) / 4 processes", Format("%.2f s", ours), Format("%.2f s", peer), ratio,
             ">= 0.90", ratio >= 0.90);
  }
  for (const SingleFigures& single : singles) {
    if (single.Info->Kind != ConversionKind::Mpeg4Aac) continue;
    double ours = Median(single.Data.OurRss) / 1024.0, peer = Median(single.Data.PeerRss) / 1024.0;
    double ratio = ours / peer;
    PrintRow("3. peak memory, MPEG-4 part 2 + AAC", Format("%.1f MiB", ours), Format("%.1f MiB", peer), ratio,
             "<= 1.5", ratio <= 1.5);
  }
  // CPU time says the same as wall time but suffers less from other load on the machine.
  std::printf("\ncpu time, median (converter / ffmpeg):");
  for (const SingleFigures& single : singles)
    std::printf("  %s %.2f / %.2f s", single.Info->Name, Median(single.Data.OurCpu), Median(single.Data.PeerCpu));
  std::printf("  batch %.2f / %.2f s\n", Median(batch.OurCpu), Median(batch.PeerCpu));
  std::printf("peak memory of the other conversions (converter / ffmpeg):");
  for (const SingleFigures& single : singles)
    if (single.Info->Kind != ConversionKind::Mpeg4Aac)
      std::printf("  %s %.1f / %.1f MiB", single.Info->Name, Median(single.Data.OurRss) / 1024.0,
                  Median(single.Data.PeerRss) / 1024.0);
  std::printf("\n");

  if (settings.Keep)
    std::fprintf(stderr, "files kept in %s\n", dir.c_str());
  else
    fs::remove_all(dir);
  return 0;
}
