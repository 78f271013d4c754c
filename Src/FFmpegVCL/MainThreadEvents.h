// Events of worker threads on their way to the main thread, delivered in the order they were posted.
//
// A worker posts a call and goes on at once (it never waits for the main thread, so the main thread may
// wait for the worker meanwhile without a deadlock). The main thread runs the waiting calls when it
// serves its queue (platform/MainThread.h) or when its owner flushes them. While the main thread holds
// the queue, calls wait; Release runs them. Close drops what waits and every later post, so no call
// runs after the owner is gone.
//
// Threads: Post, Discard and Close from any thread; Flush, Hold and Release on the main thread only (from
// another thread they do nothing). FLock guards FCalls and FClosed; FHold is touched by the main thread
// only. Calls run without any lock held, so a call may post, flush, hold or close again.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class TMainThreadEvents : public std::enable_shared_from_this<TMainThreadEvents> {
public:
  using TCall = std::function<void()>;

  // Appends ACall. From a thread other than the main thread a main-thread call is queued that runs the
  // waiting calls; on the main thread the owner runs them with Flush at a point where it holds no lock.
  void Post(TCall ACall);
  // Runs every waiting call, oldest first, unless the queue is held or closed. When calls throw, the
  // others still run and the first exception is raised at the end.
  void Flush();
  // While held, nothing runs; Release (as often as Hold was called) runs what waits.
  void Hold();
  void Release();
  // Drops the waiting calls.
  void Discard();
  // Drops the waiting calls and every later post.
  void Close();
  // Calls waiting (tests).
  std::size_t Waiting() const;

private:
  mutable std::mutex FLock;  // guards FCalls, FClosed
  std::deque<TCall> FCalls;
  bool FClosed = false;
  int FHold = 0;  // main thread only
};
