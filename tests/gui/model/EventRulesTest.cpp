// The event rules the windows rely on, as one table: each row acts on a small headless form and lists
// the events that must run, in order.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/model/Buttons.h"
#include "gui/model/ComboBoxes.h"
#include "gui/model/Form.h"
#include "gui/model/Menus.h"

namespace {

using namespace gui;

// A small form with one control of each kind under test, whose handlers append a line to Log. Each
// table row gets its own form, acts on it through code calls (SetItemIndex, SetChecked, Click) or
// user calls (UserSelect, UserClick, UserPick), and Log is then compared with the expected events.
// The two kinds of call follow different rules, and so do the controls. Initial state is set
// before the handlers are attached, so rows start with an empty log.
class TRulesForm : public TFormModel {
public:
  TRulesForm() : TFormModel("RulesForm", "rules") {
    // Items 0 and 2 read the same on purpose: rows can then change the index without changing the
    // shown text.
    for (const char* text : {"640*480", "320*240", "640*480", "1280*720"}) combo.AddItem(text);
    combo.SetItemIndex(0);
    for (int i = 0; i < 4; ++i) {
      TOfficeItem item;
      item.Caption = "format " + std::to_string(i);
      item.ImageIndex = i % 2;
      // Only item 3 is a heading, which the user may not pick. The office index is never written
      // here, so it starts at -1.
      item.Header = i == 3;
      office.AddItem(item);
    }
    for (int i = 0; i < 5; ++i) menu.AddItem({"category " + std::to_string(i), i, {}});
    // Starting states the rows build on: radio2 and typeBmp are checked, and checking radio1 or
    // typeJpg must uncheck them.
    radio2.SetChecked(true);
    typeBmp.SetRadioItem(true);
    typeJpg.SetRadioItem(true);
    typeBmp.SetChecked(true);
    disabledItem.SetEnabled(false);
    autoItem.AutoCheck = true;

    // Handlers are attached only after the setup above, so the setup's own changes are not logged.
    // The ones that log a text, index or check state read it from the control when they run, which
    // shows that the new value is already in place by then.
    combo.OnChange = [this](TObject*) { Log.push_back("combo.change:" + combo.Text()); };
    office.OnClick = [this](TObject*) { Log.push_back("office.click:" + std::to_string(office.ItemIndex())); };
    office.OnChange = [this](TObject*) { Log.push_back("office.change:" + std::to_string(office.ItemIndex())); };
    menu.OnChange = [this](TObject*) { Log.push_back("menu.change:" + std::to_string(menu.ItemIndex())); };
    check.OnClick = [this](TObject*) { Log.push_back(std::string("check.click:") + (check.Checked() ? "1" : "0")); };
    radio1.OnClick = [this](TObject*) { Log.push_back("radio1.click"); };
    radio2.OnClick = [this](TObject*) { Log.push_back("radio2.click"); };
    typeBmp.OnClick = [this](TObject*) { Log.push_back("bmp.click"); };
    typeJpg.OnClick = [this](TObject*) { Log.push_back("jpg.click"); };
    disabledItem.OnClick = [this](TObject*) { Log.push_back("disabled.click"); };
    autoItem.OnClick = [this](TObject*) { Log.push_back(std::string("auto.click:") + (autoItem.Checked() ? "1" : "0")); };
    button.OnClick = [this](TObject*) { Log.push_back("button.click"); };
    Log.clear();
  }

  TComboBox combo{this, "combo"};
  TOfficeComboBox office{this, "office"};
  TImagesMenu menu{this, "menu"};
  TCheckBox check{this, "check", "preview"};
  TRadioButton radio1{this, "radio1", "one"};
  TRadioButton radio2{this, "radio2", "two"};
  TButton button{this, "button", "ok"};
  // Must be declared before the menu items below, which take its Items() as their parent while
  // they are constructed.
  TPopupMenu popup{this, "popup"};
  TMenuItem typeBmp{&popup.Items(), "typeBmp", "BMP文件"};
  TMenuItem typeJpg{&popup.Items(), "typeJpg", "JPG文件"};
  TMenuItem disabledItem{&popup.Items(), "disabledItem", "off"};
  TMenuItem autoItem{&popup.Items(), "autoItem", "auto"};

  std::vector<std::string> Log;
};

// One row of the table: Act drives the form, Events is the exact log expected afterwards, and
// Check looks at state the log does not show.
struct TEventCase {
  const char* Name;
  std::function<void(TRulesForm&)> Act;
  std::vector<std::string> Events;
  // Optional, so rows that only care about events can leave it out; the runner tests it before
  // calling.
  std::function<void(TRulesForm&)> Check = nullptr;
};

// The table is a function-local static, built on the first call and shared afterwards. Its lambdas
// capture nothing and get the form as an argument, so no row can hold on to another row's form.
const std::vector<TEventCase>& EventCases() {
  static const std::vector<TEventCase> cases = {
      // Skinned combo: the change event follows the shown text.
      {"combo: code writes an index whose text differs", [](TRulesForm& f) { f.combo.SetItemIndex(1); },
       {"combo.change:320*240"}},
      {"combo: code writes another index that reads the same", [](TRulesForm& f) { f.combo.SetItemIndex(2); },
       {},
       [](TRulesForm& f) {
         // The index moved from 0 to 2 although nothing was raised: the combo compares texts, not
         // indexes.
         EXPECT_EQ(f.combo.ItemIndex(), 2);
         EXPECT_EQ(f.combo.Text(), "640*480");
       }},
      {"combo: code writes the current index", [](TRulesForm& f) { f.combo.SetItemIndex(0); }, {}},
      {"combo: each text change raises once",
       [](TRulesForm& f) {
         // Index 0 to 3 changes the text and raises, 3 to 3 does not, and 3 back to 0 restores
         // 640*480 and raises again: two events for three writes.
         f.combo.SetItemIndex(3);
         f.combo.SetItemIndex(3);
         f.combo.SetItemIndex(0);
       },
       {"combo.change:1280*720", "combo.change:640*480"}},
      {"combo: clearing keeps the shown text and raises nothing", [](TRulesForm& f) { f.combo.ClearItems(); }, {},
       [](TRulesForm& f) {
         // The list and the index are gone but the text stays. The next write is compared with
         // that kept text, which the two refill rows below depend on.
         EXPECT_EQ(f.combo.ItemCount(), 0);
         EXPECT_EQ(f.combo.ItemIndex(), -1);
         EXPECT_EQ(f.combo.Text(), "640*480");
       }},
      {"combo: refilled, the default item that reads as before raises nothing",
       [](TRulesForm& f) {
         f.combo.ClearItems();
         f.combo.AddItem("保持原分辨率");
         f.combo.AddItem("640*480");
         // The text kept from before the clearing is 640*480, and new item 1 reads the same, so
         // refilling and selecting a default stays silent.
         f.combo.SetItemIndex(1);
       },
       {}, [](TRulesForm& f) { EXPECT_EQ(f.combo.ItemIndex(), 1); }},
      {"combo: refilled, a default item with another text raises",
       [](TRulesForm& f) {
         f.combo.ClearItems();
         f.combo.AddItem("该格式无视频");
         // Here the kept 640*480 differs from the new item's text, so the same sequence raises
         // once.
         f.combo.SetItemIndex(0);
       },
       {"combo.change:该格式无视频"}},
      {"combo: -1 empties the shown text", [](TRulesForm& f) { f.combo.SetItemIndex(-1); }, {"combo.change:"}},
      {"combo: an index past the list is ignored", [](TRulesForm& f) { f.combo.SetItemIndex(9); }, {},
       [](TRulesForm& f) { EXPECT_EQ(f.combo.ItemIndex(), 0); }},
      {"combo: the user picks another text", [](TRulesForm& f) { f.combo.UserSelect(3); }, {"combo.change:1280*720"}},
      {"combo: the user picks an item that reads the same", [](TRulesForm& f) { f.combo.UserSelect(2); }, {}},
      {"combo: a disabled combo takes no pick",
       [](TRulesForm& f) {
         f.combo.SetEnabled(false);
         f.combo.UserSelect(1);
         f.combo.SetItemIndex(1);  // code still works
       },
       {"combo.change:320*240"}},
      {"combo: setting the text selects the matching item",
       [](TRulesForm& f) {
         // The first text matches item 3, so it selects that item and raises once. The second
         // matches nothing and is dropped, leaving both index and text as they were.
         f.combo.SetText("1280*720");
         f.combo.SetText("no such item");
       },
       {"combo.change:1280*720"}, [](TRulesForm& f) { EXPECT_EQ(f.combo.ItemIndex(), 3); }},

      // Office combo: every write and every pick raises click then change.
      {"office: code writes an index", [](TRulesForm& f) { f.office.SetItemIndex(1); },
       {"office.click:1", "office.change:1"}},
      {"office: code writes the same index twice",
       [](TRulesForm& f) {
         // Unlike the skinned combo, no comparison is made with the current index, so two equal
         // writes give four events. Handlers on this control must cope with being run again for
         // the same item.
         f.office.SetItemIndex(0);
         f.office.SetItemIndex(0);
       },
       {"office.click:0", "office.change:0", "office.click:0", "office.change:0"}},
      {"office: clearing raises nothing and keeps the index, which names no item until refilled",
       [](TRulesForm& f) {
         f.office.SetItemIndex(2);
         // Drops the click and change raised by the write above, so the expected empty log covers
         // only the clearing and refilling.
         f.Log.clear();
         f.office.ClearItems();
         EXPECT_EQ(f.office.ItemIndex(), 2);
         EXPECT_EQ(f.office.SelectedItem(), nullptr);
         EXPECT_EQ(f.office.ShownText(), "");
         // Three new items make the kept index 2 valid again. It then names the last of them,
         // "again 2", without any write to the index.
         for (int i = 0; i < 3; ++i) f.office.AddItem({"", "again " + std::to_string(i)});
       },
       {},
       [](TRulesForm& f) {
         EXPECT_EQ(f.office.ItemIndex(), 2);
         EXPECT_EQ(f.office.ShownText(), "again 2");
       }},
      {"office: -1 is a write as well", [](TRulesForm& f) { f.office.SetItemIndex(-1); },
       {"office.click:-1", "office.change:-1"}},
      {"office: a write past either end is stored and raises, selecting no item",
       [](TRulesForm& f) {
         // With four items the valid indexes are 0 to 3, so 4 is the first one past the end. It is
         // stored as given rather than clamped, and -2 is not turned into -1 either.
         f.office.SetItemIndex(4);
         EXPECT_EQ(f.office.SelectedItem(), nullptr);
         EXPECT_EQ(f.office.ShownText(), "");
         f.office.SetItemIndex(-2);
       },
       {"office.click:4", "office.change:4", "office.click:-2", "office.change:-2"},
       [](TRulesForm& f) { EXPECT_EQ(f.office.ItemIndex(), -2); }},
      {"office: a write to an empty list is stored and raises",
       [](TRulesForm& f) {
         f.office.ClearItems();
         // Even index 0 names nothing in an empty list, yet it is kept and both events run.
         f.office.SetItemIndex(0);
       },
       {"office.click:0", "office.change:0"},
       [](TRulesForm& f) {
         EXPECT_EQ(f.office.ItemIndex(), 0);
         EXPECT_EQ(f.office.ShownText(), "");
       }},
      {"office: the user cannot pick past the list", [](TRulesForm& f) { f.office.UserSelect(4); }, {},
       [](TRulesForm& f) { EXPECT_EQ(f.office.ItemIndex(), -1); }},
      {"office: the user picks the current item",
       [](TRulesForm& f) {
         f.office.SetItemIndex(1);
         // Removes the events of the preparing write, so the pair that remains comes from picking
         // the item that was already selected.
         f.Log.clear();
         f.office.UserSelect(1);
       },
       {"office.click:1", "office.change:1"}},
      {"office: the user cannot pick a heading", [](TRulesForm& f) { f.office.UserSelect(3); }, {}},
      {"office: the shown text is the item's caption", [](TRulesForm& f) { f.office.SetItemIndex(2); },
       {"office.click:2", "office.change:2"}, [](TRulesForm& f) { EXPECT_EQ(f.office.ShownText(), "format 2"); }},

      // Category picture menu: only a user pick of another item raises.
      {"images menu: code writes the index", [](TRulesForm& f) { f.menu.SetItemIndex(3); }, {},
       [](TRulesForm& f) { EXPECT_EQ(f.menu.ItemIndex(), 3); }},
      {"images menu: the user picks another item",
       [](TRulesForm& f) {
         // The menu opens with item 0 current and the pick is 4, so one event runs. The pick also
         // closes the menu.
         f.menu.SetItemIndex(0);
         f.menu.Popup(10, 20);
         f.menu.UserPick(4);
       },
       {"menu.change:4"}, [](TRulesForm& f) { EXPECT_FALSE(f.menu.IsOpen()); }},
      {"images menu: the user picks the current item",
       [](TRulesForm& f) {
         f.menu.SetItemIndex(2);
         f.menu.Popup(0, 0);
         f.menu.UserPick(2);
       },
       {}},
      {"images menu: compared with the item current when it opened",
       [](TRulesForm& f) {
         f.menu.SetItemIndex(1);
         f.menu.Popup(0, 0);
         f.menu.SetItemIndex(3);  // code while the menu is open
         // The menu opened on item 1, so picking 1 counts as no change although code had moved the
         // index to 3 meanwhile. The index still goes back to 1, without an event.
         f.menu.UserPick(1);
       },
       {}, [](TRulesForm& f) { EXPECT_EQ(f.menu.ItemIndex(), 1); }},
      {"images menu: closing without a pick",
       [](TRulesForm& f) {
         f.menu.Popup(0, 0);
         f.menu.UserCancel();
       },
       {}},

      // Check box: Checked from code runs the click handler, when it changes.
      {"check box: code checks", [](TRulesForm& f) { f.check.SetChecked(true); }, {"check.click:1"}},
      {"check box: code checks a checked box",
       [](TRulesForm& f) {
         // The first write changes the state and raises, the repeat does not, and unchecking
         // raises again: two events for three writes.
         f.check.SetChecked(true);
         f.check.SetChecked(true);
         f.check.SetChecked(false);
       },
       {"check.click:1", "check.click:0"}},
      {"check box: the user toggles",
       [](TRulesForm& f) {
         f.check.UserClick();
         f.check.UserClick();
       },
       {"check.click:1", "check.click:0"}},
      {"check box: invisible, it takes no click",
       [](TRulesForm& f) {
         f.check.SetVisible(false);
         f.check.UserClick();
       },
       {}, [](TRulesForm& f) { EXPECT_FALSE(f.check.Checked()); }},
      {"check box: a click by code does not toggle", [](TRulesForm& f) { f.check.Click(); }, {"check.click:0"}},

      // Radio buttons: checking one unchecks the others silently.
      {"radio: code checks the other button", [](TRulesForm& f) { f.radio1.SetChecked(true); }, {"radio1.click"},
       [](TRulesForm& f) {
         // radio2 was checked at the start and is now unchecked, but radio2.click is not in the
         // log: only the button being checked raises.
         EXPECT_TRUE(f.radio1.Checked());
         EXPECT_FALSE(f.radio2.Checked());
       }},
      {"radio: checking the checked button, unchecking",
       [](TRulesForm& f) {
         f.radio2.SetChecked(true);
         f.radio2.UserClick();
         // Unchecking raises nothing here, whereas a check box runs its click handler for the same
         // call.
         f.radio2.SetChecked(false);
       },
       {}},

      // Menu items: code clicks run only on enabled items; radio items exclude each other.
      {"menu item: radio items", [](TRulesForm& f) { f.typeJpg.SetChecked(true); }, {},
       [](TRulesForm& f) {
         // Both items are radio items of the same popup, so checking one unchecks the other.
         // Neither handler runs: a menu item's SetChecked does not raise a click as a check box's
         // does.
         EXPECT_TRUE(f.typeJpg.Checked());
         EXPECT_FALSE(f.typeBmp.Checked());
       }},
      {"menu item: a click on a disabled item",
       [](TRulesForm& f) {
         // Both the code click and the user click stop at a disabled item. This differs from the
         // button in the last row, where the code click goes through.
         f.disabledItem.Click();
         f.disabledItem.UserClick();
       },
       {}},
      {"menu item: clicks by code and by the user",
       [](TRulesForm& f) {
         f.typeBmp.Click();
         f.typeJpg.UserClick();
       },
       {"bmp.click", "jpg.click"}},
      {"menu item: auto-check toggles before the handler", [](TRulesForm& f) { f.autoItem.UserClick(); },
       {"auto.click:1"}},

      // Buttons: code clicks run whatever the state, the user's only when the button takes input.
      {"button: code click on a disabled button",
       [](TRulesForm& f) {
         // Disabling blocks only UserClick, so of the two clicks just the one by code is logged.
         f.button.SetEnabled(false);
         f.button.Click();
         f.button.UserClick();
       },
       {"button.click"}},
  };
  return cases;
}

TEST(EventRulesTest, EveryRowRaisesExactlyItsEvents) {
  for (const TEventCase& row : EventCases()) {
    // Adds the row's name to any failure reported inside the loop; otherwise a failure would not
    // tell which row it came from.
    SCOPED_TRACE(row.Name);
    // A new form per row, so rows are independent and can be reordered or added freely.
    TRulesForm form;
    row.Act(form);
    // Compares the whole vector: an extra event, a missing one or a changed order each fail the
    // row.
    EXPECT_EQ(form.Log, row.Events);
    if (row.Check) row.Check(form);
  }
}

}  // namespace
