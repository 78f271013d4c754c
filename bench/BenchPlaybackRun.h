// One measured playback, in a process of its own so that its peak memory is the player's alone: the
// clip is opened playing in a TFFPlayer (SDL's dummy video and sound drivers, no host window) with the
// given video decoder thread count, the screen and the sound's clock are looked at every 20 ms until
// the player reports the end, and the figures are written to a file for the benchmark's main process.
#pragma once

#include <string>
#include <vector>

#include "bench/BenchPlaybackFigures.h"

class TCustomPlayer;

namespace bench {

// Plays AClip to its end in APlayer (libraries loaded, SDL drivers chosen) and records what was seen.
// The player is stopped on return. False with AError set when the open fails, no picture is seen or no
// end comes within six times the clip's length and a minute.
bool RecordPlayback(TCustomPlayer& APlayer, const std::string& AClip, PlaybackRecord& ARecord, std::string& AError);

// The child mode: <clip> <video decoder threads> <figures file>. Returns the process's exit status.
int RunPlaybackChild(const std::vector<std::string>& AArgs);

}  // namespace bench
