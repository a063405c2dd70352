/*
 * Shows on row 25 that a long task is running, by drawing there and presenting the screen from
 * inside the work.
 */
#include "tools/work_display.h"

#include "console/app_state.h"
#include "console/free_memory_figure.h"
#include "console/message_box.h"
#include "console/message_table.h"
#include "console/screen.h"

#include <string>

namespace {

constexpr int Row = 25, SpinnerCol = 47, SortingCol = 34;
constexpr long long PresentEvery = 256;

} // namespace

void WorkStep(long long item) {
    ProgressSpinner(item, Row, SpinnerCol);
    if (item % PresentEvery == 0) PresentWhileWorking();
}

void SortWithDisplay(const std::function<void()>& sort) {
    const std::string& notice = Msg(kSortingDots);
    PutText(notice, Row, SortingCol, Attr.Normal);
    // Presented before the sort starts, because sort() keeps control until it returns and the
    // notice would otherwise stay unseen.
    PresentWhileWorking();
    sort();
    PutText(std::string(notice.size(), ' '), Row, SortingCol, Attr.Normal);
}

void ShowFreeMemoryFigure() {
    ShowFreeMemory();
    PresentWhileWorking();
}
