// The format catalogue: the category menu, the format list of every output category, and the codes that
// name a preset.
//
// A category id (0 to 34) names one output category; the category menu offers 27 of them, and a menu item's
// picture index is its category id. Each category has a fixed list of formats, and every format is one
// preset. Two codes name a preset:
//   preset code    = 100 * (category id + 1) + format index   (key of the preset tables, 100 to 3512)
//   selection code = 100 * (menu index + 1)  + format index   (kept in a file list row)
// The tables are constant data; every routine here is pure and may be called from any thread.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace catalogue {

inline constexpr int CategoryCount = 35;      // category ids 0 to 34
inline constexpr int CategoryMenuCount = 27;  // menu indexes 0 to 26
inline constexpr int PresetCount = 300;       // formats of all 35 lists together

// One item of the category menu. Its picture index equals CategoryId.
struct TCategoryMenuItem {
  std::string_view Caption;
  int CategoryId;
};

// One item of a format list: the caption shown in the format combo and the item's picture (0 or 1).
// The item's title is always empty.
struct TFormatItem {
  std::string_view Caption;
  int ImageIndex;
};

// The 27 menu items in menu-index order.
std::span<const TCategoryMenuItem> CategoryMenu();

// The formats of a category in format-index order; empty for an id outside 0..34.
std::span<const TFormatItem> FormatList(int ACategoryId);

// Category id of a menu index; -1 for a menu index outside 0..26.
int CategoryIdOfMenuIndex(int AMenuIndex);

// Menu index that leads to a category id; -1 when no menu item does (ids 1, 18, 23, 24, 28, 30, 32, 34)
// or the id is outside 0..34.
int MenuIndexOfCategoryId(int ACategoryId);

constexpr int PresetCode(int ACategoryId, int AFormatIndex) { return 100 * (ACategoryId + 1) + AFormatIndex; }

// Preset code of a menu index and a format index (any format index, -1 included, as the format combo's
// item index gives it); -1 for a menu index outside 0..26.
int PresetCodeOfMenu(int AMenuIndex, int AFormatIndex);

constexpr int SelectionCode(int AMenuIndex, int AFormatIndex) { return 100 * (AMenuIndex + 1) + AFormatIndex; }

struct TSelection {
  int MenuIndex;
  int FormatIndex;
};

// Menu index = code div 100 - 1, format index = code mod 100. No range check: the caller tests the result
// against CategoryMenuCount and the length of the format list.
constexpr TSelection DecodeSelectionCode(int ASelectionCode) {
  return {ASelectionCode / 100 - 1, ASelectionCode % 100};
}

// True when the code names one of the 300 formats.
bool IsPresetCode(int APresetCode);

// The format a preset code names, or nullptr.
const TFormatItem* FindFormat(int APresetCode);

// The 300 preset codes in ascending order.
std::vector<int> AllPresetCodes();

// Output extension of a format caption: the four characters in front of the caption's last character
// ("(*.avi)" gives ".avi"), with the fix-ups "lac)" -> ".alac", "flac" -> ".flac", "aiff" -> ".aiff",
// "mpeg" -> ".mpeg", "*.rm" -> ".rm", "*.ra" -> ".ra". Characters are counted as Unicode code points of the
// UTF-8 text; a caption of fewer than five characters gives the characters there are in front of its last.
std::string OutputExtensionOfCaption(std::string_view ACaption);

}  // namespace catalogue
