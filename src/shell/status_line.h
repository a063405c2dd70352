// Row 25: the status line, and the free-memory figure the main loop writes
// into it.
#pragma once

#include <string>

// Redraws row 25 and sets the texts of the Config menu's three toggle items
// (BackUp, InsMode, Shunt) to show their state. Installed as StatusLineHook.
void DrawStatusLine();

// FreeMemoryText (the figure as row 25 shows it) is in console/text_utils.h.
#include "console/text_utils.h"

// Writes the free-memory figure at row 25 column 65 (seven columns).
void ShowFreeMemory();
