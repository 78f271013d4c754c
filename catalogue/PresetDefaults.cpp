#include "catalogue/PresetDefaults.h"

#include <algorithm>

namespace catalogue {

const TPresetDefaults* FindPresetDefaults(int APresetCode) {
  const auto table = PresetDefaultsTable();
  const auto it = std::lower_bound(table.begin(), table.end(), APresetCode,
                                   [](const TPresetDefaults& AEntry, int ACode) { return AEntry.Code < ACode; });
  return it != table.end() && it->Code == APresetCode ? &*it : nullptr;
}

const TPresetDefaults* ApplyPresetDefaults(int APresetCode, TCurrentOutputSettings& ASettings) {
  ASettings.Video_DisableVideo = false;
  const TPresetDefaults* entry = FindPresetDefaults(APresetCode);
  if (!entry) return nullptr;
  ASettings.Video_FileExt = entry->FileExt;
  ASettings.Video_VideoCodec = entry->VideoCodec;
  ASettings.Video_VideoTag = entry->VideoTag;
  ASettings.Video_FrameSize = entry->FrameSize;
  ASettings.Video_FrameRate = entry->FrameRate;
  ASettings.Video_VideoBitrate = entry->VideoBitrate;
  ASettings.Video_FrameAspectRatio = entry->FrameAspectRatio;
  ASettings.Video_AudioCodec = entry->AudioCodec;
  ASettings.Video_AudioChannels = entry->AudioChannels;
  ASettings.Video_AudioSampleRate = entry->AudioSampleRate;
  ASettings.Video_AudioBitrate = entry->AudioBitrate;
  ASettings.Video_TargetType = entry->TargetType;
  ASettings.Video_NormType = entry->NormType;
  ASettings.Video_DisableVideo = entry->DisableVideo;
  return entry;
}

const TPresetDefaults* ApplyPresetToNewFile(int APresetCode, std::string_view AOutputFolder,
                                            TCollisionPolicy APolicy, const TUsedNames& AUsedNames,
                                            TCurrentOutputSettings& ASettings) {
  ASettings.Reset();
  const TPresetDefaults* entry = ApplyPresetDefaults(APresetCode, ASettings);
  if (entry)
    ASettings.Video_OutPutFileName =
        OutputPathForInput(AOutputFolder, ASettings.Video_AddFileName, entry->OutputExt, APolicy, AUsedNames);
  else
    ASettings.Video_OutPutFileName = JoinOutputPath(AOutputFolder, "");
  return entry;
}

std::array<std::string, 14> RowSettingsTexts(const TCurrentOutputSettings& ASettings) {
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
