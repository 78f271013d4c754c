// A seek to a place at or past the pictures' end, in a file with sound: the read thread's landing of
// such a seek, and the packets it reads ahead for it. Every function here runs on the read thread.
//
// No picture lies at such a place: the pictures' last one stands for it, and the sound plays from it.
// So the decoder is given the pictures' last stretch, from their last key frame to their end (nothing
// before that key frame after it, which the decoder would show without its references), and the sound
// is sought on its own stream to the place, never read from the last key frame on (a short video
// muxed with a long song has an hour of sound between the two). Layouts served:
// - A demuxer that reads each stream from a place of its own (MP4, MOV): the sound sought alone brings
//   the pictures from their last key frame with it; the reading goes on from there.
// - A demuxer that reads every stream from one place and indexes the pictures' key frames (Matroska,
//   AVI, ASF): the stretch is read first, then the sound is sought alone again. The index tells the
//   key frame's time and its place in the file: where that lies after the place's sound (an encoder's
//   last pictures written at the file's end, after all the sound), it is reached by the demuxer's own
//   seek on the pictures' stream, which reads no more than the file's end after it; else through the
//   sound at the key frame's time, read up to the key frame. Where the stretch then reaches the
//   pictures' end, it is queued whole with their end, and no picture before the place is queued after
//   it (TPastPicturesLanding::PicturesWhole): the reading comes to the late pictures again at the
//   file's end. Where it falls short (pictures written late, beyond the place), the rest come with the
//   playback's own reading, in their order.
// - A file that does not tell its pictures' span (FLV): see LandSoundIfTheReadingEnds.
// Inputs searched by time stamp (transport and program streams) are landed as any seek is.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "Src/FFPlay/PlayerState.h"

// Bytes the read thread's queues hold at most together (its read-ahead).
constexpr int kMaxReadAhead = 15 * 1024 * 1024;

// Seconds: streams interleave this far at most (a muxer holds a stream back no longer than the no-sync
// threshold), so that a packet of another stream this far past the pictures' end (as the input tells
// it) shows that no picture is left to read. Pictures a muxer wrote later still (an encoder's last
// pictures written at the file's end) start the decoder again from their next key frame.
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

// How a seek past the pictures landed.
struct TPastPicturesLanding {
  int Result = -1;  // that of the seek the input stands at (< 0: none succeeded)
  // The read-ahead holds the pictures' last stretch whole, up to their end: their end is to be queued
  // after it, and no picture before the place after that.
  bool PicturesWhole = false;
};

// Seeks to a place ATarget (AV_TIME_BASE units) at or past the pictures' end, in a file with sound (see
// the top of this file). The packets to queue first are left in AKept. Where that cannot be done (a
// seek fails, the stretch holds more than the read-ahead), ASeekAgain's seek (on the pictures' stream)
// stands, and the sound before the place is left out as it is played.
TPastPicturesLanding LandPastThePictures(TVideoState* is, std::int64_t ATarget, TReadAhead& AKept,
                                        const std::function<int()>& ASeekAgain);

// Where the pictures' span is not told (FLV), a seek on the pictures' stream to a place past their end
// may land at the input's end (the demuxer searched on for a key frame after the place): when the
// reading from the landing meets the input's end before any sound, the place lies past the pictures.
// Their last stretch, from their last key frame up to the place, is then read into AKept (where no
// picture was read from the landing; ASeekAgain: the seek on the pictures' stream, should the index
// not tell that key frame), and the sound is sought at ATarget (AV_TIME_BASE units) on its own stream,
// so that it plays from the place. The packets read are kept in AKept, no more than the read-ahead
// holds. True when the place lies past the pictures and AKept holds their last stretch whole, to be
// queued with their end (as TPastPicturesLanding::PicturesWhole).
bool LandSoundIfTheReadingEnds(TVideoState* is, std::int64_t ATarget, TReadAhead& AKept,
                               const std::function<int()>& ASeekAgain);
