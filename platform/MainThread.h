// The main-thread call queue: how worker threads get work done on the main (user-interface) thread.
//
// Worker threads hand calls to the main thread in two ways, both served in the order they were queued:
//  - CallInMainThread blocks the caller until the main thread ran the call (an exception thrown by the
//    call is re-thrown in the caller);
//  - QueueInMainThread returns at once; the call runs later on the main thread.
// The main thread serves the queue in ServeMainThreadQueue and PumpMessages. A GUI event loop installs a
// wake hook so that it learns of queued calls, and a pump hook so that PumpMessages also serves its events.
//
// Waits of the main thread: while the main thread waits for another thread (PumpMessages is called from
// such waits only; LockServingMainThread is one while the lock is taken) it serves the calls that threads may be waiting
// for and the GUI's own events (painting), but nothing that would start another operation inside the one
// that waits: the GUI leaves the user's input queued (the pump hook's contract), and calls queued with
// QueueInMainThreadOutsideWaits wait until no wait runs.
//
// The main thread is the thread that ran static initialisation (the process's first thread); tests that
// serve the queue from another thread can claim it with MarkMainThread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/Sync.h"

namespace platform {

using MainThreadCall = std::function<void()>;

// True when the calling thread is the main thread.
bool IsMainThread();

// Makes the calling thread the main thread (tests and program start).
void MarkMainThread();

// Runs ACall on the main thread and returns after it ran. On the main thread it runs at once.
// Any thread. The caller must not hold a lock that the main thread may wait for meanwhile.
void CallInMainThread(const MainThreadCall& ACall);

// Queues ACall for the main thread and returns at once. On the main thread it is queued as well, so
// calls keep their order. Any thread.
void QueueInMainThread(MainThreadCall ACall);

// Queues ACall for the main thread like QueueInMainThread, to run only while the main thread is not
// inside a wait (InMainThreadWait): a call that starts an operation of its own (a close) runs after the
// wait has returned, in the order of the queue. Any thread.
void QueueInMainThreadOutsideWaits(MainThreadCall ACall);

// True on the main thread while it waits for another thread and serves the queue (inside PumpMessages
// or LockServingMainThread, including what they run). False elsewhere.
bool InMainThreadWait();

// Runs every call queued so far (and those queued while serving) that may run now: inside a wait, the
// calls queued outside waits stay queued. Main thread only; returns true when at least one call ran.
// Calls from other threads are ignored (false).
bool ServeMainThreadQueue();

// Main thread, when it will never return from the calls it is running now (the process ends from
// inside one of them, as at the display's loss): every thread waiting in CallInMainThread for one of
// them goes on as though its call had run (what the call did up to there stays done). Calls queued
// later are served as usual. Elsewhere it does nothing.
void AbandonMainThreadCallsUnderWay();

// Main thread: waits until a call that may run now is queued or ATimeout passed; true when one is waiting.
bool WaitForMainThreadQueue(std::chrono::milliseconds ATimeout);

// Number of calls waiting (diagnostics and tests).
std::size_t PendingMainThreadCalls();

// Hook called from the queuing thread each time a call is queued (the GUI posts itself a wake-up).
void SetMainThreadWakeHook(std::function<void()> AHook);

// Hook through which PumpMessages lets the GUI process its pending events (main thread). The hook
// processes the GUI's own events (painting, geometry, timers) but leaves the user's input (keys, clicks,
// close requests) queued for the event loop, so that no command runs inside the wait.
void SetEventPumpHook(std::function<void()> AHook);

// Main thread, from inside a wait for another thread: serves queued calls and the GUI's pending events
// (through the pump hook) until none is left; the user's input and the calls queued outside waits stay
// queued until the wait has returned. Elsewhere it does nothing.
void PumpMessages();

// Enters ALock. On the main thread it never blocks on the lock: until the lock is free it serves the
// main-thread queue, so that a worker holding the lock while it waits for the main thread can finish.
// On other threads it simply locks. Main thread use only for locks whose holders may wait for it.
void LockServingMainThread(CriticalSection& ALock);

// Holds a lock entered with LockServingMainThread for its lifetime. Any thread.
class ServingLockGuard {
public:
  explicit ServingLockGuard(CriticalSection& ALock) : FLock(ALock) { LockServingMainThread(FLock); }
  ~ServingLockGuard() { FLock.unlock(); }
  ServingLockGuard(const ServingLockGuard&) = delete;
  ServingLockGuard& operator=(const ServingLockGuard&) = delete;

private:
  CriticalSection& FLock;
};

// The system's id of the calling thread (gettid).
std::uint32_t CurrentThreadId();

}  // namespace platform
