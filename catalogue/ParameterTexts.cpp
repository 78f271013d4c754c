/*
 * Turns the texts of the parameter combos into output settings and packs the selected positions
 * into a string of two-digit pairs. For one combo, ApplyPresetParam first asks
 * ComboStandsForTarget whether the preset's own stored value applies; otherwise ApplyParamText
 * parses the text. ApplyParamTexts parses a whole set of texts in ReadOrder. The index string has
 * its own pair order, which writing and reading share through ParamIndexPairOf. No state is kept
 * between calls: results go into the caller's settings or the returned string.
 */
#include "catalogue/ParameterTexts.h"

#include <climits>

#include "catalogue/PresetDefaults.h"

namespace catalogue {

namespace {

std::string_view Trim(std::string_view AText) {
  const std::size_t first = AText.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  // Cannot be npos here, since a non-blank character was found above.
  const std::size_t last = AText.find_last_not_of(' ');
  return AText.substr(first, last - first + 1);
}

// The part of a bitrate text in front of its first "kbps", blanks trimmed.
std::string_view BitrateNumber(std::string_view AText) {
  const std::size_t kbps = AText.find("kbps");
  return Trim(kbps == std::string_view::npos ? AText : AText.substr(0, kbps));
}

bool IsDigits(std::string_view AText) {
  // An empty text must fail, so that ".5" and "5." are rejected by the checks on whole and
  // fraction.
  if (AText.empty()) return false;
  for (char c : AText)
    if (c < '0' || c > '9') return false;
  return true;
}

// ANumber kbit/s in bit/s: an unsigned decimal number with an optional fraction, taken exactly to the
// bit; -1 when malformed or out of range.
int KbpsToBitrate(std::string_view ANumber, bool AAllowFraction) {
  std::string_view whole = ANumber, fraction;
  if (const std::size_t dot = ANumber.find('.'); dot != std::string_view::npos) {
    if (!AAllowFraction) return -1;
    whole = ANumber.substr(0, dot);
    fraction = ANumber.substr(dot + 1);
    if (!IsDigits(fraction)) return -1;
  }
  if (!IsDigits(whole)) return -1;
  long long value = 0;
  for (char c : whole) {
    value = value * 10 + (c - '0');
    // Tested after each digit, so that a long row of digits cannot overflow value; the largest
    // whole part accepted is 2147483.
    if (value > INT_MAX / 1000) return -1;
  }
  value *= 1000;
  int scale = 100;
  // The first three fraction digits count 100, 10 and 1 bit/s, further ones are dropped: "22.05"
  // gives 22000 + 0 + 50 = 22050.
  for (std::size_t i = 0; i < fraction.size() && scale > 0; ++i, scale /= 10) value += (fraction[i] - '0') * scale;
  // The fraction can still pass the limit: "2147483.647" is exactly INT_MAX, "2147483.648" gives
  // -1.
  return value > INT_MAX ? -1 : static_cast<int>(value);
}

}  // namespace

std::string FrameSizeOfText(std::string_view AText) {
  if (AText == "保持原分辨率" || AText == "该格式无视频") return {};
  return std::string(AText);
}

std::string FrameRateOfText(std::string_view AText) {
  if (AText == "保持原帧速率" || AText == "无视频") return {};
  return std::string(AText);
}

int VideoBitrateOfText(std::string_view AText) {
  if (AText == "无视频") return NoVideoBitrate;
  // Video bitrates must be whole numbers: "1200 kbps" gives 1200000, "1200.5 kbps" gives -1.
  return KbpsToBitrate(BitrateNumber(AText), false);
}

int AudioBitrateOfText(std::string_view AText) {
  if (AText == "自动音频比特率") return AutoAudioBitrate;
  return KbpsToBitrate(BitrateNumber(AText), true);
}

std::string SampleRateOfText(std::string_view AText, TAutoSampleRate AAuto) {
  if (AText == "自动音频采样率") return AAuto == TAutoSampleRate::Auto ? AutoSampleRate : "";
  return std::string(AText);
}

// An empty string is a valid result (no aspect set); nullopt marks a text that is not one of the
// known captions.
std::optional<std::string> AspectOfText(std::string_view AText) {
  if (AText == "保持原视频模式" || AText == "无视频") return std::string();
  if (AText == "普通视频4:3模式") return std::string("4:3");
  if (AText == "宽屏视频16:9模式") return std::string("16:9");
  if (AText == "宽屏视频37:20模式") return std::string("37:20");
  if (AText == "宽屏视频47:20模式") return std::string("47:20");
  return std::nullopt;
}

// Stores the parsed value in the combo's own field and returns that field as text, numbers in
// decimal.
std::string ApplyParamText(TParamCombo ACombo, std::string_view AText, TAutoSampleRate AAuto,
                           TCurrentOutputSettings& ASettings) {
  switch (ACombo) {
    case TParamCombo::Size:
      return ASettings.Video_FrameSize = FrameSizeOfText(AText);
    case TParamCombo::VideoBitrate:
      ASettings.Video_VideoBitrate = VideoBitrateOfText(AText);
      return std::to_string(ASettings.Video_VideoBitrate);
    case TParamCombo::FrameRate:
      return ASettings.Video_FrameRate = FrameRateOfText(AText);
    case TParamCombo::AudioBitrate:
      ASettings.Video_AudioBitrate = AudioBitrateOfText(AText);
      return std::to_string(ASettings.Video_AudioBitrate);
    case TParamCombo::SampleRate:
      return ASettings.Video_AudioSampleRate = SampleRateOfText(AText, AAuto);
    case TParamCombo::Aspect:
      break;
  }
  // An unknown aspect text leaves the previous ratio in place, and that ratio is then returned.
  if (std::optional<std::string> aspect = AspectOfText(AText)) ASettings.Video_FrameAspectRatio = std::move(*aspect);
  return ASettings.Video_FrameAspectRatio;
}

void ApplyParamTexts(const TParamTexts& ATexts, TCurrentOutputSettings& ASettings) {
  for (TParamCombo combo : ReadOrder)
    ApplyParamText(combo, OfCombo(combo, ATexts.Size, ATexts.VideoBitrate, ATexts.FrameRate, ATexts.AudioBitrate,
                                  ATexts.SampleRate, ATexts.Aspect),
                   TAutoSampleRate::Auto, ASettings);
}

// True when the preset has a target type and the item is the combo's default one. A code missing
// from either table gives false, and the order of the tests keeps the null pointers from being
// read.
bool ComboStandsForTarget(int APresetCode, TParamCombo ACombo, int AItemIndex) {
  const TPresetDefaults* defaults = FindPresetDefaults(APresetCode);
  const TPresetChoices* choices = FindPresetChoices(APresetCode);
  return defaults && choices && !defaults->TargetType.empty() && choices->Of(ACombo).DefaultIndex == AItemIndex;
}

std::string ApplyPresetParam(int APresetCode, TParamCombo ACombo, int AItemIndex, std::string_view AText,
                             TAutoSampleRate AAuto, TCurrentOutputSettings& ASettings) {
  // Past this line AText and AAuto are ignored: the preset's stored value is used instead of the
  // caption.
  if (!ComboStandsForTarget(APresetCode, ACombo, AItemIndex)) return ApplyParamText(ACombo, AText, AAuto, ASettings);
  // Cannot be null, because ComboStandsForTarget has already required an entry for this code.
  const TPresetDefaults& preset = *FindPresetDefaults(APresetCode);
  switch (ACombo) {
    case TParamCombo::Size:
      return ASettings.Video_FrameSize = preset.FrameSize;
    case TParamCombo::VideoBitrate:
      ASettings.Video_VideoBitrate = preset.VideoBitrate;
      return std::to_string(ASettings.Video_VideoBitrate);
    case TParamCombo::FrameRate:
      return ASettings.Video_FrameRate = preset.FrameRate;
    case TParamCombo::AudioBitrate:
      ASettings.Video_AudioBitrate = preset.AudioBitrate;
      return std::to_string(ASettings.Video_AudioBitrate);
    case TParamCombo::SampleRate:
      return ASettings.Video_AudioSampleRate = preset.AudioSampleRate;
    case TParamCombo::Aspect:
      break;
  }
  return ASettings.Video_FrameAspectRatio = preset.FrameAspectRatio;
}

int RowSubItemOf(TParamCombo ACombo) {
  switch (ACombo) {
    case TParamCombo::Size: return 15;
    case TParamCombo::VideoBitrate: return 16;
    case TParamCombo::FrameRate: return 17;
    case TParamCombo::AudioBitrate: return 18;
    case TParamCombo::SampleRate: return 19;
    case TParamCombo::Aspect: break;
  }
  return 20;
}

// Pair numbers count from 1 and differ from FillOrder: audio bitrate and aspect come before frame
// rate. Changing a number would make stored index strings read differently.
int ParamIndexPairOf(TParamCombo ACombo) {
  switch (ACombo) {
    case TParamCombo::Size: return 1;
    case TParamCombo::VideoBitrate: return 2;
    case TParamCombo::AudioBitrate: return 3;
    case TParamCombo::Aspect: return 4;
    case TParamCombo::FrameRate: return 5;
    case TParamCombo::SampleRate: break;
  }
  return 6;
}

// Clamps to 0..99 so that a pair is exactly two characters: -1 gives "00", 7 gives "07", 150 gives
// "99".
std::string TwoDigitIndex(int AIndex) {
  if (AIndex < 0) AIndex = 0;
  if (AIndex > 99) AIndex = 99;
  return AIndex < 10 ? "0" + std::to_string(AIndex) : std::to_string(AIndex);
}

// Positions 3, 12, 0, 4, 1, 2 in fill order give a string that starts with "031204020001".
std::string ParamIndexString(const std::array<int, 6>& AIndexesInFillOrder) {
  std::string result(ParamIndexStringLength, '0');
  for (std::size_t i = 0; i < AIndexesInFillOrder.size(); ++i)
    result = ReplaceParamIndex(result, FillOrder[i], AIndexesInFillOrder[i]);
  return result;
}

std::string ReplaceParamIndex(std::string_view AOld, TParamCombo ACombo, int AIndex) {
  std::string result(AOld);
  // A short or empty old string is filled with '0', so missing pairs become position 0; a longer
  // one keeps its tail.
  if (result.size() < ParamIndexStringLength) result.resize(ParamIndexStringLength, '0');
  result.replace(2 * (ParamIndexPairOf(ACombo) - 1), 2, TwoDigitIndex(AIndex));
  return result;
}

// Needs only the combo's own pair to be present: eight characters are enough for the aspect
// (offset 6) but give -1 for the frame rate (offset 8).
int ParamIndexOf(std::string_view AString, TParamCombo ACombo) {
  const std::size_t at = 2 * (ParamIndexPairOf(ACombo) - 1);
  if (AString.size() < at + 2) return -1;
  const std::string_view pair = AString.substr(at, 2);
  if (!IsDigits(pair)) return -1;
  return (pair[0] - '0') * 10 + (pair[1] - '0');
}

}  // namespace catalogue
