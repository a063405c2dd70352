/*
 * Shortens a byte count unit by unit to fit its field, then paints it blank-padded on the status
 * row.
 */
#include "console/free_memory.h"

#include "console/app_state.h"
#include "console/screen.h"
#include "platform/memory.h"

namespace {

constexpr int StatusRow = 25;
constexpr int MemoryColumn = 65;
constexpr size_t MemoryWidth = 7; // columns 65-71; column 72 holds DescLength

} // namespace

std::string FreeMemoryText(long long bytes) {
    if (bytes < 0) bytes = 0;
    std::string text = std::to_string(bytes);
    // Each step divides the original count again, rounding down: 12345678 has eight digits, so it
    // becomes 12056K, six characters.
    if (text.size() > MemoryWidth) text = std::to_string(bytes / 1024) + "K";
    if (text.size() > MemoryWidth) text = std::to_string(bytes / (1024 * 1024)) + "M";
    if (text.size() > MemoryWidth) text = std::to_string(bytes / (1024LL * 1024 * 1024)) + "G";
    return text;
}

void ShowFreeMemory() {
    std::string text = FreeMemoryText(FreeMemoryBytes());
    text.resize(MemoryWidth, ' ');
    PutText(text, StatusRow, MemoryColumn, Attr.Normal);
}
