// The loss of the X display the program's windows are on: the X server ended (a logout that ends the
// display first) or the connection to it was cut.
//
// The X libraries end the process themselves when that happens: Qt's X connection with exit(1) on the
// main thread when it next serves its events, Xlib (the connection SDL's player window uses) with
// exit(1) from whichever thread meets the broken connection first. exit() runs the static destructors
// while the player's and the conversions' threads still run, and a file being converted is left
// without its end. TDisplayLossWatch takes both ways over and turns them into one call of AEnd on the
// main thread, before any exit():
//  - Qt's report of the broken connection (its warning "The X11 connection broke ...", which comes
//    right before its exit) reaches AEnd through a Qt message handler;
//  - Xlib's I/O error handler of the process becomes ours, for every connection (Qt's and the
//    player's SDL's). It stays ours: the player keeps it around SDL's video start, which would install
//    SDL's own (platform/DisplayLoss.h).
// A write to the broken connection would end the process by SIGPIPE before either: while the watch
// exists SIGPIPE has a handler that does nothing, so that the write fails and Xlib reports the loss.
// Whichever comes first marks the display lost (platform::MarkDisplayLost), so that the player's
// threads stop before they touch it again. On the main thread AEnd is called at once. Another thread
// queues AEnd for the main thread (QueueInMainThread) and then stays where it is for good: an I/O error
// handler must not return, and a thread stopped inside Xlib holds nothing the main thread needs (the
// player's threads are the only ones that use Xlib besides the main thread).
//
// AEnd runs on the main thread and must not return: it ends the process itself (with _exit, never
// exit()). It runs from inside whatever the main thread was doing when it met the loss (an Xlib call, a
// main-thread call that another thread waits for): those calls never return, so their waiting callers
// are let go first (platform::AbandonMainThreadCallsUnderWay). It must not touch the display: every X
// request would meet the broken connection again (the main thread meeting it once more ends the
// process at once with status 1), so whatever it serves while it waits (a preview picture, for
// instance) does no window work once platform::DisplayLost() holds.
//
// One object per process, made and destroyed on the main thread after the QApplication exists (Qt
// has made its connection and installed its own handlers by then); destruction puts the previous
// handlers back.
#pragma once

#include <signal.h>

#include <functional>

namespace gui::qt {

class TDisplayLossWatch {
public:
  explicit TDisplayLossWatch(std::function<void()> AEnd);
  ~TDisplayLossWatch();
  TDisplayLossWatch(const TDisplayLossWatch&) = delete;
  TDisplayLossWatch& operator=(const TDisplayLossWatch&) = delete;

private:
  void* FXlib = nullptr;           // libX11, held open while our handler is installed
  void* FPreviousXIOHandler = nullptr;
  struct sigaction FPreviousBrokenPipe {};  // SIGPIPE's handling before the watch
  bool FBrokenPipeSaved = false;
};

}  // namespace gui::qt
