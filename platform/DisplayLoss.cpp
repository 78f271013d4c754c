#include "platform/DisplayLoss.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>

namespace platform {

namespace {

// Xlib's handler type, with the display as an opaque pointer.
using XIOErrorHandler = int (*)(void* ADisplay);
using SetXIOErrorHandlerFunction = XIOErrorHandler (*)(XIOErrorHandler AHandler);

// Constant-initialised and lock-free: read and written inside Xlib's handler.
std::atomic<bool> Lost{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// Xlib as the process has it already (nullptr when it has none), with its handler setter; the
// handle is closed by the caller.
SetXIOErrorHandlerFunction LoadedHandlerSetter(void*& AXlib) {
  AXlib = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (AXlib == nullptr) return nullptr;
  return reinterpret_cast<SetXIOErrorHandlerFunction>(::dlsym(AXlib, "XSetIOErrorHandler"));
}

}  // namespace

TKeptXIOErrorHandling::TKeptXIOErrorHandling() {
  void* xlib = nullptr;
  if (SetXIOErrorHandlerFunction set = LoadedHandlerSetter(xlib)) {
    // Xlib has no call that only reads the handler: it is read by a setting that is undone at once.
    XIOErrorHandler current = set(nullptr);
    set(current);
    FHandler = reinterpret_cast<void*>(current);
  }
  if (xlib != nullptr) ::dlclose(xlib);
}

TKeptXIOErrorHandling::~TKeptXIOErrorHandling() {
  void* xlib = nullptr;
  if (SetXIOErrorHandlerFunction set = LoadedHandlerSetter(xlib)) set(reinterpret_cast<XIOErrorHandler>(FHandler));
  if (xlib != nullptr) ::dlclose(xlib);
}

bool MarkDisplayLost() { return !Lost.exchange(true); }

bool DisplayLost() { return Lost.load(); }

void StopThreadForGood() {
  for (;;) ::pause();
}

void StopIfDisplayLost() {
  if (DisplayLost()) StopThreadForGood();
}

}  // namespace platform
