// The main window's operations that no command reaches, run through their hidden buttons: the task list
// rebuilt from the slot table, the move up that takes the slots along, the ring sound; and the earlier
// catalogue's combo switched with the other option controls.
#include <filesystem>
#include <fstream>

#include "Src/FFmpegLoader/FFmpegLoader.h"
#include "app/FileRows.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/MediaGenerator.h"

namespace {

using namespace app_test;
using namespace gui;

class DormantOperationsTest : public TAppTest {
protected:
  void SetUp() override {
    TAppTest::SetUp();
    ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries));
  }
  // Adds the generated clips A..(count) through the one-file command; returns their paths.
  std::vector<std::string> AddClips(int ACount) {
    std::vector<std::string> clips;
    testing_support::ClipSpec spec = testing_support::AviPcmClip();
    spec.Duration = 1.0;
    for (int i = 0; i < ACount; ++i) {
      const std::string name = std::string(1, static_cast<char>('a' + i)) + ".avi";
      clips.push_back(testing_support::MakeClipOrFail(Media, name, spec));
      Dialogs.AnswerOpenFiles({clips.back()});
      Main().btnAdd.Click();
    }
    return clips;
  }
  testing_support::TempDir Media{"tarsimo-media"};
};

// Tasks are built from the slots in the state "Full" only, each written into the output folder under
// the file name its slot holds; a removed row's slot gives no task.
TEST_F(DormantOperationsTest, Button14BuildsOneTaskPerFullSlot) {
  Start();
  const std::vector<std::string> clips = AddClips(3);
  ASSERT_EQ(Main().lvFiles.Count(), 3);
  Main().lvFiles.SetItemIndex(1);
  Main().btnRemove.Click();
  ASSERT_EQ(Main().Slots().State(1), slot_state::kDeleted);
  Main().OO1[2].FileName = "/elsewhere/third.avi";  // only its file name part counts

  Main().Button14.Click();
  EXPECT_EQ(Main().Quellin->TasksCount(), 2);
  Main().Quellin->Start(0);  // one after another in this thread
  const std::string first = std::filesystem::path(Main().OO1[0].FileName).filename().string();
  EXPECT_TRUE(std::filesystem::exists(Main().FileOutPutPath + "/" + first)) << first;
  EXPECT_TRUE(std::filesystem::exists(Main().FileOutPutPath + "/third.avi"));
}

// Button27 moves the selected row up as the move-up command does and swaps the two rows' slots, so
// each file keeps its own records; at the first row it does nothing.
TEST_F(DormantOperationsTest, Button27MovesTheRowUpWithItsSlot) {
  Start();
  const std::vector<std::string> clips = AddClips(2);
  ASSERT_EQ(Main().IO1[1].FileName, clips[1]);
  Main().lvFiles.SetItemIndex(1);
  Main().Button27.Click();
  EXPECT_EQ(Main().lvFiles.Item(0).Caption(), clips[1]);
  EXPECT_EQ(Main().lvFiles.Item(1).Caption(), clips[0]);
  EXPECT_EQ(Main().lvFiles.ItemIndex(), 0);
  EXPECT_EQ(Main().IO1[0].FileName, clips[1]);
  EXPECT_EQ(Main().IO1[1].FileName, clips[0]);
  EXPECT_EQ(std::filesystem::path(Main().OO1[0].FileName).stem().string().substr(0, 1), "b");

  Main().Button27.Click();  // the first row: nothing moves
  EXPECT_EQ(Main().lvFiles.Item(0).Caption(), clips[1]);
  EXPECT_EQ(Main().IO1[0].FileName, clips[1]);
}

TEST_F(DormantOperationsTest, Button29PlaysTheRingOnlyWhenItExists) {
  Start();
  Main().Button29.Click();
  EXPECT_TRUE(Shell.Sounds.empty());
  std::filesystem::create_directories(ProgramFolder() + "sounds");
  std::ofstream(ProgramFolder() + "sounds/ring001.wav") << "RIFF";
  Main().Button29.Click();
  EXPECT_EQ(Shell.Sounds, (std::vector<std::string>{ProgramFolder() + "sounds/ring001.wav"}));
}

// Button22 and Button23 switch the earlier catalogue's combo with the other option controls.
TEST_F(DormantOperationsTest, OptionSwitchesTakeTheEarlierCategoryCombo) {
  Start();
  Main().Button22.Click();
  EXPECT_FALSE(Main().bsSkinOfficeComboBox2.Enabled());
  EXPECT_FALSE(Main().bsSkinOfficeComboBox1.Enabled());
  Main().Button23.Click();
  EXPECT_TRUE(Main().bsSkinOfficeComboBox2.Enabled());
  EXPECT_TRUE(Main().bsSkinOfficeComboBox1.Enabled());
}

}  // namespace
