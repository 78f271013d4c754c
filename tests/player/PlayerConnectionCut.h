// The player's own X connection cut under it, so that a test decides which of the player's threads meets
// the display's loss, and where (kept apart: Xlib's macros clash with the program's names).
#pragma once

#include <functional>

namespace player_test {

// Cuts the connection the player's SDL takes its window system's events from, while the X server goes
// on; the player's thread that serves SDL's events meets it. False when SDL has no X connection. Any
// thread.
bool CutPlayerConnection();

// The player's SDL calls inside which a test can have the cut met.
enum class TPlayerDisplayCall {
  ShowOverlay,  // SDL_DisplayYUVOverlay: a picture drawn
  MakeOverlay,  // SDL_CreateYUVOverlay: an overlay made for a picture
};

// Puts the player's SDL calls above behind wrappers that pass every call on until a cut is armed. Main
// thread, once, after the player's libraries are loaded and before a file opens in the player (the
// player's table of SDL functions changes).
void InstallPlayerConnectionCuts();

// Has the ANth call of ACall from now on (1: the next one) meet the display's loss, on whichever thread
// makes it and inside the call, so with every lock its caller holds: AInside runs first (on that
// thread), then the player's connection is cut and a round trip is made on it, and Xlib's I/O error
// handler of the process runs there. When that handler returns, the call goes on. One cut is armed at a
// time; false without InstallPlayerConnectionCuts. Any thread.
bool ArmPlayerConnectionCut(TPlayerDisplayCall ACall, int ANth, std::function<void()> AInside = {});

}  // namespace player_test
