// Forms, focus, tab order, modal runs and the smaller controls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/model/Buttons.h"
#include "gui/model/Containers.h"
#include "gui/model/Form.h"
#include "gui/model/Menus.h"
#include "gui/model/Skins.h"
#include "gui/model/Sliders.h"
#include "gui/model/TextControls.h"

namespace {

using namespace gui;

// The form shared by these tests: nested containers, focusable and graphic controls, and handlers
// that log into Log. Tests act through code calls or through User calls, which only work where a
// real user could act. Declaration order matters, since a control takes its parent by pointer and
// the order also decides the tab order. Some tests also go through the process-wide Application,
// and then clear what they set there.
class TSmallForm : public TFormModel {
public:
  TSmallForm() : TFormModel("SmallForm", "选项") {
    SetClientSize(400, 300);
    // Gives the button a modal result, so that clicking it during ShowModal ends the run with
    // mrOk.
    okButton.SetModalResult(mrOk);
    edit.OnExit = [this](TObject*) { Log.push_back("edit.exit"); };
    edit.OnEnter = [this](TObject*) { Log.push_back("edit.enter"); };
    list.OnEnter = [this](TObject*) { Log.push_back("list.enter"); };
    edit.OnChange = [this](TObject*) { Log.push_back("edit.change:" + edit.Text()); };
    slider.OnChange = [this](TObject*) { Log.push_back("slider:" + std::to_string(slider.Value())); };
    pages.OnChange = [this](TObject*) { Log.push_back("pages:" + std::to_string(pages.ActivePageIndex())); };
  }

  TPanel panel{this, "panel"};
  TButton okButton{&panel, "okButton", "确定"};
  TLabel label{this, "label", "输出格式："};
  TEdit edit{this, "edit"};
  TListBox list{this, "list"};
  TSpeedButton speed{this, "speed", "删除"};
  TSlider slider{this, "slider"};
  TPageControl pages{this, "pages"};
  TTabSheet page0{&pages, "page0", "输出格式"};
  TTabSheet page1{&pages, "page1", "视频参数"};
  TPanel offscreen{this, "offscreen"};
  // A child of the offscreen panel rather than of the form, so the panel's state decides whether a
  // user can click it.
  TButton hidden{&offscreen, "hidden"};
  std::vector<std::string> Log;
};

TEST(FormTest, ChildrenAreFoundByNameAndTabOrder) {
  TSmallForm form;
  EXPECT_EQ(form.FindComponent("okButton"), &form.okButton);  // owned by the form, whatever the parent
  EXPECT_EQ(form.FindChildControl("okButton"), nullptr);      // not a direct child
  EXPECT_EQ(form.okButton.Form(), &form);
  // Graphic controls (label, speed button) have no tab order.
  std::vector<std::string> names;
  // The loop ends when ChildWithTabOrder returns null for a number past the last child.
  for (int n = 0; TControl* child = form.ChildWithTabOrder(n); ++n) names.push_back(child->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"panel", "edit", "list", "slider", "pages", "offscreen"}));
  EXPECT_EQ(form.label.TabOrder(), -1);
  form.pages.SetTabOrder(0);
  EXPECT_EQ(form.ChildWithTabOrder(0), &form.pages);
  // Moving pages to the front pushes the panel from 0 to 1; the numbers stay without gaps.
  EXPECT_EQ(form.panel.TabOrder(), 1);
  form.panel.SetTabOrder(99);
  // Six children take part in the tab order, numbered 0 to 5, so 99 is cut down to 5.
  EXPECT_EQ(form.panel.TabOrder(), 5);
}

TEST(FormTest, FocusMovesWithExitBeforeEnter) {
  TSmallForm form;
  form.edit.SetFocus();
  form.list.SetFocus();
  EXPECT_EQ(form.Log, (std::vector<std::string>{"edit.enter", "edit.exit", "list.enter"}));
  EXPECT_TRUE(form.list.Focused());
  form.label.SetFocus();  // a label takes no focus
  EXPECT_TRUE(form.list.Focused());

  // Hiding the focused control takes the focus away and runs its exit handler.
  form.edit.SetFocus();
  // Focusing edit again logged its enter event; clearing leaves only what hiding causes.
  form.Log.clear();
  form.edit.Hide();
  EXPECT_EQ(form.Log, (std::vector<std::string>{"edit.exit"}));
  // The focus is not passed on to another control.
  EXPECT_EQ(form.ActiveControl(), nullptr);
  form.edit.SetFocus();  // invisible: ignored
  EXPECT_EQ(form.ActiveControl(), nullptr);
}

TEST(FormTest, ReparentingMovesAControl) {
  TSmallForm form;
  form.edit.SetParent(&form.panel);
  EXPECT_EQ(form.edit.Parent(), &form.panel);
  EXPECT_EQ(form.panel.FindChildControl("edit"), &form.edit);
  EXPECT_EQ(form.FindChildControl("edit"), nullptr);
  form.panel.SetParent(&form.panel);  // never inside itself
  // The request is ignored and the old parent stays, which prevents a cycle in the parent chain.
  EXPECT_EQ(form.panel.Parent(), &form);
}

TEST(FormTest, ModalRunEndsWithTheButtonsResult) {
  TSmallForm form;
  // The runner takes the place of the modal event loop: ShowModal calls it with the form already
  // visible and modal, and what it does to the form decides the result.
  Application().SetModalRunner([](TFormModel& AForm) {
    EXPECT_TRUE(AForm.Visible());
    EXPECT_TRUE(AForm.Modal());
    static_cast<TSmallForm&>(AForm).okButton.UserClick();
  });
  EXPECT_EQ(form.ShowModal(), mrOk);
  EXPECT_FALSE(form.Visible());
  EXPECT_FALSE(form.Modal());

  // Closing a modal form gives mrCancel; without a runner the form ends at once with mrCancel.
  Application().SetModalRunner([](TFormModel& AForm) { AForm.Close(); });
  EXPECT_EQ(form.ShowModal(), mrCancel);
  // Also removes the lambda from the shared Application, so that no later test runs it.
  Application().SetModalRunner(nullptr);
  EXPECT_EQ(form.ShowModal(), mrCancel);
}

TEST(FormTest, CloseQueryCanRefuseAndTheMainFormEndsTheApplication) {
  Application().Reset();
  TSmallForm form;
  Application().SetMainForm(&form);
  int hookRuns = 0;
  Application().SetTerminateHook([&] { ++hookRuns; });
  form.Show();
  bool allow = false;
  // The handler reads allow by reference, so the test can switch from refusing to permitting
  // without replacing it.
  form.OnCloseQuery = [&](TObject*, bool& ACanClose) { ACanClose = allow; };
  EXPECT_FALSE(form.UserClose());
  EXPECT_TRUE(form.Visible());
  EXPECT_FALSE(Application().Terminated());
  allow = true;
  EXPECT_TRUE(form.Close());
  EXPECT_FALSE(form.Visible());
  EXPECT_TRUE(Application().Terminated());
  EXPECT_EQ(hookRuns, 1);
  // form and hookRuns are locals that Application was given access to, so the reset has to happen
  // before they go out of scope.
  Application().Reset();
}

TEST(FormTest, UserActionsNeedAnEnabledVisibleChain) {
  TSmallForm form;
  int clicks = 0;
  form.hidden.OnClick = [&](TObject*) { ++clicks; };
  form.offscreen.SetBounds(1200, 40, 100, 100);  // off-screen is still visible for the model
  form.hidden.UserClick();
  form.offscreen.SetEnabled(false);
  form.hidden.UserClick();
  form.hidden.Click();  // the windows click their hidden buttons from code
  // The first user click and the final code click count. The one in between is stopped because the
  // parent panel is disabled, although the button itself is not.
  EXPECT_EQ(clicks, 2);
}

TEST(FormTest, SliderKeepsItsValueInRange) {
  TSmallForm form;
  // The starting maximum is 100, so 150 is stored and logged as 100.
  form.slider.SetValue(150);
  form.slider.SetMaxValue(256);
  form.slider.SetValue(128);
  form.slider.SetMaxValue(64);  // the value follows the smaller range
  // The smaller maximum has already pulled 128 down to 64 and raised for it, so writing 64 again
  // is silent.
  form.slider.SetValue(64);
  EXPECT_EQ(form.Log, (std::vector<std::string>{"slider:100", "slider:128", "slider:64"}));
}

TEST(FormTest, PageControlRaisesOnlyForTheUser) {
  TSmallForm form;
  EXPECT_EQ(form.pages.PageCount(), 2);
  EXPECT_EQ(form.pages.ActivePageIndex(), 0);
  form.pages.SetActivePageIndex(1);
  // Going from page 1 to page 0 raises once; selecting page 0 again does not, and neither did the
  // write by code above.
  form.pages.UserSelectPage(0);
  form.pages.UserSelectPage(0);
  EXPECT_EQ(form.Log, (std::vector<std::string>{"pages:0"}));
  EXPECT_EQ(form.pages.ActivePage(), &form.page0);
}

TEST(FormTest, EditChangeRunsForCodeAndUser) {
  TSmallForm form;
  form.edit.SetText("clip");
  form.edit.SetText("clip");
  form.edit.SetReadOnly(true);
  // Read-only drops the user's text completely: no change and no event. The final log therefore
  // goes straight from clip to clip2.
  form.edit.UserSetText("typed");
  form.edit.SetReadOnly(false);
  form.edit.UserSetText("clip2");
  EXPECT_EQ(form.Log, (std::vector<std::string>{"edit.change:clip", "edit.change:clip2"}));
}

TEST(FormTest, MenuSpeedButtonShowsThePictureMenusItem) {
  TSmallForm form;
  TImagesMenu menu(&form, "menu");
  TPopupMenu popup(&form, "popup");
  TMenuSpeedButton category(&form, "category", "AVI视频");
  category.SetImageIndex(0);
  category.SetSkinImagesMenu(&menu);
  // The menu has no items yet, so the button falls back to its own caption.
  EXPECT_EQ(category.ShownCaption(), "AVI视频");
  menu.AddItem({"MOV视频", 10, {}});
  menu.AddItem({"HD高清", 15, {}});
  menu.SetItemIndex(1);
  EXPECT_EQ(category.ShownCaption(), "HD高清");
  EXPECT_EQ(category.ShownImageIndex(), 15);

  category.SetBounds(10, 20, 80, 30);
  category.UserClick();
  EXPECT_TRUE(menu.IsOpen());
  // The menu opens at the lower left corner of the button: x is 10, y is 20 + 30 = 50.
  EXPECT_EQ(menu.PopupPoint(), (TPoint{10, 50}));

  TMenuSpeedButton add(&form, "add");
  add.SetSkinPopupMenu(&popup);
  add.UserClick();
  EXPECT_EQ(popup.PopupCount(), 1);
}

TEST(FormTest, SkinIndexStaysInRange) {
  TSmallForm form;
  TSkinData skin(&form, "bsSkinData1");
  EXPECT_EQ(skin.SkinIndex(), 1);
  EXPECT_TRUE(skin.SetSkinIndex(10));
  EXPECT_EQ(skin.SkinName(), "深灰色皮肤");
  // Valid indexes are 0 to 10. A refused write returns false and leaves the current skin as it is.
  EXPECT_FALSE(skin.SetSkinIndex(11));
  EXPECT_FALSE(skin.SetSkinIndex(-1));
  EXPECT_EQ(skin.SkinIndex(), 10);
  EXPECT_EQ(SkinNames()[0], "蓝色Office2010");
}

// The skinned frame rolls the form up and down through its roll-up button only when it has that button;
// every change is told to the listeners (the binding), a repeated state is not. The form's font is
// kept as given.
TEST(FormTest, SkinnedFrameRollsUpOnlyWithItsButton) {
  TSmallForm form;
  TSkinForm frame(&form, "bsSkinForm1");
  int changes = 0;
  frame.AddListener([&](TComponent&, const TChange& AChange) {
    if (AChange.Kind == TChangeKind::Appearance) ++changes;
  });
  EXPECT_EQ(&frame.Form(), &form);
  // The roll-up button is not among the default caption buttons, so the user call below does
  // nothing and tells the listeners nothing.
  EXPECT_FALSE(frame.CaptionButtons() & sbRollUp);
  frame.UserRollUp();
  EXPECT_FALSE(frame.RolledUp());
  EXPECT_EQ(changes, 0);

  frame.SetCaptionButtons(sbSystemMenu | sbMinimize | sbMaximize | sbRollUp);
  frame.UserRollUp();
  EXPECT_TRUE(frame.RolledUp());
  // The frame is already rolled up, so this adds nothing to the count.
  frame.SetRolledUp(true);
  frame.UserRollUp();
  EXPECT_FALSE(frame.RolledUp());
  EXPECT_EQ(changes, 3);  // the buttons, up, down

  form.SetFont({"Tahoma", -11});
  EXPECT_EQ(form.Font(), (TFont{"Tahoma", -11}));
}

TEST(FormTest, ControlsDeclaredBeforeTheirNewParentSurviveIt) {
  TSmallForm form;
  {
    // The scopes force the order: later is destroyed first while early is still its child. The
    // parent must then let go of the child, not delete it or leave it with a dangling pointer.
    TEdit early(&form, "early");
    {
      TPanel later(&form, "later");
      early.SetParent(&later);
    }
    EXPECT_EQ(early.Parent(), nullptr);
  }
  // Getting this far is the check: early has been destroyed after its former parent without
  // trouble.
  SUCCEED();
}

}  // namespace
