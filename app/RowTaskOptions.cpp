#include "app/RowTaskOptions.h"

#include "app/FileRows.h"
#include "app/OutputOptionsFromSettings.h"

namespace {

constexpr const char* kX264 = "libx264";
constexpr const char* kX264Preset = "libx264-default";
constexpr const char* kAuto = "AUTO";

// The fields that a target (VCD, SVCD, DVD) decides unless the row names a value of its own, set back to
// their defaults.
void LeaveToTarget(TOutputOptions& AOutput) {
  TOutputOptions defaults;
  InitOutputOptions(defaults);
  AOutput.VideoCodec = defaults.VideoCodec;
  AOutput.VideoPreset = defaults.VideoPreset;
  AOutput.AudioCodec = defaults.AudioCodec;
  AOutput.AudioChannels = defaults.AudioChannels;
  AOutput.FrameSize = defaults.FrameSize;
  AOutput.VideoBitrate = defaults.VideoBitrate;
  AOutput.FrameRate = defaults.FrameRate;
  AOutput.AudioBitrate = defaults.AudioBitrate;
  AOutput.AudioSampleRate = defaults.AudioSampleRate;
  AOutput.FrameAspectRatio = defaults.FrameAspectRatio;
}

}  // namespace

void RowTextsToSlotRecords(const std::string& ACaption, const std::vector<std::string>& ASubItems,
                           TInputOptions& AInput, TOutputOptions& AOutput) {
  using namespace file_row;
  static const std::string kEmpty;
  auto text = [&](int AIndex) -> const std::string& {
    return AIndex < static_cast<int>(ASubItems.size()) ? ASubItems[static_cast<std::size_t>(AIndex)] : kEmpty;
  };

  AInput.FileName = ACaption;
  // The catalogue writes sub-items 10 to 23 together whenever it applies a preset to the row (sub-item 21
  // then reads "True" or "False"). Then the row alone says whether its preset has a target, and a disc
  // row's empty texts leave a field to the target: the slot may hold values of another preset (the add
  // ran under another one) or of another file (rows were removed since). A row never selected since its
  // add has sub-items 21 to 23 empty, and its slot holds its own preset's values.
  const bool presetApplied = !text(siDisableVideo).empty();
  const bool discRow = presetApplied && !text(siTargetType).empty();
  if (discRow) LeaveToTarget(AOutput);
  const std::string& videoCodec = text(siVideoCodec);
  if (!videoCodec.empty()) {
    AOutput.VideoCodec = videoCodec;
    AOutput.VideoPreset = videoCodec == kX264 ? kX264Preset : "";
  }
  if (!text(siAudioCodec).empty() && text(siAudioCodec) != kAuto) AOutput.AudioCodec = text(siAudioCodec);
  if (!text(siAudioChannels).empty()) AOutput.AudioChannels = StrToInt(text(siAudioChannels));
  // libx264 takes no tag of its own: a preset's tag would only be meant for the other codecs.
  AOutput.VideoTag = (!text(siVideoTag).empty() && videoCodec != kX264) ? text(siVideoTag) : "";
  if (!text(siFileExt).empty()) AOutput.FileExt = text(siFileExt);
  if (!text(siFrameSize).empty()) AOutput.FrameSize = text(siFrameSize);
  if (!text(siVideoBitrate).empty()) AOutput.VideoBitrate = StrToInt(text(siVideoBitrate));
  if (!text(siFrameRate).empty()) AOutput.FrameRate = text(siFrameRate);
  const std::string& audioBitrate = text(siAudioBitrate);
  if (audioBitrate != "-1000" && audioBitrate != "-2000") AOutput.AudioBitrate = StrToInt(audioBitrate);
  if (!text(siSampleRate).empty() && text(siSampleRate) != kAuto) AOutput.AudioSampleRate = StrToInt(text(siSampleRate));
  if (!text(siAspect).empty()) AOutput.FrameAspectRatio = text(siAspect);
  AOutput.DisableVideo = text(siDisableVideo) == "True";
  if (!text(siTargetType).empty()) AOutput.TargetType = TargetTypeOfText(text(siTargetType));
  else if (presetApplied) AOutput.TargetType = ttIgnore;
  AOutput.NormType = NormTypeOfText(text(siNormType));
}
