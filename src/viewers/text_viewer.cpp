#include "viewers/text_viewer.h"

#include <algorithm>

#include "console/app_state.h"
#include "console/field_editor.h"
#include "console/file_services.h"
#include "console/key_input.h"
#include "console/keys.h"
#include "console/message_box.h"
#include "console/message_table.h"
#include "console/screen.h"
#include "console/screen_help.h"
#include "platform/terminal.h"
#include "viewers/text_drawing.h"
#include "viewers/text_movement.h"
#include "viewers/text_search.h"
#include "viewers/text_utf8.h"

namespace {

constexpr int TextAttr = 7;
constexpr int MatchAttr = 0x70;
constexpr int TabStops = 8;
constexpr int PatternWidth = 40;
// The screen the caller's window is laid out for.
constexpr int LaidOutRows = 25, LaidOutCols = 80;
// The columns past the laid-out screen, from the menu bar's row down to
// the row above the status row.
constexpr int BeyondTop = 2, BeyondBottom = 24;

// Rows are counted on the grid from `top` (a row above 24, so grid and
// screen rows agree there); window row k is screen row ScreenRowOf(top + k).
struct Window {
    int top, left, height, width;
};

struct Viewer {
    TextSource s;
    TextView v;
    Window laidOut; // as the caller gave it, for 80x25
    Window w;       // grown to the screen's present size
    TextLayout layout;
    bool looksUtf8 = false;
    long long size = 0;
    TextRows shown;
    SavedBlock border;    // the frame's bottom row as the frame drew it
    SavedBlock beyond;    // the columns past 80 under the window, as they were
    unsigned resizes = 0; // the screen's changes of size the window was fitted to
    bool positionShown = false;
    TextPattern pattern; // the last search's; empty: none yet
    bool lastForward = true;
    long long hit = -1;    // where the last match found starts
    long long hitLine = 0; // its line's number
};

using Move = void (*)(TextSource&, TextView&, int);
struct ViewerKey {
    int key;
    Move move;
    bool showsPosition; // a key of the new set: the position appears
};

constexpr ViewerKey Keys[] = {
    {Key::Home, ViewHome, false}, {Key::Up, ViewUp, false},       {Key::PgUp, ViewPgUp, false},
    {Key::Down, ViewDown, false}, {Key::PgDn, ViewPgDn, false},   {Key::End, ViewEnd, false},
    {Key::Left, ViewLeft, false}, {Key::Right, ViewRight, false}, {'g', ViewHome, true},
    {'G', ViewEnd, true},
};

int BorderRow(const Viewer& x) {
    return ScreenRowOf(x.w.top + x.w.height);
}

bool LaidOutSize() {
    return ScreenHeight() == LaidOutRows && ScreenWidth() == LaidOutCols;
}

// Tabs at stops of 8, a UTF-8 file as UTF-8, and the position on the
// frame: what the keys of the new set bring, and every screen but 80x25
// from the start.
void UseNewDisplay(Viewer& x) {
    x.positionShown = true;
    x.layout.tabWidth = TabStops;
    x.layout.utf8 = x.looksUtf8;
}

// The window in the screen's present size: the rows above and below 25
// and the columns past 80 are added to the laid-out window.
void FitWindow(Viewer& x) {
    x.w = x.laidOut;
    x.w.height = std::max(1, x.laidOut.height + ScreenHeight() - LaidOutRows);
    x.w.width = x.laidOut.width + std::max(0, ScreenWidth() - LaidOutCols);
}

// Wider than 80 columns, the frame widened to the window's right over what
// the viewer frame drew; then the frame's bottom row as the text's
// notices and position are written over.
void PutFrame(Viewer& x) {
    if (x.w.width > x.laidOut.width) {
        const int right = x.w.left + x.w.width;
        ShadowFrame(x.w.top - 1, x.w.left - 1, BorderRow(x), right, 2, Attr.Frame, ShadowAttr);
        FillRect(x.w.top, x.w.left, ScreenRowOf(x.w.top + x.w.height - 1), right - 1, InteriorAttr);
    }
    x.border = SaveRect(BorderRow(x), x.w.left, BorderRow(x), x.w.left + x.w.width - 1);
}

// After a change of the screen's size (while a key was awaited, or while
// the search prompt was open): the frame again in the new size, over what
// lies under it; the place in the file stays.
void FitToScreen(Viewer& x) {
    x.resizes = ConsoleResizes();
    RedrawViewerFrame();
    if (ScreenWidth() > LaidOutCols)
        FillRect(BeyondTop, LaidOutCols + 1, BeyondBottom, ScreenWidth(), InteriorAttr);
    FitWindow(x);
    if (!LaidOutSize()) UseNewDisplay(x);
    PutFrame(x);
}

void RestoreBorder(const Viewer& x) {
    const SavedBlock& b = x.border;
    RestoreRect(b.top, b.left, b.bottom, b.right, b);
}

// " Line 123  45% " at the right end of the frame's bottom row.
void ShowPosition(const Viewer& x) {
    RestoreBorder(x);
    if (!x.positionShown) return;
    long long percent = 100;
    if (!x.shown.endShown && x.size > 0)
        percent = std::min<long long>(100, x.shown.endOffset * 100 / x.size);
    const std::string text = " " + Msg(kViewerLineLabel) + " " + std::to_string(x.v.topLine) +
                             "  " + std::to_string(percent) + "% ";
    const int right = x.w.left + x.w.width - 1;
    const int col = std::max(x.w.left, right - static_cast<int>(text.size()) + 1);
    PutText(text.substr(0, static_cast<std::size_t>(right - col + 1)), BorderRow(x), col,
            Attr.Frame);
}

// A notice on the frame's bottom row until the next drawing.
void ShowNotice(const Viewer& x, const std::string& text) {
    RestoreBorder(x);
    PutText(" " + text + " ", BorderRow(x), x.w.left + 1, Attr.Frame);
}

void Draw(Viewer& x) {
    if (ConsoleResizes() != x.resizes) FitToScreen(x);
    x.layout.shift = x.v.shift;
    x.shown = DrawTextRows(x.s, x.v.top, x.layout, x.w.height, x.w.width);
    x.v.atEnd = x.shown.endShown;
    std::vector<MarkedSpan> marked;
    if (!x.pattern.text.empty())
        for (const MatchSpan& m : MatchesIn(x.s, x.v.top, x.shown.endOffset, x.pattern))
            marked.push_back({m.start, m.end});
    ShowTextRows(x.shown, x.w.top, x.w.left, TextAttr, marked, MatchAttr);
    ShowPosition(x);
}

// The text to search for, typed on the frame's bottom row after the key's
// character; empty when Esc ends it or nothing is typed.
std::string AskPattern(const Viewer& x, char which) {
    RestoreBorder(x);
    const int row = BorderRow(x);
    const int width = std::min(PatternWidth, x.w.width - 2);
    PutText(std::string(1, which), row, x.w.left, Attr.Frame);
    std::string text(static_cast<std::size_t>(width), ' ');
    int used = 0, key = 0;
    const int cursorRow = CursorRow(), cursorCol = CursorCol();
    for (;;) {
        EditField(text, used, key, FieldInput::Any, FieldCase::AsTyped,
                  {Attr.InputField, Attr.InputField}, {row, x.w.left + 1});
        if (key == Key::Enter || key == Key::Esc) break;
        key = 1; // go on where the edit ended
    }
    SetCursor(cursorRow, cursorCol, false);
    RestoreBorder(x);
    if (key == Key::Esc) return "";
    return text.substr(0, static_cast<std::size_t>(used));
}

// Asked during a long search: Esc stops it. Other keys typed meanwhile are
// dropped, so that they do not move the window the search is about to set.
bool EscPressed() {
    PresentWhileWorking();
    bool esc = false;
    while (KeysWaiting())
        if (KeyCode(PollKey()) == Key::Esc) esc = true;
    return esc;
}

// Puts the line of the match at `at` (line number `line`) on the first row,
// shifted so that the match shows when it lies beyond the window's width.
void ShowMatchAt(Viewer& x, long long at, long long line) {
    const long long lineStart = at == 0 ? 0 : SourceFindBackward(x.s, at) + 1;
    x.v.top = lineStart;
    x.v.topLine = line;
    x.v.atEnd = false;
    const long long column = ColumnOf(x.s, lineStart, at, x.layout);
    const long long size = static_cast<long long>(x.pattern.text.size());
    if (column < x.v.shift || column + size > x.v.shift + x.w.width)
        x.v.shift = static_cast<int>(std::max<long long>(0, column - x.w.width / 4));
    x.hit = at;
    x.hitLine = line;
}

// Searches from the window (or from the last match while it is on screen).
void Search(Viewer& x, bool forward) {
    const bool fromHit = x.hit >= x.v.top && x.hit < x.shown.endOffset;
    const long long base = fromHit ? x.hit : x.v.top;
    const long long baseLine = fromHit ? x.hitLine : x.v.topLine;
    SearchResult r;
    if (forward) {
        // The first search takes in the top line; a repeat starts after the match.
        const long long from = fromHit ? base + 1 : base;
        r = SearchForward(x.s, from, x.pattern, EscPressed);
        if (r.end == SearchEnd::Found) ShowMatchAt(x, r.offset, baseLine + r.lineEnds);
    } else {
        r = SearchBackward(x.s, base, x.pattern, EscPressed);
        if (r.end == SearchEnd::Found) ShowMatchAt(x, r.offset, baseLine - r.lineEnds);
    }
    Draw(x);
    if (r.end == SearchEnd::NotFound) ShowNotice(x, Msg(kPatternNotFound));
    if (r.end == SearchEnd::Stopped) ShowNotice(x, Msg(kSearchStopped));
}

// The search keys: / and ? ask for a text, n and N repeat the last one.
// False for any other key.
bool SearchKey(Viewer& x, int key) {
    if (key == '/' || key == '?') {
        UseNewDisplay(x);
        const std::string typed = AskPattern(x, static_cast<char>(key));
        if (typed.empty()) {
            Draw(x);
            return true;
        }
        x.pattern = MakePattern(typed);
        x.lastForward = key == '/';
        x.hit = -1;
        Search(x, x.lastForward);
        return true;
    }
    if (key == 'n' || key == 'N') {
        UseNewDisplay(x);
        if (x.pattern.text.empty()) {
            Draw(x);
            return true;
        }
        Search(x, key == 'n' ? x.lastForward : !x.lastForward);
        return true;
    }
    return false;
}

void Browse(Viewer& x) {
    ScreenHelp help(kHelpTextViewer);
    Draw(x);
    for (;;) {
        const int key = NextKeyOrResize();
        if (key == Key::Esc || key == 'q') return;
        if (key == ResizeKeyCode) {
            Draw(x); // fits the window to the new size
            continue;
        }
        if (SearchKey(x, key)) continue;
        for (const ViewerKey& k : Keys)
            if (k.key == key) {
                if (k.showsPosition) UseNewDisplay(x);
                k.move(x.s, x.v, x.w.height);
                Draw(x);
            }
    }
}

} // namespace

void ViewTextFile(const std::string& path, int top, int left, int bottom, int right) {
    ViewerFrame(true);
    Viewer x;
    if (FileExists(path) && OpenTextSource(x.s, path)) {
        const int cursorRow = CursorRow(), cursorCol = CursorCol();
        const bool cursorShown = CursorVisible();
        SetCursor(cursorRow, cursorCol, false);
        const int width = std::clamp(right - left + 1, 1, ScreenCols);
        x.laidOut = {top, left, std::max(bottom - top + 1, 1), width};
        x.looksUtf8 = SourceLooksLikeUtf8(x.s);
        x.size = std::max(0LL, FileSize(path));
        x.beyond = SaveRect(BeyondTop, LaidOutCols + 1, BeyondBottom, ScreenWidth());
        x.resizes = ConsoleResizes();
        FitWindow(x);
        if (!LaidOutSize()) UseNewDisplay(x);
        PutFrame(x);
        Browse(x);
        CloseTextSource(x.s);
        if (ScreenWidth() > LaidOutCols)
            FillRect(BeyondTop, LaidOutCols + 1, BeyondBottom, ScreenWidth(), InteriorAttr);
        RestoreRect(BeyondTop, LaidOutCols + 1, BeyondBottom, ScreenWidth(), x.beyond);
        SetCursor(cursorRow, cursorCol, cursorShown);
    }
    ViewerFrame(false);
}
