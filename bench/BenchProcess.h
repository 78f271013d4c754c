// Starting and timing the processes the benchmark compares: every conversion, ours and the peer's, runs
// in a child process started with an argument vector (posix_spawn, never a shell), so both sides are
// timed and their peak memory read the same way (wait4's resource usage of that child), and their bytes
// read (the kernel's count, taken after the child ended and before it is reaped).
//
// Threads: everything here runs on the calling thread; nothing keeps state between calls.
#pragma once

#include <string>
#include <vector>

namespace bench {

using ArgList = std::vector<std::string>;

struct ProcessResult {
  bool Ok = false;          // started, and exited with status 0
  double Seconds = 0;       // wall time from start to exit
  long MaxRssKiB = 0;       // peak resident set size of the child
  double CpuSeconds = 0;    // user + system time of the child (of all children for a batch)
  double BytesRead = 0;     // bytes the child read through system calls (rchar of /proc/<pid>/io; all children's for a batch)
  std::string Failure;      // why Ok is false
};

// Runs AArgs (AArgs[0] is the program path) with stdin and stdout on /dev/null, stderr inherited, and
// waits for it.
ProcessResult RunProcess(const ArgList& AArgs);

// Runs every job, at most AParallel at a time (a new one starts as soon as one exits). Seconds is the
// wall time of the whole batch, MaxRssKiB the largest peak of one child; Ok when every job succeeded.
ProcessResult RunBatch(const std::vector<ArgList>& AJobs, int AParallel);

// Path of this program (to start it again in its child mode).
std::string SelfPath();

}  // namespace bench
