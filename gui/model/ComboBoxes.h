// Combo boxes: the skinned pick-from-list combo and the office combo with picture items.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/model/Control.h"
#include "gui/model/Pictures.h"

namespace gui {

// A skinned combo box in pick-from-list style. It shows a text (the shown text) beside its item list:
//  - writing ItemIndex (code) or picking an item (user) makes that item's text the shown text; OnChange
//    runs whenever the shown text changes, and only then (an item that reads the same as the shown
//    text raises nothing, whatever its index);
//  - writing -1 deselects and empties the shown text (OnChange when it was not empty);
//  - an index past the list is ignored;
//  - clearing or filling the list raises nothing, and clearing keeps the shown text (with ItemIndex -1).
class TComboBox : public TControl {
public:
  TComboBox(TWinControl* AParent, std::string AName) : TControl(AParent, std::move(AName)) {}
  TControlKind Kind() const override { return TControlKind::ComboBox; }

  const std::vector<std::string>& Items() const { return FItems; }
  int ItemCount() const { return static_cast<int>(FItems.size()); }
  // The item text, or an empty text for an index out of range.
  std::string Item(int AIndex) const;
  int IndexOf(const std::string& AText) const;
  void AddItem(const std::string& AText);
  void ClearItems();

  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int AValue);
  // Setting the text selects the first item that reads so (as writing its index); a text that no item
  // has is ignored.
  void SetCaption(const std::string& AValue) override;

  int DropDownCount = 8;

  // The user picks item AIndex from the list (or with the keys or wheel): same rule as SetItemIndex.
  void UserSelect(int AIndex);

  TNotifyEvent OnChange;

private:
  void Select(int AIndex);

  std::vector<std::string> FItems;
  int FItemIndex = -1;
};

// One item of an office combo.
struct TOfficeItem {
  std::string Title;    // heading line of the item in the drop-down list
  std::string Caption;  // the item's text (the combo shows it when selected)
  int ImageIndex = -1;
  bool Enabled = true;
  bool Header = false;  // a heading that cannot be selected by the user
  std::intptr_t Data = 0;
  bool operator==(const TOfficeItem&) const = default;
};

// An office-style combo box whose items carry a title, a caption and a picture.
//  - every write of ItemIndex (code) and every pick (user), also of the current item, runs OnClick and
//    then OnChange; a write from code stores the value as it is, also outside -1..Count-1 (no item is
//    selected then, and the shown text is empty);
//  - clearing, adding and changing items raise nothing; clearing leaves ItemIndex as it was (-1 only
//    before the first write), so it may name no item until the next write;
//  - the user cannot pick a heading or a disabled item; closing the list without a pick raises nothing.
class TOfficeComboBox : public TControl {
public:
  TOfficeComboBox(TWinControl* AParent, std::string AName) : TControl(AParent, std::move(AName)) {}
  TControlKind Kind() const override { return TControlKind::OfficeComboBox; }

  const std::vector<TOfficeItem>& Items() const { return FItems; }
  int ItemCount() const { return static_cast<int>(FItems.size()); }
  // Appends an item; returns its index.
  int AddItem(TOfficeItem AItem);
  // Replaces item AIndex (ignored out of range).
  void SetItem(int AIndex, TOfficeItem AItem);
  void ClearItems();

  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int AValue);
  // The selected item, or nullptr.
  const TOfficeItem* SelectedItem() const;
  // The selected item's caption (empty when none is selected).
  std::string ShownText() const;

  TImageList* Images() const { return FImages; }
  void SetImages(TImageList* AValue);
  bool ShowItemTitle = true;
  bool ShowItemImage = true;
  bool ShowItemText = true;
  bool ListBoxShowItemTitles = true;
  bool ListBoxShowLines = false;  // a separator line under each item of the drop-down list
  int ListBoxWidth = 0;           // width of the drop-down list; 0: as wide as the combo
  // The part of the skin the drop-down list is drawn with: "listbox" (a plain list) or "resizetoolpanel"
  // (a tool panel); empty: the skin's list.
  std::string ListBoxSkinName;
  int ListItemHeight = 60;
  int ListHeaderHeight = 20;
  int DropDownCount = 3;

  void UserSelect(int AIndex);

  // OnClick (of TControl) runs first, then OnChange.
  TNotifyEvent OnChange;

private:
  std::vector<TOfficeItem> FItems;
  int FItemIndex = -1;
  TImageList* FImages = nullptr;
};

}  // namespace gui
