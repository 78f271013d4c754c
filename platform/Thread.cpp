#include "platform/Thread.h"

#include <sched.h>
#include <sys/resource.h>

#include "platform/MainThread.h"

namespace platform {

void SetSystemThreadPriority(std::uint32_t ASystemThreadId, ThreadPriority APriority) {
  if (ASystemThreadId == 0) return;
  // Idle threads use SCHED_IDLE; the others keep the normal policy with a niceness of their own.
  sched_param param{};
  param.sched_priority = 0;
  if (APriority == ThreadPriority::Idle) {
    sched_setscheduler(static_cast<pid_t>(ASystemThreadId), SCHED_IDLE, &param);
    return;
  }
  sched_setscheduler(static_cast<pid_t>(ASystemThreadId), SCHED_OTHER, &param);
  int nice = 0;
  switch (APriority) {
    case ThreadPriority::Lowest: nice = 10; break;
    case ThreadPriority::Lower: nice = 5; break;
    default: nice = 0; break;  // never above normal
  }
  // Raising priority back to 0 may be refused to an unprivileged process; that is acceptable.
  setpriority(PRIO_PROCESS, static_cast<id_t>(ASystemThreadId), nice);
}

Thread::Thread() = default;

Thread::~Thread() {
  // The derived part is already gone here; owners must have waited before, but never leave a
  // joinable thread behind.
  if (FThread.joinable()) {
    if (FThread.get_id() == std::this_thread::get_id())
      FThread.detach();
    else
      FThread.join();
  }
}

void Thread::Start() {
  bool expected = false;
  if (!FStarted.compare_exchange_strong(expected, true)) return;
  FThread = std::thread([this] { Run(); });
}

void Thread::Run() {
  FThreadId = CurrentThreadId();
  if (FPriority != ThreadPriority::Normal) SetSystemThreadPriority(FThreadId, FPriority);
  try {
    Execute();
  } catch (...) {
    FFatalException = std::current_exception();
  }
  FFinished = true;
}

void Thread::WaitFor() {
  if (FThread.joinable() && FThread.get_id() != std::this_thread::get_id()) FThread.join();
}

void Thread::SetPriority(ThreadPriority APriority) {
  FPriority = APriority;
  if (FThreadId != 0 && !FFinished) SetSystemThreadPriority(FThreadId, APriority);
}

}  // namespace platform
