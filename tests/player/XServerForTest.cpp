// Xvfb started with an argument vector and stopped by its process id; windows through Xlib.
#include "tests/player/XServerForTest.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

// SDL 1.2's X11 driver makes a graphics context at each video mode in a foreign window and never frees
// it: not ours to mend, and it would fail every leak check of the tests that draw into a real window.
// The fast unwinder stops inside libX11, hence the function's name (our own code frees its contexts).
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL-1.2.so\nleak:XCreateGC\n"; }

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
