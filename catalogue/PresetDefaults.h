// The default output settings of every preset, and applying a preset to the current output settings and
// to a new file's output path.
//
// One entry for each of the 300 preset codes (see FormatCatalogue.h), no other code. Empty texts mean
// "not set" (the container's default encoder, the source's size and so on). Constant data and pure routines
// (apart from the existence tests of the output naming); callable from any thread. The earlier catalogue
// (earlier/EarlierPresetDefaults.h) keeps its rows in the same form.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "catalogue/CurrentOutputSettings.h"
#include "catalogue/OutputFileName.h"

namespace catalogue {

struct TPresetDefaults {
  int Code;
  std::string_view OutputExt;  // extension of the output path, such as ".avi"
  std::string_view FileExt;    // Video_FileExt: mostly OutputExt (here empty for target, RM, four audio presets)
  std::string_view VideoCodec;
  std::string_view VideoTag;
  std::string_view FrameSize;
  std::string_view FrameRate;
  int VideoBitrate;  // -1000 for the target presets, -1 where the preset leaves the reset value
  std::string_view FrameAspectRatio;
  std::string_view AudioCodec;
  std::string_view AudioChannels;
  std::string_view AudioSampleRate;
  int AudioBitrate;  // -1000 for the target presets, -1 where the preset leaves the reset value
  std::string_view TargetType;
  std::string_view NormType;
  bool DisableVideo;  // audio-only (the 37 audio-only presets here)
};

// The 300 entries in ascending code order.
std::span<const TPresetDefaults> PresetDefaultsTable();

// The entry of a preset code, or nullptr.
const TPresetDefaults* FindPresetDefaults(int APresetCode);

// Writes AEntry's fields into ASettings (the fields listed below) and leaves the others. Shared by every
// catalogue whose rows have this form.
void WritePresetDefaults(const TPresetDefaults& AEntry, TCurrentOutputSettings& ASettings);

// Writes the entry's fields into ASettings (Video_FileExt, Video_VideoCodec, Video_VideoTag,
// Video_FrameSize, Video_FrameRate, Video_VideoBitrate, Video_FrameAspectRatio, Video_AudioCodec,
// Video_AudioChannels, Video_AudioSampleRate, Video_AudioBitrate, Video_TargetType, Video_NormType,
// Video_DisableVideo) and leaves the others. Without an entry only Video_DisableVideo is set (False).
// Returns the entry, or nullptr.
const TPresetDefaults* ApplyPresetDefaults(int APresetCode, TCurrentOutputSettings& ASettings);

// The extension a file converted under a preset gets: the one its format's caption shows ("(*.avi)"
// gives ".avi"), which the user picked, also where the entry's own output extension differs (1602 and
// others); the entry's output extension for a code without a format. Empty for an unknown code.
std::string OutputExtensionOfPreset(int APresetCode);

// The whole preset step for one file being added (ASettings.Video_AddFileName names it):
// resets ASettings, applies the preset's defaults and sets Video_OutPutFileName to the output path
// (OutputPathForInput with OutputExtensionOfPreset). Without an entry the settings keep their reset
// values and the path is AOutputFolder + "/". Returns the entry, or nullptr.
const TPresetDefaults* ApplyPresetToNewFile(int APresetCode, std::string_view AOutputFolder,
                                            TCollisionPolicy APolicy, const TUsedNames& AUsedNames,
                                            TCurrentOutputSettings& ASettings);

// First sub-item of a list row written from the current output settings.
inline constexpr int FirstSettingsSubItem = 10;

// The texts of a row's sub-items 10 to 23, in that order, from the current output settings: video codec,
// audio codec, channels, video tag, file extension, frame size, video bitrate (decimal), frame rate, audio
// bitrate (decimal), sample rate, aspect, "True"/"False" for video disabled, target, norm.
std::array<std::string, 14> RowSettingsTexts(const TCurrentOutputSettings& ASettings);

}  // namespace catalogue
