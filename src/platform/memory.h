// How much memory the program could still allocate.
#pragma once

#include <cstddef>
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

// A large buffer of anonymous memory: mapped on large-page (2 MiB)
// boundaries, its length rounded up to whole large pages, with large pages
// asked for, so that filling it meets one first touch per 2 MiB instead of
// one per 4 KiB where the host gives large pages, and works as before where
// it does not. Its bytes are not cleared beforehand: the host gives zero
// pages at the first touch, and the caller fills what it uses. `data` is
// null when the host refuses the memory.
struct LargeBuffer {
    char* data = nullptr;
    std::size_t bytes = 0; // the mapped length, whole large pages
};
constexpr std::size_t LargePageBytes = std::size_t{2} << 20;
LargeBuffer MapLargeBuffer(std::size_t bytes);
// Gives the buffer's memory back; the buffer is empty afterwards.
void UnmapLargeBuffer(LargeBuffer& buffer);
