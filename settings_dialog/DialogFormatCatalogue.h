// The output settings dialog's own format catalogue: its 12 categories ("常用视频" to "Flash视频") and the
// formats of each, and the dialog preset code that names a format.
//
//   dialog preset code = 100 * (category index + 1) + format index
//
// The category index is the item index of the dialog's category combo, the format index the item index of
// its format combo. The 109 codes in use are 100-114, 200-212, 300-309, 400-413, 500-505, 600-604, 700-713,
// 800-804, 900-909, 1000-1007, 1100-1104 and 1200-1203; they key the dialog's preset defaults
// (DialogPresetDefaults.h) and parameter choices (DialogChoices.h). These tables stand apart from the main
// window's catalogue (catalogue/FormatCatalogue.h), whose codes mean other formats.
//
// Constant data and pure routines; callable from any thread.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace settings_dialog {

inline constexpr int DialogCategoryCount = 12;
inline constexpr int DialogFormatCount = 109;

// One format of a category: the item's title (name with file pattern, shown as the heading) and caption
// (the one-line description under it). Texts are exact, trailing blanks included.
struct TDialogFormat {
  int Code;
  std::string_view Title;
  std::string_view Caption;
};

// Captions of the 12 category items, in item-index order; an item's picture index is its item index.
std::span<const std::string_view> DialogCategoryCaptions();

// The formats of a category in format-index order; empty for an index outside 0..11.
std::span<const TDialogFormat> DialogFormatList(int ACategoryIndex);

constexpr int DialogPresetCode(int ACategoryIndex, int AFormatIndex) {
  return 100 * (ACategoryIndex + 1) + AFormatIndex;
}

// The format a code names, or nullptr.
const TDialogFormat* FindDialogFormat(int ACode);

// The 109 codes in ascending order.
std::vector<int> AllDialogPresetCodes();

}  // namespace settings_dialog
