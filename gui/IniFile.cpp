/*
 * Edits an INI file as a list of raw lines, so text the parser does not understand survives a
 * change. A read runs through Load, FindSection and FindKey, and ParseLine then yields the value.
 * A write finds its place the same way, changes the line list and hands it to Save, which builds
 * the whole text again. Lines are parsed anew whenever their kind or name is needed. Section
 * ranges and key indexes are positions in one loaded TIniText, so inserting or erasing lines makes
 * them stale.
 */
#include "gui/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace gui {

namespace {

// The UTF-8 byte-order mark. None of its bytes is zero, so compare and += can take it as a C
// string.
const char kBom[] = "\xEF\xBB\xBF";

// The file as lines, with what is needed to write it back in the same form.
struct TIniText {
  bool Bom = false;
  // One ending serves the whole file: a file with mixed endings comes out uniform after a write.
  std::string Eol = "\n";
  // Held without their line ends. Save adds one to each, so a last line that had none gains it.
  std::vector<std::string> Lines;
};

// Other covers a line without "=" and one with nothing before it, such as "=5".
enum class TLineKind { Blank, Comment, Section, Entry, Other };

struct TParsedLine {
  TLineKind Kind = TLineKind::Other;
  std::string Name;   // section name or key
  std::string Value;  // entry value
};

// A fixed set instead of std::isspace, which depends on the locale and is undefined for negative
// char values, as UTF-8 bytes can be.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// For " a " first stops at 1 and last at 2, giving "a". In an all-blank text first runs up to
// last, and the result is empty.
std::string Trim(const std::string& AText) {
  std::size_t first = 0, last = AText.size();
  while (first < last && IsBlank(AText[first])) ++first;
  while (last > first && IsBlank(AText[last - 1])) --last;
  return AText.substr(first, last - first);
}

// Bytes of multi-byte UTF-8 characters pass unchanged, so accented letters match only in the same
// case.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(const std::string& A, const std::string& B) {
  if (A.size() != B.size()) return false;
  for (std::size_t i = 0; i < A.size(); ++i)
    if (LowerAscii(A[i]) != LowerAscii(B[i])) return false;
  return true;
}

// Line breaks would split an entry in two.
std::string OneLine(std::string AText) {
  for (char& c : AText)
    if (c == '\r' || c == '\n') c = ' ';
  return AText;
}

// The first character decides before "=" is looked for: ";a=1" is a comment and "[a=b]" a section,
// not entries.
TParsedLine ParseLine(const std::string& ALine) {
  TParsedLine parsed;
  std::string text = Trim(ALine);
  if (text.empty()) {
    parsed.Kind = TLineKind::Blank;
  } else if (text[0] == ';') {
    parsed.Kind = TLineKind::Comment;
  } else if (text[0] == '[') {
    parsed.Kind = TLineKind::Section;
    auto close = text.find(']');
    // A header without "]" takes the rest of the line as its name; text after "]" is ignored. "[
    // Main ] x" and "[Main" both give "Main".
    parsed.Name = Trim(text.substr(1, close == std::string::npos ? std::string::npos : close - 1));
  } else if (auto eq = text.find('='); eq != std::string::npos) {
    // The first "=" splits the line, so "a=b=c" is key "a" with value "b=c".
    parsed.Name = Trim(text.substr(0, eq));
    if (!parsed.Name.empty()) {
      parsed.Kind = TLineKind::Entry;
      std::string value = Trim(text.substr(eq + 1));
      // The size test keeps a lone quote from counting as both ends of a pair. Quotes go after
      // trimming, so blanks inside them stay part of the value.
      if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
      parsed.Value = value;
    }
  }
  return parsed;
}

TIniText Load(const std::string& AFileName) {
  TIniText text;
  std::error_code ec;
  // Opening a folder as a stream can succeed on POSIX systems and fail only when read, so folders
  // are sorted out first. The error_code form does not throw when the path is missing.
  if (std::filesystem::is_directory(AFileName, ec)) return text;
  std::ifstream in(AFileName, std::ios::binary);
  if (!in) return text;
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (content.compare(0, 3, kBom) == 0) {
    text.Bom = true;
    content.erase(0, 3);
  }
  // The first line break decides the ending for the file. The nl > 0 test guards the look at the
  // byte before it when the file starts with a line break.
  if (auto nl = content.find('\n'); nl != std::string::npos && nl > 0 && content[nl - 1] == '\r') text.Eol = "\r\n";
  std::size_t start = 0;
  // A line break ends a line and does not start another: "a\n" gives one line, "a\n\nb" gives "a",
  // "" and "b".
  while (start < content.size()) {
    auto nl = content.find('\n', start);
    std::string line = content.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    // The carriage return has to go, or Save would write it a second time in front of its own
    // ending.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    text.Lines.push_back(std::move(line));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return text;
}

[[noreturn]] void WriteFailed(const std::string& AFileName) {
  throw EIniFileException("Unable to write to " + AFileName);
}

// write may take fewer bytes than offered, so the loop moves on by what was taken and retries when
// a signal interrupts. The descriptor stays open; closing it is the caller's task.
bool WriteAll(int AFd, const std::string& AData) {
  const char* p = AData.data();
  std::size_t left = AData.size();
  while (left > 0) {
    ssize_t n = ::write(AFd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// Writes through a temporary file that replaces the old one, so that a failure leaves the old file
// whole. False when that cannot be done (the caller then writes in place).
bool ReplaceFile(const std::string& AFileName, const std::string& AData, const struct stat& AOld) {
  std::filesystem::path target(AFileName);
  // The temporary file sits in the target's own folder because rename cannot cross file systems.
  std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  if (target.parent_path().empty()) pattern = "." + target.filename().string() + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  // mkstemp writes the chosen name over the X's, so it needs a writable, zero-terminated buffer.
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) return false;
  // mkstemp creates the file for its owner only, hence the copy of the old permission bits. fsync
  // comes before the rename, so that the name does not pass to data that is not yet on disk.
  bool ok = ::fchmod(fd, AOld.st_mode & 07777) == 0 && WriteAll(fd, AData) && ::fsync(fd) == 0;
  // close stands first in the expression so that it runs even after a failed step; its own failure
  // counts too.
  ok = ::close(fd) == 0 && ok;
  if (ok && ::rename(name.data(), AFileName.c_str()) == 0) return true;
  ::unlink(name.data());
  return false;
}

void Save(const std::string& AFileName, const TIniText& AText) {
  std::string data;
  if (AText.Bom) data += kBom;
  for (const std::string& line : AText.Lines) {
    data += line;
    data += AText.Eol;
  }
  struct stat old {};
  // lstat looks at a link itself, not its target. A link therefore does not count as a plain file
  // and is written through; a rename would put a plain file in its place.
  bool exists = ::lstat(AFileName.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) WriteFailed(AFileName);
  // An existing plain file is replaced whole; a new file, a link or a special file is written in place.
  if (exists && S_ISREG(old.st_mode) && ReplaceFile(AFileName, data, old)) return;
  // The mode applies only to a newly created file and is reduced by the process's umask.
  int fd = ::open(AFileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) WriteFailed(AFileName);
  bool ok = WriteAll(fd, data);
  // Some file systems report a failed write only at close, so its result counts.
  ok = ::close(fd) == 0 && ok;
  if (!ok) WriteFailed(AFileName);
}

// Lines [First, Last) of the first section of that name; First is its header line.
struct TSectionRange {
  std::size_t First;
  std::size_t Last;
};

// A section ends at the next header of whatever name, even its own. With "[A]", "x=1", "[B]" the
// range of A is {0, 2}.
std::optional<TSectionRange> FindSection(const TIniText& AText, const std::string& ASection, std::size_t AFrom = 0) {
  const auto& lines = AText.Lines;
  for (std::size_t i = AFrom; i < lines.size(); ++i) {
    TParsedLine parsed = ParseLine(lines[i]);
    if (parsed.Kind != TLineKind::Section || !SameName(parsed.Name, ASection)) continue;
    std::size_t end = i + 1;
    while (end < lines.size() && ParseLine(lines[end]).Kind != TLineKind::Section) ++end;
    return TSectionRange{i, end};
  }
  return std::nullopt;
}

// Index of the key's line inside the section, if any.
std::optional<std::size_t> FindKey(const TIniText& AText, const TSectionRange& ARange, const std::string& AKey) {
  // Starts below the header. The index returned counts from the start of the file, not of the
  // section.
  for (std::size_t i = ARange.First + 1; i < ARange.Last; ++i) {
    TParsedLine parsed = ParseLine(AText.Lines[i]);
    if (parsed.Kind == TLineKind::Entry && SameName(parsed.Name, AKey)) return i;
  }
  return std::nullopt;
}

std::optional<int> ParseInteger(const std::string& AText) {
  std::string text = Trim(AText);
  if (text.empty()) return std::nullopt;
  std::size_t pos = 0;
  bool negative = false;
  // The post-increment reads the sign and steps over it in one go.
  if (text[pos] == '+' || text[pos] == '-') negative = text[pos++] == '-';
  int base = 10;
  if (text.compare(pos, 2, "0x") == 0 || text.compare(pos, 2, "0X") == 0) {
    base = 16;
    pos += 2;
  } else if (pos < text.size() && text[pos] == '$') {
    base = 16;
    pos += 1;
  }
  // A sign or prefix with no digits after it, such as "-" or "0x", is no number.
  if (pos >= text.size()) return std::nullopt;
  long long value = 0;
  for (; pos < text.size(); ++pos) {
    char c = LowerAscii(text[pos]);
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else
      return std::nullopt;
    // "0x1F" gives 1, then 1 * 16 + 15 = 31. A leading zero does not mean octal: "010" is 10.
    value = value * base + digit;
    // Checking at each digit keeps value from overflowing however long the text is. One past
    // INT_MAX is let through for the sake of "-2147483648"; the range check below rejects it
    // without the minus.
    if (value > static_cast<long long>(INT_MAX) + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < INT_MIN || value > INT_MAX) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace

std::string TIniFile::ReadString(const std::string& ASection, const std::string& AKey,
                                 const std::string& ADefault) const {
  TIniText text = Load(FFileName);
  std::optional<TSectionRange> range = FindSection(text, ASection);
  if (!range) return ADefault;
  std::optional<std::size_t> line = FindKey(text, *range, AKey);
  if (!line) return ADefault;
  return ParseLine(text.Lines[*line]).Value;
}

void TIniFile::WriteString(const std::string& ASection, const std::string& AKey, const std::string& AValue) {
  // Names are cleaned before the search because parsed names are trimmed; otherwise the search
  // would miss a line written by an earlier call.
  std::string section = Trim(OneLine(ASection));
  std::string key = Trim(OneLine(AKey));
  std::string value = OneLine(AValue);
  TIniText text = Load(FFileName);
  std::optional<TSectionRange> range = FindSection(text, section);
  if (!range) {
    // Sets the new section off with one blank line, unless the file is empty or already ends in
    // one.
    if (!text.Lines.empty() && ParseLine(text.Lines.back()).Kind != TLineKind::Blank) text.Lines.emplace_back();
    text.Lines.push_back("[" + section + "]");
    text.Lines.push_back(key + "=" + value);
  } else if (std::optional<std::size_t> line = FindKey(text, *range, key)) {
    // Keeps the file's spelling of the key but not the blanks around it: " Width = 5" becomes
    // "Width=7".
    text.Lines[*line] = ParseLine(text.Lines[*line]).Name + "=" + value;
  } else {
    // Goes below the last line that is not blank, comments included, so blank lines before the
    // next header stay there. With the header at 0, an entry at 1 and a blank at 2, the new key
    // lands at 2.
    std::size_t insertAt = range->First + 1;
    for (std::size_t i = range->First + 1; i < range->Last; ++i)
      if (ParseLine(text.Lines[i]).Kind != TLineKind::Blank) insertAt = i + 1;
    text.Lines.insert(text.Lines.begin() + static_cast<std::ptrdiff_t>(insertAt), key + "=" + value);
  }
  Save(FFileName, text);
}

int TIniFile::ReadInteger(const std::string& ASection, const std::string& AKey, int ADefault) const {
  // A missing key arrives as an empty text, which ParseInteger rejects, so it ends in ADefault
  // just as a malformed number does.
  return ParseInteger(ReadString(ASection, AKey, std::string())).value_or(ADefault);
}

void TIniFile::WriteInteger(const std::string& ASection, const std::string& AKey, int AValue) {
  WriteString(ASection, AKey, std::to_string(AValue));
}

bool TIniFile::ReadBool(const std::string& ASection, const std::string& AKey, bool ADefault) const {
  // Any number but 0 counts as true, while a word such as "true" is no number and gives the
  // default.
  return ReadInteger(ASection, AKey, ADefault ? 1 : 0) != 0;
}

void TIniFile::WriteBool(const std::string& ASection, const std::string& AKey, bool AValue) {
  WriteString(ASection, AKey, AValue ? "1" : "0");
}

bool TIniFile::SectionExists(const std::string& ASection) const {
  return FindSection(Load(FFileName), ASection).has_value();
}

bool TIniFile::ValueExists(const std::string& ASection, const std::string& AKey) const {
  TIniText text = Load(FFileName);
  std::optional<TSectionRange> range = FindSection(text, ASection);
  return range && FindKey(text, *range, AKey).has_value();
}

std::vector<std::string> TIniFile::ReadSection(const std::string& ASection) const {
  std::vector<std::string> keys;
  TIniText text = Load(FFileName);
  std::optional<TSectionRange> range = FindSection(text, ASection);
  if (!range) return keys;
  // Reads just the first section of that name, the one ReadString uses.
  for (std::size_t i = range->First + 1; i < range->Last; ++i) {
    TParsedLine parsed = ParseLine(text.Lines[i]);
    if (parsed.Kind != TLineKind::Entry) continue;
    bool known = false;
    for (const std::string& key : keys) known = known || SameName(key, parsed.Name);
    if (!known) keys.push_back(parsed.Name);
  }
  return keys;
}

std::vector<std::string> TIniFile::ReadSections() const {
  std::vector<std::string> sections;
  // The loop's reference to the member keeps the whole temporary TIniText alive. Behind an
  // accessor function returning a reference, that would no longer be guaranteed.
  for (const std::string& line : Load(FFileName).Lines) {
    TParsedLine parsed = ParseLine(line);
    if (parsed.Kind != TLineKind::Section) continue;
    bool known = false;
    for (const std::string& name : sections) known = known || SameName(name, parsed.Name);
    if (!known) sections.push_back(parsed.Name);
  }
  return sections;
}

void TIniFile::EraseSection(const std::string& ASection) {
  TIniText text = Load(FFileName);
  bool erased = false;
  // Searches again after each removal because the positions have shifted. Comments between the
  // header and the next one go as well.
  while (std::optional<TSectionRange> range = FindSection(text, ASection)) {
    text.Lines.erase(text.Lines.begin() + static_cast<std::ptrdiff_t>(range->First),
                     text.Lines.begin() + static_cast<std::ptrdiff_t>(range->Last));
    erased = true;
  }
  if (erased) Save(FFileName, text);
}

void TIniFile::DeleteKey(const std::string& ASection, const std::string& AKey) {
  TIniText text = Load(FFileName);
  std::optional<TSectionRange> range = FindSection(text, ASection);
  if (!range) return;
  std::optional<std::size_t> line = FindKey(text, *range, AKey);
  if (!line) return;
  // Removes the line that reads would use; comments around it stay.
  text.Lines.erase(text.Lines.begin() + static_cast<std::ptrdiff_t>(*line));
  Save(FFileName, text);
}

}  // namespace gui
