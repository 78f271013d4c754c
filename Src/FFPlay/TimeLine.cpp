// The stretches of the input's time line (see TimeLine.h).
#include "Src/FFPlay/TimeLine.h"

#include <cmath>

namespace {

// Seconds: a step of a stream's time stamps this large or larger is a gap or a jump; smaller ones are
// the streams' usual unevenness.
constexpr double kLeastJump = 1.0;
// Seconds another stream must have been read into a gap for the gap to be a hole.
constexpr double kReadIntoGap = 0.5;
// Seconds two streams' jumps may differ by and still be the one jump (their packets end unevenly
// before it and start unevenly after it).
constexpr double kSameJump = 2.0;

}  // namespace

int TTimeLine::Restart() {
  FRestarted = ++FLatest;
  for (auto& [index, stream] : FStreams) {
    stream.End = std::numeric_limits<double>::quiet_NaN();
    stream.Segment = FLatest;
  }
  FJumpBy = std::numeric_limits<double>::quiet_NaN();
  return FLatest;
}

void TTimeLine::Rewind() {
  for (auto& [index, stream] : FStreams) stream.End = std::numeric_limits<double>::quiet_NaN();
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

bool TTimeLine::ReadOnBeside(int AStream, const TStream& AGapped, double AFrom) const {
  for (const auto& [index, stream] : FStreams)
    if (index != AStream && stream.Evidence && stream.Segment == AGapped.Segment && stream.End > AFrom + kReadIntoGap)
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
    } else if (step < 0 || (!ReadOnBeside(AStream, stream, stream.End) && (stream.Sound || HasSound()))) {
      FJumpBy = step;
      FJumpSegment = ++FLatest;
      stream.Segment = FJumpSegment;
      jumped = true;
    }
  }
  const double end = std::isnan(AEnd) ? ATime : AEnd;
  if (jumped || std::isnan(stream.End) || end > stream.End) stream.End = end;
  return stream.Segment;
}

int TTimeLine::SegmentOf(int AStream) const {
  auto found = FStreams.find(AStream);
  return found != FStreams.end() ? found->second.Segment : FRestarted;
}
