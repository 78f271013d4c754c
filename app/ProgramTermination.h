// A termination request (SIGTERM from a logout, a system stop or `kill`; SIGINT from Ctrl+C in a
// terminal; SIGHUP when that terminal goes away) ends the program through its normal close, whether a
// file is open in the player or not: the main window closes as when the user closes it, so running
// conversions are stopped as Stop stops them, no after-batch action runs (shutdown, opening the folder,
// the sound) and the message loop ends. A request that comes before the main window exists ends the
// start instead. The close goes ahead of the user's input: from the request on, the GUI drops the keys
// and clicks still queued (the Qt host), so the close runs as soon as the operation under way on the
// main thread returned. Further requests while the close goes on leave it alone; only the fourth
// request, or one that comes five seconds or more after the first, ends the process at once (a way out
// of a close that hangs).
//
// Create it before the program starts and keep it until the message loop ended; one per process.
// Threads: created and destroyed on the main thread; the close runs on the main thread when the
// main-thread queue is served.
#pragma once

#include "platform/TerminationSignals.h"

class TCloseOnTerminationRequest {
public:
  TCloseOnTerminationRequest();

  // What a request does (main thread): the main window's close, or the application's end when there is
  // none yet. Inside a wait of the main thread for another thread it is queued to run after the wait.
  static void CloseProgram();

private:
  platform::TTerminationRequests FRequests;
};

// The end of the program when its display is gone (main thread; never returns): as a termination
// request closes it, without its windows, which can no longer be shown or hidden. The main window's
// close work runs (its events detached, running conversions stopped as Stop stops them and their files
// finished, no after-batch action), with the waits serving only the main-thread queue and never the
// display's events; the player is left as it is (its threads may be held inside the broken display
// connection) and ends with the process. The process then ends with status 1, without the static
// destructors, which would run while the player's threads are still there.
[[noreturn]] void EndProgramWithoutDisplay();
