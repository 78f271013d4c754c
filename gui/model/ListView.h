// The list view in report style: columns, rows with a caption and sub-items, one selected row.
//
// Column 0 shows a row's caption, column n + 1 its sub-item n. A column of width 0 is hidden; a
// column's MaxWidth (when not 0) caps what the user can widen it to.
//
// Selection: one row at most. Changing the selected row, by code (SetItemIndex, SetSelected) or by the
// user, raises OnSelectItem for the row that loses the selection (Selected false, while no row is
// selected) and then for the row that gets it (Selected true). Selecting the selected row raises
// nothing. Deleting rows and clearing the list raise nothing (a deleted selected row leaves no row
// selected).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/model/Control.h"
#include "gui/model/TextControls.h"
#include "platform/Exception.h"

namespace gui {

class TListView;

struct TListColumn {
  std::string Caption;
  int Width = 50;
  int MinWidth = 0;
  int MaxWidth = 0;  // 0: no limit
  TAlignment Alignment = taLeftJustify;
};

// One row of a list view; owned by the list (never keep a pointer past its deletion).
class TListItem {
public:
  TListView* Owner() const { return FOwner; }
  // Position in the list.
  int Index() const;

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& AValue);

  const std::vector<std::string>& SubItems() const { return FSubItems; }
  int SubItemCount() const { return static_cast<int>(FSubItems.size()); }
  // Sub-item AIndex. An index out of range raises Exception "List index out of bounds (n)".
  const std::string& SubItem(int AIndex) const;
  // Replaces sub-item AIndex; an index out of range raises the same Exception.
  void SetSubItem(int AIndex, const std::string& AValue);
  void AddSubItem(const std::string& AValue);
  void ClearSubItems();

  // Copies caption, sub-items, picture index and data (not the selection).
  void Assign(const TListItem& ASource);

  bool Selected() const;
  // Selects this row (the previous one loses the selection) or deselects it.
  void SetSelected(bool AValue);

  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int AValue);
  std::intptr_t Data = 0;

  // Top of the row in the list's client area (pixels), from the list's row metrics.
  int Top() const;

private:
  friend class TListView;
  explicit TListItem(TListView* AOwner) : FOwner(AOwner) {}
  void Notify(int AColumn);

  TListView* FOwner;
  std::string FCaption;
  std::vector<std::string> FSubItems;
  int FImageIndex = -1;
};

using TLVSelectItemEvent = std::function<void(TObject* Sender, TListItem* Item, bool Selected)>;

// A list view is a windowed control that can hold other controls (an edit box placed over a cell).
class TListView : public TWinControl {
public:
  TListView(TWinControl* AParent, std::string AName) : TWinControl(AParent, std::move(AName)) {}
  ~TListView() override;
  TControlKind Kind() const override { return TControlKind::ListView; }

  // Columns.
  int AddColumn(const std::string& ACaption, int AWidth, int AMaxWidth = 0);
  int ColumnCount() const { return static_cast<int>(FColumns.size()); }
  const std::vector<TListColumn>& Columns() const { return FColumns; }
  const TListColumn& Column(int AIndex) const;
  void SetColumnCaption(int AIndex, const std::string& ACaption);
  // Width, limited to MinWidth and MaxWidth (where those are not 0).
  void SetColumnWidth(int AIndex, int AWidth);
  void SetColumnLimits(int AIndex, int AMinWidth, int AMaxWidth);
  // The user resized a column (same limits).
  void UserSetColumnWidth(int AIndex, int AWidth) { SetColumnWidth(AIndex, AWidth); }

  // Rows.
  int Count() const { return static_cast<int>(FItems.size()); }
  // Row AIndex; out of range raises Exception "List index out of bounds (n)".
  TListItem& Item(int AIndex) const;
  TListItem& Add();
  TListItem& Insert(int AIndex);
  void Delete(int AIndex);
  void Clear();
  int IndexOf(const TListItem* AItem) const;

  // While updating, the view is not told of row changes; EndUpdate tells it once (events still run).
  void BeginUpdate();
  void EndUpdate();
  bool Updating() const { return FUpdateCount > 0; }

  // Selection.
  int ItemIndex() const { return FSelected ? IndexOf(FSelected) : -1; }
  // -1 deselects; an index out of range is ignored.
  void SetItemIndex(int AValue);
  TListItem* Selected() const { return FSelected; }
  void SetSelected(TListItem* AItem);
  // The user clicks row AIndex, or outside every row (-1: the selection goes).
  void UserSelect(int AIndex);

  // Look.
  bool GridLines = true;
  bool RowSelect = true;
  bool ReadOnly = true;
  bool HideSelection = false;
  bool ShowColumnHeaders = true;
  int RowHeight = 18;
  int HeaderHeight = 20;
  // First visible row (the binding keeps it current while the user scrolls).
  int TopIndex() const { return FTopIndex; }
  void SetTopIndex(int AValue) { FTopIndex = AValue < 0 ? 0 : AValue; }

  TLVSelectItemEvent OnSelectItem;

private:
  friend class TListItem;
  void ItemChanged(const TListItem& AItem, int AColumn);
  void Select(TListItem* ATarget);

  std::vector<TListColumn> FColumns;
  std::vector<std::unique_ptr<TListItem>> FItems;
  TListItem* FSelected = nullptr;
  int FUpdateCount = 0;
  bool FChangedWhileUpdating = false;
  int FTopIndex = 0;
};

}  // namespace gui
