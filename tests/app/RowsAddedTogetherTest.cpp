// Files added together ("添加多个文件", "添加整个目录") under one preset, converted in one batch with no row
// selected and several files at once: every output of a preset holds the same streams (kinds, codecs,
// picture size and rate, sample rate, channels), the one of the row the add left selected included, and
// what the preset says (no picture for a sound preset, the norm of a disc preset).
#include <cmath>
#include <filesystem>
#include <sstream>

#include "app/FileFailures.h"
#include "app/FileRows.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/MediaGenerator.h"

namespace {

using namespace app_test;
using namespace gui;

// The streams of an output as the test compares them: one line per stream.
std::string StreamsOf(const testing_support::ProbeResult& AOut) {
  std::ostringstream text;
  text << AOut.FormatName;
  for (const testing_support::ProbedStream& s : AOut.Streams) {
    text << " | " << (s.Kind == AVMEDIA_TYPE_VIDEO ? "video" : s.Kind == AVMEDIA_TYPE_AUDIO ? "audio" : "other") << " "
         << s.CodecName;
    if (s.Kind == AVMEDIA_TYPE_VIDEO)
      text << " " << s.Width << "x" << s.Height << " @" << std::round(av_q2d(s.FrameRate) * 100) / 100;
    if (s.Kind == AVMEDIA_TYPE_AUDIO) text << " " << s.SampleRate << "Hz " << s.Channels << "ch";
  }
  return text.str();
}

class RowsAddedTogetherTest : public TBatchWindowTest {
protected:
  // Two clips a and b in a folder of their own, made from ASpec.
  std::string ClipFolder(const std::string& AName, const testing_support::ClipSpec& ASpec, const std::string& AExt) {
    std::filesystem::create_directories(Media.Path() / AName);
    for (const char* file : {"a", "b"})
      if (testing_support::MakeClipOrFail(Media, AName + "/" + file + AExt, ASpec).empty()) return "";
    return Media.File(AName);
  }
};

TEST_F(RowsAddedTogetherTest, FilesOfOnePresetComeOutAlikeAndAsThePresetSays) {
  testing_support::ClipSpec av = testing_support::AviPcmClip();
  av.Duration = 1.0;
  testing_support::ClipSpec sound = testing_support::WavClip();
  sound.Duration = 1.0;
  const std::string avFolder = ClipFolder("av", av, ".avi");
  const std::string soundFolder = ClipFolder("sound", sound, ".wav");
  ASSERT_FALSE(avFolder.empty());
  ASSERT_FALSE(soundFolder.empty());
  const std::vector<std::string> avFiles = {avFolder + "/a.avi", avFolder + "/b.avi"};
  const std::vector<std::string> soundFiles = {soundFolder + "/a.wav", soundFolder + "/b.wav"};
  Start();

  // A file added under a 1280*720 preset and removed again: its slot stays taken, so the rows below are
  // built at Start into slots that other files (of other presets) filled.
  ASSERT_NO_FATAL_FAILURE(ChoosePresetForNewFiles(Main(), 101));
  Dialogs.AnswerOpenFiles({avFiles[0]});
  Main().btnAdd.Click();
  ASSERT_EQ(Main().lvFiles.Count(), 1);
  Main().lvFiles.SetItemIndex(0);
  Main().btnRemove.Click();
  ASSERT_EQ(Main().lvFiles.Count(), 0);

  struct TGroup {
    int Code;
    bool Sound;     // sound-only inputs
    bool Folder;    // added with "添加整个目录" (else "添加多个文件")
    int Height;     // of the picture; 0: no picture stream
    double Rate;    // pictures per second
  };
  const TGroup groups[] = {
      {100, false, false, 120, 25},       // AVI: keeps the source's size
      {2800, false, true, 0, 0},          // WMA音频
      {2600, false, false, 0, 0},         // MP3音频
      {504, false, false, 0, 0},          // FLV audio
      {1501, false, true, 480, 29.97},    // DVD NTSC
      {1507, false, false, 240, 29.97},   // VCD NTSC
      {1500, false, false, 576, 25},      // DVD PAL
      {1501, true, false, 0, 0},          // DVD NTSC, sound only
  };
  for (const TGroup& g : groups) {
    SCOPED_TRACE(g.Code);
    ASSERT_NO_FATAL_FAILURE(ChoosePresetForNewFiles(Main(), g.Code));
    const int before = Main().lvFiles.Count();
    if (g.Folder) {
      Dialogs.AnswerFolder(g.Sound ? soundFolder : avFolder);
      Main().N21.Click();
    } else {
      Dialogs.AnswerOpenFiles(g.Sound ? soundFiles : avFiles);
      Main().Item121.Click();
    }
    ASSERT_EQ(Main().lvFiles.Count(), before + 2);
    ASSERT_EQ(Main().lvFiles.ItemIndex(), before + 1);  // the add left its last row selected
  }

  ASSERT_NO_FATAL_FAILURE(RunBatch());
  for (const auto& message : Dialogs.Messages()) ADD_FAILURE() << message.Text;

  for (std::size_t g = 0; g < std::size(groups); ++g) {
    const TGroup& group = groups[g];
    SCOPED_TRACE(std::to_string(group.Code) + (group.Sound ? " sound only" : ""));
    std::string first;
    for (int row : {2 * static_cast<int>(g), 2 * static_cast<int>(g) + 1}) {
      EXPECT_EQ(Cell(row, file_row::siProgress), "100%") << row;
      const testing_support::ProbeResult out = testing_support::ProbeFile(OutputOf(row), false);
      ASSERT_TRUE(out.Ok) << OutputOf(row) << ": " << out.Error;
      const std::string streams = StreamsOf(out);
      if (first.empty()) first = streams;
      EXPECT_EQ(streams, first) << "row " << row << " against row " << 2 * g;

      const testing_support::ProbedStream* video = out.First(AVMEDIA_TYPE_VIDEO);
      ASSERT_NE(out.First(AVMEDIA_TYPE_AUDIO), nullptr) << streams;
      if (group.Height == 0) {
        EXPECT_EQ(video, nullptr) << streams;
      } else {
        ASSERT_NE(video, nullptr) << streams;
        EXPECT_EQ(video->Height, group.Height) << streams;
        EXPECT_NEAR(av_q2d(video->FrameRate), group.Rate, 0.01) << streams;
      }
    }
  }
}

// A file without sound under a sound preset has nothing to write: each such row fails with a message
// instead of finishing, whichever row the add left selected.
TEST_F(RowsAddedTogetherTest, AFileWithoutSoundUnderASoundPresetFails) {
  testing_support::ClipSpec silent = testing_support::AviPcmClip();
  silent.Audio.clear();
  const std::string folder = ClipFolder("silent", silent, ".avi");
  ASSERT_FALSE(folder.empty());
  Start();
  for (int code : {2800, 504}) {  // WMA音频, FLV audio
    ASSERT_NO_FATAL_FAILURE(ChoosePresetForNewFiles(Main(), code));
    Dialogs.AnswerOpenFiles({folder + "/a.avi", folder + "/b.avi"});
    Main().Item121.Click();
  }
  ASSERT_EQ(Main().lvFiles.Count(), 4);

  ASSERT_NO_FATAL_FAILURE(RunBatch());
  // The batch's end names the four failures in one box.
  ASSERT_EQ(Dialogs.Messages().size(), 1u);
  const std::string text = Dialogs.Messages()[0].Text;
  int reasons = 0;
  for (std::size_t at = text.find("does not contain any stream"); at != std::string::npos;
       at = text.find("does not contain any stream", at + 1))
    ++reasons;
  EXPECT_EQ(reasons, 4) << text;
  for (int row = 0; row < 4; ++row) {
    EXPECT_EQ(Cell(row, file_row::siProgress), file_failures::kFailedProgress) << row;
    EXPECT_FALSE(testing_support::ProbeFile(OutputOf(row), false).Ok) << OutputOf(row);
  }
}

}  // namespace
