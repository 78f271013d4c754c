// The player panel at the end of a file, headless (SDL's dummy drivers): the panel's rewind brings the
// player, its picture and the slider back to the start, for a sound-only file and for a transport
// stream alike, and play then goes on from there; a clip of a fraction of a second whose sound starts
// before its pictures goes back to the start too, with a sound device and without one.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "Src/FFmpegLoader/FFmpegLoader.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/MediaGenerator.h"

namespace {

using namespace app_test;

class PlayerPanelRewindTest : public TAppTest {
protected:
  void SetUp() override {
    TAppTest::SetUp();
    ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries));
    ASSERT_TRUE(testing_support::LoadLibrariesForTest(PlayerLibraries));
  }

  int LogCount(const std::string& ALine) {
    const auto& lines = Main().mmoLog.Lines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), ALine));
  }

  // Adds AFile; its row is selected and opens paused (with video the first pictures are shown).
  void AddAndOpen(const std::string& AFile, bool AHasVideo) {
    Start();
    Dialogs.AnswerOpenFiles({AFile});
    Main().Item111.Click();
    ASSERT_EQ(Main().lvFiles.Count(), 1);
    ASSERT_TRUE(testing_support::ServeMainThreadUntil(
        [&] { return LogCount("Play") > 0 && Main().FFPlayer.Paused() && (!AHasVideo || LogCount("Pause") > 0); }));
  }

  // Adds AFile, plays it and returns once the panel handled its end (the state log shows "End" and then
  // "Pause").
  void PlayToTheEnd(const std::string& AFile, bool AHasVideo) {
    AddAndOpen(AFile, AHasVideo);
    if (HasFatalFailure()) return;
    PlayOnToTheEnd(1);
  }

  // Plays the open file and returns once the panel handled its AEnds-th end ("End", then "Pause").
  void PlayOnToTheEnd(int AEnds) {
    Main().bsSkinLinkImage1.Click();  // play
    ASSERT_TRUE(testing_support::ServeMainThreadUntil([&] {
      const auto& lines = Main().mmoLog.Lines();
      auto end = lines.begin();
      for (int n = 0; n < AEnds; ++n) {
        end = std::find(end, lines.end(), "End");
        if (end == lines.end()) return false;
        ++end;
      }
      return std::find(end, lines.end(), "Pause") != lines.end();
    }, 20000)) << [&] {
      std::string text;
      for (const std::string& line : Main().mmoLog.Lines()) text += line + "\n";
      return text;
    }();
    EXPECT_TRUE(Main().FFPlayer.Paused());
  }

  // The slider and the player's position are back at the start (and stay there), paused.
  void ExpectBackAtTheStart() {
    TForm1& form = Main();
    EXPECT_TRUE(testing_support::ServeMainThreadUntil(
        [&] { return form.FFPlayer.CurrentPTS() == 0 && form.bsSkinSlider1.Value() == 0; }, 3000))
        << form.FFPlayer.CurrentPTS() << " " << form.bsSkinSlider1.Value() << " of " << form.FDuration;
    testing_support::ServeMainThreadUntil([] { return false; }, 200);
    EXPECT_EQ(form.FFPlayer.CurrentPTS(), 0);
    EXPECT_EQ(form.bsSkinSlider1.Value(), 0);
    EXPECT_TRUE(form.FFPlayer.Paused());
  }

  // Back at the start, and play goes on from there.
  void ExpectBackAtTheStartAndPlayingOn() {
    ExpectBackAtTheStart();
    TForm1& form = Main();
    form.bsSkinLinkImage1.Click();  // play
    EXPECT_TRUE(testing_support::ServeMainThreadUntil([&] { return form.FFPlayer.CurrentPTS() >= 200000; }))
        << form.FFPlayer.CurrentPTS();
    EXPECT_LT(form.FFPlayer.CurrentPTS(), form.FDuration / 2);
    EXPECT_LT(form.bsSkinSlider1.Value(), form.bsSkinSlider1.MaxValue() / 2);
  }

  testing_support::TempDir Media{"tarsimo-media"};
};

TEST_F(PlayerPanelRewindTest, SoundOnlyFileGoesBackToTheStart) {
  testing_support::ClipSpec spec = testing_support::Mp3Clip();
  spec.Duration = 1.5;
  const std::string file = testing_support::MakeClipOrFail(Media, "tone.mp3", spec);
  ASSERT_FALSE(file.empty());
  PlayToTheEnd(file, false);
  ExpectBackAtTheStartAndPlayingOn();
}

// H.264 with B-frames and a single key frame at 0, in a transport stream, as recorders write it.
TEST_F(PlayerPanelRewindTest, TransportStreamShowsItsFirstPictureAgain) {
  testing_support::ClipSpec spec;
  spec.Format = "mpegts";
  spec.FrameCount = 40;
  spec.Video.Codec = "libx264";
  spec.Video.GopSize = 41;
  spec.Video.MaxBFrames = 2;
  spec.Video.FrameNumberPattern = true;
  testing_support::AudioTrackSpec audio;
  audio.Codec = "aac";
  audio.SampleRate = 48000;
  spec.Audio.push_back(audio);
  const std::string file = testing_support::MakeClipOrFail(Media, "h264.ts", spec);
  ASSERT_FALSE(file.empty());
  PlayToTheEnd(file, true);
  std::int64_t pts = -1;
  EXPECT_TRUE(testing_support::ServeMainThreadUntil(
      [&] { return testing_support::ReadFrameNumber(*Main().FFPlayer.CurrentFrame(pts)) == 0; }, 3000))
      << "picture " << testing_support::ReadFrameNumber(*Main().FFPlayer.CurrentFrame(pts)) << " at " << pts;
  EXPECT_EQ(pts, 0);
  ExpectBackAtTheStartAndPlayingOn();
}

// Pictures of a second each, without sound: the panel shows every one of them, the last one for its
// whole second, before it goes back to the start.
TEST_F(PlayerPanelRewindTest, ALowFrameRateFileShowsItsLastPictureBeforeGoingBackToTheStart) {
  testing_support::ClipSpec spec = testing_support::FrameNumberClip();
  spec.Video.FrameRate = AVRational{1, 1};
  spec.FrameCount = 5;
  spec.Audio.clear();
  const std::string file = testing_support::MakeClipOrFail(Media, "slides.mkv", spec);
  ASSERT_FALSE(file.empty());
  ASSERT_NO_FATAL_FAILURE(AddAndOpen(file, true));
  Main().bsSkinLinkImage1.Click();  // play
  std::vector<int> shown;
  std::chrono::steady_clock::time_point lastShown{}, end{};
  ASSERT_TRUE(testing_support::ServeMainThreadUntil([&] {
    const auto now = std::chrono::steady_clock::now();
    if (LogCount("End") > 0) {
      end = now;
      return true;
    }
    std::int64_t pts = -1;
    const int number = testing_support::ReadFrameNumber(*Main().FFPlayer.CurrentFrame(pts));
    if (number >= 0 && std::find(shown.begin(), shown.end(), number) == shown.end()) {
      shown.push_back(number);
      if (number == 4) lastShown = now;
    }
    return false;
  }, 20000));
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(std::vector<int>(shown.end() - 3, shown.end()), (std::vector<int>{2, 3, 4}));
  ASSERT_EQ(shown.back(), 4) << "the last picture was never shown";
  const double lastFor = std::chrono::duration<double>(end - lastShown).count();
  EXPECT_GE(lastFor, 0.95) << "the end came before the last picture's second was over";
  EXPECT_LE(lastFor, 1.5);
  ExpectBackAtTheStartAndPlayingOn();
}

// A recording of a fraction of a second, as a recorder writes it: H.264 and AAC in MPEG-TS, the sound's
// priming stamped before the first picture (the input starts with the sound). It opens at the start,
// plays to its end and goes back to the start, again and again, whether the sound plays or no sound
// device takes it.
class PlayerPanelShortClipTest : public PlayerPanelRewindTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PlayerPanelShortClipTest, EndsAndGoesBackToTheStart) {
  const bool soundDevice = GetParam();
  const char* const driver = std::getenv("SDL_AUDIODRIVER");
  const std::string oldDriver = driver != nullptr ? driver : "";
  if (!soundDevice) ::setenv("SDL_AUDIODRIVER", "no_such_device", 1);
  struct TRestore {
    bool Changed;
    std::string Driver;
    bool Had;
    ~TRestore() {
      if (!Changed) return;
      if (Had)
        ::setenv("SDL_AUDIODRIVER", Driver.c_str(), 1);
      else
        ::unsetenv("SDL_AUDIODRIVER");
    }
  } restore{!soundDevice, oldDriver, driver != nullptr};

  testing_support::ClipSpec spec;
  spec.Format = "mpegts";
  spec.FrameCount = 5;
  spec.VideoStart = 0.024;  // one AAC frame of priming at 44.1 kHz
  spec.Video.Codec = "libx264";
  spec.Video.FrameNumberPattern = true;
  testing_support::AudioTrackSpec audio;
  audio.Codec = "aac";
  spec.Audio.push_back(audio);
  const std::string file = testing_support::MakeClipOrFail(Media, "short.ts", spec);
  ASSERT_FALSE(file.empty());
  ASSERT_NO_FATAL_FAILURE(AddAndOpen(file, true));
  {
    SCOPED_TRACE("opened");
    ExpectBackAtTheStart();
  }
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("played to the end, time " + std::to_string(round));
    ASSERT_NO_FATAL_FAILURE(PlayOnToTheEnd(round));
    ExpectBackAtTheStart();
    std::int64_t pts = -1;
    EXPECT_EQ(testing_support::ReadFrameNumber(*Main().FFPlayer.CurrentFrame(pts)), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(SoundDevice, PlayerPanelShortClipTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& AInfo) {
                           return AInfo.param ? std::string("WithSound") : std::string("WithoutSoundDevice");
                         });

}  // namespace
