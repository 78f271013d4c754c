// The search for the pictures' key frame before a place (see KeyFrameSearch.h).
#include "Src/FFPlay/KeyFrameSearch.h"

#include <climits>

namespace {

// An input without a known start time counts as starting at 0.
std::int64_t InputStart(const AVFormatContext* AInput) {
  return AInput->start_time != AV_NOPTS_VALUE ? AInput->start_time : 0;
}

}  // namespace

int SeekAtOrBefore(AVFormatContext* AInput, int ASound, std::int64_t ATarget) {
  if ((AInput->iformat->flags & AVFMT_TS_DISCONT) != 0 && ATarget <= InputStart(AInput))
    return ff::av_seek_frame(AInput, -1, 0, AVSEEK_FLAG_BYTE);
  // The target is also the upper bound, so this seek cannot settle on a later place; the fallback
  // asks for the same with the backward flag.
  int r = ff::avformat_seek_file(AInput, -1, INT64_MIN, ATarget, ATarget, 0);
  if (r < 0) r = ff::av_seek_frame(AInput, -1, ATarget, AVSEEK_FLAG_BACKWARD);
  if (r < 0 && ASound >= 0 && ASound < static_cast<int>(AInput->nb_streams)) {
    // A seek on a given stream takes its time in that stream's time base, not in AV_TIME_BASE
    // units.
    const std::int64_t ts = ff::av_rescale_q(ATarget, AV_TIME_BASE_Q, AInput->streams[ASound]->time_base);
    r = ff::avformat_seek_file(AInput, ASound, INT64_MIN, ts, ts, 0);
  }
  return r;
}

TKeyScan SearchKeyFrameBefore(const TKeyFrameSearch& ASearch, const std::function<TKeyScan()>& AScan) {
  constexpr int kMaxSteps = 13;  // back to more than two hours before the place
  auto aborted = [&] { return ASearch.Aborted && ASearch.Aborted(); };
  const std::int64_t start = InputStart(ASearch.Input);
  std::int64_t back = 0;
  for (int step = 0; step <= kMaxSteps && !aborted(); ++step) {
    const std::int64_t from = ASearch.Target - back;
    // Clamps the last step: with start 10 s and target 12.5 s the seeks go to 12.5, 11.5, 10.5,
    // then 10 instead of 8.5, and the loop ends.
    const bool fromTheStart = from <= start;
    if ((step > 0 || !ASearch.Landed) && SeekAtOrBefore(ASearch.Input, ASearch.Sound, fromTheStart ? start : from) < 0)
      return TKeyScan::NotFound;
    const TKeyScan scan = AScan();
    if (scan != TKeyScan::NotFound) return scan;
    if (fromTheStart) break;
    back = back == 0 ? AV_TIME_BASE : back * 2;
  }
  // Tells a search given up from one that met no key frame.
  return aborted() ? TKeyScan::Failed : TKeyScan::NotFound;
}
