/*
 * Turns short option texts into numbers, pairs and tables. The map and scale parsers walk their
 * text with one position: ReadCInteger or ReadCDouble moves it past a number, and SkipOne steps
 * over the single character that follows. A missing number simply reads as 0 there and no error is
 * reported. The matrix and the two split routines signal a malformed text through their bool
 * result. StrictTextToInt keeps its own scanner, because it must refuse what the lenient readers
 * would leave unread.
 */
#include "Src/FFmpeg/OptionTextParsers.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>

namespace {

// The cast matters for UTF-8 bytes above 127: isspace is undefined for a negative char.
bool IsBlank(char AChar) { return std::isspace(static_cast<unsigned char>(AChar)) != 0; }

// One separator character, whatever it is, when any is left.
void SkipOne(const std::string& AText, std::size_t& APos) {
  // At the end of the text the position stays put, so the next read finds nothing and gives 0.
  if (APos < AText.size()) ++APos;
}

}  // namespace

int ReadCInteger(const std::string& AText, std::size_t& APos) {
  if (APos >= AText.size()) return 0;
  const char* start = AText.c_str() + APos;
  char* end = nullptr;
  errno = 0;
  // Reading in 64 bits leaves room to clamp afterwards: "3000000000" gives INT_MAX. Base 0 makes
  // "010" read as 8.
  long long value = std::strtoll(start, &end, 0);
  if (end == start) return 0;
  APos += static_cast<std::size_t>(end - start);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

double ReadCDouble(const std::string& AText, std::size_t& APos) {
  std::size_t pos = APos;
  while (pos < AText.size() && IsBlank(AText[pos])) ++pos;
  bool negative = false;
  if (pos < AText.size() && (AText[pos] == '+' || AText[pos] == '-')) negative = AText[pos++] == '-';
  // A second sign is refused here because from_chars takes a minus itself and would read "+-5" as
  // a number.
  if (pos >= AText.size() || AText[pos] == '+' || AText[pos] == '-') return 0.0;
  double value = 0.0;
  const char* first = AText.data() + pos;
  const char* last = AText.data() + AText.size();
  std::from_chars_result result{};
  // from_chars accepts no "0x" prefix, so it is recognised and stepped over by hand.
  if (AText.compare(pos, 2, "0x") == 0 || AText.compare(pos, 2, "0X") == 0)
    result = std::from_chars(first + 2, last, value, std::chars_format::hex);
  // A null pointer means the hexadecimal attempt was not made. If it found no digits, as in "0xg",
  // the decimal attempt reads the "0" and stops at the "x".
  if (result.ptr == nullptr || result.ec == std::errc::invalid_argument)
    result = std::from_chars(first, last, value, std::chars_format::general);
  if (result.ec == std::errc::invalid_argument) return 0.0;
  APos = static_cast<std::size_t>(result.ptr - AText.data());
  return negative ? -value : value;
}

TStreamMapText ParseStreamMapText(const std::string& AValue) {
  TStreamMapText map;
  std::size_t pos = 0;
  map.FileIndex = ReadCInteger(AValue, pos);
  SkipOne(AValue, pos);
  map.StreamIndex = ReadCInteger(AValue, pos);
  // Any leftover character starts the sync part. "1:2" ends here and syncs to 1 and 2, "1:2,0:3"
  // syncs to 0 and 3, and "1:2," syncs to 0 and 0 because its missing numbers read as 0.
  if (pos < AValue.size()) {
    SkipOne(AValue, pos);
    map.SyncFileIndex = ReadCInteger(AValue, pos);
    SkipOne(AValue, pos);
    map.SyncStreamIndex = ReadCInteger(AValue, pos);
  } else {
    map.SyncFileIndex = map.FileIndex;
    map.SyncStreamIndex = map.StreamIndex;
  }
  return map;
}

TMetaDataMapText ParseMetaDataMapText(const std::string& AValue) {
  TMetaDataMapText map;
  std::size_t pos = 0;
  map.OutFile = ReadCInteger(AValue, pos);
  SkipOne(AValue, pos);
  map.InFile = ReadCInteger(AValue, pos);
  return map;
}

TTsScaleText ParseTsScaleText(const std::string& AValue) {
  TTsScaleText scale;
  std::size_t pos = 0;
  // An index of "-1" becomes 4294967295, so a single upper-bound check covers negative indexes
  // too.
  scale.StreamIndex = static_cast<std::uint32_t>(ReadCInteger(AValue, pos));
  SkipOne(AValue, pos);
  scale.Scale = ReadCDouble(AValue, pos);
  return scale;
}

bool ParseMatrixText(const std::string& AValue, std::array<std::uint16_t, 64>& AMatrix, int& AFailedAt) {
  AMatrix.fill(0);
  std::size_t pos = 0;
  // The loop has no condition of its own: it leaves at index 63 or at a missing comma, which keeps
  // AMatrix[i] within its 64 entries.
  for (int i = 0;; ++i) {
    // atoi: blanks, a sign, the digits (the value wraps to 16 bits like the C conversion does).
    std::size_t p = pos;
    while (p < AValue.size() && IsBlank(AValue[p])) ++p;
    bool negative = false;
    if (p < AValue.size() && (AValue[p] == '+' || AValue[p] == '-')) negative = AValue[p++] == '-';
    std::uint32_t value = 0;
    while (p < AValue.size() && AValue[p] >= '0' && AValue[p] <= '9')
      value = value * 10u + static_cast<std::uint32_t>(AValue[p++] - '0');
    // Unsigned arithmetic makes the wrap well defined: "-1" is stored as 65535 and "65537" as 1.
    AMatrix[i] = static_cast<std::uint16_t>(negative ? 0u - value : value);
    if (i == 63) return true;
    // Text between the digits and the comma is passed over, so "8x,9" gives 8 and 9. "1,2,3" fails
    // with AFailedAt 2.
    std::size_t comma = AValue.find(',', pos);
    if (comma == std::string::npos) {
      AFailedAt = i;
      return false;
    }
    pos = comma + 1;
  }
}

bool SplitStreamIdText(const std::string& AValue, std::string& AIndex, std::string& AId) {
  std::size_t colon = AValue.find(':');
  if (colon == std::string::npos) return false;
  AIndex = AValue.substr(0, colon);
  AId = AValue.substr(colon + 1);
  // Both outputs are already overwritten when this gives false. Later colons stay in the value:
  // "0:1:2" splits into "0" and "1:2".
  return !AIndex.empty() && !AId.empty();
}

bool SplitMetadataText(const std::string& AValue, std::string& AKey, std::string& AData) {
  // Unlike a stream id, an empty key or value is accepted here; "title=a=b" gives "title" and
  // "a=b".
  std::size_t eq = AValue.find('=');
  if (eq == std::string::npos) return false;
  AKey = AValue.substr(0, eq);
  AData = AValue.substr(eq + 1);
  return true;
}

std::string BitstreamFilterNameText(const std::string& AValue) {
  if (AValue.empty() || AValue[0] == '=') return {};
  return AValue.substr(0, AValue.find('='));
}

bool StrictTextToInt(const std::string& AText, int& AValue) {
  std::size_t pos = 0;
  while (pos < AText.size() && IsBlank(AText[pos])) ++pos;
  bool negative = false;
  if (pos < AText.size() && (AText[pos] == '+' || AText[pos] == '-')) negative = AText[pos++] == '-';
  int base = 10;
  // compare allows a position equal to the text's length, so an empty or blank text gets through
  // to the check below.
  if (AText.compare(pos, 2, "0x") == 0 || AText.compare(pos, 2, "0X") == 0) {
    base = 16;
    pos += 2;
  } else if (pos < AText.size() && AText[pos] == '$') {
    base = 16;
    pos += 1;
  }
  // Refuses texts that end before a digit, such as "", "-" and "0x".
  if (pos >= AText.size()) return false;
  long long magnitude = 0;
  for (; pos < AText.size(); ++pos) {
    const char c = AText[pos];
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return false;
    magnitude = magnitude * base + digit;
    // Stopping just above 32 bits keeps the next multiplication far from overflowing 64 bits,
    // however long the text is.
    if (magnitude > 0x100000000LL) return false;
  }
  const long long value = negative ? -magnitude : magnitude;
  if (base == 10 && (value < INT_MIN || value > INT_MAX)) return false;
  // So "$FFFFFFFF" gives -1, while a negative hexadecimal text still has to fit the signed range:
  // "-$80000000" passes and "-$FFFFFFFF" does not.
  if (base == 16 && !negative && magnitude <= 0xFFFFFFFFLL) {  // hexadecimal may give all 32 bits
    AValue = static_cast<int>(static_cast<std::uint32_t>(magnitude));
    return true;
  }
  if (value < INT_MIN || value > INT_MAX) return false;
  AValue = static_cast<int>(value);
  return true;
}
