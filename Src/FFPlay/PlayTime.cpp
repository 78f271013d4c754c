// The play's time and the file's time turned into each other (see PlayerState.h): the clocks run on the
// input's continuous time line (TimeLine.h), the file and the host count in its time stamps.
#include <algorithm>
#include <cmath>

#include "Src/FFPlay/PlayerState.h"

namespace {

// Microseconds: a listed length that the input's packets pass by no more than this is right (the
// length of the last packets, rounded), not short of what the input holds.
constexpr std::int64_t kLengthSlack = 1000000;

// The shift of the stretch that holds ATime (seconds on the continuous time line), and whether that
// stretch is stamped before the input's start (a join back below the first recording's start).
struct THolding {
  double Shift = 0;
  bool BeforeTheStart = false;
  bool PastPositions = false;
  bool Apart = false;           // a stretch of a stream stamped apart from the others (TStretch::Apart)
};

// Seconds: the furthest a position in microseconds reaches (2^63 microseconds, a little less).
constexpr double kLongestPosition = 9.2e12;

THolding HoldingOf(TVideoState* is, double ATime) {
  THolding holding;
  std::lock_guard<std::mutex> guard(is->stretches_lock);
  if (const TTimeLine::TStretch* stretch = TTimeLine::StretchOf(is->stretches, ATime)) {
    holding.Shift = stretch->Shift;
    // Stamped before the start by more than a stream's usual offset from it (a recording whose streams
    // start a little apart begins about at the start).
    const double stamped = stretch->From + stretch->Shift;
    holding.BeforeTheStart = stamped < static_cast<double>(is->StartTime) / 1000000.0 - kStreamStartSlack;
    // Stamped past what a position in microseconds holds (a stream's stamps 1.9e14 s on, placed beside
    // the others): told by the line's time, as one before the start.
    holding.PastPositions = std::fabs(stamped) > kLongestPosition;
    // A stream stamped apart from the others for the whole input (sound 50,000 s after its pictures):
    // its shift is damage, the position the play's own time.
    holding.Apart = stretch->Apart;
  }
  return holding;
}

}  // namespace

double StampOfTime(TVideoState* is, double ATime) { return ATime + HoldingOf(is, ATime).Shift; }

std::int64_t PositionOfClock(TVideoState* is, double ATime) {
  if (is->PositionByPlayTime) return std::max<std::int64_t>(PositionOfTime(ATime, is->StartTime), 0);
  const THolding holding = HoldingOf(is, ATime);
  const double time = holding.BeforeTheStart || holding.PastPositions || holding.Apart ? ATime : ATime + holding.Shift;
  return std::max<std::int64_t>(PositionOfTime(time, is->StartTime), 0);
}

std::int64_t SeekStampOfTime(TVideoState* is, double ATime) {
  double target = StampOfTime(is, ATime) * 1000000.0;
  // Before the input's start: at its start, not in silence before it.
  if (is->ic->start_time != AV_NOPTS_VALUE) target = std::max(target, static_cast<double>(is->ic->start_time));
  return RoundEven(target);
}

std::int64_t PlayLength(const TVideoState* is) { return is->Duration; }

void GrowPlayLength(TVideoState* is, std::int64_t APosition) {
  std::int64_t length = is->Duration;
  while (length > 0 && APosition > length) {
    if (is->Duration.compare_exchange_weak(length, APosition)) {
      is->DurationGrown = true;
      return;
    }
  }
}

std::int64_t PlayedPosition(TVideoState* is, std::int64_t APosition) {
  const std::int64_t length = PlayLength(is);
  if (length <= 0 || APosition <= length) return APosition;
  // Past a listed length that falls short: as far as the reading has found the input to go on.
  const double read = is->read_to;
  const std::int64_t reach = std::isnan(read) ? length : PositionOfClock(is, read);
  if (!is->DurationGrown && reach - length <= kLengthSlack) return length;
  const std::int64_t position = std::min(APosition, reach);
  GrowPlayLength(is, position);
  return position;
}

std::int64_t GrownPlayEnd(TVideoState* is) {
  if (!is->DurationGrown) return -1;
  const double read = is->read_to;
  if (!std::isnan(read)) GrowPlayLength(is, PositionOfClock(is, read));
  return PlayLength(is);
}
