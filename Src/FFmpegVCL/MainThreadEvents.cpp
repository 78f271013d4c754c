/*
 * Carries calls from the posting threads to the main thread one at a time: Post appends under
 * FLock, and Flush takes the front call out, lets the lock go and only then runs it. Flush looks
 * at FHold and FClosed again before each call, so a call that holds or closes the queue also stops
 * the loop that is running it.
 */
#include "Src/FFmpegVCL/MainThreadEvents.h"

#include <exception>

#include "platform/MainThread.h"

void TMainThreadEvents::Post(TCall ACall) {
  {
    std::lock_guard<std::mutex> lock(FLock);
    if (FClosed) return;
    FCalls.push_back(std::move(ACall));
  }
  if (platform::IsMainThread()) return;
  // The queued closure holds only a weak pointer: if the queue is destroyed before the main thread
  // gets to it, the lock fails and nothing is touched.
  std::weak_ptr<TMainThreadEvents> self = weak_from_this();
  platform::QueueInMainThread([self] {
    if (auto events = self.lock()) events->Flush();
  });
}

void TMainThreadEvents::Flush() {
  if (!platform::IsMainThread()) return;
  // A call that throws does not keep the later ones waiting: they run, then the first exception goes on.
  std::exception_ptr failure;
  while (FHold == 0) {
    TCall call;
    {
      std::lock_guard<std::mutex> lock(FLock);
      if (FClosed || FCalls.empty()) break;
      call = std::move(FCalls.front());
      FCalls.pop_front();
    }
    try {
      call();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

void TMainThreadEvents::Hold() {
  if (platform::IsMainThread()) ++FHold;
}

void TMainThreadEvents::Release() {
  if (!platform::IsMainThread() || FHold == 0) return;
  if (--FHold == 0) Flush();
}

void TMainThreadEvents::Discard() {
  std::lock_guard<std::mutex> lock(FLock);
  FCalls.clear();
}

void TMainThreadEvents::Close() {
  // Declared before the lock and so destroyed after it: whatever the dropped calls captured is
  // freed with FLock open, and a destructor that posts here cannot deadlock.
  std::deque<TCall> dropped;
  std::lock_guard<std::mutex> lock(FLock);
  FClosed = true;
  dropped.swap(FCalls);
}

std::size_t TMainThreadEvents::Waiting() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FCalls.size();
}
