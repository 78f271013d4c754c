// The stretches of the input's time line (see TimeLine.h).
#include "Src/TimeLine.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

// Seconds: a step of a stream's time stamps this large or larger is a gap or a jump; smaller ones are
// the streams' usual unevenness.
constexpr double kLeastJump = 1.0;
// Seconds another stream must at least have been read into a gap for the gap to be a hole; and it must
// have been read past the gap's middle: the streams of a file read on through a hole about together
// (they are written in time order), while at a jump the other streams' reading stands about where the
// jump starts, give or take how coarsely the file interleaves them (an Ogg page of sound times its
// packets back from its end, a second or so off).
constexpr double kReadIntoGap = 0.5;
// Seconds two streams' jumps may differ by and still be the one jump (their packets end unevenly
// before it and start unevenly after it).
constexpr double kSameJump = 2.0;

}  // namespace

bool TTimeLine::JumpsPossibleIn(const AVFormatContext* AInput) {
  return AInput != nullptr && AInput->iformat != nullptr && (AInput->iformat->flags & AVFMT_TS_DISCONT) != 0;
}

bool TTimeLine::Tells(const AVStream* AStream) {
  const AVMediaType type = AStream->codecpar->codec_type;
  return type == AVMEDIA_TYPE_AUDIO ||
         (type == AVMEDIA_TYPE_VIDEO && (AStream->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0);
}

int TTimeLine::Restart() {
  FRestarted = ++FLatest;
  for (auto& [index, stream] : FStreams) {
    stream.End = std::numeric_limits<double>::quiet_NaN();
    stream.Segment = FLatest;
    stream.Paced = false;
  }
  FJumpBy = std::numeric_limits<double>::quiet_NaN();
  return FLatest;
}

void TTimeLine::Rewind() {
  for (auto& [index, stream] : FStreams) {
    stream.End = std::numeric_limits<double>::quiet_NaN();
    stream.Paced = false;
  }
  FJumpBy = std::numeric_limits<double>::quiet_NaN();
}

void TTimeLine::Watch(int AStream, bool ASound) {
  auto [found, made] = FStreams.try_emplace(AStream);
  if (made) found->second.Segment = FLatest;
  found->second.Evidence = true;
  found->second.Sound = ASound;
}

void TTimeLine::Forget(int AStream) { FStreams.erase(AStream); }

bool TTimeLine::HasSound() const {
  for (const auto& [index, stream] : FStreams)
    if (stream.Evidence && stream.Sound) return true;
  return false;
}

bool TTimeLine::ReadOnBeside(int AStream, const TStream& AGapped, double AFrom, double ATo) const {
  const double into = std::max(kReadIntoGap, (ATo - AFrom) / 2);
  for (const auto& [index, stream] : FStreams)
    if (index != AStream && stream.Evidence && stream.Segment == AGapped.Segment && stream.End > AFrom + into)
      return true;
  return false;
}

int TTimeLine::Note(int AStream, double ATime, double AEnd) {
  auto found = FStreams.find(AStream);
  if (found == FStreams.end()) found = FStreams.emplace(AStream, TStream{std::numeric_limits<double>::quiet_NaN(), FLatest}).first;
  TStream& stream = found->second;
  if (std::isnan(ATime)) return stream.Segment;
  const double step = ATime - stream.End;  // NaN before the stream's first packet of the stretch
  bool jumped = false;
  if (stream.Evidence && std::fabs(step) >= kLeastJump) {
    if (!std::isnan(FJumpBy) && FJumpSegment > stream.Segment && std::fabs(step - FJumpBy) < kSameJump) {
      stream.Segment = FJumpSegment;  // the jump another stream crossed first
      jumped = true;
    } else if (step < 0 || (FJumpsPossible && step > FJumpThreshold && !ReadOnBeside(AStream, stream, stream.End, ATime) &&
                            (stream.Sound || HasSound() || stream.Paced))) {
      FJumpBy = step;
      FJumpSegment = ++FLatest;
      stream.Segment = FJumpSegment;
      jumped = true;
    }
  }
  stream.Paced = std::fabs(step) < kLeastJump;  // false after the first packet of a stretch (NaN)
  const double end = std::isnan(AEnd) ? ATime : AEnd;
  if (jumped || std::isnan(stream.End) || end > stream.End) stream.End = end;
  return stream.Segment;
}

int TTimeLine::SegmentOf(int AStream) const {
  auto found = FStreams.find(AStream);
  return found != FStreams.end() ? found->second.Segment : FRestarted;
}
