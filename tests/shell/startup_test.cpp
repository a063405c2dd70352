// Start-up, the title screen, the status line and the main loop, run as the
// whole program on a scratch board.
#include <gtest/gtest.h>

#include "board_fixture.h"
#include "console/app_state.h"
#include "console/keys.h"
#include "platform/memory.h"
#include "shell/status_line.h"

namespace {

TEST(Startup, WithoutConfigurationEndsWithConsoleLine) {
    ScratchBoard board;
    std::filesystem::remove(board.Path("TARN-MGR.CFG"));
    Scenario s(RunTarn, board.Options());
    ASSERT_TRUE(s.Ended());
    EXPECT_NE(s.ExitStatus(), 0);
    // Once the terminal is back: where the file was looked for.
    EXPECT_EQ(s.ConsoleOutput(), "No Valid Config\nTARN-MGR.CFG was looked for in " + board.Dir() + "\n");
}

TEST(Startup, DirectoryNamedLikeTheConfigurationIsNoConfiguration) {
    ScratchBoard board;
    std::filesystem::remove(board.Path("TARN-MGR.CFG"));
    std::filesystem::create_directory(board.Path("TARN-MGR.CFG"));
    Scenario s(RunTarn, board.Options());
    ASSERT_TRUE(s.Ended());
    EXPECT_NE(s.ExitStatus(), 0);
    EXPECT_EQ(s.ConsoleOutput().substr(0, 16), "No Valid Config\n");
}

TEST(Startup, ConfigurationFoundWithoutRegardToCase) {
    ScratchBoard board;
    std::filesystem::rename(board.Path("TARN-MGR.CFG"), board.Path("tarn-mgr.cfg"));
    Scenario s(RunTarn, board.Options());
    EXPECT_FALSE(s.Ended());
    EXPECT_TRUE(s.Contains("Download Directories Listed"));
}

TEST(Startup, SummaryStatusLineAndBar) {
    ScratchBoard board;
    Scenario s(RunTarn, board.Options());
    ASSERT_FALSE(s.Ended()) << s.ConsoleOutput();
    // Row returns a string counted from 0, while Ch and Attr count columns from 1, so substr(3, 5)
    // covers columns 4 to 8.
    EXPECT_EQ(s.Row(1).substr(3, 5), "Files");
    // Summary frame over the title screen, line 0 on its top border.
    EXPECT_EQ(s.Ch(4, 3), 218);
    // 218 and 217 are the CP437 top-left and bottom-right corners, which puts the frame on rows 4
    // to 21 and columns 3 to 37.
    EXPECT_EQ(s.Ch(21, 37), 217);
    EXPECT_EQ(s.Attr(4, 3), ColourAttributes.Frame);
    EXPECT_EQ(s.Row(4).substr(13, 12), "TARN-MGR.CFG"); // column 20 - 12 \ 2
    EXPECT_EQ(s.Row(5).substr(4, 3), "BAK");
    EXPECT_EQ(s.Row(5).substr(14, 16), "Backup Extension");
    EXPECT_EQ(s.Row(6).substr(4, 3), "YES");
    EXPECT_EQ(s.Row(10).substr(4, 2), "44");
    EXPECT_EQ(s.Row(10).substr(14, 18), "Description Length");
    EXPECT_EQ(s.Row(12).substr(4, 9), "DIR01.FMS");
    EXPECT_EQ(s.Row(19).substr(4, 7), "UPLOADS");
    EXPECT_EQ(s.Row(20).substr(4, 30), "2 Download Directories Listed ");
    // Status line.
    std::string row25 = s.Row(25);
    EXPECT_EQ(row25.substr(0, 8), "CurFile:");
    EXPECT_EQ(row25.substr(9, 9), std::string(9, ' ')); // no listing loaded
    // The free memory text fills columns 65 to 71, padded with a blank, and the description length
    // follows directly in column 72.
    EXPECT_EQ(row25.substr(64, 7), "654321 ");
    EXPECT_EQ(row25.substr(71, 2), "44");
    EXPECT_EQ(row25.substr(74, 5), "BZDN ");
    EXPECT_EQ(s.Attr(25, 1), ColourAttributes.Normal);
    EXPECT_EQ(s.CursorRow(), 1);
    EXPECT_EQ(s.CursorCol(), 4);
}

TEST(Startup, FirstMenuBringsTheTitleScreenBack) {
    ScratchBoard board;
    Scenario s(RunTarn, board.Options());
    ASSERT_FALSE(s.Ended());
    // Proves that the summary is on the screen first, as its absence after the menu would mean
    // nothing otherwise.
    EXPECT_EQ(s.Row(10).substr(4, 2), "44");
    s.Key(Key::AltLetter('V'));
    s.Key(Key::Esc);
    // The title screen's shade and block letters, no summary.
    EXPECT_FALSE(s.Contains("Description Length"));
    EXPECT_EQ(s.Ch(4, 5), 176);
    EXPECT_EQ(s.Attr(4, 5), InteriorAttr);
    EXPECT_NE(s.Row(8).find(char(219)), std::string::npos);
    EXPECT_EQ(s.Row(25).substr(0, 8), "CurFile:");
}

TEST(Startup, SlashBGivesMonochromeInAnyCase) {
    for (const char* arg : {"/B", "/b"}) {
        ScratchBoard board;
        Scenario s(RunTarn, board.Options({arg}));
        ASSERT_FALSE(s.Ended());
        EXPECT_EQ(s.Attr(4, 3), MonoAttributes.Frame) << arg;
        s.Key(Key::AltLetter('F'));
        EXPECT_EQ(s.Attr(4, 8), 0x7F) << arg; // hot letter E of "FMS Editor"
        EXPECT_EQ(s.Attr(3, 4), 0x0F) << arg; // hot letter inside the highlight
    }
    // The control run: another switch keeps the colour attributes, so the monochrome frame above
    // does come from /B.
    ScratchBoard board;
    Scenario colour(RunTarn, board.Options({"/X"}));
    EXPECT_EQ(colour.Attr(4, 3), ColourAttributes.Frame);
}

TEST(Startup, ToolsItemsNeedingAListingAreDisabled) {
    ScratchBoard board;
    Scenario s(RunTarn, board.Options());
    s.Key(Key::AltLetter('T'));
    // Tools' P is 38: items from column 39, item i on row i + 2.
    EXPECT_EQ(s.Row(7).substr(38, 21), "Import Formated Lines");
    // Column 40 is the second letter of each item. Hot letters sit in column 39 or 41 on the rows
    // tested here, so this column shows the plain item attribute.
    for (int row = 7; row <= 10; ++row) EXPECT_EQ(s.Attr(row, 40), ColourAttributes.Disabled) << row;
    EXPECT_EQ(s.Attr(4, 39), ColourAttributes.HotKey); // "Make DownLoadable Text" stays enabled
}

TEST(Startup, ToolsItemsEnabledWhileAListingIsLoaded) {
    ScratchBoard board;
    const std::string name = "A-LISTING-WITH-A-LONG-NAME.FMS"; // 30 characters
    board.Write(name, Listing(5));
    // Element 9 of the configuration lines is replaced by the long name, which makes the editor
    // open this listing.
    auto lines = ScratchBoard::ConfigLines();
    lines[9] = name;
    board.WriteConfig("TARN-MGR.CFG", lines);
    Scenario s(RunTarn, board.Options());
    s.Key(Key::AltLetter('F'));
    s.Type("e"); // FMS Editor loads the listing
    s.Key(Key::Enter);
    // Esc leaves the editor but keeps the listing loaded, and the status line and Tools checks
    // below depend on that.
    s.Key(Key::Esc);
    // The status line shows the first 25 characters of the name.
    EXPECT_EQ(s.Row(25).substr(9, 27), name.substr(0, 25) + "  ");
    EXPECT_EQ(s.Attr(25, 10), ColourAttributes.Frame);
    EXPECT_EQ(s.Row(25).substr(57, 4), "FmsL");
    s.Key(Key::AltLetter('T'));
    for (int row = 7; row <= 10; ++row) EXPECT_NE(s.Attr(row, 40), ColourAttributes.Disabled) << row;
    EXPECT_EQ(s.Attr(7, 41), ColourAttributes.HotKey); // "Import ...": p, its third letter
    EXPECT_EQ(s.Attr(8, 39), ColourAttributes.HotKey);
}

// Both passes highlight the same item, so the only difference between staying and ending is Esc
// against Enter.
TEST(Startup, EscInAMenuDoesNothingAndExitEnds) {
    ScratchBoard board;
    Scenario s(RunTarn, board.Options());
    s.Key(Key::AltLetter('F'));
    s.Type("x"); // EXit highlighted, then left with Esc
    s.Key(Key::Esc);
    EXPECT_FALSE(s.Ended());
    s.Key(Key::AltLetter('F'));
    s.Type("x");
    s.Key(Key::Enter);
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(s.ExitStatus(), 0);
}

// The text may take seven characters at most. 9999999 just fits, 10000000 becomes 10000000 / 1024
// = 9765K, and 8589934592 would need eight characters in K, so it moves on to 8192M. Fractions are
// cut off and a negative amount shows as 0.
TEST(StatusLine, FreeMemoryNeverReachesColumn72) {
    struct Case {
        long long bytes;
        const char* text;
    } cases[] = {
        {0, "0"},
        {9999999, "9999999"},
        {10000000, "9765K"},
        {8589934592LL, "8192M"},
        {-5, "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(FreeMemoryText(c.bytes), c.text) << c.bytes;
    ScratchBoard board;
    Scenario s(RunTarn, board.Options({}, {{"TARN_FREE_MEMORY", "123456789012"}}));
    // 123456789012 / 1048576 gives 117737M, which fills columns 65 to 71 completely; the 4 in
    // column 72 is the start of the description length and must survive.
    EXPECT_EQ(s.Row(25).substr(64, 8), "117737M4");
}

} // namespace
