// The category-code viewer and its check through the whole program, from
// the menu bar and from inside the FMS editor.
#include <gtest/gtest.h>

#include <filesystem>

#include "console/keys.h"
#include "console/message_box.h"
#include "console/message_table.h"
#include "fms/fms_line.h"
#include "shell/board_fixture.h"

namespace {

constexpr int D = 44;

// Keeps the first 44 + 36 = 80 characters, so that a built line can be compared with a whole
// screen row. The code is in the last three of them, offsets 77 to 79.
std::string Visible(const std::string& line84) {
    return line84.substr(0, D + 36);
}
std::string Entry(const std::string& name, const std::string& code) {
    return Visible(BuildEntryLine({name, "100", "01-02-93", "About " + name, code}, D));
}

std::string ListingOf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines)
        text += l + "\r\n";
    return text;
}

// Makes GEN, ABC, DEF and GAM valid; the quotes keep the two codes of UTILS in one field.
const char* const Categories = "GENERAL,GEN,General files\r\n"
                               "UTILS,\"ABC,DEF\",Utilities\r\n"
                               "GAMES,GAM,Games\r\n";

// A string of blanks becomes empty: the first erase clears it, and in the second npos + 1 wraps to
// 0, which is a valid position even then.
std::string Trimmed(std::string s) {
    s.erase(0, s.find_first_not_of(' '));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

void OpenViewerFromMenuBar(Scenario& s) {
    s.Key(Key::AltLetter('V'));
    s.Type("T\r"); // Cat Codes
}

TEST(CategoryViewer, ShowsTheRecordsAndScrolls) {
    ScratchBoard board;
    std::string cats;
    for (int i = 0; i < 12; ++i)
        cats += "NAME" + std::to_string(i) + ",C" + std::to_string(i) + ",Desc\r\n";
    board.Write("DIR.CAT", cats);
    Scenario s(RunTarn, board.Options());
    const std::string before = s.Row(3);
    OpenViewerFromMenuBar(s);
    EXPECT_EQ(s.Row(3).substr(29, 19), Msg(118));
    EXPECT_EQ(s.Row(13).substr(6, 16), Msg(119));
    EXPECT_EQ(s.Row(4).substr(5, 69), PadRight(" NAME0   C0          Desc", 69));
    EXPECT_EQ(s.Attr(4, 6), 0x70);
    // Rows 4 to 12 show nine of the twelve records, so the top one can go no further than NAME3
    // (12 - 9), although Down is pressed four times.
    for (int i = 0; i < 4; ++i)
        s.Key(Key::Down); // the last record reaches the bottom row
    EXPECT_EQ(s.Row(4).substr(5, 6), " NAME3");
    EXPECT_EQ(s.Row(12).substr(5, 7), " NAME11");
    s.Key(Key::Up);
    EXPECT_EQ(s.Row(4).substr(5, 6), " NAME2");
    s.Key(Key::Right);
    s.Key(Key::Right);
    // Two steps to the right hide the leading blank and the N. Home then undoes both the scrolling
    // and this shift.
    EXPECT_EQ(s.Row(4).substr(5, 5), "AME2 ");
    s.Key(Key::Home);
    EXPECT_EQ(s.Row(4).substr(5, 6), " NAME0");
    s.Key(Key::End);
    EXPECT_EQ(s.Row(4).substr(5, 6), " NAME3");
    s.Key(Key::Left); // not below the first character
    EXPECT_EQ(s.Row(4).substr(5, 6), " NAME3");
    s.Key(Key::Esc);
    EXPECT_EQ(s.Row(3), before);
}

TEST(CategoryViewer, FewRecordsAndNoListingToCheck) {
    ScratchBoard board;
    board.Write("DIR.CAT", Categories);
    Scenario s(RunTarn, board.Options());
    OpenViewerFromMenuBar(s);
    s.Key(Key::End); // fewer than nine records: the first stays on top
    EXPECT_EQ(s.Row(4).substr(5, 9), " GENERAL ");
    EXPECT_EQ(s.Row(6).substr(5, 34), " GAMES   GAM         Games        ");
    EXPECT_EQ(Trimmed(s.Row(7).substr(5, 69)), "");
    s.Key(Key::AltC);
    EXPECT_EQ(s.Row(16).substr(9, Msg(126).size()), Msg(126));
    // The notice that there is nothing to check waits for a key before the closing text takes its
    // place on the same row.
    s.Key(' ');
    EXPECT_EQ(s.Row(16).substr(9, Msg(128).size()), Msg(128));
    EXPECT_EQ(s.Row(17).substr(54, 11), " Press Esc ");
    // Even without a listing the report is written, with its three heading lines alone.
    EXPECT_EQ(board.Read("CHCKCODE.DAT"),
              Msg(123) + "\r\n" + Msg(124) + "\r\n" + Msg(125) + "\r\n");
    s.Key(Key::Enter);
    EXPECT_FALSE(s.Contains(Msg(118)));
}

TEST(CategoryViewer, CheckFromTheEditorListsUnknownCodesOnScreenAndInTheFile) {
    ScratchBoard board;
    board.Write("DIR.CAT", Categories);
    // The header has one of the two fixed codes at offset 77 (44 + 33), so it is not reported. Of
    // the lines below only lines[4], with XYZ, and lines[5], with a blank code, are unknown: no
    // code field here holds three blanks in a row.
    const std::string header = PadRight("\\ DIR01 files", D + 33) + "  .";
    const std::vector<std::string> lines = {
        header,
        Visible(BuildExtendedLine("extended text", D)),
        Entry("GOOD.ZIP", "ABC"),
        Entry("ALSO.ZIP", "DEF"),
        Entry("ODD.ZIP", "XYZ"),
        Entry("NOCODE.ZIP", ""),
        Entry("GAME.ZIP", "GAM"),
    };
    board.Write("DIR01.FMS", ListingOf(lines));
    Scenario s(RunTarn, board.Options());
    s.Key(Key::AltLetter('F'));
    s.Type("E\r"); // the FMS editor loads the listing
    // The check works on the loaded listing, so the rest of the test means nothing if the editor
    // did not open it.
    ASSERT_EQ(s.Row(2).substr(0, 8), "\\ DIR01 ");
    s.Key(Key::AltLetter('V'));
    s.Type("T\r");
    ASSERT_EQ(s.Row(3).substr(29, 19), Msg(118));
    s.Key(Key::AltC);
    EXPECT_EQ(s.Row(18), lines[4]);
    EXPECT_EQ(s.Row(19), lines[5]);
    EXPECT_EQ(s.Attr(18, 1), 7);
    EXPECT_EQ(s.Row(16).substr(9, Msg(128).size()), Msg(128));
    // The screen shows the entries at full width, while the file has them without the blanks at
    // their ends.
    const std::string expected = Msg(123) + "\r\n" + Msg(124) + "\r\n" + Msg(125) + "\r\n" +
                                 Trimmed(lines[4]) + "\r\n" + Trimmed(lines[5]) + "\r\n";
    EXPECT_EQ(board.Read("CHCKCODE.DAT"), expected);

    board.Write("CHCKCODE.DAT", "stale\r\n"); // a second check replaces the file
    s.Key(Key::AltC);
    EXPECT_EQ(board.Read("CHCKCODE.DAT"), expected);
    // No work file may be left beside the report once it has been replaced.
    EXPECT_FALSE(board.Exists("CHCKCODE.$$$"));
    s.Key(Key::Esc);
    EXPECT_EQ(s.Row(2).substr(0, 8), "\\ DIR01 "); // back in the editor
}

TEST(CategoryViewer, ACleanListingIsSaidToBeCleanAndAMissingFileIsNamed) {
    ScratchBoard board;
    board.Write("DIR.CAT", Categories);
    board.Write("DIR01.FMS", ListingOf({Entry("GOOD.ZIP", "GEN")}));
    Scenario s(RunTarn, board.Options());
    s.Key(Key::AltLetter('F'));
    s.Type("E\r");
    s.Key(Key::AltLetter('V'));
    s.Type("T\r");
    s.Key(Key::AltC);
    EXPECT_EQ(s.Row(20).substr(13, Msg(127).size()), Msg(127));
    EXPECT_EQ(board.Read("CHCKCODE.DAT"),
              Msg(123) + "\r\n" + Msg(124) + "\r\n" + Msg(125) + "\r\n" + Msg(127) + "\r\n");
    // The first Esc closes the viewer, the second is for the editor under it. The listing stays
    // loaded, as the last check of this test still finds its entry.
    s.Key(Key::Esc);
    s.Key(Key::Esc);

    // The category file is read again at each opening of the viewer, so removing it now takes
    // effect without a restart.
    std::filesystem::remove(board.Path("DIR.CAT"));
    s.Key(Key::AltLetter('V'));
    s.Type("T\r");
    EXPECT_TRUE(s.Contains(Msg(161) + "DIR.CAT")) << s.Screen();
    s.Key(Key::AltC); // every code but the two fixed ones is unknown now
    // GEN was valid in the first check and is unknown here, which shows that no codes are kept
    // from the earlier reading.
    EXPECT_EQ(s.Row(18), Entry("GOOD.ZIP", "GEN"));
}

} // namespace
