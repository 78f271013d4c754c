// The current output settings of the main window: the group of Video_* fields through which the chosen
// preset, adjusted by the six parameter combos, reaches the handlers that add files (which turn it into a
// task's output options), and which the preset and combo handlers copy into the selected list row.
//
// Texts are UTF-8; integers are bit/s. Sentinels:
//   Video_VideoBitrate  -1000 no video choice applies (not passed on); -1 unset
//   Video_AudioBitrate  -1000 or -2000 automatic (not passed on; only -1000 is ever written here); -1 unset
//   Video_AudioSampleRate "AUTO" or empty: automatic
//   Video_AudioCodec    "AUTO" or empty: the container's default encoder
//   Video_AudioVolume   "256": unchanged
//   Video_FrameSize, Video_FrameRate, Video_FrameAspectRatio, Video_AudioChannels empty: keep the source's
// A plain value type; owned by the main window and used on its thread only.
#pragma once

#include <string>

namespace catalogue {

inline constexpr int NoVideoBitrate = -1000;   // Video_VideoBitrate when no video choice applies
inline constexpr int AutoAudioBitrate = -1000;  // Video_AudioBitrate of the automatic choice
inline constexpr int AutoAudioBitrateAlt = -2000;
inline constexpr int UnsetBitrate = -1;  // the reset value of both bitrates
inline constexpr const char* AutoSampleRate = "AUTO";
inline constexpr const char* UnchangedVolume = "256";

}  // namespace catalogue

struct TCurrentOutputSettings {
  std::string Video_OutPutFileName;  // full output path of the file being added
  std::string Video_AddFileName;     // full path of the input file being added; Reset leaves it
  std::string Video_FileExt;         // the preset's extension with its dot, or empty; informational only
  std::string Video_AudioChannels;
  std::string Video_AudioSampleRate;
  std::string Video_FrameSize;  // "640*480"
  std::string Video_FrameRate;  // "25", "29.97"
  std::string Video_NormType;   // "PAL", "NTSC" or empty
  std::string Video_VideoFilters;
  std::string Video_AudioVolume;
  std::string Video_FrameAspectRatio;  // "4:3", "16:9", "37:20", "47:20" or empty
  std::string Video_VideoCodec;        // "libx264" also selects the encoder preset "libx264-default"
  std::string Video_AudioCodec;
  std::string Video_CopyTimestamp;
  std::string Video_FileFormat;
  std::string Video_TargetType;  // "vcd", "svcd", "dvd" or empty
  std::string Video_VideoTag;    // FourCC such as "XVID" or "DX50", or empty
  int Video_VideoBitrate = 0;
  int Video_AudioBitrate = 0;
  int Video_TimeStart = 0;
  int Video_TimeLength = 0;
  bool Video_DisableVideo = false;

  // Every field takes its reset value: empty texts, Video_AudioVolume "256", the four integers -1,
  // Video_DisableVideo False. Video_AddFileName keeps its value. (A default-constructed group holds empty
  // texts, zeros and False, as the window's fields do before the first reset.)
  void Reset();
};
