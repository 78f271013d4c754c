// The snapshot commands: folder and picture type from "option.ini", the names of the saved files,
// what happens without a picture, the capture command's save dialog, and a folder that cannot be made.
#include <filesystem>
#include <fstream>
#include <set>

#include "app/Snapshots.h"
#include "platform/Exception.h"
#include "tests/app/AppTestSupport.h"

namespace {

using namespace app_test;
namespace fs = std::filesystem;

// The first bytes of a file, to tell the four formats apart.
std::string Magic(const std::string& AFileName) {
  std::ifstream in(AFileName, std::ios::binary);
  // Zero-filled, so a file that is missing or empty matches no signature and ends as "?" instead
  // of reading undefined bytes.
  char bytes[4] = {};
  in.read(bytes, 4);
  // The explicit length keeps zero bytes in the string: head is four characters long whatever was
  // read.
  const std::string head(bytes, 4);
  if (head.compare(0, 2, "BM") == 0) return "BMP";
  if (head.compare(0, 2, "\xFF\xD8") == 0) return "JPG";
  if (head.compare(0, 4, "GIF8") == 0) return "GIF";
  // P is no hex digit, so the escape ends after 89 and the literal is the four bytes compared
  // here.
  if (head.compare(0, 4, "\x89PNG") == 0) return "PNG";
  return "?";
}

// The error_code form makes a missing folder look like an empty one instead of throwing. An empty
// result therefore does not show that the folder exists; tests that care check is_directory as
// well. Subfolders are listed too.
std::set<std::string> FilesIn(const std::string& AFolder) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(AFolder, ec)) names.insert(entry.path().filename().string());
  return names;
}

// Drives TSnapshots directly, without starting the program's windows: the fixture builds the
// picture type menu itself and hands over pointers to its four items. Checked() then shows what a
// command did to the menu, while ReadIni shows what it did to the stored settings.
class SnapshotsTest : public TAppTest {
protected:
  SnapshotsTest() : Menu(nullptr, "bsSkinPopupMenu2") {
    for (gui::TMenuItem* item : {&Bmp, &Jpg, &Gif, &Png}) item->SetRadioItem(true);
    Bmp.SetChecked(true);
  }

  // The checked type item's caption, "" when none.
  std::string Checked() const {
    // The first checked item in this order decides the answer.
    for (const gui::TMenuItem* item : {&Bmp, &Jpg, &Gif, &Png})
      if (item->Checked()) return item->Caption();
    return "";
  }

  // Made on first use and kept for the whole test. Tables that rewrite "option.ini" between rounds
  // thus also show that the commands read the settings afresh and hold no earlier values.
  TSnapshots& Snapshots() {
    if (!FSnapshots) FSnapshots = std::make_unique<TSnapshots>(MakeContext(), TSnapshotTypeItems{&Bmp, &Jpg, &Gif, &Png});
    return *FSnapshots;
  }

  // The folder used when "Dir" is missing, empty or "Error".
  std::string DefaultSnapshots() const { return Home() + "/Tarsimo视频软件/快照"; }

  // At three bytes a pixel a row takes 99 bytes, which BMP pads to 100.
  const TBitmap Frame{33, 17};  // odd width: padded scan lines
  // The order of these members matters: Types is built on Menu's root item and the four type items
  // on Types, and members are initialised in the order they are declared.
  gui::TPopupMenu Menu;
  gui::TMenuItem Types{&Menu.Items(), "N27", "快照保存类型"};
  gui::TMenuItem Bmp{&Types, "BMP1", "BMP"};
  gui::TMenuItem Jpg{&Types, "JPG1", "JPG"};
  gui::TMenuItem Gif{&Types, "GIF1", "GIF"};
  gui::TMenuItem Png{&Types, "PNG1", "PNG"};

private:
  // Declared last, so it is destroyed first, while the menu items it points to still exist.
  std::unique_ptr<TSnapshots> FSnapshots;
};

TEST_F(SnapshotsTest, WithoutAPictureTheFolderAndTypeAreStillSettled) {
  // Sets the menu against the missing "Picture" value: BMP must be checked again afterwards, so
  // the stored setting decides and not the menu.
  Jpg.SetChecked(true);
  EXPECT_FALSE(Snapshots().TakeSnapshot(TBitmap(), "/v/clip.mp4"));
  EXPECT_TRUE(fs::is_directory(DefaultSnapshots()));
  EXPECT_TRUE(FilesIn(DefaultSnapshots()).empty());
  EXPECT_EQ(ReadIni("SnapShot", "Dir"), DefaultSnapshots());
  EXPECT_EQ(ReadIni("SnapShot", "Picture"), "BMP");
  EXPECT_EQ(Checked(), "BMP");
  EXPECT_TRUE(Dialogs.Shown().empty());
}

// A name is the movie's base name, "_", the lowest free number from 1 and the type's extension.
// With clip_1.jpg and clip_2.jpg present the result is clip_3.jpg; with clip_2.jpg alone it is
// clip_1.jpg.
TEST_F(SnapshotsTest, NamesTakeTheFirstFreeNumberPerExtension) {
  struct Case {
    std::string Picture;
    std::vector<std::string> Existing;  // a trailing '/' makes a folder
    std::string Movie;
    std::string Expected;
  };
  const std::vector<Case> cases = {
      {"JPG", {"clip_1.jpg", "clip_2.jpg"}, "/v/clip.mp4", "clip_3.jpg"},
      {"JPG", {"clip_2.jpg"}, "/v/clip.mp4", "clip_1.jpg"},         // a deleted number is used again
      {"JPG", {"clip_1.bmp", "clip_1.png"}, "/v/clip.mp4", "clip_1.jpg"},  // numbers count per extension
      {"PNG", {"a.b_1.png"}, "/v/a.b.mp4", "a.b_2.png"},            // only the last extension goes
      {"GIF", {}, "/v/no extension", "no extension_1.gif"},
      {"BMP", {"clip_10.bmp", "clip_9.bmp"}, "/v/clip.avi", "clip_1.bmp"},
  };
  testing_support::TempDir shots("tarsimo-shots");
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Expected);
    // A new folder for each round, so pictures saved by earlier rounds take no numbers.
    const std::string folder = shots.File("round" + std::to_string(++round));
    fs::create_directories(folder);
    for (const std::string& name : c.Existing) std::ofstream(folder + "/" + name) << "old";
    WriteIni("[SnapShot]\nDir=" + folder + "\nPicture=" + c.Picture + "\n");
    const std::optional<std::string> saved = Snapshots().TakeSnapshot(Frame, c.Movie);
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, folder + "/" + c.Expected);
    EXPECT_EQ(Magic(*saved), c.Picture);
    EXPECT_EQ(Checked(), c.Picture);
    // Exactly one file was added: a save over an existing file would leave the count unchanged.
    EXPECT_EQ(FilesIn(folder).size(), c.Existing.size() + 1);
  }
  // A folder with the name of a snapshot does not take its number.
  const std::string folder = shots.File("with-folder");
  // Number 1 is held by a folder and number 2 by a file, so a check for mere existence would give
  // 3. The name function is called alone, because a picture could not be written over the folder.
  fs::create_directories(folder + "/clip_1.jpg");
  std::ofstream(folder + "/clip_2.jpg") << "old";
  EXPECT_EQ(NextSnapshotFileName(folder, "clip", ".jpg"), folder + "/clip_1.jpg");
}

TEST_F(SnapshotsTest, StoredSettingsAndWhatIsWrittenBack) {
  testing_support::TempDir shots("tarsimo-shots");
  struct Case {
    std::string Ini;
    std::string Folder;       // where the picture goes ("" = the default folder)
    std::string StoredDir;    // "Dir" afterwards
    std::string Picture;      // saved type, also "Picture" afterwards
  };
  const std::string nested = shots.File("new/deeper/shots");
  // The trailing slash is neither removed for the file name nor when the setting is written back.
  const std::string trailing = shots.File("trailing") + "/";
  const std::vector<Case> cases = {
      {"[SnapShot]\nDir=\nPicture=jpg\n", "", DefaultSnapshots(), "BMP"},           // lower case is unknown
      {"[SnapShot]\nDir=Error\nPicture=PNG\n", "", DefaultSnapshots(), "PNG"},
      {"[SnapShot]\nDir=" + nested + "\nPicture=GIF\n", nested, nested, "GIF"},       // made, kept as it is
      {"[SnapShot]\nDir=" + trailing + "\nPicture=JPG\n", trailing, trailing, "JPG"},
      {"[Other]\nx=1\n", "", DefaultSnapshots(), "BMP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Ini);
    WriteIni(c.Ini);
    const std::optional<std::string> saved = Snapshots().TakeSnapshot(Frame, "/v/clip.mp4");
    ASSERT_TRUE(saved);
    const std::string folder = c.Folder.empty() ? DefaultSnapshots() : c.Folder;
    EXPECT_EQ(*saved, folder + "/clip_1" + SnapshotExtension(c.Picture));  // "x/" gives "x//clip_1..."
    EXPECT_TRUE(fs::is_regular_file(*saved));
    EXPECT_EQ(Magic(*saved), c.Picture);
    EXPECT_EQ(ReadIni("SnapShot", "Dir"), c.StoredDir);
    EXPECT_EQ(ReadIni("SnapShot", "Picture"), c.Picture);
    // Three cases share the default folder, and the first and last both save BMP. Without this
    // removal the last one would get clip_2.bmp and fail the name check above.
    fs::remove(*saved);
  }
}

// The stored folder lies below a regular file, so it cannot be created. The save throws instead of
// moving to the default folder, and "Dir" keeps the user's value.
TEST_F(SnapshotsTest, AFolderThatCannotBeMadeFailsTheSaveAndKeepsTheSetting) {
  testing_support::TempDir shots("tarsimo-shots");
  const std::string blocker = shots.File("a-file");
  std::ofstream(blocker) << "x";
  const std::string folder = blocker + "/shots";
  WriteIni("[SnapShot]\nDir=" + folder + "\nPicture=PNG\n");
  try {
    Snapshots().TakeSnapshot(Frame, "/v/clip.mp4");
    ADD_FAILURE() << "the save did not fail";
  } catch (const Exception& error) {
    // The message must hold the full target path, so the file name is already settled when the
    // save fails, with number 1 although the folder does not exist.
    EXPECT_NE(error.Message().find(folder + "/clip_1.png"), std::string::npos) << error.Message();
  }
  EXPECT_EQ(ReadIni("SnapShot", "Dir"), folder);
  EXPECT_FALSE(fs::exists(DefaultSnapshots()));
  EXPECT_TRUE(Dialogs.Shown().empty());
}

TEST_F(SnapshotsTest, TypeItemsAndTheSettingsCommand) {
  Snapshots().ChoosePictureType("GIF");
  EXPECT_EQ(ReadIni("SnapShot", "Picture"), "GIF");
  EXPECT_EQ(Checked(), "GIF");
  EXPECT_FALSE(fs::exists(DefaultSnapshots()));  // a type item touches no folder

  WriteIni("[SnapShot]\nPicture=PNG\n");
  EXPECT_EQ(Snapshots().ShowPictureType(), "PNG");
  EXPECT_EQ(Checked(), "PNG");
  // Type texts are compared exactly: "Png" counts as unknown, and BMP replaces it in the menu and
  // in the file.
  WriteIni("[SnapShot]\nPicture=Png\n");
  EXPECT_EQ(Snapshots().ShowPictureType(), "BMP");
  EXPECT_EQ(ReadIni("SnapShot", "Picture"), "BMP");
  EXPECT_EQ(Checked(), "BMP");
  EXPECT_EQ(ReadIni("SnapShot", "Dir"), "<missing>");  // the settings command leaves the folder alone
}

TEST_F(SnapshotsTest, OpenFolderMakesAndStoresTheDefault) {
  Snapshots().OpenFolder();
  // Comparing the whole list also proves that the folder was opened once.
  EXPECT_EQ(Shell.Opened, std::vector<std::string>{DefaultSnapshots()});
  EXPECT_TRUE(fs::is_directory(DefaultSnapshots()));
  EXPECT_EQ(ReadIni("SnapShot", "Dir"), DefaultSnapshots());
}

// What counts is the folder the dialog holds after it closes, not the answer: it is stored if it
// exists, even after a cancel.
TEST_F(SnapshotsTest, ChooseFolderStoresTheDialogsFolderConfirmedOrNot) {
  testing_support::TempDir shots("tarsimo-shots");
  gui::TSelectDirectoryDialog dialog(nullptr, "bsSkinSelectDirectoryDialog2");
  dialog.Title = "选择输出目录";

  Dialogs.AnswerCancel(gui::TDialogKind::SelectFolder);  // nothing confirmed yet: nothing stored
  Snapshots().ChooseFolder(dialog);
  EXPECT_EQ(ReadIni("SnapShot", "Dir"), "<missing>");

  Dialogs.AnswerFolder(shots.Path().string());
  Snapshots().ChooseFolder(dialog);
  EXPECT_EQ(ReadIni("SnapShot", "Dir"), shots.Path().string());

  // Overwrites the stored value so that the next write can be seen; otherwise "Dir" would already
  // hold the expected folder.
  WriteIni("[SnapShot]\nDir=/elsewhere\n");
  Dialogs.AnswerCancel(gui::TDialogKind::SelectFolder);  // the dialog keeps the folder last confirmed
  Snapshots().ChooseFolder(dialog);
  EXPECT_EQ(ReadIni("SnapShot", "Dir"), shots.Path().string());

  fs::remove_all(shots.Path());
  WriteIni("[SnapShot]\nDir=/elsewhere\n");
  Dialogs.AnswerCancel(gui::TDialogKind::SelectFolder);  // that folder is gone: nothing stored
  Snapshots().ChooseFolder(dialog);
  EXPECT_EQ(ReadIni("SnapShot", "Dir"), "/elsewhere");
  ASSERT_EQ(Dialogs.Shown().size(), 4u);
  EXPECT_EQ(Dialogs.Shown()[0].Title, "选择输出目录");
}

// The chosen name is used as it stands, with no number or extension added. Its extension, in
// either case, selects BMP; others, and none, give JPEG data, so "x.PNG" holds a JPEG picture.
TEST_F(SnapshotsTest, CaptureSavesBmpByExtensionElseJpeg) {
  testing_support::TempDir shots("tarsimo-shots");
  gui::TSavePictureDialog dialog(nullptr, "SavePictureDialog1");

  EXPECT_FALSE(Snapshots().Capture(TBitmap(), dialog));  // no picture: no dialog
  EXPECT_TRUE(Dialogs.Shown().empty());

  Dialogs.AnswerCancel(gui::TDialogKind::SavePicture);
  EXPECT_FALSE(Snapshots().Capture(Frame, dialog));

  struct Case {
    std::string Name;
    std::string Format;
  };
  for (const Case& c : std::vector<Case>{{"x.PNG", "JPG"}, {"x.BMP", "BMP"}, {"y.bmp", "BMP"}, {"z", "JPG"}}) {
    SCOPED_TRACE(c.Name);
    Dialogs.AnswerSavePicture(shots.File(c.Name));
    const std::optional<std::string> saved = Snapshots().Capture(Frame, dialog);
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, shots.File(c.Name));
    EXPECT_EQ(Magic(*saved), c.Format);
  }
  // One file for each of the four names; the cancelled capture left nothing behind.
  EXPECT_EQ(FilesIn(shots.Path().string()).size(), 4u);
  EXPECT_EQ(ReadIni("SnapShot", "Dir"), "<missing>");  // the capture command uses no settings
}

}  // namespace
