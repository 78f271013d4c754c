/*
 * Forks children that spin on arithmetic and keeps their pids, so that Stop signals and reaps
 * exactly those.
 */
#include "bench/BenchBusyLoad.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace bench {

namespace {

// The child's whole life: spin until killed (or until the parent that forked it is gone).
[[noreturn]] void Spin(pid_t AParent) {
  // If the parent ended before the prctl call, no death signal would follow; a changed getppid()
  // reveals that.
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != AParent) _exit(0);
  volatile std::uint32_t state = 2463534242u;
  for (;;) state = state * 1664525u + 1013904223u;
}

}  // namespace

bool BusyLoad::Start(int ACount, std::string& AFailure) {
  const pid_t self = getpid();
  for (int i = 0; i < ACount; ++i) {
    const pid_t pid = fork();
    if (pid == 0) Spin(self);
    if (pid < 0) {
      AFailure = std::string("fork: ") + std::strerror(errno);
      Stop();
      return false;
    }
    FChildren.push_back(pid);
  }
  return true;
}

void BusyLoad::Stop() {
  for (pid_t pid : FChildren) kill(pid, SIGKILL);
  for (pid_t pid : FChildren) {
    // Repeated only when a signal interrupts the wait; otherwise a killed child could stay a
    // zombie.
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  FChildren.clear();
}

}  // namespace bench
