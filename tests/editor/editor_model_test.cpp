// The editor's pure pieces: movement arithmetic, search matching, the Add
// File form's date check, line composition and security insertion.
#include <gtest/gtest.h>

#include "editor/add_file_form.h"
#include "editor/fms_editor_move.h"
#include "editor/search.h"

namespace {

// A position is the top line, the cursor's screen row and the view column. An extent is the number
// of lines, the length of a jump, and whether the listing is paged. Only the top and the row are
// compared.
struct MoveCase {
    const char* name;
    void (*move)(EditorPos&, const EditorExtent&);
    EditorPos from;
    EditorExtent ext;
    int32_t top;
    int row;
};

TEST(EditorMove, KeysFollowTheirTable) {
    const MoveCase cases[] = {
        {"up on row 2 scrolls", MoveUp, {10, 2, 1}, {100, 200, false}, 9, 2},
        {"up on row 2 at line 1 stays", MoveUp, {1, 2, 1}, {100, 200, false}, 1, 2},
        {"up moves the cursor", MoveUp, {10, 7, 1}, {100, 200, false}, 10, 6},
        {"down on row 24 scrolls", MoveDown, {1, 24, 1}, {30, 200, false}, 2, 24},
        {"down stops with the last line shown", MoveDown, {8, 24, 1}, {30, 200, false}, 8, 24},
        {"down stops at the last line", MoveDown, {1, 6, 1}, {5, 200, false}, 1, 6},
        {"pgup by 23", MovePgUp, {50, 9, 1}, {100, 200, false}, 27, 2},
        {"pgup by 22 when paged", MovePgUp, {50, 9, 1}, {100, 200, true}, 28, 2},
        {"pgup not above 1", MovePgUp, {10, 9, 1}, {100, 200, false}, 1, 2},
        {"pgdn by 22", MovePgDn, {1, 9, 1}, {100, 200, false}, 23, 2},
        {"pgdn to the last window", MovePgDn, {54, 9, 1}, {100, 200, false}, 78, 2},
        {"pgdn in a short listing", MovePgDn, {1, 5, 1}, {10, 200, false}, 1, 2},
        {"ctrl-pgdn jumps", MoveJumpDown, {1, 2, 1}, {1000, 200, false}, 201, 2},
        {"ctrl-pgdn past the end does nothing",
         MoveJumpDown,
         {900, 2, 1},
         {1000, 200, false},
         900,
         2},
        {"ctrl-pgdn keeps the cursor on the listing",
         MoveJumpDown,
         {1, 24, 1},
         {210, 200, false},
         201,
         11},
        {"ctrl-pgdn paged keeps the last window full",
         MoveJumpDown,
         {1, 24, 1},
         {210, 200, true},
         188,
         24},
        {"ctrl-pgup from 150 does nothing", MoveJumpUp, {150, 2, 1}, {1000, 200, false}, 150, 2},
        {"ctrl-pgup jumps", MoveJumpUp, {500, 2, 1}, {1000, 200, false}, 300, 2},
        {"home", MoveHome, {500, 9, 1}, {1000, 200, false}, 1, 2},
        {"end", MoveEnd, {1, 2, 1}, {1000, 200, false}, 978, 24},
        {"end in a short listing", MoveEnd, {1, 2, 1}, {10, 200, false}, 1, 11},
        {"end in a one-line listing", MoveEnd, {1, 2, 1}, {1, 200, false}, 1, 2},
        {"end in an empty listing", MoveEnd, {1, 2, 1}, {0, 200, false}, 1, 2},
        // The wheel: the window moves, the cursor stays on its line.
        {"wheel down", ScrollDown, {10, 9, 1}, {100, 200, false}, 11, 8},
        {"wheel down, cursor on the first row", ScrollDown, {10, 2, 1}, {100, 200, false}, 11, 2},
        {"wheel down stops with the last line shown",
         ScrollDown,
         {78, 9, 1},
         {100, 200, false},
         78,
         9},
        {"wheel down in a short listing", ScrollDown, {1, 5, 1}, {10, 200, false}, 1, 5},
        {"wheel up", ScrollUp, {10, 9, 1}, {100, 200, false}, 9, 10},
        {"wheel up, cursor on the last row", ScrollUp, {10, 24, 1}, {100, 200, false}, 9, 24},
        {"wheel up at line 1", ScrollUp, {1, 9, 1}, {100, 200, false}, 1, 9},
    };
    for (const auto& c : cases) {
        EditorPos p = c.from;
        c.move(p, c.ext);
        EXPECT_EQ(p.top, c.top) << c.name;
        EXPECT_EQ(p.cursorRow, c.row) << c.name;
    }
}

TEST(EditorMove, HoldingDownInThirtyLinesEndsOnLineThirty) {
    EditorPos p;
    EditorExtent e{30, 200, false};
    for (int i = 0; i < 100; ++i)
        MoveDown(p, e);
    EXPECT_EQ(p.top, 8);
    EXPECT_EQ(CurrentLine(p), 30);
}

// Five steps each way are more than the range holds, so both ends are run into.
TEST(EditorMove, ViewColumnStaysWithinOneToThree) {
    EditorPos p;
    for (int i = 0; i < 5; ++i)
        MoveRight(p);
    EXPECT_EQ(p.viewCol, 3);
    for (int i = 0; i < 5; ++i)
        MoveLeft(p);
    EXPECT_EQ(p.viewCol, 1);
}

TEST(EditorMove, ClampAfterLinesRemoved) {
    EditorPos p{90, 24, 1};
    ClampPos(p, {95, 200, false});
    EXPECT_EQ(CurrentLine(p), 95);
    p = {50, 5, 1};
    ClampPos(p, {10, 200, false});
    EXPECT_EQ(p.top, 10);
    EXPECT_EQ(CurrentLine(p), 10);
}

// The flag after the search text makes letter case irrelevant. An empty search text matches
// nothing, so it cannot stop on every line.
TEST(SearchMatch, CaseWildcardAndColumn) {
    std::string line = "README.TXT     1234  01-02-91  Read me first";
    EXPECT_TRUE(LineMatches(line, "readme", true));
    EXPECT_FALSE(LineMatches(line, "readme", false));
    EXPECT_TRUE(LineMatches("xxABCxx", "A?C", false));
    EXPECT_FALSE(LineMatches("xxABxx", "A?C", false));
    EXPECT_FALSE(LineMatches(line, "", true));
    // Columns count from 1 and 0 means no match. With case ignored "read" is found in README at
    // column 1; with case kept "Read" is first met at column 32.
    EXPECT_EQ(MatchColumn(line, "read", true, 80), 1);
    EXPECT_EQ(MatchColumn(line, "Read", false, 80), 32);
    // "?" matches itself only when the column is looked for.
    EXPECT_EQ(MatchColumn("xxABCxx", "A?C", false, 80), 0);
    // Here "?" stands for any one character, so A?C finds ABC at column 3, where MatchColumn above
    // gives 0.
    EXPECT_EQ(WildcardColumn("xxABCxx", "A?C", false, 80), 3);
    // A match starting past the visible width has no column.
    EXPECT_EQ(MatchColumn(std::string(82, ' ') + "AB", "AB", false, 82), 0);
    // Bytes above 127 and control bytes compare exactly.
    EXPECT_TRUE(LineMatches(std::string("a\xe9\x01z"), "\xe9\x01", true));
}

// The result is 0 for an accepted date, else the position in the shown text where the bad part
// starts: 1 for the month, 4 for the day, 7 for the year. An untouched blank date passes. A blank
// is accepted after a day's digit, as in "03-1 -91", but not before a month's, as in " 3-15-91".
TEST(AddFileFields, DateCheck) {
    struct {
        const char* shown;
        int fail;
    } cases[] = {
        {"03-15-91", 0}, {"  -  -  ", 0}, {"00-15-91", 1}, {"13-15-91", 1}, {" 3-15-91", 1},
        {"03-00-91", 4}, {"03-32-91", 4}, {"03-31-00", 7}, {"12-31-99", 0}, {"03-1 -91", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateFailPos(c.shown), c.fail) << c.shown;
}

TEST(AddFileFields, ComposeAndReadBack) {
    const int D = 44;
    FormFields f;
    f.name = "FILE.ZIP";
    f.size = "1234";
    f.date = "031591";
    f.desc = "A file";
    f.code = "GA";
    // The form keeps the date as six digits, and composing puts the dashes in. The description
    // starts at offset 13 + 8 + 2 + 8 + 2 = 33, and the code follows at 33 + D = 77.
    std::string line = ComposeEntryLine(f, D);
    ASSERT_EQ(line.size(), size_t(D + 38));
    EXPECT_EQ(line.substr(0, 33), "FILE.ZIP         1234  03-15-91  ");
    EXPECT_EQ(line.substr(33 + D, 5), "GA \r\n");
    FormFields g;
    FieldsFromEntryLine(g, line, D);
    // The name comes back padded to its 13 columns, whereas the size comes back without its
    // leading blanks.
    EXPECT_EQ(g.name, "FILE.ZIP     ");
    EXPECT_EQ(g.size, "1234");
    EXPECT_EQ(g.date, "031591");
    EXPECT_EQ(g.code, "GA ");
    f.date = "      ";
    // A blank date leaves all eight columns blank, without dashes.
    EXPECT_EQ(ComposeEntryLine(f, D).substr(23, 8), "        ");

    // A continuation line is as long as an entry line, 82 bytes with its line end, and its closing
    // mark stands where an entry has its code.
    std::string ext = ComposeExtLine("more text", D);
    ASSERT_EQ(ext.size(), size_t(D + 38));
    EXPECT_EQ(ext.substr(0, 11), "  more text");
    EXPECT_EQ(ext.substr(33 + D), "  .\r\n");
    EXPECT_EQ(ExtFieldFromLine(ext, D), "more text");
    // A text longer than the line holds is cut before the mark.
    EXPECT_EQ(ComposeExtLine(std::string(100, 'x'), D).substr(33 + D), "  .\r\n");
    // Short or empty lines fill without reading past their end.
    FieldsFromEntryLine(g, "AB", D);
    EXPECT_EQ(g.name, "AB           ");
    // g still held 031591 from the earlier read, so the blanks show that a short line overwrites
    // every date digit.
    EXPECT_EQ(g.date, "      ");
}

TEST(AddFileFields, AnEntryLineComesBackAsItStoodWhateverItsDate) {
    const int D = 44;
    for (const char* date : {"03-15-91", "        ", "1-5-91  ", "?\?-?\?-??", "3/15/91 "}) {
        std::string line =
            "FILE.ZIP         1234  " + std::string(date) + "  " + std::string(D, 'd') + "GA \r\n";
        FormFields f;
        FieldsFromEntryLine(f, line, D);
        EXPECT_EQ(ComposeEntryLine(f, D), line) << date;
    }
}

// The name loses its padding and gains an equals sign. The level " 20" goes before the description
// as "20 ", and the description keeps its length of 44, so its last three characters are pushed
// out.
TEST(AddFileFields, SecurityLevelPrefixesNameAndDescription) {
    const int D = 44;
    FormFields f;
    f.name = "FILE.ZIP     ";
    f.desc = std::string(D, 'd');
    ApplySecurityLevel(f, " 20", D);
    EXPECT_EQ(f.name, "=FILE.ZIP");
    EXPECT_EQ(f.desc, "20 " + std::string(D - 3, 'd'));
}

} // namespace
