// Row 25: the status line, and the free-memory figure the main loop writes
// into it.
#pragma once

#include <string>

// Redraws row 25 and sets the texts of the Config menu's three toggle items
// (BackUp, InsMode, Shunt) to show their state. Installed as StatusLineHook.
void DrawStatusLine();

// The free-memory figure as shown from row 25 column 65: bytes, or K or M
// when the byte count has more than seven digits, so that it never reaches
// column 72.
std::string FreeMemoryText(long long bytes);

// Writes the free-memory figure at row 25 column 65 (seven columns).
void ShowFreeMemory();
