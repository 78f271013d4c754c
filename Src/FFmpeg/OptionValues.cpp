/*
 * Converts whole option texts to numbers and throws EConvertError, quoting the original text, when
 * anything is left over or out of range. ReadInt and ReadInt64 share ReadInteger and differ only
 * in the limits they pass, which is why ReadInt can narrow the result without loss.
 */
#include "Src/FFmpeg/OptionValues.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "Src/FFmpeg/FFmpegException.h"

namespace option_values {

namespace {

std::int64_t ReadInteger(const std::string& AText, std::int64_t AMin, std::int64_t AMax) {
  // Only builds the exception; the places that use it do the throwing.
  auto fail = [&]() -> EConvertError { return EConvertError("'" + AText + "' is not a valid integer value"); };
  std::size_t pos = 0;
  while (pos < AText.size() && (AText[pos] == ' ' || AText[pos] == '\t')) ++pos;
  bool negative = false;
  if (pos < AText.size() && (AText[pos] == '+' || AText[pos] == '-')) negative = AText[pos++] == '-';
  int base = 10;
  if (pos < AText.size() && AText[pos] == '$') {
    base = 16;
    ++pos;
  } else if (pos + 1 < AText.size() && AText[pos] == '0' && (AText[pos + 1] == 'x' || AText[pos + 1] == 'X')) {
    base = 16;
    pos += 2;
  }
  if (pos >= AText.size()) throw fail();
  std::uint64_t magnitude = 0;
  const char* first = AText.data() + pos;
  const char* last = AText.data() + AText.size();
  auto [end, error] = std::from_chars(first, last, magnitude, base);
  // Parsing into an unsigned type refuses a second sign, so "--5" fails, and a trailing blank as
  // in "5 " fails because the whole text must be consumed.
  if (error != std::errc() || end != last) throw fail();
  if (negative) {
    // |AMin| = AMax + 1 for both widths
    if (magnitude > static_cast<std::uint64_t>(AMax) + 1) throw fail();
    // The minimum is returned directly because its magnitude has no positive signed counterpart in
    // 64 bits to negate. For ReadInt this is the case of magnitude 2147483648.
    if (magnitude == static_cast<std::uint64_t>(AMax) + 1) return AMin;
    return -static_cast<std::int64_t>(magnitude);
  }
  if (magnitude > static_cast<std::uint64_t>(AMax)) throw fail();
  return static_cast<std::int64_t>(magnitude);
}

}  // namespace

int ReadInt(const std::string& AText) {
  return static_cast<int>(ReadInteger(AText, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::int64_t ReadInt64(const std::string& AText) {
  return ReadInteger(AText, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
}

double ReadFloat(const std::string& AText) {
  std::size_t first = 0, last = AText.size();
  while (first < last && (AText[first] == ' ' || AText[first] == '\t')) ++first;
  while (last > first && (AText[last - 1] == ' ' || AText[last - 1] == '\t')) --last;
  const char* begin = AText.data() + first;
  const char* end = AText.data() + last;
  if (begin < end && *begin == '+') ++begin;  // from_chars takes no plus sign
  double value = 0.0;
  auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::general);
  // from_chars also accepts "inf" and "nan", which the finite check turns away; "1,5" fails
  // because reading stops at the comma.
  if (first == last || error != std::errc() || stop != end || !std::isfinite(value))
    throw EConvertError("'" + AText + "' is not a valid floating point value");
  return value;
}

}  // namespace option_values
