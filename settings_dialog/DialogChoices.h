// The parameter choices of the output settings dialog: the 50 fixed lists that its six parameter combos
// can receive, and for each of the 109 dialog preset codes the list and default item of every combo and
// whether the format is audio-only.
//
// Lists (item 0 first; the texts are what the read-back parses, see DialogReadBack.h):
//   S1-S19 frame size, VB1-VB10 video bitrate, FR1-FR7 frame rate, AB1-AB6 audio bitrate,
//   SR1-SR5 sample rate, AS1-AS3 aspect.
// S3, VB6, FR3 and AS3 are the one-item no-video lists of the 16 audio-only formats (200-212, 708, 1202,
// 1203). No list offers an automatic audio bitrate or sample rate.
//
// Constant data; callable from any thread.
#pragma once

#include <span>
#include <string_view>

#include "catalogue/ParameterChoices.h"

namespace settings_dialog {

// Ids of the 50 lists, grouped by combo.
enum TDialogListId : int {
  dlS1, dlS2, dlS3, dlS4, dlS5, dlS6, dlS7, dlS8, dlS9, dlS10, dlS11, dlS12, dlS13, dlS14, dlS15, dlS16, dlS17,
  dlS18, dlS19,
  dlVB1, dlVB2, dlVB3, dlVB4, dlVB5, dlVB6, dlVB7, dlVB8, dlVB9, dlVB10,
  dlFR1, dlFR2, dlFR3, dlFR4, dlFR5, dlFR6, dlFR7,
  dlAB1, dlAB2, dlAB3, dlAB4, dlAB5, dlAB6,
  dlSR1, dlSR2, dlSR3, dlSR4, dlSR5,
  dlAS1, dlAS2, dlAS3,
  DialogListCount
};

struct TDialogChoiceList {
  std::string_view Name;          // "S1"
  catalogue::TParamCombo Combo;   // the combo that the list belongs to
  std::span<const std::string_view> Items;
};

// All 50 lists, indexed by TDialogListId.
std::span<const TDialogChoiceList> DialogChoiceLists();
const TDialogChoiceList& DialogChoiceList(TDialogListId AId);

// A combo's list and default item for one format.
struct TDialogChoice {
  TDialogListId List;
  int DefaultIndex;

  const TDialogChoiceList& Items() const { return DialogChoiceList(List); }
  std::string_view DefaultText() const { return DialogChoiceList(List).Items[DefaultIndex]; }
};

struct TDialogChoiceRow {
  int Code;
  TDialogChoice Size;
  TDialogChoice VideoBitrate;
  TDialogChoice FrameRate;
  TDialogChoice AudioBitrate;
  TDialogChoice SampleRate;
  TDialogChoice Aspect;
  bool AudioOnly;  // the size, video bitrate, frame rate and aspect combos end disabled

  const TDialogChoice& Of(catalogue::TParamCombo ACombo) const;
};

// The 109 rows in ascending code order.
std::span<const TDialogChoiceRow> DialogChoiceRows();

// The row of a dialog preset code, or nullptr (any code outside the 109, such as that of a combo without
// selection).
const TDialogChoiceRow* FindDialogChoices(int ACode);

}  // namespace settings_dialog
