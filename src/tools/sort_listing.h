// Tools > Sort FMS Dir: writes the loaded listing, sorted DATED (insert
// mode 1) or ALPHA, to "SORTED.FMS" in the current directory, every entry
// with its extended lines above it, and then unloads the listing. The
// listing's own file is never written.
#pragma once

#include "console/tool_outcome.h"

// The sort without a screen: sorts the loaded listing into "SORTED.FMS"
// in the order of request.sortBy ("date", "name", or "" for the configured
// InsertMode). Findings: the note of extended lines left out. Status Ok,
// or Failed (SORTED.FMS as it was). Requires: a listing loaded; it stays
// loaded and unchanged.
void SortCore(const ToolRequest& request, ToolOutcome& out);
// `tarn-mgr sort`: loads CurFile when nothing is loaded, sorts, unloads.
bool BatchSort(const ToolRequest& request, ToolOutcome& out);

// The command; the caller saves and restores screen rows 2-25.
void SortListing();
