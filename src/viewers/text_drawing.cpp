#include "viewers/text_drawing.h"

#include "console/screen.h"
#include "viewers/text_utf8.h"

namespace {

constexpr int LF = '\n';
constexpr int CR = '\r';
constexpr int Tab = '\t';

// The row being filled: `column` counts the characters of the line since
// its start or its last CR, skipped ones included; a character at column
// c >= shift goes into cell c - shift.
struct LineBuffer {
    std::string text;
    std::vector<long long> origin;
    long long column = 0;

    explicit LineBuffer(int width)
        : text(static_cast<std::size_t>(width), ' '), origin(static_cast<std::size_t>(width), -1) {}
    void Restart() {
        text.assign(text.size(), ' ');
        origin.assign(origin.size(), -1);
        column = 0;
    }
    // CR: the rest of the row blank, writing from its first cell again.
    void Return(int shift) {
        const long long cell = column > shift ? column - shift : 0;
        for (std::size_t i = static_cast<std::size_t>(cell); i < text.size(); ++i) {
            text[i] = ' ';
            origin[i] = -1;
        }
        column = 0;
    }
    // Puts `cells` cells of `code` for the character at `at`; true when the
    // row is full.
    bool Put(int code, long long cells, long long at, int shift) {
        for (long long i = 0; i < cells; ++i, ++column) {
            if (column < shift) continue;
            const std::size_t cell = static_cast<std::size_t>(column - shift);
            text[cell] = static_cast<char>(code);
            origin[cell] = at;
            if (cell + 1 == text.size()) {
                ++column;
                return true;
            }
        }
        return false;
    }
};

// The character at `pos` (its first byte `c`): its screen code, how many
// bytes it takes and how many columns it moves on from `column`.
struct Character {
    int code;
    int bytes;
    long long cells;
};

Character Read(TextSource& s, long long pos, int c, long long column, const TextLayout& layout) {
    if (c == Tab && layout.tabWidth > 0)
        return {' ', 1, layout.tabWidth - column % layout.tabWidth};
    if (layout.utf8 && c >= 0x80) {
        char32_t ch;
        if (const int n = DecodeUtf8At(s, pos, c, ch)) return {CellForCharacter(ch), n, 1};
    }
    return {c, 1, 1};
}

} // namespace

TextRows DrawTextRows(TextSource& s, long long top, const TextLayout& layout, int rows, int width) {
    TextRows out;
    out.rows.reserve(static_cast<std::size_t>(rows));
    LineBuffer line(width);
    auto showRow = [&] {
        out.rows.push_back(line.text);
        out.origins.push_back(line.origin);
        line.Restart();
    };
    long long pos = top;
    while (static_cast<int>(out.rows.size()) < rows) {
        const int c = SourceByte(s, pos);
        if (c < 0) {
            showRow();
            out.endShown = true;
            break;
        }
        if (c == LF) {
            ++pos;
            showRow();
            continue;
        }
        if (c == CR && line.column >= layout.shift) {
            ++pos;
            line.Return(layout.shift);
            continue;
        }
        const Character ch = Read(s, pos, c, line.column, layout);
        const long long at = pos;
        pos += ch.bytes;
        if (line.Put(ch.code, ch.cells, at, layout.shift)) {
            showRow();
            const long long lf = SourceFindForward(s, pos);
            if (lf < 0) {
                out.endShown = true;
                break;
            }
            pos = lf + 1;
        }
    }
    out.endOffset = pos;
    out.rows.resize(static_cast<std::size_t>(rows),
                    std::string(static_cast<std::size_t>(width), ' '));
    out.origins.resize(static_cast<std::size_t>(rows),
                       std::vector<long long>(static_cast<std::size_t>(width), -1));
    return out;
}

TextRows DrawTextRows(TextSource& s, long long top, int shift, int rows, int width) {
    TextLayout layout;
    layout.shift = shift;
    return DrawTextRows(s, top, layout, rows, width);
}

long long ColumnOf(TextSource& s, long long lineStart, long long at, const TextLayout& layout) {
    long long column = 0;
    for (long long pos = lineStart; pos < at;) {
        const int c = SourceByte(s, pos);
        if (c < 0) break;
        if (c == CR) {
            column = 0;
            ++pos;
            continue;
        }
        const Character ch = Read(s, pos, c, column, layout);
        pos += ch.bytes;
        column += ch.cells;
    }
    return column;
}

namespace {
// The screen row of the window's row `k` (0 first): the grid rows from the
// window's top on, past the rows 24 and 25 are laid on.
int WindowRow(int top, std::size_t k) {
    return ScreenRowOf(GridRow(top) + static_cast<int>(k));
}
} // namespace

void ShowTextRows(const TextRows& text, int top, int left, int attr) {
    for (std::size_t i = 0; i < text.rows.size(); ++i)
        PutText(text.rows[i], WindowRow(top, i), left, attr);
}

void ShowTextRows(const TextRows& text, int top, int left, int attr,
                  const std::vector<MarkedSpan>& marked, int markAttr) {
    ShowTextRows(text, top, left, attr);
    if (marked.empty()) return;
    for (std::size_t r = 0; r < text.rows.size(); ++r)
        for (std::size_t c = 0; c < text.origins[r].size(); ++c) {
            const long long at = text.origins[r][c];
            if (at < 0) continue;
            for (const MarkedSpan& m : marked)
                if (at >= m.start && at < m.end) {
                    const int row = WindowRow(top, r), col = left + static_cast<int>(c);
                    PaintRect(row, col, row, col, markAttr);
                    break;
                }
        }
}
