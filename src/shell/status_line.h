// Row 25: the status line, and the free-memory figure the main loop writes
// into it.
#pragma once

#include <string>

#include "platform/memory.h" // FreeMemoryText, the figure this line shows

// Redraws row 25 and sets the texts of the Config menu's three toggle items
// (BackUp, InsMode, Shunt) to show their state. Installed as StatusLineHook.
void DrawStatusLine();

// Writes the free-memory figure at row 25 column 65 (seven columns).
void ShowFreeMemory();
