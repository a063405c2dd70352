#include "tools/work_display.h"

#include "console/app_state.h"
#include "console/message_box.h"
#include "console/screen.h"
#include "console/text_utils.h"
#include "platform/memory.h"

#include <string>

namespace {

constexpr int Row = 25, SpinnerCol = 47, SortingCol = 34, MemoryCol = 65;
constexpr int MemoryWidth = 7;
constexpr long long PresentEvery = 256;

} // namespace

void WorkStep(long long item) {
    ProgressSpinner(item, Row, SpinnerCol);
    if (item % PresentEvery == 0) PresentWhileWorking();
}

void SortWithDisplay(const std::function<void()>& sort) {
    const std::string notice = "Sorting ...";
    PutText(notice, Row, SortingCol, Attr.Normal);
    PresentWhileWorking();
    sort();
    PutText(std::string(notice.size(), ' '), Row, SortingCol, Attr.Normal);
}

void ShowFreeMemoryFigure() {
    std::string text = FreeMemoryText(FreeMemoryBytes());
    text.resize(MemoryWidth, ' ');
    PutText(text, Row, MemoryCol, Attr.Normal);
    PresentWhileWorking();
}
