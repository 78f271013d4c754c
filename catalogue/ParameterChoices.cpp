/*
 * Resolves a list id by direct indexing and a preset code by lookup, and picks one of a preset's
 * six choices by combo.
 */
#include "catalogue/ParameterChoices.h"

#include <algorithm>

#include "catalogue/CodeLookup.h"

namespace catalogue {

const TChoiceList& ChoiceList(TChoiceListId AId) { return ChoiceLists()[AId]; }

const TChoice& TPresetChoices::Of(TParamCombo ACombo) const {
  return OfCombo(ACombo, Size, VideoBitrate, FrameRate, AudioBitrate, SampleRate, Aspect);
}

const TPresetChoices* FindPresetChoices(int APresetCode) {
  return FindByCode(PresetChoicesTable(), APresetCode);
}

}  // namespace catalogue
