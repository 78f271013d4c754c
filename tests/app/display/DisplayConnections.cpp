/*
 * Shuts down the socket beneath Qt's Xlib display without closing its descriptor, which Xlib and
 * Qt go on using.
 */
#include "tests/app/display/DisplayConnections.h"

#include <QGuiApplication>
#include <sys/socket.h>

#include <X11/Xlib.h>

namespace display_test {

bool CutWindowConnection(QGuiApplication& AApplication, bool AMeetInXlib, bool AWritesOnly) {
  auto* x11 = AApplication.nativeInterface<QNativeInterface::QX11Application>();
  Display* display = x11 != nullptr ? x11->display() : nullptr;
  if (display == nullptr) return false;
  ::shutdown(ConnectionNumber(display), AWritesOnly ? SHUT_WR : SHUT_RDWR);
  // Needs a reply from the server, so Xlib's I/O error handling runs inside this call.
  if (AMeetInXlib) XSync(display, False);
  return true;
}

}  // namespace display_test
