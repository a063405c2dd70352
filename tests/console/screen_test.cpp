/*
 * Draws on a headless console and reads the result back cell by cell, each cell being a character
 * code and an attribute. Rows run from 1 to 25 and columns from 1 to 80. The fixture opens the
 * console anew before each test, and the tests depend on that: several expect untouched cells to
 * equal Cell{} or the tick clock to stand at 0.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

namespace {

class ScreenTest : public ::testing::Test {
  protected:
    void SetUp() override { OpenConsole(ConsoleKind::Headless); }
    // Turns the 1-based column into a string index. A stretch that passes column 80 comes back
    // shorter than n.
    std::string Text(int row, int col, int n) { return RowText(row).substr(size_t(col - 1), size_t(n)); }
};

TEST_F(ScreenTest, PutTextWritesCellsAndKeepAttrLeavesAttributes) {
    PutText("", 3, 3, 0x1E); // nothing at all
    EXPECT_EQ(CellAt(3, 3), Cell{});
    PutText("abc", 2, 79, 0x1E); // runs on to row 3
    EXPECT_EQ(CellAt(2, 80), (Cell{'b', 0x1E}));
    EXPECT_EQ(CellAt(3, 1), (Cell{'c', 0x1E}));
    PutText("XY", 2, 79, KeepAttr);
    EXPECT_EQ(CellAt(2, 79), (Cell{'X', 0x1E}));
    EXPECT_EQ(CellAt(2, 80), (Cell{'Y', 0x1E}));
}

TEST_F(ScreenTest, OutputPastTheLastCellIsDropped) {
    // Columns 75 to 80 take the first six digits; the other four have no cell left.
    PutText("0123456789", 25, 75, 0x4F);
    EXPECT_EQ(Text(25, 75, 6), "012345");
    EXPECT_EQ(CellAt(25, 80).attr, 0x4F);
    EXPECT_EQ(CellAt(1, 1), Cell{}); // nothing wrapped to the top
    FillRect(24, 79, 27, 85, 0x20);  // rectangle partly off the screen
    EXPECT_EQ(CellAt(25, 80), (Cell{' ', 0x20}));
    // Row 0, column 1 lies 80 cells before the first one. Such text must be dropped, not moved to
    // the top left corner.
    PutText("x", 0, 1, 7); // before the first cell
    PutText("x", -100, 1, 7);
    EXPECT_EQ(CellAt(1, 1), Cell{});
}

TEST_F(ScreenTest, FillAndPaint) {
    PutText("hello", 5, 10, 0x07);
    PaintRect(5, 10, 5, 12, 0x08);
    EXPECT_EQ(CellAt(5, 10), (Cell{'h', 0x08}));
    EXPECT_EQ(CellAt(5, 13), (Cell{'l', 0x07}));
    FillRect(4, 11, 6, 11, 0x30);
    EXPECT_EQ(CellAt(5, 11), (Cell{' ', 0x30}));
    EXPECT_EQ(CellAt(4, 11), (Cell{' ', 0x30}));
    EXPECT_EQ(CellAt(5, 12), (Cell{'l', 0x08}));
}

// A frame style and the character codes expected for it: horizontal and vertical edges, then the
// corners top left, top right, bottom left and bottom right.
struct FrameCase {
    int style;
    uint8_t h, v, tl, tr, bl, br;
};

TEST_F(ScreenTest, FrameStyles) {
    // Styles 1 to 4 are the line characters of code page 437: single, double, double across with
    // single sides, and single across with double sides. Other values serve as the drawing
    // character themselves, as 42 does, which is the code of '*'.
    const FrameCase cases[] = {
        {1, 196, 179, 218, 191, 192, 217}, {2, 205, 186, 201, 187, 200, 188},
        {3, 205, 179, 213, 184, 212, 190}, {4, 196, 186, 214, 183, 211, 189},
        {42, '*', '*', '*', '*', '*', '*'}, {0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.style);
        FillRect(1, 1, 25, 80, 0x07);
        PutText("z", 3, 6, 0x07);
        DrawFrame(2, 5, 23, 75, k.style, 0x1F);
        EXPECT_EQ(CellAt(2, 5).ch, k.tl);
        EXPECT_EQ(CellAt(2, 75).ch, k.tr);
        EXPECT_EQ(CellAt(23, 5).ch, k.bl);
        EXPECT_EQ(CellAt(23, 75).ch, k.br);
        for (int c = 6; c < 75; ++c) {
            ASSERT_EQ(CellAt(2, c).ch, k.h);
            ASSERT_EQ(CellAt(23, c).ch, k.h);
        }
        for (int r = 3; r < 23; ++r) {
            ASSERT_EQ(CellAt(r, 5).ch, k.v);
            ASSERT_EQ(CellAt(r, 75).ch, k.v);
        }
        EXPECT_EQ(CellAt(3, 6), (Cell{'z', 0x07})); // inside untouched
        EXPECT_EQ(CellAt(2, 4), (Cell{' ', 0x07})); // outside untouched
        EXPECT_EQ(CellAt(24, 75), (Cell{' ', 0x07}));
        EXPECT_EQ(CellAt(12, 75).attr, 0x1F);
    }
    // The last round left attribute 0x1F in this corner, so KeepAttr must change the character to
    // 218 and nothing else.
    DrawFrame(2, 5, 4, 9, 1, KeepAttr);
    EXPECT_EQ(CellAt(2, 5), (Cell{218, 0x1F}));
}

TEST_F(ScreenTest, PutLinesShowsAWindowOverTexts) {
    std::vector<std::string> lines{"zzz", "ABCDEFGHIJ", "AB", ""};
    PutText("##########", 5, 10, 0x07);
    PutText("##########", 6, 10, 0x07);
    PutText("##########", 7, 10, 0x07);
    PutText("##########", 8, 10, 0x07);
    SetCursor(5, 10, false);
    PutLines(lines, 2, 3, 4, 6, 0x70);
    EXPECT_EQ(Text(5, 10, 7), "DEFGHI#");
    EXPECT_EQ(Text(6, 10, 7), "      #");
    EXPECT_EQ(Text(7, 10, 7), "      #");
    EXPECT_EQ(Text(8, 10, 7), "#######"); // count 3 rows only
    EXPECT_EQ(CellAt(5, 10).attr, 0x70);
    EXPECT_EQ(CursorRow(), 5);
    EXPECT_EQ(CursorCol(), 10);
    SetCursor(9, 1, true);
    PutLines(lines, 4, 2, 1, 3, KeepAttr); // line 5 does not exist: blanks
    EXPECT_EQ(Text(9, 1, 3), "   ");
    EXPECT_EQ(Text(10, 1, 3), "   ");
}

TEST_F(ScreenTest, SaveAndRestoreGiveBackTheExactCells) {
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) PutText(std::string(1, char('A' + (r * c) % 26)), r, c, (r + c) & 0xFF);
    SavedBlock b = SaveRect(4, 3, 22, 79);
    ASSERT_EQ(b.cells.size(), 19u * 77u);
    std::vector<Cell> before;
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) before.push_back(CellAt(r, c));
    FillRect(1, 1, 25, 80, 0x11);
    DrawFrame(4, 3, 22, 79, 2, 0x22);
    RestoreRect(4, 3, 22, 79, b);
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) {
            bool inside = r >= 4 && r <= 22 && c >= 3 && c <= 79;
            // The cells were gathered row by row, so row 4, column 3 is at index 3 * 80 + 2 = 242.
            // Outside the block the later fill must remain.
            ASSERT_EQ(CellAt(r, c), inside ? before[size_t((r - 1) * 80 + c - 1)] : (Cell{' ', 0x11}))
                << r << "," << c;
        }
}

TEST_F(ScreenTest, PutTextAtCursorLeavesTheCursor) {
    SetCursor(7, 20, true);
    PutTextAtCursor("here", 0x0E);
    EXPECT_EQ(Text(7, 20, 4), "here");
    EXPECT_EQ(CursorRow(), 7);
    EXPECT_EQ(CursorCol(), 20);
}

TEST_F(ScreenTest, KeyCodesOfKeyTexts) {
    EXPECT_EQ(KeyCode(""), 0);
    EXPECT_EQ(KeyCode("a"), 'a');
    EXPECT_EQ(KeyCode("\xE9"), 0xE9);
    // The explicit length keeps the leading NUL, at which a plain literal would end. The second
    // byte counts as unsigned: 0x84 is 132, hence -132.
    EXPECT_EQ(KeyCode(std::string("\0H", 2)), -72);
    EXPECT_EQ(KeyCode(std::string("\0\x84", 2)), -132);
}

TEST_F(ScreenTest, PauseCountsClockTicks) {
    EXPECT_EQ(ClockTicks(), 0);
    Pause(0);
    Pause(-5);
    EXPECT_EQ(ClockTicks(), 0);
    Pause(18);
    EXPECT_EQ(ClockTicks(), 18);
    Pause(182);
    EXPECT_EQ(ClockTicks(), 200);
}

} // namespace
