// Xvfb started with an argument vector and stopped by its process id; windows through Xlib.
#include "tests/player/XServerForTest.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

// SDL 1.2's X11 driver makes a graphics context at each video mode in a foreign window and never frees
// it: not ours to mend, and it would fail every leak check of the tests that draw into a real window.
// The fast unwinder stops inside libX11, hence the function's name (our own code frees its contexts).
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL-1.2.so\nleak:XCreateGC\n"; }

namespace player_test {

namespace {
// The display number Xvfb reports on AReport once it listens ("91\n"); empty when it ended first or
// ATimeout passed.
std::string ReadReportedDisplay(int AReport, std::chrono::milliseconds ATimeout) {
  const auto end = std::chrono::steady_clock::now() + ATimeout;
  std::string text;
  while (text.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return "";
    pollfd readable{AReport, POLLIN, 0};
    const int ready = ::poll(&readable, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno != EINTR) return "";
    if (ready <= 0) continue;
    char buffer[32];
    const ssize_t got = ::read(AReport, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return "";  // the server ended without a display
    text.append(buffer, static_cast<std::size_t>(got));
  }
  text.erase(text.find('\n'));
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return "";
  return text;
}
}  // namespace

// The server chooses a free display itself and reports it through a pipe (-displayfd): a display that
// another server takes at the same moment is never ours, and we never connect to a server we did not start.
bool TestXServer::Start() {
  constexpr int kReportFd = 3;  // the pipe's end as the server sees it
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    Error = std::string("pipe failed: ") + std::strerror(errno);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // A dup2 onto the same number clears close-on-exec as well.
  posix_spawn_file_actions_adddup2(&actions, ends[1], kReportFd);
  const std::string reportFd = std::to_string(kReportFd);
  const char* argv[] = {"Xvfb", "-displayfd", reportFd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
                        nullptr};
  pid_t pid = -1;
  const int spawned = ::posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[1]);
  if (spawned != 0) {
    ::close(ends[0]);
    Error = std::string("Xvfb could not be started: ") + std::strerror(spawned);
    return false;
  }
  FPid = pid;
  const std::string number = ReadReportedDisplay(ends[0], std::chrono::seconds(20));
  ::close(ends[0]);
  if (!number.empty()) {
    const std::string name = ":" + number;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((FDisplay = XOpenDisplay(name.c_str())) == nullptr && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (FDisplay != nullptr) {
      FDisplayName = name;
      return true;
    }
    Error = "no connection to the X server on " + name;
  } else {
    Error = "Xvfb reported no display";
  }
  Kill();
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

void TestXServer::FillWindow(std::uintptr_t AWindow, unsigned long APixel) {
  auto* display = static_cast<Display*>(FDisplay);
  if (display == nullptr) return;
  GC gc = XCreateGC(display, static_cast<Window>(AWindow), 0, nullptr);
  XSetForeground(display, gc, APixel);
  XWindowAttributes attributes;
  XGetWindowAttributes(display, static_cast<Window>(AWindow), &attributes);
  XFillRectangle(display, static_cast<Window>(AWindow), gc, 0, 0, static_cast<unsigned>(attributes.width),
                 static_cast<unsigned>(attributes.height));
  XFreeGC(display, gc);
  XSync(display, False);
}

void TestXServer::ResizeWindow(std::uintptr_t AWindow, int AWidth, int AHeight) {
  auto* display = static_cast<Display*>(FDisplay);
  if (display == nullptr) return;
  XResizeWindow(display, static_cast<Window>(AWindow), static_cast<unsigned>(AWidth), static_cast<unsigned>(AHeight));
  XSync(display, False);
}

void TestXServer::DestroyWindow(std::uintptr_t AWindow) {
  auto* display = static_cast<Display*>(FDisplay);
  if (display == nullptr) return;
  XDestroyWindow(display, static_cast<Window>(AWindow));
  XSync(display, False);
}

unsigned long TestXServer::Pixel(std::uintptr_t AWindow, int AX, int AY) {
  auto* display = static_cast<Display*>(FDisplay);
  if (display == nullptr) return 0;
  XImage* image = XGetImage(display, static_cast<Window>(AWindow), AX, AY, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return 0;
  const unsigned long pixel = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  return pixel & 0xffffff;
}

void TestXServer::Kill() {
  if (FDisplay != nullptr) XCloseDisplay(static_cast<Display*>(FDisplay));
  FDisplay = nullptr;
  if (FPid > 0) {
    ::kill(FPid, SIGTERM);
    ::waitpid(FPid, nullptr, 0);
  }
  FPid = -1;
}

TestXServer::~TestXServer() { Kill(); }

}  // namespace player_test
