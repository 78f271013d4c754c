// The skinned frame's caption bar of a form with a TSkinForm: the form's title and the caption buttons
// (roll-up, minimise, maximise, close) drawn by the skin, in place of the window manager's decoration.
// Pressing the bar moves the window.
//
// The bar only reports the buttons' clicks (OnButton); the form binding acts on them. Main thread only.
#pragma once

#include <QFrame>
#include <QPoint>
#include <QToolButton>
#include <functional>

#include "gui/model/Skins.h"

class QLabel;

namespace gui::qt {

// One caption button: the skin draws its face (style sheet) and the button draws its symbol in the
// caption's text colour.
class TSkinCaptionButton : public QToolButton {
public:
  TSkinCaptionButton(TSkinCaptionButtons AKind, QWidget* AParent);
  TSkinCaptionButtons Kind() const { return FKind; }
  // The symbol of the other state: "roll down" for a rolled-up form, "restore" for a maximised one.
  void SetAlternate(bool AValue);

protected:
  void paintEvent(QPaintEvent* AEvent) override;

private:
  TSkinCaptionButtons FKind;
  bool FAlternate = false;
};

class TSkinCaptionBar : public QFrame {
public:
  static constexpr int kHeight = 24;

  explicit TSkinCaptionBar(QWidget* AWindow);

  void SetTitle(const QString& ATitle);
  // Shows the buttons of AButtons (sbSystemMenu shows the close button), right to left: close,
  // maximise, minimise, roll-up.
  void SetButtons(TSkinCaptionButtons AButtons);
  void SetRolledUp(bool AValue);
  void SetMaximized(bool AValue);
  // The button of AKind, or nullptr.
  TSkinCaptionButton* Button(TSkinCaptionButtons AKind) const;

  // A caption button was clicked (its kind).
  std::function<void(TSkinCaptionButtons)> OnButton;

protected:
  void mousePressEvent(QMouseEvent* AEvent) override;
  void mouseMoveEvent(QMouseEvent* AEvent) override;
  void mouseReleaseEvent(QMouseEvent* AEvent) override;

private:
  QLabel* FTitle;
  TSkinCaptionButton* FRollUp;
  TSkinCaptionButton* FMinimize;
  TSkinCaptionButton* FMaximize;
  TSkinCaptionButton* FClose;
  // Moving the window by hand where the window system does not take the move over.
  bool FDragging = false;
  QPoint FDragOffset;
};

}  // namespace gui::qt
