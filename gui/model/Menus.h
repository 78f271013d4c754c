// Menus: the main menu and its bar, pop-up menus and the picture menu.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "gui/model/Control.h"
#include "gui/model/Pictures.h"

namespace gui {

class TMenu;

// One menu item; a caption of "-" makes it a separator. Items form a tree under their menu's root.
// Changes of an item are told to the item's own listeners; adding or removing a child is told to the
// parent's listeners as an Items change.
class TMenuItem : public TComponent {
public:
  // A child of AParent (appended at its end), owned by the menu's owner.
  TMenuItem(TMenuItem* AParent, std::string AName, std::string ACaption = {});
  ~TMenuItem() override;

  TMenuItem* Parent() const { return FParent; }
  // The menu of this item's tree (nullptr when the tree has lost its menu).
  TMenu* Menu() const;
  const std::vector<TMenuItem*>& Items() const { return FItems; }
  int Count() const { return static_cast<int>(FItems.size()); }
  TMenuItem* Item(int AIndex) const;
  int MenuIndex() const;

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& AValue);
  bool IsLine() const { return FCaption == "-"; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool AValue);
  bool Visible() const { return FVisible; }
  void SetVisible(bool AValue);
  // Checking a radio item unchecks the radio items of the same GroupIndex among its siblings.
  bool Checked() const { return FChecked; }
  void SetChecked(bool AValue);
  bool RadioItem() const { return FRadioItem; }
  void SetRadioItem(bool AValue);
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int AValue) { FGroupIndex = AValue; }
  // A click toggles Checked before OnClick runs.
  bool AutoCheck = false;
  // Key text such as "F1" or "Ctrl+O"; empty for none.
  const std::string& ShortCut() const { return FShortCut; }
  void SetShortCut(const std::string& AValue);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int AValue);
  std::string Hint;

  TNotifyEvent OnClick;

  // A click by code: runs OnClick when the item is enabled (as the VCL does for menu items).
  void Click();
  // The user picks the item: ignored unless it and its parents are visible and enabled.
  void UserClick();

private:
  friend class TMenu;
  struct RootTag {};
  TMenuItem(RootTag, TMenu* AMenu);
  void Notify(TChangeKind AKind) { Changed(AKind); }

  TMenuItem* FParent = nullptr;
  TMenu* FMenu = nullptr;  // root only
  std::vector<TMenuItem*> FItems;
  std::string FCaption;
  bool FEnabled = true;
  bool FVisible = true;
  bool FChecked = false;
  bool FRadioItem = false;
  int FGroupIndex = 0;
  std::string FShortCut;
  int FImageIndex = -1;
};

// A menu: a root item whose children are the top-level items.
class TMenu : public TComponent {
public:
  TMenu(TComponent* AOwner, std::string AName);
  ~TMenu() override;

  TMenuItem& Items() { return FRoot; }
  const TMenuItem& Items() const { return FRoot; }

  TImageList* Images() const { return FImages; }
  void SetImages(TImageList* AValue) { FImages = AValue; }

private:
  friend class TMenuItem;
  TMenuItem FRoot;
  TImageList* FImages = nullptr;
};

class TMainMenu : public TMenu {
public:
  using TMenu::TMenu;
};

// A pop-up menu. Popup asks the view to show it at a screen position; headless, it only counts.
class TPopupMenu : public TMenu {
public:
  using TMenu::TMenu;

  void Popup(int AX, int AY);
  int PopupCount() const { return FPopupCount; }
  TPoint PopupPoint() const { return FPopupPoint; }

  TNotifyEvent OnPopup;  // runs before the menu shows

private:
  int FPopupCount = 0;
  TPoint FPopupPoint;
};

// The bar that shows a main menu inside a form.
class TMainMenuBar : public TControl {
public:
  TMainMenuBar(TWinControl* AParent, std::string AName) : TControl(AParent, std::move(AName)) {}
  TControlKind Kind() const override { return TControlKind::MainMenuBar; }

  TMainMenu* MainMenu() const { return FMenu; }
  void SetMainMenu(TMainMenu* AMenu) {
    FMenu = AMenu;
    Changed(TChangeKind::Items);
  }

private:
  TMainMenu* FMenu = nullptr;
};

// One item of a picture menu.
struct TImagesMenuItem {
  std::string Caption;
  int ImageIndex = -1;
  std::string Hint;
  bool operator==(const TImagesMenuItem&) const = default;
};

// A menu of picture items laid out in columns, with a current item. Writing ItemIndex from code raises
// nothing; the user opens the menu and picks an item: OnChange runs only when the picked item is not
// the one that was current when the menu opened.
class TImagesMenu : public TComponent {
public:
  using TComponent::TComponent;

  const std::vector<TImagesMenuItem>& Items() const { return FItems; }
  int Count() const { return static_cast<int>(FItems.size()); }
  void AddItem(TImagesMenuItem AItem);
  void ClearItems();

  // -1 or 0..Count-1; other values are ignored.
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int AValue);
  // The current item, or nullptr.
  const TImagesMenuItem* SelectedItem() const;

  TImageList* Images() const { return FImages; }
  void SetImages(TImageList* AValue) { FImages = AValue; }
  int ColumnsCount = 3;
  bool ShowHints = true;

  // Opens the menu at a screen position (the view shows it). AOpenerTop: the screen y of the top of
  // the control that opens it, where the view may open it upwards when there is no room below (AY when
  // not given).
  void Popup(int AX, int AY, std::optional<int> AOpenerTop = std::nullopt);
  bool IsOpen() const { return FOpen; }
  TPoint PopupPoint() const { return FPopupPoint; }
  int PopupOpenerTop() const { return FPopupOpenerTop; }
  // The user picks item AIndex (the menu closes). Also accepted while the menu is not open: the item
  // current at that moment counts as the one it opened with.
  void UserPick(int AIndex);
  // The user closes the menu without a pick.
  void UserCancel();

  TNotifyEvent OnChange;

private:
  std::vector<TImagesMenuItem> FItems;
  int FItemIndex = -1;
  TImageList* FImages = nullptr;
  bool FOpen = false;
  int FIndexAtOpen = -1;
  TPoint FPopupPoint;
  int FPopupOpenerTop = 0;
};

}  // namespace gui
