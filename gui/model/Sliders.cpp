/*
 * Keeps slider and track bar values inside their ranges by clamping each write, and passes user
 * input to the same setters when the control accepts it.
 */
#include "gui/model/Sliders.h"

#include <algorithm>

namespace gui {

void TSlider::SetRange(int AMinValue, int AMaxValue) {
  // std::clamp needs a low bound no higher than the high one; a range of 50 to 20 becomes 50 to
  // 50.
  AMaxValue = std::max(AMaxValue, AMinValue);
  if (AMinValue == FMinValue && AMaxValue == FMaxValue) return;
  FMinValue = AMinValue;
  FMaxValue = AMaxValue;
  Changed(TChangeKind::Range);
  // A value of 80 under a new maximum of 50 becomes 50 here and runs OnChange, after listeners
  // have heard of Range.
  SetValue(FValue);
}

void TSlider::SetValue(int AValue) {
  AValue = std::clamp(AValue, FMinValue, FMaxValue);
  if (AValue == FValue) return;
  FValue = AValue;
  Changed(TChangeKind::Value);
  if (OnChange) OnChange(this);
}

void TSlider::UserSetValue(int AValue) {
  if (AcceptsUserInput()) SetValue(AValue);
}

void TTrackBar::SetRange(int AMin, int AMax) {
  AMax = std::max(AMax, AMin);
  if (AMin == FMin && AMax == FMax) return;
  FMin = AMin;
  FMax = AMax;
  Changed(TChangeKind::Range);
  SetPosition(FPosition);
}

void TTrackBar::SetPosition(int AValue) {
  AValue = std::clamp(AValue, FMin, FMax);
  if (AValue == FPosition) return;
  FPosition = AValue;
  Changed(TChangeKind::Value);
  if (OnChange) OnChange(this);
}

void TTrackBar::UserSetPosition(int AValue) {
  if (AcceptsUserInput()) SetPosition(AValue);
}

}  // namespace gui
