// Reads the number of the picture on the player's screen (the frame-number strip of the benchmark
// clip, see testing_support::ReadFrameNumber) without copying the whole screen: only a few hundred
// pixels across the strip are read, under the player's data lock, so that a look every 20 ms keeps
// the play thread's drawing waiting for microseconds, not for the copy of a 4K surface.
#pragma once

class TCustomPlayer;

namespace bench {

// The number on the screen; -1 while no picture is drawn (or the lock was not had within 200 ms).
// The host's thread (the main thread).
int ShownPictureNumber(TCustomPlayer& APlayer);

}  // namespace bench
