#include "gui/qt/QtDisplayLoss.h"

#include <dlfcn.h>
#include <signal.h>

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/DisplayLoss.h"
#include "platform/MainThread.h"

namespace gui::qt {

namespace {

// Xlib's handler types, with the display as an opaque pointer.
using XIOErrorHandler = int (*)(void* ADisplay);
using SetXIOErrorHandlerFunction = XIOErrorHandler (*)(XIOErrorHandler AHandler);

// The watch's end; set while a watch exists. Read by any thread that meets the loss.
std::atomic<std::function<void()>*> End{nullptr};
// Main thread: the end is running.
bool Ending = false;
QtMessageHandler PreviousMessageHandler = nullptr;

// Main thread, from wherever it met the loss (or served the end queued by another thread).
[[noreturn]] void EndOnMainThread() {
  Ending = true;
  // The main thread never returns into what it was running: a thread waiting for a main-thread call
  // under way there (a conversion waiting for its preview picture to be painted) would wait for ever,
  // and the end, which waits for the conversions, with it.
  platform::AbandonMainThreadCallsUnderWay();
  if (std::function<void()>* end = End.load(); end != nullptr && *end) (*end)();
  // The end does not return; if it did, the process ends here all the same.
  std::fflush(nullptr);
  std::_Exit(1);
}

// The display is gone, as the calling thread found out. Never returns.
[[noreturn]] void DisplayLost() {
  const bool first = platform::MarkDisplayLost();
  if (platform::IsMainThread()) {
    // Met again while the end runs: it touched the display after all. Nothing better is left.
    if (Ending) std::_Exit(1);
    EndOnMainThread();
  }
  if (first)
    platform::QueueInMainThread([] {
      if (!Ending) EndOnMainThread();
    });
  platform::StopThreadForGood();
}

extern "C" int OnXIOError(void*) { DisplayLost(); }

void OnQtMessage(QtMsgType AType, const QMessageLogContext& AContext, const QString& AMessage) {
  if (PreviousMessageHandler != nullptr) PreviousMessageHandler(AType, AContext, AMessage);
  // Qt's xcb connection says so right before it calls exit(1); its Xlib handler (replaced by ours,
  // but the text is the same) too.
  if (AType == QtWarningMsg && AMessage.startsWith(QLatin1String("The X11 connection broke"))) DisplayLost();
}

// A write to a broken X connection raises SIGPIPE, whose default action ends the process at once (no
// end, the files being converted left without their ends). With this handler the write fails instead
// (EPIPE), and the X library reports the broken connection to the I/O error handler. A handler, not
// SIG_IGN: programs the program starts get the default action back.
extern "C" void OnBrokenPipe(int) {}

SetXIOErrorHandlerFunction SetHandlerOf(void* AXlib) {
  return AXlib == nullptr ? nullptr : reinterpret_cast<SetXIOErrorHandlerFunction>(::dlsym(AXlib, "XSetIOErrorHandler"));
}

}  // namespace

TDisplayLossWatch::TDisplayLossWatch(std::function<void()> AEnd) {
  End = new std::function<void()>(std::move(AEnd));
  Ending = false;
  PreviousMessageHandler = qInstallMessageHandler(OnQtMessage);
  struct sigaction brokenPipe {};
  brokenPipe.sa_handler = OnBrokenPipe;
  sigemptyset(&brokenPipe.sa_mask);
  brokenPipe.sa_flags = SA_RESTART;
  FBrokenPipeSaved = ::sigaction(SIGPIPE, &brokenPipe, &FPreviousBrokenPipe) == 0;
  // Loaded already where Qt uses X; loading it otherwise is harmless and covers SDL's own connection.
  FXlib = ::dlopen("libX11.so.6", RTLD_NOW);
  if (SetXIOErrorHandlerFunction set = SetHandlerOf(FXlib))
    FPreviousXIOHandler = reinterpret_cast<void*>(set(OnXIOError));
}

TDisplayLossWatch::~TDisplayLossWatch() {
  if (SetXIOErrorHandlerFunction set = SetHandlerOf(FXlib)) {
    // Only our own handler is replaced: one installed after it stays.
    XIOErrorHandler current = set(reinterpret_cast<XIOErrorHandler>(FPreviousXIOHandler));
    if (current != OnXIOError) set(current);
  }
  if (FXlib != nullptr) ::dlclose(FXlib);
  if (FBrokenPipeSaved) ::sigaction(SIGPIPE, &FPreviousBrokenPipe, nullptr);
  qInstallMessageHandler(PreviousMessageHandler);
  PreviousMessageHandler = nullptr;
  delete End.exchange(nullptr);
}

}  // namespace gui::qt
