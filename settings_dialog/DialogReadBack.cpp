/*
 * Turns the shown combo texts into settings values, leaving the parsing to the helpers of
 * catalogue/ParameterTexts.h. Each field is stored as soon as its text is converted, so an
 * exception in a bitrate step leaves the later fields untouched.
 */
#include "settings_dialog/DialogReadBack.h"

#include <string>
#include <string_view>

#include "platform/Exception.h"

namespace settings_dialog {

using catalogue::TAutoSampleRate;
using catalogue::TParamCombo;

namespace {

// The number text of a bitrate item: what stands before its first "kbps", blanks trimmed.
std::string NumberText(std::string_view AText) {
  // Without "kbps" find gives npos, and the whole text is kept.
  AText = AText.substr(0, AText.find("kbps"));
  const std::size_t first = AText.find_first_not_of(' ');
  // An empty or blank text yields an empty number, quoted as '' in the message.
  if (first == std::string_view::npos) return {};
  const std::size_t last = AText.find_last_not_of(' ');
  return std::string(AText.substr(first, last - first + 1));
}

[[noreturn]] void RaiseConversionError(std::string_view AText, bool ADecimal) {
  throw Exception("'" + NumberText(AText) + "' is not a valid " + (ADecimal ? "floating point" : "integer") +
                  " value");
}

}  // namespace

void ReadBackDialogParams(const catalogue::TParamTexts& ATexts, TCurrentOutputSettings& ASettings) {
  ASettings.Video_FrameSize = catalogue::FrameSizeOfText(ATexts.Size);
  ASettings.Video_FrameRate = catalogue::FrameRateOfText(ATexts.FrameRate);

  // The helpers give -1 for a malformed number; no item of a list reads so.
  const int videoBitrate = catalogue::VideoBitrateOfText(ATexts.VideoBitrate);
  if (videoBitrate == catalogue::UnsetBitrate) RaiseConversionError(ATexts.VideoBitrate, false);
  ASettings.Video_VideoBitrate = videoBitrate;

  ASettings.Video_AudioSampleRate = catalogue::SampleRateOfText(ATexts.SampleRate, TAutoSampleRate::Auto);

  const int audioBitrate = catalogue::AudioBitrateOfText(ATexts.AudioBitrate);
  // The dot only selects the wording: "x.5 kbps" is reported as floating point, "x kbps" as
  // integer.
  if (audioBitrate == catalogue::UnsetBitrate)
    RaiseConversionError(ATexts.AudioBitrate, NumberText(ATexts.AudioBitrate).find('.') != std::string::npos);
  ASettings.Video_AudioBitrate = audioBitrate;

  // No value means an unknown text; the aspect set by the preset then stays.
  if (std::optional<std::string> aspect = catalogue::AspectOfText(ATexts.Aspect))
    ASettings.Video_FrameAspectRatio = std::move(*aspect);
}

}  // namespace settings_dialog
