/*
 * Keeps the columns, rows and single selection of a report list and tells the view what changed.
 * Rows are owned by the list and point back to it, so an edit to a row travels through Notify to
 * ItemChanged and on to Changed. Between BeginUpdate and EndUpdate, row changes only set a flag,
 * and the outermost EndUpdate turns them into one Items notification. Selection requests from
 * code, a row or the user all end in Select, which reports at once even during an update.
 */
#include "gui/model/ListView.h"

#include <algorithm>

#include "platform/Exception.h"

namespace gui {

namespace {

[[noreturn]] void OutOfBounds(int AIndex) {
  throw Exception("List index out of bounds (" + std::to_string(AIndex) + ")");
}

}  // namespace

// ---- TListItem -----------------------------------------------------------------------------------

int TListItem::Index() const { return FOwner ? FOwner->IndexOf(this) : -1; }

void TListItem::Notify(int AColumn) {
  if (FOwner) FOwner->ItemChanged(*this, AColumn);
}

void TListItem::SetCaption(const std::string& AValue) {
  if (FCaption == AValue) return;
  FCaption = AValue;
  Notify(-1);
}

const std::string& TListItem::SubItem(int AIndex) const {
  if (AIndex < 0 || AIndex >= SubItemCount()) OutOfBounds(AIndex);
  return FSubItems[static_cast<std::size_t>(AIndex)];
}

void TListItem::SetSubItem(int AIndex, const std::string& AValue) {
  if (AIndex < 0 || AIndex >= SubItemCount()) OutOfBounds(AIndex);
  std::string& slot = FSubItems[static_cast<std::size_t>(AIndex)];
  if (slot == AValue) return;
  slot = AValue;
  Notify(AIndex);
}

// The new sub-item's own index is passed as the changed column: adding a third one reports 2.
void TListItem::AddSubItem(const std::string& AValue) {
  FSubItems.push_back(AValue);
  Notify(SubItemCount() - 1);
}

void TListItem::ClearSubItems() {
  if (FSubItems.empty()) return;
  FSubItems.clear();
  Notify(-2);
}

// Raises one whole-row notification rather than one per field, and does so even when the contents
// were equal. The row keeps its owner, position and selection state.
void TListItem::Assign(const TListItem& ASource) {
  if (&ASource == this) return;
  FCaption = ASource.FCaption;
  FSubItems = ASource.FSubItems;
  FImageIndex = ASource.FImageIndex;
  Data = ASource.Data;
  Notify(-2);
}

bool TListItem::Selected() const { return FOwner && FOwner->FSelected == this; }

void TListItem::SetSelected(bool AValue) {
  if (!FOwner) return;
  if (AValue)
    FOwner->Select(this);
  else if (Selected())
    FOwner->Select(nullptr);
}

void TListItem::SetImageIndex(int AValue) {
  if (FImageIndex == AValue) return;
  FImageIndex = AValue;
  // The picture index has no column code of its own, so it is reported as a caption change.
  Notify(-1);
}

int TListItem::Top() const {
  if (!FOwner) return 0;
  int header = FOwner->ShowColumnHeaders ? FOwner->HeaderHeight : 0;
  // With a 20-pixel header, 18-pixel rows and TopIndex 2, row 5 starts at 20 + 3 * 18 = 74. Rows
  // scrolled off above the first visible one give smaller values, which can be negative.
  return header + (Index() - FOwner->TopIndex()) * FOwner->RowHeight;
}

// ---- TListView -----------------------------------------------------------------------------------

TListView::~TListView() {
  for (auto& item : FItems) item->FOwner = nullptr;
}

int TListView::AddColumn(const std::string& ACaption, int AWidth, int AMaxWidth) {
  TListColumn column;
  column.Caption = ACaption;
  column.MaxWidth = AMaxWidth;
  // The cap applies only when positive: width 120 with a cap of 80 gives 80. A negative width then
  // becomes 0, which hides the column.
  column.Width = AMaxWidth > 0 ? std::min(AWidth, AMaxWidth) : AWidth;
  column.Width = std::max(column.Width, 0);
  FColumns.push_back(column);
  Changed(TChangeKind::Appearance);
  return ColumnCount() - 1;
}

const TListColumn& TListView::Column(int AIndex) const {
  if (AIndex < 0 || AIndex >= ColumnCount()) OutOfBounds(AIndex);
  return FColumns[static_cast<std::size_t>(AIndex)];
}

void TListView::SetColumnCaption(int AIndex, const std::string& ACaption) {
  if (AIndex < 0 || AIndex >= ColumnCount()) OutOfBounds(AIndex);
  FColumns[static_cast<std::size_t>(AIndex)].Caption = ACaption;
  Changed(TChangeKind::Appearance);
}

void TListView::SetColumnWidth(int AIndex, int AWidth) {
  if (AIndex < 0 || AIndex >= ColumnCount()) OutOfBounds(AIndex);
  TListColumn& column = FColumns[static_cast<std::size_t>(AIndex)];
  if (column.MaxWidth > 0) AWidth = std::min(AWidth, column.MaxWidth);
  // Applied after the maximum, so the minimum wins if the two conflict: limits 60 and 40 turn a
  // width of 50 into 40 and then 60.
  if (column.MinWidth > 0) AWidth = std::max(AWidth, column.MinWidth);
  AWidth = std::max(AWidth, 0);
  if (AWidth == column.Width) return;
  column.Width = AWidth;
  Changed(TChangeKind::Appearance, -1, AIndex);
}

void TListView::SetColumnLimits(int AIndex, int AMinWidth, int AMaxWidth) {
  if (AIndex < 0 || AIndex >= ColumnCount()) OutOfBounds(AIndex);
  TListColumn& column = FColumns[static_cast<std::size_t>(AIndex)];
  column.MinWidth = std::max(AMinWidth, 0);
  column.MaxWidth = std::max(AMaxWidth, 0);
  // Brings the current width inside the new limits. This call stays quiet when the width already
  // fits, so the limits are announced separately below.
  SetColumnWidth(AIndex, column.Width);
  Changed(TChangeKind::Appearance, -1, AIndex);
}

TListItem& TListView::Item(int AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) OutOfBounds(AIndex);
  return *FItems[static_cast<std::size_t>(AIndex)];
}

TListItem& TListView::Add() { return Insert(Count()); }

TListItem& TListView::Insert(int AIndex) {
  // An index equal to Count is allowed here, unlike in Item and Delete, because it appends; Add
  // relies on that.
  if (AIndex < 0 || AIndex > Count()) OutOfBounds(AIndex);
  // Each row has its own allocation, so references to rows stay valid when the vector grows or
  // shifts.
  auto it = FItems.insert(FItems.begin() + AIndex, std::unique_ptr<TListItem>(new TListItem(this)));
  if (Updating())
    FChangedWhileUpdating = true;
  else
    Changed(TChangeKind::ItemInserted, AIndex);
  return **it;
}

void TListView::Delete(int AIndex) {
  if (AIndex < 0 || AIndex >= Count()) OutOfBounds(AIndex);
  // Must come before the erase, which frees the row and would leave FSelected dangling.
  // OnSelectItem is not raised for a deleted row.
  if (FSelected == FItems[static_cast<std::size_t>(AIndex)].get()) FSelected = nullptr;
  FItems.erase(FItems.begin() + AIndex);
  if (Updating())
    FChangedWhileUpdating = true;
  else
    Changed(TChangeKind::ItemDeleted, AIndex);
}

void TListView::Clear() {
  FSelected = nullptr;
  FItems.clear();
  FTopIndex = 0;
  if (Updating())
    FChangedWhileUpdating = true;
  else
    Changed(TChangeKind::Items);
}

// A linear search that compares addresses and never reads through AItem, so Select can use it to
// ask whether a row still exists.
int TListView::IndexOf(const TListItem* AItem) const {
  for (std::size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == AItem) return static_cast<int>(i);
  return -1;
}

void TListView::BeginUpdate() { ++FUpdateCount; }

void TListView::EndUpdate() {
  // A surplus call is ignored, so the count cannot go negative. With two nested BeginUpdate calls,
  // the first EndUpdate lowers the count to 1 and reports nothing; the second reaches 0 and
  // notifies if a row changed.
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0 && FChangedWhileUpdating) {
    FChangedWhileUpdating = false;
    Changed(TChangeKind::Items);
  }
}

void TListView::ItemChanged(const TListItem& AItem, int AColumn) {
  if (Updating()) {
    FChangedWhileUpdating = true;
    return;
  }
  // Column: -1 caption, n sub-item n, -2 the whole row.
  Changed(TChangeKind::ItemChanged, IndexOf(&AItem), AColumn);
}

void TListView::SetItemIndex(int AValue) {
  if (AValue == -1) {
    Select(nullptr);
    return;
  }
  if (AValue < 0 || AValue >= Count()) return;
  Select(FItems[static_cast<std::size_t>(AValue)].get());
}

void TListView::SetSelected(TListItem* AItem) {
  if (AItem && IndexOf(AItem) < 0) return;
  Select(AItem);
}

void TListView::UserSelect(int AIndex) {
  if (!AcceptsUserInput()) return;
  if (AIndex < 0 || AIndex >= Count())
    Select(nullptr);
  else
    Select(FItems[static_cast<std::size_t>(AIndex)].get());
}

// Works in two steps. Moving from row 2 to row 5 clears the selection and raises OnSelectItem for
// row 2 with false, then selects row 5 and raises it with true. A null target stops after the
// first step.
void TListView::Select(TListItem* ATarget) {
  if (ATarget == FSelected) return;
  if (TListItem* old = FSelected) {
    // Cleared before the handler runs, so the handler sees no selected row and can make a nested
    // selection, which the check below then detects.
    FSelected = nullptr;
    Changed(TChangeKind::ItemIndex);
    if (OnSelectItem) OnSelectItem(this, old, false);
  }
  // The handler may have deleted the target or selected another row meanwhile.
  if (!ATarget || IndexOf(ATarget) < 0 || FSelected) return;
  FSelected = ATarget;
  Changed(TChangeKind::ItemIndex);
  if (OnSelectItem) OnSelectItem(this, ATarget, true);
}

}  // namespace gui
