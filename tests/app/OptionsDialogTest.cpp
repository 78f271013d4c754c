// The options dialog as the main window shows it: confirming writes "Options", cancelling puts the
// controls back; the check boxes' click rules.
#include "tests/app/AppTestSupport.h"

namespace {

using namespace app_test;
using namespace gui;

class OptionsDialogTest : public TAppTest {};

TEST_F(OptionsDialogTest, ConfirmWritesTheSection) {
  Start();
  TForm5& options = *Windows->Form5;
  Application().SetModalRunner([&](TFormModel& AForm) {
    ASSERT_EQ(&AForm, &options);
    options.bsSkinCheckRadioBox2.UserClick();
    options.bsSkinCheckRadioBox3.UserClick();
    options.bsSkinComboBox2.UserSelect(3);
    options.bsSkinCheckRadioBox8.UserClick();
    options.bsSkinCheckRadioBox10.UserClick();
    options.bsSkinButton6.UserClick();  // "确定"
  });
  Main().bsSkinButton19.Click();
  EXPECT_FALSE(options.Visible());
  EXPECT_EQ(ReadIni("Options", "Thread_Count"), "4");
  EXPECT_EQ(ReadIni("Options", "After_Done"), "1");
  EXPECT_EQ(ReadIni("Options", "Show_Preview"), "1");
  EXPECT_EQ(ReadIni("Options", "Thread_Priority"), "1");
  EXPECT_EQ(ReadIni("Options", "Overwrite_File"), "0");
  EXPECT_TRUE(options.bsSkinCheckRadioBox2.Checked());
  EXPECT_TRUE(Main().Quellin->Preview());

  // The same dialog behind the other commands.
  int shown = 0;
  Application().SetModalRunner([&](TFormModel&) { ++shown; options.bsSkinButton1.UserClick(); });
  Main().N24.Click();
  Main().Button26.Click();
  Main().bsSkinButton1.Click();
  EXPECT_EQ(shown, 3);
}

TEST_F(OptionsDialogTest, CancelPutsTheControlsBack) {
  Start();
  TForm5& options = *Windows->Form5;
  const std::string before = IniText();
  Application().SetModalRunner([&](TFormModel&) {
    options.bsSkinCheckRadioBox5.UserClick();
    options.bsSkinCheckRadioBox3.UserClick();
    options.bsSkinComboBox2.UserSelect(7);
    options.bsSkinCheckRadioBox8.UserClick();  // the live preview goes on at once...
    EXPECT_TRUE(Main().Quellin->Preview());
    options.bsSkinCheckRadioBox9.UserClick();
    options.bsSkinButton1.UserClick();  // "取消"
  });
  Main().bsSkinButton19.Click();
  EXPECT_EQ(IniText(), before);
  EXPECT_TRUE(options.bsSkinCheckRadioBox1.Checked());
  EXPECT_FALSE(options.bsSkinCheckRadioBox5.Checked());
  EXPECT_TRUE(options.bsSkinCheckRadioBox6.Checked());
  EXPECT_EQ(options.bsSkinComboBox2.Text(), "1");
  EXPECT_FALSE(options.bsSkinCheckRadioBox8.Checked());
  EXPECT_FALSE(Main().Quellin->Preview());  // ...and off again with the cancel
  EXPECT_TRUE(options.bsSkinCheckRadioBox12.Checked());

  // Closed without a button (no runner acts): the same.
  Application().SetModalRunner([&](TFormModel&) {
    options.bsSkinCheckRadioBox4.UserClick();
    options.Close();
  });
  Main().bsSkinButton19.Click();
  EXPECT_TRUE(options.bsSkinCheckRadioBox1.Checked());
}

TEST_F(OptionsDialogTest, CheckBoxesRunTheirHandlersAlsoFromCode) {
  Start();
  TForm5& options = *Windows->Form5;
  // The thread count can be chosen exactly while the multi-thread box is checked.
  EXPECT_TRUE(options.bsSkinComboBox2.Enabled());
  options.bsSkinCheckRadioBox7.SetChecked(false);
  EXPECT_FALSE(options.bsSkinComboBox2.Enabled());
  options.bsSkinComboBox2.SetItemIndex(5);
  options.Button2.Click();
  EXPECT_EQ(ReadIni("Options", "Thread_Count"), "0");  // not written while unchecked
  options.bsSkinCheckRadioBox7.SetChecked(true);
  EXPECT_TRUE(options.bsSkinComboBox2.Enabled());
  options.Button2.Click();
  EXPECT_EQ(ReadIni("Options", "Thread_Count"), "6");

  // The preview boxes of the dialog and of the main window switch the converter, from code as well.
  options.bsSkinCheckRadioBox8.SetChecked(true);
  EXPECT_TRUE(Main().Quellin->Preview());
  Main().bsSkinCheckRadioBox8.SetChecked(true);
  Main().bsSkinCheckRadioBox8.SetChecked(false);
  EXPECT_FALSE(Main().Quellin->Preview());
  Main().chkPreview.SetChecked(true);
  EXPECT_TRUE(Main().Quellin->Preview());
}

TEST_F(OptionsDialogTest, CategoryMenuRefillsTheFormatsOnlyWhenTheUserPicksAnotherItem) {
  Start();
  TForm1& form = Main();
  int refills = 0;
  form.bsSkinOfficeComboBox1.AddListener([&](TComponent&, const TChange& AChange) {
    if (AChange.Kind == TChangeKind::Items) ++refills;
  });
  // Writing the menu's index from code raises nothing: the list stays.
  form.bsSkinImagesMenu1.SetItemIndex(9);
  EXPECT_EQ(refills, 0);
  EXPECT_EQ(form.bsSkinOfficeComboBox1.ItemCount(), 4);
  // Picking the current item raises nothing; picking another refills the list with format 0 selected.
  form.bsSkinImagesMenu1.Popup(0, 0);
  form.bsSkinImagesMenu1.UserPick(9);
  EXPECT_EQ(refills, 0);
  form.bsSkinImagesMenu1.Popup(0, 0);
  form.bsSkinImagesMenu1.UserPick(23);
  EXPECT_GT(refills, 0);
  ASSERT_EQ(form.bsSkinOfficeComboBox1.ItemCount(), 4);
  EXPECT_EQ(form.bsSkinOfficeComboBox1.ShownText(), "MP3 - 高清晰MP3音频格式(*.mp3)");
  EXPECT_EQ(form.bsSkinMenuSpeedButton2.ShownCaption(), "MP3音频");
}

}  // namespace
