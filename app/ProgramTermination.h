// A termination request (SIGTERM from a logout, a system stop or `kill`; SIGINT from Ctrl+C in a
// terminal) ends the program through its normal close, whether a file is open in the player or not:
// the main window closes as when the user closes it, so running conversions are stopped as Stop stops
// them, no after-batch action runs (shutdown, opening the folder, the sound) and the message loop ends.
// A request that comes before the main window exists ends the start instead.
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
