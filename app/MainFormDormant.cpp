// The main window's operations that no command reaches: the task list rebuilt from the slot table, a
// move up that takes the rows' slots along, and the ring sound. Main thread only.
#include <filesystem>
#include <utility>

#include "app/FileRows.h"
#include "app/MainForm.h"

using namespace gui;

void TForm1::WireDormantOperations() {
  Button14.OnClick = [this](TObject* ASender) { Button14Click(ASender); };
  Button27.OnClick = [this](TObject* ASender) { Button27Click(ASender); };
  Button29.OnClick = [this](TObject* ASender) { Button29Click(ASender); };
}

// Each task gets its own copies of the slot's options. A slot whose file cannot be opened is
// logged and skipped, so from there on the task numbers fall behind the slot numbers, and the
// output must be set by task, not by slot.
void TForm1::Button14Click(TObject*) {
  Quellin->ClearTasks();
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (FSlots->State(slot) != slot_state::kFull) continue;
    TInputOptions input = IO1[static_cast<std::size_t>(slot)];
    const int task = Quellin->AddTask(input.FileName, &input);
    if (task < 0) {
      mmoLog.AddLine("***File open error: " + Quellin->LastErrMsg());
      continue;
    }
    TOutputOptions output = FSlots->OutputOptionsForTask(slot);
    // Only the last part of the stored name is kept, so the file goes to FileOutPutPath whatever
    // folder the slot named.
    const std::string name = std::filesystem::path(OO1[static_cast<std::size_t>(slot)].FileName).filename().string();
    if (!Quellin->SetOutputFile(task, FileOutPutPath + "/" + name, &output))
      mmoLog.AddLine("***Cannot do convert, error: " + Quellin->LastErrMsg());
  }
}

void TForm1::Button27Click(TObject*) {
  TListItem* selected = lvFiles.Selected();
  if (!selected) return;
  const int from = selected->Index();
  if (from <= 0) return;
  MoveSelectedRow(-1);
  // MoveSelectedRow finishes an open rename first, which may write OO1 at the old position;
  // swapping afterwards carries that name along. Rows past the slot table have no entries to swap.
  if (from >= kSlotCount) return;
  std::swap(IO1[static_cast<std::size_t>(from)], IO1[static_cast<std::size_t>(from - 1)]);
  std::swap(OO1[static_cast<std::size_t>(from)], OO1[static_cast<std::size_t>(from - 1)]);
}

void TForm1::Button29Click(TObject*) {
  const std::string sound = FContext.Paths().ProgramFolder + "sounds/ring001.wav";
  std::error_code ec;
  // With an error_code a missing file gives false instead of an exception, and nothing is played.
  if (std::filesystem::is_regular_file(std::filesystem::path(sound), ec)) FContext.Shell().PlaySound(sound);
}
