#include "platform/ResourceLimits.h"

#include <sys/resource.h>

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

}  // namespace platform
