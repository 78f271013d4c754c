/*
 * Looks up an earlier preset's default row by code and applies it to the output settings,
 * including the output path, with a folder-only path as the fallback.
 */
#include "catalogue/earlier/EarlierPresetDefaults.h"

#include <algorithm>

#include "catalogue/CodeLookup.h"

namespace catalogue::earlier {

const TPresetDefaults* FindPresetDefaults(int APresetCode) {
  return FindByCode(PresetDefaultsTable(), APresetCode);
}

const TPresetDefaults* ApplyPreset(int APresetCode, std::string_view AOutputFolder, TCollisionPolicy APolicy,
                                   const TUsedNames& AUsedNames, TCurrentOutputSettings& ASettings) {
  // Comes before the lookup so that a code without an entry also leaves video enabled; an entry's
  // own value is written afterwards.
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
