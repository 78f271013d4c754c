#include "platform/TerminationSignals.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/Exception.h"
#include "platform/MainThread.h"

namespace platform {

namespace {

// What the handler reads and writes; all lock-free, so the handler may use them.
// The pipe end the handler writes into; -1 while no TTerminationRequests exists.
std::atomic<int> RequestPipe{-1};
// Requests received since the object was made.
std::atomic<int> Requests{0};
// CLOCK_MONOTONIC time of the first request in nanoseconds; 0 while there was none.
std::atomic<std::int64_t> FirstRequestAt{0};
// The forced end (TForcedEnd), in the handler's units.
std::atomic<int> ForcingRequest{4};
std::atomic<std::int64_t> ForcingAfterNs{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<std::int64_t>::is_always_lock_free);

// clock_gettime may be called from a signal handler.
std::int64_t MonotonicNs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Gives ASignal its default action and raises it again; it is blocked while its handler runs, so it is
// delivered, and ends the process, as the handler returns.
void EndWithDefaultAction(int ASignal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(ASignal, &action, nullptr);
  ::raise(ASignal);
}

extern "C" void OnTerminationSignal(int ASignal) {
  const int savedErrno = errno;
  const int request = Requests.fetch_add(1) + 1;
  const std::int64_t now = MonotonicNs();
  if (request == 1) {
    FirstRequestAt = now;
    const int pipe = RequestPipe.load();
    if (pipe >= 0) {
      const unsigned char code = static_cast<unsigned char>(ASignal);
      [[maybe_unused]] const ssize_t written = ::write(pipe, &code, 1);
    }
  } else {
    // A first request still being handled on another thread has not stamped its time yet: no time passed.
    const std::int64_t first = FirstRequestAt.load();
    const bool closingTooLong = first != 0 && now - first >= ForcingAfterNs.load();
    if (request >= ForcingRequest.load() || closingTooLong) EndWithDefaultAction(ASignal);
  }
  errno = savedErrno;
}

}  // namespace

TKeptTerminationHandling::TKeptTerminationHandling() {
  for (std::size_t i = 0; i < std::size(kTerminationSignals); ++i)
    FRecorded[i] = ::sigaction(kTerminationSignals[i], nullptr, &FSaved[i]) == 0;
}

TKeptTerminationHandling::~TKeptTerminationHandling() {
  for (std::size_t i = 0; i < std::size(kTerminationSignals); ++i)
    if (FRecorded[i]) ::sigaction(kTerminationSignals[i], &FSaved[i], nullptr);
}

TTerminationRequests::TTerminationRequests(std::function<void(int)> ARequested, TForcedEnd AForcedEnd)
    : FRequested(std::move(ARequested)) {
  if (RequestPipe.load() >= 0) throw Exception("Termination requests are taken already");
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) throw Exception(std::string("Cannot watch termination requests: ") + std::strerror(errno));
  FReadEnd = ends[0];
  FWriteEnd = ends[1];
  // A handler never waits: a full pipe (requests nobody read yet) drops the byte.
  ::fcntl(FWriteEnd, F_SETFL, ::fcntl(FWriteEnd, F_GETFL) | O_NONBLOCK);
  Requests = 0;
  FirstRequestAt = 0;
  ForcingRequest = AForcedEnd.Requests;
  ForcingAfterNs = std::chrono::duration_cast<std::chrono::nanoseconds>(AForcedEnd.After).count();
  RequestPipe = FWriteEnd;
  FWatcher = std::thread([this] { Watch(); });

  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  // One request at a time per thread: the handler is not interrupted by another termination signal.
  sigemptyset(&action.sa_mask);
  for (int signal : kTerminationSignals) sigaddset(&action.sa_mask, signal);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(kTerminationSignals); ++i)
    ::sigaction(kTerminationSignals[i], &action, &FSaved[i]);
}

TTerminationRequests::~TTerminationRequests() {
  // After a request the process is ending on it: the handler stays, so a request repeated during the
  // rest of the end is only counted (the forced end still applies) and does not end it by the signal.
  if (Requests.load() == 0)
    for (std::size_t i = 0; i < std::size(kTerminationSignals); ++i)
      ::sigaction(kTerminationSignals[i], &FSaved[i], nullptr);
  RequestPipe = -1;
  ::close(FWriteEnd);  // the watcher reads the end of the pipe and ends
  if (FWatcher.joinable()) FWatcher.join();
  ::close(FReadEnd);
}

bool TerminationRequested() { return RequestPipe.load() >= 0 && Requests.load() > 0; }

void TTerminationRequests::Watch() {
  for (;;) {
    unsigned char code = 0;
    const ssize_t got = ::read(FReadEnd, &code, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got != 1) return;
    const int signal = code;
    // The call holds its own copy: it may run after this object is gone.
    QueueInMainThread([requested = FRequested, signal] { requested(signal); });
  }
}

}  // namespace platform
