#include "catalogue/earlier/EarlierChoices.h"

#include <algorithm>

namespace catalogue::earlier {

const TChoiceList& ChoiceList(TChoiceListId AId) { return ChoiceLists()[static_cast<std::size_t>(AId)]; }

const TChoice& TPresetChoices::Of(TParamCombo ACombo) const {
  switch (ACombo) {
    case TParamCombo::Size: return Size;
    case TParamCombo::VideoBitrate: return VideoBitrate;
    case TParamCombo::FrameRate: return FrameRate;
    case TParamCombo::AudioBitrate: return AudioBitrate;
    case TParamCombo::SampleRate: return SampleRate;
    case TParamCombo::Aspect: break;
  }
  return Aspect;
}

const TPresetChoices* FindPresetChoices(int APresetCode) {
  const auto table = PresetChoicesTable();
  const auto it = std::lower_bound(table.begin(), table.end(), APresetCode,
                                   [](const TPresetChoices& AEntry, int ACode) { return AEntry.Code < ACode; });
  return it != table.end() && it->Code == APresetCode ? &*it : nullptr;
}

}  // namespace catalogue::earlier
