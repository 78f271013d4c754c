// Busy processes beside a measurement: children that spin on one core each until they are killed, so
// that the machine is loaded as by other programs running at the same time.
//
// Each child is forked from the calling process and asks the kernel to kill it when its parent ends,
// so that none is left spinning after the benchmark is interrupted. Stop (and the destructor) kills the
// children by pid and reaps them. Fork only from a process without threads of its own (the benchmark's
// main process, which leaves the libraries to its children).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace bench {

class BusyLoad {
public:
  BusyLoad() = default;
  ~BusyLoad() { Stop(); }
  BusyLoad(const BusyLoad&) = delete;
  BusyLoad& operator=(const BusyLoad&) = delete;

  // Starts ACount spinning children; false with AFailure set when one cannot be forked (the ones that
  // did start are stopped again).
  bool Start(int ACount, std::string& AFailure);
  // Kills and reaps every child started; nothing happens when none runs.
  void Stop();
  int Running() const { return static_cast<int>(FChildren.size()); }

private:
  std::vector<pid_t> FChildren;
};

}  // namespace bench
