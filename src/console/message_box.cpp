// Message boxes, prompt lines, choices, pick lists and the viewer window.
#include "console/message_box.h"

#include "platform/text_basics.h"

#include "console/app_state.h"
#include "console/field_editor.h"
#include "console/file_services.h"
#include "console/key_input.h"
#include "console/keys.h"
#include "console/message_table.h"
#include "console/screen.h"
#include "console/screen_help.h"
#include "platform/terminal.h"

#include <algorithm>

namespace {

constexpr int MaxBoxLines = 23;
constexpr int MaxBoxWidth = ScreenCols - 4; // text width of a box as wide as the screen

// The one message box of the program: the band of full rows saved under it.
struct OpenBox {
    bool open = false;
    SavedBlock band; // its rectangle: the box's top row to the band's bottom row
};
OpenBox box;

// The saved rows 2-24 while the viewer window is open.
bool viewerOpen = false;
SavedBlock viewerRows;

int spinnerStep = 0;

// Paints a rectangle in `attr`, leaving out the cells beyond the screen
// (a shadow against the right or bottom edge never wraps onto other rows).
void PaintOnScreen(int top, int left, int bottom, int right, int attr) {
    top = std::max(top, 1);
    left = std::max(left, 1);
    bottom = std::min(bottom, ScreenRows);
    right = std::min(right, ScreenCols);
    if (top <= bottom && left <= right) PaintRect(top, left, bottom, right, attr);
}

SavedBlock SaveOnScreen(int top, int left, int bottom, int right) {
    return SaveRect(std::max(top, 1), std::max(left, 1), std::min(bottom, ScreenRows),
                    std::min(right, ScreenCols));
}

void RestoreSaved(const SavedBlock& b) { RestoreRect(b.top, b.left, b.bottom, b.right, b); }

// Word-wraps `text` into lines of at most `width` characters, breaking at
// blanks; a word longer than the width is broken at the width. `lastEnd`
// receives the 1-based end position of the last line (the saved band
// depends on it).
std::vector<std::string> WrapLines(std::string_view t, int width, int& lastEnd) {
    std::vector<std::string> lines;
    const int len = static_cast<int>(t.size());
    auto at = [&](int pos) { return t[pos - 1]; }; // 1-based
    int p = 1;
    for (;;) {
        while (p <= len && at(p) == ' ') ++p;
        int e = p + width;
        int next;
        if (e <= len) {
            while (at(e) != ' ' && p < e) --e;
            if (e == p) e = p + width; // no blank in reach: break the word
            next = at(e) == ' ' ? e + 1 : e;
        } else {
            next = e + 1;
        }
        int end = std::min(e - 1, len);
        lines.push_back(p <= end ? std::string(t.substr(p - 1, end - p + 1)) : std::string());
        lastEnd = e;
        if (static_cast<int>(lines.size()) == MaxBoxLines) break;
        if (e >= len && (e > len || at(e) == ' ')) break;
        p = next;
    }
    return lines;
}

void CloseMessageBox() {
    if (!box.open) return;
    RestoreSaved(box.band);
    box.open = false;
}

} // namespace

void ShowBox(std::string_view text, int topRow, int width) {
    MessageBox(text, width > 0 ? width : static_cast<int>(text.size()), topRow);
}

void CloseBox() {
    CloseMessageBox();
}

void NoticeAndWait(std::string_view text, int topRow, int width) {
    QuestionHelp help(kHelpNotice);
    ShowBox(text, topRow, width);
    WaitKey();
    CloseBox();
}

void TimedNotice(std::string_view text, int topRow, int ticks) {
    ShowBox(text, topRow);
    Pause(ticks);
    CloseBox();
}

void MessageBox(std::string_view text, int width, int topRow) {
    if (text.empty()) return;
    // The box never reaches beyond the screen's edges: a left column of 0
    // would put its border on the row above, outside the saved band.
    width = std::clamp(width, 1, MaxBoxWidth);
    int lastEnd = 0;
    std::vector<std::string> lines = WrapLines(text, width, lastEnd);
    const int n = static_cast<int>(lines.size());
    const int boxWidth = width + 4;
    const int left = std::max(1, 40 - boxWidth / 2);
    const int bandBottom = std::min(topRow + lastEnd + 1, 24) + 1;

    box.band = SaveOnScreen(topRow, 1, bandBottom, ScreenCols);
    box.open = true;

    const std::string across(width + 2, static_cast<char>(205));
    const std::string blanks(width + 2, ' ');
    PutText("\xC9" + across + "\xBB", topRow, left, Attr.Frame);
    for (int i = 1; i <= n; ++i) {
        PutText("\xBA" + blanks + "\xBA", topRow + i, left, Attr.Frame);
        PutText(lines[i - 1], topRow + i, left + 2, Attr.Normal);
    }
    PutText("\xC8" + across + "\xBC", topRow + n + 1, left, Attr.Frame);
    const int right = left + boxWidth - 1;
    PaintOnScreen(topRow + 1, right + 1, topRow + n + 1, right + 2, ShadowAttr);
    PaintOnScreen(topRow + n + 2, left + 2, topRow + n + 2, right + 2, ShadowAttr);
}

std::string PromptLine(std::string& text, bool numeric, int row, int col, int width,
                       bool& cancelled) {
    QuestionHelp help(kHelpPrompt);
    const SavedBlock statusRow = SaveRect(ScreenRows, 1, ScreenRows, ScreenCols);
    width = std::max(width, 1);
    int key = 0, used = 0;
    for (;;) {
        text = PadRight(text, width);
        EditField(text, used, key, numeric ? FieldInput::Numeric : FieldInput::Any,
                  FieldCase::Upper, {Attr.InputField, Attr.InputField}, {row, col});
        if (key == Key::Enter || key == Key::Tab) {
            std::string answer = std::string(TrimBlanks(text));
            if (answer.empty()) continue;
            RestoreSaved(statusRow);
            return answer;
        }
        if (key == Key::Esc) {
            cancelled = true;
            return {};
        }
    }
}

namespace {

// The reason a typed file name is refused, or kNoMessage when it is accepted.
MessageId FileNameRefusal(const std::string& name, bool creating) {
    if (!ValidFileName(name)) return kNotValidFileName;
    bool exists = FileExists(name);
    if (creating && exists) return kFileExistsCannotCreate;
    if (!creating && !exists) return kFileDoesNotExist;
    return kNoMessage;
}

} // namespace

void FileNamePrompt(std::string& name, int row, int col, int width, int& key) {
    QuestionHelp help(kHelpFileNamePrompt);
    const int fieldWidth = std::max(36, width);
    int k = 0, used = 0;
    for (;;) {
        name = PadRight(name, fieldWidth);
        EditField(name, used, k, FieldInput::Any, FieldCase::Upper,
                  {Attr.InputField, Attr.InputField}, {row, col});
        name = std::string(TrimBlanks(name));
        if (k == Key::Esc) break;
        if (k != Key::Enter) continue;
        MessageId refusal = FileNameRefusal(name, Flag(CreateModePrompt));
        if (refusal == kNoMessage) break;
        // The reason replaces the name, shown as written (a fresh start would
        // upper-case it); editing resumes on the first cell, upper-casing
        // what the user types over it.
        name = PadRight(Msg(refusal), fieldWidth);
        PutText(name, row, col, Attr.InputField);
        k = 2;
    }
    SetFlag(CreateModePrompt, false);
    key = k;
}

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The answer a click at (r, c) gives a choice whose prompt starts at
// (row, col) and whose answer shows at (aRow, aCol): the answer shown, or
// a Y or N standing alone in the prompt (as in "(Y/N)"); 0 for any other
// cell.
int ClickedAnswer(int r, int c, std::string_view prompt, int row, int col, const std::string& answer,
                  int aRow, int aCol) {
    if (r == aRow && c == aCol && !answer.empty()) return Upper(static_cast<unsigned char>(answer[0]));
    const long at = long(r - 1) * ScreenCols + (c - 1) - (long(row - 1) * ScreenCols + (col - 1));
    if (at < 0 || at >= static_cast<long>(prompt.size())) return 0;
    const size_t i = static_cast<size_t>(at);
    const char ch = prompt[i];
    if (ch != 'Y' && ch != 'N') return 0;
    if ((i > 0 && IsLetter(prompt[i - 1])) || (i + 1 < prompt.size() && IsLetter(prompt[i + 1]))) return 0;
    return ch;
}

} // namespace

void AskChoice(std::string& answer, std::string_view prompt, int& key, int promptAttr,
               int answerAttr, int row, int col) {
    QuestionHelp help(kHelpChoice);
    PutText(prompt, row, col, promptAttr);
    const int answerCol = col + static_cast<int>(prompt.size());
    const int pos = (row - 1) * ScreenCols + (answerCol - 1); // may run on to the next row
    const int aRow = pos / ScreenCols + 1, aCol = pos % ScreenCols + 1;
    if (!answer.empty()) PutText(answer.substr(0, 1), aRow, aCol, answerAttr);
    const bool blockBefore = ConsoleCursor().block;
    SetCursor(aRow, aCol, true);
    SetCursorShape(CursorShape::Underline);

    int k = Upper(NextKeyOrClick());
    while (k == Key::MouseClick) { // a click elsewhere answers nothing
        int r = 0, c = 0;
        LastClick(r, c);
        k = ClickedAnswer(r, c, prompt, row, col, answer, aRow, aCol);
        if (k == 0) k = Upper(NextKeyOrClick());
    }
    if ((k == 'Y' || k == 'N') && !answer.empty()) answer = std::string(1, static_cast<char>(k));

    if (!answer.empty()) PutText(answer.substr(0, 1), aRow, aCol, promptAttr);
    SetCursorShape(blockBefore ? CursorShape::Block : CursorShape::Underline);
    key = k;
}

void ShadowFrame(int top, int left, int bottom, int right, int style, int attr, int shadowAttr) {
    DrawFrame(top, left, bottom, right, style, attr);
    const int reach = right < 79 ? 2 : 1;
    PaintOnScreen(top + 1, right + 1, bottom, right + reach, shadowAttr);
    PaintOnScreen(bottom + 1, left + 2, bottom + 1, right + reach, shadowAttr);
}

namespace {
void DrawViewerFrame() {
    // Down to two rows above the last: rows 2-23 on 25 rows.
    const int bottom = ScreenRowOf(ScreenHeight() - 2);
    ShadowFrame(2, 5, bottom, 75, 2, Attr.Frame, ShadowAttr);
    FillRect(3, 6, ScreenRowOf(ScreenHeight() - 3), 74, InteriorAttr);
}
} // namespace

void RedrawViewerFrame() {
    if (!viewerOpen) return;
    RestoreSaved(viewerRows);
    DrawViewerFrame();
}

void ViewerFrame(bool open) {
    if (open) {
        viewerRows = SaveRect(2, 1, 24, ScreenCols);
        viewerOpen = true;
        DrawViewerFrame();
    } else if (viewerOpen) {
        RestoreSaved(viewerRows);
        viewerOpen = false;
    }
}

void ProgressSpinner(long long itemNumber, int row, int col) {
    if (itemNumber % 5 != 0) return;
    static const char steps[] = {'|', '/', '-', '\\'};
    if (++spinnerStep == 5) {
        spinnerStep = 0;
        return;
    }
    PutText(std::string_view(&steps[spinnerStep - 1], 1), row, col, Attr.Normal);
}

namespace {

// The pick list on screen: the frame, the window of item rows and the
// item shown on its first row.
struct PickWindow {
    const std::vector<std::string>& items;
    int width;
    int top, left, right; // frame rows top..top+rows+1, columns left..right
    int rows;             // item rows shown at once
    int first = 1;        // item number on the first row
    int count() const { return static_cast<int>(items.size()); }
};

bool IsSeparator(const PickWindow& w, int item) { return w.items[item - 1] == "-"; }

void DrawPickRow(const PickWindow& w, int item, int attr) {
    const int row = w.top + 1 + (item - w.first);
    const std::string shown = IsSeparator(w, item)
                                  ? std::string(w.width, static_cast<char>(196))
                                  : PadRight(w.items[item - 1], w.width);
    PutText(" " + shown + " ", row, w.left + 1, Attr.Normal);
    if (attr != Attr.Normal) PaintRect(row, w.left + 1, row, w.right - 1, attr);
}

void DrawPickItems(const PickWindow& w, int selected) {
    for (int item = w.first; item < w.first + w.rows; ++item)
        DrawPickRow(w, item, item == selected ? Attr.Selection : Attr.Normal);
}

// The nearest item from `from` on, in steps of `step` (+1 or -1), that is
// not a separator; 0 when there is none.
int Selectable(const PickWindow& w, int from, int step) {
    for (int i = from; i >= 1 && i <= w.count(); i += step)
        if (!IsSeparator(w, i)) return i;
    return 0;
}

// After a page move: the item there, or the nearest selectable one.
int SelectableNear(const PickWindow& w, int item, int preferStep) {
    if (int i = Selectable(w, item, preferStep)) return i;
    return Selectable(w, item, -preferStep);
}

int FirstLetterMatch(const PickWindow& w, int current, int key) {
    const int n = w.count();
    for (int step = 1; step <= n; ++step) {
        int item = (current - 1 + step) % n + 1;
        if (IsSeparator(w, item)) continue;
        const std::string& t = w.items[item - 1];
        size_t at = t.find_first_not_of(' ');
        if (at != std::string::npos && Upper(static_cast<int>(static_cast<unsigned char>(t[at]))) == Upper(key))
            return item;
    }
    return current;
}

// The item selected after `key`, with the window's first row moved when
// needed; returns the old selection for keys that do not move.
int MoveSelection(PickWindow& w, int selected, int key) {
    const int n = w.count();
    const int lastFirst = std::max(1, n - w.rows + 1);
    switch (key) {
    case Key::Up:
    case Key::Down: {
        int next = Selectable(w, selected + (key == Key::Up ? -1 : 1), key == Key::Up ? -1 : 1);
        return next ? next : selected;
    }
    case Key::Home: return SelectableNear(w, 1, 1);
    case Key::End: return SelectableNear(w, n, -1);
    case Key::PgUp:
        w.first = std::max(1, w.first - w.rows);
        return SelectableNear(w, std::max(1, selected - w.rows), -1);
    case Key::PgDn:
        w.first = std::min(lastFirst, w.first + w.rows);
        return SelectableNear(w, std::min(n, selected + w.rows), 1);
    default:
        if (key >= 33 && key <= 122) return FirstLetterMatch(w, selected, key);
        return selected;
    }
}

// Moves the window so that `selected` is on one of its rows.
void KeepInWindow(PickWindow& w, int selected) {
    if (selected < w.first) w.first = selected;
    if (selected >= w.first + w.rows) w.first = selected - w.rows + 1;
}

} // namespace

void PickList(const std::vector<std::string>& items, int& selected, int width, int lowestRow,
              int& lastKey) {
    PickList(items, selected, width, lowestRow, lastKey, {});
}

void PickList(const std::vector<std::string>& items, int& selected, int width, int lowestRow,
              int& lastKey, const std::vector<int>& endKeys) {
    QuestionHelp help(kHelpPickList);
    if (items.empty()) { // nothing to choose from
        lastKey = Key::Esc;
        return;
    }
    width = std::max(width, 1);
    if (lowestRow <= 0 || lowestRow > 24) lowestRow = 24;
    const int top = CursorRow(), left = CursorCol();
    const int count = static_cast<int>(items.size());
    const int rows = std::clamp(lowestRow - (top + 1), 1, count);
    PickWindow w{items, width, top, left, left + width + 3, rows};
    if (selected < 1 || selected > count) selected = 1;

    const int bottom = top + rows + 1;
    const SavedBlock covered = SaveOnScreen(top, left, bottom + 1, w.right + 2);
    ShadowFrame(top, left, bottom, w.right, 2, Attr.Frame, ShadowAttr);
    KeepInWindow(w, selected);
    DrawPickItems(w, selected);

    for (;;) {
        const int key = NextKeyOrClick();
        if (key == Key::Enter || key == Key::Esc ||
            std::find(endKeys.begin(), endKeys.end(), key) != endKeys.end()) {
            lastKey = key;
            break;
        }
        if (key == Key::MouseClick) { // a click on an item chooses it
            int r = 0, c = 0;
            LastClick(r, c);
            const int item = w.first + (r - w.top - 1);
            if (r > w.top && r <= w.top + w.rows && c > w.left && c < w.right && !IsSeparator(w, item)) {
                selected = item;
                lastKey = Key::Enter;
                break;
            }
            continue;
        }
        const int oldFirst = w.first, oldSelected = selected;
        selected = MoveSelection(w, selected, key);
        KeepInWindow(w, selected);
        if (w.first != oldFirst) {
            DrawPickItems(w, selected);
        } else if (selected != oldSelected) {
            DrawPickRow(w, oldSelected, Attr.Normal);
            DrawPickRow(w, selected, Attr.Selection);
        }
    }
    RestoreSaved(covered);
}
