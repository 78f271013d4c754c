// Files the window cannot add or convert, through the window's commands with real files and real
// batches: a failed file is never reported as done. A failed row shows "失败", the end of the batch
// counts the failed files instead of the completion text and names them in one box (not a box per file
// while the others still run), and an add names the files it did not take and why, in one message.
// The cases: an input deleted after the add, a full disk, an output folder removed after the add or one
// that cannot be written, broken files, a broken link in a folder, and more files than the process may
// keep open.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Src/FFmpegLoader/FFmpegLoader.h"
#include "app/FileFailures.h"
#include "app/FileRows.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/MediaGenerator.h"

namespace {

using namespace app_test;
using namespace gui;

bool Contains(const std::string& AText, const std::string& APart) { return AText.find(APart) != std::string::npos; }

int OpenFileCount() {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

// Lowers the process's soft limit of open files for the test's lifetime; the old limit comes back after.
class TOpenFileLimit {
public:
  TOpenFileLimit() { FSaved = Read(); }
  ~TOpenFileLimit() { setrlimit(RLIMIT_NOFILE, &FSaved); }
  TOpenFileLimit(const TOpenFileLimit&) = delete;
  TOpenFileLimit& operator=(const TOpenFileLimit&) = delete;

  bool SetSoft(rlim_t ASoft) {
    rlimit limit = Read();
    limit.rlim_cur = ASoft;
    return setrlimit(RLIMIT_NOFILE, &limit) == 0;
  }
  static rlimit Read() {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    return limit;
  }

private:
  rlimit FSaved{};
};

// A folder that holds at most ABytes: a tmpfs of that size where mounting is allowed (root), else a
// file-size limit of the whole process (writes past it fail with EFBIG instead of ENOSPC). Removed or
// lifted when the object goes. Make every file the test needs before creating it.
class TSmallFolder {
public:
  TSmallFolder(const std::string& APath, std::size_t ABytes) : FPath(APath) {
    std::filesystem::create_directories(FPath);
    const std::string options = "size=" + std::to_string(ABytes);
    if (mount("tmpfs", FPath.c_str(), "tmpfs", 0, options.c_str()) == 0) {
      FMounted = true;
      return;
    }
    getrlimit(RLIMIT_FSIZE, &FSavedSize);
    FSavedSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = FSavedSize;
    limit.rlim_cur = ABytes;
    FLimited = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~TSmallFolder() {
    if (FMounted) umount2(FPath.c_str(), MNT_DETACH);
    if (FLimited) {
      setrlimit(RLIMIT_FSIZE, &FSavedSize);
      std::signal(SIGXFSZ, FSavedSignal);
    }
  }
  TSmallFolder(const TSmallFolder&) = delete;
  TSmallFolder& operator=(const TSmallFolder&) = delete;

  bool Ready() const { return FMounted || FLimited; }
  const std::string& Path() const { return FPath; }
  // The system's reason of a write that does not fit: "No space left on device" on the tmpfs, "File
  // too large" past the file-size limit.
  std::string FullReason() const { return std::strerror(FMounted ? ENOSPC : EFBIG); }

private:
  std::string FPath;
  bool FMounted = false;
  bool FLimited = false;
  rlimit FSavedSize{};
  void (*FSavedSignal)(int) = SIG_DFL;
};

// A named pipe made with mkfifo, and a watch on it while the object lives: whoever opens it for reading
// waits in open() until a writer comes, so the watch comes as that writer (a non-blocking open for
// writing succeeds only once a reader has the pipe open), lets the open return at once and notes it.
class TWatchedPipe {
public:
  explicit TWatchedPipe(const std::string& APath) : FPath(APath) {
    FMade = mkfifo(FPath.c_str(), 0644) == 0;
    if (FMade)
      FWatch = std::thread([this] {
        while (!FDone) {
          const int writer = ::open(FPath.c_str(), O_WRONLY | O_NONBLOCK);
          if (writer >= 0) {
            FOpened = true;
            ::close(writer);  // the reader reads the end of the pipe
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
      });
  }
  ~TWatchedPipe() {
    FDone = true;
    if (FWatch.joinable()) FWatch.join();
  }
  TWatchedPipe(const TWatchedPipe&) = delete;
  TWatchedPipe& operator=(const TWatchedPipe&) = delete;

  bool Made() const { return FMade; }
  // True once something of this process had the pipe open for reading.
  bool Opened() const { return FOpened; }

private:
  std::string FPath;
  bool FMade = false;
  std::atomic<bool> FDone{false};
  std::atomic<bool> FOpened{false};
  std::thread FWatch;
};

// A Unix socket bound to APath while the object lives.
class TBoundSocket {
public:
  explicit TBoundSocket(const std::string& APath) : FSocket(::socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (APath.size() >= sizeof address.sun_path) return;
    std::memcpy(address.sun_path, APath.c_str(), APath.size() + 1);
    FBound = FSocket >= 0 && ::bind(FSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~TBoundSocket() {
    if (FSocket >= 0) ::close(FSocket);
  }
  TBoundSocket(const TBoundSocket&) = delete;
  TBoundSocket& operator=(const TBoundSocket&) = delete;

  bool Bound() const { return FBound; }

private:
  int FSocket;
  bool FBound = false;
};

// A folder nothing can be written into: a read-only tmpfs for root (whom file modes do not stop),
// else a folder without write permission. Why it could not be made, when it could not.
class TReadOnlyFolder {
public:
  explicit TReadOnlyFolder(const std::string& APath) : FPath(APath) {
    std::filesystem::create_directories(FPath);
    if (geteuid() != 0) {
      if (chmod(FPath.c_str(), 0555) != 0) FError = std::strerror(errno);
      return;
    }
    if (mount("tmpfs", FPath.c_str(), "tmpfs", MS_RDONLY, "size=64k") == 0)
      FMounted = true;
    else
      FError = std::string("mounting a read-only tmpfs as root was refused: ") + std::strerror(errno);
  }
  ~TReadOnlyFolder() {
    if (FMounted) umount2(FPath.c_str(), MNT_DETACH);
    chmod(FPath.c_str(), 0755);
  }
  TReadOnlyFolder(const TReadOnlyFolder&) = delete;
  TReadOnlyFolder& operator=(const TReadOnlyFolder&) = delete;

  const std::string& Error() const { return FError; }
  const std::string& Path() const { return FPath; }

private:
  std::string FPath;
  bool FMounted = false;
  std::string FError;
};

class FailedFilesTest : public TBatchWindowTest {
protected:
  // A folder of ACount copies of one short WAV song.
  std::string Songs(const std::string& AFolderName, int ACount) {
    const std::filesystem::path folder = Media.Path() / AFolderName;
    std::filesystem::create_directories(folder);
    const std::string first =
        testing_support::MakeClipOrFail(Media, AFolderName + "/song0000.wav", testing_support::WavClip());
    for (int i = 1; i < ACount; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "song%04d.wav", i);
      std::filesystem::copy_file(first, folder / name);
    }
    return folder.string();
  }
  // Chooses the output folder with its browse button, as the user does.
  void ChooseOutputFolder(const std::string& AFolder) {
    Dialogs.AnswerFolder(AFolder);
    Main().bsSkinButton5.Click();
    ASSERT_EQ(Main().FileOutPutPath, AFolder);
  }
  // Starts the program, chooses AFolder (made first) as the output folder and adds one clip.
  void StartWithOneClipInto(const std::string& AFolder) {
    const std::string clip = Clip("clip.avi");
    std::filesystem::create_directories(AFolder);
    Start();
    ChooseOutputFolder(AFolder);
    Dialogs.AnswerOpenFiles({clip});
    Main().btnAdd.Click();
    ASSERT_EQ(Main().lvFiles.Count(), 1);
  }
  std::string Progress(int ARow) { return Cell(ARow, file_row::siProgress); }
};

// ---- a batch with failed files ----------------------------------------------------------------------

// A stopped run in which a file failed says both; starting the same rows again tries the failed file
// again (its mark goes with the old run).
TEST_F(FailedFilesTest, AStoppedRunCountsItsFailedFileAndTheNextStartTriesItAgain) {
  const std::string a = Clip("a.avi");
  const std::string b = Clip("b.avi", 4.0, 320, 240);
  Start();
  Dialogs.AnswerOpenFiles({b, a});
  Main().Button8.Click();
  ASSERT_EQ(Main().lvFiles.Item(0).Caption(), a);
  std::filesystem::rename(a, a + ".away");
  Main().bsSkinComboBox5.SetItemIndex(0);
  Main().Quellin->SetProgressInterval(20);

  Main().bsSkinButton2.Click();
  EXPECT_EQ(Progress(0), file_failures::kFailedProgress);
  ASSERT_TRUE(testing_support::ServeMainThreadUntil([&] { return !Progress(1).empty(); }));
  Main().bsSkinButton10.Click();
  EXPECT_TRUE(Main().Quellin->Terminated());
  EXPECT_EQ(Main().bsSkinStatusPanel1.Caption(),
            file_failures::StoppedWithFailuresText(TForm1::BatchStoppedText(), 1));
  ASSERT_EQ(Dialogs.Messages().size(), 1u);
  EXPECT_TRUE(Contains(Dialogs.Messages()[0].Text, a)) << Dialogs.Messages()[0].Text;
  EXPECT_FALSE(Contains(Dialogs.Messages()[0].Text, b));
  EXPECT_TRUE(Shell.Opened.empty());

  std::filesystem::rename(a + ".away", a);
  Dialogs.ClearLog();
  Main().bsSkinButton2.Click();
  EXPECT_NE(Progress(0), file_failures::kFailedProgress);
  ASSERT_TRUE(WaitForRunEnd());
  EXPECT_EQ(Progress(0), "100%");
  EXPECT_EQ(Progress(1), "100%");
  EXPECT_EQ(Main().bsSkinStatusPanel1.Caption(), TForm1::BatchDoneText());
  EXPECT_TRUE(Dialogs.Messages().empty());
  EXPECT_EQ(Shell.Opened, std::vector<std::string>{Main().FileOutPutPath});
}

// The disk fills while three files convert at once. While a box is up, the window keeps serving its
// events (as a modal box does): the failures of the other files must not pile up boxes meanwhile.
TEST_F(FailedFilesTest, AFullDiskFailsItsFilesAndOneBoxNamesThemAtTheEnd) {
  std::vector<std::string> clips;
  for (const char* name : {"a.avi", "b.avi", "c.avi"}) clips.push_back(Clip(name, 2.0, 320, 240));
  TSmallFolder disk(Media.File("disk"), 64 * 1024);
  if (!disk.Ready()) GTEST_SKIP() << "neither a small tmpfs nor a file-size limit could be set up";
  Start();
  ChooseOutputFolder(disk.Path());
  Dialogs.AnswerOpenFiles(clips);
  Main().Button8.Click();
  ASSERT_EQ(Main().lvFiles.Count(), 3);
  Main().bsSkinComboBox7.SetItemIndex(2);  // three at once
  Main().bsSkinComboBox5.SetItemIndex(0);
  int boxesUp = 0;
  int mostBoxesUp = 0;
  Dialogs.WhileShown = [&] {
    mostBoxesUp = std::max(mostBoxesUp, ++boxesUp);
    testing_support::ServeMainThreadUntil([] { return false; }, 300);
    --boxesUp;
  };

  Main().bsSkinButton2.Click();
  ASSERT_TRUE(WaitForRunEnd());
  for (int r = 0; r < 3; ++r) EXPECT_EQ(Progress(r), file_failures::kFailedProgress) << r;
  EXPECT_EQ(Main().bsSkinStatusPanel1.Caption(), file_failures::BatchFailedText(3, 3));
  ASSERT_EQ(Dialogs.Messages().size(), 1u);
  EXPECT_EQ(mostBoxesUp, 1);
  const TShownDialog box = Dialogs.Messages()[0];
  EXPECT_EQ(box.Icon, TMsgIcon::Warning);
  EXPECT_EQ(box.Title, "TarsimoMOV视频转换器");
  for (const std::string& clip : clips) EXPECT_TRUE(Contains(box.Text, clip)) << box.Text;
  // The folder is there: the chosen action still runs after failures.
  EXPECT_EQ(Shell.Opened, std::vector<std::string>{disk.Path()});
}

// A file whose output fails part-way (the disk full) leaves no part of it: nothing unplayable stays
// under the finished file's name, and the space it took is free again, so that the files after it
// convert. (Where no small tmpfs can be mounted, a file-size limit stands in for the full disk: the later
// files then fit whatever the first left behind, but that must still be gone.)
TEST_F(FailedFilesTest, AFileThatFailsPartWayLeavesNothingAndTheFilesAfterItConvert) {
  testing_support::ClipSpec noisy = testing_support::AviPcmClip();
  noisy.Duration = 6.0;
  noisy.Video.Width = 320;
  noisy.Video.Height = 240;
  noisy.Video.Noise = true;  // the encoder needs all the bitrate it is given
  const std::string longClip = testing_support::MakeClipOrFail(Media, "a-long.avi", noisy);
  std::vector<std::string> shortClips;
  for (const char* name : {"b.avi", "c.avi", "d.avi"}) shortClips.push_back(Clip(name, 0.5));
  TSmallFolder disk(Media.File("disk"), 256 * 1024);
  if (!disk.Ready()) GTEST_SKIP() << "neither a small tmpfs nor a file-size limit could be set up";
  Start();
  ChooseOutputFolder(disk.Path());
  Dialogs.AnswerOpenFiles({longClip});
  Main().btnAdd.Click();
  Dialogs.AnswerOpenFiles(shortClips);
  Main().Button8.Click();
  ASSERT_EQ(Main().lvFiles.Count(), 4);
  ASSERT_EQ(Main().lvFiles.Item(0).Caption(), longClip);
  Main().bsSkinComboBox7.SetItemIndex(0);  // one file at a time: the long one first
  ASSERT_EQ(Main().StartThreadCount(), 1);
  Main().bsSkinComboBox5.SetItemIndex(2);

  Main().bsSkinButton2.Click();
  ASSERT_TRUE(WaitForRunEnd());
  EXPECT_EQ(Progress(0), file_failures::kFailedProgress);
  EXPECT_FALSE(std::filesystem::exists(OutputOf(0))) << OutputOf(0);
  for (int r = 1; r < 4; ++r) {
    EXPECT_EQ(Progress(r), "100%") << r;
    const testing_support::ProbeResult out = testing_support::ProbeFile(OutputOf(r));
    EXPECT_TRUE(out.Ok && out.Count(AVMEDIA_TYPE_VIDEO) == 1 && out.DecodeErrors == 0)
        << OutputOf(r) << ": " << out.Error << out.Describe();
  }
  EXPECT_EQ(Main().bsSkinStatusPanel1.Caption(), file_failures::BatchFailedText(1, 4));
  ASSERT_EQ(Dialogs.Messages().size(), 1u);
  EXPECT_TRUE(Contains(Dialogs.Messages()[0].Text, longClip)) << Dialogs.Messages()[0].Text;
  for (const std::string& clip : shortClips) EXPECT_FALSE(Contains(Dialogs.Messages()[0].Text, clip));
}

// A video whose pictures cannot be decoded (its only key frame lost) gives no picture to the outputs of
// the AVI and MKV formats: each such file fails, the box says why, and nothing is left under its name
// (a video stream without a picture is no video a player reads back).
TEST_F(FailedFilesTest, AVideoWithoutAPictureThatDecodesFailsAndLeavesNothing) {
  testing_support::ClipSpec spec = testing_support::MkvClip();  // H.264 in MKV
  spec.Video.GopSize = 1000;
  spec.Video.DropFirstPackets = 1;
  const std::string clip = testing_support::MakeClipOrFail(Media, "keyless.mkv", spec);
  ASSERT_FALSE(clip.empty());
  const testing_support::ProbeResult in = testing_support::ProbeFile(clip);
  ASSERT_TRUE(in.Ok) << in.Error;
  ASSERT_TRUE(in.First(AVMEDIA_TYPE_VIDEO) != nullptr && in.First(AVMEDIA_TYPE_VIDEO)->Frames == 0) << in.Describe();
  Start();
  for (int code : {1600, 2108}) {
    ASSERT_NO_FATAL_FAILURE(ChoosePresetForNewFiles(Main(), code));
    Dialogs.AnswerOpenFiles({clip});
    Main().btnAdd.Click();
  }
  ASSERT_EQ(Main().lvFiles.Count(), 2);

  ASSERT_NO_FATAL_FAILURE(RunBatch());
  for (int r = 0; r < 2; ++r) {
    EXPECT_EQ(Progress(r), file_failures::kFailedProgress) << r;
    EXPECT_FALSE(std::filesystem::exists(OutputOf(r))) << OutputOf(r);
  }
  EXPECT_EQ(Main().bsSkinStatusPanel1.Caption(), file_failures::BatchFailedText(2, 2));
  ASSERT_EQ(Dialogs.Messages().size(), 1u);
  EXPECT_TRUE(Contains(Dialogs.Messages()[0].Text, clip)) << Dialogs.Messages()[0].Text;
  EXPECT_TRUE(Contains(Dialogs.Messages()[0].Text, "holds no picture")) << Dialogs.Messages()[0].Text;
}

// The disk fills under "自动重命名" (the outputs are made as new files by the program's own file I/O),
// one file at a time and four at once: every file that fails is named with the system's reason, a full
// disk ("No space left on device"), never as a missing permission.
TEST_F(FailedFilesTest, AFullDiskIsNamedAsAFullDisk) {
  testing_support::ClipSpec noisy = testing_support::AviPcmClip();
  noisy.Duration = 6.0;
  noisy.Video.Width = 320;
  noisy.Video.Height = 240;
  noisy.Video.Noise = true;
  const std::string longClip = testing_support::MakeClipOrFail(Media, "a-long.avi", noisy);
  std::vector<std::string> shortClips;
  for (const char* name : {"b.avi", "c.avi", "d.avi"}) shortClips.push_back(Clip(name, 0.5));
  const struct {
    const char* Name;
    int AtOnce;  // bsSkinComboBox7: files converted at once
  } cases[] = {{"one at a time", 1}, {"four at once", 4}};
  Start();
  Main().bsSkinComboBox6.SetItemIndex(1);  // "自动重命名"
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TSmallFolder disk(Media.File(std::string("disk-") + std::to_string(c.AtOnce)), 256 * 1024);
    if (!disk.Ready()) GTEST_SKIP() << "neither a small tmpfs nor a file-size limit could be set up";
    ChooseOutputFolder(disk.Path());
    Main().btnClear.Click();
    Dialogs.ClearLog();
    Dialogs.AnswerOpenFiles({longClip});
    Main().btnAdd.Click();
    Dialogs.AnswerOpenFiles(shortClips);
    Main().Button8.Click();
    ASSERT_EQ(Main().lvFiles.Count(), 4);
    Main().bsSkinComboBox7.SetItemIndex(c.AtOnce - 1);
    ASSERT_EQ(Main().StartThreadCount(), c.AtOnce);
    Main().bsSkinComboBox5.SetItemIndex(2);

    Main().bsSkinButton2.Click();
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(Progress(0), file_failures::kFailedProgress);
    ASSERT_EQ(Dialogs.Messages().size(), 1u);
    const std::string text = Dialogs.Messages()[0].Text;
    EXPECT_FALSE(Contains(text, std::strerror(EPERM))) << text;
    // Each failed file's line ends with the system's reason.
    int failed = 0;
    for (int r = 0; r < 4; ++r) {
      if (Progress(r) != file_failures::kFailedProgress) continue;
      ++failed;
      const std::string caption = Main().lvFiles.Item(r).Caption();
      const std::size_t line = text.find(caption + "：");
      ASSERT_NE(line, std::string::npos) << text;
      const std::string reason = text.substr(line, text.find('\n', line) - line);
      EXPECT_TRUE(reason.ends_with(disk.FullReason())) << reason;
    }
    EXPECT_GE(failed, 1);
  }
}

TEST_F(FailedFilesTest, AnOutputFolderRemovedAfterTheAddIsMadeAgainAtStart) {
  const std::string out = Media.File("out");
  StartWithOneClipInto(out);
  std::filesystem::remove_all(out);
  Main().bsSkinComboBox5.SetItemIndex(0);

  Main().N7.Click();
  ASSERT_TRUE(WaitForRunEnd());
  EXPECT_EQ(Progress(0), "100%");
  EXPECT_TRUE(std::filesystem::exists(OutputOf(0)));
  EXPECT_EQ(Main().bsSkinStatusPanel1.Caption(), TForm1::BatchDoneText());
  EXPECT_TRUE(Dialogs.Messages().empty());
  EXPECT_EQ(Shell.Opened, std::vector<std::string>{out});
}

// A folder whose parent became a file cannot be made again: a message names it and nothing starts;
// once it can be made, the same rows start.
TEST_F(FailedFilesTest, AnOutputFolderThatCannotBeMadeAgainIsNamedAndNothingStarts) {
  const std::string parent = Media.File("parent");
  const std::string out = parent + "/out";
  StartWithOneClipInto(out);
  std::filesystem::remove_all(parent);
  std::ofstream(parent) << "a file where the folder was";
  Main().bsSkinComboBox5.SetItemIndex(0);

  Main().bsSkinButton2.Click();
  EXPECT_FALSE(Main().Quellin->Working());
  ASSERT_EQ(Dialogs.Messages().size(), 1u);
  EXPECT_TRUE(Contains(Dialogs.Messages()[0].Text, out)) << Dialogs.Messages()[0].Text;
  EXPECT_EQ(Progress(0), "");
  EXPECT_TRUE(Main().GroupEnabled(TForm1::TCommandGroup::Start));
  EXPECT_TRUE(Main().GroupEnabled(TForm1::TCommandGroup::Add));
  EXPECT_TRUE(Shell.Opened.empty());

  std::filesystem::remove(parent);
  Dialogs.ClearLog();
  Main().bsSkinButton2.Click();
  ASSERT_TRUE(WaitForRunEnd());
  EXPECT_EQ(Progress(0), "100%");
  EXPECT_TRUE(Dialogs.Messages().empty());
  EXPECT_EQ(Shell.Opened, std::vector<std::string>{out});
}

// ---- files that cannot be added -----------------------------------------------------------------------

// Each add command with broken files among good ones: the good ones become rows, and one message names
// every broken file.
TEST_F(FailedFilesTest, BrokenFilesAreNamedInOneMessagePerAdd) {
  Start();
  struct Case {
    const char* Name;
    TMenuItem TForm1::*Command;
    int Good;
    int Broken;
  } cases[] = {{"one file", &TForm1::Item111, 0, 1}, {"several files", &TForm1::Item121, 2, 2},
               {"folder", &TForm1::N21, 1, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::filesystem::path folder = Media.Path() / c.Name;
    std::filesystem::create_directory(folder);
    std::vector<std::string> files, broken;
    for (int i = 0; i < c.Good; ++i) {
      testing_support::ClipSpec spec = testing_support::AviPcmClip();
      const std::string clip = (folder / ("good" + std::to_string(i) + ".avi")).string();
      ASSERT_TRUE(testing_support::MakeClip(clip, spec, nullptr));
      files.push_back(clip);
    }
    for (int i = 0; i < c.Broken; ++i) {
      broken.push_back(Junk(std::string(c.Name) + "/broken" + std::to_string(i) + ".avi"));
      files.push_back(broken.back());
    }
    Main().btnClear.Click();
    Dialogs.ClearLog();
    if (c.Command == &TForm1::N21)
      Dialogs.AnswerFolder(folder.string());
    else
      Dialogs.AnswerOpenFiles(c.Command == &TForm1::Item111 ? std::vector<std::string>{broken[0]} : files);
    (Main().*c.Command).Click();

    EXPECT_EQ(Main().lvFiles.Count(), c.Good);
    ASSERT_EQ(Dialogs.Messages().size(), 1u);
    const std::string text = Dialogs.Messages()[0].Text;
    for (const std::string& file : broken) EXPECT_TRUE(Contains(text, file)) << text;
    for (int i = 0; i < c.Good; ++i) EXPECT_FALSE(Contains(text, files[static_cast<std::size_t>(i)])) << text;
  }
}

// A named pipe, a socket and a device among the chosen files or in the chosen folder: the add opens none
// of them (a pipe would hold the window in open() until some program wrote to it), names each with its
// reason, and adds the others.
TEST_F(FailedFilesTest, PipesSocketsAndDevicesAreNamedAndNeverOpened) {
  const std::filesystem::path folder = Media.Path() / "odd";
  std::filesystem::create_directory(folder);
  const std::string good = (folder / "a.avi").string();
  ASSERT_TRUE(testing_support::MakeClip(good, testing_support::AviPcmClip(), nullptr));
  const std::string pipe = (folder / "b.mp4").string();
  TWatchedPipe watchedPipe(pipe);
  ASSERT_TRUE(watchedPipe.Made());
  const std::string socket = (folder / "c.mkv").string();
  TBoundSocket boundSocket(socket);
  ASSERT_TRUE(boundSocket.Bound());
  const std::string device = (folder / "d.avi").string();
  std::filesystem::create_symlink("/dev/null", device);
  const struct {
    std::string File;
    const char* Reason;
  } odd[] = {{pipe, "命名管道"}, {socket, "套接字"}, {device, "设备"}};

  Start();
  struct Case {
    const char* Name;
    TMenuItem TForm1::*Command;
    std::vector<std::string> Chosen;  // none: the folder
    int Rows;
  } cases[] = {{"one file", &TForm1::Item111, {pipe}, 0},
               {"several files", &TForm1::Item121, {good, pipe, socket, device}, 1},
               {"folder", &TForm1::N21, {}, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Main().btnClear.Click();
    Main().mmoLog.ClearLines();
    Dialogs.ClearLog();
    if (c.Chosen.empty())
      Dialogs.AnswerFolder(folder.string());
    else
      Dialogs.AnswerOpenFiles(c.Chosen);
    (Main().*c.Command).Click();

    EXPECT_FALSE(watchedPipe.Opened());
    ASSERT_EQ(Main().lvFiles.Count(), c.Rows);
    if (c.Rows > 0) EXPECT_EQ(Main().lvFiles.Item(0).Caption(), good);
    ASSERT_EQ(Dialogs.Messages().size(), 1u);
    const std::string text = Dialogs.Messages()[0].Text;
    for (const auto& file : odd) {
      if (c.Command == &TForm1::Item111 && file.File != pipe) continue;
      const std::string named = file.File + "：这是一个" + file.Reason;
      EXPECT_TRUE(Contains(text, named)) << text;
      EXPECT_TRUE(LogHas(named)) << file.File;
    }
  }
}

TEST_F(FailedFilesTest, AnOutputFolderThatCannotBeWrittenIsNamedWhenAdding) {
  const std::string a = Clip("a.avi");
  const std::string b = Clip("b.avi");
  const std::string c = Clip("c.avi");
  TReadOnlyFolder readOnly(Media.File("read-only"));
  if (!readOnly.Error().empty()) GTEST_SKIP() << readOnly.Error();
  Start();
  ChooseOutputFolder(readOnly.Path());

  Dialogs.AnswerOpenFiles({a});
  Main().btnAdd.Click();
  EXPECT_EQ(Main().lvFiles.Count(), 0);
  ASSERT_EQ(Dialogs.Messages().size(), 1u);
  EXPECT_TRUE(Contains(Dialogs.Messages()[0].Text, a)) << Dialogs.Messages()[0].Text;

  // Several files: the add stops at the first (the last chosen), which is named; the others are counted.
  Dialogs.ClearLog();
  Dialogs.AnswerOpenFiles({a, b, c});
  Main().N2222.Click();
  EXPECT_EQ(Main().lvFiles.Count(), 0);
  EXPECT_EQ(Main().Quellin->TasksCount(), 0);
  ASSERT_EQ(Dialogs.Messages().size(), 1u);
  EXPECT_TRUE(Contains(Dialogs.Messages()[0].Text, c)) << Dialogs.Messages()[0].Text;
  EXPECT_TRUE(Contains(Dialogs.Messages()[0].Text, "2个文件")) << Dialogs.Messages()[0].Text;
}

// Every added file stays open until its batch starts. A session whose soft limit of open files is low
// must not lose files of a large folder: the program raises the limit as far as it goes at start.
TEST_F(FailedFilesTest, StartRaisesTheOpenFileLimitSoALargeFolderIsAddedWhole) {
  const int songCount = 60;
  const std::string songs = Songs("songs", songCount);
  TOpenFileLimit limit;
  ASSERT_TRUE(limit.SetSoft(static_cast<rlim_t>(OpenFileCount() + 40)));

  Start();
  const rlimit raised = TOpenFileLimit::Read();
  EXPECT_EQ(raised.rlim_cur, raised.rlim_max);
  Dialogs.AnswerFolder(songs);
  Main().N21.Click();
  EXPECT_EQ(Main().lvFiles.Count(), songCount);
  EXPECT_TRUE(Dialogs.Messages().empty());
}

// Near the limit of open files (lowered after the start here) the add stops while the process can still
// open files for the window (a box that cannot get one leaves the window waiting on the display for
// good), and the files not added are named in one message with the reason.
TEST_F(FailedFilesTest, FilesPastTheOpenFileLimitAreNamedInOneMessage) {
  const int songCount = 40;
  const std::string songs = Songs("songs", songCount);
  Start();
  TOpenFileLimit limit;
  ASSERT_TRUE(limit.SetSoft(static_cast<rlim_t>(OpenFileCount() + TForm1::kOpenFilesKeptForTheWindow + 20)));
  Dialogs.AnswerFolder(songs);
  Main().N21.Click();
  const int rows = Main().lvFiles.Count();
  ASSERT_LT(rows, songCount);
  ASSERT_GT(rows, 0);
  std::vector<int> windowFiles;
  for (long i = 0; i < TForm1::kOpenFilesKeptForTheWindow / 2; ++i) windowFiles.push_back(::open("/dev/null", O_RDONLY));
  EXPECT_TRUE(std::all_of(windowFiles.begin(), windowFiles.end(), [](int AFile) { return AFile >= 0; }));
  for (int file : windowFiles)
    if (file >= 0) ::close(file);
  ASSERT_EQ(Dialogs.Messages().size(), 1u);
  const std::string text = Dialogs.Messages()[0].Text;
  EXPECT_TRUE(Contains(text, TForm1::OpenFileLimitText())) << text;
  // The folder's files are taken from the last to the first: the first one not added comes right
  // before the added ones.
  const std::vector<std::string>& files = Main().ListBox1.Items();
  ASSERT_EQ(files.size(), static_cast<std::size_t>(songCount));
  EXPECT_TRUE(Contains(text, files[static_cast<std::size_t>(songCount - 1 - rows)])) << text;
  // Every file not added is named with its reason, in the log and in the box's details (more than the
  // box's text names): the one the add stopped at with the system's, the others as not tried. The box
  // counts them and says where they are.
  const std::string details = Dialogs.Messages()[0].Details;
  const std::size_t notAdded = static_cast<std::size_t>(songCount - rows);
  EXPECT_TRUE(Contains(text, "全部" + std::to_string(notAdded) + "个没有添加的文件及其原因见详情")) << text;
  for (std::size_t i = 0; i < notAdded; ++i) {
    const std::string line =
        files[i] + "：" + (i + 1 == notAdded ? std::string() : std::string(file_failures::kUntriedReason));
    EXPECT_TRUE(LogHas(line)) << line;
    EXPECT_TRUE(Contains(details, line)) << line;
  }
}

// A folder with two clips, a symbolic link whose target is missing and links that lead back to
// themselves (one to itself, two to each other): each link is named among the files not added with its
// own reason, and the add goes on past them. A file that vanishes while the add runs still ends the add
// there, and the files after it are named as not tried.
TEST_F(FailedFilesTest, BrokenAndLoopingLinksInAFolderAreNamedAndTheAddGoesOn) {
  const std::filesystem::path links = Media.Path() / "links";
  std::filesystem::create_directory(links);
  for (const char* name : {"a.avi", "c.avi"})
    ASSERT_TRUE(testing_support::MakeClip((links / name).string(), testing_support::AviPcmClip(), nullptr));
  const std::string broken = (links / "b.avi").string();
  std::filesystem::create_symlink(links / "missing.avi", broken);
  const std::string loop = (links / "loop").string();
  std::filesystem::create_symlink("loop", loop);  // ln -s loop loop
  const std::string ping = (links / "ping.avi").string(), pong = (links / "pong.avi").string();
  std::filesystem::create_symlink("pong.avi", ping);
  std::filesystem::create_symlink("ping.avi", pong);
  Start();
  Dialogs.AnswerFolder(links.string());
  Main().N21.Click();
  ASSERT_EQ(Main().lvFiles.Count(), 2);
  EXPECT_EQ(Main().Quellin->TasksCount(), 2);
  ASSERT_EQ(Dialogs.Messages().size(), 1u);
  const std::string text = Dialogs.Messages()[0].Text;
  const std::pair<std::string, const char*> named[] = {{broken, file_failures::kBrokenLinkReason},
                                                       {loop, file_failures::kLinkLoopReason},
                                                       {ping, file_failures::kLinkLoopReason},
                                                       {pong, file_failures::kLinkLoopReason}};
  for (const auto& [file, reason] : named) {
    const std::string line = file + "：" + reason;
    EXPECT_TRUE(Contains(text, line + "\n") || text.ends_with(line)) << text;
    EXPECT_TRUE(LogHas(line)) << line;
  }
  EXPECT_FALSE(Contains(text, "停止")) << text;
  EXPECT_FALSE(Contains(text, (links / "a.avi").string())) << text;

  // Three clips; while the first one taken is added, the other two vanish.
  const std::filesystem::path vanishing = Media.Path() / "vanishing";
  std::filesystem::create_directory(vanishing);
  std::vector<std::string> clips;
  for (const char* name : {"x.avi", "y.avi", "z.avi"}) {
    clips.push_back((vanishing / name).string());
    ASSERT_TRUE(testing_support::MakeClip(clips.back(), testing_support::AviPcmClip(), nullptr));
  }
  Main().btnClear.Click();
  Dialogs.ClearLog();
  const auto readChoices = Main().Button13.OnClick;
  std::string kept;
  Main().Button13.OnClick = [&](gui::TObject* ASender) {
    if (kept.empty()) {
      kept = Main().T_Movie_PLayer_FileName;  // the file being added
      for (const std::string& clip : clips)
        if (clip != kept) std::filesystem::remove(clip);
    }
    readChoices(ASender);
  };
  Dialogs.AnswerFolder(vanishing.string());
  Main().N21.Click();
  Main().Button13.OnClick = readChoices;
  ASSERT_EQ(Main().lvFiles.Count(), 1);
  EXPECT_EQ(Main().lvFiles.Item(0).Caption(), kept);
  ASSERT_EQ(Dialogs.Messages().size(), 1u);
  const std::string vanished = Dialogs.Messages()[0].Text;
  EXPECT_TRUE(Contains(vanished, std::string("：") + TForm1::FileGoneText())) << vanished;
  EXPECT_TRUE(Contains(vanished, "其后的1个文件没有尝试添加")) << vanished;
  EXPECT_TRUE(Contains(vanished, file_failures::kUntriedReason)) << vanished;
}

}  // namespace
