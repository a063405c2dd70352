#include "tools/category_codes.h"

#include <algorithm>

#include "console/app_state.h"
#include "console/key_input.h"
#include "console/keys.h"
#include "console/message_box.h"
#include "console/message_table.h"
#include "console/screen.h"
#include "console/text_utils.h"
#include "console/screen_help.h"
#include "fms/fms_line.h"
#include "fms/listing_store.h"
#include "tools/category_check.h"
#include "tools/category_file.h"

namespace {

constexpr int WindowTop = 4, WindowRows = 9, WindowCol = 6, WindowWidth = 69;
constexpr int RecordAttr = 0x70;
constexpr int ListAttr = 7;
// Slots 0-6 fall on rows 18-24, just above the status line.
constexpr int FirstListRow = 18, LastListSlot = 6;
constexpr int NoticeRow = 15, NoticeCol = 21;
constexpr int NoticeTicks = 36;

struct ViewerState {
    int top = 0;    // record shown on the first row, from 0
    int offset = 1; // first character shown, from 1
    int count = 0;
};

void DrawWindowFrame() {
    ShadowFrame(3, 4, 13, 77, 1, Attr.Frame, ShadowAttr);
    FillRect(4, 5, 12, 76, Attr.Normal);
    PutText(Msg(kTARNCategoryCodes), 3, 30, Attr.Normal);
    PutText(Msg(kAltCCheckCode), 13, 7, Attr.Normal);
    PutText(Msg(kScrollUpDwn), 13, 59, Attr.Normal);
}

void DrawRecords(const std::vector<std::string>& records, const ViewerState& v) {
    SetCursor(WindowTop, WindowCol, false);
    PutLines(records, v.top + 1, WindowRows, v.offset, WindowWidth, RecordAttr);
}

// The window moves for the keys that move it; false for any other key.
bool MoveWindow(int key, ViewerState& v) {
    switch (key) {
    case Key::Down:
        // The last record stops at the bottom row: with 20 records and 9 rows, top goes no further
        // than 11, showing records 12-20.
        if (v.top + WindowRows < v.count) ++v.top;
        return true;
    case Key::Up:
        if (v.top > 0) --v.top;
        return true;
    case Key::Right:
        ++v.offset;
        return true;
    case Key::Left:
        if (v.offset > 1) --v.offset;
        return true;
    case Key::Home:
        v = {0, 1, v.count};
        return true;
    case Key::End:
        // With fewer records than rows the difference is negative, so 0 is taken instead.
        v = {std::max(0, v.count - WindowRows), 1, v.count};
        return true;
    default:
        return false;
    }
}

// The check's frame over rows 15-17 holding one text.
void CheckFrame(const std::string& text) {
    ShadowFrame(15, 9, 17, 69, 1, Attr.Frame, ShadowAttr);
    FillRect(16, 10, 16, 68, Attr.Normal);
    PutText(text, 16, 10, Attr.Normal);
}

// Prints an unknown line on rows 18-24, starting at the top again when
// they are full.
void ShowUnknown(const std::string& line, int& slot) {
    // slot belongs to the caller and is carried from line to line; the eighth line clears the area
    // and starts again at row 18.
    if (slot > LastListSlot) {
        FillRect(FirstListRow, 1, ScreenRows - 1, ScreenCols, ListAttr);
        slot = 0;
    }
    PutText(line, FirstListRow + slot, 1, ListAttr);
    ++slot;
}

void Notice(const std::string& text) {
    PutText(text, NoticeRow, NoticeCol, Attr.Bold);
    Pause(NoticeTicks);
}

} // namespace

int ReadCategories(std::vector<std::string>& records) {
    CategoryRead read;
    const int count = LoadCategoryRecords(records, read);
    if (read.error != 0) Notice(CategoryOpenNotice());
    if (read.cut) Notice(Msg(kFirst100CategoriesRead));
    return count;
}

void CheckCodes(const std::vector<std::string>& records) {
    CheckFrame(Msg(kCheckingFMSCatagoreyCodes));
    int slot = 0;
    CodeCheckHooks hooks;
    // slot is taken by reference, so the position lasts through the whole check; it lives until
    // CheckCodesCore has returned.
    hooks.unknown = [&](const std::string& line) { ShowUnknown(line, slot); };
    hooks.working = [](int32_t, int32_t) { PresentWhileWorking(); };
    hooks.noListing = [] {
        CheckFrame(Msg(kNoCheckPerformedMatched));
        // Holds the message until a key is pressed, since the closing frame is drawn over the same
        // rows.
        WaitKey();
    };
    hooks.allKnown = [] {
        ShadowFrame(19, 13, 21, 66, 1, Attr.Frame, ShadowAttr);
        FillRect(20, 14, 20, 65, Attr.Normal);
        PutText(Msg(kNoCatagoryCodesFound), 20, 14, Attr.Normal);
    };
    ToolOutcome out;
    CheckCodesCore(records, hooks, out);
    // The reason for the failure stays in the frame in place of the completion text.
    if (out.status == ToolStatus::Failed) {
        CheckFrame(out.errorText);
        return;
    }
    CheckFrame(Msg(kCheckCompleteFileCHCKCODE));
    PutText(" Press Esc ", 17, 55, Attr.Normal);
}

void CategoryViewer() {
    ScreenHelp help(kHelpCatCodes);
    const SavedBlock saved = SaveRect(2, 1, 24, ScreenCols);
    std::vector<std::string> records;
    ViewerState v;
    v.count = ReadCategories(records);
    DrawWindowFrame();
    DrawRecords(records, v);
    for (;;) {
        const int key = NextKeyCode();
        if (key == Key::Esc || key == Key::Enter) break;
        if (key == Key::AltC)
            CheckCodes(records);
        else if (MoveWindow(key, v))
            DrawRecords(records, v);
    }
    RestoreRect(2, 1, 24, ScreenCols, saved);
}
