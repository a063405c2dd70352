// The text viewer's buffer, movement and drawing on files of any bytes and
// any key sequence, checked after every key against a model that holds the
// whole file in memory and applies the same rules line by line.
//
// Input: byte 0 the window height (1-25), byte 1 its width (1-80), byte 2
// how often the text is repeated to make the file (so that files pass the
// 32 KiB buffer), byte 3 the number of key bytes that follow; the rest is
// the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "viewers/text_drawing.h"
#include "viewers/text_movement.h"
#include "viewers/text_source.h"

namespace {

// The state the viewer is compared with. top is the byte offset of the first shown line, so it is
// either 0 or the byte just after a line feed, and topLine counts lines from 1. atEnd comes from
// the last drawing as well as from Down, and it blocks the downward keys.
struct Model {
    std::string file;
    long long top = 0, topLine = 1;
    int shift = 0;
    bool atEnd = false;

    void Down() {
        const std::size_t lf = file.find('\n', static_cast<std::size_t>(top));
        if (lf == std::string::npos) {
            atEnd = true;
            return;
        }
        top = static_cast<long long>(lf) + 1;
        ++topLine;
    }
    void Up() {
        atEnd = false;
        if (top == 0) {
            topLine = 1;
            return;
        }
        // The byte at top - 1 is the line feed that ends the previous line, so the search starts
        // one byte earlier. In "ab\ncd\n" with top 6, it starts at 4, finds the line feed at 2 and
        // gives top 3. With top 1 nothing precedes that line feed, so the line starts at 0.
        const std::size_t lf =
            top >= 2 ? file.rfind('\n', static_cast<std::size_t>(top - 2)) : std::string::npos;
        top = lf == std::string::npos ? 0 : static_cast<long long>(lf) + 1;
        topLine = top == 0 ? 1 : topLine - 1;
    }
    void Ups(int n) {
        // A count of zero or less moves nothing, which windows of one or two rows rely on when
        // they pass height - 2.
        for (int i = 0; i < n; ++i)
            Up();
    }
    void Key(int k, int height) {
        switch (k) {
        case 0:
            top = 0, topLine = 1, shift = 0, atEnd = false;
            break;
        case 1:
            Up();
            break;
        case 2:
            Ups(height);
            break;
        case 3:
            if (!atEnd) Down();
            break;
        case 4:
            if (atEnd) break;
            // Going height + 2 lines down and 2 back makes a net move of height lines. When the
            // file ends on the way, the view backs up height - 2 lines from the last line instead.
            for (int i = 0; i < height + 2; ++i) {
                Down();
                if (atEnd) return Ups(height - 2);
            }
            Ups(2);
            break;
        case 5:
            if (atEnd) break;
            // Each Down either passes a line feed or sets atEnd, so the loop ends.
            while (!atEnd)
                Down();
            Ups(height - 2);
            break;
        case 6:
            if (shift > 0) --shift;
            break;
        default:
            ++shift;
            break;
        }
    }

    // One line of the file into a row: the rules of the viewer, line by line.
    std::string Row(std::size_t from, std::size_t end, int width, bool& full) const {
        std::string row(static_cast<std::size_t>(width), ' ');
        int col = 0, skipped = 0;
        full = false;
        for (std::size_t i = from; i < end; ++i) {
            const char c = file[i];
            if (skipped < shift) {
                ++skipped;
            } else if (c == '\r') {
                // A carriage return blanks the rest of the row but keeps what is already drawn,
                // for later characters to overwrite, and the shift is skipped afresh. At width 5,
                // "abc\rX" gives "Xbc" and two blanks with shift 0, but "bc" and three blanks with
                // shift 1.
                for (int k = col; k < width; ++k)
                    row[static_cast<std::size_t>(k)] = ' ';
                col = 0;
                skipped = 0;
            } else {
                row[static_cast<std::size_t>(col++)] = c;
                if (col == width) {
                    full = true;
                    break;
                }
            }
        }
        return row;
    }
    TextRows Draw(int height, int width) const {
        TextRows out;
        std::size_t pos = static_cast<std::size_t>(top);
        while (static_cast<int>(out.rows.size()) < height) {
            std::size_t lf = file.find('\n', pos);
            // Text after the final line feed counts as a line even when empty: "a\n" needs two
            // rows before endShown is set.
            const bool last = lf == std::string::npos;
            bool full = false;
            out.rows.push_back(Row(pos, last ? file.size() : lf, width, full));
            if (last) {
                out.endShown = true;
                break;
            }
            pos = lf + 1;
        }
        out.rows.resize(static_cast<std::size_t>(height),
                        std::string(static_cast<std::size_t>(width), ' '));
        return out;
    }
};

// Indexed by the same key number as the cases of Model::Key, so both orders must stay the same.
void (*const Moves[])(TextSource&, TextView&, int) = {ViewHome, ViewUp,  ViewPgUp, ViewDown,
                                                      ViewPgDn, ViewEnd, ViewLeft, ViewRight};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const int height = 1 + data[0] % 25, width = 1 + data[1] % 80;
    const std::size_t keyCount = std::min<std::size_t>(data[3], size - 4);
    const uint8_t* keys = data + 4;
    const std::string text(reinterpret_cast<const char*>(keys + keyCount), size - 4 - keyCount);
    Model m;
    for (int i = 0; i <= data[2] % 64 && !text.empty(); ++i)
        m.file += text;
    {
        std::ofstream out("T.TXT", std::ios::binary | std::ios::trunc);
        out << m.file;
    }
    TextSource s;
    if (!OpenTextSource(s, "T.TXT")) std::abort();
    TextView v;
    // Round 0 draws without a key, which checks the opening screen and sets atEnd before the first
    // move.
    for (std::size_t k = 0; k <= keyCount; ++k) {
        if (k > 0) {
            const int key = keys[k - 1] % 8;
            Moves[key](s, v, height);
            m.Key(key, height);
        }
        const TextRows got = DrawTextRows(s, v.top, v.shift, height, width);
        v.atEnd = got.endShown;
        const TextRows want = m.Draw(height, width);
        m.atEnd = want.endShown;
        if (v.top != m.top || v.topLine != m.topLine || v.shift != m.shift) std::abort();
        if (got.endShown != want.endShown || got.rows != want.rows) std::abort();
        if (s.valid < 0 || s.valid > TextBufferBytes || s.bufferOffset % TextHalfBytes != 0)
            std::abort();
    }
    CloseTextSource(s);
    return 0;
}
