#include "Src/MyUtils.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

#include "platform/ProgramPath.h"

int SeekFlagsToInt(TSeekFlags ASeekFlags) { return ASeekFlags.Bits() & 0x0F; }

std::int64_t FileSizeOf(const std::string& AFileName) {
  std::error_code ec;
  std::filesystem::path path = std::filesystem::absolute(AFileName, ec);
  if (ec) return -1;
  auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) return -1;
  if (std::filesystem::is_directory(status)) return 0;
  auto size = std::filesystem::file_size(path, ec);
  return ec ? -1 : static_cast<std::int64_t>(size);
}

std::string FileIdentity(const std::string& AFileName) {
  if (AFileName.empty()) return {};
  struct stat info {};
  if (::stat(AFileName.c_str(), &info) == 0)
    return "inode:" + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
  std::error_code ec;
  std::filesystem::path path = std::filesystem::absolute(AFileName, ec);
  if (!ec) path = std::filesystem::weakly_canonical(path, ec);
  if (ec) path = std::filesystem::path(AFileName).lexically_normal();
  return "path:" + path.string();
}

bool SameFile(const std::string& AFirst, const std::string& ASecond) {
  const std::string first = FileIdentity(AFirst);
  return !first.empty() && first == FileIdentity(ASecond);
}

std::string GetExePath() { return platform::ExecutableFolder(); }

void SplitFirst(std::string& AText, const std::string& ADelimiter, bool ARemove, std::string& AHead) {
  std::size_t pos = ADelimiter.empty() ? std::string::npos : AText.find(ADelimiter);
  if (pos == std::string::npos) {
    AHead = AText;
    if (ARemove) AText.clear();
    return;
  }
  AHead = AText.substr(0, pos);
  if (ARemove) AText.erase(0, pos + ADelimiter.size());
}

std::string FormatTextV(const char* AFormat, va_list AArgs) {
  va_list copy;
  va_copy(copy, AArgs);
  const int length = std::vsnprintf(nullptr, 0, AFormat, copy);
  va_end(copy);
  if (length <= 0) return std::string();
  std::string text(static_cast<std::size_t>(length), '\0');
  std::vsnprintf(text.data(), text.size() + 1, AFormat, AArgs);
  return text;
}

std::string FormatText(const char* AFormat, ...) {
  va_list args;
  va_start(args, AFormat);
  std::string text = FormatTextV(AFormat, args);
  va_end(args);
  return text;
}

std::string FormatByteSize(std::int64_t ASize) {
  char buffer[64];
  if (ASize > 1073741824)
    std::snprintf(buffer, sizeof buffer, "%.2f GB", static_cast<double>(ASize) / 1073741824.0);
  else if (ASize > 1048576)
    std::snprintf(buffer, sizeof buffer, "%.2f MB", static_cast<double>(ASize) / 1048576.0);
  else if (ASize > 1024)
    std::snprintf(buffer, sizeof buffer, "%.2f KB", static_cast<double>(ASize) / 1024.0);
  else
    std::snprintf(buffer, sizeof buffer, "%lld Byte", static_cast<long long>(ASize));
  return buffer;
}

double LocalTimeZoneOffset() {
  // The base (non-daylight) offset: take January and July of this year and use the smaller one, which
  // is the zone's base offset on either hemisphere. The offsets are taken as they are: a daylight
  // saving need not be one hour (Lord Howe Island: half an hour), and a zone may flag its winter time
  // as the daylight one (Dublin, whose summer time is the standard in the database).
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  long offsets[2];
  int months[2] = {0, 6};
  for (int i = 0; i < 2; ++i) {
    std::tm probe{};
    probe.tm_year = local.tm_year;
    probe.tm_mon = months[i];
    probe.tm_mday = 1;
    probe.tm_hour = 12;
    probe.tm_isdst = -1;
    std::time_t t = std::mktime(&probe);
    std::tm back{};
    localtime_r(&t, &back);
    offsets[i] = back.tm_gmtoff;
  }
  long seconds = offsets[0] < offsets[1] ? offsets[0] : offsets[1];
  return static_cast<double>(seconds / 60) / 1440.0;
}

TDateTime UnixTimeToLocal(std::int64_t ASeconds) {
  return static_cast<double>(ASeconds) / 86400.0 + 25569.0 + LocalTimeZoneOffset();
}

std::string DateTimeText(const std::string& AFormat, TDateTime ADateTime) {
  // Split the day count into a civil date (days since 1899-12-30) and the time of day.
  double days = std::floor(ADateTime);
  long long totalSeconds = std::llround((ADateTime - days) * 86400.0);
  if (totalSeconds >= 86400) {
    totalSeconds -= 86400;
    days += 1;
  }
  // Civil date from the day number (algorithm of H. Hinnant), epoch 1970-01-01 = day 25569.
  long long z = static_cast<long long>(days) - 25569 + 719468;
  long long era = (z >= 0 ? z : z - 146096) / 146097;
  long long doe = z - era * 146097;
  long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long y = yoe + era * 400;
  long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long long mp = (5 * doy + 2) / 153;
  long long d = doy - (153 * mp + 2) / 5 + 1;
  long long m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
  int hour = static_cast<int>(totalSeconds / 3600);
  int minute = static_cast<int>(totalSeconds / 60 % 60);
  int second = static_cast<int>(totalSeconds % 60);

  std::string out;
  char buffer[32];
  for (std::size_t i = 0; i < AFormat.size();) {
    auto starts = [&](const char* token) { return AFormat.compare(i, std::strlen(token), token) == 0; };
    if (starts("yyyy")) {
      std::snprintf(buffer, sizeof buffer, "%04lld", y);
      out += buffer;
      i += 4;
    } else if (starts("mm") || starts("dd") || starts("hh") || starts("nn") || starts("ss")) {
      long long value = starts("mm") ? m : starts("dd") ? d : starts("hh") ? hour : starts("nn") ? minute : second;
      std::snprintf(buffer, sizeof buffer, "%02lld", value);
      out += buffer;
      i += 2;
    } else {
      out += AFormat[i++];
    }
  }
  return out;
}

namespace {

// Loads, depth first, the dependencies of the library file AFile that ADir holds, so that the dynamic
// linker finds them already loaded (by their soname) when it resolves AFile, instead of searching the
// system for them. AVisited holds the names dealt with; AHandles receives the handles, which the caller
// releases once AFile itself holds the libraries. A dependency that fails to load is left to the load
// of AFile, which reports it.
void LoadDependenciesFrom(const std::filesystem::path& ADir, const std::filesystem::path& AFile,
                          std::set<std::string>& AVisited, std::vector<platform::ModuleHandle>& AHandles) {
  for (const std::string& name : platform::NeededLibraries(AFile.string())) {
    if (name.find('/') != std::string::npos || !AVisited.insert(name).second) continue;
    const std::filesystem::path path = ADir / name;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) continue;
    LoadDependenciesFrom(ADir, path, AVisited, AHandles);
    std::string ignored;
    if (platform::ModuleHandle handle = platform::OpenLibrary(path.string(), ignored)) AHandles.push_back(handle);
  }
}

}  // namespace

platform::ModuleHandle LoadLibraryFrom(const TPathFileName& ADir, const TPathFileName& AFileName,
                                       std::string& AError) {
  if (!ADir.empty()) {
    std::filesystem::path full = std::filesystem::path(ADir) / AFileName;
    std::error_code ec;
    if (std::filesystem::exists(full, ec)) {
      // The library's own folder comes first for its dependencies too: one copy of each library is
      // mapped, the folder's, and every library calls into the same copy of the others.
      std::set<std::string> visited{full.filename().string()};
      std::vector<platform::ModuleHandle> dependencies;
      LoadDependenciesFrom(ADir, full, visited, dependencies);
      platform::ModuleHandle handle = platform::OpenLibrary(full.string(), AError);
      for (platform::ModuleHandle dependency : dependencies) platform::CloseLibrary(dependency);
      return handle;
    }
  }
  return platform::OpenLibrary(AFileName, AError);
}

namespace {
void LoadExport(const char* AKind, const std::string& ALibFileName, platform::ModuleHandle AHandle,
                const char* AName, void*& ATarget, bool AOptional) {
  std::string error;
  ATarget = platform::FindExport(AHandle, AName, error);
  if (ATarget == nullptr && !AOptional) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "Load %s ", AKind);
    throw Exception(std::string(buffer) + AName + "@" + ALibFileName + " error: " + error);
  }
}
}  // namespace

void LoadFunction(const std::string& ALibFileName, platform::ModuleHandle AHandle, const char* AName,
                  void*& AProc, bool AOptional) {
  LoadExport("function", ALibFileName, AHandle, AName, AProc, AOptional);
}

void LoadVariable(const std::string& ALibFileName, platform::ModuleHandle AHandle, const char* AName,
                  void*& AVar, bool AOptional) {
  LoadExport("variable", ALibFileName, AHandle, AName, AVar, AOptional);
}
