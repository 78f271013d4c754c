// The program's display going away (the X server ends, as a logout that ends the display first does,
// or one of the program's connections to it is cut) while a file plays in the player panel and a batch
// converts, also with the live preview showing, or while a file is only open in the panel: the program
// ends as a termination request ends it, with status 1 and without a crash (no end by a signal) or a
// hang, the conversions stopped with their files finished. The main window destroyed by another
// program ends it as a close does, with status 0. The program runs in a process of its own on a
// private X server, which the test ends (or whose connection it has the program cut, or whose window
// it destroys) once the program is under way.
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
#include "tests/support/TurnedPictures.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

// A process started with an argument vector, its standard output read and its standard input written
// through pipes.
class TChildProgram {
public:
  TChildProgram(const std::vector<std::string>& AArguments, const std::vector<std::string>& AEnvironment) {
    int ends[2], input[2];
    if (::pipe(ends) != 0) return;
    if (::pipe(input) != 0) {
      ::close(ends[0]);
      ::close(ends[1]);
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    for (int end : {ends[0], ends[1], input[0], input[1]}) posix_spawn_file_actions_addclose(&actions, end);
    std::vector<char*> argv;
    for (const std::string& argument : AArguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& variable : AEnvironment) envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);
    // The program starts with SIGPIPE's default handling, as a desktop session starts it: this process
    // ignores SIGPIPE for its own writes (Send), and the program would inherit that.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    if (::posix_spawn(&FPid, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0) FPid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    ::close(input[0]);
    FOutput = ends[0];
    FInput = input[1];
  }
  ~TChildProgram() {
    if (FPid > 0) {
      ::kill(FPid, SIGKILL);
      ::waitpid(FPid, nullptr, 0);
    }
    if (FOutput >= 0) ::close(FOutput);
    if (FInput >= 0) ::close(FInput);
  }
  bool Started() const { return FPid > 0; }

  // Writes ALine and a line end to the standard input; false when it could not be written whole.
  bool Send(const std::string& ALine) {
    ::signal(SIGPIPE, SIG_IGN);  // a program that ended already: the write fails instead
    const std::string text = ALine + "\n";
    return ::write(FInput, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  }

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
  int FInput = -1;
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

// How the display goes away under the program.
enum class TLoss {
  ServerEnds,     // the X server ends: every connection breaks, and whichever thread is first meets it
  WindowCut,      // only the windows' connection is cut, and Qt finds it out
  WindowCutXlib,  // only the windows' connection is cut, and the main thread meets it in Xlib first
  PlayerCut,      // only the player's connection is cut, and the player's event thread meets it
  WindowWritesCut,  // only the way of the windows' connection to the server is cut, and the main thread
                    // meets it by a write in Xlib before any read sees the connection end
  WindowCutInPreview,  // only the windows' connection is cut, and the main thread meets it in Xlib while it
                       // paints a preview picture that a conversion waits for
  WindowCutWithPaintsWaiting,  // as WindowCut, with the conversions waiting for preview paints that the
                               // close then serves
  WindowDestroyed,     // another program destroys the main window (the display stays)
  PlayerCutInDrawingWithSnapshots,  // snapshots are taken as fast as the main thread serves them, and the
                                    // player's thread meets its cut connection while it draws a picture, as
                                    // a snapshot takes that picture
  ServerEndsWithSnapshots,          // snapshots are taken as fast as the main thread serves them, and the X
                                    // server ends half a second later
  PlayerCutWithSnapshotClicksQueued,  // after one snapshot click, a hundred more are queued in the window
                                      // system's queue; inside the first of them, as its press is
                                      // delivered, the player's thread meets its cut connection, and Qt
                                      // delivers the rest right after
  WindowCutWithSnapshotClicksQueued,  // as that, the windows' connection cut and found broken before Qt
                                      // reports it
  WindowRenewedThenDestroyed,  // Qt makes the main window a new native window twice (no destruction by
                               // another program: the program goes on), then another program destroys the
                               // one it has now
};

bool TakesSnapshots(TLoss ALoss) {
  return ALoss == TLoss::PlayerCutInDrawingWithSnapshots || ALoss == TLoss::ServerEndsWithSnapshots;
}

bool QueuesSnapshotClicks(TLoss ALoss) {
  return ALoss == TLoss::PlayerCutWithSnapshotClicksQueued || ALoss == TLoss::WindowCutWithSnapshotClicksQueued;
}

// How many files the folder holds (0 when there is none).
int FileCount(const std::filesystem::path& AFolder) {
  int count = 0;
  if (std::filesystem::exists(AFolder))
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(AFolder)) ++count;
  return count;
}

struct TLossCase {
  const char* Name;
  const char* Mode;  // the display program's mode
  bool Turned;       // the panel shows a clip stored turned, as a phone records it
  TLoss Loss;
};

// The clips of a run: the rows of the list; the last one opens in the panel.
struct TClips {
  std::vector<std::string> Converted;  // three clips large enough to be still converting at the loss
  std::string Turned;
};

// The main window's X window id, from the program's last line "window <id>"; 0 without one.
unsigned long ReportedWindow(const std::vector<std::string>& ALines) {
  unsigned long window = 0;
  for (const std::string& line : ALines)
    if (line.rfind("window ", 0) == 0) window = std::stoul(line.substr(7));
  return window;
}

// Starts the program on a private X server in ACase's mode, takes the display away from it as ACase
// says once it is under way, and checks its end: status 1 (0 after a destroyed window), no signal, no
// after-batch action, and every output file whole.
void RunLossCase(const TLossCase& ACase, const TClips& AClips) {
  SCOPED_TRACE(ACase.Name);
  const bool convert = std::string(ACase.Mode) != "open" && std::string(ACase.Mode) != "play";
  testing_support::TempDir program("tarsimo-program");
  testing_support::TempDir home("tarsimo-home");
  player_test::TestXServer server;
  ASSERT_TRUE(server.Start()) << server.Error;
  std::vector<std::string> arguments = {DISPLAY_PROGRAM, program.Path().string() + "/", home.Path().string(),
                                        ACase.Mode};
  arguments.insert(arguments.end(), AClips.Converted.begin(), AClips.Converted.end());
  if (ACase.Turned) arguments.push_back(AClips.Turned);
  TChildProgram child(arguments, SessionEnvironment(server.DisplayName()));
  ASSERT_TRUE(child.Started());
  ASSERT_TRUE(child.WaitForLine("ready", 60s));
  const std::filesystem::path snapshotFolder = home.Path() / "Tarsimo视频软件" / "快照";

  switch (ACase.Loss) {
    case TLoss::ServerEnds: server.Kill(); break;
    case TLoss::WindowCut: ASSERT_TRUE(child.Send("cut-window")); break;
    case TLoss::WindowCutXlib: ASSERT_TRUE(child.Send("cut-window-xlib")); break;
    case TLoss::PlayerCut: ASSERT_TRUE(child.Send("cut-player")); break;
    case TLoss::WindowWritesCut: ASSERT_TRUE(child.Send("cut-window-writes")); break;
    case TLoss::WindowCutInPreview: ASSERT_TRUE(child.Send("cut-window-in-preview")); break;
    case TLoss::WindowCutWithPaintsWaiting: ASSERT_TRUE(child.Send("cut-window-with-paints-waiting")); break;
    case TLoss::PlayerCutInDrawingWithSnapshots:
      ASSERT_TRUE(child.Send("snapshots"));
      ASSERT_TRUE(child.Send("cut-player-in-drawing"));
      break;
    case TLoss::ServerEndsWithSnapshots:
      ASSERT_TRUE(child.Send("snapshots"));
      std::this_thread::sleep_for(500ms);
      server.Kill();
      break;
    case TLoss::PlayerCutWithSnapshotClicksQueued:
    case TLoss::WindowCutWithSnapshotClicksQueued: {
      // One click through the window system first: it takes a picture.
      ASSERT_TRUE(child.Send("click-snapshot"));
      const auto end = std::chrono::steady_clock::now() + 20s;
      while (FileCount(snapshotFolder) == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
      ASSERT_EQ(FileCount(snapshotFolder), 1) << "the click took no snapshot";
      ASSERT_TRUE(child.Send(ACase.Loss == TLoss::PlayerCutWithSnapshotClicksQueued ? "snapshot-clicks-then-cut-player"
                                                                                   : "snapshot-clicks-then-cut-window"));
      break;
    }
    case TLoss::WindowRenewedThenDestroyed: {
      const unsigned long first = ReportedWindow(child.Lines());
      ASSERT_TRUE(child.Send("renew-window"));
      ASSERT_TRUE(child.WaitForLine("renewed", 20s)) << "the program ended or did not answer";
      const unsigned long renewed = ReportedWindow(child.Lines());
      EXPECT_NE(renewed, first) << "Qt made no new native window";
      int status = 0;
      ASSERT_FALSE(child.WaitForEnd(2s, status)) << "the program ended: " << DescribeStatus(status);
      server.DestroyWindow(renewed);
      break;
    }
    case TLoss::WindowDestroyed: {
      const unsigned long window = ReportedWindow(child.Lines());
      ASSERT_NE(window, 0u);
      server.DestroyWindow(window);
      break;
    }
  }
  int status = 0;
  ASSERT_TRUE(child.WaitForEnd(60s, status)) << "the program did not end";
  const bool destroyed = ACase.Loss == TLoss::WindowDestroyed || ACase.Loss == TLoss::WindowRenewedThenDestroyed;
  const int expected = destroyed ? 0 : 1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == expected) << DescribeStatus(status);
  for (const std::string& line : child.Lines()) {
    EXPECT_NE(line, "power-off");
    EXPECT_NE(line.rfind("open ", 0), 0u) << line;
    EXPECT_NE(line.rfind("cannot ", 0), 0u) << line;
  }

  const std::filesystem::path outputFolder = home.Path() / "Tarsimo视频软件" / "输出";
  int outputs = 0;
  if (std::filesystem::exists(outputFolder))
    for (const auto& entry : std::filesystem::directory_iterator(outputFolder)) {
      ++outputs;
      const testing_support::ProbeResult probe = testing_support::ProbeFile(entry.path().string());
      EXPECT_TRUE(probe.Ok) << entry.path() << ": " << probe.Error;
      EXPECT_EQ(probe.DecodeErrors, 0) << entry.path() << ": " << probe.Describe();
    }
  if (convert)
    EXPECT_GE(outputs, 1);
  else
    EXPECT_EQ(outputs, 0);
  if (TakesSnapshots(ACase.Loss)) {
    EXPECT_GE(FileCount(snapshotFolder), 1) << "no snapshot was saved";
  }
  if (QueuesSnapshotClicks(ACase.Loss)) {
    // The clicks still queued when the display went are no user's any more: none took a picture. The
    // one click before the loss took the one picture; the click inside whose press the loss came takes
    // none either, since its release (where a click takes its picture) was still queued then.
    EXPECT_EQ(FileCount(snapshotFolder), 1) << "clicks queued at the loss were served";
  }
}

// The three clips to convert of a run (the panel opens the last one), large enough to be still converting
// when the display goes; no turned clip.
TClips MakeClips(const testing_support::TempDir& AMedia) {
  TClips clips;
  testing_support::ClipSpec spec = testing_support::Mp4Mpeg4Clip();
  spec.Duration = 8.0;
  spec.Video.Width = 640;
  spec.Video.Height = 480;
  for (const char* name : {"a.mp4", "b.mp4", "c.mp4"}) {
    clips.Converted.push_back(testing_support::MakeClipOrFail(AMedia, name, spec));
    if (clips.Converted.back().empty()) return {};
  }
  return clips;
}

// Each way the display can go, with the panel playing, paused, playing a turned clip, and playing under
// an open box, while three conversions run: the close (stopping them) takes long enough for the
// player's threads to go on meanwhile.
TEST(DisplayLossTest, TheProgramEndsAsOnATerminationRequest) {
  ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries));
  testing_support::TempDir media("tarsimo-media");
  TClips clips = MakeClips(media);
  ASSERT_FALSE(clips.Converted.empty());
  testing_support::ClipSpec turned = testing_support::TurnedClip(testing_support::TurnCases().front());
  turned.FrameCount = 0;
  turned.Duration = 8.0;
  clips.Turned = testing_support::MakeClipOrFail(media, "turned.mp4", turned);
  ASSERT_FALSE(clips.Turned.empty());

  const TLossCase cases[] = {
      {"the server ends while the panel plays", "play-and-convert", false, TLoss::ServerEnds},
      {"the windows' connection is cut while the panel plays", "play-and-convert", false, TLoss::WindowCut},
      {"the windows' connection is met cut in Xlib while the panel plays", "play-and-convert", false,
       TLoss::WindowCutXlib},
      {"the player's connection is cut while the panel plays", "play-and-convert", false, TLoss::PlayerCut},
      {"the windows' connection breaks at a write while the panel plays", "play-and-convert", false,
       TLoss::WindowWritesCut},
      {"the server ends while the panel is paused", "pause-and-convert", false, TLoss::ServerEnds},
      {"the windows' connection is met cut in Xlib while the panel is paused", "pause-and-convert", false,
       TLoss::WindowCutXlib},
      {"the server ends while a turned clip plays", "play-and-convert", true, TLoss::ServerEnds},
      {"the windows' connection is met cut in Xlib while a turned clip plays", "play-and-convert", true,
       TLoss::WindowCutXlib},
      {"the server ends while a box is open", "box-and-convert", false, TLoss::ServerEnds},
      {"the windows' connection is met cut in Xlib while a box is open", "box-and-convert", false,
       TLoss::WindowCutXlib},
  };
  for (const TLossCase& lossCase : cases) RunLossCase(lossCase, clips);
  {
    // When the server ends, which thread meets the loss first is left to chance: once more.
    SCOPED_TRACE("again");
    for (const TLossCase& lossCase : cases)
      if (lossCase.Loss == TLoss::ServerEnds) RunLossCase(lossCase, clips);
  }
  RunLossCase({"the server ends while a file is only open in the panel", "open", false, TLoss::ServerEnds}, clips);
}

// With the live preview on (as the options dialog keeps it), the preview windows paint on the main
// thread while their conversions wait: the close after the loss must neither touch the display again for
// a paint it serves (the process would end at once with a file unfinished) nor wait for a conversion that
// waits for a paint below the close on the main thread's stack (it would never end). Each way runs
// several times, since the server's end leaves to chance which thread meets it first.
TEST(DisplayLossTest, WithTheLivePreviewShowingEveryFileIsFinishedAndTheProgramEnds) {
  ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries));
  testing_support::TempDir media("tarsimo-media");
  const TClips clips = MakeClips(media);
  ASSERT_FALSE(clips.Converted.empty());
  const TLossCase cases[] = {
      {"the server ends while the preview shows", "preview-and-convert", false, TLoss::ServerEnds},
      {"the windows' connection is met cut in Xlib while the preview shows", "preview-and-convert", false,
       TLoss::WindowCutXlib},
      {"the windows' connection is met cut inside a preview paint", "preview-and-convert", false,
       TLoss::WindowCutInPreview},
      {"the windows' connection is cut while conversions wait for preview paints", "preview-and-convert", false,
       TLoss::WindowCutWithPaintsWaiting},
      {"the windows' connection is cut while the preview shows", "preview-and-convert", false, TLoss::WindowCut},
      {"the player's connection is cut while the preview shows", "preview-and-convert", false, TLoss::PlayerCut},
  };
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    for (const TLossCase& lossCase : cases) RunLossCase(lossCase, clips);
  }
}

// Another program destroys the main window (not a close the window manager asks for) while a batch
// converts, the panel plays and the preview shows: the program ends as a close ends it, the batch
// stopped with its files finished and no after-batch action, with status 0.
TEST(DisplayLossTest, TheMainWindowDestroyedByAnotherProgramEndsItAsACloseDoes) {
  ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries));
  testing_support::TempDir media("tarsimo-media");
  const TClips clips = MakeClips(media);
  ASSERT_FALSE(clips.Converted.empty());
  for (const char* mode : {"play-and-convert", "preview-and-convert", "box-and-convert", "open"})
    RunLossCase({mode, mode, false, TLoss::WindowDestroyed}, clips);
}

// Snapshots taken as fast as the main thread serves them while the display goes, with the panel alone
// and during a batch, with and without the live preview: a player thread that meets the loss while it
// draws the picture a snapshot takes stops there for good with what it holds, and neither the snapshot
// nor the end that follows may wait for it (the program would never end, the file being converted left
// unfinished). Clicks that the user made faster than the snapshots are taken and that still wait when
// the display goes are not served: the end does not wait behind them.
TEST(DisplayLossTest, SnapshotsTakenAsTheDisplayGoesNeverHoldTheEndBack) {
  ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries));
  testing_support::TempDir media("tarsimo-media");
  const TClips clips = MakeClips(media);
  ASSERT_FALSE(clips.Converted.empty());
  const TLossCase cases[] = {
      {"the player meets the cut while drawing a snapshot's picture, the panel alone", "play", false,
       TLoss::PlayerCutInDrawingWithSnapshots},
      {"the player meets the cut while drawing a snapshot's picture, during a batch", "play-and-convert", false,
       TLoss::PlayerCutInDrawingWithSnapshots},
      {"the player meets the cut while drawing a snapshot's picture, the preview showing", "preview-and-convert",
       false, TLoss::PlayerCutInDrawingWithSnapshots},
      {"the server ends while snapshots are taken, the panel alone", "play", false, TLoss::ServerEndsWithSnapshots},
      {"the server ends while snapshots are taken during a batch", "play-and-convert", false,
       TLoss::ServerEndsWithSnapshots},
      {"snapshot clicks queued as the player meets the cut, the panel alone", "play", false,
       TLoss::PlayerCutWithSnapshotClicksQueued},
      {"snapshot clicks queued as the player meets the cut, during a batch", "play-and-convert", false,
       TLoss::PlayerCutWithSnapshotClicksQueued},
      {"snapshot clicks queued as the windows' connection breaks", "play", false,
       TLoss::WindowCutWithSnapshotClicksQueued},
  };
  for (const TLossCase& lossCase : cases) RunLossCase(lossCase, clips);
}

// Qt makes a new native window for a window whose stay-on-top hint changed when it is shown again, and
// destroys the old one: that is no destruction by another program, and the program goes on. The native
// window it has then, destroyed by another program, ends it as a close does.
TEST(DisplayLossTest, AWindowThatQtMakesAnewIsNotTakenAsDestroyed) {
  ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries));
  testing_support::TempDir media("tarsimo-media");
  const TClips clips = MakeClips(media);
  ASSERT_FALSE(clips.Converted.empty());
  RunLossCase({"the main window made anew, then destroyed", "open", false, TLoss::WindowRenewedThenDestroyed}, clips);
}

}  // namespace
