// The archive viewer in windows of other heights than 25 rows, and
// resized while it lists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "console/keys.h"
#include "shell/board_fixture.h"
#include "viewers/zip_builder.h"

namespace {

// 21 members M01.TXT .. M21.TXT.
std::string Archive21() {
    std::string bytes;
    for (int i = 1; i <= 21; ++i) {
        ZipMember m;
        m.name = std::string("M") + (i < 10 ? "0" : "") + std::to_string(i) + ".TXT";
        bytes += LocalMember(m);
    }
    return bytes + "PK\x01\x02";
}

std::string Cut(const Scenario& s, int row, int col, int width) {
    return s.Row(row).substr(static_cast<std::size_t>(col - 1), static_cast<std::size_t>(width));
}

class ViewerSizes : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directory(board.Path("X"));
        board.Write("X/FOO.ZIP", Archive21());
    }
    ScenarioOptions Options(int rows) const {
        ScenarioOptions o = board.Options({}, {{"TARN_DRIVE_C", board.Dir()}});
        o.rows = rows;
        return o;
    }
    // The main screen once the start-up summary has made way.
    static std::string Settled(Scenario& s) {
        s.Key(Key::AltLetter('V'));
        s.Key(Key::Esc);
        return s.Screen();
    }
    static void ViewFoo(Scenario& s) {
        s.Key(Key::AltLetter('V'));
        s.Type("z");
        s.Key(Key::Enter);
        s.Type("c:\\x\\foo");
        s.Key(Key::Enter);
    }
    ScratchBoard board;
};

// Groups are as long as the window is tall (19 members on 24 rows, all
// 21 on 43); the hint and the path stand on the frame's edge and the last
// row wherever those are; a resize lists again in the new size and Esc
// leaves the main screen as a fresh start in that size shows it.
TEST_F(ViewerSizes, GroupsFitTheWindowAndFollowAResize) {
    Scenario big(RunTarn, Options(43));
    const std::string settled43 = Settled(big);
    EXPECT_NE(big.Row(43).find("CurFile:"), std::string::npos);
    ViewFoo(big);
    EXPECT_EQ(Cut(big, 3, 8, 7), "M01.TXT");
    EXPECT_EQ(Cut(big, 23, 8, 7), "M21.TXT");
    EXPECT_EQ(big.Row(41).find("PgUp PgDn"), std::string::npos); // one group: no hint
    EXPECT_EQ(Cut(big, 43, 10, 12), "C:\\X\\FOO.ZIP");
    big.Key(Key::Esc);
    EXPECT_EQ(big.Screen(), settled43);

    Scenario s(RunTarn, Options(24));
    const std::string settled24 = Settled(s);
    EXPECT_NE(s.Row(24).find("CurFile:"), std::string::npos);
    ViewFoo(s);
    EXPECT_EQ(Cut(s, 24, 10, 12), "C:\\X\\FOO.ZIP");
    EXPECT_NE(s.Row(22).find("[21 members  PgUp PgDn Home End]"), std::string::npos);
    s.Key(Key::PgUp);
    EXPECT_EQ(Cut(s, 3, 8, 7), "M01.TXT");
    EXPECT_EQ(Cut(s, 21, 8, 7), "M19.TXT");
    EXPECT_NE(s.Row(22).find("[Group 1 of 2"), std::string::npos);
    s.Key(Key::PgDn);
    EXPECT_EQ(Cut(s, 3, 8, 7), "M20.TXT");

    s.Resize(43, 80); // the group with M20 in it: all of them now
    EXPECT_EQ(Cut(s, 3, 8, 7), "M01.TXT");
    EXPECT_EQ(Cut(s, 23, 8, 7), "M21.TXT");
    EXPECT_EQ(Cut(s, 24, 8, 7), "       ");
    EXPECT_EQ(s.Row(41).find("PgUp PgDn"), std::string::npos);
    EXPECT_EQ(Cut(s, 43, 10, 12), "C:\\X\\FOO.ZIP");
    s.Key(Key::Esc);
    EXPECT_EQ(s.Screen(), settled43);
    (void)settled24;
}

// A step of the mouse wheel turns a group as PgUp and PgDn do, and never
// leaves the listing (the arrow keys still do).
TEST_F(ViewerSizes, TheWheelTurnsTheGroups) {
    Scenario s(RunTarn, Options(25));
    Settled(s);
    ViewFoo(s);
    s.Wheel(true);
    EXPECT_EQ(Cut(s, 3, 8, 7), "M01.TXT");
    EXPECT_NE(s.Row(23).find("[Group 1 of 2"), std::string::npos);
    s.Wheel(false);
    EXPECT_EQ(Cut(s, 3, 8, 7), "M21.TXT");
    EXPECT_NE(s.Row(23).find("[Group 2 of 2"), std::string::npos);
    s.Wheel(false);
    EXPECT_NE(s.Row(23).find("[Group 2 of 2"), std::string::npos);
    s.Key(Key::F1); // the help names the wheel
    EXPECT_TRUE(s.Contains("Wheel"));
    s.Key(Key::Esc);
    EXPECT_NE(s.Row(23).find("[Group 2 of 2"), std::string::npos);
    s.Key(Key::Down);
    EXPECT_FALSE(s.Contains("[Group"));

    Scenario big(RunTarn, Options(43)); // all in one group
    Settled(big);
    ViewFoo(big);
    big.Wheel(false);
    EXPECT_EQ(Cut(big, 23, 8, 7), "M21.TXT");
    big.Key(Key::Esc);
    EXPECT_FALSE(big.Contains("M21.TXT"));
}

// Wider than 80 columns the window grows to the right and shows each
// member's name whole in a last column; leaving it, the columns past 80
// are blank again.
TEST_F(ViewerSizes, WiderWindowShowsNamesWhole) {
    std::string bytes;
    for (const char* name : {"SHORT.TXT", "DOCS/A-RATHER-LONG-MEMBER-NAME.TEXT"}) {
        ZipMember m;
        m.name = name;
        bytes += LocalMember(m);
    }
    board.Write("X/LONG.ZIP", bytes + "PK\x01\x02");
    ScenarioOptions o = Options(30);
    o.cols = 132;
    Scenario s(RunTarn, o);
    Settled(s);
    std::vector<std::string> before;
    for (int r = 1; r <= 30; ++r)
        before.push_back(s.WideRow(r));
    s.Key(Key::AltLetter('V'));
    s.Type("z");
    s.Key(Key::Enter);
    s.Type("c:\\x\\long");
    s.Key(Key::Enter);
    EXPECT_EQ(Cut(s, 3, 8, 12), "SHORT.TXT   ");
    EXPECT_EQ(Cut(s, 4, 8, 12), "DOCS/A-RATHE");
    const std::string row4 = s.WideRow(4);
    EXPECT_EQ(row4.substr(75, 36), "DOCS/A-RATHER-LONG-MEMBER-NAME.TEXT ");
    EXPECT_EQ(uint8_t(row4[126]), 0xBA); // the window's right edge, column 127
    EXPECT_NE(s.WideRow(2).find("[Name]"), std::string::npos);
    s.Key(Key::Esc);
    for (int r = 1; r <= 30; ++r)
        EXPECT_EQ(s.WideRow(r), before[size_t(r - 1)]) << r;
}

// The same for an archive read through the library (a tar made by bsdtar).
TEST_F(ViewerSizes, WiderWindowShowsLibraryArchiveNamesWhole) {
    std::filesystem::create_directories(board.Path("X/DOCS"));
    board.Write("X/DOCS/A-RATHER-LONG-MEMBER-NAME.TEXT", "words\n");
    ASSERT_EQ(std::system(("cd '" + board.Path("X") +
                           "' && bsdtar -cf LONG.TAR DOCS/A-RATHER-LONG-MEMBER-NAME.TEXT")
                              .c_str()),
              0);
    ScenarioOptions o = Options(30);
    o.cols = 132;
    Scenario s(RunTarn, o);
    Settled(s);
    s.Key(Key::AltLetter('V'));
    s.Type("z");
    s.Key(Key::Enter);
    s.Type("c:\\x\\long.tar");
    s.Key(Key::Enter);
    EXPECT_EQ(Cut(s, 3, 8, 12), "DOCS/A-RATHE");
    EXPECT_EQ(s.WideRow(3).substr(75, 36), "DOCS/A-RATHER-LONG-MEMBER-NAME.TEXT ");
    s.Key(Key::Esc);
}

} // namespace
