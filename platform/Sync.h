// Locks and events shared by the engine, the player and the windows.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {

// A critical section: re-entrant, so a thread that holds it may enter it again.
using CriticalSection = std::recursive_mutex;
using CriticalSectionGuard = std::lock_guard<std::recursive_mutex>;

// A manual-reset event: once set it stays set, releasing every waiter, until Reset.
// All methods may be called from any thread.
class ManualResetEvent {
public:
  explicit ManualResetEvent(bool AInitiallySet = false) : FSet(AInitiallySet) {}
  ManualResetEvent(const ManualResetEvent&) = delete;
  ManualResetEvent& operator=(const ManualResetEvent&) = delete;

  void Set();
  void Reset();
  bool IsSet() const;
  // Blocks until the event is set.
  void Wait();
  // Blocks until the event is set or the timeout passed; true when the event is set.
  bool WaitFor(std::chrono::milliseconds ATimeout);

private:
  mutable std::mutex FMutex;           // guards FSet
  std::condition_variable FCondition;  // signalled when FSet becomes true
  bool FSet;
};

}  // namespace platform
