// The display lost under the player while its host goes on commanding it. A thread of the player that
// meets the loss inside a call that reaches the display stops there for good (as the program's Xlib
// I/O error handler has it), keeping the locks it holds: the host's commands that follow (the capture of
// the picture on screen, pause, step, resume, a seek, a redraw) still return, and the stop's wait
// serves the main thread's queue, through which the program's end comes. Each case runs in a process
// of its own (a thread stopped for good stays there), on a private X server.
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "platform/DisplayLoss.h"
#include "tests/player/PlayerConnectionCut.h"
#include "tests/player/PlayerTestSupport.h"
#include "tests/player/XServerForTest.h"

#include <X11/Xlib.h>  // last: its macros clash with the names above

using namespace player_test;
using namespace std::chrono_literals;

namespace {

std::atomic<bool> ThreadStopped{false};

// As the program's handler: the display is marked lost and the thread that met it stays there.
int StopAtTheLoss(Display*) {
  platform::MarkDisplayLost();
  if (platform::IsMainThread()) {
    std::fprintf(stderr, "the main thread met the loss\n");
    std::_Exit(3);
  }
  ThreadStopped = true;
  platform::StopThreadForGood();
}

void Step(const char* AName) { std::fprintf(stderr, "%s\n", AName); }

// The host's commands that return at once, in the order they run after the loss.
struct TCommand {
  const char* Name;
  void (*Run)(TFFPlayer& APlayer);
};
const TCommand kCommands[] = {
    {"the capture", [](TFFPlayer& APlayer) { APlayer.CurrentFrame(); }},
    {"pause", [](TFFPlayer& APlayer) { APlayer.Pause(); }},
    {"step", [](TFFPlayer& APlayer) { APlayer.StepToNextFrame(); }},
    {"toggle", [](TFFPlayer& APlayer) { APlayer.TogglePause(); }},
    {"resume", [](TFFPlayer& APlayer) { APlayer.Resume(); }},
    {"seek", [](TFFPlayer& APlayer) { APlayer.Seek(std::int64_t{0}, TSeekFlags{sfAny}, false); }},
    {"redraw", [](TFFPlayer& APlayer) { APlayer.PostScreenExpose(); }},
    {"the capture again", [](TFFPlayer& APlayer) { APlayer.CurrentFrame(); }},
};

struct TLossCase {
  const char* Name;
  TPlayerDisplayCall Call;
  int Nth;            // the call of the playback that meets the loss
  bool Paused;        // the file opens paused
  int FirstCommand;   // index into kCommands: the one that runs first, the others follow in order
};

// In the child process: opens AFile in AWindow with the cut armed, waits until a player thread met the
// loss, then commands the player as the host does. Ends the process with 0 once the stop's wait served
// the main thread's queue; a command that waits for good ends it by SIGALRM.
[[noreturn]] void CommandThePlayerAfterTheLoss(const TLossCase& ACase, const std::string& AFile, std::uintptr_t AWindow) {
  ::alarm(20);
  XSetIOErrorHandler(StopAtTheLoss);
  InstallPlayerConnectionCuts();
  ArmPlayerConnectionCut(ACase.Call, ACase.Nth);
  auto* player = new TFFPlayer;  // never freed: a thread of it stays stopped
  if (!player->Open(AFile, AWindow, ACase.Paused)) {
    std::fprintf(stderr, "open failed: %s\n", player->LastErrMsg().c_str());
    std::_Exit(4);
  }
  if (!WaitUntil([] { return ThreadStopped.load(); }, 10s)) {
    Step("no thread met the loss");
    std::_Exit(5);
  }
  const TCommand& first = kCommands[ACase.FirstCommand];
  Step(first.Name);
  first.Run(*player);
  for (const TCommand& command : kCommands) {
    if (&command == &first) continue;
    Step(command.Name);
    command.Run(*player);
  }
  Step("stop");
  platform::QueueInMainThread([] { std::_Exit(0); });  // as the program's end, queued at the loss
  player->Stop(true);
  Step("the stop returned without serving the queue");
  std::_Exit(6);
}

TEST(PlayerDisplayLossTest, TheHostsCommandsReturnWhileAThreadStoppedAtTheLossHoldsItsLocks) {
  ASSERT_TRUE(LoadPlayerLibraries());
  testing_support::TempDir dir;
  testing_support::ClipSpec spec = testing_support::FrameNumberClip();
  spec.FrameCount = 250;  // 10 s: still playing when the loss comes
  const std::string file = testing_support::MakeClipOrFail(dir, "clip.mkv", spec);
  ASSERT_FALSE(file.empty());
  TestXServer server;
  ASSERT_TRUE(server.Start()) << server.Error;
  ScopedEnv display("DISPLAY", server.DisplayName());
  ScopedEnv driver("SDL_VIDEODRIVER", "x11");
  const std::uintptr_t window = server.CreateWindow(320, 240);
  ASSERT_NE(window, 0u);

  constexpr int kCapture = 0, kPause = 1;
  const TLossCase cases[] = {
      {"a picture drawn while playing", TPlayerDisplayCall::ShowOverlay, 1, false, kCapture},
      {"the first picture drawn after a paused open", TPlayerDisplayCall::ShowOverlay, 1, true, kCapture},
      {"a later picture drawn", TPlayerDisplayCall::ShowOverlay, 5, false, kCapture},
      {"the first overlay made (a queue slot's)", TPlayerDisplayCall::MakeOverlay, 1, false, kCapture},
      {"the first overlay made, then a pause", TPlayerDisplayCall::MakeOverlay, 1, false, kPause},
      {"the second overlay made", TPlayerDisplayCall::MakeOverlay, 2, false, kCapture},
      {"the third overlay made", TPlayerDisplayCall::MakeOverlay, 3, false, kCapture},
  };
  for (const TLossCase& lossCase : cases) {
    SCOPED_TRACE(lossCase.Name);
    EXPECT_EXIT(CommandThePlayerAfterTheLoss(lossCase, file, window), ::testing::ExitedWithCode(0), "stop");
  }
}

}  // namespace
