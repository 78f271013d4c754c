// The player panel with the Qt side in place: the frame hook writes the time stamp and draws the
// program's icon on a picture (through the host's bitmap painter), also on the pictures the player
// shows; and staying on top while playing changes the window's flags without hiding the window or
// its player's screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QWindow>
#include <algorithm>
#include <cstdlib>

#include "Src/FFmpegLoader/FFmpegLoader.h"
#include "tests/app/qt/MainWindowFixture.h"
#include "tests/support/MediaGenerator.h"

namespace {

using namespace gui;

// Near white: what the hook's white text leaves after antialiasing.
bool IsWhite(TColor AColor) {
  return ColorRed(AColor) >= 215 && ColorGreen(AColor) >= 215 && ColorBlue(AColor) >= 215;
}

int WhitePixels(const TBitmap& ABitmap, int ALeft, int ATop, int ARight, int ABottom) {
  int count = 0;
  for (int y = ATop; y < std::min(ABottom, ABitmap.Height()); ++y)
    for (int x = ALeft; x < std::min(ARight, ABitmap.Width()); ++x) count += IsWhite(ABitmap.Pixel(x, y));
  return count;
}

// Pixels brighter than ALuma: white text in a picture shown by the player, whose colours are shared by
// 2 x 2 pixels while the brightness is kept for each.
int BrightPixels(const TBitmap& ABitmap, int ALeft, int ATop, int ARight, int ABottom, int ALuma) {
  int count = 0;
  for (int y = ATop; y < std::min(ABottom, ABitmap.Height()); ++y)
    for (int x = ALeft; x < std::min(ARight, ABitmap.Width()); ++x) {
      const TColor c = ABitmap.Pixel(x, y);
      count += 299 * ColorRed(c) + 587 * ColorGreen(c) + 114 * ColorBlue(c) > 1000 * ALuma;
    }
  return count;
}

// The pixels from ALeft, ATop on in which two pictures of one size differ by more than ATolerance in a
// colour, as a rectangle (right and bottom inclusive); Right -1 when none.
struct TChanged {
  int Left = 1 << 30, Top = 1 << 30, Right = -1, Bottom = -1;
};
TChanged ChangedArea(const TBitmap& ABefore, const TBitmap& AAfter, int ALeft, int ATop, int ATolerance = 0) {
  auto differ = [ATolerance](TColor A, TColor B) {
    return std::abs(ColorRed(A) - ColorRed(B)) > ATolerance || std::abs(ColorGreen(A) - ColorGreen(B)) > ATolerance ||
           std::abs(ColorBlue(A) - ColorBlue(B)) > ATolerance;
  };
  TChanged area;
  for (int y = ATop; y < AAfter.Height(); ++y)
    for (int x = ALeft; x < AAfter.Width(); ++x)
      if (differ(ABefore.Pixel(x, y), AAfter.Pixel(x, y))) {
        area.Left = std::min(area.Left, x);
        area.Top = std::min(area.Top, y);
        area.Right = std::max(area.Right, x);
        area.Bottom = std::max(area.Bottom, y);
      }
  return area;
}

class PlayerPanelQtTest : public main_window_test::TMainWindowTest {};

// The hook writes "Quellin - Time Stamp: <pts>" in white, bold and underlined, from 10,10, and draws the
// 32 x 32 program icon with its right and bottom edges 10 pixels inside the picture's; nothing else of
// the picture changes.
TEST_F(PlayerPanelQtTest, TheHookWritesTheTimeStampAndDrawsTheIcon) {
  constexpr int kWidth = 360, kHeight = 240;
  TBitmap before(kWidth, kHeight);
  before.Fill(ColorRGB(60, 70, 80));
  TBitmap picture = before;
  Main().FFPlayerHook(&Main().FFPlayer, &picture, 1234567);

  // Nothing above or left of 10,10.
  const TChanged all = ChangedArea(before, picture, 0, 0);
  EXPECT_EQ(all.Left, 10);
  EXPECT_GE(all.Top, 10);
  EXPECT_LE(all.Top, 14);  // the line's top: the tallest letters start there
  // The text: white, 16 pixels high (12 points), ending in an underline that runs under the whole text.
  EXPECT_GT(WhitePixels(picture, 10, 10, kWidth, 34), 300);
  int longestRun = 0;
  for (int y = 10; y < 34; ++y) {
    int run = 0;
    for (int x = 10; x < kWidth; ++x) {
      run = IsWhite(picture.Pixel(x, y)) ? run + 1 : 0;
      longestRun = std::max(longestRun, run);
    }
  }
  EXPECT_GT(longestRun, 150);
  // Other time stamps write other texts.
  TBitmap other = before;
  Main().FFPlayerHook(&Main().FFPlayer, &other, 7654321);
  EXPECT_NE(ChangedArea(other, picture, 0, 0).Right, -1);

  // The icon: its 32 x 32 square ends 10 pixels inside the lower right corner.
  const TSize icon = Application().BitmapPainter()->PictureSize(Application().Icon());
  ASSERT_EQ(icon, (TSize{32, 32}));
  const TChanged corner = ChangedArea(before, picture, kWidth / 2, kHeight / 2);
  EXPECT_EQ(corner.Right, kWidth - 11);
  EXPECT_EQ(corner.Bottom, kHeight - 11);
  EXPECT_EQ(corner.Left, kWidth - 10 - 32);
  EXPECT_EQ(corner.Top, kHeight - 10 - 32);
}

// The hook switched on (nothing in the program does it) runs in the player's video thread on every
// picture: the picture shown carries the time stamp and the icon.
TEST_F(PlayerPanelQtTest, TheHookWritesOnThePicturesThePlayerShows) {
  ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries));
  ASSERT_TRUE(testing_support::LoadLibrariesForTest(PlayerLibraries));
  testing_support::TempDir media{"tarsimo-media"};
  testing_support::ClipSpec spec = testing_support::AviPcmClip();
  spec.Duration = 1.0;
  spec.Video.Width = 320;
  spec.Video.Height = 240;
  spec.Video.ColourBands = 4;  // the same picture all along: red, green, blue and yellow bands
  const std::string clip = testing_support::MakeClipOrFail(media, "clip.avi", spec);
  ASSERT_FALSE(clip.empty());
  ShowMain();
  FDialogs.AnswerOpenFiles({clip});
  Main().Item111.Click();
  ASSERT_EQ(Main().lvFiles.Count(), 1);
  // The first picture once the player has it (before, the capture gives black), told by its top band
  // (red) and its bottom band (yellow).
  auto shownPicture = [&] {
    TBitmap picture;
    EXPECT_TRUE(testing_support::ServeMainThreadUntil([&] {
      picture = *Main().FFPlayer.CurrentFrame();
      if (picture.Width() != 320 || picture.Height() != 240) return false;
      const TColor top = picture.Pixel(4, 4), bottom = picture.Pixel(4, 236);
      return ColorRed(top) > 200 && ColorGreen(top) < 60 && ColorRed(bottom) > 200 && ColorGreen(bottom) > 200;
    }));
    return picture;
  };
  const TBitmap plain = shownPicture();

  Main().FFPlayer.Hook = true;
  Main().Button31.Click();  // the same file again, paused on its first picture
  const TBitmap hooked = shownPicture();
  ASSERT_EQ(hooked.Width(), 320);
  EXPECT_EQ(BrightPixels(plain, 10, 10, 320, 34, 200), 0);  // red: dark
  EXPECT_GT(BrightPixels(hooked, 10, 10, 320, 34, 200), 300);
  // The icon, give or take a pixel of the picture's halved colour planes; the rest of the picture only
  // went through the hook's two colour conversions (the last 8 rows and columns show it).
  constexpr int kTolerance = 40;
  const TChanged icon = ChangedArea(plain, hooked, 320 / 2, 240 / 2, kTolerance);
  EXPECT_NEAR(icon.Right, 320 - 11, 1);
  EXPECT_NEAR(icon.Bottom, 240 - 11, 1);
  EXPECT_NEAR(icon.Left, 320 - 42, 1);
  EXPECT_NEAR(icon.Top, 240 - 42, 1);
  EXPECT_EQ(ChangedArea(plain, hooked, 320 - 8, 0, kTolerance).Right, -1);
  EXPECT_EQ(ChangedArea(plain, hooked, 0, 240 - 8, kTolerance).Right, -1);
  Main().FFPlayer.Stop(true);
}

// The window stays on top from play to pause: the window system is told, and the window is neither
// hidden nor made anew on the way, nor is the player's screen inside it.
TEST_F(PlayerPanelQtTest, StayingOnTopKeepsTheWindowAndThePlayersScreen) {
  QWidget* window = ShowMain();
  QWidget* screen = WidgetOf(Main().Panel6);
  ASSERT_NE(screen, nullptr);
  const WId screenId = screen->winId();
  QWindow* handle = window->windowHandle();
  ASSERT_NE(handle, nullptr);
  struct THides : QObject {
    bool eventFilter(QObject*, QEvent* AEvent) override {
      if (AEvent->type() == QEvent::Hide) ++Count;
      return false;
    }
    int Count = 0;
  } hides;
  window->installEventFilter(&hides);

  Main().chkStayOnTop.SetChecked(true);
  struct Step {
    TPlayState State;
    bool OnTop;
  };
  for (const Step& step : {Step{psPlay, true}, Step{psPause, false}, Step{psResume, true}, Step{psStop, false}}) {
    SCOPED_TRACE(TForm1::PlayStateName(step.State));
    Main().FFPlayerState(&Main().FFPlayer, step.State);
    QApplication::processEvents();
    EXPECT_EQ(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint), step.OnTop);
    EXPECT_EQ(handle->flags().testFlag(Qt::WindowStaysOnTopHint), step.OnTop);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(hides.Count, 0);
    EXPECT_EQ(window->windowHandle(), handle);
    EXPECT_EQ(screen->winId(), screenId);
    EXPECT_TRUE(screen->isVisible());
  }
  window->removeEventFilter(&hides);
}

}  // namespace
