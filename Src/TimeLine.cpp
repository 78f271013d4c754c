// The stretches of the input's time line (see TimeLine.h).
#include "Src/TimeLine.h"

#include <algorithm>
#include <cmath>

#include "Src/FFmpegLoader/FFmpegApi.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Seconds: a step of a stream's time stamps this large or larger is a gap or a jump; smaller ones are
// the streams' usual unevenness.
constexpr double kLeastJump = 1.0;
// Seconds another stream must at least have been read into a gap for the gap to be a hole; and it must
// have been read past the gap's middle: the streams of a file read on through a hole about together
// (they are written in time order), while at a jump the other streams' reading stands about where the
// jump starts, give or take how coarsely the file interleaves them (an Ogg page of sound times its
// packets back from its end, a second or so off).
constexpr double kReadIntoGap = 0.5;
// Seconds one stream of a recording may run on past another at its end without a join leaving a hole
// in the shorter one: a sound encoder's last frame, filled up, and its priming; about what FFmpeg's
// command line lets a stream step back at a jump before it moves the file on.
constexpr double kLeastOverrun = 0.1;

// Magnitudes below this convert to a 64-bit integer (2^63, a little less).
constexpr double kInt64Range = 9.2e18;

// Appends to AStretches a stretch numbered after ALatest (which it counts up), beginning at AFrom on the
// continuous time line with the shift AShift. Its number.
int AppendStretch(std::vector<TTimeLine::TStretch>& AStretches, int& ALatest, double AFrom, double AShift,
                  bool AApart = false) {
  TTimeLine::TStretch stretch;
  stretch.Segment = ++ALatest;
  stretch.From = AFrom;
  stretch.Shift = AShift;
  stretch.Apart = AApart;
  AStretches.push_back(stretch);
  return stretch.Segment;
}

}  // namespace

bool TTimeLine::JumpsPossibleIn(const AVFormatContext* AInput) {
  return AInput != nullptr && AInput->iformat != nullptr && (AInput->iformat->flags & AVFMT_TS_DISCONT) != 0;
}

void TTimeLine::Open(const AVFormatContext* AInput) {
  FJumpsPossible = JumpsPossibleIn(AInput);
  FLength = TInputLength(AInput);
}

bool TTimeLine::Tells(const AVStream* AStream) {
  const AVMediaType type = AStream->codecpar->codec_type;
  return type == AVMEDIA_TYPE_AUDIO ||
         (type == AVMEDIA_TYPE_VIDEO && (AStream->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0);
}

int TTimeLine::Restart() {
  FRestarted = ++FLatest;
  FStretches.assign(1, TStretch{FLatest, -std::numeric_limits<double>::infinity(), 0.0});
  for (auto& [index, stream] : FStreams) {
    stream.End = stream.Presented = stream.Shown = stream.Decoded = stream.Began = kNaN;
    stream.Segment = FLatest;
    stream.Paced = false;
    stream.Placed = false;
    stream.LeftPastTheEnd = kNaN;
  }
  return FLatest;
}

void TTimeLine::Watch(int ASound, int APictures) {
  for (auto& [index, stream] : FStreams) stream.Evidence = false;
  if (ASound >= 0) {
    TStream& sound = StreamOf(ASound);
    sound.Evidence = true;
    sound.Sound = true;
  }
  if (APictures >= 0) {
    TStream& pictures = StreamOf(APictures);
    pictures.Evidence = true;
    pictures.Sound = false;
  }
}

void TTimeLine::Forget(int AStream) { FStreams.erase(AStream); }

void TTimeLine::Reread(int AStream, double APlace) {
  TStream& stream = StreamOf(AStream);
  for (const TStretch& stretch : FStretches)
    if (stretch.From <= APlace) stream.Segment = stretch.Segment;
  stream.End = stream.Presented = stream.Shown = stream.Decoded = stream.LeftPastTheEnd = stream.Began = kNaN;
  stream.Paced = false;
  stream.Placed = true;
}

TTimeLine::TStream& TTimeLine::StreamOf(int AStream) {
  auto [found, made] = FStreams.try_emplace(AStream);
  if (made) found->second.Segment = FStretches.empty() ? FLatest : FStretches.back().Segment;
  return found->second;
}

bool TTimeLine::HasSound() const {
  for (const auto& [index, stream] : FStreams)
    if (stream.Evidence && stream.Sound) return true;
  return false;
}

bool TTimeLine::ReadOnBeside(int AStream, double AFrom, double ATo) const {
  const double into = std::max(kReadIntoGap, (ATo - AFrom) / 2);
  for (const auto& [index, stream] : FStreams)
    if (index != AStream && stream.Evidence && stream.Reach() > AFrom + into) return true;
  return false;
}

bool TTimeLine::IsJump(int AStream, const TStream& AGapped, double AFrom, double AStep) const {
  // Back: only where the time stamps may jump. Elsewhere the decoding times a demuxer guesses for
  // pictures that carry none (Matroska's with B-frames) may step back by the reordering, seconds for
  // pictures far apart.
  if (AStep < 0) return FJumpsPossible;
  return FJumpsPossible && AStep > FJumpThreshold && !ReadOnBeside(AStream, AFrom, AFrom + AStep) &&
         (AGapped.Sound || HasSound() || AGapped.Paced);
}

double TTimeLine::ReadingEnd() const {
  double end = kNaN;
  for (const auto& [index, stream] : FStreams) {
    const double reach = stream.Shown > stream.Reach() || std::isnan(stream.Reach()) ? stream.Shown : stream.Reach();
    if (stream.Evidence && !std::isnan(reach) && !(reach <= end)) end = reach;
  }
  return end;
}

int TTimeLine::JumpFrom(int ASegment) const {
  for (std::size_t i = 0; i + 1 < FStretches.size(); ++i)
    if (FStretches[i].Segment == ASegment) return FStretches[i + 1].Segment;
  return 0;
}

double TTimeLine::ShiftOf(int ASegment) const {
  for (const TStretch& stretch : FStretches)
    if (stretch.Segment == ASegment) return stretch.Shift;
  return 0;
}

int TTimeLine::NewStretch(const TStream& AStream, double ADecodeTime, double APresentTime, double AShift) {
  // The stream goes on at its own pace: the packet decoded where the stream's decoding ended, or, for one
  // that tells only when it is shown, shown where the stream's showing ended.
  const double shown = std::isnan(APresentTime) ? ADecodeTime : APresentTime;
  const bool decoded = !std::isnan(ADecodeTime) && !std::isnan(AStream.Decoded);
  double shift = AShift;
  if (std::isnan(shift)) {
    shift = decoded ? ADecodeTime - AStream.Decoded : shown - AStream.Shown;
    // Unless another stream was read on past where the packet shows then by more than a last frame's
    // unevenness (its recording ended later than this stream's): the stretch goes on where everything
    // read before it ends, so that nothing of the next recording overlaps the one before.
    const double end = ReadingEnd();
    if (std::isnan(shift) || end > shown - shift + kLeastOverrun) shift = shown - end;
  }
  return AppendStretch(FStretches, FLatest, shown - shift, shift);
}

double TTimeLine::OthersBegan(int AStream) const {
  double began = kNaN;
  for (const auto& [index, stream] : FStreams)
    if (index != AStream && stream.Evidence && !std::isnan(stream.Began) && !(stream.Began >= began))
      began = stream.Began;
  return began;
}

int TTimeLine::NewStretchBeside(int AStream, double ADecodeTime, double APresentTime) {
  const double shown = std::isnan(APresentTime) ? ADecodeTime : APresentTime;
  const double began = OthersBegan(AStream);
  if (std::isnan(began)) return NewStretch(StreamOf(AStream), ADecodeTime, APresentTime);
  return AppendStretch(FStretches, FLatest, began, shown - began, true);
}

bool TTimeLine::BorneOut(int AStream, double ATime) const {
  const auto found = FStreams.find(AStream);
  if (found == FStreams.end()) return false;
  const TStream& stream = found->second;
  return BorneOut(AStream, stream, ATime, std::isnan(stream.End) ? stream.Reach() : stream.End);
}

bool TTimeLine::BorneOut(int AStream, const TStream& AStamped, double ATime, double AFrom) const {
  const double to = ATime - ShiftOf(AStamped.Segment);
  if (!std::isnan(AFrom) && to > AFrom && ReadOnBeside(AStream, AFrom, to)) return true;
  // Read alone: by its own next stamps (read beside another stream, that one tells; a stream's own
  // stamps bear out a broken cluster's stamps as well as a true gap's).
  for (const auto& [index, stream] : FStreams)
    if (index != AStream && stream.Evidence && stream.Placed) return false;
  return std::fabs(ATime - AStamped.LeftPastTheEnd) < kLeastJump;
}

void TTimeLine::StampsItCannotHold(int AIndex, TStream& AStream, double& ADecodeTime, double& APresentTime, TPlace& APlace) {
  // No packet is shown before it is decoded.
  if (ADecodeTime > APresentTime + kLeastJump) {
    ADecodeTime = kNaN;
    APlace.DropDecodeTime = true;
  }
  if (FJumpsPossible) return;
  const double shift = ShiftOf(AStream.Segment);
  // The stamps are judged by the stream's stamp left out before this packet; this packet's, when left out
  // past the end, is the one its next packet is judged by.
  const double told = FLength.ToldEnd();
  double leftPast = kNaN;
  bool steppedBack = false;
  auto cannotHold = [&](double ATime, double AFrom, bool ADecoding) {
    const double step = ATime - shift - AFrom;  // NaN for the stream's first packet
    if (std::fabs(step) > kErrorThreshold) return true;
    // Sound is decoded in the order it is stamped, with no reordering: a step back of its own is a
    // broken stamp (a cluster whose time stamp steps back), whatever comes after it. So are the pictures
    // by their decoding times, once their clock broke (a tag's clock come back from below 0 still
    // seconds behind); a step back after a hole kept is the clock coming back from the hole.
    const bool brokenClock = ADecoding && AStream.DecodeTimeLeftOut;
    if ((AStream.Sound || brokenClock) && AStream.Evidence && step <= -kLeastJump) {
      steppedBack = brokenClock;
      return true;
    }
    if (!(ATime > told + FJumpThreshold) || std::fabs(step) < kLeastJump || BorneOut(AIndex, AStream, ATime, AFrom))
      return false;
    if (std::isnan(leftPast)) leftPast = ATime;
    return true;
  };
  const bool decodeTimeLeftOut =
      cannotHold(ADecodeTime, std::isnan(AStream.End) ? AStream.Reach() : AStream.End, true);
  if (decodeTimeLeftOut) {
    ADecodeTime = kNaN;
    APlace.DropDecodeTime = true;
  }
  if (!std::isnan(ADecodeTime) || decodeTimeLeftOut) AStream.DecodeTimeLeftOut = decodeTimeLeftOut;
  // Pictures decoded on a broken clock seconds before their last one are shown by it too.
  if (steppedBack || cannotHold(APresentTime, AStream.Reach(), false)) {
    APresentTime = kNaN;
    APlace.DropPresentTime = true;
  }
  AStream.LeftPastTheEnd = leftPast;
}

double TTimeLine::EarlierClockAt(const TStream& AStream, double ATime, double AFrom) const {
  if (!FJumpsPossible || std::isnan(AFrom)) return kNaN;
  for (const TStretch& stretch : FStretches) {
    if (stretch.Segment == AStream.Segment) break;  // only the stretches before the stream's own
    if (std::fabs(ATime - stretch.Shift - AFrom) < kLeastJump) return stretch.Shift;
  }
  return kNaN;
}

bool TTimeLine::FarFromTheOthers(int AStream, double ATime) const {
  double reach = kNaN;
  for (const auto& [index, stream] : FStreams)
    if (index != AStream && stream.Evidence && !std::isnan(stream.Reach()) && !(stream.Reach() <= reach))
      reach = stream.Reach();
  // Ahead: a muxer writes a stream's packets by their time, so none comes far before its time; behind:
  // a stream may come late by what the muxer held back (a picture of a slideshow comes after half a
  // minute of sound), further than the error threshold it does not.
  return ATime - reach > FJumpThreshold || reach - ATime > kErrorThreshold;  // false while none was read (NaN)
}

TTimeLine::TPlace TTimeLine::Note(int AStream, double ADecodeTime, double APresentTime, double AEnd) {
  TStream& stream = StreamOf(AStream);
  TPlace left;
  const double stamped = std::isnan(ADecodeTime) ? APresentTime : ADecodeTime;
  StampsItCannotHold(AStream, stream, ADecodeTime, APresentTime, left);
  const bool presentedOnly = std::isnan(ADecodeTime);
  const double time = presentedOnly ? APresentTime : ADecodeTime;
  if (std::isnan(time)) return {stream.Segment, ShiftOf(stream.Segment), 0, left.DropDecodeTime, left.DropPresentTime};
  // The packet's length, from the time it goes by.
  AEnd += time - stamped;
  // A decoding time is measured from the stream's decoding times; a presentation time from all it was
  // read to, and one before that is the pictures' reordering, no step back. NaN: the first packet of
  // its stretch.
  const double from = presentedOnly ? stream.Reach() : stream.End;
  double step = time - ShiftOf(stream.Segment) - from;
  const bool reordered = presentedOnly && step < 0;
  bool moved = false;
  double jumped = 0;
  if (!stream.Placed && stream.Evidence && FJumpsPossible && FarFromTheOthers(AStream, time - ShiftOf(stream.Segment))) {
    // The stream's first packet, its stamps apart from the others' (see the top): in a later stretch
    // where that one holds it beside them (a stream that starts after a jump of the others), else in a
    // stretch of its own, where the others are read.
    for (int next = JumpFrom(stream.Segment); next != 0 && !moved; next = JumpFrom(next))
      if (!FarFromTheOthers(AStream, time - ShiftOf(next))) {
        stream.Segment = next;
        moved = true;
      }
    if (!moved) {
      stream.Segment = NewStretchBeside(AStream, presentedOnly ? kNaN : ADecodeTime, APresentTime);
      moved = true;
      jumped = FStretches.back().Shift - FStretches[FStretches.size() - 2].Shift;
    }
  } else if (std::fabs(step) >= kLeastJump && !reordered) {
    // The jumps other streams met after this stream's stretch: measured after one of them, the step is
    // none of its own (the streams of a recording start and end seconds apart), or a hole that another
    // stream was read on through (a stream missing for a whole recording of a join).
    for (int next = JumpFrom(stream.Segment); next != 0 && !moved; next = JumpFrom(next)) {
      const double after = time - ShiftOf(next) - from;
      if (std::fabs(after) <= FJumpThreshold || (after > 0 && ReadOnBeside(AStream, from, from + after))) {
        stream.Segment = next;
        step = after;
        moved = true;
      }
    }
    const double earlierClock = moved || !stream.Evidence ? kNaN : EarlierClockAt(stream, time, from);
    if (!moved && stream.Evidence && (IsJump(AStream, stream, from, step) || !std::isnan(earlierClock))) {
      // A jump: after the latest stretch, whichever this stream's reading stood in; back onto the
      // earlier clock where the stamps return to it.
      stream.Segment = NewStretch(stream, presentedOnly ? kNaN : ADecodeTime, APresentTime, earlierClock);
      moved = true;
      jumped = FStretches.back().Shift - FStretches[FStretches.size() - 2].Shift;
    }
  }
  stream.Paced = std::fabs(step) < kLeastJump;  // false after the first packet of a stretch (NaN)
  stream.Placed = true;
  const double shift = ShiftOf(stream.Segment);
  const double end = (std::isnan(AEnd) ? time : AEnd) - shift;
  double& reading = presentedOnly ? stream.Presented : stream.End;
  if (moved) {
    stream.End = stream.Presented = stream.Shown = stream.Decoded = kNaN;
    reading = end;
  } else if (std::isnan(reading) || end > reading) {
    reading = end;
  }
  const double length = std::isnan(AEnd) ? 0.0 : AEnd - time;
  if (!presentedOnly) stream.Decoded = ADecodeTime - shift + length;
  else if (!std::isnan(stream.Decoded)) stream.Decoded += length;
  if (!std::isnan(APresentTime)) {
    const double shown = APresentTime + (std::isnan(AEnd) ? 0.0 : AEnd - time) - shift;
    if (std::isnan(stream.Shown) || shown > stream.Shown) stream.Shown = shown;
  }
  const double began = (std::isnan(APresentTime) ? time : APresentTime) - shift;
  if (!(began >= stream.Began)) stream.Began = began;
  return {stream.Segment, shift, jumped, left.DropDecodeTime, left.DropPresentTime};
}

TTimeLine::TPlace TTimeLine::NotePacket(const AVStream* AStream, const AVPacket* APacket) {
  const double tb = av_q2d(AStream->time_base);
  auto seconds = [tb](std::int64_t ATime) { return ATime == AV_NOPTS_VALUE ? kNaN : static_cast<double>(ATime) * tb; };
  const double decoded = seconds(APacket->dts), presented = seconds(APacket->pts);
  const double time = std::isnan(decoded) ? presented : decoded;
  if (std::isnan(time) && APacket->duration > 0) {
    // Unstamped (MPEG-PS stamps a PES, and small pictures share one): decoded after the one before.
    TStream& stream = StreamOf(APacket->stream_index);
    if (!std::isnan(stream.Decoded)) stream.Decoded += static_cast<double>(APacket->duration) * tb;
  }
  const double end = APacket->duration > 0 ? time + static_cast<double>(APacket->duration) * tb : kNaN;
  FLength.NotePacket(AStream, APacket);
  return Note(APacket->stream_index, decoded, presented, end);
}

void TTimeLine::MoveOntoTheLine(const AVStream* AStream, AVPacket* APacket, double AShift) {
  if (AShift == 0) return;
  // The shift in the stream's time base: in microseconds first where they hold it, else (a shift of
  // more than 292,000 years, as stamps near the 64-bit limits make) straight, to the nearest tick.
  const double micro = AShift * AV_TIME_BASE;
  std::int64_t by = AV_NOPTS_VALUE;
  if (std::fabs(micro) < kInt64Range) {
    by = ff::av_rescale_q(std::llround(micro), AV_TIME_BASE_Q, AStream->time_base);
  } else {
    const double ticks = std::nearbyint(AShift / av_q2d(AStream->time_base));
    if (std::fabs(ticks) < kInt64Range) by = static_cast<std::int64_t>(ticks);
  }
  // A time the shift takes past what 64 bits hold is none (as a rescaling that overflows gives).
  for (std::int64_t* time : {&APacket->pts, &APacket->dts}) {
    if (*time == AV_NOPTS_VALUE) continue;
    std::int64_t moved = AV_NOPTS_VALUE;
    if (by == AV_NOPTS_VALUE || __builtin_sub_overflow(*time, by, &moved)) moved = AV_NOPTS_VALUE;
    *time = moved;
  }
}

void TTimeLine::LeaveOutStampsItCannotHold(AVPacket* APacket, const TPlace& APlace) {
  if (APlace.DropDecodeTime) APacket->dts = AV_NOPTS_VALUE;
  if (APlace.DropPresentTime) APacket->pts = AV_NOPTS_VALUE;
}

int TTimeLine::SegmentOf(int AStream) const {
  auto found = FStreams.find(AStream);
  return found != FStreams.end() ? found->second.Segment : FRestarted;
}

const TTimeLine::TStretch* TTimeLine::StretchOf(const std::vector<TStretch>& AStretches, double ATime) {
  const TStretch* holding = nullptr;
  for (const TStretch& stretch : AStretches)
    if (stretch.From <= ATime) holding = &stretch;
  return holding;
}

double TTimeLine::StampOf(const std::vector<TStretch>& AStretches, double ATime) {
  const TStretch* stretch = StretchOf(AStretches, ATime);
  return ATime + (stretch != nullptr ? stretch->Shift : 0.0);
}
