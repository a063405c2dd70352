// The menu bar and the pull-down driver, driven through the headless screen.
#include <gtest/gtest.h>

#include <string>

#include "console/app_state.h"
#include "console/keys.h"
#include "console/screen.h"
#include "platform/program_exit.h"
#include "shell/menus.h"
#include "support/scenario.h"

namespace {

// The main loop's use of the menus: every choice is reported as
// "menu item key"; Esc makes the item 0 as the main loop does.
int MenuLoop(void (*setup)() = nullptr) {
    BuildMenus();
    if (setup) setup();
    DrawMenuBar();
    int menu = 0, item = 0, key = 0;
    for (;;) {
        if (KeysWaiting() == 0) WaitForKeyboard();
        int m = MenuBarKey(PollKey());
        if (m < 0) continue;
        menu = m;
        RunMenu(menu, item, key, MenuMode::Wait);
        ScenarioReport(std::to_string(menu) + " " + std::to_string(item) + " " + std::to_string(key));
        if (key == Key::Esc) item = 0;
    }
}

std::string LastReport(const Scenario& s) {
    auto r = s.Reports();
    return r.empty() ? std::string() : r.back();
}

// The row of the highlighted item in the open pull-down whose P is p (its
// left frame on column p - 1).
int HighlightedRow(const Scenario& s, int p) {
    for (int row = 3; row <= 24; ++row)
        if (s.Ch(row, p - 1) == 179 && s.Attr(row, p) == InteriorAttr) return row;
    return 0;
}

TEST(MenuBar, DrawsTitlesAndProgramName) {
    Scenario s([] { return MenuLoop(); });
    std::string row1 = s.Row(1);
    EXPECT_EQ(row1.substr(3, 5), "Files");
    EXPECT_EQ(row1.substr(10, 6), "Record");
    EXPECT_EQ(row1.substr(45, 6), "Config");
    EXPECT_EQ(row1.substr(59, 16), "TARN-Manager 2.0");
    EXPECT_EQ(s.Attr(1, 4), ColourAttributes.Normal);
}

TEST(MenuBar, FilesOpensWithFirstItemAndSkipsSeparators) {
    Scenario s([] { return MenuLoop(); });
    s.Key(Key::AltLetter('F'));
    // Frame from column 2 (P - 1 with P = 3), items from row 3.
    EXPECT_EQ(s.Ch(2, 2), 218);
    EXPECT_EQ(s.Row(3).substr(3, 12), "FMS Add File");
    EXPECT_EQ(HighlightedRow(s, 3), 3);
    EXPECT_EQ(s.Attr(3, 4), ColourAttributes.Selection); // hot letter in the bar
    EXPECT_EQ(s.Attr(1, 3), InteriorAttr);                // title shown open
    // Separator row 6: 195, 196 .. 196, 180.
    EXPECT_EQ(s.Ch(6, 2), 195);
    EXPECT_EQ(s.Ch(6, 3), 196);
    EXPECT_EQ(s.Ch(6, 3 + 16 + 2), 180);
    // TARN Def disabled, other items show their hot letter.
    EXPECT_EQ(s.Attr(9, 4), ColourAttributes.Disabled);
    EXPECT_EQ(s.Attr(4, 4 + 4), ColourAttributes.HotKey); // "FMS Editor": E
    // Shadow on the right (rows 3 .. count+3) and below (row count+4).
    EXPECT_EQ(s.Attr(3, 3 + 16 + 3), ShadowAttr);
    EXPECT_EQ(s.Attr(18, 5), ShadowAttr);

    s.Key(Key::Down);
    EXPECT_EQ(HighlightedRow(s, 3), 4);
    s.Key(Key::Down);
    s.Key(Key::Down);
    EXPECT_EQ(HighlightedRow(s, 3), 7); // over the separator to "Message Edit"
    s.Key(Key::Up);
    EXPECT_EQ(HighlightedRow(s, 3), 5);
    s.Key(Key::Home);
    s.Key(Key::Up); // from the first item to the last
    EXPECT_EQ(HighlightedRow(s, 3), 16);
}

TEST(MenuBar, LetterChoosesAndReopeningRemembersTheItem) {
    Scenario s([] { return MenuLoop(); });
    s.Key(Key::AltLetter('F'));
    s.Type("l");
    EXPECT_EQ(HighlightedRow(s, 3), 13);
    s.Key(Key::Enter);
    EXPECT_EQ(LastReport(s), "0 11 13");
    EXPECT_EQ(s.Attr(2, 2), 0x07); // pull-down area restored
    EXPECT_NE(s.Ch(2, 2), 218);
    s.Key(Key::AltLetter('F'));
    EXPECT_EQ(HighlightedRow(s, 3), 13);
    s.Key(Key::Esc);
    EXPECT_EQ(LastReport(s), "0 11 27");
    s.Key(Key::AltLetter('F'));
    EXPECT_EQ(HighlightedRow(s, 3), 3); // after Esc the main loop's item is 0
}

TEST(MenuBar, LetterSearchCyclesAndSkipsDisabledItems) {
    Scenario s([] { return MenuLoop(); });
    s.Key(Key::AltLetter('V'));
    EXPECT_EQ(HighlightedRow(s, 32), 3); // Comments
    s.Type("c");
    EXPECT_EQ(HighlightedRow(s, 32), 4); // Callers
    s.Type("c");
    EXPECT_EQ(HighlightedRow(s, 32), 3); // back to Comments
    s.Type("q");
    EXPECT_EQ(HighlightedRow(s, 32), 3); // no such hot letter: stays
    s.Key(Key::Esc);
    s.Key(Key::AltLetter('F'));
    s.Type("t"); // "TARN Def" is disabled: not found
    EXPECT_EQ(HighlightedRow(s, 3), 3);
}

TEST(MenuBar, EnterOnDisabledItemDoesNothing) {
    Scenario s([] { return MenuLoop(); });
    s.Key(Key::AltLetter('F'));
    for (int i = 0; i < 5; ++i) s.Key(Key::Down);
    EXPECT_EQ(HighlightedRow(s, 3), 9); // TARN Def may be highlighted
    s.Key(Key::Enter);
    EXPECT_TRUE(s.Reports().empty());
    s.Key(Key::Esc);
    EXPECT_EQ(LastReport(s), "0 7 27");
}

TEST(MenuBar, LeftAndRightCycleThroughTheMenus) {
    Scenario s([] { return MenuLoop(); });
    s.Key(Key::AltLetter('C'));
    EXPECT_EQ(s.Attr(1, 45), InteriorAttr);
    s.Key(Key::Down);
    s.Key(Key::Right); // Config -> Files, item 1
    EXPECT_EQ(s.Attr(1, 3), InteriorAttr);
    EXPECT_EQ(HighlightedRow(s, 3), 3);
    s.Key(Key::Left); // Files -> Config
    EXPECT_EQ(s.Attr(1, 45), InteriorAttr);
    EXPECT_EQ(s.Ch(2, 2), ' ');
    s.Key(Key::Enter);
    EXPECT_EQ(LastReport(s), "6 1 13");
}

TEST(MenuBar, LeftAndRightIgnoredFromTheEditor) {
    Scenario s([] {
        SetFlag(MenuFromEditor, true);
        return MenuLoop();
    });
    s.Key(Key::AltLetter('E'));
    s.Key(Key::Right);
    s.Key(Key::Esc);
    EXPECT_EQ(LastReport(s), "2 1 27");
}

TEST(MenuBar, F10SelectionMode) {
    Scenario s([] { return MenuLoop(); });
    s.Key(Key::F10);
    EXPECT_EQ(s.Attr(1, 3), InteriorAttr); // first title highlighted
    EXPECT_EQ(s.Attr(1, 9), InteriorAttr);
    s.Key(Key::Right);
    s.Key(Key::Right);
    EXPECT_EQ(s.Attr(1, 18), InteriorAttr); // Edit
    EXPECT_NE(s.Attr(1, 3), InteriorAttr);
    s.Key(Key::Enter);
    s.Key(Key::Esc);
    EXPECT_EQ(LastReport(s), "2 1 27");

    s.Key(Key::F9);
    s.Key(Key::Left); // before the first title comes the last
    EXPECT_EQ(s.Attr(1, 45), InteriorAttr);
    s.Key(Key::Esc); // leaves the mode, nothing opened
    EXPECT_EQ(s.Attr(1, 45), ColourAttributes.Normal);
    EXPECT_EQ(s.Reports().size(), 1u);

    s.Key(Key::F10);
    s.Type("s"); // hot letter of Search
    s.Key(Key::Esc);
    EXPECT_EQ(LastReport(s), "3 1 27");
    s.Key(Key::F10);
    s.Type("z"); // no title: the mode ends, nothing opens
    s.Key(Key::Enter);
    EXPECT_EQ(s.Reports().size(), 2u);
}

TEST(MenuBar, AltLetterInsideAMenuChoosesTheItem) {
    Scenario s([] { return MenuLoop(); });
    s.Key(Key::AltLetter('F'));
    s.Key(Key::AltLetter('W'));
    EXPECT_EQ(LastReport(s), "0 10 13");
    s.Key(Key::AltLetter('F'));
    s.Key(Key::AltLetter('Q')); // no item: the menu stays open
    EXPECT_EQ(s.Reports().size(), 1u);
    EXPECT_EQ(s.Ch(2, 2), 218);
}

TEST(MenuBar, AltLetterWithAltHeldChoosesOnRelease) {
    Scenario s([] { return MenuLoop(); });
    s.HoldAlt(true);
    s.Key(Key::AltLetter('F'));
    s.Key(Key::AltLetter('W'));
    EXPECT_TRUE(s.Reports().empty()); // chosen only when Alt comes up
    EXPECT_EQ(HighlightedRow(s, 3), 12);
    s.HoldAlt(false);
    EXPECT_EQ(LastReport(s), "0 10 13");
    EXPECT_NE(s.Ch(2, 2), 218); // the menu closed
}

TEST(MenuBar, HeldAltShowsHotLettersAndATapSelects) {
    Scenario s([] { return MenuLoop(); });
    s.HoldAlt(true);
    EXPECT_EQ(s.Attr(1, 4), ColourAttributes.HotKey);
    EXPECT_EQ(s.Attr(1, 46), ColourAttributes.HotKey);
    s.HoldAlt(false);
    EXPECT_EQ(s.Attr(1, 3), InteriorAttr); // released alone: selection mode
    s.Key(Key::Down);
    s.Key(Key::Esc);
    EXPECT_EQ(LastReport(s), "0 1 27");

    // Alt held for Alt-V and released after the menu closed: no tap.
    s.HoldAlt(true);
    s.Key(Key::AltLetter('V'));
    s.Key(Key::Esc);
    s.HoldAlt(false);
    EXPECT_EQ(s.Attr(1, 3), ColourAttributes.Normal);
    EXPECT_EQ(s.Attr(1, 4), ColourAttributes.Normal);
    s.Key(Key::Down); // not in selection mode: nothing opens
    EXPECT_EQ(s.Reports().size(), 2u);
}

TEST(MenuBar, PullDownKeptInsideTheRightEdge) {
    Scenario s([] { return MenuLoop([] { SetMenuText(MenuConfig, 3, std::string(40, 'x')); }); });
    s.Key(Key::AltLetter('C'));
    EXPECT_EQ(s.Ch(2, 37), 218); // P = 78 - W = 38
    EXPECT_EQ(s.Ch(2, 80), 191);
    EXPECT_EQ(s.Row(5).substr(38, 40), std::string(40, 'x'));
    EXPECT_EQ(s.Attr(11, 39), ShadowAttr);
    EXPECT_EQ(s.Attr(11, 80), ShadowAttr);
    EXPECT_NE(s.Attr(3, 80), ShadowAttr); // no room for the right shadow
}

TEST(MenuBar, PollingReturnsWhenNoKeyIsWaiting) {
    Scenario s([] {
        BuildMenus();
        DrawMenuBar();
        int menu = MenuEdit, item = 0, key = -1;
        RunMenu(menu, item, key, MenuMode::Poll);
        ScenarioReport(std::to_string(menu) + " " + std::to_string(item) + " " + std::to_string(key));
        // The pull-down stays up while the caller goes on.
        ScenarioReport(std::to_string(CellAt(2, 17).ch));
        for (;;) {
            WaitForKeyboard();
            RunMenu(menu, item, key, MenuMode::Poll);
            ScenarioReport(std::to_string(menu) + " " + std::to_string(item) + " " + std::to_string(key));
            if (key == Key::Enter || key == Key::Esc) break;
        }
        // Polling leaves the pull-down for the caller to restore.
        ScenarioReport(std::to_string(CellAt(2, 17).ch));
        return 0;
    });
    auto r = s.Reports();
    ASSERT_GE(r.size(), 2u);
    EXPECT_EQ(r[0], "2 1 0");
    EXPECT_EQ(r[1], "218");
    // While the caller waits the open menu is in view: its title lit on the
    // bar, the pull-down and its light bar.
    EXPECT_EQ(s.Attr(1, 18), InteriorAttr);
    EXPECT_EQ(s.Ch(2, 17), 218);
    EXPECT_EQ(s.Attr(3, 18), InteriorAttr);
    s.Key(Key::Down);
    EXPECT_EQ(s.Reports().back(), "2 2 0");
    EXPECT_EQ(s.Attr(1, 18), InteriorAttr);
    EXPECT_EQ(s.Attr(4, 18), InteriorAttr);
    EXPECT_EQ(s.Attr(3, 18), ColourAttributes.Normal);
    s.Key(Key::Esc);
    r = s.Reports();
    EXPECT_EQ(r[r.size() - 2], "2 2 27");
    EXPECT_EQ(r.back(), "218");
    EXPECT_EQ(s.Attr(1, 18), ColourAttributes.Normal); // row 1 back as it was
}

TEST(MenuBar, AMenuLeftOpenComesOffWhenAnotherOpens) {
    Scenario s([] {
        BuildMenus();
        DrawMenuBar();
        int menu = MenuView, item = 0, key = 0;
        RunMenu(menu, item, key, MenuMode::Poll); // left open, and not gone on with
        menu = MenuFiles;
        item = 0;
        RunMenu(menu, item, key, MenuMode::Wait);
        ScenarioReport(std::to_string(menu) + " " + std::to_string(item) + " " + std::to_string(key));
        WaitKey();
        return 0;
    });
    EXPECT_EQ(s.Ch(2, 2), 218);        // Files open
    // The area under a polled pull-down is its caller's to restore; the
    // menu itself is no longer held: View's title is no longer lit.
    EXPECT_EQ(s.Attr(1, 32), ColourAttributes.Normal);
    s.Key(Key::Esc);
    EXPECT_EQ(s.Reports().back(), "0 1 27");
    EXPECT_EQ(s.Ch(2, 2), ' ');
}

} // namespace

namespace {

// Titles: Files on columns 3-9 of row 1, Record on 10-17; the Files
// pull-down has its items on rows 3 and on, columns 3-20.
TEST(MenuBar, ClicksOpenChooseSwitchAndClose) {
    Scenario s([] { return MenuLoop(); });
    s.Click(1, 55); // no title there
    EXPECT_NE(s.Ch(2, 2), 218);
    s.Click(1, 5);
    ASSERT_EQ(s.Ch(2, 2), 218);
    EXPECT_EQ(HighlightedRow(s, 3), 3);
    s.Click(9, 5); // TARN Def is disabled
    s.Click(6, 5); // the separator
    s.Click(2, 5); // the frame
    EXPECT_TRUE(s.Reports().empty());
    EXPECT_EQ(s.Ch(2, 2), 218);
    EXPECT_EQ(HighlightedRow(s, 3), 3); // still on the first item
    s.Click(4, 18); // FMS Editor
    EXPECT_EQ(LastReport(s), "0 2 13");
    EXPECT_NE(s.Ch(2, 2), 218); // closed

    s.Click(1, 5);
    s.Click(1, 12); // another title: that menu instead
    EXPECT_EQ(s.Attr(1, 11), InteriorAttr);
    EXPECT_NE(s.Attr(1, 4), InteriorAttr);
    EXPECT_EQ(s.Reports().size(), 1u);
    s.Click(20, 70); // outside: closes
    EXPECT_EQ(LastReport(s), "1 1 27");
    EXPECT_EQ(s.Attr(1, 11), ColourAttributes.Normal);

    s.Click(1, 12);
    s.Click(1, 12); // its own title again: closes
    EXPECT_EQ(LastReport(s), "1 1 27");
    EXPECT_EQ(s.Reports().size(), 3u);
}

TEST(MenuBar, AClickLeavesTheSelectionMode) {
    Scenario s([] { return MenuLoop(); });
    s.Key(Key::F10);
    ASSERT_EQ(s.Attr(1, 4), InteriorAttr);
    s.Click(20, 70);
    EXPECT_NE(s.Attr(1, 4), InteriorAttr);
    s.Key(Key::Enter); // no longer selecting: Enter opens nothing
    EXPECT_NE(s.Ch(2, 2), 218);
    EXPECT_TRUE(s.Reports().empty());
}

} // namespace
