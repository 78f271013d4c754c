/*
 * Keeps the items and the selection of two combo boxes with opposite habits. TComboBox sends code,
 * text and user picks through Select, which drops bad indexes and raises OnChange only for a
 * different text. TOfficeComboBox stores whatever index it is given and raises its events each
 * time; the range is checked when the item is looked up or picked by the user.
 */
#include "gui/model/ComboBoxes.h"

namespace gui {

// ---- TComboBox -----------------------------------------------------------------------------------

std::string TComboBox::Item(int AIndex) const {
  return AIndex >= 0 && AIndex < ItemCount() ? FItems[static_cast<std::size_t>(AIndex)] : std::string();
}

int TComboBox::IndexOf(const std::string& AText) const {
  // Compares exactly, including case; of equal items the first is found.
  for (int i = 0; i < ItemCount(); ++i)
    if (FItems[static_cast<std::size_t>(i)] == AText) return i;
  return -1;
}

void TComboBox::AddItem(const std::string& AText) {
  FItems.push_back(AText);
  Changed(TChangeKind::ItemInserted, ItemCount() - 1);
}

void TComboBox::ClearItems() {
  FItems.clear();
  FItemIndex = -1;
  Changed(TChangeKind::Items);
}

void TComboBox::Select(int AIndex) {
  if (AIndex < -1 || AIndex >= ItemCount()) return;
  // A copy, because the listeners called below could change the list.
  std::string text = AIndex >= 0 ? FItems[static_cast<std::size_t>(AIndex)] : std::string();
  bool indexChanged = AIndex != FItemIndex;
  FItemIndex = AIndex;
  // Announced even if the text stays the same: going from item 0 to item 2 when both read "A"
  // sends this but no OnChange.
  if (indexChanged) Changed(TChangeKind::ItemIndex);
  if (text == Caption()) return;
  // The base version on purpose: this class's own SetCaption would look the text up and call
  // Select again without end, and would ignore the empty text of a deselection.
  TControl::SetCaption(text);
  if (OnChange) OnChange(this);
}

void TComboBox::SetItemIndex(int AValue) { Select(AValue); }

void TComboBox::SetCaption(const std::string& AValue) {
  int index = IndexOf(AValue);
  if (index >= 0) Select(index);
}

void TComboBox::UserSelect(int AIndex) {
  // A user cannot deselect, so -1 stops here; Select checks the upper end.
  if (AcceptsUserInput() && AIndex >= 0) Select(AIndex);
}

// ---- TOfficeComboBox -----------------------------------------------------------------------------

int TOfficeComboBox::AddItem(TOfficeItem AItem) {
  FItems.push_back(std::move(AItem));
  Changed(TChangeKind::ItemInserted, ItemCount() - 1);
  // The same index that was just announced, provided that listeners leave the list alone.
  return ItemCount() - 1;
}

void TOfficeComboBox::SetItem(int AIndex, TOfficeItem AItem) {
  if (AIndex < 0 || AIndex >= ItemCount()) return;
  FItems[static_cast<std::size_t>(AIndex)] = std::move(AItem);
  Changed(TChangeKind::ItemChanged, AIndex);
}

void TOfficeComboBox::ClearItems() {
  FItems.clear();
  Changed(TChangeKind::Items);
}

void TOfficeComboBox::SetItemIndex(int AValue) {
  FItemIndex = AValue;
  Changed(TChangeKind::ItemIndex);
  Click();
  if (OnChange) OnChange(this);
}

const TOfficeItem* TOfficeComboBox::SelectedItem() const {
  // The range test is needed because the stored index may lie outside the list. The pointer leads
  // into the list and holds only until items are added or cleared.
  return FItemIndex >= 0 && FItemIndex < ItemCount() ? &FItems[static_cast<std::size_t>(FItemIndex)] : nullptr;
}

std::string TOfficeComboBox::ShownText() const {
  const TOfficeItem* item = SelectedItem();
  return item ? item->Caption : std::string();
}

void TOfficeComboBox::SetImages(TImageList* AValue) {
  FImages = AValue;
  Changed(TChangeKind::Items);
}

void TOfficeComboBox::UserSelect(int AIndex) {
  if (!AcceptsUserInput() || AIndex < 0 || AIndex >= ItemCount()) return;
  const TOfficeItem& item = FItems[static_cast<std::size_t>(AIndex)];
  // Only user picks are held to this; code may select a heading or a disabled item.
  if (item.Header || !item.Enabled) return;
  SetItemIndex(AIndex);
}

}  // namespace gui
