// Packet queues between the read thread and the decoders.
#include "Src/FFPlay/PlayerState.h"
#include "Src/FFmpegLoader/SdlApi.h"

namespace {
// Linked FIFO of packets whose links, counters and abort flag are guarded by one mutex. Put
// appends at the tail and signals the condition; Get takes from the head and can wait on that
// condition. Packet ownership moves from the caller into an entry and out again through Get, while
// Flush releases whatever is still queued. Init must come before Put or Get, which use the mutex
// unchecked.
constexpr int kEntryOverhead = 72;  // bookkeeping bytes counted per queued packet
}

int TPacketQueue::Size() {
  sdl::SDL_mutexP(mutex);
  int result = size;
  sdl::SDL_mutexV(mutex);
  return result;
}

int TPacketQueue::Count() {
  sdl::SDL_mutexP(mutex);
  int result = nb_packets;
  sdl::SDL_mutexV(mutex);
  return result;
}

bool TPacketQueue::Aborted() {
  // Without a mutex, before Init or after End, the queue counts as aborted.
  if (mutex == nullptr) return true;
  sdl::SDL_mutexP(mutex);
  bool result = abort_request != 0;
  sdl::SDL_mutexV(mutex);
  return result;
}

void PacketQueueInit(TPacketQueue& q) {
  q.first_pkt = q.last_pkt = nullptr;
  q.nb_packets = q.size = q.abort_request = 0;
  q.mutex = sdl::SDL_CreateMutex();
  q.cond = sdl::SDL_CreateCond();
}

void PacketQueueFlush(TPacketQueue& q) {
  if (q.mutex == nullptr) return;
  sdl::SDL_mutexP(q.mutex);
  for (TAVPacketList* entry = q.first_pkt; entry != nullptr;) {
    TAVPacketList* next = entry->next;
    ff::av_packet_unref(&entry->pkt);
    delete entry;
    entry = next;
  }
  // abort_request is left as it is, so flushing does not revive an aborted queue.
  q.first_pkt = q.last_pkt = nullptr;
  q.nb_packets = 0;
  q.size = 0;
  sdl::SDL_mutexV(q.mutex);
}

void PacketQueueEnd(TPacketQueue& q) {
  PacketQueueFlush(q);
  if (q.mutex != nullptr) sdl::SDL_DestroyMutex(q.mutex);
  if (q.cond != nullptr) sdl::SDL_DestroyCond(q.cond);
  q.mutex = nullptr;
  q.cond = nullptr;
}

// Returns -1 with nothing queued when allocation or referencing fails. The marker is recognised by
// its address, not its contents.
int PacketQueuePut(TPacketQueue& q, AVPacket* pkt, const AVPacket* flushpkt) {
  auto* entry = new (std::nothrow) TAVPacketList{};
  if (entry == nullptr) return -1;
  if (pkt != flushpkt) {
    // The queue keeps its own reference to the data; a packet without data stays blank.
    if (pkt->data != nullptr && ff::av_packet_make_refcounted(pkt) < 0) {
      delete entry;
      return -1;
    }
    entry->pkt = *pkt;
    // The caller's record no longer owns anything.
    pkt->buf = nullptr;
    pkt->side_data = nullptr;
    pkt->side_data_elems = 0;
    pkt->data = nullptr;
    pkt->size = 0;
  } else {
    entry->pkt = *flushpkt;  // owns nothing: its data is the component's constant
  }
  entry->next = nullptr;
  sdl::SDL_mutexP(q.mutex);
  if (q.last_pkt == nullptr)
    q.first_pkt = entry;
  else
    q.last_pkt->next = entry;
  q.last_pkt = entry;
  q.nb_packets++;
  // Uses the entry's size because the caller's was zeroed above: 1000 bytes add 1072, the flush
  // marker 72.
  q.size += entry->pkt.size + kEntryOverhead;
  sdl::SDL_CondSignal(q.cond);
  sdl::SDL_mutexV(q.mutex);
  return 0;
}

void PacketQueueAbort(TPacketQueue& q) {
  if (q.mutex == nullptr) return;
  sdl::SDL_mutexP(q.mutex);
  q.abort_request = 1;
  sdl::SDL_CondSignal(q.cond);
  sdl::SDL_mutexV(q.mutex);
}

int PacketQueueGet(TPacketQueue& q, AVPacket* pkt, bool block) {
  int result;
  sdl::SDL_mutexP(q.mutex);
  for (;;) {
    // Tested before the head, so an abort wins even while packets remain queued.
    if (q.abort_request) {
      result = -1;
      break;
    }
    TAVPacketList* entry = q.first_pkt;
    if (entry != nullptr) {
      q.first_pkt = entry->next;
      // Otherwise the next Put would link onto the deleted entry.
      if (q.first_pkt == nullptr) q.last_pkt = nullptr;
      q.nb_packets--;
      q.size -= entry->pkt.size + kEntryOverhead;
      *pkt = entry->pkt;
      delete entry;
      result = 1;
      break;
    }
    if (!block) {
      result = 0;
      break;
    }
    // Releases the mutex while waiting; the loop then rechecks abort and head.
    sdl::SDL_CondWait(q.cond, q.mutex);
  }
  sdl::SDL_mutexV(q.mutex);
  return result;
}
