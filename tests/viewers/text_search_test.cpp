// The text viewer's search, tab stops and UTF-8 reading on their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "viewers/text_drawing.h"
#include "viewers/text_search.h"
#include "viewers/text_source.h"
#include "viewers/text_utf8.h"

namespace {

// Puts bytes in a scratch file and opens it as a text source. The destructor's body closes the
// source before the members are destroyed, so the file is closed before its directory object goes
// away.
class OpenedText {
  public:
    explicit OpenedText(const std::string& bytes) {
        dir_.Write("T.TXT", bytes);
        // EXPECT and not ASSERT, which returns from the function and so cannot be used in a
        // constructor.
        EXPECT_TRUE(OpenTextSource(source, "T.TXT"));
    }
    ~OpenedText() { CloseTextSource(source); }
    TextSource source;

  private:
    ScratchDir dir_;
};

// Lines "row N" padded with dots to 50 bytes and CR LF: line N starts at
// (N - 1) * 52, so the file crosses many 16 KiB halves.
std::string Rows(int count) {
    std::string s;
    for (int i = 1; i <= count; ++i) {
        std::string l = "row " + std::to_string(i);
        l.resize(50, '.');
        s += l + "\r\n";
    }
    return s;
}

// Lines count from 1: RowStart(3) is 104. The LL keeps the product in the type of the file
// offsets.
long long RowStart(int n) { return (n - 1) * 52LL; }

// A single capital makes the pattern exact; digits and punctuation do not count as capitals, so
// "e1-2.x" still ignores case.
TEST(TextSearch, CaseFollowsThePattern) {
    struct Case {
        const char* typed;
        bool ignoreCase;
    } cases[] = {{"error", true}, {"Error", false}, {"e1-2.x", true}, {"LOG", false}};
    for (const Case& c : cases)
        EXPECT_EQ(MakePattern(c.typed).ignoreCase, c.ignoreCase) << c.typed;
}

TEST(TextSearch, ForwardAndBackward) {
    const std::string rows = Rows(2000); // about 104 KB
    struct Case {
        const char* what;
        std::string bytes;
        std::string pattern;
        bool forward;
        // Forward, a match may start at this offset; backward, it must start before it.
        long long from;
        long long offset; // -1: not found
        long long lineEnds;
    } cases[] = {
        {"forward, small letters match capitals", "one\r\nTWO two\r\n", "two", true, 0, 5, 1},
        {"a capital matches only itself", "one\r\ntwo TWO\r\n", "TWO", true, 0, 9, 1},
        {"at the start point", "abcabc", "abc", true, 0, 0, 0},
        {"after the start point", "abcabc", "abc", true, 1, 3, 0},
        {"not found", "abc\r\n", "abd", true, 0, -1, 0},
        {"pattern longer than the file", "ab", "abc", true, 0, -1, 0},
        {"backward: the last before", "x1\nx2\nx3\n", "x", false, 7, 6, 0},
        {"backward: lines between", "x1\nx2\nx3\n", "x1", false, 9, 0, 3},
        {"backward: a match at `before` does not count", "abab", "ab", false, 2, 0, 0},
        {"backward: case ignored", "AbC\r\n", "abc", false, 5, 0, 1},
        {"backward not found", "abc", "x", false, 3, -1, 0},
        {"far forward, across halves", rows, "row 1999.", true, 0, RowStart(1999), 1998},
        {"far backward, across halves", rows, "row 3.", false,
         static_cast<long long>(rows.size()), RowStart(3), 1998},
        {"backward from the middle", rows, "row 1000.", false, RowStart(1500), RowStart(1000), 500},
    };
    for (const Case& c : cases) {
        OpenedText t(c.bytes);
        const TextPattern p = MakePattern(c.pattern);
        const SearchResult r = c.forward ? SearchForward(t.source, c.from, p, nullptr)
                                         : SearchBackward(t.source, c.from, p, nullptr);
        EXPECT_EQ(r.end, c.offset < 0 ? SearchEnd::NotFound : SearchEnd::Found) << c.what;
        EXPECT_EQ(r.offset, c.offset) << c.what;
        // The count is compared only for a match; for a search that finds nothing, the table's
        // value has no meaning.
        if (c.offset >= 0) {
            EXPECT_EQ(r.lineEnds, c.lineEnds) << c.what;
        }
    }
}

// A match that straddles the edge of every 16 KiB half is found both ways,
// wherever the buffer stands when the search starts.
TEST(TextSearch, MatchesAcrossTheBufferEdges) {
    for (long long edge : {16384LL, 32768LL, 49152LL, 81920LL})
        for (int before : {1, 3, 5}) {
            std::string bytes(100000, '.');
            const long long at = edge - before;
            bytes.replace(static_cast<std::size_t>(at), 6, "NEEDLE");
            OpenedText t(bytes);
            const TextPattern p = MakePattern("needle");
            SCOPED_TRACE("edge " + std::to_string(edge) + " less " + std::to_string(before));
            {
                // Needs a source of its own, because any earlier search could have moved the
                // buffer. The bound at + 1 is the smallest that still admits a match starting at
                // at.
                OpenedText fresh(bytes); // the buffer on the file's first 32 KiB
                EXPECT_EQ(SearchBackward(fresh.source, at + 1, p, nullptr).offset, at);
            }
            EXPECT_EQ(SearchForward(t.source, 0, p, nullptr).offset, at);
            EXPECT_EQ(SearchBackward(t.source, 100000, p, nullptr).offset, at);
            // Read only for its effect on the buffer; the byte itself is not used.
            SourceByte(t.source, 99999); // the buffer at the end
            EXPECT_EQ(SearchBackward(t.source, at + 1, p, nullptr).offset, at);
            EXPECT_EQ(SearchForward(t.source, at, p, nullptr).offset, at);
            // The only match starts one byte earlier, so a forward search from here must not step
            // back to it.
            EXPECT_EQ(SearchForward(t.source, at + 1, p, nullptr).end, SearchEnd::NotFound);
        }
}

// A search that starts a few bytes before the buffer's end goes on into
// the rest of the file.
TEST(TextSearch, FromJustBeforeTheBufferEnd) {
    std::string bytes(100000, '.');
    bytes.replace(40000, 6, "needle");
    // These leave 8, 3 and 1 bytes before 32768. The last two are fewer than the six of the
    // pattern, so no match fits in what is left and the search has to load more instead of giving
    // up.
    for (long long from : {32760LL, 32765LL, 32767LL}) {
        OpenedText t(bytes); // the buffer on the file's first 32 KiB
        EXPECT_EQ(SearchForward(t.source, from, MakePattern("needle"), nullptr).offset, 40000)
            << from;
    }
}

TEST(TextSearch, StopsWhenAsked) {
    // Four MiB without a match, long enough for the search to ask more than once.
    OpenedText t(std::string(4 << 20, 'a'));
    int asked = 0;
    // True on the second call only. A count of 2 afterwards shows that the search went on after
    // the first "no" and did not ask again after the "yes".
    const auto stop = [&] { return ++asked == 2; };
    const SearchResult r = SearchForward(t.source, 0, MakePattern("b"), stop);
    EXPECT_EQ(r.end, SearchEnd::Stopped);
    EXPECT_EQ(asked, 2);
    // Without this the count would go on from 3 and stop would not return true again.
    asked = 0;
    EXPECT_EQ(SearchBackward(t.source, 4 << 20, MakePattern("b"), stop).end, SearchEnd::Stopped);
}

TEST(TextSearch, MatchesInARange) {
    OpenedText t("aXa xa\r\nXA");
    // The range ends before offset 8, where the last "XA" begins, so that one is left out. The
    // ends are exclusive: the match at 4 ends at 6.
    const std::vector<MatchSpan> spans = MatchesIn(t.source, 0, 8, MakePattern("xa"));
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0].start, 1);
    EXPECT_EQ(spans[1].start, 4);
    EXPECT_EQ(spans[1].end, 6);
}

TEST(TextUtf8, WhatReadsAsUtf8) {
    struct Case {
        std::string bytes;
        // Whether the bytes are the whole text. A sequence cut off at the end is an error in a
        // whole text, but is allowed in a sample, whose next bytes may complete it.
        bool complete;
        // Plain ASCII is expected to give false: it takes at least one valid multi-byte sequence
        // to read as UTF-8. In the box line C9 would lead a pair, but CD cannot follow it.
        bool utf8;
    } cases[] = {
        {"plain ASCII", true, false},
        {"caf\xC3\xA9", true, true},
        {"\xE2\x82\xAC 5", true, true},
        {"\xF0\x9F\x98\x80", true, true},
        {"CP437 box \xC9\xCD\xBB", true, false},
        {"lone \x82", true, false},
        {"overlong \xC0\xAF", true, false},
        {"surrogate \xED\xA0\x80", true, false},
        {"cut at the end \xE2\x82", true, false},
        {"cut at the end of a sample \xE2\x82", false, true},
        {"above U+10FFFF \xF4\x90\x80\x80", true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LooksLikeUtf8(c.bytes.data(), c.bytes.size(), c.complete), c.utf8) << c.bytes;
}

TEST(TextDrawing, TabsAndUtf8) {
    struct Case {
        const char* what;
        std::string bytes;
        // Columns skipped at the left, counted after tabs are expanded: in "a\tbc" the b stands in
        // column 8, so a shift of 3 draws it in column 5.
        int shift;
        bool utf8;
        // With stops at 0, 8 and 16, a tab from column 8 or later leads past the 12 columns, and
        // the text after it is not seen. After a CR, drawing starts again at column 0 over the old
        // cells, and the tab blanks those it crosses.
        std::string row; // the first row, 12 columns
    } cases[] = {
        {"tab to the next stop", "a\tb\r\n", 0, false, "a       b   "},
        {"tab on a stop", "12345678\tb\r\n", 0, false, "12345678    "},
        {"two tabs", "\t\tx\r\n", 0, false, "            "},
        {"tab in the skipped part", "a\tbc\r\n", 3, false, "     bc     "},
        {"tab past the row's end", "abcdefghij\tZ\r\n", 0, false, "abcdefghij  "},
        {"CR restarts the stops", "abcdefghi\rx\ty\r\n", 0, false, "x       y   "},
        {"UTF-8 to CP437", "caf\xC3\xA9 \xE2\x94\x80\r\n", 0, true, "caf\x82 \xC4      "},
        {"UTF-8 without CP437 code", "5 \xE2\x82\xAC\r\n", 0, true, "5 ?         "},
        {"UTF-8 counts characters when shifted", "\xC3\xA9\xC3\xA9xy\r\n", 1, true,
         "\x82xy         "},
        {"a stray byte in UTF-8 is CP437", "a\x82z\r\n", 0, true, "a\x82z         "},
        {"the same bytes as CP437", "caf\xC3\xA9\r\n", 0, false, "caf\xC3\xA9       "},
    };
    for (const Case& c : cases) {
        OpenedText t(c.bytes);
        TextLayout layout;
        // In UTF-8 the shift counts characters: a shift of 1 skips both bytes of the first C3 A9,
        // not half of it.
        layout.shift = c.shift;
        layout.tabWidth = 8;
        layout.utf8 = c.utf8;
        const TextRows rows = DrawTextRows(t.source, 0, layout, 2, 12);
        EXPECT_EQ(rows.rows[0], c.row) << c.what;
    }
    // A tab's cells all belong to the tab; a sequence's cell to its lead byte.
    OpenedText t("a\t\xC3\xA9");
    TextLayout layout;
    layout.tabWidth = 8;
    layout.utf8 = true;
    const TextRows rows = DrawTextRows(t.source, 0, layout, 1, 12);
    // Origins hold the file offset behind each cell: 0 for the letter, 1 for the seven cells of
    // the tab, 2 for the two-byte character, and -1 where no text is drawn.
    EXPECT_EQ(rows.origins[0][0], 0);
    EXPECT_EQ(rows.origins[0][1], 1);
    EXPECT_EQ(rows.origins[0][7], 1);
    EXPECT_EQ(rows.origins[0][8], 2);
    EXPECT_EQ(rows.origins[0][9], -1);
    // The way back, from a file offset to its column: byte 2 comes right after the tab, at the
    // stop in column 8.
    EXPECT_EQ(ColumnOf(t.source, 0, 2, layout), 8);
}

} // namespace
