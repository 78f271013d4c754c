// Lookup of a preset table's entry by its code. Constant data; callable from any thread.
#pragma once

#include <algorithm>
#include <span>

namespace catalogue {

// The entry whose Code is ACode in ATable (sorted by Code), or nullptr when there is none.
template <class TEntry>
const TEntry* FindByCode(std::span<const TEntry> ATable, int ACode) {
  const auto it = std::lower_bound(ATable.begin(), ATable.end(), ACode,
                                   [](const TEntry& AEntry, int AValue) { return AEntry.Code < AValue; });
  return it != ATable.end() && it->Code == ACode ? &*it : nullptr;
}

}  // namespace catalogue
