// Xvfb started with an argument vector and stopped by its process id; windows through Xlib.
#include "tests/player/XServerForTest.h"

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace player_test {

namespace {
bool Exists(const std::string& APath) {
  struct stat info;
  return ::stat(APath.c_str(), &info) == 0;
}
}  // namespace

bool TestXServer::Start() {
  for (int n = 91; n < 140 && FDisplay == nullptr; ++n) {
    const std::string number = std::to_string(n);
    if (Exists("/tmp/.X11-unix/X" + number) || Exists("/tmp/.X" + number + "-lock")) continue;
    const std::string name = ":" + number;
    const int pid = ::fork();
    if (pid < 0) {
      Error = "fork failed";
      return false;
    }
    if (pid == 0) {
      const char* argv[] = {"Xvfb", name.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp", nullptr};
      ::execvp("Xvfb", const_cast<char* const*>(argv));
      ::_exit(127);
    }
    FPid = pid;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (FDisplay == nullptr && std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (::waitpid(FPid, &status, WNOHANG) == FPid) {  // ended: display taken meanwhile, or no Xvfb
        FPid = -1;
        break;
      }
      if (Exists("/tmp/.X11-unix/X" + number)) FDisplay = XOpenDisplay(name.c_str());
      if (FDisplay == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (FDisplay != nullptr) {
      FDisplayName = name;
      return true;
    }
    if (FPid > 0) {
      ::kill(FPid, SIGTERM);
      ::waitpid(FPid, nullptr, 0);
      FPid = -1;
    }
  }
  if (Error.empty()) Error = "no X server could be started";
  return false;
}

std::uintptr_t TestXServer::CreateWindow(int AWidth, int AHeight) {
  auto* display = static_cast<Display*>(FDisplay);
  if (display == nullptr) return 0;
  Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(AWidth),
                                      static_cast<unsigned>(AHeight), 0, 0, 0);
  XMapWindow(display, window);
  XSync(display, False);
  return static_cast<std::uintptr_t>(window);
}

TestXServer::~TestXServer() {
  if (FDisplay != nullptr) XCloseDisplay(static_cast<Display*>(FDisplay));
  if (FPid > 0) {
    ::kill(FPid, SIGTERM);
    ::waitpid(FPid, nullptr, 0);
  }
}

}  // namespace player_test
