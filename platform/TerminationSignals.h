// The process's termination requests: SIGTERM (a logout, a system stop, `kill`), SIGINT (Ctrl+C in a
// terminal) and SIGHUP (the terminal the program was started from went away).
//
// Two roles:
//  - a component that starts a library which takes these signals over for itself (SDL installs handlers
//    that turn them into an event of its own) keeps the process's handling as it found it with
//    TKeptTerminationHandling around that start;
//  - the program turns them into a call on its main thread with TTerminationRequests, and closes there
//    as the user's close does.
#pragma once

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

namespace platform {

// The signals this unit deals with.
inline constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Records the handling of the termination signals when constructed and puts it back when destroyed,
// whatever happened in between. Any thread; it changes the whole process.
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

// When a repeated request ends the process at once instead of waiting for the close the first one
// started: the way out of a close that hangs.
struct TForcedEnd {
  // The request that forces the end, counting every termination signal (the fourth: three more after
  // the one that started the close).
  int Requests = 4;
  // Any further request forces the end once this much time has passed since the first one.
  std::chrono::milliseconds After{5000};
};

// While it exists, the first termination request runs ARequested(signal) on the main thread (queued
// through QueueInMainThread) instead of ending the process. Later requests do not cut the close short:
// they are counted, and only one that AForcedEnd names ends the process at once, with the default
// action of its signal.
//
// From the first request on, while the object exists, TerminationRequested() is true: the program is
// ending, and its GUI drops the user's input instead of serving it. It is true as soon as the signal
// handler ran, before the main thread learns of the request through its queue, so no input that the
// main thread takes after the request is served.
//
// At most one object per process. Create and destroy it on the main thread; the destructor ends its
// watching thread and puts the handling back as it found it, unless a request came: then the process is
// ending on that request, and the handler stays for the rest of the end (later requests are counted and
// only a forced end ends the process by its signal).
//
// Threads: the signal handler counts the request and, for the first one, writes one byte into a pipe;
// a watching thread of the object reads it and queues the call; ARequested runs on the main thread.
class TTerminationRequests {
public:
  explicit TTerminationRequests(std::function<void(int ASignal)> ARequested, TForcedEnd AForcedEnd = {});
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

// True once a termination request came while a TTerminationRequests exists (until it is destroyed).
// Any thread; a lock-free read.
bool TerminationRequested();

}  // namespace platform
