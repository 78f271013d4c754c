/*
 * Starts child processes, waits for them and gathers their time, peak memory and bytes read.
 * RunBatch alternates between Spawn, to fill the free slots, and Wait, to empty one; RunProcess is
 * a batch of one. Each child's figures are taken separately and then merged: processor time and
 * bytes add up, memory keeps the maximum. A failed job stops new starts, but children already
 * running are still waited for.
 */
#include "bench/BenchProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

// Passed to posix_spawn so that a child gets this process's environment.
extern char** environ;

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

// Starts AArgs; -1 with AFailure set when it cannot be started.
pid_t Spawn(const ArgList& AArgs, std::string& AFailure) {
  // The pointers borrow the strings' buffers, so AArgs must stay unchanged until posix_spawn
  // returns; a null pointer ends the list.
  std::vector<char*> argv;
  for (const std::string& arg : AArgs) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself, so errno is not consulted.
  if (rc != 0) {
    AFailure = AArgs[0] + ": " + std::strerror(rc);
    return -1;
  }
  return pid;
}

// The bytes the ended, not yet reaped child APid read; 0 when the kernel does not tell.
double BytesReadBy(pid_t APid) {
  std::ifstream io("/proc/" + std::to_string(APid) + "/io");
  std::string key;
  double value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return 0;
}

// Waits for APid (-1: any child); fills the status check, peak memory and bytes read. Returns the pid
// that ended.
pid_t Wait(pid_t APid, ProcessResult& AResult, const std::string& AName) {
  siginfo_t ended{};
  int rc;
  do {
    // WNOWAIT leaves the ended child unreaped, which keeps its /proc entry there for BytesReadBy.
    rc = waitid(APid < 0 ? P_ALL : P_PID, static_cast<id_t>(APid < 0 ? 0 : APid), &ended, WEXITED | WNOWAIT);
  } while (rc < 0 && errno == EINTR);
  if (rc == 0) {
    // From here on APid names the child that ended, so wait4 reaps that same one even when the
    // caller passed -1.
    APid = ended.si_pid;
    AResult.BytesRead += BytesReadBy(APid);
  }
  int status = 0;
  struct rusage usage {};
  pid_t reaped;
  do {
    reaped = wait4(APid, &status, 0, &usage);
  } while (reaped < 0 && errno == EINTR);
  if (reaped < 0) {
    AResult.Ok = false;
    AResult.Failure = std::string("wait4: ") + std::strerror(errno);
    return reaped;
  }
  AResult.MaxRssKiB = std::max(AResult.MaxRssKiB, usage.ru_maxrss);
  auto seconds = [](const timeval& ATime) { return ATime.tv_sec + ATime.tv_usec / 1e6; };
  AResult.CpuSeconds += seconds(usage.ru_utime) + seconds(usage.ru_stime);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    AResult.Ok = false;
    if (AResult.Failure.empty())
      AResult.Failure = AName + (WIFEXITED(status) ? " exited with status " + std::to_string(WEXITSTATUS(status))
                                                   : std::string(" was killed by a signal"));
  }
  return reaped;
}

}  // namespace

ProcessResult RunProcess(const ArgList& AArgs) { return RunBatch({AArgs}, 1); }

ProcessResult RunBatch(const std::vector<ArgList>& AJobs, int AParallel) {
  ProcessResult result;
  result.Ok = true;
  std::map<pid_t, std::string> running;
  std::size_t next = 0;
  Clock::time_point start = Clock::now();
  while (next < AJobs.size() || !running.empty()) {
    while (result.Ok && next < AJobs.size() && static_cast<int>(running.size()) < AParallel) {
      pid_t pid = Spawn(AJobs[next], result.Failure);
      if (pid < 0) {
        result.Ok = false;
        break;
      }
      running.emplace(pid, AJobs[next][0]);
      ++next;
    }
    // Reached when a start failed and no child is left to wait for.
    if (running.empty()) break;
    ProcessResult one;
    one.Ok = true;
    pid_t ended = Wait(-1, one, "child");
    if (ended < 0) {
      result.Ok = false;
      result.Failure = one.Failure;
      break;
    }
    auto found = running.find(ended);
    std::string name = found != running.end() ? found->second : "child";
    if (found != running.end()) running.erase(found);
    result.MaxRssKiB = std::max(result.MaxRssKiB, one.MaxRssKiB);
    result.CpuSeconds += one.CpuSeconds;
    result.BytesRead += one.BytesRead;
    // The first failure is the one kept; a job /bin/x that exits with 3 gives "/bin/x: child
    // exited with status 3".
    if (!one.Ok && result.Ok) {
      result.Ok = false;
      result.Failure = name + ": " + one.Failure;
    }
  }
  result.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return result;
}

// The link names the running program whatever argv[0] or the working directory is; read_symlink
// throws when it cannot be read.
std::string SelfPath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

}  // namespace bench
