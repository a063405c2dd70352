// The free-memory figure of row 25, shown by the main loop and refreshed
// by long tools while they work.
#pragma once

#include <string>

// The figure as shown from row 25 column 65: bytes, or K or M when the
// byte count has more than seven digits, so that it never reaches column 72.
std::string FreeMemoryText(long long bytes);

// Writes the free-memory figure at row 25 column 65 (seven columns).
void ShowFreeMemory();
