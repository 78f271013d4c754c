// Controls: the visible parts of a window, placed inside a parent control.
//
// Positions and sizes are in pixels relative to the parent's client area (for a form: its client
// area). A control whose rectangle lies wholly outside its parent's client area exists for the
// window's code but is never seen by the user (the windows keep their hidden command buttons there).
//
// Two ways to act on a control:
//  - code (the window's own handlers): Click(), SetChecked(), SetItemIndex(), ... These act whatever
//    the control's enabled and visible state, as the window code expects;
//  - the user (the Qt binding, or a test playing the user): UserClick(), UserSelect(), UserMouseMove(),
//    ... These do nothing while the control, or one of its parents, is disabled or invisible.
// In both cases the model raises the events; the binding never calls a window handler itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gui/model/Component.h"

namespace gui {

class TWinControl;
class TFormModel;
class TPopupMenu;

enum class TControlKind {
  Form,
  Panel,
  ToolBar,
  NativePanel,
  Button,
  SpeedButton,
  MenuSpeedButton,
  CheckBox,
  RadioButton,
  Label,
  Edit,
  Memo,
  ListBox,
  ComboBox,
  OfficeComboBox,
  ListView,
  StatusBar,
  StatusPanel,
  PageControl,
  TabSheet,
  Slider,
  TrackBar,
  Image,
  LinkImage,
  MainMenuBar
};

// What a view of a control offers back to the model. Set by the binding; absent in headless use.
class IControlView {
public:
  virtual ~IControlView() = default;
  // The native window id of the control (X11 window id), 0 when it has none.
  virtual std::uintptr_t NativeHandle() = 0;
  // Client coordinates of the control to screen coordinates.
  virtual TPoint ClientToScreen(TPoint APoint) = 0;
};

// An RGB colour, 0xRRGGBB.
using TColor = std::uint32_t;

class TControl : public TComponent {
public:
  // Registers the control with AParent (appended on top of its siblings) and with AParent's form as
  // owner. AParent may be nullptr only for forms.
  TControl(TWinControl* AParent, std::string AName);
  ~TControl() override;

  virtual TControlKind Kind() const = 0;
  // Windowed controls can take the focus and have a tab order; graphic ones (labels, images, speed
  // buttons, link images) cannot.
  virtual bool IsWindowed() const { return true; }

  TWinControl* Parent() const { return FParent; }
  // Moves the control to another parent (on top of its new siblings, at the end of their tab order).
  void SetParent(TWinControl* AParent);
  // The form the control sits on (itself for a form), or nullptr when it has no parent.
  TFormModel* Form() const;

  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  void SetLeft(int AValue) { SetBounds(AValue, FTop, FWidth, FHeight); }
  void SetTop(int AValue) { SetBounds(FLeft, AValue, FWidth, FHeight); }
  void SetWidth(int AValue) { SetBounds(FLeft, FTop, AValue, FHeight); }
  void SetHeight(int AValue) { SetBounds(FLeft, FTop, FWidth, AValue); }

  bool Visible() const { return FVisible; }
  void SetVisible(bool AValue);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool AValue);
  // Visible and enabled, and so are all its parents up to the form (the form's own visibility is not
  // looked at, so headless windows take user actions without being shown).
  bool AcceptsUserInput() const;

  // Caption of buttons, labels, panels and forms; text of edits. Shares one store, like the VCL.
  const std::string& Caption() const { return FCaption; }
  virtual void SetCaption(const std::string& AValue);
  const std::string& Text() const { return FCaption; }
  void SetText(const std::string& AValue) { SetCaption(AValue); }

  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& AValue);
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool AValue);

  // An explicit background colour; none lets the skin decide.
  std::optional<TColor> Color() const { return FColor; }
  void SetColor(std::optional<TColor> AValue);

  // Position among the windowed siblings in tab order, -1 for graphic controls. SetTabOrder moves the
  // control there (a value past the end puts it last); the others keep their order.
  int TabOrder() const;
  void SetTabOrder(int AValue);
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool AValue) { FTabStop = AValue; }

  // Puts the control on top of (or under) its siblings.
  void BringToFront();
  void SendToBack();

  // Input focus. SetFocus on a control that cannot take it (graphic, invisible, disabled) does nothing.
  bool CanFocus() const;
  void SetFocus();
  bool Focused() const;

  // The context menu (right button), or nullptr.
  TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* AMenu) { FPopupMenu = AMenu; }

  // Repaint request of the window's code (the binding repaints the widget).
  void Repaint() { Changed(TChangeKind::Repaint); }
  void Invalidate() { Changed(TChangeKind::Repaint); }
  void Refresh() { Changed(TChangeKind::Repaint); }

  // The native window id of the bound widget, 0 headless.
  std::uintptr_t Handle() const { return FView ? FView->NativeHandle() : 0; }
  // Screen coordinates of a client point: from the view when bound, else from the model's positions.
  TPoint ClientToScreen(TPoint APoint) const;
  void AttachView(IControlView* AView) { FView = AView; }
  IControlView* View() const { return FView; }

  // Events.
  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TNotifyEvent OnEnter;  // the control got the focus
  TNotifyEvent OnExit;   // the control lost the focus
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;

  // A click by code: runs OnClick (whatever the enabled state).
  virtual void Click();

  // User actions (ignored unless AcceptsUserInput(); a mouse leave is always delivered).
  virtual void UserClick();
  void UserDblClick();
  void UserMouseDown(TMouseButton AButton, TShiftState AShift, int AX, int AY);
  void UserMouseUp(TMouseButton AButton, TShiftState AShift, int AX, int AY);
  void UserMouseMove(TShiftState AShift, int AX, int AY);
  void UserMouseEnter();
  void UserMouseLeave();

protected:
  // Runs after Visible changed.
  virtual void VisibleChanged() {}

  // For a form: no parent, no owner.
  struct FormTag {};
  explicit TControl(FormTag, std::string AName);

  // The parent's list changes when a child moves; TWinControl calls this when it is destroyed first.
  void ForgetParent() { FParent = nullptr; }
  friend class TWinControl;
  friend class TFormModel;

private:
  TWinControl* FParent = nullptr;
  bool FIsForm = false;  // no virtual calls during construction and destruction: this says "form"
  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  bool FVisible = true;
  bool FEnabled = true;
  bool FShowHint = false;
  bool FTabStop = true;
  std::string FCaption;
  std::string FHint;
  std::optional<TColor> FColor;
  TPopupMenu* FPopupMenu = nullptr;
  IControlView* FView = nullptr;
};

// A control that holds other controls.
class TWinControl : public TControl {
public:
  using TControl::TControl;
  ~TWinControl() override;

  // Children in z-order: the first is at the back, the last on top.
  const std::vector<TControl*>& Controls() const { return FControls; }
  int ControlCount() const { return static_cast<int>(FControls.size()); }
  // Windowed children in tab order.
  std::vector<TControl*> TabList() const;
  // The direct child of that name, or nullptr.
  TControl* FindChildControl(const std::string& AName) const;
  // The windowed direct child whose tab order is AOrder, or nullptr.
  TControl* ChildWithTabOrder(int AOrder) const;

private:
  friend class TControl;
  void InsertChild(TControl* AChild);
  void RemoveChild(TControl* AChild);

  std::vector<TControl*> FControls;
  std::vector<TControl*> FTabList;  // every child in tab sequence; graphic ones are skipped when read
};

}  // namespace gui
