/*
 * Fills the two menu tables from one constant list and then resets the menu driver. Each row of
 * the list names its menu and item, and carries either a literal text or the number of a message
 * to look up. BuildMenus writes the texts to MenuText and the packed hot-key and disabled values
 * to MenuState. These are start-up values: DrawStatusLine later rewrites the texts of Config items
 * 5 to 7, and SetToolsStates changes the state of Tools items.
 */
#include "shell/menus.h"

#include "console/message_table.h"

namespace {

// One row of the start-up list. Menu and item index both tables directly, so they must lie within
// the tables' bounds; item 0 carries the menu's own name.
struct MenuEntry {
    int menu, item;
    const char* text; // nullptr: taken from the message table (msg)
    MessageId msg;
    int hot;          // 0-based position of the hot-key letter
    bool disabled;
};

const std::string MarkBlockText = std::string("Mark Block") + char(25) + "  Ctrl-B";

// The menus at start-up. Item 2 of Edit holds a control character and is
// filled in by BuildMenus.
const MenuEntry StartMenus[] = {
    {0, 0, "Files", kNoMessage, 0, false},
    {0, 1, "FMS Add File", kNoMessage, 0, false},
    {0, 2, "FMS Editor", kNoMessage, 4, false},
    {0, 3, "New FMS", kNoMessage, 0, false},
    {0, 4, "-", kNoMessage, 0, false},
    {0, 5, nullptr, kMessageEdit, 0, false},
    {0, 6, nullptr, kUsersEdit, 0, false},
    {0, 7, "TARN Def", kNoMessage, 0, true},
    {0, 8, "-", kNoMessage, 0, false},
    {0, 9, "Create File", kNoMessage, 0, false},
    {0, 10, "Write File", kNoMessage, 0, false},
    {0, 11, "Unload Curr File", kNoMessage, 2, false},
    {0, 12, "-", kNoMessage, 0, false},
    {0, 13, "Exit Save", kNoMessage, 5, false},
    {0, 14, "EXit", kNoMessage, 1, false},
    {1, 0, "Record", kNoMessage, 0, false},
    {1, 1, "Return With   Fms/Msg", kNoMessage, 0, false},
    {1, 2, "Clear Return  Fms/Msg", kNoMessage, 0, false},
    {1, 3, "Forward       Fms/Msg", kNoMessage, 0, true},
    {2, 0, "Edit", kNoMessage, 0, false},
    {2, 1, "Line Editor  Ctrl-L", kNoMessage, 0, true},
    {2, 2, nullptr, kNoMessage, 0, true},
    {2, 3, "Insert       Ctrl-I", kNoMessage, 0, true},
    {2, 4, "Delete", kNoMessage, 0, true},
    {2, 5, "-", kNoMessage, 0, false},
    {2, 6, nullptr, kClipBoard, 0, true},
    {2, 7, "-", kNoMessage, 0, false},
    {2, 8, "OffLine Tag  Ctrl-T", kNoMessage, 0, true},
    {3, 0, "Search", kNoMessage, 0, false},
    {3, 1, "Find...", kNoMessage, 0, false},
    {3, 2, "Repeat Last Find", kNoMessage, 0, false},
    {3, 3, "Change...", kNoMessage, 0, true},
    {4, 0, "View", kNoMessage, 0, false},
    {4, 1, nullptr, kComments, 0, false},
    {4, 2, nullptr, kCallers, 0, false},
    {4, 3, nullptr, kCatCodes, 2, false},
    {4, 4, "Clipboard", kNoMessage, 1, false},
    {4, 5, nullptr, kZipFile, 0, false},
    {4, 6, nullptr, kAnyFile, 0, false},
    {5, 0, "Tools", kNoMessage, 0, false},
    {5, 1, nullptr, kReconcileFMSDskDir, 0, false},
    {5, 2, nullptr, kMakeDownLoadableText, 0, false},
    {5, 3, nullptr, kFormatStructureFMS, 0, false},
    {5, 4, nullptr, kDateSizeFMSCheck, 0, false},
    {5, 5, "Import Formated Lines", kNoMessage, 0, true},
    {5, 6, "Import Dir to FMSAdd", kNoMessage, 0, true},
    {5, 7, nullptr, kSortFMSDir, 0, true},
    {5, 8, nullptr, kListOfflineTagged, 0, true},
    {5, 9, "-", kNoMessage, 0, false},
    {5, 10, "Shell To DOS", kNoMessage, 0, false},
    {5, 11, "Publish Web Pages", kNoMessage, 0, false},
    {6, 0, "Config", kNoMessage, 0, false},
    {6, 1, "Set BJump", kNoMessage, 0, false},
    {6, 2, "Load NewCfg...", kNoMessage, 0, false},
    {6, 3, "Colors", kNoMessage, 0, true},
    {6, 4, "-", kNoMessage, 0, false},
    {6, 5, nullptr, kBackUpItem, 0, false},
    {6, 6, nullptr, kInsModeItem, 0, false},
    {6, 7, nullptr, kShuntUnchecked, 0, false},
};

} // namespace

void BuildMenus() {
    // Both tables are emptied first because the list does not cover every cell: Record, for one,
    // ends at item 3. Without this a second call would keep texts and states left there by the
    // first.
    for (auto& row : MenuText)
        for (auto& t : row) t.clear();
    for (auto& row : MenuState)
        for (auto& s : row) s = 0;
    for (const MenuEntry& e : StartMenus) {
        // A literal text wins; the message number counts only where the text is nullptr.
        MenuText[e.menu][e.item] = e.text ? std::string(e.text) : Msg(e.msg);
        // The hot-key position goes in the high byte and the disabled mark in bit 0. "Exit Save"
        // with position 5 gives 5 * 256 = 1280, and "TARN Def" with position 0 and disabled gives
        // 1.
        MenuState[e.menu][e.item] = static_cast<uint16_t>((e.hot << 8) | (e.disabled ? 1 : 0));
    }
    // Must follow the loop, which writes to this cell too; its row has no text of its own and
    // supplies only the state.
    MenuText[MenuEdit][2] = MarkBlockText;
    ResetMenuDriver();
}

