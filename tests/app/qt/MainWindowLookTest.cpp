// The main window on screen (offscreen platform): grabbed to a picture that is not blank, its frame,
// disabled command buttons that look disabled in every skin, and the open-file filters matching names
// whatever their letter case.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRawFont>
#include <QRegularExpression>
#include <QTest>
#include <QSet>
#include <QWidget>
#include <cstdlib>

#include "gui/model/Skins.h"
#include "gui/qt/QtDialogService.h"
#include "gui/qt/QtPictures.h"
#include "gui/qt/QtSkinFrame.h"
#include "tests/app/qt/MainWindowFixture.h"
#include "tests/support/TestSupport.h"

namespace {

class MainWindowLookTest : public main_window_test::TMainWindowTest {};

TEST_F(MainWindowLookTest, GrabbedWindowIsNotBlank) {
  TForm1& form = *FWindows->Form1;
  QWidget* window = FHost->Bind(form).Window();
  ASSERT_NE(window, nullptr);
  form.Show();
  QApplication::processEvents();
  EXPECT_EQ(window->windowTitle().toStdString(), "TarsimoMOV视频转换器");
  // The client area, inside the skinned frame.
  QImage image = FHost->Bind(form).ClientArea()->grab().toImage();
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.width(), 868);
  EXPECT_EQ(image.height(), 515);
  const std::string file = FProgram.File("main-window.png");
  ASSERT_TRUE(image.save(QString::fromStdString(file), "PNG"));

  QImage saved(QString::fromStdString(file));
  ASSERT_FALSE(saved.isNull());
  QSet<QRgb> colours;
  for (int y = 0; y < saved.height(); y += 3)
    for (int x = 0; x < saved.width(); x += 3) colours.insert(saved.pixel(x, y));
  EXPECT_GT(colours.size(), 50);  // pictures, texts and frames, not one flat colour
  // The player's screen is dark, the empty-list picture light.
  QColor screen = saved.pixelColor(587 + 10 + 125, 115 + 24 + 68);
  QColor list = saved.pixelColor(6 + 30, 115 + 100);
  EXPECT_LT(screen.lightness(), 60);
  EXPECT_GT(list.lightness(), 180);
}

// The window cannot be resized: its frame is the skin's, whose caption bar offers minimise and close and
// no maximise, instead of a window manager's frame (which offers a maximise that does nothing).
TEST_F(MainWindowLookTest, TheFrameOffersNoMaximise) {
  QWidget* window = ShowMain();
  EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  gui::qt::TSkinCaptionBar* bar = FHost->Bind(Main()).CaptionBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->findChild<QLabel*>("skinCaptionTitle")->text(), QString("TarsimoMOV视频转换器"));
  const struct {
    gui::TSkinCaptionButtons Button;
    bool Shown;
  } buttons[] = {{gui::sbMinimize, true}, {gui::sbSystemMenu, true}, {gui::sbMaximize, false}, {gui::sbRollUp, false}};
  for (const auto& button : buttons) EXPECT_EQ(bar->Button(button.Button)->isVisible(), button.Shown) << button.Button;

  // Minimise works from the bar.
  QTest::mouseClick(bar->Button(gui::sbMinimize), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_TRUE(window->isMinimized());
}

// A disabled command button looks disabled in every skin: it shows its disabled picture as drawn (not
// Qt's greying of the enabled one), and its face differs from the enabled button's face, also in the
// flat skins whose enabled buttons are one strong colour ("蓝色平面").
TEST_F(MainWindowLookTest, DisabledCommandButtonsLookDisabledInEverySkin) {
  TForm1& form = *FWindows->Form1;
  FHost->Bind(form);
  form.Show();
  QApplication::processEvents();
  using G = TForm1::TCommandGroup;
  for (G group : {G::Start, G::Stop, G::Pause, G::Remove, G::Clear}) {
    const TForm1::TSkinnedButtonPictures pictures = form.SkinnedButtonPictures(group);
    auto* button = qobject_cast<QPushButton*>(FHost->Bind(form).WidgetOf(pictures.Button));
    ASSERT_NE(button, nullptr);
    auto saturation = [](const QImage& AImage) {
      double sum = 0;
      int count = 0;
      for (int y = 0; y < AImage.height(); ++y)
        for (int x = 0; x < AImage.width(); ++x) {
          const QColor c = AImage.pixelColor(x, y);
          if (c.alpha() < 128) continue;
          sum += c.hsvSaturationF();
          ++count;
        }
      return count ? sum / count : 0.0;
    };
    for (int skin = 0; skin < gui::kSkinCount; ++skin) {
      SCOPED_TRACE(testing::Message() << pictures.Button->Name() << ", skin " << gui::SkinNames()[skin]);
      FHost->ApplySkin(skin);
      form.SetGroupEnabled(group, false);
      QApplication::processEvents();
      ASSERT_FALSE(button->isEnabled());
      const QImage shownDisabled = button->icon().pixmap(button->iconSize(), QIcon::Disabled).toImage();
      const QImage drawnDisabled = gui::qt::LoadPicture(pictures.Disabled->Picture()).toImage();
      ASSERT_FALSE(drawnDisabled.isNull());
      EXPECT_EQ(shownDisabled.convertToFormat(QImage::Format_ARGB32),
                drawnDisabled.convertToFormat(QImage::Format_ARGB32));
      const QImage disabled = button->grab().toImage();

      form.SetGroupEnabled(group, true);
      QApplication::processEvents();
      ASSERT_TRUE(button->isEnabled());
      const QImage enabled = button->grab().toImage();
      const QImage drawnEnabled = gui::qt::LoadPicture(pictures.Enabled->Picture()).toImage();
      EXPECT_GT(saturation(drawnEnabled), saturation(drawnDisabled) + 0.2);

      // The face left of the picture, top to bottom, where no caption reaches: on average each pixel
      // differs by more than a trace.
      double difference = 0;
      for (int y = 3; y < disabled.height() - 3; ++y) {
        const QColor off = disabled.pixelColor(4, y);
        const QColor on = enabled.pixelColor(4, y);
        difference +=
            std::abs(off.red() - on.red()) + std::abs(off.green() - on.green()) + std::abs(off.blue() - on.blue());
      }
      difference /= disabled.height() - 6;
      EXPECT_GT(difference, 12);
    }
    form.SetGroupEnabled(group, false);
  }
}

// The Chinese captions are drawn with a font that has their glyphs (not as empty boxes): the font Qt
// falls back to for Simplified Chinese covers every character of the window's captions.
TEST_F(MainWindowLookTest, ChineseCaptionsHaveAFont) {
  TForm1& form = *FWindows->Form1;
  QWidget* window = FHost->Bind(form).Window();
  ASSERT_NE(window, nullptr);
  ASSERT_FALSE(QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty())
      << "no font for Simplified Chinese is installed (fonts-wqy-microhei)";
  QRawFont font = QRawFont::fromFont(window->font(), QFontDatabase::SimplifiedChinese);
  ASSERT_TRUE(font.isValid());
  const QString captions = QString::fromStdString(form.Caption() + form.bsSkinTabSheet1.Caption() +
                                                  form.bsSkinButton2.Caption() + form.lvFiles.Column(0).Caption +
                                                  FWindows->Form5->bsSkinGroupBox4.Caption());
  for (const QChar character : captions) {
    if (character.unicode() > 0x2E80) {
      EXPECT_TRUE(font.supportsCharacter(character)) << static_cast<int>(character.unicode());
    }
  }
}

// The open dialogs' filters as Qt gets them: the windows' own descriptions, and patterns that match
// names whatever their letter case (the dialogs match without regard to case).
TEST_F(MainWindowLookTest, OpenFiltersMatchWhateverTheLetterCase) {
  std::vector<gui::TFileFilter> filters = gui::ParseFileFilter(FWindows->Form1->OpenDialog1.Filter);
  QStringList nameFilters = gui::qt::QtNameFilters(filters);
  ASSERT_EQ(nameFilters.size(), 4);
  EXPECT_TRUE(nameFilters[1].startsWith("支持的视频/音频文件格式 ("));
  EXPECT_FALSE(nameFilters[1].contains("[aA]"));
  auto matches = [&](int AFilter, const char* AName) {
    for (const std::string& pattern : filters[static_cast<std::size_t>(AFilter)].Patterns) {
      QRegularExpression expression(QRegularExpression::wildcardToRegularExpression(QString::fromStdString(pattern)),
                                    QRegularExpression::CaseInsensitiveOption);
      if (expression.match(QString::fromUtf8(AName)).hasMatch()) return true;
    }
    return false;
  };
  EXPECT_TRUE(matches(1, "clip.avi"));
  EXPECT_TRUE(matches(1, "CLIP.AVI"));
  EXPECT_TRUE(matches(1, "Clip.Mkv"));
  EXPECT_TRUE(matches(2, "movie.rmvb"));
  EXPECT_FALSE(matches(2, "song.mp3"));
  EXPECT_TRUE(matches(3, "song.Mp3"));
  EXPECT_TRUE(matches(0, "anything.x"));
}

}  // namespace

int main(int argc, char** argv) {
  testing_support::UseHeadlessDefaults();
  ::testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
