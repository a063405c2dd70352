// The free-memory figure on row 25, written by the main loop and the FMS
// editor.
#pragma once

#include "platform/memory.h" // FreeMemoryText, the figure as shown

// Writes the free-memory figure at row 25 column 65 (seven columns).
void ShowFreeMemory();
