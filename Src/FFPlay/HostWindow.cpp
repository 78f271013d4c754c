// The host window's geometry, asked of the X server (kept apart: Xlib's macros clash with our names).
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstdint>

// libX11 is loaded at run time, as SDL's X11 driver does; false when there is no display, no such
// window or no library.
bool HostWindowClientSize(std::uintptr_t AWindow, int& AWidth, int& AHeight) {
  static void* library = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr || AWindow == 0) return false;
  using OpenDisplay = Display* (*)(const char*);
  using CloseDisplay = int (*)(Display*);
  using GetAttributes = Status (*)(Display*, Window, XWindowAttributes*);
  using ErrorHandler = int (*)(Display*, XErrorEvent*);
  using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
  auto open = reinterpret_cast<OpenDisplay>(::dlsym(library, "XOpenDisplay"));
  auto close = reinterpret_cast<CloseDisplay>(::dlsym(library, "XCloseDisplay"));
  auto attributes = reinterpret_cast<GetAttributes>(::dlsym(library, "XGetWindowAttributes"));
  auto setHandler = reinterpret_cast<SetErrorHandler>(::dlsym(library, "XSetErrorHandler"));
  if (open == nullptr || close == nullptr || attributes == nullptr) return false;
  Display* display = open(nullptr);
  if (display == nullptr) return false;
  // An unknown window gives an X error, which by default ends the process: ignore it here. The handler
  // is process-wide; the previous one is put back at once.
  ErrorHandler previous = setHandler != nullptr ? setHandler([](Display*, XErrorEvent*) { return 0; }) : nullptr;
  XWindowAttributes info{};
  const bool ok = attributes(display, static_cast<Window>(AWindow), &info) != 0;
  if (setHandler != nullptr) setHandler(previous);
  close(display);
  if (!ok) return false;
  AWidth = info.width;
  AHeight = info.height;
  return true;
}

