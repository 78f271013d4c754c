// The length of an input: what its header tells, and what the reading of its packets bears out. One
// owner per input, read once when the input is opened, for the conversions (their gaps) and the player
// (its length at open) alike.
//
// The header's length is no evidence against the stamps: live recorders and cutters leave it stale (an
// FLV's metadata written when the recording began, a Matroska Duration never brought up to date), and
// the demuxers of inputs without one compute it from the very stamps in doubt (the first and the last
// of an MPEG-TS, which a clock stepping back or restarting at each join makes any span at all). What the
// input holds is told by its packets' own lengths instead: the longest stream's packets read so far,
// carried over the bytes not yet read in proportion where the input's size is known. A gap in the time
// stamps longer than that the input cannot hold (GapFits): its stamps are not believed.
//
// One thread: the one that reads the input (the player's read thread, the conversion's thread, whose
// output of the packets asks GapFits between the reads).
#pragma once

#include <cstdint>
#include <limits>
#include <map>

struct AVFormatContext;
struct AVPacket;
struct AVStream;

class TInputLength {
public:
  // Nothing told, nothing read: every gap fits up to kLongestGap.
  TInputLength() = default;
  // Reads what AInput's header tells (after its stream info was found) and its size.
  explicit TInputLength(const AVFormatContext* AInput);

  // Seconds: a gap no input holds, whatever it tells (the conversions' dts_error_threshold: 30 hours).
  static constexpr double kLongestGap = 30.0 * 3600.0;

  // Seconds: the end of the input's time stamps as its header tells it (its start and duration, or a
  // stream's where that lies further); NaN: it tells none. Start: its first time stamp (0 unknown).
  double ToldEnd() const { return FToldEnd; }
  double Start() const { return FStart; }
  // Microseconds: the header's duration as the demuxer gives it (AVFormatContext::duration); -1 none.
  std::int64_t ToldDuration() const { return FToldDuration; }
  // Whether the opening judged the input's stamps damaged and took its length from what its packets
  // hold (BoundLengthComputedFromStamps): a length estimated so in an input whose stamps may jump.
  bool StampsDamaged() const { return FStampsDamaged; }
  // Sets the header's end (tests of the time line; NaN: none).
  void SetToldEnd(double ASeconds) { FToldEnd = ASeconds; }

  // APacket of AStream was read: its own duration counts for its stream (sound and moving pictures). A
  // reading that seeks back counts what it reads again: Holds is then more than the input holds.
  void NotePacket(const AVStream* AStream, const AVPacket* APacket);
  // Seconds the input holds by its packets' own lengths: the longest stream's packets read so far,
  // carried over the rest of the input in proportion to the bytes read (its size known); 0 before a
  // packet with a duration was read.
  double Holds() const;
  // Whether a gap of AGap seconds in the stamps fits into what the input holds (Holds), or into the
  // length its header stores (a length the demuxer read, not one it computed from the stamps in doubt:
  // pictures of a silent slideshow or screen recording lie minutes apart while each packet lasts a
  // frame); before any packet told a duration, the header's length, else kLongestGap.
  bool GapFits(double AGap) const;

private:
  double FToldEnd = std::numeric_limits<double>::quiet_NaN();
  double FStart = 0;
  std::int64_t FToldDuration = -1;
  bool FStampsDamaged = false;
  bool FStored = false;         // the header's length was stored in the input, not computed from its stamps
  std::int64_t FSize = -1;      // bytes of the input; -1 unknown (a pipe, a stream)
  std::int64_t FBytesRead = 0;  // the furthest end of a packet read, in bytes
  std::map<int, double> FRead;  // seconds of each stream's packets read, by their own durations
};

// Bytes of an input's first packets that BoundLengthComputedFromStamps reads at most.
inline constexpr std::int64_t kLengthCheckBytes = 4 * 1024 * 1024;
// Bits a second below which a length the demuxer computed from the stamps is looked at: a film or a
// song of that length could not fit into the input's size.
inline constexpr double kLengthCheckBitRate = 16000;

// Where the demuxer computed AInput's length from its first and last stamps (a transport or program
// stream, which stores none) and that length would leave its size under kLengthCheckBitRate, reads its
// first packets (kLengthCheckBytes at most) through a time line of their own and judges the length by
// them: where the stamps are damaged (a stream stamped far from the others, hours apart or across the
// clock's wrap; stamps that step back) and the input's sound, carried over its size, lasts far less
// than the stamps' span, AInput's duration becomes what the sound holds and its streams' durations
// unknown (AVFMT_DURATION_FROM_BITRATE, an estimate). Recordings joined with their clocks going on keep
// the span (the player plays the time between them), as does an input without sound (the pictures of a
// silent slideshow last far less than the gaps between their stamps) or one that cannot be read again.
// The input reads on from its first packet afterwards. 0, or a negative FFmpeg error code where it
// could not go back to its first packet.
// Thread: the opening's (any); the input's interrupt callback cuts the reading off (nothing changed).
int BoundLengthComputedFromStamps(AVFormatContext* AInput);
