/*
 * Keeps a flag under a mutex and pairs it with a condition variable, so waiters sleep until Set
 * and recheck the flag under the lock.
 */
#include "platform/Sync.h"

namespace platform {

void ManualResetEvent::Set() {
  {
    std::lock_guard<std::mutex> lock(FMutex);
    FSet = true;
  }
  FCondition.notify_all();
}

void ManualResetEvent::Reset() {
  std::lock_guard<std::mutex> lock(FMutex);
  FSet = false;
}

bool ManualResetEvent::IsSet() const {
  std::lock_guard<std::mutex> lock(FMutex);
  return FSet;
}

void ManualResetEvent::Wait() {
  std::unique_lock<std::mutex> lock(FMutex);
  FCondition.wait(lock, [this] { return FSet; });
}

bool ManualResetEvent::WaitFor(std::chrono::milliseconds ATimeout) {
  std::unique_lock<std::mutex> lock(FMutex);
  // The flag is tested once more at the deadline, so a Set just before it still returns true.
  return FCondition.wait_for(lock, ATimeout, [this] { return FSet; });
}

}  // namespace platform
