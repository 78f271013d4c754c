// The slot table: states, taking slots, and what reaches the converter.
#include <gtest/gtest.h>

#include "app/SlotTable.h"

namespace {

TEST(SlotTableTest, StatesFollowTakeRemoveAndReset) {
  auto slots = std::make_unique<TSlotTable>();
  EXPECT_EQ(slots->State(0), "");  // before the first reset
  slots->Reset();
  for (int i : {0, 250, 500}) EXPECT_EQ(slots->State(i), "kong");
  EXPECT_EQ(slots->State(-1), "");
  EXPECT_EQ(slots->State(501), "");
  EXPECT_EQ(slots->FirstFree(), 0);

  TInputOptions input;
  input.FileName = "/media/a.avi";
  TOutputOptions output;
  output.FileName = "/out/a.mp4";
  output.VideoBitrate = 800000;
  for (int i = 0; i < 3; ++i) slots->Fill(i, input, output);
  EXPECT_EQ(slots->State(2), "Full");
  EXPECT_EQ(slots->FirstFree(), 3);
  EXPECT_EQ(slots->IO1[1].FileName, "/media/a.avi");
  EXPECT_EQ(slots->OO1[1].VideoBitrate, 800000);

  // A removed row's slot is not taken again until the next reset, and keeps its records.
  slots->MarkDeleted(1);
  EXPECT_EQ(slots->State(1), "DELETED");
  EXPECT_EQ(slots->FirstFree(), 3);
  slots->Reset();
  EXPECT_EQ(slots->FirstFree(), 0);
  EXPECT_EQ(slots->IO1[1].FileName, "/media/a.avi");

  // Out of range: ignored.
  slots->Fill(501, input, output);
  slots->MarkDeleted(-1);
  for (int i = 0; i < kSlotCount; ++i) slots->Fill(i, input, output);
  EXPECT_EQ(slots->FirstFree(), -1);
}

TEST(SlotTableTest, TheSlotStateNeverBecomesTheAudioLanguage) {
  auto slots = std::make_unique<TSlotTable>();
  slots->Reset();
  TOutputOptions output;
  output.FileName = "/out/a.mp4";
  slots->Fill(0, TInputOptions{}, output);
  slots->Fill(1, TInputOptions{}, output);
  slots->MarkDeleted(1);
  EXPECT_EQ(slots->OutputOptionsForTask(0).AudioLanguage, "");  // "Full"
  EXPECT_EQ(slots->OutputOptionsForTask(1).AudioLanguage, "");  // "DELETED"
  EXPECT_EQ(slots->OutputOptionsForTask(2).AudioLanguage, "");  // "kong"
  EXPECT_EQ(slots->OutputOptionsForTask(0).FileName, "/out/a.mp4");
  // The state itself stays where it is.
  EXPECT_EQ(slots->State(0), "Full");
  // A real language set later is passed on.
  slots->OO1[3].AudioLanguage = "eng";
  EXPECT_EQ(slots->OutputOptionsForTask(3).AudioLanguage, "eng");
  EXPECT_TRUE(TSlotTable::IsStateText("kong"));
  EXPECT_FALSE(TSlotTable::IsStateText("full"));  // only the exact spellings
}

}  // namespace
