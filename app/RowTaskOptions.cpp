#include "app/RowTaskOptions.h"

#include "app/FileRows.h"
#include "app/OutputOptionsFromSettings.h"

namespace {

constexpr const char* kX264 = "libx264";
constexpr const char* kX264Preset = "libx264-default";
constexpr const char* kAuto = "AUTO";

// The fields that a row's settings texts cover, set back to their defaults: a row to which a preset was
// applied names all of them, and an empty text there means the default (for a disc row: the target's
// value), never another file's value left in the slot.
void ResetRowFields(TOutputOptions& AOutput) {
  TOutputOptions defaults;
  InitOutputOptions(defaults);
  AOutput.VideoCodec = defaults.VideoCodec;
  AOutput.VideoPreset = defaults.VideoPreset;
  AOutput.AudioCodec = defaults.AudioCodec;
  AOutput.AudioChannels = defaults.AudioChannels;
  AOutput.FileExt = defaults.FileExt;
  AOutput.FrameSize = defaults.FrameSize;
  AOutput.VideoBitrate = defaults.VideoBitrate;
  AOutput.FrameRate = defaults.FrameRate;
  AOutput.AudioBitrate = defaults.AudioBitrate;
  AOutput.AudioSampleRate = defaults.AudioSampleRate;
  AOutput.FrameAspectRatio = defaults.FrameAspectRatio;
  AOutput.TargetType = defaults.TargetType;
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
  // The add and the catalogue write sub-items 10 to 23 together (sub-item 21 then reads "True" or
  // "False"): such a row alone says how its file converts. The slot it is built into may hold another
  // file's values (rows were removed or moved since), or its own file's values of another preset.
  if (!text(siDisableVideo).empty()) ResetRowFields(AOutput);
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
  AOutput.NormType = NormTypeOfText(text(siNormType));
}
