// The process's termination requests: SIGTERM (a logout, a system stop, `kill`) and SIGINT (Ctrl+C in
// a terminal).
//
// Two roles:
//  - a component that starts a library which takes these signals over for itself (SDL installs handlers
//    that turn them into an event of its own) keeps the process's handling as it found it with
//    TKeptTerminationHandling around that start;
//  - the program turns them into a call on its main thread with TTerminationRequests, and closes there
//    as the user's close does.
#pragma once

#include <csignal>
#include <functional>
#include <thread>

namespace platform {

// The signals this unit deals with.
inline constexpr int kTerminationSignals[] = {SIGTERM, SIGINT};

// Records the handling of SIGTERM and SIGINT when constructed and puts it back when destroyed, whatever
// happened in between. Any thread; it changes the whole process.
class TKeptTerminationHandling {
public:
  TKeptTerminationHandling();
  ~TKeptTerminationHandling();
  TKeptTerminationHandling(const TKeptTerminationHandling&) = delete;
  TKeptTerminationHandling& operator=(const TKeptTerminationHandling&) = delete;

private:
  struct sigaction FSaved[std::size(kTerminationSignals)];
  bool FRecorded[std::size(kTerminationSignals)] = {};
};

// While it exists, a SIGTERM or SIGINT runs ARequested(signal) on the main thread (queued through
// QueueInMainThread) instead of ending the process. The handler is good for one request per signal: a
// second one of the same signal, while the first is still being dealt with, gets the default action
// and ends the process at once (a way out of a close that hangs).
//
// At most one object per process. Create and destroy it on the main thread; the destructor puts the
// handling back as it found it and ends its watching thread.
//
// Threads: the signal handler only writes one byte into a pipe; a watching thread of the object reads
// it and queues the call; ARequested runs on the main thread.
class TTerminationRequests {
public:
  explicit TTerminationRequests(std::function<void(int ASignal)> ARequested);
  ~TTerminationRequests();
  TTerminationRequests(const TTerminationRequests&) = delete;
  TTerminationRequests& operator=(const TTerminationRequests&) = delete;

private:
  void Watch();  // the watching thread

  std::function<void(int)> FRequested;
  int FReadEnd = -1;
  int FWriteEnd = -1;
  struct sigaction FSaved[std::size(kTerminationSignals)];
  std::thread FWatcher;
};

}  // namespace platform
