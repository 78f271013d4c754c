#include "platform/MainThread.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

namespace {

// One queued call. A blocking caller waits on Done; the exception of the call travels back in Error.
struct QueuedCall {
  MainThreadCall Call;
  bool Blocking = false;
  bool OutsideWaits = false;  // runs only while the main thread is in no wait
  bool Done = false;          // guarded by QueueMutex()
  std::exception_ptr Error;
};

struct CallQueue {
  std::mutex Mutex;                       // guards everything below
  std::condition_variable Changed;        // a call was queued or finished
  std::deque<std::shared_ptr<QueuedCall>> Calls;
  // The blocking calls the main thread is running, outermost first (a call may serve the queue again).
  std::vector<std::shared_ptr<QueuedCall>> UnderWay;
  std::function<void()> WakeHook;
  std::function<void()> PumpHook;
  std::thread::id MainId = std::this_thread::get_id();
  int WaitDepth = 0;  // how many waits of the main thread are under way (nested ones count each)
};

CallQueue& Queue() {
  // Constructed during static initialisation of this file at the latest, which runs on the first thread.
  static CallQueue queue;
  return queue;
}

// Make sure the queue (and with it the main thread's id) is set up before main() runs.
const bool kQueueReady = (Queue(), true);

void Wake() {
  std::function<void()> hook;
  {
    std::lock_guard<std::mutex> lock(Queue().Mutex);
    hook = Queue().WakeHook;
  }
  if (hook) hook();
}

// With Queue().Mutex held: whether AItem may run now.
bool MayRunLocked(const QueuedCall& AItem) { return !AItem.OutsideWaits || Queue().WaitDepth == 0; }

// Takes the first call that may run now out of the queue; nullptr when there is none.
std::shared_ptr<QueuedCall> TakeRunnableCall() {
  std::lock_guard<std::mutex> lock(Queue().Mutex);
  auto& calls = Queue().Calls;
  for (auto it = calls.begin(); it != calls.end(); ++it) {
    if (!MayRunLocked(**it)) continue;
    std::shared_ptr<QueuedCall> item = *it;
    calls.erase(it);
    return item;
  }
  return nullptr;
}

void Enqueue(std::shared_ptr<QueuedCall> AItem) {
  {
    std::lock_guard<std::mutex> lock(Queue().Mutex);
    Queue().Calls.push_back(std::move(AItem));
  }
  Queue().Changed.notify_all();
  Wake();
}

// With Queue().Mutex held: ends AItem's wait for its caller.
void FinishLocked(QueuedCall& AItem, std::exception_ptr AError) {
  AItem.Error = std::move(AError);  // the waiting caller takes it over
  AItem.Done = true;
}

// Keeps a blocking call on the list of calls under way while it runs on the main thread.
class UnderWayScope {
public:
  explicit UnderWayScope(std::shared_ptr<QueuedCall> AItem) : FItem(std::move(AItem)) {
    if (!FItem->Blocking) return;
    std::lock_guard<std::mutex> lock(Queue().Mutex);
    Queue().UnderWay.push_back(FItem);
  }
  ~UnderWayScope() {
    if (!FItem->Blocking) return;
    std::lock_guard<std::mutex> lock(Queue().Mutex);
    auto& underWay = Queue().UnderWay;
    if (!underWay.empty() && underWay.back() == FItem) underWay.pop_back();
  }
  UnderWayScope(const UnderWayScope&) = delete;
  UnderWayScope& operator=(const UnderWayScope&) = delete;

private:
  std::shared_ptr<QueuedCall> FItem;
};

// Marks a wait of the main thread for its lifetime. When the outermost wait ends with calls that had to
// wait for it, the GUI is woken once more, so that its event loop runs them after the wait returned.
class WaitScope {
public:
  WaitScope() {
    std::lock_guard<std::mutex> lock(Queue().Mutex);
    ++Queue().WaitDepth;
  }
  ~WaitScope() {
    bool deferred = false;
    {
      std::lock_guard<std::mutex> lock(Queue().Mutex);
      if (--Queue().WaitDepth == 0)
        for (const auto& item : Queue().Calls) deferred = deferred || item->OutsideWaits;
    }
    if (deferred) Wake();
  }
  WaitScope(const WaitScope&) = delete;
  WaitScope& operator=(const WaitScope&) = delete;
};

}  // namespace

bool IsMainThread() {
  std::lock_guard<std::mutex> lock(Queue().Mutex);
  return std::this_thread::get_id() == Queue().MainId;
}

void MarkMainThread() {
  std::lock_guard<std::mutex> lock(Queue().Mutex);
  Queue().MainId = std::this_thread::get_id();
}

void CallInMainThread(const MainThreadCall& ACall) {
  if (IsMainThread()) {
    ACall();
    return;
  }
  auto item = std::make_shared<QueuedCall>();
  item->Call = ACall;
  item->Blocking = true;
  Enqueue(item);
  std::unique_lock<std::mutex> lock(Queue().Mutex);
  Queue().Changed.wait(lock, [&] { return item->Done; });
  // The exception leaves the record: this thread alone owns it from here on.
  std::exception_ptr error = std::move(item->Error);
  lock.unlock();
  if (error) std::rethrow_exception(error);
}

void QueueInMainThread(MainThreadCall ACall) {
  auto item = std::make_shared<QueuedCall>();
  item->Call = std::move(ACall);
  Enqueue(std::move(item));
}

void QueueInMainThreadOutsideWaits(MainThreadCall ACall) {
  auto item = std::make_shared<QueuedCall>();
  item->Call = std::move(ACall);
  item->OutsideWaits = true;
  Enqueue(std::move(item));
}

bool InMainThreadWait() {
  std::lock_guard<std::mutex> lock(Queue().Mutex);
  return std::this_thread::get_id() == Queue().MainId && Queue().WaitDepth > 0;
}

bool ServeMainThreadQueue() {
  if (!IsMainThread()) return false;
  bool ranAny = false;
  for (;;) {
    std::shared_ptr<QueuedCall> item = TakeRunnableCall();
    if (!item) break;
    ranAny = true;
    std::exception_ptr error;
    {
      UnderWayScope underWay(item);
      try {
        item->Call();
      } catch (...) {
        error = std::current_exception();
      }
    }
    if (item->Blocking) {
      {
        std::lock_guard<std::mutex> lock(Queue().Mutex);
        FinishLocked(*item, std::move(error));
      }
      Queue().Changed.notify_all();
    }
    // An exception of a queued (non-blocking) call has no caller to go back to: it is dropped.
  }
  return ranAny;
}

void AbandonMainThreadCallsUnderWay() {
  if (!IsMainThread()) return;
  {
    std::lock_guard<std::mutex> lock(Queue().Mutex);
    // Those calls stay on the main thread's stack for good: their callers no longer wait for them.
    for (const auto& item : Queue().UnderWay) FinishLocked(*item, nullptr);
    Queue().UnderWay.clear();
  }
  Queue().Changed.notify_all();
}

bool WaitForMainThreadQueue(std::chrono::milliseconds ATimeout) {
  std::unique_lock<std::mutex> lock(Queue().Mutex);
  return Queue().Changed.wait_for(lock, ATimeout, [] {
    for (const auto& item : Queue().Calls)
      if (MayRunLocked(*item)) return true;
    return false;
  });
}

std::size_t PendingMainThreadCalls() {
  std::lock_guard<std::mutex> lock(Queue().Mutex);
  return Queue().Calls.size();
}

void SetMainThreadWakeHook(std::function<void()> AHook) {
  std::lock_guard<std::mutex> lock(Queue().Mutex);
  Queue().WakeHook = std::move(AHook);
}

void SetEventPumpHook(std::function<void()> AHook) {
  std::lock_guard<std::mutex> lock(Queue().Mutex);
  Queue().PumpHook = std::move(AHook);
}

void PumpMessages() {
  if (!IsMainThread()) return;
  WaitScope wait;
  std::function<void()> pump;
  {
    std::lock_guard<std::mutex> lock(Queue().Mutex);
    pump = Queue().PumpHook;
  }
  ServeMainThreadQueue();
  if (pump) pump();
  ServeMainThreadQueue();
}

void LockServingMainThread(CriticalSection& ALock) {
  if (!IsMainThread()) {
    ALock.lock();
    return;
  }
  if (ALock.try_lock()) return;
  WaitScope wait;
  while (!ALock.try_lock()) {
    if (!ServeMainThreadQueue()) WaitForMainThreadQueue(std::chrono::milliseconds(2));
  }
}

std::uint32_t CurrentThreadId() { return static_cast<std::uint32_t>(::syscall(SYS_gettid)); }

}  // namespace platform
