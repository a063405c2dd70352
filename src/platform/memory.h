// How much memory the program could still allocate.
#pragma once

// Bytes the program could still allocate: the host's available memory, or a
// lower limit of the process (address-space rlimit) or of its cgroup. When
// TARN_FREE_MEMORY is set to a number of bytes, that number is returned
// instead (tests of the refusals use it).
long long FreeMemoryBytes();
