// Opening what cannot be played, and the component's state without a file.
#include <fstream>

#include "tests/player/PlayerTestSupport.h"

using namespace player_test;
using namespace std::chrono_literals;
using testing_support::TempDir;

namespace {

// Make runs inside the test with the test's own TempDir, so the input exists only while that test
// runs. Name also becomes the suffix of the generated test's name, so it must be unique and hold
// no spaces or punctuation.
struct FailureCase {
  const char* Name;
  std::string (*Make)(const TempDir& ADir);
  const char* Expected;  // part of LastErrMsg
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes.
void PrintTo(const FailureCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

// The file is never created, but the path isn't empty, so the test's check on it still passes.
std::string MissingFile(const TempDir& ADir) { return (ADir.Path() / "missing.mkv").string(); }

// The bytes are the same on every run: 7919 is 239 modulo 256, so they go 0, 239, 222 and so on,
// meeting each byte value once in 256. The stream closes on return, so the content is on disk
// before the player opens it.
std::string GarbageFile(const TempDir& ADir) {
  std::string path = (ADir.Path() / "garbage.avi").string();
  std::ofstream out(path, std::ios::binary);
  for (int i = 0; i < 4096; ++i) out.put(static_cast<char>((i * 7919) & 0xff));
  return path;
}

std::string SubtitleOnlyFile(const TempDir& ADir) {
  testing_support::ClipSpec spec = testing_support::SubtitleClip();
  spec.HasVideo = false;
  spec.Audio.clear();
  return testing_support::MakeClipOrFail(ADir, "subtitles.mkv", spec);
}

class PlayerOpenFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(PlayerOpenFailureTest, FailsWithTheReasonAndLeavesNoThread) {
  ASSERT_TRUE(LoadPlayerLibraries());
  TempDir dir;
  std::string file = GetParam().Make(dir);
  ASSERT_FALSE(file.empty());
  int before = BaselineThreadCount();
  // Declared outside the player's block: the player's handlers write into it until the player is
  // destroyed, and States is checked after that.
  EventRecorder events;
  {
    TFFPlayer player;
    events.Attach(player);
    EXPECT_FALSE(player.Open(file, 0, false));
    EXPECT_NE(player.LastErrMsg().find(GetParam().Expected), std::string::npos) << player.LastErrMsg();
    EXPECT_EQ(events.FileOpens, 0);
    EXPECT_TRUE(player.FileName().empty());
    EXPECT_TRUE(player.Paused());
    EXPECT_EQ(player.AudioStreamIndex(), -1);
    // The player stays usable after a failed open.
    player.Stop(true);
  }
  EXPECT_TRUE(WaitUntil([&] { return ThreadCount() <= before; }, 10000ms)) << ThreadCount() << " vs " << before;
  // Events queued for the main thread get time to arrive, so an empty States isn't just one read
  // too early.
  Serve(50ms);
  EXPECT_TRUE(events.States.empty());
}

INSTANTIATE_TEST_SUITE_P(Inputs, PlayerOpenFailureTest,
                         ::testing::Values(FailureCase{"Missing", MissingFile, "No such file or directory"},
                                           FailureCase{"Garbage", GarbageFile, "garbage.avi: "},
                                           FailureCase{"SubtitleOnly", SubtitleOnlyFile,
                                                       "could not open codecs, no stream to play."}),
                         [](const ::testing::TestParamInfo<FailureCase>& AInfo) { return AInfo.param.Name; });

TEST(PlayerWithoutFileTest, OperationsDoNothingAndFormatIsChecked) {
  ASSERT_TRUE(LoadPlayerLibraries());
  TFFPlayer player;
  EXPECT_EQ(player.Version(), "2.3");
  player.Pause();
  player.Resume();
  player.TogglePause();
  player.StepToNextFrame();
  player.Seek(std::int64_t(1000000), TSeekFlags{}, true);
  player.SetAudioStreamIndex(3);
  EXPECT_TRUE(player.Paused());
  EXPECT_EQ(player.SubtitleStreamIndex(), -1);
  EXPECT_TRUE(player.LastErrMsg().empty());

  player.SetFormat("avi");
  EXPECT_EQ(player.Format(), "avi");
  EXPECT_THROW(player.SetFormat("no-such-format"), Exception);
  EXPECT_EQ(player.Format(), "avi");
}

// The event ring: a newer event of the same kind replaces the pending one; a full ring drops its oldest.
TEST(PlayerEventRingTest, MergesEventsOfTheSameKindAndDropsTheOldest) {
  TFFPlayer player;
  player.PushEvent({pePosition, 1});
  player.PushEvent({pePosition, 2});
  player.PushEvent({peState, psPause});
  player.PushEvent({peState, psResume});
  // A state event now lies between this position and the earlier one, so it isn't merged: only the
  // newest pending event can be replaced.
  player.PushEvent({pePosition, 3});
  TPlayEventItem item;
  std::vector<std::pair<int, std::int64_t>> got;
  while (player.PopEvent(item)) got.emplace_back(item.Kind, item.Value);
  EXPECT_EQ(got, (std::vector<std::pair<int, std::int64_t>>{{pePosition, 2}, {peState, psResume}, {pePosition, 3}}));
  EXPECT_FALSE(player.PopEvent(item));
  EXPECT_EQ(item.Kind, peNone);

  // Kinds alternate so that no event merges with its neighbour. Twelve go in and nine fit, so 0, 1
  // and 2 are dropped and 3 to 11 remain.
  for (int i = 0; i < 12; ++i) player.PushEvent({i % 2 == 0 ? pePosition : peState, i});
  got.clear();
  while (player.PopEvent(item)) got.emplace_back(item.Kind, item.Value);
  ASSERT_EQ(got.size(), 9u);  // ten slots, one always free
  EXPECT_EQ(got.front().second, 3);
  EXPECT_EQ(got.back().second, 11);
}

}  // namespace
