#include "catalogue/earlier/EarlierPresetDefaults.h"

#include <algorithm>

namespace catalogue::earlier {

const TPresetDefaults* FindPresetDefaults(int APresetCode) {
  const auto table = PresetDefaultsTable();
  const auto it = std::lower_bound(table.begin(), table.end(), APresetCode,
                                   [](const TPresetDefaults& AEntry, int ACode) { return AEntry.Code < ACode; });
  return it != table.end() && it->Code == APresetCode ? &*it : nullptr;
}

const TPresetDefaults* ApplyPreset(int APresetCode, std::string_view AOutputFolder, TCollisionPolicy APolicy,
                                   const TUsedNames& AUsedNames, TCurrentOutputSettings& ASettings) {
  ASettings.Video_DisableVideo = false;
  const TPresetDefaults* entry = FindPresetDefaults(APresetCode);
  if (entry) {
    WritePresetDefaults(*entry, ASettings);
    ASettings.Video_OutPutFileName =
        OutputPathForInput(AOutputFolder, ASettings.Video_AddFileName, entry->OutputExt, APolicy, AUsedNames);
  } else {
    ASettings.Video_OutPutFileName = JoinOutputPath(AOutputFolder, "");
  }
  return entry;
}

}  // namespace catalogue::earlier
