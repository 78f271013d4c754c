/*
 * Turns a skin number into a complete Qt style sheet. A fixed table holds one palette of fourteen
 * colours per skin, while the sheet is a single template shared by the skins, with %NAME%
 * placeholders where colours belong. Building a sheet means picking the palette and then replacing
 * the placeholders one name at a time; shades the table does not hold, such as those of the
 * caption bar and of disabled buttons, are blended from palette colours on the way. The table is
 * filled once and then only read, whereas the sheet text is built anew on each call.
 */
#include "gui/qt/QtSkins.h"

#include <array>

#include "gui/model/Skins.h"

namespace gui::qt {

namespace {

// The fourteen strings come in the field order of TSkinPalette. They all have the same type, so
// two swapped arguments still compile and only show as wrong colours on screen.
TSkinPalette Make(const char* AWindow, const char* APanel, const char* AText, const char* ADisabled,
                  const char* ABorder, const char* AButtonTop, const char* AButtonBottom, const char* AButtonText,
                  const char* AHover, const char* APressed, const char* AInput, const char* AAccent,
                  const char* AAccentText, const char* AGrid) {
  // Aggregate initialisation goes by position: a field added to or moved within TSkinPalette needs
  // the same change here, in the parameter list and in each row of the table.
  return TSkinPalette{QColor(AWindow), QColor(APanel),      QColor(AText),     QColor(ADisabled), QColor(ABorder),
                      QColor(AButtonTop), QColor(AButtonBottom), QColor(AButtonText), QColor(AHover), QColor(APressed),
                      QColor(AInput),  QColor(AAccent),     QColor(AAccentText), QColor(AGrid)};
}

// The table is a function-local static, so its QColor objects are built on the first call, which
// C++ makes thread-safe, and live until the process ends. That is why SkinPalette can hand out
// references into it.
const std::array<TSkinPalette, kSkinCount>& Palettes() {
  // A row's position is its skin index, so rows must stay in the order of the skin list. The
  // array's length is kSkinCount: a surplus row does not compile, but a missing one would leave
  // default, invalid QColors at the end.
  static const std::array<TSkinPalette, kSkinCount> palettes = {
      // 0 蓝色Office2010
      Make("#cfddee", "#e3edf8", "#1e395b", "#8a9bb0", "#8eaacb", "#fbfdff", "#d4e2f2", "#1e395b", "#fde9a9",
           "#f5c96a", "#ffffff", "#3d7cc9", "#ffffff", "#d5e0ec"),
      // 1 银色Office2010
      Make("#dfe3e8", "#eef0f3", "#2b2f36", "#9499a1", "#a9b0ba", "#ffffff", "#dde1e6", "#2b2f36", "#fde9a9",
           "#f5c96a", "#ffffff", "#5b7ea6", "#ffffff", "#e0e3e7"),
      // 2 黑色Office2010
      Make("#3a3b3d", "#4a4c4f", "#f0f0f0", "#8c8c8c", "#202122", "#6a6d71", "#45474a", "#f5f5f5", "#f0c060",
           "#d89a30", "#5a5c60", "#e8a33d", "#1a1a1a", "#5f6165"),
      // 3 典雅绿色
      Make("#d6ead6", "#eaf5ea", "#1f3d22", "#86a088", "#8bbf8f", "#fbfffb", "#cfe7cf", "#1f3d22", "#bfe3b5",
           "#98cf8c", "#ffffff", "#3f8f4f", "#ffffff", "#d8e9d8"),
      // 4 典雅粉色
      Make("#f6dde6", "#fbeef3", "#4a1f30", "#b08a98", "#e0a3b8", "#fffbfd", "#f5d3df", "#4a1f30", "#f8c6d6",
           "#eda3bc", "#ffffff", "#c2507a", "#ffffff", "#f1dde4"),
      // 5 典雅蓝色
      Make("#d8e6f8", "#edf4fd", "#17325a", "#8699b3", "#8fb0dd", "#fbfdff", "#d3e3f8", "#17325a", "#c3dcfa",
           "#97c0f0", "#ffffff", "#2f6fc0", "#ffffff", "#dbe5f2"),
      // 6 经典灰色
      Make("#d4d0c8", "#e4e1da", "#000000", "#808080", "#808080", "#f4f3ef", "#d4d0c8", "#000000", "#e8e6e0",
           "#bdb9b0", "#ffffff", "#0a246a", "#ffffff", "#d4d0c8"),
      // 7 经典蓝色
      Make("#b9cbe6", "#d4e0f2", "#0f2444", "#7a8ba5", "#6f8fbf", "#eef4fc", "#bccde8", "#0f2444", "#a9c4ea",
           "#86a8dc", "#ffffff", "#1f4f9f", "#ffffff", "#c9d6ea"),
      // 8 蓝色平面
      Make("#eef3f9", "#f8fafd", "#1c2b3c", "#9aa6b3", "#3d7fd1", "#3d7fd1", "#3d7fd1", "#ffffff", "#5b96de",
           "#2c69b6", "#ffffff", "#3d7fd1", "#ffffff", "#dde6f0"),
      // 9 灰色平面
      Make("#efefef", "#f8f8f8", "#262626", "#a0a0a0", "#8a8a8a", "#8a8a8a", "#8a8a8a", "#ffffff", "#a2a2a2",
           "#707070", "#ffffff", "#6a6a6a", "#ffffff", "#e2e2e2"),
      // 10 深灰色皮肤
      Make("#2b2d30", "#35383c", "#e6e6e6", "#7d8186", "#1d1f21", "#4a4e53", "#3a3d41", "#eeeeee", "#56606b",
           "#2f5f8f", "#3f4247", "#5b9bd5", "#ffffff", "#484b50"),
  };
  return palettes;
}

// QColor::name() gives "#rrggbb", a form that style sheets accept. It carries no alpha, which
// loses nothing here because the palette and the blends are opaque.
QString C(const QColor& AColor) { return AColor.name(); }

// AFrom moved AShare of the way towards ATo.
QColor Mix(const QColor& AFrom, const QColor& ATo, double AShare) {
  // Works on one channel at a time. AShare is expected within 0..1, which keeps the result between
  // the two channel values and so within 0..255.
  auto channel = [AShare](int AFromValue, int AToValue) {
    // The cast cuts off the fraction, so the added 0.5 rounds to the nearest integer. From 61 to
    // 255 with a share of 0.25: 61 + 48.5 + 0.5 = 110.
    return static_cast<int>(AFromValue + (AToValue - AFromValue) * AShare + 0.5);
  };
  return QColor(channel(AFrom.red(), ATo.red()), channel(AFrom.green(), ATo.green()),
                channel(AFrom.blue(), ATo.blue()));
}

}  // namespace

const TSkinPalette& SkinPalette(int AIndex) {
  // The range test comes before the cast, since -1 as std::size_t would be a huge index. Both -1
  // and kSkinCount itself end up at row 0.
  return Palettes()[static_cast<std::size_t>(AIndex >= 0 && AIndex < kSkinCount ? AIndex : 0)];
}

QString SkinStyleSheet(int AIndex) {
  // No check of AIndex is needed here: SkinPalette falls back to skin 0, so an unknown index still
  // gives a full sheet.
  const TSkinPalette& p = SkinPalette(AIndex);
  // Among equally specific rules Qt lets the later one win, so the order counts: a pressed button
  // is usually hovered too, and its :pressed rule must follow :hover, with :disabled after both.
  // The skinRole selectors are evaluated when a widget is polished; changing the property later
  // needs a repolish. Some sizes depend on each other: a radio indicator is 12px plus a 1px border
  // on each side, 14px in all, so a radius of 7px makes it round. Its checked gradient is solid
  // accent up to half the radius, then fades into the input colour by 0.62.
  QString sheet = R"(
QWidget { color: %TEXT%; }
*[skinRole="form"] { background-color: %WINDOW%; }
QDialog, QMessageBox, QFileDialog { background-color: %WINDOW%; }
*[skinRole="panel"] { background-color: %PANEL%; border: 1px solid %BORDER%; border-radius: 3px; }
*[skinRole="plain"] { background: transparent; border: none; }
*[skinRole="toolbar"] { background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %BTNTOP%, stop:1 %PANEL%);
  border: none; border-bottom: 1px solid %BORDER%; }
*[skinRole="statusbar"] { background-color: %PANEL%; border: none; border-top: 1px solid %BORDER%; }
*[skinRole="statuspanel"] { background: transparent; padding-left: 4px; }
QGroupBox[skinRole="group"] { background-color: %PANEL%; border: 1px solid %BORDER%; border-radius: 4px;
  margin-top: 16px; }
QGroupBox[skinRole="group"]::title { subcontrol-origin: margin; left: 8px; padding: 0 4px; color: %ACCENT%;
  font-weight: bold; }
QLabel, QCheckBox, QRadioButton { background: transparent; }
QCheckBox:disabled, QRadioButton:disabled, QLabel:disabled { color: %DISABLED%; }
QCheckBox::indicator, QRadioButton::indicator { width: 12px; height: 12px; border: 1px solid %MARKBORDER%;
  background-color: %INPUT%; }
QCheckBox::indicator { border-radius: 2px; }
QRadioButton::indicator { border-radius: 7px; }
QCheckBox::indicator:hover, QRadioButton::indicator:hover { border-color: %ACCENT%; }
QCheckBox::indicator:checked { border-color: %ACCENT%; background-color: %ACCENT%; }
QRadioButton::indicator:checked { border-color: %ACCENT%; background-color: qradialgradient(cx:0.5, cy:0.5,
  radius:0.5, fx:0.5, fy:0.5, stop:0 %ACCENT%, stop:0.5 %ACCENT%, stop:0.62 %INPUT%, stop:1 %INPUT%); }
QCheckBox::indicator:disabled, QRadioButton::indicator:disabled { border-color: %DISABLED%;
  background-color: %PANEL%; }
QCheckBox::indicator:checked:disabled { background-color: %DISABLED%; }
QPushButton, QToolButton { background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %BTNTOP%,
  stop:1 %BTNBOTTOM%); color: %BTNTEXT%; border: 1px solid %BORDER%; border-radius: 3px; padding: 2px 6px; }
QPushButton:hover, QToolButton:hover { background-color: %HOVER%; }
QPushButton:pressed, QToolButton:pressed, QToolButton:checked { background-color: %PRESSED%; }
QPushButton:disabled, QToolButton:disabled { color: %DISABLED%; background-color: %BTNDISABLED%;
  border-color: %BORDERDISABLED%; }
QToolButton[autoRaise="true"] { background: transparent; border: 1px solid transparent; }
QFileDialog QToolButton { padding: 1px; min-width: 20px; min-height: 20px; }
QToolButton[autoRaise="true"]:hover { background-color: %HOVER%; border-color: %BORDER%; }
QComboBox { background-color: %INPUT%; border: 1px solid %BORDER%; border-radius: 2px; padding: 1px 4px;
  combobox-popup: 0; }
QComboBox:disabled { color: %DISABLED%; background-color: %PANEL%; }
QComboBox::drop-down { border: none; width: 16px; }
QComboBox QAbstractItemView { background-color: %INPUT%; border: 1px solid %BORDER%;
  selection-background-color: %ACCENT%; selection-color: %ACCENTTEXT%; }
QLineEdit, QPlainTextEdit, QListWidget { background-color: %INPUT%; border: 1px solid %BORDER%;
  selection-background-color: %ACCENT%; selection-color: %ACCENTTEXT%; }
QLineEdit:read-only { background-color: %PANEL%; }
QTreeView { background-color: %INPUT%; border: 1px solid %BORDER%; selection-background-color: %ACCENT%;
  selection-color: %ACCENTTEXT%; }
QHeaderView { background-color: %PANEL%; }
QHeaderView::section { background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %BTNTOP%,
  stop:1 %BTNBOTTOM%); color: %BTNTEXT%; border: none; border-right: 1px solid %BORDER%;
  border-bottom: 1px solid %BORDER%; padding: 0 4px; }
QTabWidget::pane { border: 1px solid %BORDER%; background-color: %PANEL%; top: -1px; }
QTabWidget > QWidget { background-color: %PANEL%; }
QTabBar::tab { background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %BTNTOP%, stop:1 %BTNBOTTOM%);
  color: %BTNTEXT%; border: 1px solid %BORDER%; border-bottom: none; padding: 3px 10px; margin-right: 1px;
  border-top-left-radius: 3px; border-top-right-radius: 3px; }
QTabBar::tab:selected { background-color: %PANEL%; color: %TEXT%; }
QTabBar::tab:hover:!selected { background-color: %HOVER%; }
QMenuBar { background-color: %PANEL%; border-bottom: 1px solid %BORDER%; }
QMenuBar::item { background: transparent; padding: 3px 8px; }
QMenuBar::item:selected { background-color: %HOVER%; color: %BTNTEXT%; }
QMenu { background-color: %INPUT%; border: 1px solid %BORDER%; }
QMenu::item { padding: 4px 24px 4px 24px; }
QMenu::item:selected { background-color: %ACCENT%; color: %ACCENTTEXT%; }
QMenu::item:disabled { color: %DISABLED%; }
QMenu::separator { height: 1px; background: %BORDER%; margin: 3px 6px; }
QSlider::groove:horizontal { height: 4px; background: %BORDER%; border-radius: 2px; }
QSlider::sub-page:horizontal { background: %ACCENT%; border-radius: 2px; }
QSlider::handle:horizontal { background: %BTNTOP%; border: 1px solid %ACCENT%; width: 12px; margin: -5px 0;
  border-radius: 6px; }
QScrollBar:vertical { background: %PANEL%; width: 14px; margin: 0; }
QScrollBar:horizontal { background: %PANEL%; height: 14px; margin: 0; }
QScrollBar::handle { background: %BTNBOTTOM%; border: 1px solid %BORDER%; border-radius: 3px; min-height: 16px;
  min-width: 16px; }
QToolTip { background-color: %INPUT%; color: %TEXT%; border: 1px solid %BORDER%; }
*[skinRole="skinframe"] { background-color: %WINDOW%; border: 1px solid %BORDER%; }
*[skinRole="caption"] { background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %CAPTIONTOP%,
  stop:1 %ACCENT%); border: none; }
*[skinRole="caption"] QLabel { color: %ACCENTTEXT%; font-weight: bold; }
*[skinRole="caption"] QToolButton { background: transparent; color: %ACCENTTEXT%; border: 1px solid transparent;
  border-radius: 2px; padding: 0; }
*[skinRole="caption"] QToolButton:hover { background-color: %CAPTIONHOVER%; border-color: %ACCENTTEXT%; }
*[skinRole="caption"] QToolButton:pressed { background-color: %CAPTIONPRESSED%; }
QComboBox QAbstractItemView[skinRole="listbox"] { background-color: %INPUT%; border: 1px solid %BORDER%; }
QComboBox QAbstractItemView[skinRole="resizetoolpanel"] { background-color: %PANEL%; border: 1px solid %ACCENT%;
  border-top: 3px solid %ACCENT%; selection-background-color: %HOVER%; selection-color: %BTNTEXT%; }
*[skinRole="picturemenu"] { background-color: %INPUT%; border: 1px solid %BORDER%; }
*[skinRole="picturemenu"] QToolButton { background: transparent; border: 1px solid transparent; }
*[skinRole="picturemenu"] QToolButton:hover { background-color: %HOVER%; border-color: %BORDER%; }
*[skinRole="picturemenu"] QToolButton:checked { background-color: %ACCENT%; color: %ACCENTTEXT%; }
*[skinRole="picturemenu"] QToolButton:focus { background-color: %HOVER%; border-color: %ACCENT%; color: %BTNTEXT%; }
)";
  // Each call replaces every occurrence of its name. Both percent signs belong to the name, so
  // %DISABLED% does not match inside %BTNDISABLED%, and the inserted "#rrggbb" values contain no
  // percent sign; the replacements can therefore run in any order. A new placeholder in the
  // template needs its own line here, or it stays in the sheet as text.
  sheet.replace("%WINDOW%", C(p.Window));
  sheet.replace("%PANEL%", C(p.Panel));
  sheet.replace("%TEXT%", C(p.Text));
  sheet.replace("%DISABLED%", C(p.DisabledText));
  // A disabled button fades into the panel behind it (flat skins draw enabled buttons in a strong colour).
  const QColor button = Mix(p.ButtonTop, p.ButtonBottom, 0.5);
  // Starts from the middle of the button gradient and goes 65 percent of the way to the panel. In
  // skin 8 both gradient ends are #3d7fd1 and the panel is #f8fafd, which gives #b7cfee.
  sheet.replace("%BTNDISABLED%", C(Mix(button, p.Panel, 0.65)));
  // The frame fades only half way, so it stays visible around the paler face. Skin 0: #8eaacb and
  // #e3edf8 give #b9cce2.
  sheet.replace("%BORDERDISABLED%", C(Mix(p.Border, p.Panel, 0.5)));
  // The caption gradient runs from this lighter accent down to the plain accent. Skin 0: #3d7cc9
  // becomes #6e9dd7.
  sheet.replace("%CAPTIONTOP%", C(Mix(p.Accent, QColor(Qt::white), 0.25)));
  // Blends towards the caption's text colour rather than white, so the direction depends on the
  // skin: with the white text of skin 0 the button gets lighter, with the #1a1a1a text of skin 2
  // it gets darker.
  sheet.replace("%CAPTIONHOVER%", C(Mix(p.Accent, p.AccentText, 0.25)));
  // Pressing always blends towards black: #3d7cc9 in skin 0 becomes #2e5d97.
  sheet.replace("%CAPTIONPRESSED%", C(Mix(p.Accent, QColor(Qt::black), 0.25)));
  sheet.replace("%BORDER%", C(p.Border));
  sheet.replace("%BTNTOP%", C(p.ButtonTop));
  sheet.replace("%BTNBOTTOM%", C(p.ButtonBottom));
  sheet.replace("%BTNTEXT%", C(p.ButtonText));
  sheet.replace("%HOVER%", C(p.Hover));
  sheet.replace("%PRESSED%", C(p.Pressed));
  sheet.replace("%INPUT%", C(p.Input));
  sheet.replace("%ACCENTTEXT%", C(p.AccentText));
  // The closing percent sign keeps this from eating the start of %ACCENTTEXT%, whichever of the
  // two is replaced first.
  sheet.replace("%ACCENT%", C(p.Accent));
  sheet.replace("%GRID%", C(p.Grid));
  // The indicators' frame: halfway between the border and the text, so that an empty box shows on
  // every skin's panels.
  const QColor mark((p.Border.red() + p.Text.red()) / 2, (p.Border.green() + p.Text.green()) / 2,
                    (p.Border.blue() + p.Text.blue()) / 2);
  // The integer halves round down, unlike Mix. In skin 0 the border #8eaacb and the text #1e395b
  // give #567193, where green is (170 + 57) / 2 = 113.
  sheet.replace("%MARKBORDER%", C(mark));
  return sheet;
}

}  // namespace gui::qt
