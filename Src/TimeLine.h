// Where the reading of an input is on its time line, stream by stream: the stretches of the time line
// the packets belong to, told apart where the time stamps jump, and the one continuous time line they
// make together. One classifier of the gaps in a file's time stamps, for the player (which plays across
// a jump without waiting it out and plays a hole as silence) and the conversions (which close a jump and
// keep a hole at its time), so that both take every gap for the same thing and place every packet at the
// same time.
//
// A gap is a step of one stream's decoding times of a second or more. It is a jump only in an input
// whose time stamps may jump (its demuxer says so: AVFMT_TS_DISCONT, as MPEG-TS, MPEG-PS and Ogg:
// recordings joined end to end, a recorder's restart):
// - where the decoding times go back, or
// - forward by more than the jump
//   threshold (the conversions' dts_delta_threshold, kJumpThreshold unless set), when no other stream
//   (the pictures beside the sound, the sound beside the pictures) was read on through it: every stream
//   jumps at one place of the file. A stream alone, with nothing read beside it to tell, jumps there
//   where it ran at a stream's pace before (sound alone; moving pictures alone), not where its steps
//   were that long before (pictures far apart: their gaps are their pace).
// A step forward that lands where the stream's reading stands by the clock of an earlier stretch (since
// the restart) is no hole either: the stamps return to the file's clock after a part of it stamped
// early or late (EarlierClockAt), and the stream takes that clock again.
// Every other gap is a hole: the stream is missing there while the time goes on (a recording's
// drop-out, pictures far apart, sound that pauses, a stream that ends seconds before the others). An
// input whose time stamps cannot jump (MP4, MOV, Matroska, FLAC, WAV...) has holes only. A packet that
// carries only a presentation time may lie before the packets read before it by the pictures'
// reordering: its step back is no jump.
//
// One shift for the whole input at each jump, as a recorder's restart moves every stream's clock at
// once, so that each stream keeps its offset to the others across the jump: the stream that crosses the
// jump first goes on at its own pace (its first packet after the jump is decoded where its decoding
// before the jump ended, as FFmpeg's command line closes a jump), and the others follow at their
// offsets to it. A stream of the recording before may run up to a gap's length past that place and
// overlap the next recording a little (a sound encoder's last frame, filled up, and its next priming).
// Where another stream was read further (the crossing stream's recording ended a second or more before
// the other's), the stretch is placed right after the end of everything read before it, by presentation
// times, so that no stream steps back and the shorter one leaves a hole at the join. The shifts make
// one continuous time line of the input since the last restart (a seek, the open): a packet's time on
// it is its time stamp less its stretch's shift (0 in the first stretch). The streams that cross a jump
// after the first one take its stretch when, measured on the continuous time line, their step is no
// jump of its own (it lies within the jump threshold, or another stream was read on through it).
//
// Each stretch has a number (a segment), counted up at every restart and every jump, so that a later
// stretch always has the larger number.
//
// Which streams tell holes from jumps (Watch): the sound and the moving pictures that are played or
// converted, one of each; every other stream (a second sound track, subtitles, a cover) follows the
// jumps they find and makes none.
//
// Stamps the input cannot hold (LeaveOutStampsItCannotHold): a decoding time after the packet's own
// presentation time; in an input whose time stamps cannot jump, a step of more than kErrorThreshold
// either way (a broken cluster, a tag's clock wrapped below 0), a step back of the watched sound by a
// second or more (sound has no reordering: a cluster stamped seconds early), a step back of the watched
// pictures' decoding time by a second or more while their clock is broken (their decoding time before was
// left out: a tag's clock wrapped below 0 comes back above it still seconds behind, and the packet's
// presentation time goes with it), or a step of a second or more to a stamp
// past the input's end as its header tells it that nothing bears out (BorneOut: a header's length may
// fall short of what the file holds, so the file itself must tell); in an input whose time stamps may jump, a stream whose first packet lies further
// than the jump threshold ahead of where the other streams are read, or further than the error
// threshold behind (its stamps lie apart from theirs for the whole file; a stream muxed late comes
// behind by what the muxer held back), takes a stretch of its own, placed beside them: its first packet
// shown where their first packets were. Where it was muxed tells nothing of its time: a muxer that
// orders the packets by their stamps writes such a stream wholly before or after the others (MPEG-PS),
// one that was given them in time writes it among them (MPEG-TS edited afterwards). A stamp left out is no step of
// its stream: the packet is placed by its stream's pace, as the decoders predict it.
//
// One reader: the thread that reads the input (the player's read thread, the conversion's loop).
#pragma once

#include <limits>
#include <map>
#include <vector>

#include "Src/InputLength.h"

struct AVFormatContext;
struct AVPacket;
struct AVStream;

class TTimeLine {
public:
  // Seconds: a step forward of this much or less is never a jump (the conversions' default
  // dts_delta_threshold; the player takes it as it stands).
  static constexpr double kJumpThreshold = 10.0;
  // Seconds: a step of a stream's time stamps by more than this, either way, is one the input cannot
  // hold where its time stamps cannot jump (the conversions' dts_error_threshold: 30 hours).
  static constexpr double kErrorThreshold = 30.0 * 3600.0;

  // Whether the time stamps of AInput may jump forward (its demuxer has AVFMT_TS_DISCONT).
  static bool JumpsPossibleIn(const AVFormatContext* AInput);
  // Whether AStream can tell holes from jumps by being read: sound, and video that is not a cover (an
  // attached picture). Its caller may know more (a track of one picture): it then watches no such stream.
  static bool Tells(const AVStream* AStream);

  // AJumpsPossible: see JumpsPossibleIn; false: only time going back is a jump.
  TTimeLine() = default;
  explicit TTimeLine(bool AJumpsPossible, double AJumpThreshold = kJumpThreshold)
      : FJumpsPossible(AJumpsPossible), FJumpThreshold(AJumpThreshold) {}
  void SetJumpsPossible(bool AJumpsPossible) { FJumpsPossible = AJumpsPossible; }
  // Seconds a step forward must exceed to be a jump.
  void SetJumpThreshold(double ASeconds) { FJumpThreshold = ASeconds; }
  // The input AInput, opened and its stream info found: whether its stamps may jump, and its length
  // (what its header tells; what its packets hold is noted as they are read). Once, before Restart.
  void Open(const AVFormatContext* AInput);
  // Seconds: the end of the input's time stamps as its header tells it (NaN: unknown), past which an
  // input whose time stamps cannot jump holds no stamp that nothing bears out (Open sets it).
  void SetInputEnd(double ASeconds) { FLength.SetToldEnd(ASeconds); }
  // The input's length: told by its header, held by the packets read (NotePacket counts them).
  const TInputLength& Length() const { return FLength; }
  // Whether a stamp of AStream at ATime seconds (as the file stamps it) is borne out by the reading
  // around it: another watched stream was read on past the middle of the stream's step to it, or, for a
  // stream read alone (no other watched stream read since the restart), the stream's own stamp before
  // it, left out, lay within a second of it.
  bool BorneOut(int AStream, double ATime) const;

  // A seek, or the open: one new stretch with no shift, every stream in it with nothing read yet, no
  // jump known. Its number.
  int Restart();
  // The streams that tell holes from jumps: ASound the sound, APictures the moving pictures (-1: none),
  // played or converted. Before the packets; again after a stream switch (a stream that stays watched
  // keeps its reading).
  void Watch(int ASound, int APictures);
  // AStream is read no more (a switch to another sound track).
  void Forget(int AStream);
  // AStream is read again from the place APlace (seconds on the continuous time line) on, the other
  // streams going on as they were (a new sound track read from the place the playback is at): it is put
  // into the stretch that holds the place, with nothing read, and takes the jumps found after it as the
  // reading meets them again.
  void Reread(int AStream, double APlace);

  // A packet's place on the time line.
  struct TPlace {
    int Segment = 0;    // its stretch
    double Shift = 0;   // seconds: its time on the continuous time line is its time stamp less this
    // Seconds the time stamps jumped by: set for the packet that found the jump and began its stretch
    // (its shift less the one before), else 0.
    double Jumped = 0;
    // Its decoding time, its presentation time, is one the input cannot hold: to be left out
    // (LeaveOutStampsItCannotHold).
    bool DropDecodeTime = false;
    bool DropPresentTime = false;
  };
  // The packet of stream AStream: its decoding time and presentation time in seconds, as the file stamps
  // them (NaN: none), lasting up to AEnd seconds (NaN: not told). Where it belongs.
  TPlace Note(int AStream, double ADecodeTime, double APresentTime, double AEnd);
  // Note for APacket of AStream (of the input), by its time stamps as the file has them.
  TPlace NotePacket(const AVStream* AStream, const AVPacket* APacket);
  // Moves APacket's times (of AStream) back by AShift seconds, its place's shift: onto the continuous
  // time line.
  static void MoveOntoTheLine(const AVStream* AStream, AVPacket* APacket, double AShift);
  // Unsets the time stamps of APacket that its place (NotePacket's) tells the input cannot hold.
  static void LeaveOutStampsItCannotHold(AVPacket* APacket, const TPlace& APlace);
  // The number of AStream's stretch now (the last packet's); the current restart's before any packet.
  int SegmentOf(int AStream) const;
  // The shift of the stretch ASegment (seconds; 0 for one not known).
  double ShiftOf(int ASegment) const;
  // The largest number given so far.
  int Latest() const { return FLatest; }

  // The stretches since the last restart, in the order they were met: where each begins on the
  // continuous time line (the first at -infinity) and its shift.
  struct TStretch {
    int Segment = 0;
    double From = -std::numeric_limits<double>::infinity();
    double Shift = 0;
    // Made for a stream whose stamps lie apart from the others' for the whole input (placed beside
    // them, NewStretchBeside), not by a jump of the recording: its shift is damage, no time that passed.
    bool Apart = false;
  };
  const std::vector<TStretch>& Stretches() const { return FStretches; }
  // The stretch of AStretches (a copy of Stretches, for a thread that keeps one) that holds the place
  // ATime on the continuous time line: the last that begins at or before it; nullptr where none does
  // (none known, or ATime NaN).
  static const TStretch* StretchOf(const std::vector<TStretch>& AStretches, double ATime);
  // The time stamp of the place ATime on the continuous time line, by the stretch that holds it
  // (AStretches: a copy of Stretches, for a thread that keeps one).
  static double StampOf(const std::vector<TStretch>& AStretches, double ATime);

private:
  struct TStream {
    // Continuous seconds: where its reading stands by the packets' decoding times, and by the
    // presentation times of packets that carry no decoding time (which may lie ahead of the decoding
    // times by the pictures' reordering).
    double End = std::numeric_limits<double>::quiet_NaN();
    double Presented = std::numeric_limits<double>::quiet_NaN();
    // The later of the two: how far the stream has been read.
    double Reach() const { return Presented > End || End != End ? Presented : End; }
    // Continuous seconds: the latest end of its packets by their presentation times (their time shown
    // plus their duration).
    double Shown = std::numeric_limits<double>::quiet_NaN();
    // Continuous seconds: the earliest its packets were shown since the restart (by their presentation
    // times, else their decoding times).
    double Began = std::numeric_limits<double>::quiet_NaN();
    // Continuous seconds: where the next packet is decoded, by the last decoding time told and the
    // durations of the packets since (those that carry only a presentation time, or none, count too).
    double Decoded = std::numeric_limits<double>::quiet_NaN();
    int Segment = 0;
    bool Evidence = false;  // its reading tells holes from jumps
    bool Sound = false;
    bool Paced = false;     // its last step was shorter than a gap: it runs at a stream's pace
    bool Placed = false;    // its place on the line is known: a packet was read, or it is read again
    // Seconds as stamped: its last stamp left out as past the input's end with nothing to bear it out
    // (NaN: none since), which its next stamps may bear out.
    double LeftPastTheEnd = std::numeric_limits<double>::quiet_NaN();
    // Its last decoding time was left out as one the input cannot hold: its clock is broken.
    bool DecodeTimeLeftOut = false;
  };
  TStream& StreamOf(int AStream);
  // Whether a watched stream other than AStream was read on into the gap from AFrom to ATo (continuous
  // seconds) past its middle: the gap is a hole.
  bool ReadOnBeside(int AStream, double AFrom, double ATo) const;
  // Whether a step of AStep seconds (continuous) of AStream, whose reading stood at AFrom, is a jump.
  bool IsJump(int AStream, const TStream& AGapped, double AFrom, double AStep) const;
  // The latest end of any watched stream's reading, by presentation times where the packets tell them
  // (continuous seconds; NaN none).
  double ReadingEnd() const;
  bool HasSound() const;
  // The stretch a jump out of ASegment leads to; 0 none.
  int JumpFrom(int ASegment) const;
  // Makes a new stretch after the latest, for AStream whose packet stamped ADecodeTime and APresentTime
  // (NaN: none) jumped, or came apart from the others as the stream's first.
  // AShift: the new stretch's shift where it is known (a return to an earlier clock), NaN: found so.
  int NewStretch(const TStream& AStream, double ADecodeTime, double APresentTime,
                 double AShift = std::numeric_limits<double>::quiet_NaN());
  // Makes a new stretch after the latest for AStream, whose first packet (stamped APresentTime, else
  // ADecodeTime) lies apart from the others (FarFromTheOthers): that packet shown where the others'
  // first packets were (OthersBegan).
  int NewStretchBeside(int AStream, double ADecodeTime, double APresentTime);
  // Continuous seconds: the earliest any watched stream other than AStream was shown since the restart
  // (NaN: none read).
  double OthersBegan(int AStream) const;
  // Stamps the input cannot hold (see the top), for the packet of AStream (number AIndex) with those
  // times (NaN: none) that Note is given: which of them to leave out, in its place. The times left are
  // the ones to go by.
  void StampsItCannotHold(int AIndex, TStream& AStream, double& ADecodeTime, double& APresentTime, TPlace& APlace);
  // BorneOut for AStream, whose reading stood at AFrom (continuous seconds).
  bool BorneOut(int AStream, const TStream& AStamped, double ATime, double AFrom) const;
  // Where a step of AStream, whose reading stood at AFrom (continuous seconds), to the stamp ATime (as
  // the file stamps it) lands at about where its reading stands by the clock of a stretch before its own
  // (within a stream's pace): that stretch's shift, else NaN. The stamps of a part of the file were moved
  // (a part of a recording stamped seconds early), the step into it was the damage, not a recorder's
  // restart, and the step out of it returns to the file's clock: no hole, no jump of its own.
  double EarlierClockAt(const TStream& AStream, double ATime, double AFrom) const;
  // Whether the first packet of AStream, at ATime (its stretch's shift taken off), lies apart from the
  // reading of the other streams (see the top): a stretch of its own.
  bool FarFromTheOthers(int AStream, double ATime) const;

  bool FJumpsPossible = true;
  double FJumpThreshold = kJumpThreshold;
  TInputLength FLength;
  std::map<int, TStream> FStreams;
  std::vector<TStretch> FStretches;
  int FLatest = 0;
  int FRestarted = 0;  // the segment of the last restart
};
