#include "platform/ResourceLimits.h"

#include <dirent.h>
#include <sys/resource.h>

#include <cerrno>
#include <climits>
#include <fstream>

namespace platform {

namespace {

// The kernel's ceiling for one process's open files (fs.nr_open); 0 when it cannot be read.
rlim_t KernelOpenFileCeiling() {
  std::ifstream in("/proc/sys/fs/nr_open");
  unsigned long value = 0;
  return in >> value ? static_cast<rlim_t>(value) : 0;
}

}  // namespace

bool RaiseOpenFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  rlim_t wanted = limit.rlim_max;
  // An unlimited hard limit cannot be the soft one: the kernel's own ceiling is the most there is.
  if (wanted == RLIM_INFINITY) {
    const rlim_t ceiling = KernelOpenFileCeiling();
    if (ceiling == 0) return false;
    wanted = ceiling;
  }
  if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= wanted) return true;
  rlimit raised = limit;
  raised.rlim_cur = wanted;
  return setrlimit(RLIMIT_NOFILE, &raised) == 0;
}

long RemainingOpenFiles() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur > static_cast<rlim_t>(LONG_MAX))
    return LONG_MAX;
  DIR* folder = ::opendir("/proc/self/fd");
  if (!folder) return errno == EMFILE || errno == ENFILE ? 0 : LONG_MAX;
  long open = -1;  // the folder's own descriptor is listed too
  while (const dirent* entry = ::readdir(folder))
    if (entry->d_name[0] != '.') ++open;
  ::closedir(folder);
  const long remaining = static_cast<long>(limit.rlim_cur) - open;
  return remaining > 0 ? remaining : 0;
}

}  // namespace platform
