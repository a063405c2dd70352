/*
 * Turns the bytes of a TextSource into rows of fixed width and writes them to the screen.
 * DrawTextRows reads one byte at a time from the offset top and fills a single LineBuffer, which
 * is copied out and blanked whenever a row is finished; ShowTextRows then writes the finished
 * rows.
 */
#include "viewers/text_drawing.h"

#include "console/screen.h"

namespace {

constexpr int LF = '\n';
constexpr int CR = '\r';

// The row being filled and where the next character goes.
struct LineBuffer {
    std::string text;
    int col = 0;
    int skipped = 0;

    explicit LineBuffer(int width) : text(static_cast<std::size_t>(width), ' ') {}
    void Restart() {
        text.assign(text.size(), ' ');
        col = 0;
        skipped = 0;
    }
};

} // namespace

TextRows DrawTextRows(TextSource& s, long long top, int shift, int rows, int width) {
    TextRows out;
    out.rows.reserve(static_cast<std::size_t>(rows));
    LineBuffer line(width);
    auto showRow = [&] {
        out.rows.push_back(line.text);
        line.Restart();
    };
    long long pos = top;
    while (static_cast<int>(out.rows.size()) < rows) {
        const int c = SourceByte(s, pos++);
        if (c < 0) {
            showRow();
            out.endShown = true;
            break;
        }
        if (c == LF) {
            showRow();
        } else if (line.skipped < shift) {
            ++line.skipped;
        } else if (c == CR) {
            // Blanks only from col on; what stands before it stays until later bytes overwrite it.
            // With width 5, "abc", CR, "x" gives "xbc" and two blanks.
            line.text.replace(static_cast<std::size_t>(line.col), std::string::npos,
                              line.text.size() - static_cast<std::size_t>(line.col), ' ');
            line.col = 0;
            line.skipped = 0;
        } else {
            line.text[static_cast<std::size_t>(line.col++)] = static_cast<char>(c);
            if (line.col == width) {
                showRow();
                // The search starts just past the byte that filled the row, so a line of exactly
                // width characters takes in its own LF and leaves no blank row behind it.
                const long long lf = SourceFindForward(s, pos);
                if (lf < 0) {
                    out.endShown = true;
                    break;
                }
                pos = lf + 1;
            }
        }
    }
    out.rows.resize(static_cast<std::size_t>(rows),
                    std::string(static_cast<std::size_t>(width), ' '));
    return out;
}

void ShowTextRows(const TextRows& text, int top, int left, int attr) {
    for (std::size_t i = 0; i < text.rows.size(); ++i)
        PutText(text.rows[i], top + static_cast<int>(i), left, attr);
}
