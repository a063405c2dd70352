#include "console/screen.h"

#include "console/screen_help.h"

#include <algorithm>

namespace {

// Frame characters: horizontal, vertical, top-left, top-right, bottom-left,
// bottom-right, for styles 1-4.
constexpr uint8_t FrameChars[4][6] = {
    {196, 179, 218, 191, 192, 217},
    {205, 186, 201, 187, 200, 188},
    {205, 179, 213, 184, 212, 190},
    {196, 186, 214, 183, 211, 189},
};

// The cell index of (row, col) in reading order; may lie outside the grid.
long GridIndex(int gridRow, int col) { return long(gridRow - 1) * ConsoleCols() + (col - 1); }
long Index(int row, int col) { return GridIndex(GridRow(row), col); }

bool InGrid(long i) { return i >= 0 && i < ConsoleCells(); }

// The cells from index `start` on, in reading order (a text that runs
// past a row's end goes on at the next row's start); those outside the
// grid are dropped.
void PutRun(std::string_view text, long start, int attr) {
    const long first = std::max(start, 0L);
    const long last = std::min(start + long(text.size()), long(ConsoleCells()));
    TermCell* grid = ConsoleGrid();
    for (long i = first; i < last; ++i) {
        grid[i].ch = uint8_t(text[size_t(i - start)]);
        if (attr != KeepAttr) grid[i].attr = uint8_t(attr);
    }
}

// Calls f(index) for every cell of the rectangle, in the grid or not,
// rows top to bottom (saving and restoring count every cell).
template <class F> void ForRectIndex(int top, int left, int bottom, int right, F f) {
    for (int r = GridRow(top); r <= GridRow(bottom); ++r)
        for (int c = left; c <= right; ++c) f(GridIndex(r, c));
}

// Calls f(cell) for every cell of the rectangle that lies in the grid,
// rows top to bottom; a rectangle that runs to row 24 or 25 takes in every
// grid row down to where those rows lie.
template <class F> void ForRect(int top, int left, int bottom, int right, F f) {
    TermCell* grid = ConsoleGrid();
    const long cells = ConsoleCells();
    for (int r = GridRow(top); r <= GridRow(bottom); ++r) {
        const long first = std::max(GridIndex(r, left), 0L);
        const long last = std::min(GridIndex(r, right) + 1, cells);
        for (long i = first; i < last; ++i) f(grid[i]);
    }
}

} // namespace

DisplayKind DetectDisplay() {
    return ConsoleMonochrome() ? DisplayKind::Monochrome : DisplayKind::Colour;
}

void PutText(std::string_view text, int row, int col, int attr) {
    PutRun(text, Index(row, col), attr);
}

void PutTextAtCursor(std::string_view text, int attr) {
    PutText(text, CursorRow(), ConsoleCursor().col, attr);
}

void FillRect(int top, int left, int bottom, int right, int attr) {
    ForRect(top, left, bottom, right, [&](TermCell& c) {
        c.ch = ' ';
        if (attr != KeepAttr) c.attr = uint8_t(attr);
    });
}

void PaintRect(int top, int left, int bottom, int right, int attr) {
    if (attr == KeepAttr) return;
    ForRect(top, left, bottom, right, [&](TermCell& c) { c.attr = uint8_t(attr); });
}

void DrawFrame(int top, int left, int bottom, int right, int style, int attr) {
    uint8_t ch[6];
    if (style >= 1 && style <= 4)
        std::copy(std::begin(FrameChars[style - 1]), std::end(FrameChars[style - 1]), ch);
    else
        std::fill(std::begin(ch), std::end(ch), uint8_t(style));
    TermCell* grid = ConsoleGrid();
    const long cells = ConsoleCells();
    auto put = [&](long i, uint8_t c) {
        if (i < 0 || i >= cells) return;
        grid[i].ch = c;
        if (attr != KeepAttr) grid[i].attr = uint8_t(attr);
    };
    const long topAt = Index(top, left), bottomAt = Index(bottom, left);
    for (int k = 1; k < right - left; ++k) {
        put(topAt + k, ch[0]);
        put(bottomAt + k, ch[0]);
    }
    const int cols = ConsoleCols();
    for (int r = GridRow(top) + 1; r < GridRow(bottom); ++r) {
        const long at = long(r - 1) * cols + (left - 1);
        put(at, ch[1]);
        put(at + (right - left), ch[1]);
    }
    put(topAt, ch[2]);
    put(Index(top, right), ch[3]);
    put(bottomAt, ch[4]);
    put(Index(bottom, right), ch[5]);
}

void PutLines(const std::vector<std::string>& lines, int firstLine, int count, int fromPos,
              int width, int attr) {
    if (width <= 0) return;
    size_t skip = fromPos > 1 ? size_t(fromPos - 1) : 0;
    int row = CursorRow(), col = ConsoleCursor().col;
    std::string shown;
    for (int k = 0; k < count; ++k) {
        long n = long(firstLine) + k; // 1-based line number
        shown.assign(size_t(width), ' ');
        if (n >= 1 && n <= long(lines.size())) {
            const std::string& t = lines[size_t(n - 1)];
            if (skip < t.size()) t.copy(shown.data(), std::min(size_t(width), t.size() - skip), skip);
        }
        PutText(shown, row + k, col, attr);
    }
}

SavedBlock SaveRect(int top, int left, int bottom, int right) {
    SavedBlock b{top,          left,          bottom,        right,
                 GridRow(top), GridRow(bottom), ConsoleRows(), ConsoleCols(), {}};
    if (b.gridBottom >= b.gridTop && right >= left)
        b.cells.reserve(size_t(b.gridBottom - b.gridTop + 1) * size_t(right - left + 1));
    ForRectIndex(top, left, bottom, right,
            [&](long i) { b.cells.push_back(InGrid(i) ? ConsoleGrid()[i] : Cell{}); });
    return b;
}

void RestoreRect(int top, int left, int bottom, int right, const SavedBlock& block) {
    if (block.gridRows != 0 && (block.gridRows != ConsoleRows() || block.gridCols != ConsoleCols())) {
        // Saved before the grid changed size: each row gets the saved row
        // that the change of size carries to it, within the grid's columns.
        const long savedWidth = block.right - block.left + 1;
        if (savedWidth <= 0 || left != block.left) return;
        const int lastCol = std::min({right, block.right, ConsoleCols()});
        for (int r = GridRow(top); r <= GridRow(bottom); ++r) {
            const int from = CarriedRow(r, block.gridRows, ConsoleRows());
            if (from < block.gridTop || from > block.gridBottom) continue;
            const size_t at = size_t(from - block.gridTop) * size_t(savedWidth);
            for (int c = left; c <= lastCol; ++c) {
                const long i = GridIndex(r, c);
                if (at + size_t(c - left) < block.cells.size() && InGrid(i))
                    ConsoleGrid()[i] = block.cells[at + size_t(c - left)];
            }
        }
        return;
    }
    size_t k = 0;
    ForRectIndex(top, left, bottom, right, [&](long i) {
        if (k >= block.cells.size()) return;
        if (InGrid(i)) ConsoleGrid()[i] = block.cells[k];
        ++k;
    });
}

void SetCursor(int row, int col, bool visible) {
    TermCursor& c = ConsoleCursor();
    c.row = GridRow(row);
    c.col = col;
    c.visible = visible;
}

void SetCursorShape(CursorShape shape) { ConsoleCursor().block = shape == CursorShape::Block; }
int CursorRow() {
    const int r = ConsoleCursor().row;
    return r >= 1 && r <= ConsoleRows() ? ScreenRowOf(r) : r;
}
int CursorCol() { return ConsoleCursor().col; }
bool CursorVisible() { return ConsoleCursor().visible; }

Cell CellAt(int row, int col) {
    const int r = GridRow(row);
    if (r < 1 || r > ConsoleRows() || col < 1 || col > ConsoleCols()) return Cell{};
    return ConsoleGrid()[GridIndex(r, col)];
}

std::string RowText(int row) {
    std::string s(ScreenCols, ' ');
    const int r = GridRow(row);
    if (r < 1 || r > ConsoleRows()) return s;
    for (int c = 0; c < ScreenCols; ++c) s[size_t(c)] = char(ConsoleGrid()[GridIndex(r, 1) + c].ch);
    return s;
}

int ScreenHeight() { return ConsoleRows(); }
int ScreenWidth() { return ConsoleCols(); }

int GridRow(int row) {
    const int h = ConsoleRows();
    if (row <= 23) return row;
    if (row == 24) return h - 1;
    if (row == 25) return h;
    return row - 2 <= h - 2 ? row - 2 : h + row - 25; // past the grid stays past it
}

int ScreenRowOf(int gridRow) {
    const int h = ConsoleRows();
    if (gridRow == h) return 25;
    if (gridRow == h - 1) return 24;
    if (gridRow <= 23) return gridRow;
    return gridRow + 2;
}

int ListRows() { return ConsoleRows() - 2; }

// Two-part keys give the negated scan code, so "\0" followed by 72 gives -72 and cannot be
// confused with a character.
int KeyCode(std::string_view key) {
    if (key.empty()) return 0;
    if (key.size() >= 2 && key[0] == '\0') return -int(uint8_t(key[1]));
    return int(uint8_t(key[0]));
}

std::string PollKey() {
    PresentConsole();
    FetchKeys(false);
    auto& q = ConsoleKeys();
    if (q.empty()) return {};
    std::string k = std::move(q.front());
    q.pop_front();
    if (HelpTakesKey(KeyCode(k))) return {}; // F1 showed the screen's help
    return k;
}

int WaitKey() {
    PresentConsole();
    FetchKeys(false);
    auto& q = ConsoleKeys();
    q.clear(); // a key typed before the question never answers it
    for (;;) {
        while (q.empty()) {
            FetchKeys(true);
            if (q.empty()) PresentConsole(); // a resize: show the screen in its new size
        }
        int code = KeyCode(q.front());
        q.pop_front();
        if (!HelpTakesKey(code)) return code; // F1 shows the help and waits on
    }
}

int KeysWaiting() {
    PresentConsole();
    FetchKeys(false);
    return int(ConsoleKeys().size());
}

bool AltHeld() { return ActiveTerminal().AltHeld(); }

// Ticks become milliseconds rounded up: 1 tick is 10181 / 182 = 55 ms, 18 ticks are 990 ms. Zero
// or fewer ticks still present the screen.
void Pause(int ticks) {
    PresentConsole();
    if (ticks <= 0) return;
    Terminal& t = ActiveTerminal();
    // Wait until the tick count has moved on by `ticks`, measured from now.
    int64_t endMs = t.NowMs() + (int64_t(ticks) * 10000 + 181) / 182;
    // The clock is read again after each sleep, so a sleep that ends early is followed by one for
    // the remainder.
    for (int64_t now = t.NowMs(); now < endMs; now = t.NowMs()) t.Sleep(endMs - now);
}

void Beep() { ActiveTerminal().Beep(); }

void PresentWhileWorking() {
    static int64_t lastMs = -1000;
    const int64_t now = ActiveTerminal().NowMs();
    // All callers share lastMs. If the clock has gone backwards the screen is presented at once
    // instead of waiting for the old time to come round again.
    if (now - lastMs < 100 && now >= lastMs) return;
    lastMs = now;
    PresentConsole();
}
