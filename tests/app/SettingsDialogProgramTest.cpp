// The output settings dialog in the program: it writes the main window's current output settings and
// preset field, takes the main window's output folder and the options dialog's overwrite radio.
#include <fstream>

#include "tests/app/AppTestSupport.h"

namespace {

using namespace app_test;

class SettingsDialogProgramTest : public TAppTest {};

TEST_F(SettingsDialogProgramTest, TheDialogWritesTheMainWindowsSettings) {
  TProgramWindows& windows = Start();
  TForm6& dialog = *windows.Form6;
  EXPECT_EQ(Main().SettingsDialog(), &dialog);
  EXPECT_EQ(Main().All_Trant_Number, 100);  // the dialog's creation was the last write
  EXPECT_FALSE(Main().VideoSettings.Video_DisableVideo);

  Main().VideoSettings.Video_AddFileName = "/in/clip.mkv";
  dialog.bsSkinOfficeComboBox2.UserSelect(1);
  dialog.bsSkinOfficeComboBox1.UserSelect(7);  // code 207
  EXPECT_EQ(Main().All_Trant_Number, 207);
  dialog.bsSkinButton2.UserClick();
  const TCurrentOutputSettings& s = Main().VideoSettings;
  EXPECT_TRUE(s.Video_DisableVideo);
  EXPECT_EQ(s.Video_AudioCodec, "ac3");
  EXPECT_EQ(s.Video_OutPutFileName, DefaultOutput() + "/clip.ac3");

  // An existing output: numbered while the options dialog says rename, kept when it says overwrite.
  std::ofstream(DefaultOutput() + "/clip.ac3") << "x";
  windows.Form5->bsSkinCheckRadioBox6.SetChecked(true);
  dialog.bsSkinButton2.UserClick();
  EXPECT_EQ(s.Video_OutPutFileName, DefaultOutput() + "/clip_1.ac3");
  windows.Form5->bsSkinCheckRadioBox3.SetChecked(true);
  dialog.bsSkinButton2.UserClick();
  EXPECT_EQ(s.Video_OutPutFileName, DefaultOutput() + "/clip.ac3");
}

}  // namespace
