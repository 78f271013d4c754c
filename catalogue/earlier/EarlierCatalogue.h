// The earlier preset catalogue: a second, older arrangement of the output presets kept beside the live
// catalogue (FormatCatalogue.h). It has 17 categories of its own, each with a fixed list of formats, and
// names a preset by its earlier preset code:
//   earlier preset code = 100 * (earlier category index + 1) + format index
// 147 codes in all, from 100 to 1706. The category index is the item index of the earlier category combo,
// the format index the item index of the format combo once that combo holds the category's list.
// Constant data and pure routines; callable from any thread.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace catalogue::earlier {

inline constexpr int CategoryCount = 17;  // earlier category indexes 0 to 16
inline constexpr int PresetCount = 147;   // formats of all 17 lists together

// One item of the earlier category combo: its caption and its picture in that combo's picture list.
struct TCategory {
  std::string_view Caption;
  int ImageIndex;
};

// One format of a category's list. In the format combo the item shows Title (the format's name, ending
// in its file pattern such as "(*.avi)") above Caption (a one-line description); its picture is the
// format index modulo 2.
struct TFormat {
  std::string_view Title;
  std::string_view Caption;
};

// The 17 categories in item-index order.
std::span<const TCategory> Categories();

// The formats of a category in format-index order; empty for an index outside 0..16.
std::span<const TFormat> FormatList(int ACategoryIndex);

// Picture index of a format item: picture 0 and 1 alternate down the list, 0 first.
constexpr int FormatImageIndex(int AFormatIndex) { return AFormatIndex % 2; }

// No range check: item indexes enter as they are (-1 for a combo without selection).
constexpr int PresetCode(int ACategoryIndex, int AFormatIndex) { return 100 * (ACategoryIndex + 1) + AFormatIndex; }

// The format an earlier preset code names, or nullptr (a code below 100, or a format index past the
// category's list).
const TFormat* FindFormat(int APresetCode);

// The 147 earlier preset codes in ascending order.
std::vector<int> AllPresetCodes();

}  // namespace catalogue::earlier
