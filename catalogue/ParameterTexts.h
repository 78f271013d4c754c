// Reading the six parameter combos back into the current output settings, and the parameter index string
// through which a list row remembers the combos' positions.
//
// Text-to-value rules (the texts are items of the choice lists):
//   size          "保持原分辨率", "该格式无视频" -> empty; else the text ("640*480")
//   frame rate    "保持原帧速率", "无视频" -> empty; else the text ("25.00")
//   video bitrate "无视频" -> -1000; else the number in front of "kbps" * 1000 ("768 kbps" -> 768000)
//   audio bitrate "自动音频比特率" -> -1000; else the number in front of "kbps" * 1000, a decimal number
//                 exactly ("12.2 kbps" -> 12200, "4.75 kbps" -> 4750)
//   sample rate   "自动音频采样率" -> "AUTO" or empty (see TAutoSampleRate); else the text ("44100")
//   aspect        "保持原视频模式", "无视频" -> empty; "普通视频4:3模式" -> "4:3"; "宽屏视频16:9模式" -> "16:9";
//                 "宽屏视频37:20模式" -> "37:20"; "宽屏视频47:20模式" -> "47:20"; any other text leaves the field
// A bitrate text whose number is missing or malformed gives -1 (the unset value, which leaves the encoder's
// default). Pure routines; callable from any thread.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/CurrentOutputSettings.h"
#include "catalogue/ParameterChoices.h"

namespace catalogue {

// What "自动音频采样率" becomes: "AUTO" when all six combos are read for a file, an empty text when the
// sample rate combo alone changes with a row selected. Both mean the automatic sample rate.
enum class TAutoSampleRate { Auto, Empty };

std::string FrameSizeOfText(std::string_view AText);
std::string FrameRateOfText(std::string_view AText);
int VideoBitrateOfText(std::string_view AText);
int AudioBitrateOfText(std::string_view AText);
std::string SampleRateOfText(std::string_view AText, TAutoSampleRate AAuto);
// The aspect of a text; nullopt for a text outside the rules (the field is then left as it is).
std::optional<std::string> AspectOfText(std::string_view AText);

// Writes one combo's text into its field of ASettings by the rules above and returns the text that the
// row's sub-item of that combo receives: the field's value, a bitrate as decimal text.
std::string ApplyParamText(TParamCombo ACombo, std::string_view AText, TAutoSampleRate AAuto,
                           TCurrentOutputSettings& ASettings);

// The shown texts of the six combos.
struct TParamTexts {
  std::string Size;
  std::string VideoBitrate;
  std::string FrameRate;
  std::string AudioBitrate;
  std::string SampleRate;
  std::string Aspect;
};

// The six texts, each read through AText(combo), e.g. a window's combo for that parameter.
template <class TReader>
TParamTexts ReadParamTexts(TReader&& AText) {
  TParamTexts texts;
  for (TParamCombo combo : FillOrder)
    OfCombo(combo, texts.Size, texts.VideoBitrate, texts.FrameRate, texts.AudioBitrate, texts.SampleRate,
            texts.Aspect) = AText(combo);
  return texts;
}

// The order in which all six combos are read into the settings.
inline constexpr TParamCombo ReadOrder[] = {TParamCombo::Size,       TParamCombo::FrameRate,
                                            TParamCombo::VideoBitrate, TParamCombo::SampleRate,
                                            TParamCombo::AudioBitrate, TParamCombo::Aspect};

// Reads all six combos into ASettings in ReadOrder (the sample rate's automatic item as "AUTO").
void ApplyParamTexts(const TParamTexts& ATexts, TCurrentOutputSettings& ASettings);

// A preset that sets a target (VCD, SVCD or DVD, with a norm) leaves frame size, frame rate, bitrates,
// sample rate and aspect to the target, while its combos offer ordinary lists whose default items name
// other values (preset 1500, DVD PAL: "704*480", "29.97", "44100"...). On such a preset a combo left on
// its default item stands for the target's value: reading it keeps the preset's own value of that field
// (empty, or the bitrate sentinel -1000), so the target decides. Any other item, picked by the user or
// restored from a row, is read by its text as on every other preset.
//
// True when ACombo of preset APresetCode standing at item AItemIndex is such a default item.
bool ComboStandsForTarget(int APresetCode, TParamCombo ACombo, int AItemIndex);

// Reads one combo of the main window's preset APresetCode into ASettings: by its text (ApplyParamText),
// or, where ComboStandsForTarget, the preset's own value of the field. Returns the row text of the value.
std::string ApplyPresetParam(int APresetCode, TParamCombo ACombo, int AItemIndex, std::string_view AText,
                             TAutoSampleRate AAuto, TCurrentOutputSettings& ASettings);

// Sub-item of a list row that holds a combo's value: size 15, video bitrate 16, frame rate 17, audio
// bitrate 18, sample rate 19, aspect 20.
int RowSubItemOf(TParamCombo ACombo);

// The parameter index string: 12 characters, two decimal digits for each combo's item index, pairs in the
// order size, video bitrate, audio bitrate, aspect, frame rate, sample rate.
inline constexpr std::size_t ParamIndexStringLength = 12;

// Pair number (1 to 6) of a combo in the parameter index string.
int ParamIndexPairOf(TParamCombo ACombo);

// "0" + digit for 0 to 9, the decimal text for 10 to 99. A negative index (a combo without selection)
// gives "00" and an index above 99 gives "99", so the string keeps its length.
std::string TwoDigitIndex(int AIndex);

// The string of six item indexes given in fill order (size, video bitrate, frame rate, audio bitrate,
// sample rate, aspect; see FillOrder).
std::string ParamIndexString(const std::array<int, 6>& AIndexesInFillOrder);

// AOld with the pair of ACombo replaced by AIndex; the other pairs are kept. A string shorter than 12
// characters is first padded with "0".
std::string ReplaceParamIndex(std::string_view AOld, TParamCombo ACombo, int AIndex);

// The item index kept for ACombo; -1 when the pair is missing or not two digits.
int ParamIndexOf(std::string_view AString, TParamCombo ACombo);

}  // namespace catalogue
