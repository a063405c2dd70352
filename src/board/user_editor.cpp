// The user editor: loading the users file, the command list of the
// browser, Search, Edit and Delete.
#include "board/user_editor.h"
#include "console/screen_help.h"

#include <string>
#include <vector>

#include "board/board_notices.h"
#include "board/user_editor_fields.h"
#include "board/user_file.h"
#include "board/user_record.h"
#include "board/user_search.h"
#include "console/app_state.h"
#include "console/keys.h"
#include "console/message_box.h"
#include "console/message_table.h"
#include "console/screen.h"
#include "console/free_memory_figure.h"

namespace {

constexpr int ListRow = 3, ListCol = 64, ListWidth = 9;
constexpr int CommandsLowest = 12, SearchLowest = 8;
constexpr int NoticeRow = 10;

enum Command { Next = 1, Prev, First, Last, Search, Edit, Delete };

struct Editor {
    UserSlots slots;
    long long current = 1;
    std::string path;
};

UserRecord& Current(Editor& ed) {
    return ed.slots.records[static_cast<size_t>(ed.current)];
}

// A choice in the open box; true for Y, and for Enter when `enterToo`.
bool Choose(const char* answer, const char* prompt, int col, bool enterToo) {
    std::string a = answer;
    int key = 0;
    AskChoice(a, prompt, key, Attr.Normal, Attr.InputField, NoticeRow + 1, col);
    return key == 'Y' || (enterToo && key == Key::Enter);
}

void DrawStatusRow(const Editor& ed) {
    ShowFreeMemory();
    PutText(PadRight(ed.path, 25), 25, 10, Attr.Frame);
}

// Pops up a list at row 3, column 64; the chosen number, 0 after Esc.
int PopUp(const std::vector<MessageId>& messages, int& selected, int lowest) {
    std::vector<std::string> items;
    for (MessageId m : messages)
        items.push_back(Msg(m));
    SetCursor(ListRow, ListCol, false);
    int key = 0;
    PickList(items, selected, ListWidth, lowest, key);
    return key == Key::Esc ? 0 : selected;
}

// Writes the current slot, which held `loaded` before it was changed. The
// record is read again first: when the board changed it meanwhile, the
// sysop is asked (not writing by default). Whenever nothing is written the
// slot goes back to the record as it stands on disk, so the browser never
// shows an unsaved value as the record.
void Save(Editor& ed, const UserRecord& loaded) {
    UserRecord onDisk;
    BoardFileReport report = ReadUserRecord(ed.path, ed.current, onDisk);
    if (!report.Ok()) {
        TellBoardReport(report);
        Current(ed) = loaded;
        return;
    }
    if (onDisk.bytes != loaded.bytes && !ConfirmRecordOverwrite(ed.path, ed.current)) {
        Current(ed) = onDisk;
        return;
    }
    report = WriteUserRecord(ed.path, Current(ed), ed.current);
    if (report.Ok()) return;
    TellBoardReport(report);
    Current(ed) = onDisk;
}

// ---- Search ----

// The frame edge under the lists, redrawn after a search.
void RepairFrameEdge() {
    FillRect(17, 64, 22, 74, InteriorAttr);
    std::string bottom(15, static_cast<char>(205));
    bottom += static_cast<char>(188);
    PutText(bottom, 23, 60, Attr.Frame);
    for (int row = 16; row <= 22; ++row)
        PutText(std::string(1, static_cast<char>(186)), row, 75, Attr.Frame);
}

void RunSearch(Editor& ed, UserSearchField field, const std::string& value) {
    for (long long from = 1;;) {
        const UserFind find = FindUser(ed.slots, from, field, value);
        if (find.lastHit > 0) ed.current = find.lastHit;
        if (find.confirmed < 0) {
            NoticeAndWait(Msg(kRecordNotFound), 15);
            return;
        }
        from = find.confirmed + 1;
        DrawUserRecord(Current(ed), ed.current);
        ShowBox(Msg(kContinueSearchNextFind), NoticeRow);
        const bool more = Choose("Y", "", 56, true);
        CloseBox();
        if (!more) return;
    }
}

void SearchCommand(Editor& ed) {
    static int selected = 1;
    const int field = PopUp({kName, kCitySt, kPassWord320, kSecurity321}, selected, SearchLowest);
    if (field != 0) {
        ShowBox(Msg(kEnterValueSearchAll), NoticeRow);
        std::string text;
        bool cancelled = false;
        const auto by = static_cast<UserSearchField>(field);
        const std::string value =
            PromptLine(text, by == UserSearchField::Security, 25, 10, 25, cancelled);
        CloseBox();
        if (!cancelled) RunSearch(ed, by, value);
    }
    RepairFrameEdge();
}

// ---- Edit and Delete ----

void EditCommand(Editor& ed) {
    ScreenHelp help(kHelpUserFields);
    const UserRecord loaded = Current(ed);
    if (EditUserRecord(Current(ed))) Save(ed, loaded);
}

void DeleteCommand(Editor& ed) {
    ShowBox(Msg(kReallyDeleteRecord), NoticeRow);
    const bool yes = Choose("N", "", 51, false);
    CloseBox();
    if (!yes) return;
    const UserRecord loaded = Current(ed);
    ClearAsDeleted(Current(ed));
    Save(ed, loaded);
}

void Browse(Editor& ed) {
    int selected = 1;
    for (;;) {
        DrawUserRecord(Current(ed), ed.current);
        int command = 0;
        {
            ScreenHelp help(kHelpUserEditor, true); // the command list
            command = PopUp({kNext, kPrev, kFirst, kLast, kSearch, kEdit, kDelete}, selected,
                            CommandsLowest);
        }
        const long long slots = ed.slots.Count();
        switch (command) {
        case 0:
            return;
        case Next:
            ed.current += ed.current < slots ? 1 : 0;
            break;
        case Prev:
            ed.current -= ed.current > 1 ? 1 : 0;
            break;
        case First:
            ed.current = 1;
            break;
        case Last:
            ed.current = slots;
            break;
        case Search:
            SearchCommand(ed);
            break;
        case Edit:
            EditCommand(ed);
            break;
        case Delete:
            DeleteCommand(ed);
            break;
        default:
            break;
        }
    }
}

} // namespace

void RunUserEditor() {
    Editor ed;
    ed.path = ManagerConfig.UsersFile;
    BoardFileReport report;
    const UserLoad load = LoadUsersFile(ed.path, FreeMemoryBytes(), ed.slots, report);
    if (load == UserLoad::CannotOpen) TellBoardReport(report);
    if (load == UserLoad::NoMemory) {
        NoticeAndWait(Msg(kNotEnoughMemoryLoad), NoticeRow);
    }
    if (load != UserLoad::Loaded) return;
    ViewerFrame(true);
    DrawUserLabels();
    DrawStatusRow(ed);
    Browse(ed);
    ed.slots.records.clear();
    ed.slots.records.shrink_to_fit();
    ViewerFrame(false);
    StatusLine();
}
