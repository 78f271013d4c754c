// The skinned slider and the track bar.
#pragma once

#include <string>

#include "gui/model/Control.h"

namespace gui {

// A slider from MinValue to MaxValue. Value is kept inside the range; OnChange runs whenever Value
// changes, by code or by the user. The user's drag is reported as mouse down, value changes, mouse up
// (OnMouseDown, OnChange..., OnMouseUp), so a mouse-up handler reads the released position.
class TSlider : public TControl {
public:
  TSlider(TWinControl* AParent, std::string AName) : TControl(AParent, std::move(AName)) {}
  TControlKind Kind() const override { return TControlKind::Slider; }

  int MinValue() const { return FMinValue; }
  int MaxValue() const { return FMaxValue; }
  // A maximum below the minimum is raised to it; Value follows into the new range.
  void SetRange(int AMinValue, int AMaxValue);
  void SetMinValue(int AValue) { SetRange(AValue, FMaxValue); }
  void SetMaxValue(int AValue) { SetRange(FMinValue, AValue); }
  int Value() const { return FValue; }
  void SetValue(int AValue);
  int Increment = 1;  // keyboard step
  int PageSize = 10;

  void UserSetValue(int AValue);

  TNotifyEvent OnChange;

private:
  int FMinValue = 0;
  int FMaxValue = 100;
  int FValue = 0;
};

enum TTickMark { tmBottomRight, tmTopLeft, tmBoth };

// A track bar from Min to Max; OnChange whenever Position changes, by code or by the user.
class TTrackBar : public TControl {
public:
  TTrackBar(TWinControl* AParent, std::string AName) : TControl(AParent, std::move(AName)) {}
  TControlKind Kind() const override { return TControlKind::TrackBar; }

  int Min() const { return FMin; }
  int Max() const { return FMax; }
  void SetRange(int AMin, int AMax);
  int Position() const { return FPosition; }
  void SetPosition(int AValue);
  int PageSize = 2;
  int Frequency = 1;
  TTickMark TickMarks = tmBottomRight;

  void UserSetPosition(int AValue);

  TNotifyEvent OnChange;

private:
  int FMin = 0;
  int FMax = 10;
  int FPosition = 0;
};

}  // namespace gui
