// Where the reading is on the input's time line, stream by stream: the stretches of the time line the
// packets belong to, told apart where the time stamps jump.
//
// A gap in one stream's time stamps is a hole when the other stream (the pictures beside the sound, the
// sound beside the pictures) was read on through it: the stream is missing there while the playback
// goes on (a recording's drop-out, pictures far apart). It is a jump when every stream jumps at one
// place of the file: recordings joined end to end (MPEG-TS and MPEG-PS joins), a recorder's restart;
// the time stamps after it say nothing about how far the playback is from the place before it. Time
// stamps that go back are always a jump. A stream alone, with nothing read beside it to tell, jumps
// where its time stamps do (sound alone); pictures alone never do (their own gaps are their pace).
//
// Each stretch has a number (a segment), counted up at every seek and every jump, so that a later
// stretch always has the larger number: every packet queued carries the number of its stretch
// (PacketSegment), the sound's clock and each picture take it on, and the clock and a picture are
// compared by time only within one stretch (PlayerState.h: audio_clock_segment, TQueuedPicture).
// Read thread.
#pragma once

#include <cstdint>
#include <limits>
#include <map>

extern "C" {
#include <libavcodec/packet.h>
}

class TTimeLine {
public:
  // A seek, or the open: every stream starts a new stretch, with nothing read yet. Its number.
  int Restart();
  // The input is read again from an earlier place for one stream (a new sound track): the streams stay
  // in their stretches, with nothing read yet.
  void Rewind();
  // Counts AStream as a stream that tells holes from jumps by being read through them (the sound, the
  // moving pictures); ASound: it is the sound. Before the packets; again after a stream switch (a
  // stream watched already stays as it is).
  void Watch(int AStream, bool ASound);
  // AStream is read no more (a switch to another sound track).
  void Forget(int AStream);
  // The packet of stream AStream read at ATime seconds (its decoding time; NaN: none), lasting up to
  // AEnd seconds: the number of the stretch it belongs to.
  int Note(int AStream, double ATime, double AEnd);
  // The number of AStream's stretch now (the last packet's); the current seek's before any packet.
  int SegmentOf(int AStream) const;
  // The largest number given so far.
  int Latest() const { return FLatest; }

private:
  struct TStream {
    double End = std::numeric_limits<double>::quiet_NaN();  // seconds: where its reading stands
    int Segment = 0;
    bool Evidence = false;  // its reading tells holes from jumps
    bool Sound = false;
  };
  // Whether a stream other than AStream, in the same stretch, was read past AFrom into a gap.
  bool ReadOnBeside(int AStream, const TStream& AGapped, double AFrom) const;
  bool HasSound() const;

  std::map<int, TStream> FStreams;
  int FLatest = 0;
  int FRestarted = 0;  // the segment of the last restart
  // The latest jump (seconds the time stamps moved; NaN none since the restart) and its stretch: the
  // streams still to cross it take that stretch when they jump by as much.
  double FJumpBy = std::numeric_limits<double>::quiet_NaN();
  int FJumpSegment = 0;
};

// The stretch of the time line a queued packet belongs to (TTimeLine), as the read thread marked it;
// 0 for packets it did not mark (the flush packet): their stretch is not known.
inline int PacketSegment(const AVPacket* APkt) {
  return static_cast<int>(reinterpret_cast<std::intptr_t>(APkt->opaque));
}
inline void MarkPacketSegment(AVPacket* APkt, int ASegment) {
  APkt->opaque = reinterpret_cast<void*>(static_cast<std::intptr_t>(ASegment));
}
