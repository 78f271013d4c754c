// The display program's way of cutting the connection of its windows to the X server while the server
// goes on (the player's own: tests/player/PlayerConnectionCut.h), so that a test decides which
// connection breaks first and which thread meets it (kept apart: Xlib's macros clash with the
// program's names).
//
// Main thread only.
#pragma once

class QGuiApplication;

namespace display_test {

// Cuts the connection of the program's windows (Qt's, which Qt also uses through Xlib, for instance for
// a cursor). With AMeetInXlib the main thread makes a round trip on it through Xlib at once, and so
// meets the cut connection in Xlib before Qt's own event handling sees it; without, Qt finds it out
// itself. With AWritesOnly only the way to the server is cut, so that with AMeetInXlib the main thread
// meets it by a write before any read sees the connection end. False when there is no such connection.
bool CutWindowConnection(QGuiApplication& AApplication, bool AMeetInXlib, bool AWritesOnly = false);

}  // namespace display_test
