// The eleven skins as Qt style sheets: our own palettes under the skins' names and indexes.
//
// Bound widgets carry a "skinRole" property ("form", "panel", "group", "toolbar", "statusbar",
// "statuspanel"; "skinframe" and "caption" for a skinned frame; "listbox" and "resizetoolpanel" for the
// drop-down lists of combos that name that part of the skin) that the sheets style; everything else is
// styled by widget class.
#pragma once

#include <QColor>
#include <QString>

namespace gui::qt {

struct TSkinPalette {
  QColor Window;       // form background
  QColor Panel;        // panels, pages, status bar
  QColor Text;
  QColor DisabledText;
  QColor Border;
  QColor ButtonTop;    // button gradient
  QColor ButtonBottom;
  QColor ButtonText;
  QColor Hover;
  QColor Pressed;
  QColor Input;        // edits, lists, combos
  QColor Accent;       // selection, slider, group titles
  QColor AccentText;
  QColor Grid;         // list view grid lines
};

// The palette of skin AIndex (0..10); out-of-range indexes give skin 0's.
const TSkinPalette& SkinPalette(int AIndex);

// The style sheet of skin AIndex.
QString SkinStyleSheet(int AIndex);

}  // namespace gui::qt
