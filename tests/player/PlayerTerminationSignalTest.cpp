// The player and the process's termination requests. SDL's start takes SIGTERM and SIGINT over where
// their handling is the default one and turns them into an event of its own, so that a request would
// close the playback and leave the process running. With a file open in the player the process's
// handling is still the one it had: the default one ends the process. Each case runs in a process of
// its own.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/TerminationSignals.h"
#include "tests/player/PlayerTestSupport.h"

using namespace player_test;
using namespace std::chrono_literals;

namespace {

// Opens a clip in the player (paused, as the window does), then raises ASignal. Exits with 0 only when
// the process lived through the signal.
void RaiseWhileAFileIsOpen(int ASignal) {
  // The case is the default handling. A process started in the background by a shell without job
  // control inherits SIGINT ignored, and an ignored request rightly ends nothing.
  std::signal(ASignal, SIG_DFL);
  if (!LoadPlayerLibraries()) std::_Exit(2);
  EventRecorder events;
  TFFPlayer player;
  events.Attach(player);
  {
    testing_support::TempDir dir("player-signal");
    const std::string clip = testing_support::MakeClipOrFail(dir, "clip.avi", testing_support::AviPcmClip());
    if (clip.empty() || !OpenPausedAndWait(player, events, clip)) std::_Exit(3);
  }  // the player keeps the file open; its folder goes now, as the signal leaves no time for it later
  std::raise(ASignal);
  // SDL's handler, had it been installed, only queued an event: the playback closes and the process
  // goes on.
  Serve(500ms);
  std::_Exit(0);
}

TEST(PlayerTerminationSignalTest, AFileOpenLeavesTheProcessEndingOnARequest) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int signal : platform::kTerminationSignals) {
    SCOPED_TRACE(strsignal(signal));
    EXPECT_EXIT(RaiseWhileAFileIsOpen(signal), ::testing::KilledBySignal(signal), "");
  }
}

}  // namespace
