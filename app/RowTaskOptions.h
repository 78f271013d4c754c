// Turning a conversion-list row's texts into the slot records its task is built from at Start.
//
// A row keeps its output settings as texts (sub-items 10 to 23, see FileRows.h), written either from
// the output options record at add (numbers in decimal, -1 for "not set") or from the current output
// settings (with their sentinels "-1000", "-2000", "AUTO" and empty texts). Both forms are read here:
// an empty text, "AUTO" and the automatic audio bitrates leave the slot's own value in place.
//
// Pure routine; any thread.
#pragma once

#include <string>
#include <vector>

#include "Src/FFmpeg/OptionRecords.h"

// Writes the row's caption (AInput.FileName) and its settings texts (ASubItems, the row's 24
// sub-items) over the slot records AInput and AOutput. On a row whose settings were written whole (sub-item
// 21 not empty, as every add and every preset applied to a row leaves it) the fields of sub-items 10 to 22
// start from their defaults, so that an empty text means the default (on a disc row: the target's value);
// on any other row the fields it does not set keep what the slot holds.
// Raises Exception ("'x' is not a valid integer value") when a number text is not one; the fields before
// it are written then. Sub-items missing from ASubItems count as empty.
void RowTextsToSlotRecords(const std::string& ACaption, const std::vector<std::string>& ASubItems,
                           TInputOptions& AInput, TOutputOptions& AOutput);
