// The listing load of a tool's batch front: the listing loaded unless it
// already is, and a refused or failed load turned into the tool's outcome.
#pragma once

#include "console/tool_outcome.h"

// How the failure's text names the error.
enum class LoadErrorText {
    AsStoreTells, // the store's notice as it stands
    Numbered,     // with "Error N occurred - text.  " before it where it lacks the number
};

// Loads CurFile when no listing is loaded. True when a listing is loaded
// afterwards; otherwise `out` is reset to a failure that holds the
// store's error number and notice, and false is returned.
bool LoadListingForTool(ToolOutcome& out, LoadErrorText form = LoadErrorText::AsStoreTells);
