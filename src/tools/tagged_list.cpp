#include "tools/tagged_list.h"

#include "console/app_state.h"
#include "console/keys.h"
#include "console/message_box.h"
#include "console/message_table.h"
#include "console/result_file.h"
#include "console/screen.h"
#include "console/text_utils.h"
#include "fms/listing_store.h"
#include "tools/category_file.h" // TrimBlanks
#include "tools/work_display.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace {

const std::string ListName = "Tagged.Lst";
constexpr std::size_t TagFrom = 13, TagWidth = 10; // columns 14-23

bool Tagged(std::string_view line) {
    return line.substr(std::min(line.size(), TagFrom), TagWidth).find('{') !=
           std::string_view::npos;
}

void Box(const std::string& text) {
    MessageBox(text, std::clamp(static_cast<int>(text.size()), 1, 76), 10);
}

bool ScanConfirmed() {
    Box(Msg(254));
    std::string answer = "Y";
    int key = 0;
    AskChoice(answer, "", key, Attr.Normal, Attr.InputField, 11, 61);
    MessageBox("", 0, 0);
    return key == 'Y' || key == Key::Enter;
}

// Writes the list; false (error kept in the file) when it failed.
bool WriteTaggedList(ResultFile& list) {
    if (!list.Begin(ListName)) return false;
    list.Line(Msg(255));
    const int32_t count = FmsStore.Count();
    for (int32_t i = 1; i <= count; ++i) {
        WorkStep(i);
        const std::string line = FmsStore.LineAt(i);
        if (Tagged(line)) list.Line(TrimBlanks(line));
    }
    return list.Finish();
}

} // namespace

void ListTaggedFiles() {
    // Told at the cursor, and seen until a key: the caller restores the rows.
    if (!Flag(FmsLoaded) || FmsStore.Count() == 0) {
        PutTextAtCursor(Msg(Flag(FmsLoaded) ? 253 : 252), Attr.Normal);
        WaitKey();
        return;
    }
    if (!ScanConfirmed()) return;
    ResultFile list;
    Box(WriteTaggedList(list) ? Msg(256) : ErrorNotice(list.Error()));
    WaitKey();
    MessageBox("", 0, 0);
}

void TaggedListCommand() {
    const SavedBlock rows = SaveRect(2, 1, 25, ScreenCols);
    ListTaggedFiles();
    RestoreRect(2, 1, 25, ScreenCols, rows);
}
