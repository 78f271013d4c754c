/*
 * Runs one benchmark job per process and reports it through the exit status. A conversion loads
 * the libraries, queues a task for each input and output pair, starts them and then serves the
 * main-thread queue until the terminate handler reports the end of the whole run. Errors go to
 * stderr.
 */
#include "bench/BenchConverterChild.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "Src/FFmpegLoader/FFmpegLoader.h"
#include "Src/FFmpegVCL/FFmpegVCL.h"
#include "bench/BenchConversions.h"
#include "platform/MainThread.h"

namespace bench {

int RunConverterChild(const std::vector<std::string>& AArgs) {
  ConversionKind kind;
  // The kind and thread count are followed by pairs, so the count is even and at least 4: 6 words
  // mean two tasks, 5 leave an input without its output.
  if (AArgs.size() < 4 || AArgs.size() % 2 != 0 || !ConversionByName(AArgs[0], kind)) {
    std::fprintf(stderr, "usage: --convert <mpeg4|x264|copy> <threads> <input> <output> [...]\n");
    return 2;
  }
  int threads = std::atoi(AArgs[1].c_str());
  if (!LibraryLoader().Load(ConverterLibraries)) {
    std::fprintf(stderr, "%s\n", LibraryLoader().LastErrMsg().c_str());
    return 2;
  }
  TFFmpegVCL converter;
  converter.SetVerbose(0);
  bool done = false;
  bool failed = false;
  long progressEvents = 0;
  // A handler as the main window has one, so that the events' cost is part of the figure.
  converter.SetOnProgress([&](TCustomFFmpegVCL*, PProgressInfo) { ++progressEvents; });
  converter.SetOnTerminate([&](TCustomFFmpegVCL*, const TTerminateInfo& AInfo) {
    // A negative index marks the end of the whole run; other indexes report a single task, whose
    // failure does not end the loop below.
    if (AInfo.TaskIndex < 0) {
      done = true;
    } else if (!AInfo.Finished || AInfo.Exception) {
      failed = true;
      std::fprintf(stderr, "task %d failed: %s\n", AInfo.TaskIndex, AInfo.ExceptionMsg.c_str());
    }
  });
  for (std::size_t i = 2; i < AArgs.size(); i += 2) {
    int index = converter.AddTask(AArgs[i]);
    TOutputOptions options = ConverterOptions(kind);
    if (index < 0 || !converter.SetOutputFile(index, AArgs[i + 1], &options)) {
      std::fprintf(stderr, "%s: %s\n", AArgs[i].c_str(), converter.LastErrMsg().c_str());
      return 2;
    }
  }
  converter.Start(threads);
  while (!done) {
    // The wait is limited to 200 ms, so done is tested again even when nothing is queued.
    platform::WaitForMainThreadQueue(std::chrono::milliseconds(200));
    platform::ServeMainThreadQueue();
  }
  return failed ? 1 : 0;
}

int RunGenerateChild(const std::vector<std::string>& AArgs) {
  if (AArgs.size() != 2) {
    std::fprintf(stderr, "usage: --generate <path> <seconds>\n");
    return 2;
  }
  if (!LibraryLoader().Load(ConverterLibraries)) {
    std::fprintf(stderr, "%s\n", LibraryLoader().LastErrMsg().c_str());
    return 2;
  }
  std::string error;
  if (!MakeSourceClip(AArgs[0], std::atof(AArgs[1].c_str()), error)) {
    std::fprintf(stderr, "cannot generate %s: %s\n", AArgs[0].c_str(), error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace bench
