// The FMS editor driven key by key over small listings, in ordinary and in
// expanded memory.
#include <gtest/gtest.h>

#include "console/app_state.h"
#include "console/keys.h"
#include "console/message_table.h"
#include "console/screen.h"
#include "editor/editor_fixture.h"
#include "editor/fms_editor.h"
#include "editor/search.h"
#include "fms/fms_line.h"
#include "fms/listing_store.h"
#include "console/menu_driver.h"
#include "support/scenario.h"

using namespace fixture;

namespace {

// Takes blanks off the end only. The leading ones must stay, as they are part of an extended line.
std::string Trim(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// Runs the editor over the lines and reports the listing when it ends.
std::function<int()> Editor(std::vector<std::string> lines, bool ems) {
    // Holds its own copy of the lines, since it runs after Editor has returned. The listing is
    // reported only once RunEditor is left, so a test must end the editor before it reads
    // Reports().
    return [lines, ems] {
        Load(lines, ems);
        RunEditor();
        ScenarioReport(ListingText());
        return 0;
    };
}

// The line number on row 25 and the name on row 2.
int LineNumber(const Scenario& s) {
    // "Line:" stands at offsets 34 to 38 and the number starts at 39. std::stoi stops at the
    // blanks after the digits, and throws if there is no number at all.
    return std::stoi(s.Row(25).substr(39, 8));
}
std::string TopName(const Scenario& s) {
    return Trim(s.Row(2).substr(0, 13));
}

// Gives the name of line n in NumberedEntries, always 12 characters for the line numbers used
// here, so a name on the screen tells which line is shown.
std::string Numbered(int n) {
    char name[16];
    std::snprintf(name, sizeof name, "F%07d.ZIP", n);
    return name;
}

// The parameter is true for expanded memory and false for ordinary memory.
class EditorModes : public ::testing::TestWithParam<bool> {};

TEST_P(EditorModes, MovementKeys) {
    const bool ems = GetParam();
    ScratchDir sDir;
    Scenario s(Editor(NumberedEntries(1000), ems), sDir.Options());
    struct Step {
        int key;
        int top;
        int line;
    } steps[] = {
        {Key::Down, 1, 2},
        {Key::Down, 1, 3},
        {Key::PgDn, 23, 23},
        {Key::PgDn, 45, 45},
        {Key::PgUp, ems ? 23 : 22, ems ? 23 : 22},
        {Key::Home, 1, 1},
        {Key::CtrlPgDn, 201, 201},
        {Key::CtrlPgUp, 201, 201},
        {Key::CtrlPgDn, 401, 401},
        {Key::CtrlPgUp, 201, 201},
        {Key::End, 978, 1000},
        {Key::Down, 978, 1000},
        {Key::Up, 978, 999},
        {Key::Home, 1, 1},
        {Key::Up, 1, 1},
    };
    EXPECT_EQ(TopName(s), Numbered(1));
    EXPECT_EQ(s.Attr(2, 1), 0x74); // the cursor bar
    EXPECT_EQ(s.Attr(3, 1), 0x71);
    for (const Step& st : steps) {
        s.Key(st.key);
        EXPECT_EQ(TopName(s), Numbered(st.top)) << st.key;
        EXPECT_EQ(LineNumber(s), st.line) << st.key;
    }
    s.Key(Key::Right);
    EXPECT_EQ(s.Row(2).substr(0, 11), Numbered(1).substr(1));
    s.Key(Key::Right);
    // This third Right changes nothing: the lines scroll by two columns at most, and two Lefts
    // bring the first column back.
    s.Key(Key::Right);
    EXPECT_EQ(s.Row(2).substr(0, 10), Numbered(1).substr(2));
    s.Key(Key::Left);
    s.Key(Key::Left);
    EXPECT_EQ(TopName(s), Numbered(1));
    s.Key(Key::Esc);
    EXPECT_TRUE(s.Ended());
}

// Ten lines fill rows 2 to 11, so End moves the cursor bar to row 11 without scrolling, and row 12
// stays blank.
TEST_P(EditorModes, ShortListingEndAndDownStopAtTheLastLine) {
    ScratchDir sDir;
    Scenario s(Editor(NumberedEntries(10), GetParam()), sDir.Options());
    s.Key(Key::End);
    EXPECT_EQ(TopName(s), Numbered(1));
    EXPECT_EQ(LineNumber(s), 10);
    EXPECT_EQ(s.Attr(11, 1), 0x74);
    s.Key(Key::Down);
    EXPECT_EQ(LineNumber(s), 10);
    EXPECT_EQ(s.Row(12), std::string(80, ' '));
}

TEST_P(EditorModes, CutThreeLinesAndPasteThemAfterAnother) {
    ScratchDir sDir;
    Scenario s(Editor(NumberedEntries(10), GetParam()), sDir.Options());
    s.Key(Key::Down); // line 2
    s.Key(Key::CtrlB);
    s.Key(Key::Down);
    s.Key(Key::Down);
    EXPECT_EQ(s.Attr(4, 1), 0x30); // the block's rows
    s.Type("\r");                  // marked: the Edit menu opens
    ASSERT_TRUE(s.Contains("ClipBoard"));
    s.Type("C\r"); // cut
    EXPECT_EQ(TopName(s), Numbered(1));
    EXPECT_EQ(Trim(s.Row(3).substr(0, 13)), Numbered(5));
    s.Key(Key::Down); // line 3, now F0000006
    s.Key(Key::Tab);  // paste after it
    s.Key(Key::Tab);  // the clipboard is empty now: nothing more
    s.Key(Key::Esc);
    ASSERT_TRUE(s.Ended());
    std::string order;
    const std::vector<std::string> all = NumberedEntries(10);
    // The numbers are the original lines in their new order; 2, 3 and 4 stand once, after 6. Line
    // ends are put between the lines and not after the last, as in the reported text.
    for (int n : {1, 5, 6, 2, 3, 4, 7, 8, 9, 10})
        order += (order.empty() ? "" : "\n") + Trim(all[n - 1]);
    EXPECT_EQ(s.Reports().at(0), order);
}

TEST_P(EditorModes, OnlyCutLinesArePastedAndDeleteNeverTakesOthers) {
    ScratchDir sDir;
    Scenario s(
        [ems = GetParam()] {
            Load(NumberedEntries(10), ems);
            // The clipboard uses the same slots as the entry buffer. Text left in one of them must
            // not be taken for a cut line when Tab is pressed.
            EntryBuffer.slot[0] = Entry("STALE.ZIP", "1", "01-01-91", "older slot");
            RunEditor();
            ScenarioReport(ListingText());
            return 0;
        },
        sDir.Options());
    s.Key(Key::CtrlB);
    s.Type("\r"); // marked; the Edit menu opens
    s.Key(Key::Esc);
    s.Key(Key::Tab); // nothing was cut: nothing to paste
    s.Key(Key::AltLetter('E'));
    s.Type("C\r"); // cut line 1
    s.Key(Key::AltLetter('E'));
    // If the old mark still counted, this would delete F0000002, which has moved into the place of
    // the cut line.
    s.Type("D\r"); // the cut lines are gone already: nothing more is deleted
    s.Key(Key::End);
    s.Key(Key::Tab); // paste after the last line
    s.Key(Key::Esc);
    ASSERT_TRUE(s.Ended());
    const std::vector<std::string> all = NumberedEntries(10);
    std::string order;
    for (int n : {2, 3, 4, 5, 6, 7, 8, 9, 10, 1})
        order += (order.empty() ? "" : "\n") + Trim(all[n - 1]);
    EXPECT_EQ(s.Reports().at(0), order);
}

TEST_P(EditorModes, DeleteBlockAndWriteTheListing) {
    ScratchDir sDir;
    Scenario s(
        [ems = GetParam()] {
            Load(NumberedEntries(100), ems);
            RunEditor();
            // Written after the editor has ended, so the file shows that the deletion was made in
            // the store and not just on the screen.
            WriteListing();
            ScenarioReport(std::to_string(FmsStore.Count()));
            ScenarioReport(FileText("LISTING.FMS"));
            return 0;
        },
        sDir.Options());
    s.Key(Key::CtrlB);
    s.Key(Key::Down);
    s.Type("\r");
    s.Type("D\r");
    EXPECT_EQ(TopName(s), Numbered(3));
    s.Key(Key::Esc);
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(s.Reports().at(0), "98");
    std::string file = s.Reports().at(1);
    // In the reported text the line ends stand between the lines, so 98 lines have 97 of them.
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n') + 1, 98);
    EXPECT_EQ(file.substr(0, 12), Numbered(3));
}

TEST_P(EditorModes, SixthDownCancelsMarkingSoNothingIsDeleted) {
    ScratchDir sDir;
    Scenario s(Editor(NumberedEntries(20), GetParam()), sDir.Options());
    s.Key(Key::CtrlB);
    // Five Downs from the first line make a block of six lines, the largest allowed. The next Down
    // beeps and drops the whole mark instead of making the block longer.
    for (int i = 0; i < 5; ++i)
        s.Key(Key::Down);
    // Taken just before the sixth Down, so that the comparison counts the beep of that key alone.
    int beeps = s.Beeps();
    s.Key(Key::Down);
    EXPECT_EQ(s.Beeps(), beeps + 1);
    EXPECT_EQ(s.Attr(3, 1), 0x71); // nothing marked
    s.Key(Key::AltLetter('E'));
    s.Type("D\r"); // "Lines To Delete Must be Marked"
    s.Key(Key::Esc);
    ASSERT_TRUE(s.Ended());
    std::string got = s.Reports().at(0);
    // All 20 lines are still there, as Delete found no marked block to work on.
    EXPECT_EQ(std::count(got.begin(), got.end(), '\n') + 1, 20);
}

TEST_P(EditorModes, CtrlTTagsAndUntags) {
    ScratchDir sDir;
    Scenario s(Editor({Entry("A.ZIP", "1234", "01-01-91", "a"), Ext("an ext line")}, GetParam()),
               sDir.Options());
    s.Key(Key::CtrlT);
    // The size field stays eight characters wide: the closing brace takes the last place and the
    // digits move one to the left. The second Ctrl-T puts them back.
    EXPECT_EQ(s.Row(2).substr(13, 8), "  {1234}");
    s.Key(Key::CtrlT);
    EXPECT_EQ(s.Row(2).substr(13, 8), "    1234");
    s.Key(Key::Down);
    int beeps = s.Beeps();
    s.Key(Key::CtrlT); // an extended line has no size to tag
    EXPECT_EQ(s.Beeps(), beeps + 1);
    EXPECT_EQ(s.Row(3).substr(0, 13), "  an ext line");
}

// Typed characters go over the old ones, so "NEW" turns "old text" into "NEW text". An extended
// line is edited from its first character after the indent, and X makes "Xxt text". A comment is
// edited from its mark on, so "*Y" types the mark again and replaces the blank after it.
TEST_P(EditorModes, LineEditorEditsEntriesAndOtherLines) {
    std::vector<std::string> lines = {Entry("A.ZIP", "1", "01-01-91", "old text"), Ext("ext text"),
                                      Comment(" a comment")};
    ScratchDir sDir;
    Scenario s(Editor(lines, GetParam()), sDir.Options());
    s.Key(Key::CtrlL); // the entry goes to the Add File form
    ASSERT_TRUE(s.Contains(Msg(26)));
    EXPECT_EQ(s.Row(19).substr(4, 5), "A.ZIP"); // window from row 17
    s.Type("\t\t\rNEW\r\r");
    EXPECT_FALSE(s.Contains(Msg(26)));
    EXPECT_EQ(s.Row(2).substr(33, 8), "NEW text");
    s.Key(Key::Down);
    s.Key(Key::CtrlL); // the extended line goes to the line editor
    ASSERT_TRUE(s.Contains(Msg(21)));
    s.Key(Key::Esc); // only Enter leaves it
    EXPECT_TRUE(s.Contains(Msg(21)));
    s.Type("X\r");
    s.Key(Key::Down);
    s.Key(Key::CtrlL);
    s.Type("*Y\r");
    s.Key(Key::Esc);
    ASSERT_TRUE(s.Ended());
    std::string want = Trim(Entry("A.ZIP", "1", "01-01-91", "NEW text")) + "\n" +
                       Trim(Ext("Xxt text")) + "\n" + Trim(Comment("Ya comment"));
    EXPECT_EQ(s.Reports().at(0), want);
}

// The line number on row 25 is cleared to its widest form each time: after
// End on a long listing, Home shows "Line:1" and nothing left behind, and
// in expanded memory "Paging" gives back the digits it covered.
TEST_P(EditorModes, LineNumberLeavesNoDigitsBehind) {
    ScratchDir sDir;
    Scenario s(Editor(NumberedEntries(100000), GetParam()), sDir.Options());
    s.Key(Key::End);
    EXPECT_EQ(s.Row(25).substr(34, 15), "Line:100000    ");
    s.Key(Key::Home);
    EXPECT_EQ(s.Row(25).substr(34, 15), "Line:1         ");
    s.Key(Key::End);
    s.Key(Key::PgUp);
    EXPECT_EQ(s.Row(25).substr(34, 9), "Line:9995");
    EXPECT_EQ(s.Row(25).substr(44, 5), "     ");
}

// An extended line indented further than two blanks keeps its indent: byte
// for byte when nothing was changed, and around the new text when edited.
TEST_P(EditorModes, LineEditorKeepsTheIndentOfAnExtendedLine) {
    // Ext puts two blanks in front of its text, so four more make an indent of six.
    std::vector<std::string> lines = {Ext("    six blanks"), Ext("    edited"),
                                      Entry("A.ZIP", "1", "01-01-91", "a")};
    ScratchDir sDir;
    Scenario s(Editor(lines, GetParam()), sDir.Options());
    s.Key(Key::CtrlL);
    ASSERT_TRUE(s.Contains(Msg(21)));
    // Enter with nothing typed must store the line just as it was, with its indent neither cut nor
    // doubled.
    s.Key(Key::Enter);
    s.Key(Key::Down);
    s.Key(Key::CtrlL);
    s.Type("E\r");
    s.Key(Key::Esc);
    ASSERT_TRUE(s.Ended());
    std::string want = Trim(Ext("    six blanks")) + "\n" + Trim(Ext("    Edited")) + "\n" +
                       Trim(Entry("A.ZIP", "1", "01-01-91", "a"));
    EXPECT_EQ(s.Reports().at(0), want);
}

TEST_P(EditorModes, FindWithIgnoreCaseAndRepeat) {
    std::vector<std::string> lines = NumberedEntries(100);
    lines[29] = Entry("README.TXT", "1", "01-01-91", "first");
    lines[49] = Entry("README.TXT", "2", "01-01-91", "second");
    lines[99] = Entry("LAST.TXT", "3", "01-01-91", "only here");
    ScratchDir sDir;
    Scenario s(Editor(lines, GetParam()), sDir.Options());
    s.Key(Key::AltS);
    s.Type("\r"); // Find...
    ASSERT_TRUE(s.Contains("Find What"));
    s.Type("readme\r");
    ASSERT_TRUE(s.Contains("Ignore Case?"));
    s.Type("y");
    EXPECT_EQ(LineNumber(s), 30);
    EXPECT_EQ(s.Row(2).substr(0, 10), "README.TXT");
    EXPECT_EQ(s.Attr(2, 1), 0x30); // the match, highlighted
    s.Key(Key::AltS);
    s.Type("R\r"); // Repeat Last Find
    EXPECT_EQ(LineNumber(s), 50);
    EXPECT_EQ(s.Row(2).substr(0, 10), "README.TXT");
    s.Key(Key::AltS);
    s.Type("\r");
    s.Type("readme\rn"); // exact case: no match
    EXPECT_TRUE(s.Contains(Msg(111)));
    s.Type(" ");
    EXPECT_EQ(LineNumber(s), 50);
    s.Key(Key::AltS);
    s.Type("\r");
    s.Key(Key::Esc); // Esc in the field
    EXPECT_TRUE(s.Contains(Msg(111)));
    s.Type(" ");
    s.Key(Key::AltS);
    s.Type("\r");
    s.Type("only h?re\r\r"); // only in the last line: the last window
    EXPECT_EQ(LineNumber(s), 100);
    EXPECT_EQ(TopName(s), Numbered(78));
    EXPECT_EQ(s.Row(24).substr(0, 8), "LAST.TXT");
    EXPECT_EQ(s.Attr(24, 34), 0x30);
}

TEST_P(EditorModes, RepeatInTheLastWindowGoesOnPastTheFoundLine) {
    std::vector<std::string> lines = NumberedEntries(100);
    lines[94] = Entry("NEEDLE.ZIP", "1", "01-01-91", "one");
    lines[97] = Entry("NEEDLE.ZIP", "2", "01-01-91", "two");
    ScratchDir sDir;
    Scenario s(Editor(lines, GetParam()), sDir.Options());
    s.Key(Key::AltS);
    s.Type("\rNEEDLE\r\r");
    EXPECT_EQ(LineNumber(s), 95);
    EXPECT_EQ(TopName(s), Numbered(78));
    s.Key(Key::AltS);
    s.Type("R\r");
    EXPECT_EQ(LineNumber(s), 98);
    s.Key(Key::AltS);
    s.Type("R\r");
    EXPECT_TRUE(s.Contains(Msg(111)));
}

INSTANTIATE_TEST_SUITE_P(Memory, EditorModes, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Expanded" : "Ordinary"; });

TEST(Editor, RepeatLastFindInALaterRunHasNoTextToRepeat) {
    std::vector<std::string> lines = NumberedEntries(50);
    lines[9] = Entry("README.TXT", "1", "01-01-91", "first");
    lines[19] = Entry("README.TXT", "2", "01-01-91", "second");
    ScratchDir sDir;
    Scenario s(
        [lines] {
            Load(lines, false);
            RunEditor();
            RunEditor();
            return 0;
        },
        sDir.Options());
    s.Key(Key::AltS);
    s.Type("\rREADME\r\r");
    EXPECT_EQ(LineNumber(s), 10);
    s.Key(Key::Esc); // the second run starts
    s.Key(Key::AltS);
    s.Type("R\r");
    EXPECT_TRUE(s.Contains(Msg(111)));
    s.Type(" ");
    EXPECT_EQ(LineNumber(s), 1);
}

TEST(Editor, CutLinesStayOnTheClipboardWhenThePagesAreFull) {
    ScratchDir sDir;
    Scenario s(
        [] {
            Load(NumberedEntries(10), true);
            RunEditor(); // cuts line 1
            // Appends until the store refuses a line. This needs the expanded memory loaded above,
            // where the pages are what runs out.
            while (FmsStore.AppendLine(Entry("FILL.ZIP", "1", "01-01-91", "fill"))) {
            }
            RunEditor(); // the paste finds no room
            FmsStore.DeleteLines(2, 9);
            RunEditor(); // now it fits
            ScenarioReport(PadLine(FmsStore.LineAt(1)).substr(0, 12) + "|" +
                           PadLine(FmsStore.LineAt(2)).substr(0, 12));
            return 0;
        },
        sDir.Options());
    s.Key(Key::CtrlB);
    s.Type("\rC\r");
    s.Key(Key::Esc);
    s.Key(Key::Tab);
    s.Type("\r"); // the store's notice, if it waits
    s.Key(Key::Esc);
    s.Key(Key::Tab);
    s.Key(Key::Esc);
    ASSERT_TRUE(s.Ended());
    // F0000001 in second place shows that the refused paste left it on the clipboard, and that the
    // clipboard lasts from one run of the editor to the next.
    EXPECT_EQ(s.Reports().at(0), Numbered(2) + "|" + Numbered(1));
}

// With shunting on, a cut and a paste must leave the shunt file's text empty. The flag is reported
// too, as it must still be on after the paste.
TEST(Editor, PastedLinesAreNotShunted) {
    ScratchDir sDir;
    Scenario s(
        [] {
            Load(NumberedEntries(5), false);
            SetFlag(ShuntOn, true);
            ShuntFile = "SHUNT.FMS";
            RunEditor();
            ScenarioReport(FileText("SHUNT.FMS"));
            ScenarioReport(Flag(ShuntOn) ? "on" : "off");
            return 0;
        },
        sDir.Options());
    s.Key(Key::CtrlB);
    s.Type("\rC\r");
    s.Key(Key::Down);
    s.Key(Key::Tab);
    s.Key(Key::Esc);
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(s.Reports().at(0), "");
    EXPECT_EQ(s.Reports().at(1), "on");
}

TEST(Editor, WideLinesScrollToShowAMatchPastColumnEighty) {
    // D = 46: 82 visible columns; the code "XYZ" stands in columns 80-82.
    std::string line = std::string(79, 'a') + "XYZ\r\n";
    ScratchDir sDir;
    Scenario s(
        [line] {
            LoadRaw(line + line, false, 46);
            RunEditor();
            return 0;
        },
        sDir.Options());
    EXPECT_EQ(s.Row(2), std::string(79, 'a') + "X");
    s.Key(Key::AltS);
    // The lower case text finds "XYZ" because Enter at the question means that case is ignored. To
    // show column 82 on an 80 column screen the view scrolls by two, which leaves 77 of the 79 a's
    // and puts the match in columns 78 to 80.
    s.Type("\rxyz\r\r");
    EXPECT_EQ(s.Row(2), std::string(77, 'a') + "XYZ");
    EXPECT_EQ(s.Attr(2, 78), 0x30);
    EXPECT_EQ(s.Attr(2, 80), 0x30);
}

// The pull-down must be taken off the screen before the chosen item draws. The item's own window
// covers just a few rows, so what is left of the menu above it would stay visible.
TEST(Editor, ChosenItemRunsWithThePullDownGone) {
    ScratchDir sDir;
    Scenario s(Editor(NumberedEntries(30), false), sDir.Options());
    s.Key(Key::AltLetter('V'));
    ASSERT_TRUE(s.Contains("Callers"));
    s.Type("L\r"); // Clipboard: its band covers rows 7-16 only
    ASSERT_TRUE(s.Contains(Msg(58)));
    EXPECT_FALSE(s.Contains("Callers"));
    EXPECT_EQ(TopName(s), Numbered(1));
    EXPECT_EQ(Trim(s.Row(3).substr(0, 13)), Numbered(2));
    s.Type(" ");
    s.Key(Key::AltS);
    s.Type("\r"); // Find...: its box covers rows 12-15 only
    ASSERT_TRUE(s.Contains("Find What"));
    EXPECT_FALSE(s.Contains("Repeat Last Find"));
    EXPECT_EQ(Trim(s.Row(3).substr(0, 13)), Numbered(2));
}

// The slots are shown from the highest to the lowest: slot 5 on row 9 and slot 0 on row 14. Slots
// count from the end because the first line of a block is not kept in slot 0.
TEST(Editor, ClipboardViewShowsTheSlots) {
    ScratchDir sDir;
    Scenario s(
        [] {
            Load(NumberedEntries(3), false);
            EntryBuffer.slot[5] = "first slot";
            EntryBuffer.slot[0] = "last slot";
            ShowClipboard();
            return 0;
        },
        sDir.Options());
    EXPECT_EQ(s.Row(8).substr(34, 9), Msg(58));
    EXPECT_EQ(s.Row(9).substr(0, 10), "first slot");
    EXPECT_EQ(s.Row(14).substr(0, 9), "last slot");
    EXPECT_EQ(s.Attr(9, 1), 0x30);
    EXPECT_EQ(s.Attr(7, 1), 8);
}

TEST(Editor, LeavingRestoresScreenAndMenus) {
    ScratchDir sDir;
    Scenario s(
        [] {
            Load(NumberedEntries(3), false);
            // Stands on a row the editor draws over, so finding it again shows that the old screen
            // was put back.
            PutText("backdrop", 10, 5, 0x07);
            RunEditor();
            ScenarioReport(MenuText[MenuEdit][2] + "|" + MenuText[MenuEdit][3]);
            ScenarioReport(ItemEnabled(MenuEdit, 1) ? "enabled" : "disabled");
            // Keeps the scenario running after the editor has ended, so that the test can look at
            // the restored screen.
            WaitKey();
            return 0;
        },
        sDir.Options());
    s.Key(Key::Esc);
    EXPECT_EQ(s.Row(10).substr(4, 8), "backdrop");
    ASSERT_EQ(s.Reports().size(), 2u);
    EXPECT_EQ(s.Reports()[0], std::string("Mark Block") + char(25) + "|Insert");
    EXPECT_EQ(s.Reports()[1], "disabled");
}

} // namespace

namespace {

TEST(Editor, AClickPutsTheCursorOnThatLineOrOpensAMenu) {
    ScratchDir sDir;
    Scenario s(Editor(NumberedEntries(10), false), sDir.Options());
    s.Click(7, 30);
    EXPECT_EQ(LineNumber(s), 6);
    EXPECT_EQ(s.Attr(7, 1), 0x74);
    s.Click(20, 5); // below the last line: the cursor stays
    EXPECT_EQ(LineNumber(s), 6);
    s.Click(1, 55); // on no title of row 1: nothing
    EXPECT_EQ(LineNumber(s), 6);
    s.Click(1, 34); // the View title opens the View menu
    ASSERT_TRUE(s.Contains("Callers"));
    s.Key(Key::Esc);
    EXPECT_FALSE(s.Contains("Callers"));
    EXPECT_EQ(LineNumber(s), 6);
}

// A wheel step moves the window three lines; the cursor stays on its line
// while that line is shown. Up and Down from the keyboard still move it.
TEST(Editor, TheWheelScrollsTheWindow) {
    ScratchDir sDir;
    Scenario s(Editor(NumberedEntries(40), false), sDir.Options());
    s.Click(7, 30);
    ASSERT_EQ(LineNumber(s), 6);
    s.Wheel(false);
    EXPECT_EQ(s.Row(2).substr(0, 12), "F0000004.ZIP");
    EXPECT_EQ(LineNumber(s), 6);
    EXPECT_EQ(s.Attr(4, 1), 0x74); // the cursor's line, now on row 4
    s.Wheel(false);
    EXPECT_EQ(s.Row(2).substr(0, 12), "F0000007.ZIP");
    EXPECT_EQ(LineNumber(s), 7); // line 6 left the window
    s.Wheel(true);
    EXPECT_EQ(s.Row(2).substr(0, 12), "F0000004.ZIP");
    EXPECT_EQ(LineNumber(s), 7);
    s.Key(Key::Down);
    EXPECT_EQ(s.Row(2).substr(0, 12), "F0000004.ZIP");
    EXPECT_EQ(LineNumber(s), 8);
}

} // namespace
