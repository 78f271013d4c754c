// Conversion tasks and the task list: extra options texts, stored option records, probes, list order.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Src/FFmpegVCL/ExtOptions.h"
#include "Src/FFmpegVCL/FFmpegTask.h"
#include "tests/engine/ConverterTestSupport.h"

using converter_tests::TTestTask;

namespace {

// Flattens the list to one "[name|value]" group per option, so a single string comparison checks
// count, order and the split: "a=1\n\nb=2" gives "[a|1][|][b|2]".
std::string Joined(const TExtOptionList& AList) {
  std::string text;
  for (const TExtOption& option : AList) text += "[" + option.Name + "|" + option.Value + "]";
  return text;
}

}  // namespace

// The first '=' splits name from value and later ones stay in the value. Blanks at the outer ends
// go, but those around '=' stay, so " x = y " gives the name "x " and the value " y". The flag
// lowers names, not values, and only an upper-case <CRLF> separates lines.
TEST(ExtOptions, ParsingTable) {
  struct Case {
    const char* Text;
    bool Lower;
    const char* Expected;
  } cases[] = {
      {"", true, ""},
      {"  \t\r\n ", true, ""},
      {"ab=128000<CRLF>an", true, "[ab|128000][an|]"},
      {"a=1\r\nb=2\rc=3\nd=4", true, "[a|1][b|2][c|3][d|4]"},
      {"  VCodec=MPEG4 \r\n", true, "[vcodec|MPEG4]"},
      {"VCodec=MPEG4", false, "[VCodec|MPEG4]"},
      {"metadata=title=a=b", true, "[metadata|title=a=b]"},
      {"a=1\n\nb=2", true, "[a|1][|][b|2]"},
      {" x = y ", true, "[x | y]"},
      {"a=1<crlf>b=2", true, "[a|1<crlf>b=2]"},
      {"a=1<CRLF><CRLF>b=2", true, "[a|1][|][b|2]"},
      {"=v", true, "[|v]"},
  };
  for (const Case& c : cases) EXPECT_EQ(Joined(ParseExtOptions(c.Text, c.Lower)), c.Expected) << c.Text;
}

TEST(ExtOptions, NumbersAndNames) {
  // The second argument is the fallback for text that is not a whole number; 7 differs from every
  // number parsed here, so a fallback cannot pass for a result.
  EXPECT_EQ(ExtOptionToInt64("1500000", 7), 1500000);
  EXPECT_EQ(ExtOptionToInt64("-3", 7), -3);
  EXPECT_EQ(ExtOptionToInt64("+3", 7), 3);
  // blanks around the number are not part of it
  for (const char* padded : {" 5", "5 ", " \t5  ", " -5"}) EXPECT_EQ(std::llabs(ExtOptionToInt64(padded, 7)), 5) << padded;
  // A readable prefix such as the 12 of "12a" does not count, and a number too large for 64 bits
  // gives the fallback, not a clamped value.
  for (const char* bad : {"", " ", "1.5", "12a", "1 2", "+-3", "99999999999999999999"}) EXPECT_EQ(ExtOptionToInt64(bad, 7), 7) << bad;
  EXPECT_TRUE(SameOptionName("TimeStart", "timestart"));
  EXPECT_FALSE(SameOptionName("TimeStart", "TimeStar"));
}

class FFmpegTask : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries)); }
};

// Names reach the option dispatcher in lower case with their values unchanged; the codec and size
// lines count only before an input; the output set-up's own lines are never applied here.
TEST_F(FFmpegTask, ApplyExtOptionsBySide) {
  for (bool inputSide : {true, false}) {
    TTestTask task(2);
    task.Reset();
    // Mixes both line separators and upper-case names; "Fre" must keep its capital.
    task.ApplyExtOptions("AR=22050<CRLF>acodec=mp3\nS=320x240\nALANG=Fre\nnewaudio\nnewvideo=\nvf=scale=2:2", inputSide);
    EXPECT_EQ(task.Faudio_sample_rate, 22050);
    EXPECT_EQ(task.Faudio_language, "Fre");
    // On the output side the acodec and S lines are skipped, so the name stays empty and the width
    // 0.
    EXPECT_EQ(task.Faudio_codec_name, inputSide ? "mp3" : "");
    EXPECT_EQ(task.Fframe_width, inputSide ? 320 : 0);
  }
  TTestTask task(1);
  task.Reset();
  // A value that is no number throws instead of being ignored.
  EXPECT_THROW(task.ApplyExtOptions("ar=abc", true), Exception);
}

TEST_F(FFmpegTask, StoredRecordsAndProbes) {
  TTestTask task(2);
  EXPECT_EQ(task.InputOptions(0), nullptr);
  TInputOptions in;
  in.FileName = "a.avi";
  in.ProgramID = 3;
  task.SetInputOptions(1, in);
  // The task holds its own copy, so changing the record afterwards must not show in the stored
  // one.
  in.FileName = "changed";
  ASSERT_NE(task.InputOptions(1), nullptr);
  EXPECT_EQ(task.InputOptions(1)->FileName, "a.avi");
  // Resetting a stored record puts the defaults back and keeps the slot filled, unlike the empty
  // slot below.
  task.ResetInputOptions(1);
  ASSERT_NE(task.InputOptions(1), nullptr);
  EXPECT_EQ(task.InputOptions(1)->ProgramID, -1);
  EXPECT_EQ(task.InputOptions(1)->FileName, "");
  task.ResetOutputOptions(0);  // nothing stored: stays nothing
  EXPECT_EQ(task.OutputOptions(0), nullptr);

  // The first call makes the probe and later calls return the same one.
  TAVProbe* probe = task.GetAVProbe(1);
  EXPECT_EQ(task.GetAVProbe(1), probe);
  EXPECT_EQ(task.BoundAVProbe(1), nullptr);  // made, but bound to nothing
  // With two slots the valid indexes are 0 and 1, so these are the nearest bad ones on either
  // side.
  for (int bad : {-1, 2}) {
    try {
      task.GetAVProbe(bad);
      ADD_FAILURE() << bad;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "List index out of bounds (" + std::to_string(bad) + ")");
    }
  }
}

TEST_F(FFmpegTask, ListOrderAndIndexes) {
  TFFmpegList list;
  TFFmpeg* tasks[3];
  for (int i = 0; i < 3; ++i) {
    auto task = std::make_unique<TTestTask>(1);
    // The list takes ownership, so the raw pointers serve only to recognise the tasks.
    tasks[i] = task.get();
    EXPECT_EQ(list.Add(std::move(task)), i);
  }
  // The order is now 2, 1, 0; deleting the first leaves 1, 0.
  list.Exchange(0, 2);
  EXPECT_EQ(list.Items(0), tasks[2]);
  EXPECT_EQ(list.IndexOf(tasks[0]), 2);
  list.Delete(0);  // frees tasks[2]
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Items(0), tasks[1]);
  EXPECT_EQ(list.Items(1), tasks[0]);
  // This pointer dangles by now: compare it, never dereference it.
  EXPECT_EQ(list.IndexOf(tasks[2]), -1);
  EXPECT_THROW(list.Items(2), Exception);
  EXPECT_THROW(list.Delete(-1), Exception);
  EXPECT_THROW(list.Exchange(0, 5), Exception);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

// Freeing a task whose conversion runs stops it and waits for its thread before anything goes; the
// task reports its end once, not finished.
TEST_F(FFmpegTask, DeletingARunningTaskStopsAndWaits) {
  TFFmpegList list;
  auto owned = std::make_unique<TTestTask>(1);
  TTestTask* task = owned.get();
  task->MaxIterations = 0;
  std::atomic<int> ends{0};
  // Starts as true, so the false expected at the end must come from the handler.
  std::atomic<bool> finished{true};
  task->SetOnTerminate([&](TCustomFFmpeg* ASender) {
    finished = ASender->Finished();
    ++ends;
  });
  // Files have to be set before the start, since a run without them ends at once and hands out no
  // thread.
  task->PretendFiles(1, 1);
  list.Add(std::move(owned));
  TConvertThread* thread = task->StartConvert(true);
  ASSERT_NE(thread, nullptr);
  thread->Start();
  // More than two iterations prove that the loop is running when the delete comes.
  ASSERT_TRUE(testing_support::ServeMainThreadUntil([&] { return task->Iterations > 2; }));
  // The task is gone after this, so its results were copied out by the handler; they can be
  // checked without further waiting.
  list.Delete(0);
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(finished);
}
