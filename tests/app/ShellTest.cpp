// Starting desktop programs with an argument vector.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/Shell.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(ShellTest, ArgumentsReachTheProgramUnsplit) {
  testing_support::TempDir dir;
  // Blanks and shell characters stay part of the one argument: no shell is involved.
  const std::string name = dir.File("a b; touch c");
  ASSERT_TRUE(TSystemShell::Launch({"touch", name}));
  for (int i = 0; i < 500 && !std::filesystem::exists(name); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(std::filesystem::exists(name));
  EXPECT_FALSE(std::filesystem::exists(dir.File("c")));
}

TEST(ShellTest, NothingToStartIsRefused) {
  EXPECT_FALSE(TSystemShell::Launch({}));
  EXPECT_FALSE(TSystemShell::Launch({"tarsimo-no-such-program"}));
  TSystemShell shell;
  EXPECT_FALSE(shell.OpenDocument(""));
}

}  // namespace
