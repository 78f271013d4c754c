// The player and Xlib's I/O error handler, of which Xlib keeps one for the whole process. SDL's X11 video
// start installs its own, which forgets SDL's connection before it calls the handler before it: when
// another connection broke on another thread, the player's thread would then meet no connection at all.
// With a file open in a window, at the next file and after the stop, the process's handler is still the
// one it had. Needs a real X window: the test starts its own Xvfb.
#include "tests/player/PlayerTestSupport.h"
#include "tests/player/XServerForTest.h"

#include <X11/Xlib.h>

using namespace player_test;
using namespace std::chrono_literals;

namespace {

// The process's handler while the test runs; a broken connection is not expected.
int TestsHandler(Display*) { std::_Exit(5); }

// The handler Xlib would call now (read by setting it again).
XIOErrorHandler CurrentHandler() {
  const XIOErrorHandler current = XSetIOErrorHandler(nullptr);
  XSetIOErrorHandler(current);
  return current;
}

TEST(PlayerXIOErrorHandlerTest, FilesOpenInAWindowLeaveTheProcesssHandlerAsItWas) {
  ASSERT_TRUE(LoadPlayerLibraries());
  testing_support::TempDir dir;
  const std::string file = testing_support::MakeClipOrFail(dir, "clip.avi", testing_support::AviPcmClip());
  ASSERT_FALSE(file.empty());
  TestXServer server;
  ASSERT_TRUE(server.Start()) << server.Error;
  ScopedEnv display("DISPLAY", server.DisplayName());
  ScopedEnv driver("SDL_VIDEODRIVER", "x11");
  const std::uintptr_t window = server.CreateWindow(320, 200);
  ASSERT_NE(window, 0u);

  const XIOErrorHandler before = XSetIOErrorHandler(TestsHandler);
  {
    TFFPlayer player;
    // Each Open starts SDL's video anew (the one before stops it).
    for (const char* step : {"the first file open", "the next file open"}) {
      ASSERT_TRUE(player.Open(file, window, true)) << player.LastErrMsg();
      Serve(300ms);  // the play thread makes the video surface meanwhile
      EXPECT_EQ(CurrentHandler(), &TestsHandler) << step;
    }
    player.Stop(true);
    EXPECT_EQ(CurrentHandler(), &TestsHandler) << "stopped";
  }
  XSetIOErrorHandler(before);
}

}  // namespace
