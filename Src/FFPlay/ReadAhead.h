// Packets the read thread reads ahead of the queues (a seek's search for its key frame), and the times
// of packets on the input's time line. Read thread.
#pragma once

#include <cstdint>
#include <vector>

#include "Src/FFPlay/PlayerState.h"

// Bytes the read thread's queues hold at most together (its read-ahead).
constexpr int kMaxReadAhead = 15 * 1024 * 1024;

// Seconds: streams interleave this far at most (a muxer holds a stream back no longer than the no-sync
// threshold), so that a packet of another stream this far past the pictures' end (as the input tells
// it) shows that no picture is left to read.
constexpr double kInterleaveSlack = kNoSyncThreshold;

// Packets read ahead by a seek, owned here until they are queued.
class TReadAhead {
public:
  TReadAhead() = default;
  TReadAhead(const TReadAhead&) = delete;
  TReadAhead& operator=(const TReadAhead&) = delete;
  ~TReadAhead() { Clear(); }
  void Clear();
  // Takes over the data of APkt (left blank); false when out of memory.
  bool Take(AVPacket* APkt);
  const std::vector<AVPacket*>& Packets() const { return FPackets; }

private:
  std::vector<AVPacket*> FPackets;
};

// Time of a packet's time stamp (pts, else dts) in AV_TIME_BASE units; AV_NOPTS_VALUE when it has none.
std::int64_t PacketTime(const AVStream* AStream, const AVPacket* APkt, bool APreferPts);

// Seconds of a packet's decoding time (APreferPts: its presentation time), else its other time stamp,
// on the input's time line; NaN without either.
double PacketSeconds(const TVideoState* is, const AVPacket* APkt, bool APreferPts = false);
