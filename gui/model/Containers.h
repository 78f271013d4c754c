// Containers: panels, the tool bar, the native player panel, the status bar and the page control.
#pragma once

#include <functional>
#include <string>

#include "gui/model/Control.h"

namespace gui {

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

// A panel. With CaptionMode its caption is drawn as a title over its content (a group); otherwise the
// caption is shown in its middle when ShowCaption is set.
class TPanel : public TWinControl {
public:
  TPanel(TWinControl* AParent, std::string AName, std::string ACaption = {}) : TWinControl(AParent, std::move(AName)) {
    SetCaption(ACaption);
  }
  TControlKind Kind() const override { return TControlKind::Panel; }

  bool ShowCaption() const { return FShowCaption; }
  void SetShowCaption(bool AValue) { FShowCaption = AValue; Changed(TChangeKind::Appearance); }
  bool CaptionMode() const { return FCaptionMode; }
  void SetCaptionMode(bool AValue) { FCaptionMode = AValue; Changed(TChangeKind::Appearance); }
  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut AValue) { FBevelOuter = AValue; Changed(TChangeKind::Appearance); }

private:
  bool FShowCaption = false;
  bool FCaptionMode = false;
  TBevelCut FBevelOuter = bvRaised;
};

// The tool bar: a panel of large picture buttons.
class TToolBar : public TPanel {
public:
  using TPanel::TPanel;
  TControlKind Kind() const override { return TControlKind::ToolBar; }
};

// A panel with a native window of its own that another library draws into (the player's screen).
// Handle() gives its X11 window id once bound. While ForeignDrawing is set the binding never paints it
// and calls OnRepaint whenever the window needs a repaint; while it is clear the panel shows its
// colour (black unless Color says otherwise). OnResize follows every size change. Both hooks run on
// the main thread.
class TNativePanel : public TPanel {
public:
  using TPanel::TPanel;
  TControlKind Kind() const override { return TControlKind::NativePanel; }

  bool ForeignDrawing() const { return FForeignDrawing; }
  void SetForeignDrawing(bool AValue) {
    if (FForeignDrawing == AValue) return;
    FForeignDrawing = AValue;
    Changed(TChangeKind::Appearance);
  }

  std::function<void()> OnRepaint;
  std::function<void(int AWidth, int AHeight)> OnResize;

private:
  bool FForeignDrawing = false;
};

// The status bar; its panels are TStatusPanel children.
class TStatusBar : public TWinControl {
public:
  TStatusBar(TWinControl* AParent, std::string AName) : TWinControl(AParent, std::move(AName)) {}
  TControlKind Kind() const override { return TControlKind::StatusBar; }
};

// One text field of a status bar (its Caption is the text).
class TStatusPanel : public TControl {
public:
  TStatusPanel(TStatusBar* AParent, std::string AName) : TControl(AParent, std::move(AName)) {}
  TControlKind Kind() const override { return TControlKind::StatusPanel; }
  bool IsWindowed() const override { return false; }
};

class TTabSheet;

// A page control whose pages are its TTabSheet children, in creation order. Writing the active page
// from code raises nothing; the user switching pages runs OnChange.
class TPageControl : public TWinControl {
public:
  TPageControl(TWinControl* AParent, std::string AName) : TWinControl(AParent, std::move(AName)) {}
  TControlKind Kind() const override { return TControlKind::PageControl; }

  int PageCount() const;
  TTabSheet* Page(int AIndex) const;
  int IndexOfPage(const TTabSheet* ASheet) const;

  // -1 while it has no page.
  int ActivePageIndex() const;
  void SetActivePageIndex(int AValue);
  TTabSheet* ActivePage() const { return Page(ActivePageIndex()); }

  void UserSelectPage(int AIndex);

  TNotifyEvent OnChange;

private:
  int FActivePage = 0;
};

// One page of a page control; its Caption is the tab's text.
class TTabSheet : public TWinControl {
public:
  TTabSheet(TPageControl* AParent, std::string AName, std::string ACaption = {})
      : TWinControl(AParent, std::move(AName)) {
    SetCaption(ACaption);
  }
  TControlKind Kind() const override { return TControlKind::TabSheet; }
  TPageControl* PageControl() const { return static_cast<TPageControl*>(Parent()); }
};

}  // namespace gui
