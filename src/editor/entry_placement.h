// Placing a new entry in the loaded listing: by date (InsertMode 1) or by
// name (InsertMode 2). The sysop sees the lines above the place and accepts
// with Enter or Ins; the entry and its extended lines come from the
// EntryBuffer, which keeps them when nothing is inserted (Return With).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fms/listing_store.h"

// Where an entry dated `date` (MM-DD-YY) goes in dated mode: 0 to append
// it, else the line it goes before.
int32_t DatedPlace(std::string_view date);
// Where an entry named `name` (columns 1-13) goes in alphabetical mode: 0
// when no line qualifies, else the line it goes before.
int32_t AlphabeticalPlace(std::string_view name);
// The place moved up over the extended lines directly above it.
int32_t AboveExtendedLines(int32_t place, int limit);

// Where the entry in the EntryBuffer goes, without showing or asking:
// `found` the line the rule found (0 when none), `place` the line it goes
// before once moved over the extended lines above it; `place` is 0 to
// append it (dated mode) and -1 when no line qualifies (alphabetical mode:
// nothing is inserted).
struct EntryPlacement {
    int32_t found = 0;
    int32_t place = 0;
};
EntryPlacement FindEntryPlace();

// The whole placement of the entry in the EntryBuffer: find the place, show
// it, ask, and insert or append.
void PlaceEntry();

// Many entries placed at once (the batch import): each entry's lines as
// InsertEntry takes them from the EntryBuffer (extended lines, then the
// entry line last).
struct PendingEntry {
    std::vector<std::string> lines;
};
// Places the entries as FindEntryPlace and an insert at its place would,
// one after the other in this order, and gives the same listing; but the
// places are worked out from one pass over the loaded lines and the
// entries inserted from the end of the listing up, so that the cost is a
// sort of the entries and one pass over the listing. placed[i] is false
// for an entry no line qualifies for (alphabetical mode). A refusal of the
// store (no room) is returned and leaves the entries not yet inserted out.
StoreReport PlaceEntries(const std::vector<PendingEntry>& entries, std::vector<bool>& placed);
