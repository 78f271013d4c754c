/*
 * Turns a text of extra options into name and value pairs: the text is trimmed, its line breaks
 * are unified to LF, then it is cut at each LF and each line at its first '='. Lower-casing and
 * name comparison share one ASCII-only helper, so the locale plays no part. The integer reader
 * leaves the parsing to option_values and turns only its EConvertError into the caller's fallback.
 */
#include "Src/FFmpegVCL/ExtOptions.h"

#include "Src/FFmpeg/FFmpegException.h"
#include "Src/FFmpeg/OptionValues.h"

namespace {

// The cast keeps bytes from 0x80 up, as in UTF-8 text, from comparing as negative and being
// trimmed where char is signed.
bool IsBlankOrControl(char AChar) { return static_cast<unsigned char>(AChar) <= ' '; }

std::string Trimmed(const std::string& AText) {
  std::size_t first = 0;
  std::size_t last = AText.size();
  while (first < last && IsBlankOrControl(AText[first])) ++first;
  while (last > first && IsBlankOrControl(AText[last - 1])) --last;
  return AText.substr(first, last - first);
}

// CR LF and lone CR become LF; "<CRLF>" becomes LF.
std::string NormalisedLineBreaks(const std::string& AText) {
  static const std::string kMarker = "<CRLF>";
  std::string result;
  result.reserve(AText.size());
  for (std::size_t i = 0; i < AText.size();) {
    if (AText[i] == '\r') {
      result += '\n';
      // CR LF is consumed as one break, so "a\r\nb" gives two lines without an empty one between
      // them.
      i += (i + 1 < AText.size() && AText[i + 1] == '\n') ? 2 : 1;
    } else if (AText.compare(i, kMarker.size(), kMarker) == 0) {
      result += '\n';
      i += kMarker.size();
    } else {
      result += AText[i++];
    }
  }
  return result;
}

std::string LowerCase(std::string AText) {
  for (char& c : AText)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return AText;
}

}  // namespace

TExtOptionList ParseExtOptions(const std::string& AText, bool ALowerCaseNames) {
  TExtOptionList result;
  // Trimming runs before the markers are replaced, so a leading "<CRLF>" still yields an empty
  // first entry, while a single one at the end merely closes the last line.
  std::string text = NormalisedLineBreaks(Trimmed(AText));
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    TExtOption option;
    std::size_t equals = line.find('=');
    if (equals == std::string::npos) {
      option.Name = line;
    } else {
      option.Name = line.substr(0, equals);
      // Only the first '=' splits: "vf=scale=2" gives the name "vf" and the value "scale=2".
      option.Value = line.substr(equals + 1);
    }
    if (ALowerCaseNames) option.Name = LowerCase(option.Name);
    result.push_back(std::move(option));
  }
  return result;
}

bool SameOptionName(const std::string& AName, const std::string& AOther) {
  return LowerCase(AName) == LowerCase(AOther);
}

std::int64_t ExtOptionToInt64(const std::string& AText, std::int64_t AFallback) {
  // Read like every other integer option value; blanks after the number are allowed as well.
  std::size_t last = AText.size();
  while (last > 0 && (AText[last - 1] == ' ' || AText[last - 1] == '\t')) --last;
  try {
    return option_values::ReadInt64(AText.substr(0, last));
  } catch (const EConvertError&) {
    return AFallback;
  }
}
