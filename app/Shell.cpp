/*
 * Starts desktop helper programs as separate processes and reports only whether the start worked,
 * not how the program ended.
 */
#include "app/Shell.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

extern char** environ;

bool TSystemShell::Launch(const std::vector<std::string>& AArguments) {
  if (AArguments.empty() || AArguments.front().empty()) return false;
  std::vector<char*> argv;
  argv.reserve(AArguments.size() + 1);
  // The pointers borrow the strings of AArguments, which must stay unchanged until the spawn call
  // returns.
  for (const std::string& argument : AArguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  // Not waited for by the caller; reaped here so that it leaves no zombie behind.
  std::thread([pid] {
    int status = 0;
    // A signal can interrupt the wait with EINTR; without the retry the child would stay unreaped.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

bool TSystemShell::OpenDocument(const std::string& ATarget) {
  if (ATarget.empty()) return false;
  return Launch({"xdg-open", ATarget});
}

bool TSystemShell::PowerOff() { return Launch({"systemctl", "poweroff"}); }
