#include "tests/app/display/DisplayConnections.h"

#include <QGuiApplication>
#include <dlfcn.h>
#include <sys/socket.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace display_test {

bool CutWindowConnection(QGuiApplication& AApplication, bool AMeetInXlib) {
  auto* x11 = AApplication.nativeInterface<QNativeInterface::QX11Application>();
  Display* display = x11 != nullptr ? x11->display() : nullptr;
  if (display == nullptr) return false;
  ::shutdown(ConnectionNumber(display), SHUT_RDWR);
  if (AMeetInXlib) XSync(display, False);
  return true;
}

bool CutPlayerConnection() {
  // The player loaded SDL (privately); its own copy is asked.
  void* library = ::dlopen("libSDL-1.2.so.0", RTLD_NOW | RTLD_NOLOAD);
  if (library == nullptr) return false;
  using GetWMInfo = int (*)(SDL_SysWMinfo*);
  auto getInfo = reinterpret_cast<GetWMInfo>(::dlsym(library, "SDL_GetWMInfo"));
  SDL_SysWMinfo info{};
  SDL_VERSION(&info.version);
  const bool ok = getInfo != nullptr && getInfo(&info) == 1 && info.subsystem == SDL_SYSWM_X11 &&
                  info.info.x11.display != nullptr;
  if (ok) ::shutdown(ConnectionNumber(info.info.x11.display), SHUT_RDWR);
  ::dlclose(library);
  return ok;
}

}  // namespace display_test
