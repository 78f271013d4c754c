// Where the reading of an input is on its time line, stream by stream: the stretches of the time line
// the packets belong to, told apart where the time stamps jump. One classifier of the gaps in a file's
// time stamps, for the player (which plays across a jump without waiting it out and plays a hole as
// silence) and the conversions (which close a jump beyond their threshold and keep a hole at its time),
// so that both take every gap for the same thing.
//
// A gap is a step of one stream's time stamps of a second or more. It is a jump only
// - where the time stamps go back (in any input), or
// - in an input whose time stamps may jump (its demuxer says so: AVFMT_TS_DISCONT, as MPEG-TS, MPEG-PS
//   and Ogg: recordings joined end to end, a recorder's restart), forward by more than the jump
//   threshold (the conversions' dts_delta_threshold, kJumpThreshold unless set), when no other stream
//   (the pictures beside the sound, the sound beside the pictures) was read on through it: every stream
//   jumps at one place of the file. A stream alone, with nothing read beside it to tell, jumps there
//   where it ran at a stream's pace before (sound alone; moving pictures alone), not where its steps
//   were that long before (pictures far apart: their gaps are their pace).
// Every other gap is a hole: the stream is missing there while the time goes on (a recording's
// drop-out, pictures far apart, sound that pauses). An input whose time stamps cannot jump (MP4, MOV,
// Matroska, FLAC, WAV...) has holes only.
//
// Each stretch has a number (a segment), counted up at every restart (a seek, the open) and every jump,
// so that a later stretch always has the larger number; the streams still to cross a jump another
// stream crossed first take that jump's stretch when they jump by about as much.
//
// One reader: the thread that reads the input (the player's read thread, the conversion's loop).
#pragma once

#include <limits>
#include <map>

struct AVFormatContext;
struct AVStream;

class TTimeLine {
public:
  // Seconds: a step forward of this much or less is never a jump (the conversions' default
  // dts_delta_threshold; the player takes it as it stands).
  static constexpr double kJumpThreshold = 10.0;

  // Whether the time stamps of AInput may jump forward (its demuxer has AVFMT_TS_DISCONT).
  static bool JumpsPossibleIn(const AVFormatContext* AInput);
  // Whether AStream's reading tells holes from jumps: sound, and video that is not a cover (an attached
  // picture). Its caller may know more (a track of one picture): it then leaves such a stream unwatched.
  static bool Tells(const AVStream* AStream);

  // AJumpsPossible: see JumpsPossibleIn; false: only time going back is a jump.
  TTimeLine() = default;
  explicit TTimeLine(bool AJumpsPossible, double AJumpThreshold = kJumpThreshold)
      : FJumpsPossible(AJumpsPossible), FJumpThreshold(AJumpThreshold) {}
  void SetJumpsPossible(bool AJumpsPossible) { FJumpsPossible = AJumpsPossible; }
  // Seconds a step forward must exceed to be a jump.
  void SetJumpThreshold(double ASeconds) { FJumpThreshold = ASeconds; }

  // A seek, or the open: every stream starts a new stretch, with nothing read yet. Its number.
  int Restart();
  // The input is read again from an earlier place for one stream (a new sound track): the streams stay
  // in their stretches, with nothing read yet.
  void Rewind();
  // Counts AStream as a stream that tells holes from jumps by being read through them (the sound, the
  // moving pictures); ASound: it is the sound. Before the packets; again after a stream switch (a
  // stream watched already stays as it is). Streams not watched stay in the stretch they started in.
  void Watch(int AStream, bool ASound);
  // AStream is read no more (a switch to another sound track).
  void Forget(int AStream);
  // The packet of stream AStream read at ATime seconds (its decoding time, as the file stamps it; NaN:
  // none), lasting up to AEnd seconds (NaN: not told): the number of the stretch it belongs to.
  int Note(int AStream, double ATime, double AEnd);
  // The number of AStream's stretch now (the last packet's); the current restart's before any packet.
  int SegmentOf(int AStream) const;
  // The largest number given so far.
  int Latest() const { return FLatest; }

private:
  struct TStream {
    double End = std::numeric_limits<double>::quiet_NaN();  // seconds: where its reading stands
    int Segment = 0;
    bool Evidence = false;  // its reading tells holes from jumps
    bool Sound = false;
    bool Paced = false;     // its last step was shorter than a gap: it runs at a stream's pace
  };
  // Whether a stream other than AStream, in the same stretch, was read on into the gap from AFrom to ATo.
  bool ReadOnBeside(int AStream, const TStream& AGapped, double AFrom, double ATo) const;
  bool HasSound() const;

  bool FJumpsPossible = true;
  double FJumpThreshold = kJumpThreshold;
  std::map<int, TStream> FStreams;
  int FLatest = 0;
  int FRestarted = 0;  // the segment of the last restart
  // The latest jump (seconds the time stamps moved; NaN none since the restart) and its stretch: the
  // streams still to cross it take that stretch when they jump by as much.
  double FJumpBy = std::numeric_limits<double>::quiet_NaN();
  int FJumpSegment = 0;
};
