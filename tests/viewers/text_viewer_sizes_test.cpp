// The text viewer on screens other than 80x25: the window as tall and as
// wide as the screen allows, page keys by what is shown, a resize while it
// is open, and the screen under it given back whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/keys.h"
#include "shell/board_fixture.h"

namespace {

std::string Cut(const Scenario& s, int row, int col, int width) {
    return s.WideRow(row).substr(static_cast<std::size_t>(col - 1),
                                 static_cast<std::size_t>(width));
}

std::string LineText(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "line %03d", n);
    return text;
}

// 100 lines "line 001" ..; line 2 runs on to 130 characters.
std::string WideLine() {
    std::string digits;
    while (digits.size() < 122)
        digits += "0123456789";
    return LineText(2) + digits.substr(0, 122);
}

class TextViewerSizes : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string text;
        for (int i = 1; i <= 100; ++i)
            text += (i == 2 ? WideLine() : LineText(i)) + "\r\n";
        board.Write("P.TXT", text);
    }
    ScenarioOptions Options(int rows, int cols) const {
        ScenarioOptions o = board.Options({}, {{"TARN_DRIVE_C", board.Dir()}});
        o.rows = rows;
        o.cols = cols;
        return o;
    }
    // The main screen once the start-up summary has made way, all columns.
    static std::vector<std::string> Settled(Scenario& s) {
        s.Key(Key::AltLetter('V'));
        s.Key(Key::Esc);
        std::vector<std::string> rows;
        for (int r = 1; r <= s.Rows(); ++r)
            rows.push_back(s.WideRow(r));
        return rows;
    }
    static void Open(Scenario& s, const char* name) {
        s.Key(Key::AltLetter('V'));
        s.Type("a");
        s.Key(Key::Enter);
        s.Type(name);
        s.Key(Key::Enter);
    }
    ScratchBoard board;
};

// 132x43: 38 lines of 121 columns, the frame widened to column 127 and
// its bottom edge on the row above the last; PgDn moves by 38 lines; a
// resize to 80x25 keeps the top line and shows 20; Esc leaves the screen
// as a fresh start in that size shows it.
TEST_F(TextViewerSizes, GrowsWithTheScreenAndFollowsAResize) {
    Scenario s(RunTarn, Options(43, 132));
    const std::vector<std::string> before = Settled(s);
    Open(s, "p.txt");
    EXPECT_EQ(Cut(s, 3, 6, 8), "line 001");
    EXPECT_EQ(Cut(s, 4, 6, 121), WideLine().substr(0, 121));
    EXPECT_EQ(uint8_t(s.WideRow(4)[126]), 0xBA); // the frame's right edge
    EXPECT_EQ(uint8_t(s.WideRow(41)[4]), 0xC8);  // its lower left corner
    EXPECT_EQ(Cut(s, 40, 6, 8), LineText(38));
    EXPECT_NE(s.WideRow(41).find("Line 1  "), std::string::npos);
    s.Key(Key::Right);
    EXPECT_EQ(Cut(s, 4, 6, 121), WideLine().substr(1, 121));
    s.Key(Key::Left);
    s.Key(Key::PgDn);
    EXPECT_EQ(Cut(s, 3, 6, 8), LineText(39));
    EXPECT_EQ(Cut(s, 40, 6, 8), LineText(76));
    EXPECT_NE(s.WideRow(41).find("Line 39  "), std::string::npos);
    s.Key(Key::Esc);
    for (int r = 1; r <= 43; ++r)
        EXPECT_EQ(s.WideRow(r), before[std::size_t(r - 1)]) << r;

    Open(s, "p.txt");
    s.Key(Key::PgDn);
    s.Resize(25, 80);
    EXPECT_EQ(Cut(s, 3, 6, 8), LineText(39));
    EXPECT_EQ(Cut(s, 22, 6, 8), LineText(58));
    EXPECT_EQ(uint8_t(s.Row(23)[4]), 0xC8);
    EXPECT_NE(s.Row(23).find("Line 39  "), std::string::npos);
    EXPECT_EQ(uint8_t(s.Row(3)[74]), 0xBA); // the frame at column 75 again
    s.Key(Key::PgDn);
    EXPECT_EQ(Cut(s, 3, 6, 8), LineText(59));
    s.Key(Key::Esc);
    Scenario fresh(RunTarn, Options(25, 80));
    Settled(fresh);
    EXPECT_EQ(s.Screen(), fresh.Screen());
}

// A resize while the search prompt is open: the search goes on and the
// window is fitted to the new size as it draws the match.
TEST_F(TextViewerSizes, AResizeDuringTheSearchPromptFitsTheWindow) {
    Scenario s(RunTarn, Options(25, 80));
    Settled(s);
    Open(s, "p.txt");
    s.Type("/line 050");
    s.Resize(43, 132);
    s.Key(Key::Enter);
    EXPECT_EQ(Cut(s, 3, 6, 8), LineText(50));
    EXPECT_EQ(Cut(s, 40, 6, 8), LineText(87));
    EXPECT_EQ(uint8_t(s.WideRow(41)[4]), 0xC8);
    EXPECT_NE(s.WideRow(41).find("Line 50  "), std::string::npos);
    EXPECT_EQ(uint8_t(s.WideRow(3)[126]), 0xBA);
    s.Key(Key::Esc);
    Scenario fresh(RunTarn, Options(43, 132)); // what is left is the screen of that size
    const std::vector<std::string> settled = Settled(fresh);
    for (int r = 1; r <= 43; ++r) EXPECT_EQ(s.WideRow(r), settled[std::size_t(r - 1)]) << r;
}

// 80x24: 19 lines above the frame's edge on row 22, which no text
// overwrites; End puts the last line (the empty one after the last line
// end) on the second-last row.
TEST_F(TextViewerSizes, TwentyFourRowsShowOneLineFewer) {
    Scenario s(RunTarn, Options(24, 80));
    Settled(s);
    Open(s, "p.txt");
    EXPECT_EQ(Cut(s, 21, 6, 8), LineText(19));
    EXPECT_EQ(uint8_t(s.Row(22)[4]), 0xC8);
    s.Wheel(false); // three lines a step
    EXPECT_EQ(Cut(s, 3, 6, 8), LineText(4));
    s.Wheel(true);
    s.Key(Key::PgDn);
    EXPECT_EQ(Cut(s, 3, 6, 8), LineText(20));
    s.Key(Key::End);
    EXPECT_EQ(Cut(s, 19, 6, 8), LineText(100));
    EXPECT_EQ(Cut(s, 20, 6, 8), "        ");
    s.Key('g'); // the position shows
    s.Key(Key::End);
    EXPECT_NE(s.Row(22).find("Line 84  100%"), std::string::npos) << s.Row(22);
    s.Key(Key::Esc);
}

// Tabs and UTF-8 as the new display shows them from the start on a
// screen that is not 80x25.
TEST_F(TextViewerSizes, OtherSizesUseTheNewDisplayFromTheStart) {
    board.Write("U.TXT", "a\tb\r\ncaf\xC3\xA9 \xE2\x94\x80\r\n");
    Scenario s(RunTarn, Options(43, 132));
    Settled(s);
    Open(s, "u.txt");
    EXPECT_EQ(Cut(s, 3, 6, 10), "a       b ");
    EXPECT_EQ(Cut(s, 4, 6, 7), "caf\x82 \xC4 ");
    EXPECT_NE(s.WideRow(41).find("Line 1  100%"), std::string::npos);
    s.Key(Key::Esc);
}

// At 80x25, through every key the viewer has always had, all but the
// window's cells stay as the viewer frame drew them (as an empty file
// shows it): no position, no wider frame, nothing past the window.
TEST_F(TextViewerSizes, At80x25AllButTheWindowIsTheFrame) {
    board.Write("E.TXT", "");
    Scenario s(RunTarn, Options(25, 80));
    Settled(s);
    Open(s, "e.txt");
    std::vector<std::string> frame;
    for (int r = 1; r <= 25; ++r)
        frame.push_back(s.Row(r));
    s.Key(Key::Esc);
    auto outsideWindow = [](std::string row, int r) {
        if (r >= 3 && r <= 22) row.replace(5, 69, 69, '.');
        return row;
    };
    Open(s, "p.txt");
    for (int key : std::vector<int>{0, Key::Down, Key::PgDn, Key::Right, Key::End, Key::Left,
                                    Key::PgUp, Key::Up, Key::Home, 'x'}) {
        if (key != 0) s.Key(key);
        for (int r = 1; r <= 25; ++r)
            EXPECT_EQ(outsideWindow(s.Row(r), r), outsideWindow(frame[std::size_t(r - 1)], r))
                << "row " << r << " after key " << key;
    }
    EXPECT_EQ(Cut(s, 4, 6, 69), WideLine().substr(0, 69));
    s.Key(Key::Esc);
}

} // namespace
