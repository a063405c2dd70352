// The free-memory figure on row 25, written by the main loop and the FMS
// editor.
#pragma once

#include <string>

// The figure as shown from row 25 column 65: bytes, or K or M when the byte
// count has more than seven digits, so that it never reaches column 72.
std::string FreeMemoryText(long long bytes);

// Writes the free-memory figure at row 25 column 65 (seven columns).
void ShowFreeMemory();
