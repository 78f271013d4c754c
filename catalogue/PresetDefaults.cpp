/*
 * Copies a preset's table entry into the current output settings and turns those settings into the
 * texts of a list row. For a new file the order is fixed: reset, defaults, then the output path,
 * which needs the file name held in the settings and an extension found from the preset code. An
 * unknown code gives a null entry, which is handed back so that the caller can tell.
 */
#include "catalogue/PresetDefaults.h"

#include <algorithm>

#include "catalogue/CodeLookup.h"
#include "catalogue/FormatCatalogue.h"

namespace catalogue {

const TPresetDefaults* FindPresetDefaults(int APresetCode) {
  return FindByCode(PresetDefaultsTable(), APresetCode);
}

// Empty texts are written as well, so a field this preset leaves unset loses the value an earlier
// preset gave it.
void WritePresetDefaults(const TPresetDefaults& AEntry, TCurrentOutputSettings& ASettings) {
  ASettings.Video_FileExt = AEntry.FileExt;
  ASettings.Video_VideoCodec = AEntry.VideoCodec;
  ASettings.Video_VideoTag = AEntry.VideoTag;
  ASettings.Video_FrameSize = AEntry.FrameSize;
  ASettings.Video_FrameRate = AEntry.FrameRate;
  ASettings.Video_VideoBitrate = AEntry.VideoBitrate;
  ASettings.Video_FrameAspectRatio = AEntry.FrameAspectRatio;
  ASettings.Video_AudioCodec = AEntry.AudioCodec;
  ASettings.Video_AudioChannels = AEntry.AudioChannels;
  ASettings.Video_AudioSampleRate = AEntry.AudioSampleRate;
  ASettings.Video_AudioBitrate = AEntry.AudioBitrate;
  ASettings.Video_TargetType = AEntry.TargetType;
  ASettings.Video_NormType = AEntry.NormType;
  ASettings.Video_DisableVideo = AEntry.DisableVideo;
}

const TPresetDefaults* ApplyPresetDefaults(int APresetCode, TCurrentOutputSettings& ASettings) {
  // Cleared before the lookup, so that an unknown code does not inherit True from an audio-only
  // preset applied before it.
  ASettings.Video_DisableVideo = false;
  const TPresetDefaults* entry = FindPresetDefaults(APresetCode);
  if (entry) WritePresetDefaults(*entry, ASettings);
  return entry;
}

std::string OutputExtensionOfPreset(int APresetCode) {
  if (const TFormatItem* format = FindFormat(APresetCode)) return OutputExtensionOfCaption(format->Caption);
  const TPresetDefaults* entry = FindPresetDefaults(APresetCode);
  return entry ? std::string(entry->OutputExt) : std::string();
}

const TPresetDefaults* ApplyPresetToNewFile(int APresetCode, std::string_view AOutputFolder,
                                            TCollisionPolicy APolicy, const TUsedNames& AUsedNames,
                                            TCurrentOutputSettings& ASettings) {
  // The path below is built from Video_AddFileName after this call, so the step relies on Reset
  // leaving that name in place.
  ASettings.Reset();
  const TPresetDefaults* entry = ApplyPresetDefaults(APresetCode, ASettings);
  if (entry)
    ASettings.Video_OutPutFileName =
        OutputPathForInput(AOutputFolder, ASettings.Video_AddFileName, OutputExtensionOfPreset(APresetCode), APolicy,
                           AUsedNames);
  else
    ASettings.Video_OutPutFileName = JoinOutputPath(AOutputFolder, "");
  return entry;
}

std::array<std::string, 14> RowSettingsTexts(const TCurrentOutputSettings& ASettings) {
  // Position decides the sub-item: element n goes to 10 + n, so the frame size, element 5, lands
  // in 15, where RowSubItemOf expects it.
  return {ASettings.Video_VideoCodec,
          ASettings.Video_AudioCodec,
          ASettings.Video_AudioChannels,
          ASettings.Video_VideoTag,
          ASettings.Video_FileExt,
          ASettings.Video_FrameSize,
          std::to_string(ASettings.Video_VideoBitrate),
          ASettings.Video_FrameRate,
          std::to_string(ASettings.Video_AudioBitrate),
          ASettings.Video_AudioSampleRate,
          ASettings.Video_FrameAspectRatio,
          ASettings.Video_DisableVideo ? "True" : "False",
          ASettings.Video_TargetType,
          ASettings.Video_NormType};
}

}  // namespace catalogue
