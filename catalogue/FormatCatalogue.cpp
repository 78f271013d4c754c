/*
 * Converts between menu indexes, category ids and preset codes, and cuts an output extension out
 * of a format caption. Menu positions resolve to a category id first; codes resolve back through
 * FormatList, whose length decides whether a format exists.
 */
#include "catalogue/FormatCatalogue.h"

#include <array>

namespace catalogue {

int CategoryIdOfMenuIndex(int AMenuIndex) {
  if (AMenuIndex < 0 || AMenuIndex >= CategoryMenuCount) return -1;
  return CategoryMenu()[AMenuIndex].CategoryId;
}

int MenuIndexOfCategoryId(int ACategoryId) {
  const auto menu = CategoryMenu();
  for (int i = 0; i < static_cast<int>(menu.size()); ++i)
    if (menu[i].CategoryId == ACategoryId) return i;
  return -1;
}

int PresetCodeOfMenu(int AMenuIndex, int AFormatIndex) {
  const int categoryId = CategoryIdOfMenuIndex(AMenuIndex);
  return categoryId < 0 ? -1 : PresetCode(categoryId, AFormatIndex);
}

const TFormatItem* FindFormat(int APresetCode) {
  // Must precede the split: -1 would give format index -1, which passes the size test below and
  // reads before the list.
  if (APresetCode < 100) return nullptr;
  const int categoryId = APresetCode / 100 - 1;
  const int formatIndex = APresetCode % 100;
  const auto list = FormatList(categoryId);
  if (formatIndex >= static_cast<int>(list.size())) return nullptr;
  return &list[formatIndex];
}

bool IsPresetCode(int APresetCode) { return FindFormat(APresetCode) != nullptr; }

std::vector<int> AllPresetCodes() {
  std::vector<int> codes;
  codes.reserve(PresetCount);
  // Categories outside, formats inside: codes ascend as long as a list holds at most 100 formats.
  for (int categoryId = 0; categoryId < CategoryCount; ++categoryId) {
    const int count = static_cast<int>(FormatList(categoryId).size());
    for (int formatIndex = 0; formatIndex < count; ++formatIndex)
      codes.push_back(PresetCode(categoryId, formatIndex));
  }
  return codes;
}

namespace {

// Byte offset of the code point that starts AChars code points before the end of AText (0 when the text
// is shorter). Continuation bytes (10xxxxxx) never start a code point.
std::size_t OffsetFromEnd(std::string_view AText, int AChars) {
  std::size_t pos = AText.size();
  while (AChars > 0 && pos > 0) {
    --pos;
    while (pos > 0 && (static_cast<unsigned char>(AText[pos]) & 0xC0) == 0x80) --pos;
    --AChars;
  }
  return pos;
}

struct TExtensionFixUp {
  std::string_view Chars;
  std::string_view Extension;
};

// Keys are the four characters cut, not extensions: "(*.flac)" yields "flac" without its dot,
// "(*.rm)" yields "*.rm" with the star.
constexpr std::array<TExtensionFixUp, 6> ExtensionFixUps = {{
    {"lac)", ".alac"},
    {"flac", ".flac"},
    {"aiff", ".aiff"},
    {"mpeg", ".mpeg"},
    {"*.rm", ".rm"},
    {"*.ra", ".ra"},
}};

}  // namespace

std::string OutputExtensionOfCaption(std::string_view ACaption) {
  // Both cuts count code points, so a multibyte last character goes whole. For "(*.avi)", last is
  // 6 and first is 2, leaving ".avi".
  const std::size_t last = OffsetFromEnd(ACaption, 1);
  const std::size_t first = OffsetFromEnd(ACaption.substr(0, last), 4);
  const std::string_view chars = ACaption.substr(first, last - first);
  for (const TExtensionFixUp& fixUp : ExtensionFixUps)
    if (chars == fixUp.Chars) return std::string(fixUp.Extension);
  return std::string(chars);
}

}  // namespace catalogue
