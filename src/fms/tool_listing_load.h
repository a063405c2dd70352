// The listing load of a tool's batch front: the listing loaded unless it
// already is, and a refused or failed load turned into the tool's outcome.
#pragma once

#include "console/tool_outcome.h"

// How the failure's text names the error.
enum class LoadErrorText {
    AsStoreTells, // the store's notice as it stands
    Numbered,     // with "Error N occurred - text.  " before it where it lacks the number
};

// Which listing the tool works on.
enum class ListingSource {
    LoadedOrDisk, // the loaded one; CurFile read from disk when none is loaded
    Disk,         // CurFile read from disk afresh, whatever is loaded
};

// Loads CurFile as `source` says. True when a listing is loaded
// afterwards; otherwise `out` is reset to a failure that holds the
// store's error number and notice, and false is returned.
bool LoadListingForTool(ToolOutcome& out, LoadErrorText form = LoadErrorText::AsStoreTells,
                        ListingSource source = ListingSource::LoadedOrDisk);
