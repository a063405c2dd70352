// The screen on grids of other heights and widths than 80x25: where rows
// 24 and 25 lie, what a resize carries over, and saved blocks across it.
#include "console/screen.h"
#include "platform/term_headless.h"

#include <gtest/gtest.h>

namespace {

class ScreenSizes : public ::testing::Test {
  protected:
    void SetUp() override { OpenConsole(ConsoleKind::Headless); }
    void Size(int rows, int cols) {
        headless::SetSize(rows, cols);
        SyncConsoleSize();
    }
    // The character of a grid cell, whatever row name lies on it.
    char At(int gridRow, int col) {
        return char(ConsoleGrid()[(gridRow - 1) * ConsoleCols() + (col - 1)].ch);
    }
    // The classic desktop: a frame from row 2 to row 24, a status row.
    void Desktop() {
        FillRect(1, 1, 25, 80, 0x17);
        DrawFrame(2, 1, 24, 80, 1, 0x1F);
        PutText("status", 25, 1, 0x70);
        PutText("box", 10, 5, 0x4F);
    }
};

TEST_F(ScreenSizes, RowsLieOnTheGridAsTheScreenIsTall) {
    struct Case {
        int rows;
        int row23, row24, row25; // the grid rows of screen rows 23-25
    } cases[] = {{25, 23, 24, 25}, {24, 23, 23, 24}, {43, 23, 42, 43}};
    for (const Case& c : cases) {
        Size(c.rows, 80);
        ASSERT_EQ(ScreenHeight(), c.rows);
        EXPECT_EQ(GridRow(23), c.row23) << c.rows;
        EXPECT_EQ(GridRow(24), c.row24) << c.rows;
        EXPECT_EQ(GridRow(25), c.row25) << c.rows;
        EXPECT_EQ(ListRows(), c.rows - 2);
        for (int g = 1; g <= c.rows; ++g) {
            if (c.rows == 24 && g == 23) continue; // rows 23 and 24 share it
            EXPECT_EQ(GridRow(ScreenRowOf(g)), g) << c.rows << " " << g;
        }
        EXPECT_GT(GridRow(std::max(25, c.rows + 2) + 1), c.rows); // past the grid stays past it
    }
}

TEST_F(ScreenSizes, FramesToRow24StretchAndRow25IsTheLast) {
    Size(43, 132);
    Desktop();
    EXPECT_EQ(At(43, 1), 's');
    EXPECT_EQ(uint8_t(At(42, 1)), 192); // the frame's corner above the status row
    EXPECT_EQ(uint8_t(At(30, 1)), 179); // its side runs on
    EXPECT_EQ(uint8_t(At(30, 80)), 179);
    EXPECT_EQ(At(10, 5), 'b'); // a box keeps its row
    EXPECT_EQ(At(30, 81), ' '); // nothing past column 80
    SetCursor(25, 3, true);
    EXPECT_EQ(ConsoleCursor().row, 43);
    EXPECT_EQ(CursorRow(), 25);
    EXPECT_EQ(RowText(25).substr(0, 6), "status");
    // Text at the cursor goes where the cursor is, on any grid row.
    SetCursor(ScreenRowOf(30), 2, false);
    PutLines({"one", "two"}, 1, 2, 1, 3, 0x07);
    PutTextAtCursor("!", 0x07);
    EXPECT_EQ(At(30, 2), '!');
    EXPECT_EQ(At(30, 3), 'n');
    EXPECT_EQ(At(31, 2), 't');

    Size(24, 80);
    Desktop();
    EXPECT_EQ(At(24, 1), 's');
    EXPECT_EQ(uint8_t(At(23, 1)), 192);
    EXPECT_EQ(uint8_t(At(22, 1)), 179);
}

// A resize carries the cells over as the rows lie: the last two stay the
// last two, new rows between repeat the row above them; a block saved
// before it comes back where its rows lie now.
TEST_F(ScreenSizes, AResizeCarriesTheScreenAndSavedBlocksOver) {
    Desktop();
    SetCursor(25, 9, true);
    const SavedBlock status = SaveRect(25, 1, 25, 80);
    const SavedBlock all = SaveRect(1, 1, 25, 80);
    const unsigned before = ConsoleResizes();
    Size(30, 100);
    EXPECT_EQ(ConsoleResizes(), before + 1);
    EXPECT_EQ(At(30, 1), 's');
    EXPECT_EQ(uint8_t(At(29, 1)), 192);
    for (int g = 24; g <= 28; ++g) EXPECT_EQ(uint8_t(At(g, 80)), 179) << g;
    EXPECT_EQ(At(10, 5), 'b');
    EXPECT_EQ(ConsoleCursor().row, 30);

    FillRect(1, 1, 25, 100, 0x07);
    RestoreRect(25, 1, 25, 80, status);
    EXPECT_EQ(At(30, 1), 's');
    RestoreRect(1, 1, 25, 80, all);
    EXPECT_EQ(uint8_t(At(29, 1)), 192);
    EXPECT_EQ(uint8_t(At(27, 80)), 179);
    EXPECT_EQ(At(10, 5), 'b');

    Size(24, 80); // smaller again, then below the smallest: kept as it is
    EXPECT_EQ(At(24, 1), 's');
    EXPECT_EQ(uint8_t(At(23, 1)), 192);
    Size(20, 70);
    EXPECT_EQ(ScreenHeight(), 24);
    EXPECT_EQ(ScreenWidth(), 80);
    Size(24, 80);
    EXPECT_EQ(ConsoleResizes(), before + 2);

    // Narrower with the same height: a saved row never runs on into the next.
    Size(24, 100);
    PutText(std::string(100, 'w'), 5, 1, 0x07);
    const SavedBlock wide = SaveRect(5, 1, 5, 100);
    Size(24, 80);
    FillRect(1, 1, 25, 80, 0x07);
    RestoreRect(5, 1, 5, 100, wide);
    EXPECT_EQ(At(5, 80), 'w');
    EXPECT_EQ(At(6, 1), ' ');
}

} // namespace
