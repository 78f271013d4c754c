// Opening benchmark: what opening a large MPEG transport stream that lists a sound it never carries
// costs the media information probe at the add (the first opening of the file in the process), every
// later opening of it (a selection in the player, a conversion: the same opening), and the ffprobe tool,
// side by side. A second file carries the sound from two thirds in: it must be found.
//
//   opening_bench [--quick] [--ffprobe PATH] [--keep]
//
// Figures: bytes read (the kernel's count of each side's reads, in a child process of its own), the
// seconds those bytes take from a medium of 30 MB/s, and the wall time from the page cache (median of
// five runs; ffprobe's includes starting the tool). Goals: the first opening reads at most ffprobe's bytes
// + 10 MB (the search's 8 MiB and the packets its stretches end in), a later one at most 1.1 times
// ffprobe's; the late sound is found by the first opening and every later one.
//
// Files: 60 s of 1080p MPEG-2 at 40 Mbit/s (300 MB; --quick: 640x360 at 8 Mbit/s, 60 MB) with an mp2
// sound, made by the tests' generator; in the first the sound's PID is dropped.
// The child mode (--open FILE RESULT) is how the program starts itself.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Src/AVProbe/AVProbe.h"
#include "Src/FFmpegLoader/FFmpegLoader.h"
#include "bench/BenchProcess.h"
#include "bench/BenchStatistics.h"
#include "tests/support/MediaGenerator.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace bench;

namespace {

constexpr double kMediumBytesPerSecond = 30.0 * 1000 * 1000;
constexpr int kReps = 5;
// What the search of a stream that never comes may add: its stretches (8 MiB) and the demuxer's
// reading on to the end of the packet that each stretch ends in (a 1080p picture at 40 Mbit/s: 200 kB).
constexpr double kSearchBytes = 10e6;

struct Opening {
  double Bytes = -1;
  double Seconds = 0;
};

// Child mode: opens AFile with the probe twice, as the add and a later selection do, and writes
// "first-bytes first-seconds later-bytes later-seconds sample-rate" to AResult.
int RunOpenChild(const std::string& AFile, const std::string& AResult) {
  if (!LibraryLoader().Load(ConverterLibraries)) {
    std::fprintf(stderr, "%s\n", LibraryLoader().LastErrMsg().c_str());
    return 2;
  }
  std::ofstream out(AResult);
  int rate = 0;
  for (int opening = 0; opening < 2; ++opening) {
    TAVProbe probe;
    const std::int64_t before = testing_support::BytesReadByProcess();
    const auto start = std::chrono::steady_clock::now();
    if (!probe.LoadFile(AFile)) {
      std::fprintf(stderr, "%s\n", probe.LastErrMsg().c_str());
      return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    out << (testing_support::BytesReadByProcess() - before) << ' ' << seconds << ' ';
    rate = probe.FirstAudioStreamInfo().SampleRate;
  }
  out << rate << '\n';
  return out.good() ? 0 : 1;
}

struct OursFigures {
  Opening First, Later;
  int SampleRate = 0;
};

OursFigures RunOurs(const std::string& AFile, const fs::path& AFolder) {
  const std::string result = (AFolder / "open.txt").string();
  OursFigures figures;
  const ProcessResult run = RunProcess({SelfPath(), "--open", AFile, result});
  std::ifstream in(result);
  if (!run.Ok || !(in >> figures.First.Bytes >> figures.First.Seconds >> figures.Later.Bytes >> figures.Later.Seconds >>
                   figures.SampleRate)) {
    std::fprintf(stderr, "opening %s failed: %s\n", AFile.c_str(), run.Failure.c_str());
    std::exit(1);
  }
  return figures;
}

bool MakeFile(const std::string& APath, bool AQuick, double ASoundFrom, bool ADropSound) {
  testing_support::ClipSpec spec = testing_support::LateSoundMpegClip("mpegts");
  spec.Duration = 60;
  spec.AudioStart = ASoundFrom;
  if (!AQuick) {
    spec.Video.Width = 1920;
    spec.Video.Height = 1080;
    spec.Video.BitRate = 40000000;
    spec.Video.CodecOptions = {{"minrate", "40000000"}, {"maxrate", "40000000"}, {"bufsize", "5000000"}};
  }
  std::string error;
  if (!testing_support::MakeClip(APath, spec, &error) ||
      (ADropSound && !testing_support::DropTransportStreamPid(APath, 0x101, &error))) {
    std::fprintf(stderr, "%s: %s\n", APath.c_str(), error.c_str());
    return false;
  }
  return true;
}

double Megabytes(double ABytes) { return ABytes / 1e6; }
double MediumSeconds(double ABytes) { return ABytes / kMediumBytesPerSecond; }

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "--open") return RunOpenChild(args[1], args[2]);
  bool quick = false, keep = false;
  std::string ffprobe = "/usr/bin/ffprobe";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--quick") quick = true;
    else if (args[i] == "--keep") keep = true;
    else if (args[i] == "--ffprobe" && i + 1 < args.size()) ffprobe = args[++i];
    else {
      std::fprintf(stderr, "usage: opening_bench [--quick] [--ffprobe PATH] [--keep]\n");
      return 2;
    }
  }
  if (!LibraryLoader().Load(ConverterLibraries)) {
    std::fprintf(stderr, "%s\n", LibraryLoader().LastErrMsg().c_str());
    return 2;
  }
  const fs::path folder = fs::temp_directory_path() / ("opening_bench_" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string dead = (folder / "bigdead.ts").string();
  const std::string late = (folder / "biglate.ts").string();
  std::printf("making the files (%s)...\n", quick ? "640x360, 8 Mbit/s" : "1080p, 40 Mbit/s");
  std::fflush(stdout);
  if (!MakeFile(dead, quick, 0, true) || !MakeFile(late, quick, 40, false)) return 1;

  bool met = true;
  for (const std::string& file : {dead, late}) {
    std::vector<double> firstSeconds, laterSeconds, peerSeconds;
    OursFigures ours;
    Opening peer;
    for (int rep = 0; rep < kReps; ++rep) {
      ours = RunOurs(file, folder);
      const ProcessResult run = RunProcess({ffprobe, "-v", "error", file});
      peer.Bytes = run.BytesRead;
      peer.Seconds = run.Seconds;
      if (!run.Ok) {
        std::fprintf(stderr, "%s failed on %s\n", ffprobe.c_str(), file.c_str());
        return 1;
      }
      firstSeconds.push_back(ours.First.Seconds);
      laterSeconds.push_back(ours.Later.Seconds);
      peerSeconds.push_back(peer.Seconds);
    }
    std::printf("\n%s (%.0f MB)\n", fs::path(file).filename().c_str(), Megabytes(static_cast<double>(fs::file_size(file))));
    std::printf("  %-22s %9s %14s %14s\n", "opening", "MB read", "s at 30 MB/s", "s from cache");
    std::printf("  %-22s %9.1f %14.2f %14.3f\n", "ffprobe (tool)", Megabytes(peer.Bytes), MediumSeconds(peer.Bytes), Median(peerSeconds));
    std::printf("  %-22s %9.1f %14.2f %14.3f\n", "probe at the add", Megabytes(ours.First.Bytes),
                MediumSeconds(ours.First.Bytes), Median(firstSeconds));
    std::printf("  %-22s %9.1f %14.2f %14.3f\n", "every later opening", Megabytes(ours.Later.Bytes),
                MediumSeconds(ours.Later.Bytes), Median(laterSeconds));
    if (file == dead) {
      const bool first = ours.First.Bytes <= peer.Bytes + kSearchBytes;
      const bool later = ours.Later.Bytes <= peer.Bytes * 1.1;
      std::printf("  goal first <= ffprobe + 10 MB: %s; later <= 1.1 x ffprobe: %s\n", first ? "met" : "MISSED",
                  later ? "met" : "MISSED");
      met = met && first && later;
    } else {
      std::printf("  the sound: %d Hz (%s)\n", ours.SampleRate, ours.SampleRate > 0 ? "found" : "MISSED");
      met = met && ours.SampleRate > 0;
    }
  }
  if (!keep) fs::remove_all(folder);
  return met ? 0 : 1;
}
