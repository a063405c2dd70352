// The single-line field editor. The field's characters live in the screen
// cells while it is edited; a copy in `cells` mirrors them so that a field
// reaching past row 25 keeps every character. Only the cells from the
// cursor to the end of the field are rewritten when characters move.
#include "console/field_editor.h"

#include "platform/text_basics.h"

#include "console/keys.h"
#include "console/key_input.h"
#include "console/screen.h"
#include "platform/terminal.h"

#include <algorithm>
#include <string_view>

namespace {

// The field remembered for a resume (start modes 1 and 2).
struct RememberedField {
    int row = 0, col = 0, width = 0;
    int cursor = 0; // 0-based cell where the last edit ended
    bool insert = false;
};
RememberedField lastField;

// The cursor shape in effect when a call begins; the editor gives it back
// when it ends. The program's normal cursor is the thin underline.
CursorShape ShapeInEffect() {
    return ConsoleCursor().block ? CursorShape::Block : CursorShape::Underline;
}

struct Field {
    int row, col, width;
    int attrWhile;
    bool numeric, upper;
    std::string cells;    // the characters of the field, mirrored on screen
    std::string original; // the text the call began with (for Alt-R)
    int cursor = 0;
    bool insert = false;
};

// Screen position of cell i of the field; the field runs on in reading
// order past column 80, like all output.
int LinearPos(const Field& f, int i) { return (f.row - 1) * ScreenCols + (f.col - 1) + i; }
bool OnScreen(int pos) { return pos >= 0 && pos < ScreenRows * ScreenCols; }
int PosRow(int pos) { return pos / ScreenCols + 1; }
int PosCol(int pos) { return pos % ScreenCols + 1; }

// Rewrites the field's cells from cell `from` to the end.
void ShowFrom(const Field& f, int from, int attr) {
    if (from < f.width)
        PutText(std::string_view(f.cells).substr(from), f.row, f.col + from, attr);
}

void ShowCursor(const Field& f) {
    int pos = LinearPos(f, f.cursor);
    if (OnScreen(pos)) SetCursor(PosRow(pos), PosCol(pos), true);
    SetCursorShape(f.insert ? CursorShape::Block : CursorShape::Underline);
}

// The field as the screen shows it (a resume does not redraw the text).
std::string CellsFromScreen(const Field& f, const std::string& text) {
    std::string s = text;
    for (int i = 0; i < f.width; ++i) {
        int pos = LinearPos(f, i);
        if (OnScreen(pos)) s[i] = static_cast<char>(CellAt(PosRow(pos), PosCol(pos)).ch);
    }
    return s;
}

bool NumericChar(int c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'E' || c == 'e';
}

void DeleteAt(Field& f, int at) {
    f.cells.erase(at, 1);
    f.cells.push_back(' ');
    ShowFrom(f, at, f.attrWhile);
}

int EndColumn(const Field& f) {
    const int used = static_cast<int>(TrimBlanksRight(f.cells).size());
    return used == 0 ? 0 : std::min(used, f.width - 1);
}

// Handles one key. Returns true when the key ends the edit; `endKey` is
// then the code handed back to the caller.
bool TypeChar(Field& f, int code, int& endKey) {
    if (f.numeric && !NumericChar(code)) return false;
    char c = static_cast<char>(code);
    if (f.upper) c = Upper(c);
    if (f.insert) {
        f.cells.insert(f.cursor, 1, c);
        f.cells.pop_back();
        ShowFrom(f, f.cursor, f.attrWhile);
    } else {
        f.cells[f.cursor] = c;
        PutText(std::string_view(&c, 1), f.row, f.col + f.cursor, f.attrWhile);
    }
    if (f.cursor == f.width - 1) {
        endKey = static_cast<unsigned char>(c);
        return true;
    }
    ++f.cursor;
    return false;
}

bool HandleKey(Field& f, int key, int& endKey) {
    if (key >= 32 && key <= 255) return TypeChar(f, key, endKey);
    switch (key) {
    case Key::Backspace:
        if (f.cursor == 0) break;
        DeleteAt(f, --f.cursor);
        return false;
    case Key::Del: DeleteAt(f, f.cursor); return false;
    case Key::Left:
        if (f.cursor == 0) break;
        --f.cursor;
        return false;
    case Key::Right:
        if (f.cursor == f.width - 1) break;
        ++f.cursor;
        return false;
    case Key::Home: f.cursor = 0; return false;
    case Key::End: f.cursor = EndColumn(f); return false;
    case Key::Ins: f.insert = !f.insert; return false;
    case Key::AltC:
        f.cells.assign(f.width, ' ');
        f.cursor = 0;
        ShowFrom(f, 0, f.attrWhile);
        return false;
    case Key::AltR:
        f.cells = f.upper ? Upper(f.original) : f.original;
        ShowFrom(f, 0, f.attrWhile);
        return false;
    default: break;
    }
    endKey = key;
    return true;
}

bool Resuming(int startMode, int width) {
    return (startMode == 1 || startMode == 2) && lastField.width > 0 && lastField.width == width;
}

} // namespace

void EditField(std::string& text, int& usedLength, int& key, FieldInput input, FieldCase letters,
               FieldColours colours, ScreenPos at) {
    const int row = at.row, col = at.col;
    const int attrWhile = colours.whileEditing, attrAfter = colours.afterwards;
    if (text.empty()) return;
    const int width = static_cast<int>(text.size());
    const CursorShape shapeAtStart = ShapeInEffect();
    Field f{row, col,  width, attrWhile, input == FieldInput::Numeric, letters == FieldCase::Upper,
            {},  text, 0,     false};
    if (Resuming(key, width)) {
        f.row = lastField.row;
        f.col = lastField.col;
        f.insert = lastField.insert;
        f.cells = CellsFromScreen(f, text);
        f.cursor = key == 1 ? lastField.cursor : col - f.col;
        f.cursor = std::clamp(f.cursor, 0, width - 1);
        ShowFrom(f, 0, attrWhile);
    } else {
        // A tall block cursor in effect means the user works in insert mode.
        f.insert = shapeAtStart == CursorShape::Block;
        f.cells = f.upper ? Upper(text) : text;
        ShowFrom(f, 0, attrWhile);
    }

    int endKey = 0;
    do {
        ShowCursor(f);
    } while (!HandleKey(f, NextKeyCode(), endKey));

    lastField = {f.row, f.col, width, f.cursor, f.insert};
    key = endKey;
    usedLength = static_cast<int>(TrimBlanksRight(f.cells).size());
    text = f.cells;
    ShowFrom(f, 0, attrAfter);
    SetCursorShape(shapeAtStart);
}
