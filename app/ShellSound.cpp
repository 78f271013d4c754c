/*
 * Tries the sound players in turn until one of them starts.
 */
#include "app/Shell.h"

bool TSystemShell::PlaySound(const std::string& AFileName) {
  if (AFileName.empty()) return false;
  for (const char* player : {"paplay", "pw-play", "aplay"})
    if (Launch({player, AFileName})) return true;
  return false;
}
