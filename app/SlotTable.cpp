/*
 * Keeps each slot's state inside its output record and checks the index before touching a record.
 * Fill and MarkDeleted set the state whatever it was before. Of the methods only Reset frees
 * slots, so FirstFree passes over a deleted slot until then.
 */
#include "app/SlotTable.h"

namespace {
bool InRange(int AIndex) { return AIndex >= 0 && AIndex < kSlotCount; }
}  // namespace

void TSlotTable::Reset() {
  for (TOutputOptions& output : OO1) output.AudioLanguage = slot_state::kFree;
}

std::string TSlotTable::State(int AIndex) const {
  return InRange(AIndex) ? OO1[static_cast<std::size_t>(AIndex)].AudioLanguage : std::string();
}

int TSlotTable::FirstFree() const {
  for (int i = 0; i < kSlotCount; ++i)
    if (OO1[static_cast<std::size_t>(i)].AudioLanguage == slot_state::kFree) return i;
  return -1;
}

void TSlotTable::Fill(int AIndex, const TInputOptions& AInput, const TOutputOptions& AOutput) {
  if (!InRange(AIndex)) return;
  IO1[static_cast<std::size_t>(AIndex)] = AInput;
  OO1[static_cast<std::size_t>(AIndex)] = AOutput;
  // Must come after the copy, which has just overwritten the slot's state with the audio language
  // of AOutput.
  OO1[static_cast<std::size_t>(AIndex)].AudioLanguage = slot_state::kFull;
}

void TSlotTable::MarkDeleted(int AIndex) {
  if (InRange(AIndex)) OO1[static_cast<std::size_t>(AIndex)].AudioLanguage = slot_state::kDeleted;
}

bool TSlotTable::IsStateText(const std::string& AText) {
  return AText == slot_state::kFree || AText == slot_state::kFull || AText == slot_state::kDeleted;
}

TOutputOptions TSlotTable::OutputOptionsForTask(int AIndex) const {
  TOutputOptions options = InRange(AIndex) ? OO1[static_cast<std::size_t>(AIndex)] : TOutputOptions{};
  if (IsStateText(options.AudioLanguage)) options.AudioLanguage.clear();
  return options;
}
