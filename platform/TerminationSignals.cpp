#include "platform/TerminationSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/Exception.h"
#include "platform/MainThread.h"

namespace platform {

namespace {

// The pipe end the handler writes into; -1 while no TTerminationRequests exists. Lock-free, so the
// handler may read it.
std::atomic<int> RequestPipe{-1};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnTerminationSignal(int ASignal) {
  const int savedErrno = errno;
  const int pipe = RequestPipe.load();
  if (pipe >= 0) {
    const unsigned char code = static_cast<unsigned char>(ASignal);
    [[maybe_unused]] const ssize_t written = ::write(pipe, &code, 1);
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

TTerminationRequests::TTerminationRequests(std::function<void(int)> ARequested) : FRequested(std::move(ARequested)) {
  if (RequestPipe.load() >= 0) throw Exception("Termination requests are taken already");
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) throw Exception(std::string("Cannot watch termination requests: ") + std::strerror(errno));
  FReadEnd = ends[0];
  FWriteEnd = ends[1];
  // A handler never waits: a full pipe (requests nobody read yet) drops the byte.
  ::fcntl(FWriteEnd, F_SETFL, ::fcntl(FWriteEnd, F_GETFL) | O_NONBLOCK);
  RequestPipe = FWriteEnd;
  FWatcher = std::thread([this] { Watch(); });

  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESETHAND: the next signal of the same kind has its default action again.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (std::size_t i = 0; i < std::size(kTerminationSignals); ++i)
    ::sigaction(kTerminationSignals[i], &action, &FSaved[i]);
}

TTerminationRequests::~TTerminationRequests() {
  for (std::size_t i = 0; i < std::size(kTerminationSignals); ++i)
    ::sigaction(kTerminationSignals[i], &FSaved[i], nullptr);
  RequestPipe = -1;
  ::close(FWriteEnd);  // the watcher reads the end of the pipe and ends
  if (FWatcher.joinable()) FWatcher.join();
  ::close(FReadEnd);
}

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
