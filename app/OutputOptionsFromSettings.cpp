/*
 * Copies settings texts into a task's record field by field: a text that fails its guard leaves
 * the record's own value in place. Number texts go through StrToInt, which throws, so a bad one
 * ends the copy midway with the later fields untouched. The three text converters also serve the
 * code that turns list rows into slot records.
 */
#include "app/OutputOptionsFromSettings.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "Src/FFmpeg/OptionValues.h"
#include "platform/Exception.h"

namespace {
constexpr const char* kAutoAudioCodec = "AUTO";  // the container's default audio encoder
}  // namespace

int StrToInt(const std::string& AText) { return option_values::ReadInt(AText); }

TOptionTargetType TargetTypeOfText(const std::string& AText) {
  // The comparison is case-sensitive: "DVD" falls through to ttIgnore.
  if (AText == "vcd") return ttVCD;
  if (AText == "svcd") return ttSVCD;
  if (AText == "dvd") return ttDVD;
  return ttIgnore;
}

TOptionNormType NormTypeOfText(const std::string& AText) {
  if (AText == "PAL") return ntPAL;
  if (AText == "NTSC") return ntNTSC;
  return ntAuto;
}

void SettingsToOutputOptions(const TCurrentOutputSettings& S, TOutputOptions& AOptions, TSettingsCopy AMode) {
  if (!S.Video_VideoCodec.empty()) {
    AOptions.VideoCodec = S.Video_VideoCodec;
    // Written together with the codec, so a preset left from libx264 is cleared when the codec
    // becomes, say, "mpeg4".
    AOptions.VideoPreset = S.Video_VideoCodec == "libx264" ? "libx264-default" : "";
  }
  if (!S.Video_AudioCodec.empty() && S.Video_AudioCodec != kAutoAudioCodec) AOptions.AudioCodec = S.Video_AudioCodec;
  if (!S.Video_FrameRate.empty()) AOptions.FrameRate = S.Video_FrameRate;
  AOptions.DisableVideo = S.Video_DisableVideo;
  if (!S.Video_AudioChannels.empty()) AOptions.AudioChannels = StrToInt(S.Video_AudioChannels);
  if (!S.Video_AudioSampleRate.empty() && S.Video_AudioSampleRate != catalogue::AutoSampleRate)
    AOptions.AudioSampleRate = StrToInt(S.Video_AudioSampleRate);
  if (!S.Video_FrameSize.empty()) AOptions.FrameSize = S.Video_FrameSize;
  // An empty text keeps the record's target, while an unknown one resets it to ttIgnore.
  if (!S.Video_TargetType.empty()) AOptions.TargetType = TargetTypeOfText(S.Video_TargetType);
  // Has no guard, unlike the target type: an empty text turns a PAL already in the record into
  // ntAuto.
  AOptions.NormType = NormTypeOfText(S.Video_NormType);
  // The mode counts only for the unchanged volume: a record holding 512 keeps it in a DormantCopy
  // but gets 256 as a NewTask.
  if (S.Video_AudioVolume != catalogue::UnchangedVolume) AOptions.AudioVolume = StrToInt(S.Video_AudioVolume);
  else if (AMode == TSettingsCopy::NewTask) AOptions.AudioVolume = 256;
  if (!S.Video_FrameAspectRatio.empty()) AOptions.FrameAspectRatio = S.Video_FrameAspectRatio;
  if (S.Video_AudioBitrate != catalogue::AutoAudioBitrate && S.Video_AudioBitrate != catalogue::AutoAudioBitrateAlt)
    AOptions.AudioBitrate = S.Video_AudioBitrate;
  if (!S.Video_FileFormat.empty()) AOptions.FileFormat = S.Video_FileFormat;
  if (!S.Video_VideoFilters.empty()) AOptions.VideoFilters = S.Video_VideoFilters;
  if (!S.Video_VideoTag.empty()) AOptions.VideoTag = S.Video_VideoTag;
  if (S.Video_VideoBitrate != catalogue::NoVideoBitrate) AOptions.VideoBitrate = S.Video_VideoBitrate;
}
