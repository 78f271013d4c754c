// A worker thread with a virtual Execute, in the manner of the GUI library's thread class.
//
// The owner creates the object, calls Start, and either waits for it (WaitFor) or lets the destructor
// wait. Terminate only raises a flag that Execute polls. The object must outlive the running thread.
// The base destructor waits for Execute to return, but by then the derived part is already destroyed:
// a derived class whose Execute uses its own members calls WaitFor in its own destructor.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <string>
#include <thread>

namespace platform {

// Scheduling niceness of a thread. Nothing runs above normal priority.
enum class ThreadPriority { Idle, Lowest, Lower, Normal, Higher, Highest, TimeCritical };

// Applies APriority to the system thread ASystemThreadId (best effort; failures are ignored).
void SetSystemThreadPriority(std::uint32_t ASystemThreadId, ThreadPriority APriority);

class Thread {
public:
  Thread();
  virtual ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts Execute on a new thread. Calling it twice does nothing.
  void Start();
  // Blocks until Execute returned (returns at once when never started). Not from the thread itself.
  void WaitFor();

  // Asks Execute to stop; Execute polls Terminated.
  void Terminate() { FTerminated = true; }
  bool Terminated() const { return FTerminated; }
  bool Started() const { return FStarted; }
  bool Finished() const { return FFinished; }

  // System id of the running thread; 0 before it started.
  std::uint32_t ThreadId() const { return FThreadId; }
  // Priority to apply when the thread starts, or at once when it runs.
  void SetPriority(ThreadPriority APriority);
  ThreadPriority Priority() const { return FPriority; }

  // The exception that escaped Execute, if any (read after WaitFor).
  std::exception_ptr FatalException() const { return FFatalException; }

protected:
  // Runs on the new thread.
  virtual void Execute() = 0;

private:
  void Run();

  std::thread FThread;
  std::atomic<bool> FStarted{false};
  std::atomic<bool> FTerminated{false};
  std::atomic<bool> FFinished{false};
  std::atomic<std::uint32_t> FThreadId{0};
  std::atomic<ThreadPriority> FPriority{ThreadPriority::Normal};
  std::exception_ptr FFatalException;  // written by the thread before FFinished is set
};

}  // namespace platform
