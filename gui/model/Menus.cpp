/*
 * Keeps menus as trees of items linked by plain pointers, and a separate flat picture menu with a
 * current index. An item joins its parent's list when constructed and leaves it when destroyed, so
 * there is no separate attach step. Setters store the new value before calling Changed, so a
 * listener that reads it back sees the new state. User clicks and picks are checked first and then
 * go through the same code as calls from the program.
 */
#include "gui/model/Menus.h"

#include <algorithm>

namespace gui {

namespace {

TComponent* MenuOwnerOf(TMenuItem* AParent) {
  TMenu* menu = AParent ? AParent->Menu() : nullptr;
  return menu ? menu->Owner() : nullptr;
}

}  // namespace

// ---- TMenuItem -----------------------------------------------------------------------------------

TMenuItem::TMenuItem(TMenuItem* AParent, std::string AName, std::string ACaption)
    : TComponent(MenuOwnerOf(AParent), std::move(AName)), FParent(AParent), FCaption(std::move(ACaption)) {
  if (FParent) {
    FParent->FItems.push_back(this);
    FParent->Notify(TChangeKind::Items);
  }
}

TMenuItem::TMenuItem(RootTag, TMenu* AMenu) : TComponent(nullptr, std::string()), FMenu(AMenu) {}

TMenuItem::~TMenuItem() {
  // Children are not deleted here; each becomes the top of its own tree, without a menu, and its
  // later destructor does not reach back into this item.
  for (TMenuItem* child : FItems) child->FParent = nullptr;
  if (FParent) {
    auto& list = FParent->FItems;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    FParent->Notify(TChangeKind::Items);
  }
}

TMenu* TMenuItem::Menu() const {
  const TMenuItem* item = this;
  while (item->FParent) item = item->FParent;
  return item->FMenu;
}

TMenuItem* TMenuItem::Item(int AIndex) const {
  return AIndex >= 0 && AIndex < Count() ? FItems[static_cast<std::size_t>(AIndex)] : nullptr;
}

int TMenuItem::MenuIndex() const {
  if (!FParent) return -1;
  const auto& list = FParent->FItems;
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TMenuItem::SetCaption(const std::string& AValue) {
  if (FCaption == AValue) return;
  FCaption = AValue;
  Changed(TChangeKind::Caption);
}

void TMenuItem::SetEnabled(bool AValue) {
  if (FEnabled == AValue) return;
  FEnabled = AValue;
  Changed(TChangeKind::Enabled);
}

void TMenuItem::SetVisible(bool AValue) {
  if (FVisible == AValue) return;
  FVisible = AValue;
  Changed(TChangeKind::Visible);
}

void TMenuItem::SetChecked(bool AValue) {
  // Siblings are cleared before the early return below, so checking an item that is already
  // checked still clears others that joined its group later. With A checked and B in the same
  // group, checking B reports Checked from A first, then from B.
  if (AValue && FRadioItem && FParent)
    for (TMenuItem* sibling : FParent->FItems)
      if (sibling != this && sibling->FRadioItem && sibling->FGroupIndex == FGroupIndex && sibling->FChecked) {
        sibling->FChecked = false;
        sibling->Changed(TChangeKind::Checked);
      }
  if (FChecked == AValue) return;
  FChecked = AValue;
  Changed(TChangeKind::Checked);
}

void TMenuItem::SetRadioItem(bool AValue) {
  if (FRadioItem == AValue) return;
  FRadioItem = AValue;
  Changed(TChangeKind::Checked);
}

void TMenuItem::SetShortCut(const std::string& AValue) {
  if (FShortCut == AValue) return;
  FShortCut = AValue;
  Changed(TChangeKind::Appearance);
}

void TMenuItem::SetImageIndex(int AValue) {
  if (FImageIndex == AValue) return;
  FImageIndex = AValue;
  Changed(TChangeKind::Picture);
}

void TMenuItem::Click() {
  if (!FEnabled) return;
  if (AutoCheck) SetChecked(!FChecked);
  if (OnClick) OnClick(this);
}

void TMenuItem::UserClick() {
  if (IsLine()) return;
  // The loop ends before the root, whose own flags therefore do not count.
  for (const TMenuItem* item = this; item && item->FParent; item = item->FParent)
    if (!item->FEnabled || !item->FVisible) return;
  Click();
}

// ---- TMenu, TPopupMenu ---------------------------------------------------------------------------

TMenu::TMenu(TComponent* AOwner, std::string AName)
    : TComponent(AOwner, std::move(AName)), FRoot(TMenuItem::RootTag{}, this) {}

// FRoot is destroyed after this body, so the pointer is cleared first and Menu() gives nullptr
// while the tree comes apart.
TMenu::~TMenu() { FRoot.FMenu = nullptr; }

void TPopupMenu::Popup(int AX, int AY) {
  // The handler runs first so that it can still change the items before listeners are told of the
  // popup.
  if (OnPopup) OnPopup(this);
  ++FPopupCount;
  FPopupPoint = TPoint{AX, AY};
  Changed(TChangeKind::Popup);
}

// ---- TImagesMenu ---------------------------------------------------------------------------------

void TImagesMenu::AddItem(TImagesMenuItem AItem) {
  FItems.push_back(std::move(AItem));
  Changed(TChangeKind::Items);
}

void TImagesMenu::ClearItems() {
  FItems.clear();
  FItemIndex = -1;
  Changed(TChangeKind::Items);
}

void TImagesMenu::SetItemIndex(int AValue) {
  if (AValue < -1 || AValue >= Count() || AValue == FItemIndex) return;
  FItemIndex = AValue;
  Changed(TChangeKind::ItemIndex);
}

const TImagesMenuItem* TImagesMenu::SelectedItem() const {
  return FItemIndex >= 0 && FItemIndex < Count() ? &FItems[static_cast<std::size_t>(FItemIndex)] : nullptr;
}

void TImagesMenu::Popup(int AX, int AY, std::optional<int> AOpenerTop) {
  FOpen = true;
  FIndexAtOpen = FItemIndex;
  FPopupPoint = TPoint{AX, AY};
  FPopupOpenerTop = AOpenerTop.value_or(AY);
  Changed(TChangeKind::Popup);
}

void TImagesMenu::UserPick(int AIndex) {
  if (AIndex < 0 || AIndex >= Count()) return;
  // Compares with the index at opening, not the present one: opened at 1 and set to 2 by code
  // while open, a pick of 2 still runs OnChange, and a pick of 1 does not.
  int before = FOpen ? FIndexAtOpen : FItemIndex;
  if (FOpen) {
    FOpen = false;
    Changed(TChangeKind::PopupClosed);
  }
  SetItemIndex(AIndex);
  if (AIndex != before && OnChange) OnChange(this);
}

void TImagesMenu::UserCancel() {
  if (!FOpen) return;
  FOpen = false;
  Changed(TChangeKind::PopupClosed);
}

}  // namespace gui
