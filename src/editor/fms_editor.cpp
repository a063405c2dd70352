// The FMS editor's main loop: redraw, wait for a key, act on it.
#include "editor/fms_editor.h"
#include "console/screen_help.h"

#include <string>

#include "console/app_state.h"
#include "console/free_memory_figure.h"
#include "console/key_input.h"
#include "console/keys.h"
#include "console/menu_driver.h"
#include "console/screen.h"
#include "editor/fms_editor_state.h"
#include "editor/search.h"
#include "platform/text_basics.h"

namespace {

// The editor's items of the Edit menu (separators excluded).
constexpr int EditItems[] = {1, 2, 3, 4, 6, 8};

// Called with true before RunEditor's loop and with false after it, so the items are switched on
// just for the editing session.
void SetEditItems(bool enabled) {
    for (int item : EditItems)
        SetItemEnabled(MenuEdit, item, enabled);
}

using Action = void (*)(EditorState&);

// Like the movers below, hands over st.pos with the geometry asked for anew at each key press; the
// screen follows at the next Redraw.
void Up(EditorState& st) {
    MoveUp(st.pos, EditorGeometry());
}
void Down(EditorState& st) {
    MoveDown(st.pos, EditorGeometry());
}
void PgUp(EditorState& st) {
    MovePgUp(st.pos, EditorGeometry());
}
void PgDn(EditorState& st) {
    MovePgDn(st.pos, EditorGeometry());
}
void JumpDown(EditorState& st) {
    MoveJumpDown(st.pos, EditorGeometry());
}
void JumpUp(EditorState& st) {
    MoveJumpUp(st.pos, EditorGeometry());
}
void Home(EditorState& st) {
    MoveHome(st.pos, EditorGeometry());
}
void End(EditorState& st) {
    MoveEnd(st.pos, EditorGeometry());
}
void Right(EditorState& st) {
    MoveRight(st.pos);
}
void Left(EditorState& st) {
    MoveLeft(st.pos);
}

// A click on a listing row puts the cursor on that line; on the Edit, View
// or Search title of row 1 it opens that menu, as its Alt key does.
void Click(EditorState& st) {
    int row = 0, col = 0;
    LastClick(row, col);
    if (row == 1) {
        const int menu = MenuTitleAt(col);
        if (menu == MenuEdit) EditMenu(st);
        if (menu == MenuView) ViewMenu(st);
        if (menu == MenuSearch) SearchMenu(st);
    } else if (row >= EditorFirstRow && row <= EditorLastRow(EditorGeometry()) &&
               st.pos.top + (row - EditorFirstRow) <= EditorLineCount()) {
        st.pos.cursorRow = row;
    }
}

struct KeyAction {
    int key;
    Action act;
};

const KeyAction KeyTable[] = {
    {Key::Up, Up},
    {Key::Down, Down},
    {Key::PgUp, PgUp},
    {Key::PgDn, PgDn},
    {Key::CtrlPgDn, JumpDown},
    {Key::CtrlPgUp, JumpUp},
    {Key::Home, Home},
    {Key::End, End},
    {Key::Right, Right},
    {Key::Left, Left},
    {Key::AltS, SearchMenu},
    {Key::AltLetter('E'), EditMenu},
    {Key::AltLetter('V'), ViewMenu},
    {Key::CtrlB, MarkBlockThenMenu},
    {Key::Tab, PasteClipboard},
    {Key::CtrlL, LineEditor},
    {Key::CtrlT, ToggleOffLineTag},
    {Key::MouseClick, Click},
};

// The wheel's Up and Down keys move the window, not the cursor.
bool WheelScrolls(EditorState& st, int key) {
    if ((key != Key::Up && key != Key::Down) || LastKeyOrigin() == KeyOrigin::Keyboard)
        return false;
    if (key == Key::Up) ScrollUp(st.pos, EditorGeometry());
    if (key == Key::Down) ScrollDown(st.pos, EditorGeometry());
    return true;
}

void Redraw(EditorState& st) {
    ClampPos(st.pos, EditorGeometry());
    ShowEditorLineNumber(CurrentLine(st.pos));
    DrawEditorRows(st);
    ShowHighlight(st);
    SetCursor(ScreenRowOf(st.pos.cursorRow), 1, false);
}

} // namespace

void RunEditor() {
    ScreenHelp help(kHelpFmsEditor);
    SavedBlock screen = SaveRect(1, 1, 25, ScreenCols);
    EditorState st;
    SetEditItems(true);
    ForgetStaleMark();
    ForgetSearchText();
    ShowFreeMemory();
    EditorLine(1); // brings the first window in

    for (;;) {
        Redraw(st);
        int key = Upper(NextKeyOrResize(true)); // a resize only redraws
        if (key == Key::Esc) break;
        if (WheelScrolls(st, key)) continue;
        for (const KeyAction& ka : KeyTable)
            if (ka.key == key) {
                ka.act(st);
                break;
            }
    }

    SetEditItems(false);
    SetMenuText(MenuEdit, 2, std::string("Mark Block") + char(25));
    SetMenuText(MenuEdit, 3, "Insert");
    RestoreRect(1, 1, 25, ScreenCols, screen);
}
