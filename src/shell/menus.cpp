#include "shell/menus.h"

#include "console/message_table.h"

namespace {

struct MenuEntry {
    int menu, item;
    const char* text; // nullptr: taken from the message table (msg)
    int msg;
    int hot;          // 0-based position of the hot-key letter
    bool disabled;
};

const std::string MarkBlockText = std::string("Mark Block") + char(25) + "  Ctrl-B";

// The menus at start-up. Item 2 of Edit holds a control character and is
// filled in by BuildMenus.
const MenuEntry StartMenus[] = {
    {0, 0, "Files", 0, 0, false},
    {0, 1, "FMS Add File", 0, 0, false},
    {0, 2, "FMS Editor", 0, 4, false},
    {0, 3, "New FMS", 0, 0, false},
    {0, 4, "-", 0, 0, false},
    {0, 5, "Message Edit", 0, 0, false},
    {0, 6, "Users Edit", 0, 0, false},
    {0, 7, "TARN Def", 0, 0, true},
    {0, 8, "-", 0, 0, false},
    {0, 9, "Create File", 0, 0, false},
    {0, 10, "Write File", 0, 0, false},
    {0, 11, "Unload Curr File", 0, 2, false},
    {0, 12, "-", 0, 0, false},
    {0, 13, "Exit Save", 0, 5, false},
    {0, 14, "EXit", 0, 1, false},
    {1, 0, "Record", 0, 0, false},
    {1, 1, "Return With   Fms/Msg", 0, 0, false},
    {1, 2, "Clear Return  Fms/Msg", 0, 0, false},
    {1, 3, "Forward       Fms/Msg", 0, 0, true},
    {2, 0, "Edit", 0, 0, false},
    {2, 1, "Line Editor  Ctrl-L", 0, 0, true},
    {2, 2, nullptr, 0, 0, true},
    {2, 3, "Insert       Ctrl-I", 0, 0, true},
    {2, 4, "Delete", 0, 0, true},
    {2, 5, "-", 0, 0, false},
    {2, 6, "ClipBoard", 0, 0, true},
    {2, 7, "-", 0, 0, false},
    {2, 8, "OffLine Tag  Ctrl-T", 0, 0, true},
    {3, 0, "Search", 0, 0, false},
    {3, 1, "Find...", 0, 0, false},
    {3, 2, "Repeat Last Find", 0, 0, false},
    {3, 3, "Change...", 0, 0, true},
    {4, 0, "View", 0, 0, false},
    {4, 1, "Comments", 0, 0, false},
    {4, 2, "Callers", 0, 0, false},
    {4, 3, "Cat Codes", 0, 2, false},
    {4, 4, "Clipboard", 0, 1, false},
    {4, 5, "Zip File", 0, 0, false},
    {4, 6, "AnyFile", 0, 0, false},
    {5, 0, "Tools", 0, 0, false},
    {5, 1, "Reconcile FMS dsk/dir", 0, 0, false},
    {5, 2, "Make DownLoadable Text", 0, 0, false},
    {5, 3, "Format/Structure FMS...", 0, 0, false},
    {5, 4, "Date/Size FMS Check", 0, 0, false},
    {5, 5, "Import Formated Lines", 0, 0, true},
    {5, 6, "Import Dir to FMSAdd", 0, 0, true},
    {5, 7, "Sort FMS Dir", 0, 0, true},
    {5, 8, "List Offline Tagged", 0, 0, true},
    {5, 9, "-", 0, 0, false},
    {5, 10, "Shell To DOS", 0, 0, false},
    {6, 0, "Config", 0, 0, false},
    {6, 1, "Set BJump", 0, 0, false},
    {6, 2, "Load NewCfg...", 0, 0, false},
    {6, 3, "Colors", 0, 0, true},
    {6, 4, "-", 0, 0, false},
    {6, 5, nullptr, 85, 0, false},
    {6, 6, nullptr, 86, 0, false},
    {6, 7, "Shunt", 0, 0, false},
};

} // namespace

void BuildMenus() {
    for (auto& row : MenuText)
        for (auto& t : row) t.clear();
    for (auto& row : MenuState)
        for (auto& s : row) s = 0;
    for (const MenuEntry& e : StartMenus) {
        MenuText[e.menu][e.item] = e.text ? std::string(e.text) : Msg(e.msg);
        MenuState[e.menu][e.item] = static_cast<uint16_t>((e.hot << 8) | (e.disabled ? 1 : 0));
    }
    MenuText[MenuEdit][2] = MarkBlockText;
    ResetMenuDriver();
}

