// How much memory the program could still allocate.
#pragma once

#include <string>

// Bytes the program could still allocate: the host's available memory, or a
// lower limit of the process (address-space rlimit) or of its cgroup. When
// TARN_FREE_MEMORY is set to a number of bytes, that number is returned
// instead (tests of the refusals use it).
long long FreeMemoryBytes();

// The free-memory figure as row 25 shows it from column 65: bytes, or K or
// M when the byte count has more than seven digits, so that it never
// reaches column 72.
std::string FreeMemoryText(long long bytes);
