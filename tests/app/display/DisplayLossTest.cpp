// The program's display going away (the X server ends, as a logout that ends the display first does)
// while a file plays in the player panel and a batch converts, or while a file is only open in the
// panel: the program ends as a termination request ends it, without a crash (no end by a signal), the
// conversions stopped with their files finished. The program runs in a process of its own on a private
// X server, which the test ends once the program is under way.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/player/XServerForTest.h"
#include "tests/support/MediaGenerator.h"
#include "tests/support/TestSupport.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

// A process started with an argument vector, its standard output read through a pipe.
class TChildProgram {
public:
  TChildProgram(const std::vector<std::string>& AArguments, const std::vector<std::string>& AEnvironment) {
    int ends[2];
    if (::pipe(ends) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    posix_spawn_file_actions_addclose(&actions, ends[1]);
    std::vector<char*> argv;
    for (const std::string& argument : AArguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& variable : AEnvironment) envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);
    if (::posix_spawn(&FPid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) FPid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    FOutput = ends[0];
  }
  ~TChildProgram() {
    if (FPid > 0) {
      ::kill(FPid, SIGKILL);
      ::waitpid(FPid, nullptr, 0);
    }
    if (FOutput >= 0) ::close(FOutput);
  }
  bool Started() const { return FPid > 0; }

  // Reads the standard output until a line AText came; false when the output ended or ATimeout passed.
  bool WaitForLine(const std::string& AText, std::chrono::milliseconds ATimeout) {
    const auto end = std::chrono::steady_clock::now() + ATimeout;
    for (;;) {
      for (std::size_t at; (at = FPending.find('\n')) != std::string::npos;) {
        const std::string line = FPending.substr(0, at);
        FPending.erase(0, at + 1);
        FLines.push_back(line);
        if (line == AText) return true;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd readable{FOutput, POLLIN, 0};
      if (::poll(&readable, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[512];
      const ssize_t got = ::read(FOutput, buffer, sizeof buffer);
      if (got <= 0) return false;
      FPending.append(buffer, static_cast<std::size_t>(got));
    }
  }
  // Waits for the end of the process; false (and the process killed) when it did not end in ATimeout.
  bool WaitForEnd(std::chrono::milliseconds ATimeout, int& AStatus) {
    const auto end = std::chrono::steady_clock::now() + ATimeout;
    while (std::chrono::steady_clock::now() < end) {
      if (::waitpid(FPid, &AStatus, WNOHANG) == FPid) {
        FPid = -1;
        WaitForLine("", 0ms);  // what it printed last
        return true;
      }
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  const std::vector<std::string>& Lines() const { return FLines; }

private:
  pid_t FPid = -1;
  int FOutput = -1;
  std::string FPending;
  std::vector<std::string> FLines;
};

// The process's environment with the display and the platforms of a real X session.
std::vector<std::string> SessionEnvironment(const std::string& ADisplay) {
  std::vector<std::string> result;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string text = *variable;
    const std::string name = text.substr(0, text.find('='));
    if (name != "DISPLAY" && name != "QT_QPA_PLATFORM" && name != "SDL_VIDEODRIVER" && name != "SDL_AUDIODRIVER")
      result.push_back(text);
  }
  for (const std::string& variable :
       {"DISPLAY=" + ADisplay, std::string("QT_QPA_PLATFORM=xcb"), std::string("SDL_VIDEODRIVER=x11"),
        std::string("SDL_AUDIODRIVER=dummy")})
    result.push_back(variable);
  return result;
}

std::string DescribeStatus(int AStatus) {
  if (WIFSIGNALED(AStatus)) return std::string("ended by signal ") + strsignal(WTERMSIG(AStatus));
  return "exited with " + std::to_string(WEXITSTATUS(AStatus));
}

TEST(DisplayLossTest, TheProgramEndsAsOnATerminationRequest) {
  ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries));
  testing_support::TempDir media("tarsimo-media");
  testing_support::ClipSpec spec = testing_support::AviPcmClip();
  spec.Duration = 4.0;
  spec.Video.Width = 320;
  spec.Video.Height = 240;
  std::vector<std::string> clips;
  for (const char* name : {"a.avi", "b.avi", "c.avi", "d.avi"}) {
    clips.push_back(testing_support::MakeClipOrFail(media, name, spec));
    ASSERT_FALSE(clips.back().empty());
  }

  for (const std::string mode : {"play-and-convert", "open"}) {
    SCOPED_TRACE(mode);
    testing_support::TempDir program("tarsimo-program");
    testing_support::TempDir home("tarsimo-home");
    player_test::TestXServer server;
    ASSERT_TRUE(server.Start()) << server.Error;
    std::vector<std::string> arguments = {DISPLAY_PROGRAM, program.Path().string() + "/", home.Path().string(), mode};
    arguments.insert(arguments.end(), clips.begin(), clips.end());
    TChildProgram child(arguments, SessionEnvironment(server.DisplayName()));
    ASSERT_TRUE(child.Started());
    ASSERT_TRUE(child.WaitForLine("ready", 60s));

    server.Kill();
    int status = 0;
    ASSERT_TRUE(child.WaitForEnd(60s, status)) << "the program did not end";
    EXPECT_TRUE(WIFEXITED(status)) << DescribeStatus(status);
    for (const std::string& line : child.Lines()) EXPECT_NE(line, "power-off");

    const std::filesystem::path outputFolder = home.Path() / "Tarsimo视频软件" / "输出";
    int outputs = 0;
    if (std::filesystem::exists(outputFolder))
      for (const auto& entry : std::filesystem::directory_iterator(outputFolder)) {
        ++outputs;
        const testing_support::ProbeResult probe = testing_support::ProbeFile(entry.path().string());
        EXPECT_TRUE(probe.Ok) << entry.path() << ": " << probe.Error;
        EXPECT_EQ(probe.DecodeErrors, 0) << entry.path() << ": " << probe.Describe();
      }
    if (mode == "play-and-convert")
      EXPECT_GE(outputs, 1);
    else
      EXPECT_EQ(outputs, 0);
  }
}

}  // namespace
