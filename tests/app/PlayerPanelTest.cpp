// The main window's player panel, headless (SDL's dummy drivers): a selected row opens paused with the
// slider's range set, the stream lists, the labels, the screen size offered and the volume follow the
// open file and the settings, the window stays on top while playing when asked to, the skinned buttons
// run the link images' commands, the snapshot command saves the shown picture, clearing the list stops
// the player, and closing the window switches the player's events off before the player goes.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "Src/FFmpegLoader/FFmpegLoader.h"
#include "Src/FFmpegLoader/SdlApi.h"
#include "gui/IniFile.h"
#include "platform/MainThread.h"
#include "tests/app/AppTestSupport.h"
#include "tests/gui/pictures/PictureReaders.h"
#include "tests/player/PlayerTestSupport.h"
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

  // Adds AFile through the "文件" menu; its row is selected and the file opened.
  void AddAndOpen(const std::string& AFile) {
    Dialogs.AnswerOpenFiles({AFile});
    const int rows = Main().lvFiles.Count();
    Main().Item111.Click();
    ASSERT_EQ(Main().lvFiles.Count(), rows + 1);
    ASSERT_EQ(Main().FFPlayer.FileName(), AFile) << Main().FFPlayer.LastErrMsg();
  }

  testing_support::TempDir Media{"tarsimo-media"};
  std::string Clip;
};

// An environment variable set for the scope (the one before comes back at its end).
class TScopedEnv {
public:
  TScopedEnv(const char* AName, const std::string& AValue) : FName(AName) {
    if (const char* old = std::getenv(AName)) FOld = old;
    setenv(AName, AValue.c_str(), 1);
  }
  ~TScopedEnv() {
    if (FOld)
      setenv(FName, FOld->c_str(), 1);
    else
      unsetenv(FName);
  }

private:
  const char* FName;
  std::optional<std::string> FOld;
};

// "%f" of a time in microseconds, in seconds (the labels' form).
std::string Seconds(std::int64_t AMicroseconds) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", static_cast<double>(AMicroseconds) / 1000000.0);
  return text;
}

// The largest magnitude among the signed 16-bit samples SDL's disk audio driver wrote to AFile.
int PeakOf(const std::string& AFile) {
  std::ifstream in(AFile, std::ios::binary);
  int peak = 0;
  std::int16_t sample;
  while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) peak = std::max(peak, std::abs(int{sample}));
  return peak;
}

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

TEST_F(PlayerPanelTest, ThePlayerSettingsStartWithTheirDesignValues) {
  Start();
  TForm1& form = Main();
  EXPECT_EQ(form.TrackBar2.Min(), 0);
  EXPECT_EQ(form.TrackBar2.Max(), 128);
  EXPECT_EQ(form.TrackBar2.Position(), 128);
  EXPECT_EQ(form.TrackBar2.PageSize, 10);
  EXPECT_EQ(form.TrackBar2.Frequency, 20);
  EXPECT_EQ(form.TrackBar2.TickMarks, gui::tmBoth);
  EXPECT_EQ(form.FFPlayer.AudioVolume(), 128);
  EXPECT_EQ(form.Label2.Caption(), "N/A");
  EXPECT_EQ(form.Label3.Caption(), "N/A");
  for (const gui::TComboBox* list : {&form.cboVideo, &form.cboAudio, &form.cboSubtitle}) {
    EXPECT_EQ(list->ItemCount(), 0) << list->Name();
    EXPECT_FALSE(list->Enabled()) << list->Name();
  }
  EXPECT_EQ(form.cboAspectRatio.Items(), (std::vector<std::string>{"keeping original (0)", "scaling to fit (-1)", "4:3",
                                                                   "16:9", "1.85:1", "2.35:1"}));
  EXPECT_FALSE(form.chkStayOnTop.Checked());
  EXPECT_EQ(form.chkHook.Caption(), "Enable Hook");
  EXPECT_FALSE(form.chkHook.Checked());
  EXPECT_FALSE(form.FFPlayer.Hook);
  EXPECT_EQ(form.FormStyle(), gui::fsNormal);
  // The skinned buttons beside the link images, off-screen; sound on and full screen start hidden.
  const struct {
    const gui::TButton* Button;
    const char* Caption;
    bool Visible;
  } buttons[] = {
      {&form.bsSkinButton13, "播放", true}, {&form.bsSkinButton14, "暂停", true}, {&form.bsSkinButton15, "停止", true},
      {&form.bsSkinButton16, "静音", true}, {&form.bsSkinButton20, "静音", false}, {&form.bsSkinButton17, "全屏", false},
      {&form.bsSkinButton22, "快照", true}, {&form.bsSkinButton23, "设置", true},
  };
  for (const auto& button : buttons) {
    EXPECT_EQ(button.Button->Parent(), &form.Panel7) << button.Caption;
    EXPECT_EQ(button.Button->Caption(), button.Caption);
    EXPECT_EQ(button.Button->Visible(), button.Visible) << button.Caption;
  }
  EXPECT_FALSE(form.bsSkinButton17.OnClick);
}

// The three stream lists name the open file's streams by kind and select the played ones. The files
// are opened one after another in one window, so that each file's lists replace the last one's.
TEST_F(PlayerPanelTest, TheStreamListsShowTheOpenFilesStreams) {
  testing_support::ClipSpec full = testing_support::TwoAudioClip();  // video 0, audio 1 and 2
  full.HasSubtitle = true;                                            // subtitle 3
  full.Subtitle = testing_support::SubtitleClip().Subtitle;
  const std::string streams = testing_support::MakeClipOrFail(Media, "streams.mkv", full);
  testing_support::ClipSpec soundSpec = testing_support::WavClip();
  soundSpec.Duration = 0.5;
  const std::string sound = testing_support::MakeClipOrFail(Media, "sound.wav", soundSpec);
  ASSERT_FALSE(streams.empty());
  ASSERT_FALSE(sound.empty());
  struct List {
    std::vector<std::string> Items;
    bool Enabled;
    std::string Shown;
  };
  struct Case {
    const char* Name;
    std::string File;
    List Video, Audio, Subtitle;
  };
  const List none{{}, false, ""};
  const Case cases[] = {
      // One video: nothing to choose; two audio streams: the played one selected (the one a conversion
      // takes, which FFmpeg names the best of the two); subtitles can be switched off ("Subtitle#-1").
      {"video, two audio, subtitle", streams, {{"Video#0"}, false, "Video#0"}, {{"Audio#1", "Audio#2"}, true, "Audio#2"},
       {{"Subtitle#-1", "Subtitle#3"}, true, "Subtitle#3"}},
      {"sound only", sound, none, {{"Audio#0"}, false, "Audio#0"}, none},
      {"video, two audio, subtitle again", streams, {{"Video#0"}, false, "Video#0"},
       {{"Audio#1", "Audio#2"}, true, "Audio#2"}, {{"Subtitle#-1", "Subtitle#3"}, true, "Subtitle#3"}},
  };
  Start();
  TForm1& form = Main();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    AddAndOpen(c.File);
    EXPECT_EQ(form.FFPlayer.AudioStreamIndex(), c.File == sound ? 0 : 2);
    const std::pair<const gui::TComboBox*, const List*> lists[] = {
        {&form.cboVideo, &c.Video}, {&form.cboAudio, &c.Audio}, {&form.cboSubtitle, &c.Subtitle}};
    for (const auto& [combo, expected] : lists) {
      EXPECT_EQ(combo->Items(), expected->Items) << combo->Name();
      EXPECT_EQ(combo->Enabled(), expected->Enabled) << combo->Name();
      EXPECT_EQ(combo->Text(), expected->Shown) << combo->Name();
    }
    // The duration and the position 0 beside them.
    EXPECT_EQ(form.Label2.Caption(), Seconds(form.FDuration));
    EXPECT_NEAR(std::stod(form.Label2.Caption()), c.File == sound ? 0.5 : 1.0, 0.1);
    EXPECT_EQ(form.Label3.Caption(), "0.0");
  }
}

// Label3 shows every position report in seconds while the slider is not held, also a negative one that
// leaves the slider alone.
TEST_F(PlayerPanelTest, ThePositionLabelFollowsThePlayingPosition) {
  StartWithClip();
  TForm1& form = Main();
  form.FFPlayerPosition(&form.FFPlayer, 500000);
  EXPECT_EQ(form.Label3.Caption(), "0.500000");
  form.FFPlayerPosition(&form.FFPlayer, -250000);
  EXPECT_EQ(form.Label3.Caption(), "-0.250000");
  EXPECT_EQ(form.bsSkinSlider1.Value(), form.bsSkinSlider1.MaxValue() / 2);
  form.bsSkinSlider1MouseDown(nullptr, gui::mbLeft, 0, 0, 0);
  form.FFPlayerPosition(&form.FFPlayer, 750000);
  EXPECT_EQ(form.Label3.Caption(), "-0.250000");
  form.bsSkinSlider1MouseUp(nullptr, gui::mbLeft, 0, 0, 0);
  // Reports of the playback itself after the seek and play.
  ASSERT_TRUE(testing_support::ServeMainThreadUntil([&] { return form.Label3.Caption() != "-0.250000"; }));
  EXPECT_GE(std::stod(form.Label3.Caption()), 0.0);
}

// The player sizes its video surface from the screen size the window offers: the size of the control
// cboScreens names, or the desktop's when no child of the window has that name.
TEST_F(PlayerPanelTest, TheScreenSizeIsTheChosenControlsOrTheDesktops) {
  StartWithClip();
  TForm1& form = Main();
  gui::Application().SetDesktopSize({1280, 720});
  form.cboScreens.AddItem("NoSuchControl");
  struct Case {
    const char* Screen;
    gui::TSize Size;
  };
  const Case cases[] = {{"Panel6", {251, 136}}, {"bsSkinPanel3", {271, 227}}, {"NoSuchControl", {1280, 720}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Screen);
    form.cboScreens.SetItemIndex(form.cboScreens.IndexOf(c.Screen));
    ASSERT_EQ(form.cboScreens.Text(), c.Screen);
    form.Button31.Click();
    ASSERT_EQ(form.FFPlayer.FileName(), Clip) << form.FFPlayer.LastErrMsg();
    EXPECT_EQ((gui::TSize{form.FFPlayer.ScreenWidth, form.FFPlayer.ScreenHeight}), c.Size);
  }
}

// A change of TrackBar2 sets the player's volume: the samples played (read back through SDL's disk
// audio driver) scale with it.
TEST_F(PlayerPanelTest, TheVolumeTrackBarScalesTheSoundPlayed) {
  testing_support::ClipSpec spec = testing_support::WavClip();  // a sine of half full scale
  spec.Duration = 0.5;
  const std::string sound = testing_support::MakeClipOrFail(Media, "tone.wav", spec);
  ASSERT_FALSE(sound.empty());
  TScopedEnv driver("SDL_AUDIODRIVER", "disk");
  TScopedEnv delay("SDL_DISKAUDIODELAY", "10");
  std::optional<TScopedEnv> output;
  output.emplace("SDL_DISKAUDIOFILE", Media.File("full.raw"));
  Start();
  TForm1& form = Main();
  form.chkOpenPaused.SetChecked(false);  // the file plays as it opens
  AddAndOpen(sound);
  ASSERT_TRUE(testing_support::ServeMainThreadUntil([&] { return LogCount("End") == 1; }, 15000));

  form.TrackBar2.SetPosition(32);
  EXPECT_EQ(form.FFPlayer.AudioVolume(), 32);
  output.reset();
  output.emplace("SDL_DISKAUDIOFILE", Media.File("quarter.raw"));
  form.bsSkinLinkImage3.Click();  // stop and open again, to the end once more
  ASSERT_TRUE(testing_support::ServeMainThreadUntil([&] { return LogCount("End") == 2; }, 15000));
  form.StopPlayerPanel();  // the sound files are complete once the playback ended

  const int full = PeakOf(Media.File("full.raw"));
  const int quarter = PeakOf(Media.File("quarter.raw"));
  EXPECT_GT(full, 14000);  // half full scale
  EXPECT_NEAR(static_cast<double>(quarter) / full, 0.25, 0.01);
}

// With chkStayOnTop checked the window stays on top while the player plays and is a normal window
// again when it pauses or stops; unchecked, playing leaves the window normal.
TEST_F(PlayerPanelTest, TheWindowStaysOnTopWhilePlayingWhenAsked) {
  StartWithClip();
  TForm1& form = Main();
  auto waitFor = [&](const char* AState, int ACount) {
    return testing_support::ServeMainThreadUntil([&] { return LogCount(AState) >= ACount; });
  };
  form.bsSkinLinkImage1.Click();  // play, unchecked
  ASSERT_TRUE(waitFor("Resume", 1));
  EXPECT_EQ(form.FormStyle(), gui::fsNormal);
  form.bsSkinLinkImage2.Click();
  ASSERT_TRUE(waitFor("Pause", 2));

  form.chkStayOnTop.SetChecked(true);
  struct Step {
    const char* Name;
    gui::TLinkImage* Image;
    const char* State;  // the state that decides
    gui::TFormStyle Style;
  };
  const Step steps[] = {
      {"play", &form.bsSkinLinkImage1, "Resume", gui::fsStayOnTop},
      {"pause", &form.bsSkinLinkImage2, "Pause", gui::fsNormal},
      {"play again", &form.bsSkinLinkImage1, "Resume", gui::fsStayOnTop},
      {"stop", &form.bsSkinLinkImage3, "Stop", gui::fsNormal},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.Name);
    const int before = LogCount(step.State);
    const int pauses = LogCount("Pause");
    step.Image->Click();
    ASSERT_TRUE(waitFor(step.State, before + 1));
    // The stop opens the file again, paused: play, then pause once its first picture is queued.
    if (std::string(step.State) == "Stop") ASSERT_TRUE(waitFor("Pause", pauses + 1));
    EXPECT_EQ(form.FormStyle(), step.Style);
  }
}

// Each skinned button off-screen runs its link image's command; sound off and on switch the buttons'
// visibility with the images'.
TEST_F(PlayerPanelTest, TheSkinnedButtonsRunTheLinkImagesCommands) {
  StartWithClip();
  TForm1& form = Main();
  form.bsSkinButton13.Click();
  EXPECT_FALSE(form.FFPlayer.Paused());
  form.bsSkinButton14.Click();
  EXPECT_TRUE(form.FFPlayer.Paused());
  const int stops = LogCount("Stop");
  form.bsSkinButton15.Click();  // stop and open again
  EXPECT_EQ(form.FFPlayer.FileName(), Clip);
  ASSERT_TRUE(testing_support::ServeMainThreadUntil([&] { return LogCount("Stop") > stops; }));

  struct Sound {
    const char* Name;
    gui::TButton* Button;
    bool Mute;
  };
  const Sound sounds[] = {{"off", &form.bsSkinButton16, true}, {"on", &form.bsSkinButton20, false}};
  for (const Sound& sound : sounds) {
    SCOPED_TRACE(sound.Name);
    sound.Button->Click();
    EXPECT_EQ(form.FFPlayer.Mute(), sound.Mute);
    // Only the controls that offer the other command are visible.
    EXPECT_EQ(form.bsSkinLinkImage4.Visible(), !sound.Mute);
    EXPECT_EQ(form.bsSkinButton16.Visible(), !sound.Mute);
    EXPECT_EQ(form.bsSkinLinkImage7.Visible(), sound.Mute);
    EXPECT_EQ(form.bsSkinButton20.Visible(), sound.Mute);
  }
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

// A snapshot taken right after a file opens saves a picture of the file or, before the player has one,
// the black picture of no picture yet; never the overlay made for the first picture before it was
// written (dark green). "停止" opens the file again, paused, and the snapshot follows at once, again and
// again: the window for that is short. The clip's pictures are red above their frame number.
TEST_F(PlayerPanelTest, ASnapshotRightAfterOpeningIsAPictureOfTheFileOrBlack) {
  testing_support::ClipSpec spec = testing_support::AviPcmClip();
  spec.FrameCount = 5;
  spec.Video.ColourBands = 1;  // red
  spec.Video.FrameNumberPattern = true;
  Clip = testing_support::MakeClipOrFail(Media, "red.avi", spec);
  ASSERT_FALSE(Clip.empty());
  Start();
  AddAndOpen(Clip);
  const std::string folder = Home() + "/shots";
  gui::TIniFile(IniFileName()).WriteString("SnapShot", "Dir", folder);
  Main().BMP1.Click();
  const std::string saved = folder + "/red_1.bmp";
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    Main().bsSkinLinkImage3.Click();  // stop: the file opens again, paused
    ASSERT_EQ(Main().FFPlayer.FileName(), Clip);
    // Snapshots one after the other, serving the main thread's queue between them without waiting.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    bool pictureSaved = false;
    while (!pictureSaved && std::chrono::steady_clock::now() < end) {
      platform::ServeMainThreadQueue();
      Main().bsSkinLinkImage5.Click();
      ASSERT_TRUE(std::filesystem::exists(saved));
      const TBitmap picture = picture_test::ReadBmp(saved);
      std::filesystem::remove(saved);
      ASSERT_EQ(picture.Width(), 160);
      ASSERT_EQ(picture.Height(), 120);
      if (testing_support::AllBlack(picture)) continue;  // no picture yet
      const testing_support::Rgb top = testing_support::AverageColour(picture, 0, 0, 160, 30);
      ASSERT_EQ(testing_support::NearestBand(top), 0) << top.R << "," << top.G << "," << top.B;
      // The first picture, or the second where the first came too late (a slow machine).
      ASSERT_GE(testing_support::ReadFrameNumber(picture), 0);
      pictureSaved = true;
    }
    ASSERT_TRUE(pictureSaved) << "no picture within 5 s";
  }
}

// A row selected while the machine is busy: its pictures reach the player late, long after the
// playback started (the window's file-open handler held up, as a busy main thread holds it) or each one
// later than its time (decoding slower than the file's rate, here the frame hook holding each picture
// up). The panel shows the row's picture all the same, the snapshot saves that picture, and play shows
// the pictures moving on. The clip's pictures are red above their frame number.
TEST_F(PlayerPanelTest, ARowWhosePicturesComeLateShowsThemSnapshotsThemAndPlaysThem) {
  testing_support::ClipSpec spec = testing_support::AviPcmClip();
  spec.FrameCount = 75;
  spec.Video.Width = 160;
  spec.Video.Height = 120;
  spec.Video.ColourBands = 1;  // red
  spec.Video.FrameNumberPattern = true;
  Clip = testing_support::MakeClipOrFail(Media, "late.avi", spec);
  ASSERT_FALSE(Clip.empty());
  Start();
  TForm1& form = Main();
  const std::string folder = Home() + "/shots";
  gui::TIniFile(IniFileName()).WriteString("SnapShot", "Dir", folder);
  form.BMP1.Click();
  // The number of the red picture on the panel, -1 while none is drawn.
  auto shownNumber = [&] {
    const TBitmap shown = player_test::ShownPicture(form.FFPlayer);
    if (shown.Empty()) return -1;
    const testing_support::Rgb top = testing_support::AverageColour(shown, 0, 0, shown.Width(), shown.Height() / 4);
    return testing_support::NearestBand(top) == 0 ? testing_support::ReadFrameNumber(shown) : -1;
  };
  const TFileOpenEvent windowsFileOpen = form.FFPlayer.OnFileOpen;
  const THookEvent windowsHook = form.FFPlayer.OnHook;
  struct Case {
    const char* Name;
    std::chrono::milliseconds FileOpenHeldUp, EachPictureHeldUp;
  };
  int snapshots = 0;
  for (const Case& c : {Case{"the file-open handler held up", std::chrono::seconds(1), {}},
                        Case{"each picture held up", {}, std::chrono::milliseconds(150)}}) {
    SCOPED_TRACE(c.Name);
    form.FFPlayer.OnFileOpen = [windowsFileOpen, c](TCustomPlayer* APlayer, std::int64_t ADuration, int AWidth, int AHeight,
                                      int& AScreenWidth, int& AScreenHeight) {
      std::this_thread::sleep_for(c.FileOpenHeldUp);
      windowsFileOpen(APlayer, ADuration, AWidth, AHeight, AScreenWidth, AScreenHeight);
    };
    form.FFPlayer.Hook = c.EachPictureHeldUp.count() > 0;
    form.FFPlayer.OnHook = [c](TCustomPlayer*, TBitmap*, std::int64_t) { std::this_thread::sleep_for(c.EachPictureHeldUp); };
    const int paused = LogCount("Pause");
    AddAndOpen(Clip);  // the new row is selected: its file opens paused
    ASSERT_TRUE(testing_support::ServeMainThreadUntil([&] { return LogCount("Pause") > paused; }));
    // The paused open holds on the file's first picture.
    ASSERT_TRUE(testing_support::ServeMainThreadUntil([&] { return shownNumber() == 0; }))
        << "the panel shows " << (shownNumber() < 0 ? std::string("no picture") : std::to_string(shownNumber()));

    form.bsSkinLinkImage5.Click();  // the snapshot
    const std::string saved = folder + "/late_" + std::to_string(++snapshots) + ".bmp";
    ASSERT_TRUE(std::filesystem::exists(saved));
    const TBitmap picture = picture_test::ReadBmp(saved);
    ASSERT_FALSE(testing_support::AllBlack(picture)) << "a black snapshot";
    EXPECT_EQ(testing_support::ReadFrameNumber(picture), 0);

    form.bsSkinLinkImage1.Click();  // play
    ASSERT_TRUE(testing_support::ServeMainThreadUntil([&] { return shownNumber() >= 20; }, 20000))
        << "no moving pictures: " << shownNumber();
    EXPECT_GT(form.bsSkinSlider1.Value(), 0);
    form.FFPlayer.Stop(true);  // the handlers change only while nothing plays
  }
  form.FFPlayer.Hook = false;
  form.FFPlayer.OnFileOpen = windowsFileOpen;
  form.FFPlayer.OnHook = windowsHook;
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

// A VBR MP3 without a Xing header lists a length estimated from its first frames' rate, far short of what
// it holds (loud at first, then silence at the encoder's lowest rate): played to its end, the slider's
// length, the length label and the file's row in the list grow to what was played.
TEST_F(PlayerPanelTest, ALengthListedShortGrowsToWhatWasPlayed) {
  constexpr double kHolds = 8.0;  // seconds
  testing_support::ClipSpec spec;
  spec.Format = "mp3";
  spec.HasVideo = false;
  spec.Duration = kHolds;
  testing_support::AudioTrackSpec audio;
  audio.Codec = "libmp3lame";
  audio.Amplitude = 0.3;
  audio.Noise = 0.5;
  audio.LoudFor = 1.0;
  audio.CodecOptions = {{"flags", "+qscale"}, {"global_quality", "0"}};
  spec.Audio.push_back(audio);
  spec.FormatOptions = {{"write_xing", "0"}};
  const std::string song = testing_support::MakeClipOrFail(Media, "vbr.mp3", spec);
  ASSERT_FALSE(song.empty());
  Start();
  AddAndOpen(song);
  ASSERT_TRUE(testing_support::ServeMainThreadUntil([&] { return LogCount("Pause") > 0; }));
  TForm1& form = Main();
  auto rowSeconds = [&] {
    const std::string text = form.lvFiles.Item(0).SubItem(file_row::siDuration);  // "hh:mm:ss"
    return text.size() == 8 ? std::stoi(text.substr(0, 2)) * 3600 + std::stoi(text.substr(3, 2)) * 60 + std::stoi(text.substr(6, 2)) : -1;
  };
  ASSERT_LT(std::stod(form.Label2.Caption()), kHolds / 2) << "the header's length is no longer short";
  ASSERT_LT(rowSeconds(), kHolds / 2);
  form.bsSkinLinkImage1.Click();  // play
  ASSERT_TRUE(testing_support::ServeMainThreadUntil([&] { return LogCount("End") > 0 && LogCount("Pause") > 1; }));
  EXPECT_GE(std::stod(form.Label2.Caption()), kHolds - 0.5);
  EXPECT_GE(rowSeconds(), static_cast<int>(kHolds) - 1);
  // Back at the start, of the grown length.
  EXPECT_TRUE(testing_support::ServeMainThreadUntil([&] { return form.bsSkinSlider1.Value() == 0; }));
}

// A sound device that cannot be opened, as on a machine without one: the player's SDL entry point is
// replaced while the object lives (make and destroy it while no file plays).
class TRefusedSoundDevice {
public:
  TRefusedSoundDevice() : FOriginal(sdl::SDL_OpenAudio) { sdl::SDL_OpenAudio = &Refuse; }
  ~TRefusedSoundDevice() { sdl::SDL_OpenAudio = FOriginal; }
  TRefusedSoundDevice(const TRefusedSoundDevice&) = delete;
  TRefusedSoundDevice& operator=(const TRefusedSoundDevice&) = delete;

private:
  static int Refuse(SDL_AudioSpec*, SDL_AudioSpec*) { return -1; }
  decltype(sdl::SDL_OpenAudio) FOriginal;
};

// Files of sound alone where the sound device cannot be opened: the panel cannot play them, and its
// status says so and why, also where the play command's hint would say "播放"; the play command and the
// slider move nothing (the status said "播放" and the slider stayed where a click put it, with nothing
// playing). Once a file plays again, the text goes.
TEST_F(PlayerPanelTest, ASoundFileThatCannotBePlayedForWantOfASoundDeviceIsToldSo) {
  Start();
  TForm1& form = Main();
  testing_support::ClipSpec mp3 = testing_support::Mp3Clip();
  testing_support::ClipSpec flac = testing_support::WavClip();
  flac.Audio[0].Codec = "flac";
  testing_support::ClipSpec mka = testing_support::Mp3Clip();
  mka.Format = "matroska";
  const std::pair<const char*, testing_support::ClipSpec> files[] = {{"song.mp3", mp3}, {"song.flac", flac}, {"song.mka", mka}};
  {
    TRefusedSoundDevice noDevice;
    for (const auto& [name, spec] : files) {
      SCOPED_TRACE(name);
      const std::string file = testing_support::MakeClipOrFail(Media, name, spec);
      ASSERT_FALSE(file.empty());
      Dialogs.AnswerOpenFiles({file});
      form.Item111.Click();  // the new row is selected: the panel opens its file
      ASSERT_EQ(form.T_Movie_PLayer_FileName, file);
      EXPECT_EQ(form.FFPlayer.VideoState(), nullptr);
      const std::string told = form.bsSkinStatusPanel1.Caption();
      EXPECT_NE(told.find("无法播放"), std::string::npos) << told;
      EXPECT_NE(told.find("声音设备"), std::string::npos) << told;

      form.bsSkinLinkImage2.UserMouseMove({}, 2, 2);
      EXPECT_EQ(form.bsSkinStatusPanel1.Caption(), "暂停");
      form.bsSkinLinkImage1.UserMouseMove({}, 2, 2);
      EXPECT_EQ(form.bsSkinStatusPanel1.Caption(), told);
      form.bsSkinLinkImage2.UserMouseMove({}, 2, 2);
      form.bsSkinLinkImage1.UserClick();  // play
      EXPECT_EQ(form.bsSkinStatusPanel1.Caption(), told);
      form.bsSkinSlider1.UserMouseDown(gui::mbLeft, gui::ssLeft, 128, 5);
      form.bsSkinSlider1.UserSetValue(128);
      form.bsSkinSlider1.UserMouseUp(gui::mbLeft, 0, 128, 5);
      EXPECT_EQ(form.bsSkinSlider1.Value(), 0);
      EXPECT_EQ(form.bsSkinStatusPanel1.Caption(), told);
      testing_support::ServeMainThreadUntil([] { return false; }, 300);
      EXPECT_EQ(form.FFPlayer.VideoState(), nullptr);
      EXPECT_EQ(LogCount("Play"), 0);
    }
  }
  // With a sound device a file plays: the text goes, and the play command's hint is its own again.
  const std::string clip = testing_support::MakeClipOrFail(Media, "clip.avi", testing_support::AviPcmClip());
  ASSERT_FALSE(clip.empty());
  AddAndOpen(clip);
  EXPECT_EQ(form.bsSkinStatusPanel1.Caption(), "");
  form.bsSkinLinkImage1.UserMouseMove({}, 2, 2);
  EXPECT_EQ(form.bsSkinStatusPanel1.Caption(), "播放");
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
