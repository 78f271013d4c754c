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

// The times of the pictures' packets in decoding order, where the input stamps only some of them: an
// MPEG program stream stamps the picture that begins a PES packet (several small pictures share one),
// and FFmpeg's parser gives H.264 with B-frames no time in between. A packet without a time stamp is
// decoded one picture after the one read before it. Read thread.
class TPictureStamps {
public:
  TPictureStamps(AVFormatContext* AInput, const AVStream* AStream);
  // The time (AV_TIME_BASE units; AV_NOPTS_VALUE none known) of APkt, the stream's next packet in
  // decoding order: its own (pts, else dts); for a key frame without one, the presentation time counted
  // on from the last packet stamped, its decoding time plus the decoder's delay in pictures.
  std::int64_t Note(const AVPacket* APkt);
  // Writes the times counted for the packet last noted into APkt (that packet) where it has none: a key
  // frame a seek lands on tells the decoder, and so the pictures after it, where they are.
  void Stamp(AVPacket* APkt) const;

private:
  const AVStream* FStream;
  std::int64_t FPicture;               // one picture's length at the stream's rate, stream time base; 0 unknown
  std::int64_t FDts = AV_NOPTS_VALUE;  // decoding time of the last packet noted, stream time base
  std::int64_t FPts = AV_NOPTS_VALUE;  // presentation time counted for it (a key frame's), stream time base
};

// Time of a packet's time stamp (pts, else dts) in AV_TIME_BASE units; AV_NOPTS_VALUE when it has none.
std::int64_t PacketTime(const AVStream* AStream, const AVPacket* APkt, bool APreferPts);

// Seconds of a packet's decoding time (APreferPts: its presentation time), else its other time stamp,
// on the input's time line; NaN without either.
double PacketSeconds(const TVideoState* is, const AVPacket* APkt, bool APreferPts = false);
