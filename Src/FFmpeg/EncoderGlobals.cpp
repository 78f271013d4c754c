/*
 * Keeps opens and encoding calls of libxvid apart through one process-wide lock record; for other
 * encoders the guards do nothing. Constructors wait and register, destructors unregister and wake
 * the waiters. A thread must not create an open guard while it holds an encode guard, since it
 * would wait for itself.
 */
#include "Src/FFmpeg/EncoderGlobals.h"

#include <condition_variable>
#include <cstring>
#include <mutex>

namespace {

// A writer-first shared lock: encoding calls share it, an open takes it alone.
struct TTablesLock {
  std::mutex Lock;
  std::condition_variable Changed;
  int Encoding = 0;        // encoding calls inside (Lock)
  int OpensWaiting = 0;    // opens waiting or running (Lock)
  bool Opening = false;    // an open runs (Lock)
};

TTablesLock& TablesLock() {
  static TTablesLock lock;
  return lock;
}

}  // namespace

namespace encoder_globals {

bool SharesGlobalTables(const AVCodec* AEncoder) {
  return AEncoder != nullptr && AEncoder->name != nullptr && std::strcmp(AEncoder->name, "libxvid") == 0;
}

TOpenGuard::TOpenGuard(const AVCodec* AEncoder) : FActive(SharesGlobalTables(AEncoder)) {
  if (!FActive) return;
  TTablesLock& t = TablesLock();
  std::unique_lock<std::mutex> lock(t.Lock);
  // Counted before the wait, so new encoding calls stay out and Encoding can fall to 0.
  ++t.OpensWaiting;
  t.Changed.wait(lock, [&] { return !t.Opening && t.Encoding == 0; });
  t.Opening = true;
}

TOpenGuard::~TOpenGuard() {
  if (!FActive) return;
  TTablesLock& t = TablesLock();
  {
    std::lock_guard<std::mutex> lock(t.Lock);
    t.Opening = false;
    // Lowered only now, so encoding calls need to test this count alone; with two opens queued it
    // goes from 2 to 1 and they keep waiting.
    --t.OpensWaiting;
  }
  t.Changed.notify_all();
}

TEncodeGuard::TEncodeGuard(const AVCodec* AEncoder) : FActive(SharesGlobalTables(AEncoder)) {
  if (!FActive) return;
  TTablesLock& t = TablesLock();
  std::unique_lock<std::mutex> lock(t.Lock);
  t.Changed.wait(lock, [&] { return t.OpensWaiting == 0; });
  ++t.Encoding;
}

TEncodeGuard::~TEncodeGuard() {
  if (!FActive) return;
  TTablesLock& t = TablesLock();
  bool last = false;
  {
    std::lock_guard<std::mutex> lock(t.Lock);
    last = --t.Encoding == 0;
  }
  if (last) t.Changed.notify_all();
}

}  // namespace encoder_globals
