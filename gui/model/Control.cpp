/*
 * Holds the state and tree links of controls and turns code and user actions into events. The
 * plain property setters ignore an equal value, store a new one and then notify, so listeners see
 * the new state. A parent keeps its children in two lists, one for z-order and one for tab order.
 * The form is found by climbing the parent links and is told when a control leaves it, is hidden
 * or is disabled.
 */
#include "gui/model/Control.h"

#include <algorithm>

#include "gui/model/Form.h"

namespace gui {

namespace {

TComponent* FormOf(TWinControl* AParent) {
  return AParent ? static_cast<TComponent*>(AParent->Form()) : nullptr;
}

}  // namespace

TControl::TControl(TWinControl* AParent, std::string AName) : TComponent(FormOf(AParent), std::move(AName)) {
  if (AParent) AParent->InsertChild(this);
  FParent = AParent;
}

TControl::TControl(FormTag, std::string AName) : TComponent(nullptr, std::move(AName)), FIsForm(true) {}

TControl::~TControl() {
  // Form() climbs FParent, so the form is told while that link still stands. A form skips this for
  // itself: its TFormModel part is already destroyed at this point.
  if (TFormModel* form = Form(); form && form != static_cast<TControl*>(this)) form->ControlGone(this);
  if (FParent) FParent->RemoveChild(this);
}

void TControl::SetParent(TWinControl* AParent) {
  if (AParent == FParent) return;
  for (TWinControl* p = AParent; p; p = p->Parent())
    if (p == static_cast<TControl*>(this)) return;  // a control cannot go inside itself
  // Taken before FParent changes, as Form() would then give the new form. The owner is not
  // touched: the control stays in the Components list of the form it was created on.
  TFormModel* oldForm = Form();
  if (FParent) FParent->RemoveChild(this);
  FParent = AParent;
  if (FParent) FParent->InsertChild(this);
  if (oldForm && oldForm != Form()) oldForm->ControlGone(this);
  Changed(TChangeKind::Parent);
}

TFormModel* TControl::Form() const {
  const TControl* c = this;
  while (c && !c->FIsForm) c = c->FParent;
  return c ? static_cast<TFormModel*>(const_cast<TControl*>(c)) : nullptr;
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // Clamped before the comparison, so a width of -5 on a control already 0 wide counts as no
  // change.
  AWidth = std::max(AWidth, 0);
  AHeight = std::max(AHeight, 0);
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  Changed(TChangeKind::Bounds);
}

void TControl::SetVisible(bool AValue) {
  if (FVisible == AValue) return;
  FVisible = AValue;
  Changed(TChangeKind::Visible);
  VisibleChanged();
  if (!AValue)
    if (TFormModel* form = Form(); form && form != static_cast<TControl*>(this)) form->ControlHidden(this);
}

void TControl::SetEnabled(bool AValue) {
  if (FEnabled == AValue) return;
  FEnabled = AValue;
  Changed(TChangeKind::Enabled);
  if (!AValue)
    if (TFormModel* form = Form(); form && form != static_cast<TControl*>(this)) form->ControlHidden(this);
}

bool TControl::AcceptsUserInput() const {
  // A form's enabled flag is tested before the loop stops at it, so a disabled form blocks all its
  // controls. A control with no form above it is judged by the parents it has.
  for (const TControl* c = this; c; c = c->FParent) {
    if (!c->FEnabled) return false;
    if (c->FIsForm) break;
    if (!c->FVisible) return false;
  }
  return true;
}

void TControl::SetCaption(const std::string& AValue) {
  if (FCaption == AValue) return;
  FCaption = AValue;
  Changed(TChangeKind::Caption);
}

void TControl::SetHint(const std::string& AValue) {
  if (FHint == AValue) return;
  FHint = AValue;
  Changed(TChangeKind::Hint);
}

void TControl::SetShowHint(bool AValue) {
  if (FShowHint == AValue) return;
  FShowHint = AValue;
  Changed(TChangeKind::Hint);
}

void TControl::SetColor(std::optional<TColor> AValue) {
  // No colour and black (0) compare as different, so setting black explicitly is a change.
  if (FColor == AValue) return;
  FColor = AValue;
  Changed(TChangeKind::Appearance);
}

int TControl::TabOrder() const {
  if (!FParent || !IsWindowed()) return -1;
  int order = 0;
  for (TControl* c : FParent->FTabList) {
    if (c == this) return order;
    if (c->IsWindowed()) ++order;
  }
  return -1;
}

void TControl::SetTabOrder(int AValue) {
  if (!FParent || !IsWindowed() || AValue < 0) return;
  auto& list = FParent->FTabList;
  // Taking the control out first makes AValue count the other windowed children only. Moving C to
  // 1 in A, label, B, C leaves A, label, B; the loop stops at B with order 1, and the result is A,
  // label, C, B.
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  auto pos = list.begin();
  int order = 0;
  for (; pos != list.end(); ++pos) {
    if (!(*pos)->IsWindowed()) continue;
    if (order == AValue) break;
    ++order;
  }
  list.insert(pos, this);
  Changed(TChangeKind::TabOrder);
}

void TControl::BringToFront() {
  if (!FParent) return;
  auto& list = FParent->FControls;
  // Only FControls is reordered; the tab sequence is a separate list and stays as it was.
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  list.push_back(this);
  Changed(TChangeKind::ZOrder);
}

void TControl::SendToBack() {
  if (!FParent) return;
  auto& list = FParent->FControls;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  list.insert(list.begin(), this);
  Changed(TChangeKind::ZOrder);
}

bool TControl::CanFocus() const { return !FIsForm && IsWindowed() && AcceptsUserInput(); }

void TControl::SetFocus() {
  if (!CanFocus()) return;
  if (TFormModel* form = Form()) form->FocusControl(this);
}

bool TControl::Focused() const {
  TFormModel* form = Form();
  return form && form->ActiveControl() == this;
}

TPoint TControl::ClientToScreen(TPoint APoint) const {
  if (FView) return FView->ClientToScreen(APoint);
  // Without a view, the offsets up to and including the form are added: (5, 5) in a button at (10,
  // 20) on a panel at (100, 50) in a form at (300, 200) gives (415, 275).
  for (const TControl* c = this; c; c = c->FParent) {
    APoint.X += c->FLeft;
    APoint.Y += c->FTop;
  }
  return APoint;
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::UserClick() {
  // Goes through the virtual Click, so a class that overrides it gets its own action for user
  // clicks too.
  if (AcceptsUserInput()) Click();
}

void TControl::UserDblClick() {
  if (AcceptsUserInput() && OnDblClick) OnDblClick(this);
}

void TControl::UserMouseDown(TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  if (AcceptsUserInput() && OnMouseDown) OnMouseDown(this, AButton, AShift, AX, AY);
}

void TControl::UserMouseUp(TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  if (AcceptsUserInput() && OnMouseUp) OnMouseUp(this, AButton, AShift, AX, AY);
}

void TControl::UserMouseMove(TShiftState AShift, int AX, int AY) {
  if (AcceptsUserInput() && OnMouseMove) OnMouseMove(this, AShift, AX, AY);
}

void TControl::UserMouseEnter() {
  if (AcceptsUserInput() && OnMouseEnter) OnMouseEnter(this);
}

void TControl::UserMouseLeave() {
  // No input check: a control disabled while the mouse is over it can still undo what OnMouseEnter
  // did.
  if (OnMouseLeave) OnMouseLeave(this);
}

// ---- TWinControl ---------------------------------------------------------------------------------

TWinControl::~TWinControl() {
  // Children declared before their parent outlive it: they lose their parent.
  for (TControl* child : FControls) child->ForgetParent();
}

TControl* TWinControl::FindChildControl(const std::string& AName) const {
  for (TControl* child : FControls)
    if (child->Name() == AName) return child;
  return nullptr;
}

std::vector<TControl*> TWinControl::TabList() const {
  std::vector<TControl*> list;
  for (TControl* c : FTabList)
    if (c->IsWindowed()) list.push_back(c);
  return list;
}

TControl* TWinControl::ChildWithTabOrder(int AOrder) const {
  if (AOrder < 0) return nullptr;
  for (TControl* c : FTabList)
    if (c->IsWindowed() && AOrder-- == 0) return c;
  return nullptr;
}

void TWinControl::InsertChild(TControl* AChild) {
  // Called while AChild is being constructed: no virtual calls here (TabOrder filters graphic ones).
  FControls.push_back(AChild);
  FTabList.push_back(AChild);
}

void TWinControl::RemoveChild(TControl* AChild) {
  // FParent is left alone here: SetParent overwrites it next, and a control being destroyed no
  // longer needs it.
  FControls.erase(std::remove(FControls.begin(), FControls.end(), AChild), FControls.end());
  FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), AChild), FTabList.end());
}

}  // namespace gui
