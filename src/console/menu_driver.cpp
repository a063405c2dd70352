#include "console/menu_driver.h"
#include "console/screen_help.h"

#include "platform/text_basics.h"

#include <algorithm>
#include <string_view>

#include "console/app_state.h"
#include "console/keys.h"
#include "console/message_table.h"
#include "console/screen.h"
#include "platform/key_decoder.h"
#include "platform/program_exit.h"

std::string MenuText[MenuCount][MenuSlots];
uint16_t MenuState[MenuCount][MenuSlots];

namespace {

// Alt+key scan codes by key position: the 1-based position of a letter in
// this text is the scan code of Alt plus that letter; a digit's position plus
// 119 is the scan code of Alt plus that digit.
constexpr std::string_view KeyPositions =
    "1234567890     QWERTYUIOP    ASDFGHJKL     ZXCVBNM";

int HotScan[MenuCount]; // Alt scan code of each title's hot letter, 0 = none

// Menu bar state kept between calls.
bool Selecting = false; // selection mode after a tap on Alt (F10/F9)
int SelectedTitle = 0;
bool AltWasDown = false;
bool KeyWhileAlt = false;
int LastShownMenu = -1;
bool PendingAltEnter = false; // an Alt+letter found an item: Enter on Alt release

bool ValidSlot(int menu, int item) {
    return menu >= 0 && menu < MenuCount && item >= 0 && item < MenuSlots;
}

int KeyCode(const std::string& k) {
    if (k.empty()) return 0;
    if (k[0] == '\0') return k.size() > 1 ? -static_cast<unsigned char>(k[1]) : 0;
    return static_cast<unsigned char>(k[0]);
}

// The capital hot letter of an item, or 0.
int HotLetter(int menu, int item) {
    const std::string& t = MenuText[menu][item];
    size_t pos = static_cast<size_t>(ItemHotPos(menu, item));
    return pos < t.size() ? Upper(static_cast<unsigned char>(t[pos])) : 0;
}

int TitleGap(int menu) { return menu < MenuCount ? (MenuState[menu][0] & 0xFF) : 0; }

// Column of the blank before title m (the pull-down's P).
int TitleLeft(int menu) {
    int p = 3;
    for (int m = 0; m < menu; ++m)
        p += static_cast<int>(MenuText[m][0].size()) + 2 + TitleGap(m + 1);
    return p;
}

int ScanForLetter(int letter) {
    if (letter == ' ') return 0;
    size_t pos = KeyPositions.find(static_cast<char>(letter));
    if (pos == std::string_view::npos) return 0;
    int p = static_cast<int>(pos) + 1;
    return (letter >= '0' && letter <= '9') ? p + 119 : p;
}

void BuildHotKeyList() {
    for (int m = 0; m < MenuCount; ++m) HotScan[m] = ScanForLetter(HotLetter(m, 0));
}

void PaintTitleHotLetters() {
    for (int m = 0; m < MenuCount; ++m) {
        size_t pos = static_cast<size_t>(ItemHotPos(m, 0));
        if (pos < MenuText[m][0].size())
            PaintRect(1, TitleLeft(m) + 1 + static_cast<int>(pos), 1,
                      TitleLeft(m) + 1 + static_cast<int>(pos), Attr.HotKey);
    }
}

// The menu whose title (with the blank on each side) is at `col` of row 1,
// or -1.
int TitleAt(int col) {
    for (int m = 0; m < MenuCount; ++m) {
        const int left = TitleLeft(m), len = static_cast<int>(MenuText[m][0].size());
        if (len > 0 && col >= left && col <= left + len + 1) return m;
    }
    return -1;
}

void HighlightTitle(int menu) {
    int p = TitleLeft(menu);
    PaintRect(1, p, 1, p + static_cast<int>(MenuText[menu][0].size()) + 1, InteriorAttr);
}

// Bar with the hot letters shown (Alt held, or selection mode).
void DrawHotBar() {
    DrawMenuBar();
    PaintTitleHotLetters();
    if (Selecting) HighlightTitle(SelectedTitle);
}

void LeaveSelection() {
    Selecting = false;
    DrawMenuBar();
}

void EnterSelection() {
    Selecting = true;
    SelectedTitle = 0;
    DrawHotBar();
}

int MenuWithHotLetter(int letter) {
    for (int m = 0; m < MenuCount; ++m)
        if (!MenuText[m][0].empty() && HotLetter(m, 0) == letter) return m;
    return -1;
}

// One key while the bar is in selection mode.
int SelectionKey(int code) {
    if (code == Key::Enter || code == Key::Up || code == Key::Down) {
        int m = SelectedTitle;
        LeaveSelection();
        return m;
    }
    if (code == Key::Left || code == Key::Right) {
        SelectedTitle = (SelectedTitle + (code == Key::Left ? MenuCount - 1 : 1)) % MenuCount;
        DrawHotBar();
        return -1;
    }
    int m = (code > 32 && code < 256 && code != 127) ? MenuWithHotLetter(Upper(code)) : -1;
    LeaveSelection();
    return m;
}

// Follows the Alt key where the terminal can report it.
void TrackAlt(int code) {
    bool alt = AltHeld();
    if (alt && !AltWasDown) {
        AltWasDown = true;
        KeyWhileAlt = code != 0;
        DrawHotBar();
    } else if (alt) {
        if (code != 0) KeyWhileAlt = true;
    } else if (AltWasDown) {
        AltWasDown = false;
        if (!KeyWhileAlt && code == 0 && KeysWaiting() == 0)
            EnterSelection();
        else
            DrawMenuBar();
    }
}

// ---- pull-down -----------------------------------------------------------

struct Pulldown {
    int menu = 0;
    int count = 0;
    int width = 0;   // W: longest item
    int left = 0;    // P
    int right = 0;   // R = P + W + 1
    bool saved = false;
    SavedBlock under;
};

bool IsSeparator(int menu, int item) { return MenuText[menu][item] == "-"; }

void DrawItem(const Pulldown& pd, int item, bool selected) {
    int row = item + 2;
    const std::string& text = MenuText[pd.menu][item];
    if (text == "-") {
        std::string line(1, char(195));
        line.append(static_cast<size_t>(pd.width + 2), char(196));
        line.push_back(char(180));
        PutText(line, row, pd.left - 1, Attr.Normal);
        return;
    }
    bool enabled = ItemEnabled(pd.menu, item);
    int hotCol = pd.left + 1 + ItemHotPos(pd.menu, item);
    bool hasHot = ItemHotPos(pd.menu, item) < static_cast<int>(text.size());
    if (selected) {
        PaintRect(row, pd.left, row, pd.right, InteriorAttr);
        PutText(text, row, pd.left + 1, InteriorAttr);
        if (enabled && hasHot) PaintRect(row, hotCol, row, hotCol, Attr.Selection);
        return;
    }
    PaintRect(row, pd.left, row, pd.right, Attr.Normal);
    PutText(text, row, pd.left + 1, enabled ? Attr.Normal : Attr.Disabled);
    if (enabled && hasHot) PaintRect(row, hotCol, row, hotCol, Attr.HotKey);
}

void OpenPulldown(Pulldown& pd, int menu) {
    pd.menu = menu;
    pd.count = MenuItemCount(menu);
    pd.width = 0;
    for (int i = 1; i <= pd.count; ++i)
        pd.width = std::max(pd.width, static_cast<int>(MenuText[menu][i].size()));
    pd.left = TitleLeft(menu);
    if (pd.left + pd.width + 2 > ScreenCols) pd.left = ScreenCols - 2 - pd.width;
    pd.right = pd.left + pd.width + 1;
    int bottom = pd.count + 3;
    pd.saved = true; // also when polling, so that Left/Right can close it
    pd.under = SaveRect(2, pd.left - 1, bottom + 1, std::min(pd.right + 3, ScreenCols));
    FillRect(2, pd.left - 1, bottom, pd.right + 1, Attr.Normal);
    DrawFrame(2, pd.left - 1, bottom, pd.right + 1, 1, Attr.Normal);
    for (int i = 1; i <= pd.count; ++i) DrawItem(pd, i, false);
    if (pd.left + pd.width + 4 <= ScreenCols)
        PaintRect(3, pd.right + 2, bottom, pd.right + 3, ShadowAttr);
    PaintRect(bottom + 1, pd.left + 1, bottom + 1, pd.right + 1, ShadowAttr);
    HighlightTitle(menu);
    LastShownMenu = menu;
}

void ClosePulldown(Pulldown& pd) {
    if (pd.saved)
        RestoreRect(2, pd.left - 1, pd.count + 4, std::min(pd.right + 3, ScreenCols), pd.under);
    pd.saved = false;
}

void Select(const Pulldown& pd, int& current, int next) {
    if (current >= 1 && current <= pd.count) DrawItem(pd, current, false);
    current = next;
    DrawItem(pd, current, true);
}

int StepItem(const Pulldown& pd, int current, int step) {
    auto wrap = [&](int i) { return i < 1 ? pd.count : (i > pd.count ? 1 : i); };
    int i = wrap(current + step);
    if (IsSeparator(pd.menu, i)) i = wrap(i + step);
    return i;
}

// The next enabled item after `current` (cyclic, one full round) whose hot
// letter is `letter`; 0 when there is none.
int FindByLetter(const Pulldown& pd, int current, int letter) {
    for (int step = 1; step <= pd.count; ++step) {
        int i = (current - 1 + step) % pd.count + 1;
        if (!IsSeparator(pd.menu, i) && ItemEnabled(pd.menu, i) && HotLetter(pd.menu, i) == letter)
            return i;
    }
    return 0;
}

// A pull-down left open by a polling return, with what it covers.
struct HeldMenu {
    bool open = false;
    MenuMode mode = MenuMode::Wait;
    int item = 0;
    SavedBlock row1;
    Pulldown pd;
};
HeldMenu Held;

// Takes a held pull-down off the screen (its caller did not go on with it).
void CloseHeld() {
    if (!Held.open) return;
    if (Held.mode == MenuMode::Wait) ClosePulldown(Held.pd);
    RestoreRect(1, 1, 1, ScreenCols, Held.row1);
    Held = HeldMenu{};
}

} // namespace

bool ItemEnabled(int menu, int item) {
    return ValidSlot(menu, item) && (MenuState[menu][item] & 0xFF) == 0;
}

void SetItemEnabled(int menu, int item, bool enabled) {
    if (!ValidSlot(menu, item)) return;
    MenuState[menu][item] = static_cast<uint16_t>((MenuState[menu][item] & 0xFF00) | (enabled ? 0 : 1));
}

int ItemHotPos(int menu, int item) { return ValidSlot(menu, item) ? MenuState[menu][item] >> 8 : 0; }

void SetItemHotPos(int menu, int item, int position) {
    if (!ValidSlot(menu, item) || position < 0 || position > 255) return;
    MenuState[menu][item] = static_cast<uint16_t>((position << 8) | (MenuState[menu][item] & 0xFF));
}

void SetMenuText(int menu, int item, const std::string& text) {
    if (ValidSlot(menu, item)) MenuText[menu][item] = text;
}

int MenuItemCount(int menu) {
    if (menu < 0 || menu >= MenuCount) return 0;
    int n = 0;
    while (n + 1 < MenuSlots && !MenuText[menu][n + 1].empty()) ++n;
    return n;
}

void ResetMenuDriver() {
    Selecting = false;
    AltWasDown = false;
    LastShownMenu = -1;
    PendingAltEnter = false;
    Held = HeldMenu{};
}

void DrawMenuBar() {
    BuildHotKeyList();
    FillRect(1, 1, 1, ScreenCols, Attr.Normal);
    for (int m = 0; m < MenuCount; ++m) PutText(MenuText[m][0], 1, TitleLeft(m) + 1, Attr.Normal);
    PutText(Msg(kProgramTitle), 1, 60, Attr.Normal);
}

bool MenuBarSelecting() { return Selecting; }

int MenuTitleAt(int col) { return TitleAt(col); }

int MenuBarKey(const std::string& key) {
    int row = 0, col = 0;
    if (MouseClickOf(key, row, col)) { // a click on a title opens it
        if (Selecting) LeaveSelection();
        return row == 1 ? TitleAt(col) : -1;
    }
    int code = KeyCode(key);
    if (code < 0) {
        for (int m = 0; m < MenuCount; ++m) {
            if (HotScan[m] != 0 && -code == HotScan[m]) {
                // Alt may still be down: its release is then no tap.
                Selecting = false;
                AltWasDown = AltHeld();
                KeyWhileAlt = true;
                DrawMenuBar();
                return m;
            }
        }
        if ((code == Key::F10 || code == Key::F9) && !Selecting) {
            EnterSelection();
            return -1;
        }
    }
    if (Selecting && code != 0) return SelectionKey(code);
    TrackAlt(code);
    return -1;
}

namespace {

// The pull-down that RunMenu works in, with row 1 as it was before.
struct OpenMenu {
    SavedBlock row1;
    Pulldown pd;
    int current = 0;
};

// The menu the caller left open while polling, when it goes on with the
// same one: it is on the screen as it was, over the areas saved when it
// opened. Otherwise the menu opened afresh, on `item` when it was the
// last one shown, else on its first item.
OpenMenu ResumeOrOpen(int menu, int item, MenuMode mode) {
    OpenMenu m;
    if (Held.open && Held.mode == mode && mode == MenuMode::Poll && Held.pd.menu == menu &&
        Held.item == item) {
        m.row1 = std::move(Held.row1);
        m.pd = std::move(Held.pd);
        m.current = Held.item;
        Held.open = false;
        return m;
    }
    CloseHeld();
    m.row1 = SaveRect(1, 1, 1, ScreenCols);
    DrawMenuBar();
    int current = (item != 0 && menu == LastShownMenu) ? item : 1;
    OpenPulldown(m.pd, menu);
    if (current < 1 || current > m.pd.count) current = 1;
    Select(m.pd, m.current, current);
    return m;
}

int ClickRow = 0, ClickCol = 0; // the cell of the click NextMenuCode read last

// The next key for the menu: Enter once Alt is let go after an Alt+letter
// chose an item, else a key read (waited for in Wait mode). False while
// polling and no key is waiting.
bool NextMenuCode(MenuMode mode, int& code, bool& withAlt) {
    withAlt = false;
    for (;;) {
        if (PendingAltEnter && !AltHeld()) {
            PendingAltEnter = false;
            code = Key::Enter;
            return true;
        }
        if (mode == MenuMode::Wait && KeysWaiting() == 0) {
            if (PendingAltEnter)
                Pause(1); // Alt still held down: look again shortly
            else
                WaitForKeyboard();
        }
        std::string k = PollKey();
        if (!k.empty()) {
            code = KeyCode(k);
            if (code == Key::MouseClick) MouseClickOf(k, ClickRow, ClickCol);
            break;
        }
        if (mode == MenuMode::Poll) return false;
    }
    if (char c = Key::AltKeyChar(code)) {
        code = static_cast<unsigned char>(c);
        withAlt = true;
    }
    return true;
}

// Moves in the open menu by one key; true when the key ends the menu
// (Enter on an enabled item, or Esc).
bool MenuKeyEnds(OpenMenu& m, int code, bool withAlt) {
    Pulldown& pd = m.pd;
    if (code == Key::Enter) return ItemEnabled(pd.menu, m.current);
    if (code == Key::Esc) {
        PendingAltEnter = false;
        return true;
    }
    if (code == Key::Up || code == Key::Down) {
        Select(pd, m.current, StepItem(pd, m.current, code == Key::Up ? -1 : 1));
    } else if (code == Key::Home) {
        Select(pd, m.current, 1);
    } else if (code == Key::End) {
        Select(pd, m.current, pd.count);
    } else if ((code == Key::Left || code == Key::Right) && !Flag(MenuFromEditor)) {
        int next = (pd.menu + (code == Key::Left ? MenuCount - 1 : 1)) % MenuCount;
        ClosePulldown(pd);
        DrawMenuBar();
        OpenPulldown(pd, next);
        m.current = 0;
        Select(pd, m.current, 1);
    } else if (code > 32 && code < 256 && code != 127 && code != '-') {
        int found = FindByLetter(pd, m.current, Upper(code));
        if (found) {
            Select(pd, m.current, found);
            if (withAlt) PendingAltEnter = true;
        }
    }
    return false;
}

// What a click does in the open menu, as a key: on an enabled item it
// highlights and chooses it (Enter); on another title it opens that menu
// (where Left/Right may move between menus); on the pull-down's frame,
// a separator or a disabled item nothing (0); anywhere else, the open
// menu's own title included, it closes the menu (Esc).
int ClickKey(OpenMenu& m, int row, int col) {
    Pulldown& pd = m.pd;
    if (row == 1) {
        int title = TitleAt(col);
        if (title < 0 || title == pd.menu || Flag(MenuFromEditor)) return Key::Esc;
        ClosePulldown(pd);
        DrawMenuBar();
        OpenPulldown(pd, title);
        m.current = 0;
        Select(pd, m.current, 1);
        return 0;
    }
    const int item = row - 2;
    if (item >= 1 && item <= pd.count && col >= pd.left && col <= pd.right) {
        if (IsSeparator(pd.menu, item) || !ItemEnabled(pd.menu, item)) return 0;
        Select(pd, m.current, item);
        return Key::Enter;
    }
    const bool onFrame = row >= 2 && row <= pd.count + 3 && col >= pd.left - 1 && col <= pd.right + 1;
    return onFrame ? 0 : Key::Esc;
}

// No key waiting while polling: back to the caller with the menu left
// open on the screen (the caller waits with it in view) until it calls
// again.
void HoldOpen(OpenMenu& m, MenuMode mode) {
    Held.open = true;
    Held.mode = mode;
    Held.item = m.current;
    Held.row1 = std::move(m.row1);
    Held.pd = std::move(m.pd);
}

// The menu ended by `code`: closed in Wait mode, row 1 given back.
void CloseEnded(OpenMenu& m, MenuMode mode) {
    if (mode == MenuMode::Wait) ClosePulldown(m.pd);
    RestoreRect(1, 1, 1, ScreenCols, m.row1);
}

} // namespace

void RunMenu(int& menu, int& item, int& key, MenuMode mode) {
    if (menu < 0 || menu >= MenuCount) menu = 0;
    OpenMenu m = ResumeOrOpen(menu, item, mode);
    for (;;) {
        ScreenHelp menuHelp(PullDownHelp(m.pd.menu)); // follows Left/Right to the menu open
        int code = 0;
        bool withAlt = false;
        if (!NextMenuCode(mode, code, withAlt)) {
            menu = m.pd.menu;
            item = m.current;
            key = 0;
            return HoldOpen(m, mode);
        }
        if (code == Key::MouseClick) code = ClickKey(m, ClickRow, ClickCol);
        if (MenuKeyEnds(m, code, withAlt)) {
            CloseEnded(m, mode);
            menu = m.pd.menu;
            item = m.current;
            key = code;
            return;
        }
    }
}
