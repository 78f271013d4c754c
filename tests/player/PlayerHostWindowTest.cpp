// The player in a host window: the surface size comes from the window when the file-open handler
// leaves it open. Needs a real X window: the test starts its own Xvfb.
#include "tests/player/PlayerTestSupport.h"
#include "tests/player/XServerForTest.h"

using namespace player_test;
using namespace std::chrono_literals;
using testing_support::TempDir;

namespace {

TEST(PlayerHostWindowTest, ScreenSizeLeftOpenByTheHandlerIsTheWindowsClientSize) {
  ASSERT_TRUE(LoadPlayerLibraries());
  TempDir dir;
  std::string file = testing_support::MakeClipOrFail(dir, "clip.mkv", testing_support::FrameNumberClip());
  ASSERT_FALSE(file.empty());
  TestXServer server;
  ASSERT_TRUE(server.Start()) << server.Error;
  ScopedEnv display("DISPLAY", server.DisplayName());
  const std::uintptr_t window = server.CreateWindow(320, 200);
  ASSERT_NE(window, 0u);

  struct Case {
    const char* Name;
    std::uintptr_t Window;
    int HandlerWidth, HandlerHeight;  // what the handler sets; -1: leaves the size alone
    int Width, Height;                // the size after Open
  };
  for (const Case& c : {Case{"left open", window, -1, -1, 320, 200}, Case{"half open", window, 400, 0, 320, 200},
                        Case{"set", window, 400, 300, 400, 300}, Case{"no window", 0, -1, -1, 0, 0}}) {
    TFFPlayer player;
    player.OnFileOpen = [&](TCustomPlayer*, std::int64_t, int, int, int& AWidth, int& AHeight) {
      if (c.HandlerWidth >= 0) AWidth = c.HandlerWidth;
      if (c.HandlerHeight >= 0) AHeight = c.HandlerHeight;
    };
    ASSERT_TRUE(player.Open(file, c.Window, true)) << player.LastErrMsg();
    EXPECT_EQ(player.ScreenWidth, c.Width) << c.Name;
    EXPECT_EQ(player.ScreenHeight, c.Height) << c.Name;
    player.Stop(true);
  }
}

// Pixels left in the panel around the picture by others (the host's old skin) go when the panel is
// exposed or resized, paused or playing: the whole surface is drawn, black around the picture.
TEST(PlayerHostWindowTest, ExposeAndResizeClearTheBordersAroundThePicture) {
  ASSERT_TRUE(LoadPlayerLibraries());
  TempDir dir;
  testing_support::ClipSpec spec = testing_support::FrameNumberClip();
  spec.FrameCount = 250;  // 10 s: long enough to stay playing
  std::string file = testing_support::MakeClipOrFail(dir, "clip.mkv", spec);
  ASSERT_FALSE(file.empty());
  TestXServer server;
  ASSERT_TRUE(server.Start()) << server.Error;
  ScopedEnv display("DISPLAY", server.DisplayName());
  ScopedEnv driver("SDL_VIDEODRIVER", "x11");  // SDL draws into the window itself
  constexpr unsigned long kJunk = 0xff00ff;

  struct Case {
    const char* Name;
    bool Paused;
    int ResizeWidth;  // 0: an expose
  };
  for (const Case& c : {Case{"paused, expose", true, 0}, Case{"playing, expose", false, 0},
                        Case{"paused, resize", true, 360}, Case{"playing, resize", false, 360}}) {
    // 160x120 pictures in a 320x200 panel: 27 columns of border on either side.
    const std::uintptr_t window = server.CreateWindow(320, 200);
    ASSERT_NE(window, 0u);
    EventRecorder events;
    TFFPlayer player;
    events.Attach(player);
    if (c.Paused) {
      ASSERT_TRUE(OpenPausedAndWait(player, events, file, window)) << c.Name;
    } else {
      ASSERT_TRUE(player.Open(file, window, false)) << player.LastErrMsg();
    }
    ASSERT_TRUE(WaitUntil([&] { return player.CurrentPTS() > 200000 || (c.Paused && player.CurrentPTS() >= 0); },
                          10000ms))
        << c.Name;
    Serve(300ms);
    server.FillWindow(window, kJunk);
    const int width = c.ResizeWidth > 0 ? c.ResizeWidth : 320;
    if (c.ResizeWidth > 0) {
      server.ResizeWindow(window, c.ResizeWidth, 200);
      server.FillWindow(window, kJunk);
      player.PostScreenResize(c.ResizeWidth, 200);
    } else {
      player.PostScreenExpose();
    }
    const int left = 3, right = width - 4, middle = width / 2;
    EXPECT_TRUE(WaitUntil([&] { return server.Pixel(window, left, 100) == 0 && server.Pixel(window, right, 100) == 0; },
                          5000ms))
        << c.Name << ": left " << std::hex << server.Pixel(window, left, 100) << ", right "
        << server.Pixel(window, right, 100);
    EXPECT_TRUE(WaitUntil([&] { return server.Pixel(window, middle, 100) != kJunk; }, 5000ms))
        << c.Name << ": no picture drawn";
    EXPECT_EQ(c.Paused, player.Paused()) << c.Name;
    player.Stop(true);
  }
}

}  // namespace
