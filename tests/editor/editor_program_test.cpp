// The editor's commands through the whole program, as a sysop reaches them
// from the menu bar on a small board.
#include <gtest/gtest.h>

#include "console/keys.h"
#include "console/message_table.h"
#include "editor/editor_fixture.h"
#include "shell/board_fixture.h"

namespace {

// Runs the whole program on a scratch board and types keys at it, to check that the menu commands,
// the Add File form, the editor and Write File work together. Each test writes DIR01.FMS first and
// then starts the Scenario, whose rows are compared with what was written. Listing builds the file
// put in and the one expected back after Write File: each line is padded to 80 columns and ended
// with CR LF, so a line passed to it must not be longer than 80 characters. Screen rows and Attr
// columns count from 1, substr from 0.
std::string Listing(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines)
        text += l + std::string(80 - l.size(), ' ') + "\r\n";
    return text;
}

TEST(EditorProgram, AddFileShowsThePlaceAndWriteFileWritesTheNewLines) {
    using fixture::Entry;
    using fixture::Ext;
    ScratchBoard board;
    const std::vector<std::string> lines = {Entry("A.ZIP", "1", "01-05-91", "a"),
                                            Entry("C.ZIP", "3", "03-15-91", "c")};
    board.Write("DIR01.FMS", Listing(lines));
    Scenario s(RunTarn, board.Options());
    s.Key(Key::AltLetter('F'));
    s.Type("\r"); // FMS Add File
    ASSERT_TRUE(s.Contains(Msg(26)));
    s.Type("b.zip\t2\t020191\tb\t\tone\ttwo\t\t");
    ASSERT_TRUE(s.Contains(Msg(89)));
    EXPECT_EQ(s.Row(10).substr(0, 5), "A.ZIP");
    s.Type("\r");
    EXPECT_FALSE(s.Contains(Msg(89)));
    EXPECT_FALSE(s.Contains(Msg(26)));
    s.Key(Key::AltLetter('F'));
    s.Type("E\r"); // FMS Editor
    // Extended lines stand above their entry with the last typed on top, so "two" comes before
    // "one". The entry's date, typed as 020191, puts the group between 01-05-91 and 03-15-91.
    const std::vector<std::string> want = {lines[0], Ext("two"), Ext("one"),
                                           Entry("B.ZIP", "2", "02-01-91", "b", ""), lines[1]};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(s.Row(2 + i), want[static_cast<size_t>(i)]) << i;
    s.Key(Key::Esc);
    s.Key(Key::AltLetter('F'));
    s.Type("W\r"); // Write File
    ASSERT_TRUE(s.Contains(Msg(7)));
    s.Type("\r");
    EXPECT_EQ(board.Read("DIR01.FMS"), Listing(want)); // fixed-width records
}

TEST(EditorProgram, ReturnWithPlacesTheDeclinedEntry) {
    using fixture::Entry;
    ScratchBoard board;
    board.Write("DIR01.FMS", Listing({Entry("A.ZIP", "1", "01-05-91", "a"),
                                      Entry("C.ZIP", "3", "03-15-91", "c")}));
    Scenario s(RunTarn, board.Options());
    s.Key(Key::AltLetter('F'));
    s.Type("\r");
    s.Type("b.zip\t2\t020191\tb\t\t\t");
    ASSERT_TRUE(s.Contains(Msg(89)));
    s.Key(Key::Esc); // declined
    // Declining the place does not lose the entry: Return With opens the form with B.ZIP still in
    // it, and Esc there leads back to the place, which Enter then accepts.
    s.Key(Key::AltLetter('R'));
    s.Type("\r"); // Return With
    ASSERT_TRUE(s.Contains(Msg(26)));
    EXPECT_EQ(s.Row(7).substr(4, 5), "B.ZIP");
    s.Key(Key::Esc);
    ASSERT_TRUE(s.Contains(Msg(89)));
    s.Type("\r");
    s.Key(Key::AltLetter('F'));
    s.Type("E\r");
    EXPECT_EQ(s.Row(3).substr(0, 5), "B.ZIP");
}

TEST(EditorProgram, EditorFromTheFilesMenuAndClipboardView) {
    ScratchBoard board;
    board.Write("DIR01.FMS", Listing({fixture::Entry("A.ZIP", "1", "01-05-91", "first line")}));
    Scenario s(RunTarn, board.Options());
    s.Key(Key::AltLetter('F'));
    s.Type("E\r"); // FMS Editor
    EXPECT_EQ(s.Row(2).substr(0, 5), "A.ZIP");
    EXPECT_EQ(s.Row(25).substr(34, 6), "Line:1");
    s.Key(Key::AltLetter('V'));
    EXPECT_EQ(s.Attr(4, static_cast<int>(s.Row(4).find("Callers")) + 1),
              0x78); // disabled inside the editor
    s.Type("L\r");
    EXPECT_TRUE(s.Contains(Msg(58)));
    s.Type(" ");
    s.Key(Key::Esc);
    EXPECT_NE(s.Row(2).substr(0, 5), "A.ZIP"); // the screen is given back
    s.Key(Key::AltLetter('V'));
    s.Type("L\r"); // View > Clipboard from the menu bar
    EXPECT_TRUE(s.Contains(Msg(58)));
}

} // namespace
