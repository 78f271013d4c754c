// The main window's player panel, headless (SDL's dummy drivers): a selected row opens paused with the
// slider's range set, the snapshot command saves the shown picture, clearing the list stops the player,
// and closing the window switches the player's events off before the player goes.
#include <algorithm>
#include <filesystem>
#include <functional>

#include "Src/FFmpegLoader/FFmpegLoader.h"
#include "gui/IniFile.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/MediaGenerator.h"

namespace {

using namespace app_test;

class PlayerPanelTest : public TAppTest {
protected:
  void SetUp() override {
    TAppTest::SetUp();
    ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries));
    ASSERT_TRUE(testing_support::LoadLibrariesForTest(PlayerLibraries));
  }

  // Starts the program and adds a 1-second clip, which selects its row and opens it in the panel;
  // returns once the player paused on its first picture.
  void StartWithClip() {
    testing_support::ClipSpec spec = testing_support::AviPcmClip();
    spec.Duration = 1.0;
    spec.Video.Width = 160;
    spec.Video.Height = 120;
    Clip = testing_support::MakeClipOrFail(Media, "clip.avi", spec);
    ASSERT_FALSE(Clip.empty());
    Start();
    Dialogs.AnswerOpenFiles({Clip});
    Main().Item111.Click();
    ASSERT_EQ(Main().lvFiles.Count(), 1);
    ASSERT_TRUE(testing_support::ServeMainThreadUntil([&] { return LogCount("Pause") > 0; }));
  }

  int LogCount(const std::string& ALine) {
    const auto& lines = Main().mmoLog.Lines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), ALine));
  }

  testing_support::TempDir Media{"tarsimo-media"};
  std::string Clip;
};

TEST_F(PlayerPanelTest, SelectingARowOpensItsFilePausedWithTheSliderRange) {
  StartWithClip();
  TForm1& form = Main();
  EXPECT_EQ(form.T_Movie_PLayer_FileName, Clip);
  EXPECT_EQ(form.FFPlayer.FileName(), Clip);
  EXPECT_TRUE(form.FFPlayer.Paused());
  EXPECT_NEAR(static_cast<double>(form.FDuration), 1000000.0, 100000.0);
  EXPECT_EQ(form.bsSkinSlider1.MaxValue(), form.bsSkinSlider1.Width());
  EXPECT_EQ(form.bsSkinSlider1.MaxValue(), 256);  // one step per pixel of the 256-pixel track
  EXPECT_EQ(form.bsSkinSlider1.Increment, 5);
  EXPECT_EQ(form.bsSkinSlider1.Value(), 0);
  EXPECT_EQ(LogCount("Play"), 1);
  EXPECT_TRUE(form.Panel6.ForeignDrawing());  // the player draws the panel

  // Position reports move the slider only while it is not held, and never for a negative time.
  const std::int64_t half = form.FDuration / 2;
  form.FFPlayerPosition(&form.FFPlayer, half);
  EXPECT_EQ(form.bsSkinSlider1.Value(), form.bsSkinSlider1.MaxValue() / 2);
  form.FFPlayerPosition(&form.FFPlayer, -1);
  EXPECT_EQ(form.bsSkinSlider1.Value(), form.bsSkinSlider1.MaxValue() / 2);
  form.bsSkinSlider1MouseDown(nullptr, gui::mbLeft, 0, 0, 0);
  form.FFPlayerPosition(&form.FFPlayer, 0);
  EXPECT_EQ(form.bsSkinSlider1.Value(), form.bsSkinSlider1.MaxValue() / 2);
  form.bsSkinSlider1MouseUp(nullptr, gui::mbLeft, 0, 0, 0);  // seeks there and plays
  EXPECT_EQ(form.bsSkinSlider1_down_UP, "UP");
  EXPECT_FALSE(form.FFPlayer.Paused());

  // Mute swaps the two sound images and reaches the player.
  form.bsSkinLinkImage4.Click();
  EXPECT_TRUE(form.FFPlayer.Mute());
  EXPECT_FALSE(form.bsSkinLinkImage4.Visible());
  EXPECT_TRUE(form.bsSkinLinkImage7.Visible());
  form.bsSkinLinkImage7.Click();
  EXPECT_FALSE(form.FFPlayer.Mute());
  EXPECT_TRUE(form.bsSkinLinkImage4.Visible());
  EXPECT_FALSE(form.bsSkinLinkImage7.Visible());

  // With the designed 256-pixel slider, a 10-second file at 5 s shows 128.
  form.FDuration = 10000000;
  form.FFPlayerPosition(&form.FFPlayer, 5000000);
  EXPECT_EQ(form.bsSkinSlider1.Value(), 128);
}

TEST_F(PlayerPanelTest, TheSnapshotCommandSavesTheShownPictureInTheSnapshotFolder) {
  StartWithClip();
  const std::string folder = Home() + "/shots";
  gui::TIniFile(IniFileName()).WriteString("SnapShot", "Dir", folder);
  Main().PNG1.Click();
  EXPECT_TRUE(Main().PNG1.Checked());
  ASSERT_TRUE(testing_support::ServeMainThreadUntil([&] { return Main().FFPlayer.CurrentFrame()->Width() > 0; }));

  Main().bsSkinLinkImage5.Click();
  Main().bsSkinLinkImage5.Click();
  Main().bsSkinButton22.Click();  // the snapshot's skinned button does the same
  EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/clip_1.png"));
  EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/clip_2.png"));
  EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/clip_3.png"));
  EXPECT_GT(std::filesystem::file_size(folder + "/clip_1.png"), 100u);
}

TEST_F(PlayerPanelTest, AtTheEndThePlayerGoesBackToTheStartAndPauses) {
  StartWithClip();
  Main().bsSkinLinkImage1.Click();  // play
  ASSERT_TRUE(testing_support::ServeMainThreadUntil([&] { return LogCount("Pause") > 1; }));
  // The state names in the log, without the logger's lines between them.
  std::vector<std::string> states;
  for (const std::string& line : Main().mmoLog.Lines())
    for (TPlayState state : {psPlay, psPause, psResume, psStep, psStop, psEnd})
      if (line == TForm1::PlayStateName(state)) states.push_back(line);
  const auto end = std::find(states.begin(), states.end(), "End");
  ASSERT_NE(end, states.end());
  ASSERT_NE(end + 1, states.end());
  EXPECT_EQ(*(end + 1), "Pause");
  EXPECT_TRUE(Main().FFPlayer.Paused());
  EXPECT_EQ(Main().FFPlayer.FileName(), Clip);  // still open, ready to play again
}

TEST_F(PlayerPanelTest, ClearingTheListStopsThePlayerAndResetsTheSlider) {
  StartWithClip();
  Main().bsSkinLinkImage1.Click();  // play
  Main().bsSkinSlider1.SetValue(10);
  Main().btnClearClick(nullptr);
  EXPECT_EQ(Main().FFPlayer.PlayState(), psStop);
  EXPECT_EQ(Main().bsSkinSlider1.Value(), 0);
  EXPECT_EQ(Main().FFPlayer.CurrentFrame()->Width(), 0);
  ASSERT_TRUE(testing_support::ServeMainThreadUntil([&] { return LogCount("Stop") > 0; }));
  EXPECT_FALSE(Main().Panel6.ForeignDrawing());  // the panel shows its colour again
}

// The slider follows only the open file. A playback that was paused at its start for a while and is
// then stopped can still report a position (its clock jumps when the stop lets it go on) after the stop
// returned; such a late report, here also one delivered by hand, leaves the slider at 0. The next file
// opened moves the slider again.
TEST_F(PlayerPanelTest, LateReportsOfAStoppedPlaybackLeaveTheSlider) {
  StartWithClip();
  const std::int64_t duration = Main().FDuration;
  ASSERT_GT(duration, 0);
  struct Case {
    const char* Name;
    std::function<void()> Stop;
  };
  const Case cases[] = {
      {"clear", [&] { Main().bsSkinSpeedButton2.Click(); }},
      {"remove the last row", [&] { Main().bsSkinSpeedButton1.Click(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    if (Main().lvFiles.Count() == 0) {
      Dialogs.AnswerOpenFiles({Clip});
      Main().Item111.Click();
      const int pauses = LogCount("Pause");
      ASSERT_TRUE(testing_support::ServeMainThreadUntil([&] { return LogCount("Pause") > pauses; }));
    }
    testing_support::ServeMainThreadUntil([] { return false; }, 400);  // paused at the start a while
    c.Stop();
    EXPECT_EQ(Main().FFPlayer.PlayState(), psStop);
    testing_support::ServeMainThreadUntil([] { return false; }, 300);  // what the playback still says
    EXPECT_EQ(Main().bsSkinSlider1.Value(), 0);
    Main().FFPlayer.OnPosition(&Main().FFPlayer, duration);
    EXPECT_EQ(Main().bsSkinSlider1.Value(), 0);
  }

  // A file opened again takes the reports.
  Dialogs.AnswerOpenFiles({Clip});
  Main().Item111.Click();
  ASSERT_TRUE(testing_support::ServeMainThreadUntil([&] { return Main().FDuration > 0; }));
  Main().FFPlayer.OnPosition(&Main().FFPlayer, Main().FDuration / 2);
  EXPECT_EQ(Main().bsSkinSlider1.Value(), Main().bsSkinSlider1.MaxValue() / 2);
}

TEST_F(PlayerPanelTest, ClosingWhilePlayingSwitchesThePlayerEventsOffAndEndsCleanly) {
  StartWithClip();
  Main().bsSkinLinkImage1.Click();  // play
  EXPECT_TRUE(Main().Close());
  const std::size_t lines = Main().mmoLog.Lines().size();
  // Playback goes on to its end (and a stop) without reaching the window.
  Main().FFPlayer.Stop(true);
  testing_support::ServeMainThreadUntil([] { return false; }, 300);  // deliver whatever was queued
  EXPECT_EQ(Main().mmoLog.Lines().size(), lines);
  Windows.reset();  // the window frees the player before its controls
}

}  // namespace
