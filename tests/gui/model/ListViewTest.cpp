/*
 * Drives a list view from test code and checks its rows, selection, columns and row positions.
 * Each test builds its own TListForm and acts on the list through calls such as SetItemIndex and
 * Delete or through the User calls. The form records the outcome: Log gets a line per selection
 * event, Changes gets what the list reports to its listener. Some tests clear a log after the
 * set-up, because selecting a row there already writes to it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/model/Form.h"
#include "gui/model/ListView.h"

namespace {

using namespace gui;

class TListForm : public TFormModel {
public:
  TListForm() : TFormModel("ListForm") {
    list.AddColumn("输入文件", 80);
    list.AddColumn("视频时间", 70);
    list.AddColumn("", 0, 1);  // hidden
    list.OnSelectItem = [this](TObject*, TListItem* AItem, bool ASelected) {
      // The index is read while the handler runs, so a deselect line shows -1: the old selection
      // is already dropped and the new one not yet made.
      Log.push_back((ASelected ? "select:" : "deselect:") + AItem->Caption() +
                    " index=" + std::to_string(list.ItemIndex()));
    };
    list.AddListener([this](TComponent&, const TChange& AChange) { Changes.push_back(AChange); });
  }

  // The first test keeps the returned reference while it adds another row, so rows must not move
  // in memory when the list grows.
  TListItem& AddRow(const std::string& ACaption, std::vector<std::string> ASubItems) {
    TListItem& item = list.Add();
    item.SetCaption(ACaption);
    for (const std::string& sub : ASubItems) item.AddSubItem(sub);
    return item;
  }

  // The logs are declared first: the list's listener hears Destroyed when the list goes.
  std::vector<std::string> Log;
  std::vector<TChange> Changes;
  TListView list{this, "lvFiles"};
};

TEST(ListViewTest, RowsHoldCaptionAndSubItems) {
  TListForm form;
  TListItem& a = form.AddRow("/v/a.avi", {"00:00:10", "1.5MB", "a.mp4"});
  form.AddRow("/v/b.avi", {"N/A"});
  ASSERT_EQ(form.list.Count(), 2);
  EXPECT_EQ(form.list.Item(0).SubItem(2), "a.mp4");
  a.SetSubItem(1, "2MB");
  EXPECT_EQ(form.list.Item(0).SubItems(), (std::vector<std::string>{"00:00:10", "2MB", "a.mp4"}));
  EXPECT_EQ(form.list.Item(1).Index(), 1);

  // Reading or writing a sub-item that the row does not have fails like a string list.
  try {
    static_cast<void>(form.list.Item(1).SubItem(8));
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (8)");
  }
  // Row 1 has one sub-item, so index 1 is one past its end: setting must throw, not append.
  EXPECT_THROW(form.list.Item(1).SetSubItem(1, "x"), Exception);
  EXPECT_THROW(form.list.Item(2), Exception);

  // Copying a row takes its caption and every sub-item, not the selection.
  form.list.SetItemIndex(0);
  TListItem& copy = form.list.Add();
  copy.Assign(form.list.Item(0));
  EXPECT_EQ(copy.Caption(), "/v/a.avi");
  EXPECT_EQ(copy.SubItems(), form.list.Item(0).SubItems());
  EXPECT_FALSE(copy.Selected());
}

TEST(ListViewTest, SelectionRaisesDeselectThenSelect) {
  TListForm form;
  form.AddRow("a", {});
  form.AddRow("b", {});
  form.AddRow("c", {});

  form.list.SetItemIndex(0);
  form.list.SetItemIndex(0);  // already selected: nothing
  form.list.Item(2).SetSelected(true);
  form.list.UserSelect(1);
  form.list.UserSelect(-1);  // a click outside every row
  // Five calls give six lines: the first selection adds one, the repeat none, the moves a to c and
  // c to b two each, and the click outside a lone deselect.
  EXPECT_EQ(form.Log, (std::vector<std::string>{"select:a index=0", "deselect:a index=-1", "select:c index=2",
                                                "deselect:c index=-1", "select:b index=1", "deselect:b index=-1"}));
  EXPECT_EQ(form.list.Selected(), nullptr);
}

TEST(ListViewTest, DeletingAndClearingRaiseNoSelectionEvent) {
  TListForm form;
  for (const char* name : {"a", "b", "c"}) form.AddRow(name, {"1"});
  form.list.SetItemIndex(1);
  form.Log.clear();
  form.list.Delete(1);
  EXPECT_TRUE(form.Log.empty());
  EXPECT_EQ(form.list.ItemIndex(), -1);
  EXPECT_EQ(form.list.Item(1).Caption(), "c");
  form.list.SetItemIndex(1);
  form.Log.clear();
  form.list.Clear();
  EXPECT_TRUE(form.Log.empty());
  EXPECT_EQ(form.list.Count(), 0);
  EXPECT_EQ(form.list.Selected(), nullptr);
}

TEST(ListViewTest, MovingARowUpWithATemporaryRow) {
  // The window's move-up: append a temporary row, rotate three copies, select, delete the temporary.
  TListForm form;
  form.AddRow("a", {"1", "100"});
  form.AddRow("b", {"2", "200"});
  form.list.SetItemIndex(1);
  form.Log.clear();
  form.Changes.clear();

  form.list.BeginUpdate();
  // The temporary row lands at index 2, behind both real rows, so indices 0 and 1 stay valid
  // during the rotation. Delete ends the life of temp.
  TListItem& temp = form.list.Add();
  temp.Assign(form.list.Item(1));
  form.list.Item(1).Assign(form.list.Item(0));
  form.list.Item(0).Assign(temp);
  // The contents have already been swapped here, so leaving row 1 logs a and entering row 0 logs
  // b.
  form.list.SetItemIndex(0);
  form.list.Delete(form.list.Count() - 1);
  form.list.EndUpdate();

  EXPECT_EQ(form.list.Item(0).SubItems(), (std::vector<std::string>{"2", "200"}));
  EXPECT_EQ(form.list.Item(1).Caption(), "a");
  // Events run while updating; the view hears of the rows once, at the end.
  EXPECT_EQ(form.Log, (std::vector<std::string>{"deselect:a index=-1", "select:b index=0"}));
  int itemsResets = 0;
  for (const TChange& change : form.Changes) {
    EXPECT_NE(change.Kind, TChangeKind::ItemInserted);
    EXPECT_NE(change.Kind, TChangeKind::ItemChanged);
    if (change.Kind == TChangeKind::Items) ++itemsResets;
  }
  EXPECT_EQ(itemsResets, 1);
}

TEST(ListViewTest, HiddenColumnsCannotBeWidened) {
  TListForm form;
  EXPECT_EQ(form.list.Column(2).Width, 0);
  form.list.UserSetColumnWidth(2, 120);
  // The third argument of AddColumn caps the width: column 2 was added with 1, so 120 becomes 1.
  // Column 0 has no such argument and takes 200.
  EXPECT_EQ(form.list.Column(2).Width, 1);
  form.list.UserSetColumnWidth(0, 200);
  EXPECT_EQ(form.list.Column(0).Width, 200);
}

TEST(ListViewTest, RowTopFollowsTheRowMetrics) {
  TListForm form;
  for (int i = 0; i < 5; ++i) form.AddRow("row" + std::to_string(i), {});
  EXPECT_EQ(form.list.Item(0).Top(), form.list.HeaderHeight);
  EXPECT_EQ(form.list.Item(3).Top(), form.list.HeaderHeight + 3 * form.list.RowHeight);
  form.list.SetTopIndex(2);
  // With row 2 at the top, row 3 is 3 - 2 = 1 row height below the header.
  EXPECT_EQ(form.list.Item(3).Top(), form.list.HeaderHeight + form.list.RowHeight);
}

TEST(ListViewTest, ASelectionHandlerMayDeleteRows) {
  TListForm form;
  form.AddRow("a", {});
  form.AddRow("b", {});
  form.list.SetItemIndex(0);
  // On deselecting a, the handler deletes b: selecting b must then stop quietly.
  form.list.OnSelectItem = [&](TObject*, TListItem*, bool ASelected) {
    // Row 1 is the very row about to be selected, so the list must check its target again after
    // the deselect event. The count check keeps the handler to one deletion.
    if (!ASelected && form.list.Count() == 2) form.list.Delete(1);
  };
  form.list.SetItemIndex(1);
  EXPECT_EQ(form.list.Count(), 1);
  EXPECT_EQ(form.list.Selected(), nullptr);
}

}  // namespace
