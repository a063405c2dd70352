// Row 25: the status line, and the free-memory figure the main loop writes
// into it.
#pragma once

#include "console/free_memory_figure.h"

// Redraws row 25 and sets the texts of the Config menu's three toggle items
// (BackUp, InsMode, Shunt) to show their state. Installed as StatusLineHook.
void DrawStatusLine();
