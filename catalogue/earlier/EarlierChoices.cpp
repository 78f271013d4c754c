/*
 * Resolves ids and codes to rows of the constant tables: a list id indexes directly without a
 * range check, while a preset code is searched for.
 */
#include "catalogue/earlier/EarlierChoices.h"

#include <algorithm>

#include "catalogue/CodeLookup.h"

namespace catalogue::earlier {

const TChoiceList& ChoiceList(TChoiceListId AId) { return ChoiceLists()[static_cast<std::size_t>(AId)]; }

const TChoice& TPresetChoices::Of(TParamCombo ACombo) const {
  return OfCombo(ACombo, Size, VideoBitrate, FrameRate, AudioBitrate, SampleRate, Aspect);
}

const TPresetChoices* FindPresetChoices(int APresetCode) {
  return FindByCode(PresetChoicesTable(), APresetCode);
}

}  // namespace catalogue::earlier
