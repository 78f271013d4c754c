/*
 * Finds the program through the /proc/self/exe link and the home folder through the environment,
 * then the password database, falling back to a fixed value instead of reporting an error.
 */
#include "platform/ProgramPath.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform {

std::string ExecutableFileName() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.string();
}

std::string ExecutableFolder() {
  std::string exe = ExecutableFileName();
  std::string folder = std::filesystem::path(exe).parent_path().string();
  // The parent of "/run" is already "/", so nothing is added; an unreadable link gives an empty
  // folder, which becomes "/".
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return home;
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) return pw->pw_dir;
  return "/";
}

}  // namespace platform
