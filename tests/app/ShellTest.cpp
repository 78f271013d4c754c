// Starting desktop programs with an argument vector.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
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

// Folders, documents and web addresses go to xdg-open found in PATH: without it OpenDocument says it
// could not start the opener (the windows then show a box); a stand-in opener gets the target as its
// one argument.
TEST(ShellTest, OpenDocumentUsesTheOpenerInThePath) {
  testing_support::TempDir bin;
  const char* oldPath = std::getenv("PATH");
  const std::string savedPath = oldPath != nullptr ? oldPath : "";
  ::setenv("PATH", bin.Path().c_str(), 1);
  TSystemShell shell;
  const bool withoutOpener = shell.OpenDocument("/some/folder");

  const std::string record = bin.File("opened.txt");
  {
    std::ofstream script(bin.File("xdg-open"));
    script << "#!/bin/sh\nprintf '%s' \"$1\" > '" << record << ".part' && /bin/mv '" << record << ".part' '" << record << "'\n";
  }
  std::filesystem::permissions(bin.File("xdg-open"), std::filesystem::perms::owner_all);
  const bool withOpener = shell.OpenDocument("/a folder/with blanks");
  ::setenv("PATH", savedPath.c_str(), 1);

  EXPECT_FALSE(withoutOpener);
  EXPECT_TRUE(withOpener);
  for (int i = 0; i < 500 && !std::filesystem::exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(record);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "/a folder/with blanks");
}

}  // namespace
