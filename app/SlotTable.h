// The slot table of the main window: 501 pairs of option records (IO1, OO1), one pair per file of the
// conversion list, filled when a file is added and built upon when a batch starts (row r on slot r).
//
// The state of slot i is kept as a text in OO1[i].AudioLanguage: "kong" (free), "Full" (holds an added
// file's options) or "DELETED" (its row was removed). That field is also the audio language the
// converter writes into the output, so the records are never handed to the converter as they are:
// OutputOptionsForTask gives a copy without the state text.
//
// Threads: main thread only (a member of the main window).
#pragma once

#include <array>
#include <string>

#include "Src/FFmpeg/OptionRecords.h"

inline constexpr int kSlotCount = 501;  // indices 0 to 500; also the longest conversion list

namespace slot_state {
inline constexpr const char* kFree = "kong";
inline constexpr const char* kFull = "Full";
inline constexpr const char* kDeleted = "DELETED";
}  // namespace slot_state

class TSlotTable {
public:
  std::array<TInputOptions, kSlotCount> IO1;
  std::array<TOutputOptions, kSlotCount> OO1;

  // Every slot becomes free; the records keep their contents.
  void Reset();
  // The state text of slot AIndex (empty outside 0..500).
  std::string State(int AIndex) const;
  // The lowest free slot, or -1 when none is free.
  int FirstFree() const;
  // Copies the records into slot AIndex and marks it used (ignored outside 0..500).
  void Fill(int AIndex, const TInputOptions& AInput, const TOutputOptions& AOutput);
  // Marks slot AIndex as belonging to a removed row (ignored outside 0..500).
  void MarkDeleted(int AIndex);

  // True for the three state texts.
  static bool IsStateText(const std::string& AText);
  // A copy of OO1[AIndex] for the converter: an audio language that is a state text becomes empty.
  TOutputOptions OutputOptionsForTask(int AIndex) const;
};
