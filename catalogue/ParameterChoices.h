// The choice lists of the six parameter combos and the choices of every preset: which list each combo
// receives, which item it selects by default, and whether the preset is audio-only.
//
// 95 fixed lists: SZ0-SZ32 (frame size), VB0-VB38 (video bitrate), FR0-FR7 (frame rate), AB1-AB6 (audio
// bitrate), SR1-SR6 (sample rate), AR0-AR2 (aspect). SZ0, VB0, FR0 and AR0 are the one-item no-video lists
// that exactly the 37 audio-only presets use. Positions count from 0 and are part of a list's identity (a
// list row keeps them in its parameter index string). Constant data; callable from any thread.
#pragma once

#include <span>
#include <string_view>

namespace catalogue {

// The six parameter combos, in the order in which a preset fills them.
enum class TParamCombo { Size, VideoBitrate, FrameRate, AudioBitrate, SampleRate, Aspect };
inline constexpr TParamCombo FillOrder[] = {TParamCombo::Size,         TParamCombo::VideoBitrate,
                                            TParamCombo::FrameRate,    TParamCombo::AudioBitrate,
                                            TParamCombo::SampleRate,   TParamCombo::Aspect};

// Of six values kept per parameter combo, the one that belongs to ACombo.
template <class T>
T& OfCombo(TParamCombo ACombo, T& ASize, T& AVideoBitrate, T& AFrameRate, T& AAudioBitrate, T& ASampleRate,
           T& AAspect) {
  switch (ACombo) {
    case TParamCombo::Size: return ASize;
    case TParamCombo::VideoBitrate: return AVideoBitrate;
    case TParamCombo::FrameRate: return AFrameRate;
    case TParamCombo::AudioBitrate: return AAudioBitrate;
    case TParamCombo::SampleRate: return ASampleRate;
    case TParamCombo::Aspect: break;
  }
  return AAspect;
}

// Ids of the 95 lists, grouped by combo in this order: SZ0..SZ32, VB0..VB38, FR0..FR7, AB1..AB6,
// SR1..SR6, AR0..AR2.
enum TChoiceListId : int {
  clSZ0, clSZ1, clSZ2, clSZ3, clSZ4, clSZ5, clSZ6, clSZ7, clSZ8, clSZ9, clSZ10, clSZ11, clSZ12, clSZ13, clSZ14,
  clSZ15, clSZ16, clSZ17, clSZ18, clSZ19, clSZ20, clSZ21, clSZ22, clSZ23, clSZ24, clSZ25, clSZ26, clSZ27, clSZ28,
  clSZ29, clSZ30, clSZ31, clSZ32,
  clVB0, clVB1, clVB2, clVB3, clVB4, clVB5, clVB6, clVB7, clVB8, clVB9, clVB10, clVB11, clVB12, clVB13, clVB14,
  clVB15, clVB16, clVB17, clVB18, clVB19, clVB20, clVB21, clVB22, clVB23, clVB24, clVB25, clVB26, clVB27, clVB28,
  clVB29, clVB30, clVB31, clVB32, clVB33, clVB34, clVB35, clVB36, clVB37, clVB38,
  clFR0, clFR1, clFR2, clFR3, clFR4, clFR5, clFR6, clFR7,
  clAB1, clAB2, clAB3, clAB4, clAB5, clAB6,
  clSR1, clSR2, clSR3, clSR4, clSR5, clSR6,
  clAR0, clAR1, clAR2,
  ChoiceListCount
};

struct TChoiceList {
  std::string_view Name;  // "SZ1"
  TParamCombo Combo;      // the combo the list belongs to
  std::span<const std::string_view> Items;
};

// All 95 lists, indexed by TChoiceListId.
std::span<const TChoiceList> ChoiceLists();
const TChoiceList& ChoiceList(TChoiceListId AId);

// A combo's list and default position for one preset.
struct TChoice {
  TChoiceListId List;
  int DefaultIndex;

  const TChoiceList& Items() const { return ChoiceList(List); }
  std::string_view DefaultText() const { return ChoiceList(List).Items[DefaultIndex]; }
};

struct TPresetChoices {
  int Code;
  TChoice Size;
  TChoice VideoBitrate;
  TChoice FrameRate;
  TChoice AudioBitrate;
  TChoice SampleRate;
  TChoice Aspect;
  bool VideoOff;  // audio-only: the size, video bitrate, frame rate and aspect combos are disabled

  const TChoice& Of(TParamCombo ACombo) const;
};

// The 300 entries in ascending code order.
std::span<const TPresetChoices> PresetChoicesTable();

// The entry of a preset code, or nullptr (a code outside the catalogue, such as that of a format combo
// without selection).
const TPresetChoices* FindPresetChoices(int APresetCode);

// True for the four combos that an audio-only preset disables (size, video bitrate, frame rate, aspect).
constexpr bool IsVideoCombo(TParamCombo ACombo) {
  return ACombo == TParamCombo::Size || ACombo == TParamCombo::VideoBitrate || ACombo == TParamCombo::FrameRate ||
         ACombo == TParamCombo::Aspect;
}

}  // namespace catalogue
