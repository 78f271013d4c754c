// The private X servers of the tests that need real windows: servers started at the same moment (two
// test programs at once, other private X sessions on the machine) each get a display of their own, and a
// test never talks to a server it did not start.
#include <gtest/gtest.h>
// After gtest: Xlib defines macros (None, Bool) that gtest uses as names.
#include <X11/Xlib.h>

#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "tests/player/XServerForTest.h"

namespace {

TEST(TestXServerTest, ServersStartedAtOnceEachHaveADisplayOfTheirOwn) {
  ASSERT_NE(XInitThreads(), 0);  // connections are opened from several threads at once
  constexpr int kRounds = 3;
  constexpr int kServers = 3;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<std::unique_ptr<player_test::TestXServer>> servers;
    for (int i = 0; i < kServers; ++i) servers.push_back(std::make_unique<player_test::TestXServer>());
    std::vector<char> started(kServers, 0);
    std::vector<std::thread> starters;
    for (int i = 0; i < kServers; ++i) starters.emplace_back([&, i] { started[i] = servers[i]->Start(); });
    for (std::thread& starter : starters) starter.join();

    std::set<std::string> displays;
    for (int i = 0; i < kServers; ++i) {
      ASSERT_TRUE(started[i]) << servers[i]->Error;
      displays.insert(servers[i]->DisplayName());
    }
    EXPECT_EQ(displays.size(), static_cast<std::size_t>(kServers)) << "two servers share a display";

    // Each server keeps serving its own windows while the others end.
    const std::uintptr_t window = servers[0]->CreateWindow(16, 16);
    ASSERT_NE(window, 0u);
    for (int i = 1; i < kServers; ++i) servers[i]->Kill();
    servers[0]->FillWindow(window, 0x00ff00);
    EXPECT_EQ(servers[0]->Pixel(window, 8, 8), 0x00ff00u);
  }
}

}  // namespace
