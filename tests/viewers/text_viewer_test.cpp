// The text viewer's parts on their own: the drawing rules, the movement
// keys, and the buffer's refills on files of any length.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "viewers/text_drawing.h"
#include "viewers/text_movement.h"
#include "viewers/text_source.h"

namespace {

std::string TrimRight(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// A file in a scratch directory, opened as the viewer opens it.
class ViewedFile {
  public:
    explicit ViewedFile(const std::string& bytes) {
        dir_.Write("VIEW.TXT", bytes);
        EXPECT_TRUE(OpenTextSource(source, "VIEW.TXT"));
    }
    ~ViewedFile() { CloseTextSource(source); }

    // The window's rows (blanks on the right removed); sets view.atEnd as
    // the viewer does after drawing.
    std::vector<std::string> Rows(int rows = 20, int width = 69) {
        TextRows t = DrawTextRows(source, view.top, view.shift, rows, width);
        view.atEnd = t.endShown;
        std::vector<std::string> out;
        for (const std::string& r : t.rows) {
            EXPECT_EQ(static_cast<int>(r.size()), width);
            out.push_back(TrimRight(r));
        }
        return out;
    }
    // A key's move, then drawing, as the viewer does it.
    void Press(void (*move)(TextSource&, TextView&, int), int rows = 20) {
        move(source, view, rows);
        Rows(rows);
    }

    TextSource source;
    TextView view;

  private:
    ScratchDir dir_;
};

TEST(TextDrawing, Rules) {
    struct Case {
        const char* what;
        std::string bytes;
        int shift;
        std::vector<std::string> rows; // 4 rows of 10 columns
        bool endShown;
    } cases[] = {
        {"CR LF lines", "ab\r\ncd\r\n", 0, {"ab", "cd", "", ""}, true},
        {"last line without CR LF", "ab\r\ncd", 0, {"ab", "cd", "", ""}, true},
        {"lone LF ends a line", "ab\ncd\n", 0, {"ab", "cd", "", ""}, true},
        {"CR writes from column 1 again", "abcdef\rXY\n", 0, {"XYcdef", "", "", ""}, true},
        {"CR blanks the rest of the row", "abcdef\rXY\r\n", 0, {"XY", "", "", ""}, true},
        {"shifted; a short line is blank", "abcdef\r\nx\r\nyz", 2, {"cdef", "", "", ""}, true},
        {"CR in the skipped part", "a\rbcdef\r\n", 2, {"bcdef", "", "", ""}, true},
        {"full row skips to the next LF",
         "0123456789ABC\r\nnext\r\n",
         0,
         {"0123456789", "next", "", ""},
         true},
        {"tabs and control codes as glyphs",
         "a\tb\x0c\x01\r\n",
         0,
         {"a\tb\x0c\x01", "", "", ""},
         true},
        {"more lines than rows", "1\r\n2\r\n3\r\n4\r\n5\r\n", 0, {"1", "2", "3", "4"}, false},
        {"exactly the rows", "1\r\n2\r\n3\r\n4\r\n", 0, {"1", "2", "3", "4"}, false},
        {"last row full up to the end",
         "1\r\n2\r\n3\r\n0123456789xyz",
         0,
         {"1", "2", "3", "0123456789"},
         true},
        {"empty file", "", 0, {"", "", "", ""}, true},
    };
    for (const Case& c : cases) {
        ViewedFile f(c.bytes);
        f.view.shift = c.shift;
        EXPECT_EQ(f.Rows(4, 10), c.rows) << c.what;
        EXPECT_EQ(f.view.atEnd, c.endShown) << c.what;
    }
}

TEST(TextMovement, LeftAndRightShiftEveryLine) {
    std::string line;
    for (int i = 1; i <= 100; ++i)
        line += static_cast<char>('!' + i % 90);
    ViewedFile f(line + "\r\nshort\r\n");
    EXPECT_EQ(f.Rows()[0], line.substr(0, 69));
    f.Press(ViewLeft);
    EXPECT_EQ(f.view.shift, 0);
    for (int i = 0; i < 3; ++i)
        f.Press(ViewRight);
    EXPECT_EQ(f.Rows()[0], line.substr(3, 69)); // characters 4-72
    EXPECT_EQ(f.Rows()[1], "rt");
    f.Press(ViewLeft);
    EXPECT_EQ(f.Rows()[0], line.substr(2, 69));
}

TEST(TextMovement, AFileShorterThanTheWindowDoesNotMove) {
    ViewedFile f("one\r\ntwo\r\nthree\r\n");
    std::vector<std::string> first = f.Rows();
    EXPECT_EQ(first[2], "three");
    EXPECT_EQ(first[3], "");
    for (auto move : {ViewDown, ViewPgDn, ViewEnd}) {
        f.Press(move);
        EXPECT_EQ(f.view.topLine, 1);
        EXPECT_EQ(f.Rows(), first);
    }
    f.Press(ViewUp);
    f.Press(ViewPgUp);
    EXPECT_EQ(f.view.top, 0);
}

// Lines "line N" padded to 64 bytes with CR LF, so that the file is exactly
// halves long; optionally the last CR LF missing.
std::string HalvesFile(int halves, bool lastLineEnd) {
    std::string s;
    const int lines = halves * 16384 / 64;
    for (int i = 1; i <= lines; ++i) {
        std::string l = "line " + std::to_string(i);
        l.resize(62, '.');
        s += l + "\r\n";
    }
    if (!lastLineEnd) s.replace(s.size() - 2, 2, "..");
    return s;
}

std::string LineText(int n) {
    std::string l = "line " + std::to_string(n);
    l.resize(62, '.');
    return l;
}

TEST(TextMovement, FilesOfWholeHalvesPageToTheirEndAndBack) {
    for (int halves : {1, 2, 3, 5})
        for (bool lastLineEnd : {true, false}) {
            SCOPED_TRACE("halves " + std::to_string(halves) + (lastLineEnd ? " with" : " without") +
                         " the last CR LF");
            const int lines = halves * 256;
            ViewedFile f(HalvesFile(halves, lastLineEnd));
            f.Rows();
            // The last line on the second-last row, the last row blank.
            f.Press(ViewEnd);
            std::vector<std::string> rows = f.Rows();
            const int lastRow = lastLineEnd ? 18 : 19;
            EXPECT_EQ(rows[lastRow - 1].substr(0, 62), LineText(lines));
            EXPECT_EQ(rows[lastRow], "");
            EXPECT_EQ(rows[19], "");
            EXPECT_TRUE(f.view.atEnd);
            EXPECT_EQ(f.view.topLine, lines - lastRow + 1);
            // Back page by page: every page shows its own lines.
            while (f.view.top > 0) {
                f.Press(ViewPgUp);
                ASSERT_GE(f.view.topLine, 1);
                EXPECT_EQ(f.Rows()[0].substr(0, 62), LineText(static_cast<int>(f.view.topLine)));
            }
            EXPECT_EQ(f.view.topLine, 1);
            // Forward page by page until the last line is in view.
            long long pages = 0;
            while (!f.view.atEnd && pages++ < lines) {
                f.Press(ViewPgDn);
                EXPECT_EQ(f.Rows()[0].substr(0, 62), LineText(static_cast<int>(f.view.topLine)));
            }
            rows = f.Rows();
            const long long lastAt = lines - f.view.topLine;
            ASSERT_TRUE(lastAt >= 0 && lastAt < 20) << f.view.topLine;
            EXPECT_EQ(rows[static_cast<std::size_t>(lastAt)].substr(0, 62), LineText(lines));
            f.Press(ViewHome);
            EXPECT_EQ(f.view.top, 0);
            EXPECT_EQ(f.Rows()[0].substr(0, 62), LineText(1));
        }
}

// PgUp moves up by the window's height, stops at line 1 and clears the end
// flag, from wherever it starts.
TEST(TextMovement, PgUpMovesUpByTheWindowHeight) {
    std::string text;
    for (int i = 1; i <= 100; ++i)
        text += "L" + std::to_string(i) + "\r\n";
    struct Case {
        int downs;  // Down presses first
        bool toEnd; // End first instead
        long long topAfter;
    } cases[] = {{50, false, 31}, {20, false, 1}, {25, false, 6},
                 {5, false, 1},   {0, false, 1},  {0, true, 63}};
    for (const Case& c : cases) {
        ViewedFile f(text);
        f.Rows();
        if (c.toEnd) f.Press(ViewEnd);
        for (int i = 0; i < c.downs; ++i)
            f.Press(ViewDown);
        f.Press(ViewPgUp);
        EXPECT_EQ(f.view.topLine, c.topAfter) << c.downs << " downs";
        EXPECT_FALSE(f.view.atEnd) << c.downs << " downs";
        EXPECT_EQ(f.Rows()[0], "L" + std::to_string(c.topAfter)) << c.downs << " downs";
    }
}

// A file that is one long line (and one with a long line before a short
// one): after the first scan, every key costs at most two buffer reads (the
// start of the long line and the line after it, both on screen), whatever
// the line's length.
TEST(TextSource, ALongLineIsScannedOnce) {
    const std::string line(64 << 20, 'x');
    for (const std::string& bytes : {line, line + "\r\nshort\r\n"}) {
        SCOPED_TRACE(bytes.size());
        ViewedFile f(bytes);
        f.Rows();
        f.Press(ViewEnd);
        for (auto move : {ViewRight, ViewLeft, ViewDown, ViewPgDn, ViewEnd, ViewUp, ViewPgUp,
                          ViewHome, ViewRight, ViewDown, ViewPgDn, ViewEnd, ViewUp, ViewPgUp}) {
            const long long before = f.source.reads;
            f.Press(move);
            EXPECT_LE(f.source.reads - before, 2);
        }
        EXPECT_EQ(f.view.topLine, 1);
    }
}

// Paging costs at most one half-buffer read, at the start and at the end of
// a large file; Home from the end reads the first 32 KiB once.
TEST(TextSource, APageCostsAtMostOneHalfBufferRead) {
    ViewedFile f(HalvesFile(256, true)); // 4 MiB
    f.Rows();
    EXPECT_EQ(f.source.reads, 1);
    for (auto move : {ViewPgDn, ViewPgDn, ViewPgUp, ViewDown, ViewUp}) {
        const long long before = f.source.reads;
        f.Press(move);
        EXPECT_LE(f.source.reads - before, 1);
    }
    f.Press(ViewEnd);
    for (auto move : {ViewPgUp, ViewPgUp, ViewPgDn, ViewUp, ViewDown}) {
        const long long before = f.source.reads;
        f.Press(move);
        EXPECT_LE(f.source.reads - before, 1);
    }
    const long long before = f.source.reads;
    f.Press(ViewHome);
    EXPECT_EQ(f.source.reads - before, 1);
    EXPECT_EQ(f.source.bufferOffset, 0);
    EXPECT_EQ(f.source.buffer.size(), 32768u);
}

// The viewer opens the file for reading only: a read-only file is shown,
// and nothing about it changes.
TEST(TextSource, AReadOnlyFileIsShownAndLeftAsItWas) {
    ScratchDir dir;
    dir.Write("RO.TXT", "read only\r\n");
    const auto file = std::filesystem::path(dir.Host("RO.TXT"));
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    const auto stamp = std::filesystem::last_write_time(file);
    TextSource s;
    ASSERT_TRUE(OpenTextSource(s, "RO.TXT"));
    EXPECT_EQ(DrawTextRows(s, 0, 0, 2, 9).rows[0], "read only");
    CloseTextSource(s);
    EXPECT_EQ(dir.Read("RO.TXT"), "read only\r\n");
    EXPECT_EQ(std::filesystem::last_write_time(file), stamp);
    EXPECT_FALSE(OpenTextSource(s, "NONE.TXT"));
}

} // namespace
