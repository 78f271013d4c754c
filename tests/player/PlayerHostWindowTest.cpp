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

}  // namespace
