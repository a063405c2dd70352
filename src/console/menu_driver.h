// The menu bar on row 1 and its pull-down menus: the driver and the two
// tables it works on. The tables' start-up contents belong to the shell.
//
// Two tables, indexed [menu 0-6][item 0-14], hold the menus: the texts
// (item 0 is the title, an item that is exactly "-" is a separator, the first
// empty text ends a menu) and the item states. A state's low byte is 0 for an
// enabled item and 1 for a disabled one (for a title: an extra gap before the
// next title); its high byte is the 0-based position of the hot-key letter in
// the text. The main loop and the FMS editor change texts and states at run
// time through the accessors below.
//
// The menu system performs nothing: it returns a menu and an item number.
#pragma once

#include <cstdint>
#include <string>

constexpr int MenuCount = 7;
constexpr int MenuSlots = 15; // item 0 (title) .. item 14

enum MenuNumber {
    MenuFiles = 0,
    MenuRecord = 1,
    MenuEdit = 2,
    MenuSearch = 3,
    MenuView = 4,
    MenuTools = 5,
    MenuConfig = 6,
};

extern std::string MenuText[MenuCount][MenuSlots];
extern uint16_t MenuState[MenuCount][MenuSlots];

// Item state accessors. Out-of-range menu or item numbers are ignored
// (setters) or read as disabled / position 0 (getters).
bool ItemEnabled(int menu, int item);
void SetItemEnabled(int menu, int item, bool enabled);
int ItemHotPos(int menu, int item);
void SetItemHotPos(int menu, int item, int position);
void SetMenuText(int menu, int item, const std::string& text);
// Number of items of a menu (texts after the title before the first empty one).
int MenuItemCount(int menu);

// Forgets the bar's and the pull-downs' state (start-up, after the tables
// are filled).
void ResetMenuDriver();

// Draws row 1 plainly: the titles from column 4 and "TARN-Manager 2.0" at
// column 60, all in the normal-text attribute.
void DrawMenuBar();

// Called on every pass of the main loop with the key text from PollKey
// ("" when no key is waiting). Returns the menu to open, or -1.
// Alt plus a title's hot letter opens that menu. F10 or F9 (standing for a
// tap on the Alt key, which a terminal cannot report) enters the bar's
// selection mode: Left/Right move the highlighted title, Enter/Up/Down open
// it, a title's hot letter opens that title, anything else leaves the mode.
int MenuBarKey(const std::string& key);

// The menu whose title is at column `col` of row 1 (a click there opens
// it), or -1.
int MenuTitleAt(int col);

// True while the bar is in selection mode (waiting for the key after F10).
bool MenuBarSelecting();

// Runs the pull-downs, starting with `menu`. On return `menu` and `item` name
// the last highlighted item and `key` the last key: Enter (chosen) or Esc
// (left). Reopening the menu shown last with a non-zero `item` highlights that
// item again; otherwise item 1 is highlighted.
// MenuMode::Wait: waits for keys (the main loop); closing restores row 1
//   and the area under the pull-down.
// MenuMode::Poll: returns at once with key 0 when no key is waiting,
//   leaving the current menu and item in `menu` and `item` and the menu
//   open on the screen; call again with them to go on (called otherwise,
//   the open menu is first taken off). The area under the pull-down is
//   neither saved for the caller nor restored (the caller saved it); row 1
//   is restored when the menu closes with Enter or Esc.
// Left/Right move to the neighbouring menu unless StateFlags[MenuFromEditor].
enum class MenuMode { Wait, Poll };
void RunMenu(int& menu, int& item, int& key, MenuMode mode);
