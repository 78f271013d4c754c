#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "catalogue/FormatCatalogue.h"
#include "catalogue/OutputFileName.h"
#include "catalogue/PresetDefaults.h"
#include "tests/support/TestSupport.h"

using namespace catalogue;

namespace {

void Touch(const std::string& APath) { std::ofstream(APath) << "x"; }

}  // namespace

TEST(OutputFileName, ChangeFileExtReplacesOnlyTheLastExtension) {
  struct Case {
    const char *Name, *Ext, *Result;
  } cases[] = {
      {"/in/movie.part1.mkv", ".avi", "movie.part1.avi"},
      {"/in/noext", ".avi", "noext.avi"},
      {"/in.dir/noext", ".avi", "noext.avi"},  // a dot in the folder is no extension
      {"clip.mp4", ".avi", "clip.avi"},
      {"clip.", ".mp3", "clip.mp3"},
      {"", ".avi", ".avi"},
      {"/in/中文 名.rmvb", ".mp4", "中文 名.mp4"},
  };
  for (const Case& c : cases) EXPECT_EQ(ChangeFileExt(c.Name, c.Ext), c.Result) << c.Name;
  EXPECT_EQ(JoinOutputPath("/out", "a.mp4"), "/out/a.mp4");
  EXPECT_EQ(JoinOutputPath("/out/", "a.mp4"), "/out/a.mp4");
  EXPECT_EQ(JoinOutputPath("/out", ""), "/out/");
}

TEST(OutputFileName, CollisionPolicyInAFolder) {
  testing_support::TempDir dir("catalogue");
  const std::string folder = dir.Path().string();
  const TUsedNames none;

  // Nothing there: the plain name under both policies.
  EXPECT_EQ(ResolveOutputName(folder, "clip.mp4", TCollisionPolicy::Rename, none), "clip.mp4");

  // Only clip_1.mp4 there: the plain name is free.
  Touch(folder + "/clip_1.mp4");
  EXPECT_EQ(ResolveOutputName(folder, "clip.mp4", TCollisionPolicy::Rename, none), "clip.mp4");

  // clip.mp4 and clip_1.mp4 there: rename takes clip_2.mp4, overwrite the plain name.
  Touch(folder + "/clip.mp4");
  EXPECT_EQ(ResolveOutputName(folder, "clip.mp4", TCollisionPolicy::Rename, none), "clip_2.mp4");
  EXPECT_EQ(ResolveOutputName(folder, "clip.mp4", TCollisionPolicy::Overwrite, none), "clip.mp4");
  EXPECT_EQ(OutputPathForInput(folder, "/in/clip.avi", ".mp4", TCollisionPolicy::Rename, none),
            folder + "/clip_2.mp4");

  // A folder of the name does not count as an existing file.
  std::filesystem::create_directory(folder + "/dir.mp4");
  EXPECT_EQ(ResolveOutputName(folder, "dir.mp4", TCollisionPolicy::Rename, none), "dir.mp4");

  // A name without extension is numbered at its end.
  Touch(folder + "/plain");
  EXPECT_EQ(ResolveOutputName(folder, "plain", TCollisionPolicy::Rename, none), "plain_1");
}

// Two inputs of the same name from different folders, added one after the other before either output
// exists: the second must not get the path of the first.
TEST(OutputFileName, RenameSkipsNamesOtherRowsUse) {
  testing_support::TempDir dir("catalogue");
  const std::string folder = dir.Path().string();
  TUsedNames used;
  const std::string first = OutputPathForInput(folder, "/a/clip.avi", ".mp4", TCollisionPolicy::Rename, used);
  EXPECT_EQ(first, folder + "/clip.mp4");
  used.insert(FileNamePart(first));
  const std::string second = OutputPathForInput(folder, "/b/clip.avi", ".mp4", TCollisionPolicy::Rename, used);
  EXPECT_EQ(second, folder + "/clip_1.mp4");

  // Existing files and used names are skipped together.
  Touch(folder + "/clip_2.mp4");
  used.insert("clip_1.mp4");
  EXPECT_EQ(ResolveOutputName(folder, "clip.mp4", TCollisionPolicy::Rename, used), "clip_3.mp4");

  // Overwrite is the user's choice to write over an existing file, never over another row's output.
  EXPECT_EQ(OutputPathForInput(folder, "/b/clip.avi", ".mp4", TCollisionPolicy::Overwrite, used),
            folder + "/clip_2.mp4");
  EXPECT_EQ(OutputPathForInput(folder, "/b/clip.avi", ".mp4", TCollisionPolicy::Overwrite, {}),
            folder + "/clip.mp4");
}

// The whole preset step for a new file uses the same rule.
TEST(OutputFileName, PresetStepOfANewFileResolvesCollisions) {
  testing_support::TempDir dir("catalogue");
  const std::string folder = dir.Path().string();
  Touch(folder + "/clip.avi");
  TCurrentOutputSettings s;
  s.Video_AddFileName = "/in/clip.mkv";
  ApplyPresetToNewFile(100, folder, TCollisionPolicy::Rename, {"clip_1.avi"}, s);
  EXPECT_EQ(s.Video_OutPutFileName, folder + "/clip_2.avi");
  ApplyPresetToNewFile(100, folder, TCollisionPolicy::Overwrite, {"clip_1.avi"}, s);
  EXPECT_EQ(s.Video_OutPutFileName, folder + "/clip.avi");
}

// A new file's output takes the extension its format's caption shows, for every preset: also where the
// preset's own output extension differs (1602 ".mp4" under "(*.avi)", 2001, 2006, 2009, 2102, 3200, 3400).
TEST(OutputFileName, ANewFilesExtensionIsTheOneItsFormatsCaptionShows) {
  testing_support::TempDir dir("catalogue");
  const std::string folder = dir.Path().string();
  for (int code : AllPresetCodes()) {
    SCOPED_TRACE(code);
    TCurrentOutputSettings s;
    s.Video_AddFileName = "/in/clip.mkv";
    ASSERT_NE(ApplyPresetToNewFile(code, folder, TCollisionPolicy::Overwrite, {}, s), nullptr);
    EXPECT_EQ(s.Video_OutPutFileName, folder + "/clip" + OutputExtensionOfCaption(FindFormat(code)->Caption));
  }
  TCurrentOutputSettings s;
  s.Video_AddFileName = "/in/clip.mkv";
  ApplyPresetToNewFile(1602, folder, TCollisionPolicy::Overwrite, {}, s);
  EXPECT_EQ(s.Video_OutPutFileName, folder + "/clip.avi");
}

// A format change gives the row's output name the new extension and then applies the collision rule.
TEST(OutputFileName, FormatChangeAppliesTheCollisionRule) {
  testing_support::TempDir dir("catalogue");
  const std::string folder = dir.Path().string();
  EXPECT_EQ(OutputNameForFormatChange(folder, "clip.mp4", ".avi", TCollisionPolicy::Rename, {}), "clip.avi");
  EXPECT_EQ(OutputNameForFormatChange(folder, "/some/folder/clip.mp4", ".avi", TCollisionPolicy::Rename, {}),
            "clip.avi");
  Touch(folder + "/clip.avi");
  EXPECT_EQ(OutputNameForFormatChange(folder, "clip.mp4", ".avi", TCollisionPolicy::Rename, {}), "clip_1.avi");
  EXPECT_EQ(OutputNameForFormatChange(folder, "clip.mp4", ".avi", TCollisionPolicy::Rename, {"clip_1.avi"}),
            "clip_2.avi");
  EXPECT_EQ(OutputNameForFormatChange(folder, "clip.mp4", ".avi", TCollisionPolicy::Overwrite, {"clip_1.avi"}),
            "clip.avi");
}
