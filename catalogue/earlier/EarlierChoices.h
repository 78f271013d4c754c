// The earlier catalogue's parameter choices: the 53 choice lists of the six parameter combos and, for each
// of the 147 earlier preset codes, the list each combo receives and the item it selects by default.
//
// Lists: ER0-ER19 (resolution), EV0-EV9 (video bitrate), EF0-EF7 (frame rate), EA0-EA2 (aspect), EB1-EB6
// (audio bitrate), ES1-ES6 (sample rate). ER0, EV0, EF0 and EA0 are the one-item no-video lists; a code is
// audio-only exactly when its resolution list is ER0, and then its other three video combos take EV0, EF0
// and EA0, all at position 0. The lists reuse the live catalogue's list type (TChoiceList) and combo
// names (TParamCombo); the combos are filled in the same order (FillOrder). Constant data; callable from
// any thread.
#pragma once

#include <span>

#include "catalogue/ParameterChoices.h"

namespace catalogue::earlier {

// Ids of the 53 lists, grouped by combo in this order.
enum TChoiceListId : int {
  clER0, clER1, clER2, clER3, clER4, clER5, clER6, clER7, clER8, clER9, clER10, clER11, clER12, clER13, clER14,
  clER15, clER16, clER17, clER18, clER19,
  clEV0, clEV1, clEV2, clEV3, clEV4, clEV5, clEV6, clEV7, clEV8, clEV9,
  clEF0, clEF1, clEF2, clEF3, clEF4, clEF5, clEF6, clEF7,
  clEA0, clEA1, clEA2,
  clEB1, clEB2, clEB3, clEB4, clEB5, clEB6,
  clES1, clES2, clES3, clES4, clES5, clES6,
  ChoiceListCount
};

// All 53 lists, indexed by TChoiceListId.
std::span<const TChoiceList> ChoiceLists();
const TChoiceList& ChoiceList(TChoiceListId AId);

// A combo's list and default position for one earlier preset.
struct TChoice {
  TChoiceListId List;
  int DefaultIndex;

  const TChoiceList& Items() const { return ChoiceList(List); }
  std::string_view DefaultText() const { return ChoiceList(List).Items[DefaultIndex]; }
};

struct TPresetChoices {
  int Code;
  TChoice Size;
  TChoice VideoBitrate;
  TChoice FrameRate;
  TChoice AudioBitrate;
  TChoice SampleRate;
  TChoice Aspect;

  const TChoice& Of(TParamCombo ACombo) const;
  // Audio-only: the resolution, video bitrate, frame rate and aspect combos end disabled.
  bool VideoOff() const { return Size.List == clER0; }
};

// The 147 entries in ascending code order.
std::span<const TPresetChoices> PresetChoicesTable();

// The entry of an earlier preset code, or nullptr for a code without one.
const TPresetChoices* FindPresetChoices(int APresetCode);

}  // namespace catalogue::earlier
