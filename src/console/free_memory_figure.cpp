/*
 * Formats the current free byte count and paints it on the status row.
 */
#include "console/free_memory_figure.h"

#include "console/app_state.h"
#include "console/screen.h"
#include "platform/memory.h"

namespace {

constexpr int StatusRow = 25;
constexpr int MemoryColumn = 65;
constexpr int MemoryWidth = 7; // columns 65-71; column 72 holds DescLength

} // namespace

void ShowFreeMemory() {
    std::string text = FreeMemoryText(FreeMemoryBytes());
    // The blanks erase what a longer earlier figure left behind.
    text.resize(MemoryWidth, ' ');
    PutText(text, StatusRow, MemoryColumn, Attr.Normal);
}
