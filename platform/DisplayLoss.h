// The loss of the X display, as the threads that use it see it.
//
// Xlib reports a broken connection (the X server ended, or the connection was cut) to one I/O error
// handler for the whole process, whichever connection broke and whichever thread met it; the handler
// must not return (Xlib ends the process when it does). The program installs its own handler, which
// marks the display lost here, has the program's end run on the main thread and stops any other
// thread that met the loss for good.
//
// Two roles here:
//  - a component that starts a library which installs an I/O error handler of its own (SDL's video
//    start does: SDL's handler forgets SDL's connection and then calls the one before it, so that the
//    SDL calls of other threads meet a connection that is no longer there) keeps the process's handler
//    as it found it with TKeptXIOErrorHandling around that start;
//  - a thread that would touch the display (the player's thread that serves SDL's events and draws)
//    calls StopIfDisplayLost before it does, and so never touches it once the loss is known.
#pragma once

namespace platform {

// Records Xlib's I/O error handler when constructed and puts it back when destroyed, whatever was
// installed in between. Without Xlib in the process when constructed, Xlib's default handler is put
// back if Xlib came meanwhile. Any thread; it changes the whole process.
class TKeptXIOErrorHandling {
public:
  TKeptXIOErrorHandling();
  ~TKeptXIOErrorHandling();
  TKeptXIOErrorHandling(const TKeptXIOErrorHandling&) = delete;
  TKeptXIOErrorHandling& operator=(const TKeptXIOErrorHandling&) = delete;

private:
  void* FHandler = nullptr;  // the recorded handler; nullptr: Xlib's default
};

// Records that the display is gone. Any thread, lock-free (it may run inside Xlib's handler). True
// for the first call of the process only; the mark stays for good.
bool MarkDisplayLost();

// True once MarkDisplayLost was called. Any thread.
bool DisplayLost();

// Stops the calling thread for good: the process ends without it. Never on the main thread, which runs
// the end.
[[noreturn]] void StopThreadForGood();

// Stops the calling thread for good (StopThreadForGood) when the display is lost; returns at once
// otherwise. Threads other than the main thread, holding no lock that the end needs.
void StopIfDisplayLost();

}  // namespace platform
