/*
 * Defines the conversion list's columns, formats durations and sizes for its cells, and finds
 * input files and free output names on disk. SetUpColumns works from the table in Columns, and
 * AppendRow gives a row one sub-item for each column after the caption. Both folder searches go
 * through Entries, which filters with MatchesMask and sorts with NameOrderLess, so the order in
 * which the disk returns names does not matter. File-system errors count as absence or end a
 * listing early instead of being raised.
 */
#include "app/FileRows.h"

#include <fnmatch.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "gui/model/ListView.h"

namespace file_row {

// The order is tied to TSubItem: entry 0 is the caption and entry n + 1 is sub-item n, so
// siProgress (3) is entry 4, "转换进度". A column moved here without its enumerator would show another
// field's text.
const std::array<TColumnSpec, SubItemCount + 1>& Columns() {
  static const std::array<TColumnSpec, SubItemCount + 1> columns = {{
      {"输入文件", 80, false},   {"视频时间", 70, false},   {"文件大小", 70, false},
      {"输出文件", 80, false},   {"转换进度", 70, false},   {"", 0, true},
      {"当前时间", 80, false},   {"转换大小", 80, false},   {"视频序号", 0, true},
      {"视频类别", 0, true},     {"视频选项", 0, true},     {"视频编码", 0, true},
      {"音频编码", 0, true},     {"声音频道", 0, true},     {"VideoTag", 0, true},
      {"FileExt", 0, true},      {"视频分辨率", 0, true},   {"视频比特率", 0, true},
      {"视频帧率", 0, true},     {"音频比特率", 0, true},   {"音频采样率", 0, true},
      {"视频缩放", 0, true},     {"视频能否", 0, true},     {"TargetType", 0, true},
      {"", 0, true},
  }};
  return columns;
}

void SetUpColumns(gui::TListView& AList) {
  for (const TColumnSpec& spec : Columns()) {
    int index = AList.AddColumn(spec.Caption, spec.Width);
    if (spec.Hidden) {
      // The maximum of 1 keeps a hidden column from being widened into view, while its sub-item
      // still holds the row's data.
      AList.SetColumnLimits(index, 0, 1);
      AList.SetColumnWidth(index, 0);
    }
  }
}

gui::TListItem& AppendRow(gui::TListView& AList, const std::string& ACaption) {
  gui::TListItem& item = AList.Add();
  item.SetCaption(ACaption);
  // Every TSubItem index exists from the start, so the fields can be filled in any order.
  for (int i = 0; i < SubItemCount; ++i) item.AddSubItem("");
  return item;
}

}  // namespace file_row

std::string SecToDate(int ASec) {
  // Integer arithmetic as the list always did it; C++ division truncates like the original's div/mod.
  long long sec = ASec;
  // 3725 leaves 5 seconds; 3720 / 60 is 62 minutes, of which 2 remain; 3600 / 3600 is 1 hour:
  // "01:02:05".
  long long seconds = sec % 60;
  long long totalMinutes = (sec - seconds) / 60;
  long long minutes = totalMinutes % 60;
  long long totalHours = (sec - seconds - minutes * 60) / 3600;
  long long hours = totalHours % 24;
  char text[64];
  std::snprintf(text, sizeof text, "%.2lld:%.2lld:%.2lld", hours, minutes, seconds);
  return text;
}

std::string SizeText(std::int64_t ABytes) {
  // 10000000 bytes are about 953.67 hundredths of a megabyte, rounded to 954 and shown as
  // "9.54MB".
  double hundredths = std::nearbyint(static_cast<double>(ABytes) / 1024.0 / 1024.0 * 100.0);  // ties to even
  double megabytes = hundredths / 100.0;
  if (megabytes == 0.0) megabytes = 0.0;  // no "-0"
  char text[64];
  // %.15g drops trailing zeros and is short enough to hide the binary error of a value such as
  // 9.54.
  std::snprintf(text, sizeof text, "%.15g", megabytes);
  return std::string(text) + "MB";
}

std::string DurationText(std::int64_t ADurationUs) {
  if (ADurationUs <= 0) return "N/A";
  // The fraction is cut off, not rounded: 1999999 gives "00:00:01", and a duration under one
  // second gives "00:00:00", not "N/A".
  return SecToDate(static_cast<int>(ADurationUs / 1000000));
}

namespace {

bool Exists(const std::string& APath) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::path(APath), ec);
}

// The name without its extension (the folder part kept): the extension starts at the last '.' of the
// file-name part.
std::string WithoutExtension(const std::string& AFileName) {
  std::size_t slash = AFileName.rfind('/');
  std::size_t dot = AFileName.rfind('.');
  // A dot before the last slash belongs to a folder: "/a.b/clip" stays whole, while
  // "/a.b/clip.avi" becomes "/a.b/clip".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return AFileName;
  return AFileName.substr(0, dot);
}

bool MatchesMask(const std::string& AName, const std::string& AMask) {
  // fnmatch would demand a dot for "*.*" and so pass over a name such as "README".
  if (AMask.empty() || AMask == "*" || AMask == "*.*") return true;
  return fnmatch(AMask.c_str(), AName.c_str(), FNM_CASEFOLD) == 0;
}

std::string WithSlash(std::string AFolder) {
  if (AFolder.empty() || AFolder.back() != '/') AFolder += '/';
  return AFolder;
}

bool IsFolder(const std::string& APath) {
  std::error_code ec;
  return std::filesystem::is_directory(std::filesystem::path(APath), ec);
}

bool IsDigit(char AChar) { return AChar >= '0' && AChar <= '9'; }

char LowerAscii(char AChar) { return AChar >= 'A' && AChar <= 'Z' ? static_cast<char>(AChar - 'A' + 'a') : AChar; }

// Below 0, 0 or above 0 as AA comes before, with or after AB in NameOrderLess's order, ties aside.
int CompareNames(std::string_view AA, std::string_view AB) {
  std::size_t i = 0, j = 0;
  while (i < AA.size() && j < AB.size()) {
    if (IsDigit(AA[i]) && IsDigit(AB[j])) {
      // A run of digits against a run of digits: by value, leading zeros aside.
      std::size_t endA = i, endB = j;
      while (endA < AA.size() && IsDigit(AA[endA])) ++endA;
      while (endB < AB.size() && IsDigit(AB[endB])) ++endB;
      while (i + 1 < endA && AA[i] == '0') ++i;
      while (j + 1 < endB && AB[j] == '0') ++j;
      // Each run keeps at least one digit, so "000" counts as "0". Without leading zeros the
      // longer run is the larger number ("10" after "9"), and runs of equal length compare as
      // text. Nothing is converted to an integer, so a long run cannot overflow.
      if (endA - i != endB - j) return endA - i < endB - j ? -1 : 1;
      if (const int order = AA.substr(i, endA - i).compare(AB.substr(j, endB - j)); order != 0) return order;
      i = endA;
      j = endB;
      continue;
    }
    // Unsigned bytes put UTF-8 bytes of 128 and above after ASCII, also where char is signed.
    const auto a = static_cast<unsigned char>(LowerAscii(AA[i]));
    const auto b = static_cast<unsigned char>(LowerAscii(AB[j]));
    if (a != b) return a < b ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < AA.size()) return 1;
  if (j < AB.size()) return -1;
  return 0;
}

// Names of the entries of AFolder (with '/' at its end) that match the mask, in NameOrderLess's order,
// each with whether it is a folder.
std::vector<std::pair<std::string, bool>> Entries(const std::string& AFolder, const std::string& AMask) {
  std::vector<std::pair<std::string, bool>> entries;
  std::error_code ec;
  std::filesystem::directory_iterator it(std::filesystem::path(AFolder), ec), end;
  // A folder that cannot be read gives no entries, and an error midway keeps those collected so
  // far.
  for (; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (!MatchesMask(name, AMask)) continue;
    // The error has its own variable so that one entry whose type cannot be read does not end the
    // loop; it counts as a file, as does a broken link.
    std::error_code typeError;
    entries.emplace_back(name, it->is_directory(typeError));
  }
  std::sort(entries.begin(), entries.end(), [](const auto& AA, const auto& AB) { return NameOrderLess(AA.first, AB.first); });
  return entries;
}

}  // namespace

bool NameOrderLess(std::string_view AA, std::string_view AB) {
  const int order = CompareNames(AA, AB);
  // "f03" and "f3" tie in CompareNames and are settled by their bytes, "f03" first. Only identical
  // names are equal, which gives std::sort one definite result.
  return order != 0 ? order < 0 : AA < AB;
}

std::string GenerateOutputFileName(const std::string& AFileName, const std::string& AFileExt) {
  std::string base = WithoutExtension(AFileName);
  std::string result = base + "_(new)" + AFileExt;
  // For "clip.avi" and ".mp4" the tries are "clip_(new).mp4", "clip_(new_1).mp4" and so on. The
  // name is only looked up, not reserved: a second call before the file is written returns the
  // same one.
  for (int n = 1; Exists(result); ++n) result = base + "_(new_" + std::to_string(n) + ")" + AFileExt;
  return result;
}

// Callers can tell two cases apart: nullopt means no such folder, an empty vector a folder without
// matching files.
std::optional<std::vector<std::string>> GetFilenames(const std::string& AFilePath, const std::string& AExtMask) {
  if (!IsFolder(AFilePath)) return std::nullopt;
  std::string folder = WithSlash(AFilePath);
  std::vector<std::string> files;
  for (const auto& [name, isFolder] : Entries(folder, AExtMask))
    if (!isFolder) files.push_back(folder + name);
  return files;
}

std::optional<std::vector<std::string>> GetFilenamesEx(const std::string& AFilePath, const std::string& AExtMask) {
  if (!IsFolder(AFilePath)) return std::nullopt;
  std::string folder = WithSlash(AFilePath);
  std::vector<std::string> files;
  // The mask applies to sub-folder names too: under "*.avi" a folder "clips" is not entered, under
  // "*.*" it is.
  for (const auto& [name, isFolder] : Entries(folder, AExtMask)) {
    if (!isFolder) {
      files.push_back(folder + name);
    } else if (name != "." && name != "..") {
      // A sub-folder that has vanished since it was listed gives nullopt and is passed over.
      if (auto inner = GetFilenames(folder + name + "/", AExtMask)) files.insert(files.end(), inner->begin(), inner->end());
    }
  }
  return files;
}
