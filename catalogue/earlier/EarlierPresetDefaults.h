// The earlier catalogue's default output settings: one entry for each of its 147 preset codes (see
// EarlierCatalogue.h), in the live catalogue's row form (TPresetDefaults), and applying one to the current
// output settings and to the output path of the input file most recently added.
//
// OutputExt is the extension of the output path; it decides also where the format's title names another
// one (codes 901, 906 and 909). FileExt (Video_FileExt) mostly equals it; it is empty for the target
// presets (111-113, 1408-1410), for 114 and for the four audio-only Flash presets (1202, 1203, 1505,
// 1506), and differs for 206 (".rm") and 306 (".asf"). DisableVideo is set for exactly the 18 audio-only
// codes. Constant data and pure routines apart from the existence tests of the output naming; callable
// from any thread.
#pragma once

#include <span>
#include <string_view>

#include "catalogue/CurrentOutputSettings.h"
#include "catalogue/OutputFileName.h"
#include "catalogue/PresetDefaults.h"

namespace catalogue::earlier {

// The 147 entries in ascending code order.
std::span<const TPresetDefaults> PresetDefaultsTable();

// The entry of an earlier preset code, or nullptr.
const TPresetDefaults* FindPresetDefaults(int APresetCode);

// The defaults step of an earlier preset, on settings that were reset just before: Video_DisableVideo
// becomes False, then the entry's fields are written and Video_OutPutFileName becomes the output path of
// ASettings.Video_AddFileName in AOutputFolder with the entry's output extension, resolved under APolicy
// (renaming skips existing files and AUsedNames). Without an entry nothing else is written and the path is
// AOutputFolder + "/". Returns the entry, or nullptr.
const TPresetDefaults* ApplyPreset(int APresetCode, std::string_view AOutputFolder, TCollisionPolicy APolicy,
                                   const TUsedNames& AUsedNames, TCurrentOutputSettings& ASettings);

}  // namespace catalogue::earlier
