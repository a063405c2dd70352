// Message boxes, prompts, choices, pick lists and windows through the
// headless screen.
#include "console/app_state.h"
#include "console/keys.h"
#include "console/message_box.h"
#include "console/screen.h"
#include "support/scenario.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

// Runs drawing code inside a Scenario, which goes on until the code waits for input, so a test can
// then read characters, attributes and the cursor off the headless screen. Keys, typed text and
// clicks let the code go on to its next wait, and results that the screen doesn't show come back
// through ScenarioReport. The order matters: an open box must be examined before the key that
// closes it, because closing puts the old cells back. Prompt, Choice, Pick and Run wrap the four
// input calls so that a test supplies just the input and the expected report. Rows and columns
// count from 1, while the strings from Row count from 0, hence offsets such as substr(43) for
// column 44.
const uint8_t Frame = ColourAttributes.Frame, Normal = ColourAttributes.Normal;

// Fills the screen with a pattern so that anything drawn or restored shows.
void Backdrop() {
    // Row r is filled with the letter 'a' + r - 1, so row 10 is a run of 'j' and row 25 a run of
    // 'y'. A cell that turns up on the wrong row therefore shows which row it came from.
    for (int r = 1; r <= ScreenRows; ++r)
        PutText(std::string(ScreenCols, static_cast<char>('a' + r - 1)), r, 1, 0x1F);
}

// ---------------------------------------------------------------- MessageBox

TEST(MessageBox, NoFileLoadedGeometry) {
    // The first WaitKey holds the box open for the geometry checks, and the second holds the
    // restored screen. With text width 14 the left border falls on 40 - (14 + 4) / 2 = 31 and the
    // right one on 31 + 14 + 3 = 48.
    Scenario s([] {
        Backdrop();
        MessageBox("No file loaded", 14, 10);
        WaitKey();
        // These writes happen while the box is open, so closing must undo those on rows 24 and 25
        // and leave the one on row 9. That shows the saved band starts at the box's top row and
        // runs down to the bottom of the screen, well past the box itself.
        PutText("changed", 25, 1, 0x4E); // covered by the saved band
        PutText("changed", 24, 1, 0x4E);
        PutText("changed", 9, 1, 0x4E); // above the band
        CloseBox();
        WaitKey();
        return 0;
    });
    EXPECT_EQ(s.Ch(10, 31), 201);
    EXPECT_EQ(s.Ch(10, 48), 187);
    EXPECT_EQ(s.Ch(12, 31), 200);
    EXPECT_EQ(s.Ch(12, 48), 188);
    EXPECT_EQ(s.Row(10).substr(30, 18), "\xC9" + std::string(16, '\xCD') + "\xBB");
    EXPECT_EQ(s.Row(11).substr(30, 18), "\xBA No file loaded \xBA");
    EXPECT_EQ(s.Ch(10, 30), 'j'); // just outside: untouched
    EXPECT_EQ(s.Ch(10, 49), 'j');
    EXPECT_EQ(s.Attr(10, 31), Frame);
    EXPECT_EQ(s.Attr(11, 31), Frame);
    EXPECT_EQ(s.Attr(11, 32), Frame);
    EXPECT_EQ(s.Attr(11, 33), Normal);
    EXPECT_EQ(s.Attr(11, 46), Normal);
    // Shadow: columns 49-50 of rows 11-12, row 13 columns 33-50; characters kept.
    for (int r : {11, 12})
        for (int c : {49, 50}) EXPECT_EQ(s.Attr(r, c), ShadowAttr) << r << "," << c;
    for (int c = 33; c <= 50; ++c) EXPECT_EQ(s.Attr(13, c), ShadowAttr) << c;
    EXPECT_EQ(s.Ch(13, 40), 'm');
    // The shadow lies one row down and two columns right of the box. The top row therefore has
    // none beside it, and the bottom shadow starts at column 33, two past the left border at 31.
    // These cells pin its outer limits.
    EXPECT_EQ(s.Attr(10, 49), 0x1F);
    EXPECT_EQ(s.Attr(13, 32), 0x1F);
    EXPECT_EQ(s.Attr(13, 51), 0x1F);
    EXPECT_EQ(s.Attr(14, 33), 0x1F);

    s.Key(Key::Enter);
    // Closing restored rows 10-25, status row included, but not row 9.
    EXPECT_EQ(s.Row(10), std::string(80, 'j'));
    EXPECT_EQ(s.Row(13), std::string(80, 'm'));
    EXPECT_EQ(s.Row(24), std::string(80, 'x'));
    EXPECT_EQ(s.Row(25), std::string(80, 'y'));
    // The row comparisons above look at characters alone, so the attribute needs its own check to
    // show that colours were restored too.
    EXPECT_EQ(s.Attr(25, 1), 0x1F);
    EXPECT_EQ(s.Row(9).substr(0, 7), "changed");
}

// The lines of an open box with text width `width`, read off the screen.
std::vector<std::string> BoxLines(const Scenario& s, int top, int width) {
    // This repeats the box's own centring: width 50 gives 40 - 54 / 2 = 13 for the left border and
    // 13 + 50 + 3 = 66 for the right. It holds for widths below 76, beyond which the box is held
    // at column 1.
    const int left = 40 - (width + 4) / 2;
    std::vector<std::string> lines;
    // The walk goes down the left border while it finds the vertical bar 186 and stops at the
    // corner 200, so the line count comes from the screen and not from the caller.
    for (int r = top + 1; s.Ch(r, left) == 186; ++r) {
        // Text starts two columns right of the border, after one blank. Column left + 2 is offset
        // left + 1 in the zero-based row string.
        std::string inside = s.Row(r).substr(left + 1, width);
        EXPECT_EQ(s.Row(r).substr(left - 1, 2), "\xBA ");
        EXPECT_EQ(s.Ch(r, left + width + 3), 186);
        // For a blank line find_last_not_of gives npos, and npos + 1 wraps to 0, so the line comes
        // back empty instead of throwing.
        lines.push_back(inside.substr(0, inside.find_last_not_of(' ') + 1));
    }
    EXPECT_EQ(s.Ch(top + 1 + static_cast<int>(lines.size()), left), 200);
    return lines;
}

// Brings runs of white space down to one blank after each word, so two texts compare equal when
// their words and order agree, wherever the lines were broken.
std::string Words(const std::string& text) {
    std::istringstream in(text);
    std::string w, all;
    while (in >> w) all += w + " ";
    return all;
}

TEST(MessageBox, WrapsLongTextAtBlanks) {
    // 120 characters of words of different lengths.
    const std::string text =
        "The listing holds more lines than the window shows at once, so the "
        "editor scrolls it as you move past the top or bottom.";
    ASSERT_EQ(text.size(), 120u);
    Scenario s([=] {
        MessageBox(text, 50, 6);
        WaitKey();
        return 0;
    });
    std::vector<std::string> lines = BoxLines(s, 6, 50);
    ASSERT_EQ(lines.size(), 3u);
    std::string joined;
    for (const std::string& l : lines) {
        EXPECT_LE(l.size(), 50u);
        ASSERT_FALSE(l.empty());
        EXPECT_NE(l[0], ' ');
        joined += l + " ";
    }
    EXPECT_EQ(Words(joined), Words(text));
    // Each line is as full as the blanks allow: the next word did not fit.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        // When the following line is a single word, find gives npos and substr takes the whole
        // line, which is the word wanted.
        std::string next = lines[i + 1].substr(0, lines[i + 1].find(' '));
        // The 1 stands for the blank that would join the two. If the sum were 50 or less, the word
        // would have fitted on the line above and the wrap would have broken too early.
        EXPECT_GT(lines[i].size() + 1 + next.size(), 50u) << i;
    }
}

TEST(MessageBox, WordLongerThanWidthIsBrokenAtWidthWithNothingLost) {
    const std::string text = std::string(60, 'A') + " tail";
    Scenario s([=] {
        MessageBox(text, 50, 4);
        WaitKey();
        return 0;
    });
    // The 60 letters split into 50 and 10, and the rest of the word shares its line with " tail"
    // instead of standing alone.
    std::vector<std::string> lines = BoxLines(s, 4, 50);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(50, 'A'));
    EXPECT_EQ(lines[1], std::string(10, 'A') + " tail");
}

// The widest boxes callers ask for (a long file name in " Can Not be
// Opened", width 76 or more) stay on the screen: nothing is drawn above the
// saved band or wrapped onto the row before, and closing restores it all.
TEST(MessageBox, BoxAsWideAsTheScreenStaysOnItAndClosesCleanly) {
    // These widths straddle the limit. 75 still centres, with borders on columns 1 and 79. 76
    // fills columns 1 to 80 exactly. 90 is cut to 76 and gives the same box.
    for (int width : {75, 76, 90}) {
        const std::string text = std::string(70, 'N') + " Can Not be Opened and more words";
        Scenario s([=] {
            Backdrop();
            MessageBox(text, width, 10);
            WaitKey();
            CloseBox();
            WaitKey();
            return 0;
        });
        EXPECT_EQ(s.Row(9), std::string(80, 'i')) << width;
        // From width 76 on the centring sum leaves the screen: 40 - 80 / 2 is 0, and width 90
        // gives -7. The left border is then expected on column 1.
        const int left = width >= 76 ? 1 : 40 - (width + 4) / 2;
        EXPECT_EQ(s.Ch(10, left), 201) << width;
        EXPECT_EQ(s.Ch(11, left), 186) << width;
        const int inner = std::min(width, 76);
        EXPECT_EQ(s.Ch(11, left + inner + 3), 186) << width;
        EXPECT_LE(left + inner + 3, 80) << width;
        s.Key(Key::Enter);
        for (int r = 1; r <= 25; ++r)
            EXPECT_EQ(s.Row(r), std::string(80, static_cast<char>('a' + r - 1))) << width << " " << r;
    }
}

TEST(MessageBox, SecondCloseDoesNothing) {
    Scenario s([] {
        Backdrop();
        MessageBox("Working", 7, 10);
        CloseBox();
        // Written after the first close, this text would be wiped if the second close put the
        // saved band back again. The 'k' that follows it in the check is row 11's backdrop letter.
        PutText("after", 11, 1, 0x4E);
        CloseBox();
        WaitKey();
        return 0;
    });
    EXPECT_EQ(s.Row(11).substr(0, 6), "afterk");
    EXPECT_EQ(s.Row(10), std::string(80, 'j'));
}

// ------------------------------------------------------ PadRight and frames

TEST(PadRight, CutsOrFills) {
    EXPECT_EQ(PadRight("ABCDEF", 4), "ABCD");
    EXPECT_EQ(PadRight("AB", 4), "AB  ");
    EXPECT_EQ(PadRight("", 3), "   ");
    // Width 0 is a valid request and gives an empty string.
    EXPECT_EQ(PadRight("AB", 0), "");
}

TEST(ShadowFrame, TwoColumnShadowAwayFromTheEdgeOneAtIt) {
    Scenario s([] {
        Backdrop();
        // The arguments run top, left, bottom, right, then line style, frame attribute and shadow
        // attribute. The right edges 20, 79 and 80 leave room for two shadow columns, one and
        // none. Style 1 draws single-line corners (218, 217) and style 2 double ones (187).
        ShadowFrame(3, 10, 6, 20, 1, 0x1E, ShadowAttr);
        ShadowFrame(10, 60, 14, 79, 2, 0x1E, ShadowAttr);
        ShadowFrame(17, 70, 19, 80, 2, 0x1E, ShadowAttr);
        WaitKey();
        return 0;
    });
    EXPECT_EQ(s.Ch(3, 10), 218);
    EXPECT_EQ(s.Ch(6, 20), 217);
    EXPECT_EQ(s.Ch(4, 11), 'd'); // inside untouched
    EXPECT_EQ(s.Attr(3, 21), 0x1F);
    for (int r = 4; r <= 6; ++r) {
        EXPECT_EQ(s.Attr(r, 21), ShadowAttr);
        EXPECT_EQ(s.Attr(r, 22), ShadowAttr);
        EXPECT_EQ(s.Attr(r, 23), 0x1F);
    }
    EXPECT_EQ(s.Attr(7, 11), 0x1F);
    for (int c = 12; c <= 22; ++c) EXPECT_EQ(s.Attr(7, c), ShadowAttr) << c;
    EXPECT_EQ(s.Attr(7, 23), 0x1F);
    // Right column 79: one shadow column (80), bottom shadow to column 80.
    for (int r = 11; r <= 14; ++r) EXPECT_EQ(s.Attr(r, 80), ShadowAttr);
    EXPECT_EQ(s.Attr(10, 80), 0x1F);
    EXPECT_EQ(s.Attr(15, 61), 0x1F);
    for (int c = 62; c <= 80; ++c) EXPECT_EQ(s.Attr(15, c), ShadowAttr);
    // The second frame's bottom shadow would reach column 81 on row 15. If that cell ran on
    // instead of being cut, it would land here, on column 1 of row 16.
    EXPECT_EQ(s.Attr(16, 1), 0x1F); // never wrapped onto the next row
    // Right column 80: the shadow column falls off the screen; nothing wraps.
    EXPECT_EQ(s.Ch(17, 80), 187);
    for (int r = 18; r <= 20; ++r) EXPECT_EQ(s.Attr(r, 1), 0x1F) << r;
    // The bottom shadow still starts two columns in from the left border at 70, and is cut at the
    // screen edge.
    for (int c = 72; c <= 80; ++c) EXPECT_EQ(s.Attr(20, c), ShadowAttr);
    EXPECT_EQ(s.Attr(21, 1), 0x1F);
}

TEST(ViewerFrame, OpensShadowedWindowAndCloseRestores) {
    Scenario s([] {
        Backdrop();
        ViewerFrame(true);
        WaitKey();
        ViewerFrame(false);
        WaitKey();
        return 0;
    });
    EXPECT_EQ(s.Ch(2, 5), 201);
    EXPECT_EQ(s.Ch(23, 75), 188);
    EXPECT_EQ(s.Attr(2, 5), Frame);
    EXPECT_EQ(s.Ch(3, 6), ' ');
    EXPECT_EQ(s.Attr(3, 6), InteriorAttr);
    EXPECT_EQ(s.Attr(22, 74), InteriorAttr);
    // The window covers rows 2 to 23 and columns 5 to 75, so its shadow takes columns 76 and 77
    // and row 24. The status row 25 stays outside it.
    EXPECT_EQ(s.Attr(3, 76), ShadowAttr);
    EXPECT_EQ(s.Attr(24, 77), ShadowAttr);
    EXPECT_EQ(s.Attr(24, 78), 0x1F);
    EXPECT_EQ(s.Ch(25, 1), 'y');
    s.Key(Key::Enter);
    for (int r = 2; r <= 24; ++r) EXPECT_EQ(s.Row(r), std::string(80, char('a' + r - 1))) << r;
    // A shadow keeps the characters under it, so the row comparison above would pass even if the
    // shadow were left behind. This attribute check is what shows it gone.
    EXPECT_EQ(s.Attr(24, 77), 0x1F);
}

TEST(ProgressSpinner, CyclesOnEveryFifthItemWithAPause) {
    Scenario s([] {
        std::string seen;
        for (int item = 1; item <= 35; ++item) {
            // The mark is put back before each call, so a '#' read afterwards means that call drew
            // nothing.
            PutText("#", 25, 47, 0x07);
            ProgressSpinner(item, 25, 47);
            seen += static_cast<char>(CellAt(25, 47).ch);
        }
        ScenarioReport(seen);
        return 0;
    });
    std::string expected;
    const char at5[] = {'|', '/', '-', '\\', '#', '|', '/'};
    // Items that are not multiples of 5 must leave the '#'. For the others item / 5 - 1 picks the
    // sign: item 5 gives index 0, '|', and item 20 gives index 3, the backslash. Item 25 gives
    // index 4, the pause, where nothing is drawn, and item 30 begins the cycle again.
    for (int item = 1; item <= 35; ++item) expected += item % 5 ? '#' : at5[item / 5 - 1];
    EXPECT_EQ(s.Reports().at(0), expected);
}

// ------------------------------------------------------------ PromptLine

Scenario Prompt(bool numeric = false) {
    // Opens an 8-cell field on row 25 from column 20, holding "old". The report joins the answer
    // and the cancelled flag, since an empty answer alone would not tell how the prompt ended. The
    // last WaitKey keeps the screen up so that row 25 can be checked after the answer.
    return Scenario([=] {
        PutText("status line", 25, 1, Normal);
        std::string text = "old";
        bool cancelled = false;
        std::string answer = PromptLine(text, numeric, 25, 20, 8, cancelled);
        ScenarioReport(answer + "|" + (cancelled ? "cancelled" : "ok"));
        WaitKey();
        return 0;
    });
}

TEST(PromptLine, BlankAnswerIsAskedAgainThenTrimmedAndUpperCased) {
    Scenario s = Prompt();
    EXPECT_EQ(s.Row(25).substr(19, 8), "OLD     ");
    EXPECT_EQ(s.Attr(25, 20), ColourAttributes.InputField);
    // Alt-C empties the field, so the Enter after it offers a blank answer, which the prompt
    // refuses by staying in the field.
    s.Key(Key::AltC);
    s.Key(Key::Enter);
    EXPECT_TRUE(s.Reports().empty()); // still in the field
    EXPECT_EQ(s.CursorCol(), 20);
    // The leading blank is trimmed and the inner one kept, giving "AB C". Tab accepts the answer
    // just as Enter does.
    s.Type(" ab c");
    s.Key(Key::Tab);
    ASSERT_EQ(s.Reports().size(), 1u);
    EXPECT_EQ(s.Reports()[0], "AB C|ok");
    EXPECT_EQ(s.Row(25).substr(0, 20), "status line         "); // row 25 restored
}

TEST(PromptLine, EscCancelsWithEmptyAnswer) {
    Scenario s = Prompt();
    s.Type("xyz");
    s.Key(Key::Esc);
    EXPECT_EQ(s.Reports().at(0), "|cancelled");
}

TEST(PromptLine, UpStartsAfreshWhileCtrlAKeepsTheCursor) {
    Scenario s = Prompt();
    s.Key(Key::Right);
    s.Key(Key::Right);
    s.Key(1); // Ctrl-A: goes on where it was
    EXPECT_EQ(s.CursorCol(), 22);
    s.Key(Key::Up); // starts afresh on the first cell
    EXPECT_EQ(s.CursorCol(), 20);
    // Typing replaces the character under the cursor and does not insert: N over the first cell
    // turns OLD into NLD.
    s.Type("N");
    s.Key(Key::Enter);
    EXPECT_EQ(s.Reports().at(0), "NLD|ok");
}

TEST(PromptLine, NumericFieldTakesOnlyNumberCharacters) {
    Scenario s = Prompt(true);
    // The field starts with the letters of "old", so it is emptied first. After that the x and y
    // are dropped while the digits go in.
    s.Key(Key::AltC);
    s.Type("1x2y");
    s.Key(Key::Enter);
    EXPECT_EQ(s.Reports().at(0), "12|ok");
}

// ------------------------------------------------------------ AskChoice

Scenario Choice(std::string answer) {
    // The prompt is 18 characters long and starts at column 10, so the answer stands at column 28.
    // Both results come back through arguments: the answer in a and the ending key in key.
    return Scenario([=] {
        std::string a = answer;
        int key = 0;
        AskChoice(a, "Write it (Y)or[N] ", key, 0x1E, 0x4F, 12, 10);
        ScenarioReport(a + "|" + std::to_string(key));
        WaitKey();
        return 0;
    });
}

TEST(AskChoice, ShowsAnswerUnderCursorInAnswerAttribute) {
    Scenario s = Choice("N");
    EXPECT_EQ(s.Row(12).substr(9, 19), "Write it (Y)or[N] N");
    EXPECT_EQ(s.Attr(12, 10), 0x1E);
    EXPECT_EQ(s.Attr(12, 28), 0x4F);
    EXPECT_EQ(s.CursorRow(), 12);
    EXPECT_EQ(s.CursorCol(), 28);
    EXPECT_TRUE(s.CursorVisible());
}

struct ChoiceCase {
    std::string answer;
    int key;
    std::string expected; // answer|key
};

TEST(AskChoice, KeysAndAnswers) {
    // Letter keys are reported in upper case: 89 is Y, 78 is N and 65 is A. Y and N replace a
    // non-empty answer. Another key, such as 'a', Enter, Esc or Up, ends the question with the
    // answer unchanged, so the caller has to look at the key to tell accepting from leaving.
    const std::vector<ChoiceCase> cases = {
        {"N", 'y', "Y|89"},       {"N", Key::Enter, "N|13"}, {"Y", 'n', "N|78"},
        {"Y", 'a', "Y|65"},       {"N", Key::Esc, "N|27"},   {"N", Key::Up, "N|-72"},
        {"", 'y', "|89"},
    };
    for (const ChoiceCase& c : cases) {
        Scenario s = Choice(c.answer);
        s.Key(c.key);
        ASSERT_EQ(s.Reports().size(), 1u);
        EXPECT_EQ(s.Reports()[0], c.expected) << c.answer << " " << c.key;
        // With an empty answer the report starts with '|', so its first character is no answer to
        // look for on the screen. An empty answer also stays empty when Y is pressed; just the key
        // tells what was chosen.
        if (!c.answer.empty()) {
            EXPECT_EQ(s.Ch(12, 28), static_cast<uint8_t>(c.expected[0]));
            EXPECT_EQ(s.Attr(12, 28), 0x1E); // back in the prompt attribute
        } else {
            EXPECT_EQ(s.Attr(12, 28), 0x07); // nothing shown for an empty answer
        }
    }
}

TEST(AskChoice, AClickOnAYOrNAnswersIt) {
    // "Write it (Y)or[N] " from column 10: Y on 20, N on 25, the answer on 28.
    const struct {
        std::string answer;
        std::vector<std::pair<int, int>> clicks;
        std::string expected;
    } cases[] = {
        {"N", {{12, 20}}, "Y|89"},
        {"Y", {{12, 25}}, "N|78"},
        {"N", {{12, 28}}, "N|78"},                    // the answer shown
        {"N", {{12, 10}, {12, 14}, {11, 20}}, "N|13"}, // W, t, the row above: then Enter
    };
    for (const auto& c : cases) {
        Scenario s = Choice(c.answer);
        for (auto [r, col] : c.clicks) s.Click(r, col);
        // The first three cases have answered by now. In the last one the clicks must have left
        // the question open, and the key 13 in its report shows that this Enter ended it.
        if (s.Reports().empty()) s.Key(Key::Enter);
        ASSERT_EQ(s.Reports().size(), 1u);
        EXPECT_EQ(s.Reports()[0], c.expected) << c.answer << " " << c.clicks.size();
        EXPECT_EQ(s.Ch(12, 28), static_cast<uint8_t>(c.expected[0]));
    }
}

TEST(AskChoice, AYOrNInsideAWordIsNoAnswer) {
    Scenario s([] {
        std::string a = "N";
        int key = 0;
        AskChoice(a, "Keep Yours (Y/N) ", key, 0x1E, 0x4F, 12, 10);
        ScenarioReport(a + "|" + std::to_string(key));
        WaitKey();
        return 0;
    });
    // A letter counts as a target when it stands apart from other letters. The Y on column 15 is
    // followed by 'o', while the N on column 24 stands between '/' and ')'.
    s.Click(12, 15); // the Y of "Yours"
    EXPECT_TRUE(s.Reports().empty());
    // The answer was N already, so the key 78 is what shows that the click was taken.
    s.Click(12, 24); // the N of "(Y/N)"
    EXPECT_EQ(s.Reports().at(0), "N|78");
}

// ------------------------------------------------------------ PickList

Scenario Pick(std::vector<std::string> items, int selected, int width, int lowest, int row = 2,
              int col = 44) {
    return Scenario([=] {
        Backdrop();
        int sel = selected, key = 0;
        // PickList takes its top left corner from the cursor, so the cursor has to be set before
        // the call.
        SetCursor(row, col, false);
        PickList(items, sel, width, lowest, key);
        ScenarioReport(std::to_string(sel) + "|" + std::to_string(key));
        WaitKey();
        return 0;
    });
}

// The row number of the highlighted item row, 0 when none.
int SelectedRow(const Scenario& s, int col) {
    // The highlight is recognised by its attribute in a single column, so col must lie inside the
    // item area: 46 for a frame at column 44, 12 for one at column 10.
    for (int r = 1; r <= ScreenRows; ++r)
        if (s.Attr(r, col) == ColourAttributes.Selection) return r;
    return 0;
}

// The "-" is drawn as a separator line but keeps its place in the numbering: with the frame's top
// on row 2, "New FileSpec" is item 4 on row 6.
const std::vector<std::string> CfgItems = {"A.CFG", "B.CFG", "-", "New FileSpec"};

TEST(PickList, GeometrySeparatorAndSelection) {
    // A selection of 0 starts on the first item. Results count from 1, so Enter here reports 1.
    Scenario s = Pick(CfgItems, 0, 12, 9);
    // Frame: rows 2-7, columns 44-59 (left + width + 3).
    EXPECT_EQ(s.Row(2).substr(43, 16), "\xC9" + std::string(14, '\xCD') + "\xBB");
    EXPECT_EQ(s.Row(3).substr(43, 16), "\xBA A.CFG        \xBA");
    EXPECT_EQ(s.Row(5).substr(43, 16), "\xBA " + std::string(12, '\xC4') + " \xBA");
    EXPECT_EQ(s.Row(6).substr(43, 16), "\xBA New FileSpec \xBA");
    EXPECT_EQ(s.Row(7).substr(43, 16), "\xC8" + std::string(14, '\xCD') + "\xBC");
    EXPECT_EQ(s.Attr(2, 44), Frame);
    EXPECT_EQ(s.Attr(3, 44), Frame);
    EXPECT_EQ(s.Attr(4, 46), Normal);
    // The highlight takes in the blank on either side of the text, columns 45 to 58, but leaves
    // both borders in the frame attribute.
    for (int c = 45; c <= 58; ++c) EXPECT_EQ(s.Attr(3, c), ColourAttributes.Selection) << c;
    EXPECT_EQ(s.Attr(3, 59), Frame);
    EXPECT_EQ(s.Attr(3, 60), ShadowAttr);
    EXPECT_EQ(s.Attr(7, 61), ShadowAttr);
    EXPECT_EQ(s.Attr(8, 46), ShadowAttr);
    EXPECT_EQ(s.Attr(8, 45), 0x1F);
    EXPECT_EQ(s.Attr(2, 60), 0x1F);
    s.Key(Key::Enter);
    EXPECT_EQ(s.Reports().at(0), "1|13");
    for (int r = 2; r <= 8; ++r) EXPECT_EQ(s.Row(r), std::string(80, char('a' + r - 1))) << r;
    EXPECT_EQ(s.Attr(8, 46), 0x1F);
}

TEST(PickList, ArrowsSkipSeparatorsAndStopAtTheEnds) {
    Scenario s = Pick(CfgItems, 2, 12, 9);
    EXPECT_EQ(SelectedRow(s, 46), 4);
    s.Key(Key::Down);
    EXPECT_EQ(SelectedRow(s, 46), 6);
    EXPECT_EQ(s.Attr(4, 46), Normal);
    s.Key(Key::Down); // last item: stays
    EXPECT_EQ(SelectedRow(s, 46), 6);
    s.Key(Key::Up);
    EXPECT_EQ(SelectedRow(s, 46), 4);
    s.Key(Key::Up);
    s.Key(Key::Up); // first item: stays
    EXPECT_EQ(SelectedRow(s, 46), 3);
    s.Key(Key::End);
    EXPECT_EQ(SelectedRow(s, 46), 6);
    s.Key(Key::Home);
    EXPECT_EQ(SelectedRow(s, 46), 3);
    // Esc also hands back the item the bar stands on, here 1, and not the 2 it started with. A
    // caller must check for key 27 before using the selection.
    s.Key(Key::Esc);
    EXPECT_EQ(s.Reports().at(0), "1|27");
}

TEST(PickList, FirstLetterJumpsCyclicallyInEitherCase) {
    const std::vector<std::string> items = {"A.CFG", "B.CFG", "-", "New FileSpec", " apple"};
    Scenario s = Pick(items, 0, 12, 0);
    s.Type("n");
    EXPECT_EQ(SelectedRow(s, 46), 6);
    s.Type("a"); // next after the current one: " apple" (first non-blank)
    EXPECT_EQ(SelectedRow(s, 46), 7);
    s.Type("A"); // cyclic: back to A.CFG
    EXPECT_EQ(SelectedRow(s, 46), 3);
    // If the separator matched its own character, the bar would move to row 5.
    s.Type("z-"); // no match, and the separator never matches
    EXPECT_EQ(SelectedRow(s, 46), 3);
    s.Key(Key::Enter);
    EXPECT_EQ(s.Reports().at(0), "1|13");
}

TEST(PickList, AClickOnAnItemChoosesIt) {
    Scenario s = Pick(CfgItems, 0, 12, 9); // items on rows 3-6, columns 45-58
    s.Click(5, 50);  // the separator
    s.Click(2, 50);  // the frame
    s.Click(6, 44);  // the frame's side
    s.Click(20, 10); // outside
    EXPECT_TRUE(s.Reports().empty());
    EXPECT_EQ(SelectedRow(s, 46), 3);
    // Column 58 is the last cell before the right border, so the clickable area is as wide as the
    // highlight. One click both selects and accepts, and reports Enter's code 13.
    s.Click(6, 58);
    EXPECT_EQ(s.Reports().at(0), "4|13");
    for (int r = 2; r <= 8; ++r) EXPECT_EQ(s.Row(r), std::string(80, char('a' + r - 1))) << r;
}

std::vector<std::string> Numbered(int n) {
    std::vector<std::string> items;
    // Names count from 1 like PickList's results, so the number on the screen can be compared
    // directly with the reported selection.
    for (int i = 1; i <= n; ++i) items.push_back("Item " + std::to_string(i));
    return items;
}

// The item number shown on list row `r` (frame at row 2, column 10).
std::string ShownAt(const Scenario& s, int r) {
    // Offset 11 is column 12, the first text column of a frame at column 10, and 8 is the width
    // these lists use. Other positions or widths need other numbers.
    std::string t = s.Row(r).substr(11, 8);
    return t.substr(0, t.find_last_not_of(' ') + 1);
}

TEST(PickList, AClickInAScrolledListChoosesTheItemShownThere) {
    Scenario s = Pick(Numbered(12), 0, 8, 8, 2, 10); // rows 3-7, columns 11-20
    s.Key(Key::PgDn);
    const std::string shown = ShownAt(s, 4);
    // Without scrolling, row 4 shows Item 2, and the click would then prove nothing about the
    // scrolled offset.
    ASSERT_NE(shown, "Item 2");
    s.Click(4, 11);
    EXPECT_EQ(s.Reports().at(0), shown.substr(5) + "|13");
}

TEST(PickList, ScrollsWithinTheLowestRow) {
    // Lowest row 8: items on rows 3-7, bottom border on row 8.
    Scenario s = Pick(Numbered(12), 0, 8, 8, 2, 10);
    EXPECT_EQ(ShownAt(s, 7), "Item 5");
    EXPECT_EQ(s.Ch(8, 10), 200);
    // Five steps take the bar from item 1 to item 6, one more than the five rows hold, so the
    // window moves by one and shows items 2 to 6.
    for (int i = 0; i < 5; ++i) s.Key(Key::Down);
    EXPECT_EQ(ShownAt(s, 3), "Item 2");
    EXPECT_EQ(ShownAt(s, 7), "Item 6");
    EXPECT_EQ(SelectedRow(s, 12), 7);
    // A page is the five visible rows: the bar goes from item 6 to 11 and keeps its place on row
    // 7. PgUp after End does the same backwards, from 12 to 7, with items 3 to 7 showing.
    s.Key(Key::PgDn);
    EXPECT_EQ(ShownAt(s, 7), "Item 11");
    EXPECT_EQ(SelectedRow(s, 12), 7);
    s.Key(Key::End);
    EXPECT_EQ(ShownAt(s, 7), "Item 12");
    EXPECT_EQ(SelectedRow(s, 12), 7);
    s.Key(Key::PgUp);
    EXPECT_EQ(ShownAt(s, 3), "Item 3");
    EXPECT_EQ(SelectedRow(s, 12), 7);
    s.Key(Key::Home);
    EXPECT_EQ(ShownAt(s, 3), "Item 1");
    EXPECT_EQ(SelectedRow(s, 12), 3);
    s.Key(Key::Enter);
    EXPECT_EQ(s.Reports().at(0), "1|13");
}

TEST(PickList, LowestRowZeroOrBeyond24MeansRow24) {
    for (int lowest : {0, 30}) {
        Scenario s = Pick(Numbered(40), 0, 8, lowest, 2, 10);
        // With the bottom border on row 24, rows 3 to 23 hold 21 items.
        EXPECT_EQ(ShownAt(s, 23), "Item 21") << lowest;
        EXPECT_EQ(s.Ch(24, 10), 200) << lowest;
    }
}

TEST(PickList, SelectionBeyondTheLastItemStartsOnTheFirst) {
    Scenario s = Pick(CfgItems, 9, 12, 0);
    EXPECT_EQ(SelectedRow(s, 46), 3);
    s.Key(Key::Enter);
    EXPECT_EQ(s.Reports().at(0), "1|13");
}

TEST(PickList, SelectedItemBelowTheWindowIsScrolledIntoView) {
    Scenario s = Pick(Numbered(12), 10, 8, 8, 2, 10);
    EXPECT_EQ(SelectedRow(s, 12), 7);
    // The window moves just far enough to bring item 10 onto its last row, leaving item 6 on the
    // first.
    EXPECT_EQ(ShownAt(s, 7), "Item 10");
    s.Key(Key::Enter);
    EXPECT_EQ(s.Reports().at(0), "10|13");
}

} // namespace

// ------------------------------------------------------------ FileNamePrompt

namespace {

// A scratch directory holding EXISTS.TXT and SUBDIR\inner.txt.
class FileNamePromptTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process number and the test name both go into the directory name, so tests running
        // at the same time in separate processes don't share or delete each other's files.
        dir_ = std::filesystem::temp_directory_path() /
               ("tarn-fnp-" + std::to_string(::getpid()) + "-" +
                OneDirName(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir_ / "SUBDIR");
        // The unnamed stream is closed at the end of the statement, so the file is complete on
        // disk before a prompt looks for it.
        std::ofstream(dir_ / "EXISTS.TXT") << "x";
        std::ofstream(dir_ / "SUBDIR" / "inner.txt") << "x";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Runs FileNamePrompt (twice when `twice`) at row 25, column 10 and
    // reports name|key|CreateModePrompt for each.
    Scenario Run(std::string start, bool createMode, bool twice = false) {
        return Scenario(
            [=] {
                // The flag is set once, before the loop, so a second prompt runs in whatever mode
                // the first one left. The name, in contrast, starts afresh each time round.
                SetFlag(CreateModePrompt, createMode);
                for (int i = 0; i < (twice ? 2 : 1); ++i) {
                    std::string name = start;
                    int key = 0;
                    FileNamePrompt(name, 25, 10, 12, key);
                    ScenarioReport(name + "|" + std::to_string(key) + "|" +
                                   (Flag(CreateModePrompt) ? "create" : "open"));
                }
                // There is no WaitKey before this return, so the scenario ends with the last
                // accepted answer. Field checks belong before that key.
                return 0;
            },
            ScenarioOptions{dir_.string(), {}, {}});
    }
    // The 36-character field on row 25 from column 10, trimmed.
    static std::string Field(const Scenario& s) {
        std::string f = s.Row(25).substr(9, 36);
        return f.substr(0, f.find_last_not_of(' ') + 1);
    }

    std::filesystem::path dir_;
};

TEST_F(FileNamePromptTest, FieldIsAtLeast36WideUpperCasedAndTrimmed) {
    Scenario s = Run("exists.txt", false);
    EXPECT_EQ(Field(s), "EXISTS.TXT");
    // Run asks for a width of 12, yet the field covers columns 10 to 45, which is 36 cells.
    for (int c = 10; c <= 45; ++c) EXPECT_EQ(s.Attr(25, c), ColourAttributes.InputField) << c;
    EXPECT_EQ(s.Attr(25, 46), 0x07);
    s.Key(Key::Enter);
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(s.Reports().at(0), "EXISTS.TXT|13|open");
}

TEST_F(FileNamePromptTest, RefusalsReplaceTheFieldText) {
    struct Case {
        std::string typed;
        bool create;
        std::string shown;
    };
    // The mode decides which name is refused: opening needs an existing file, creating needs a
    // name not yet in use. A name with a wildcard or a blank in it is refused as not valid.
    const std::vector<Case> cases = {
        {"A?B.TXT", false, "Not Valid FileName"},
        {"A B", true, "Not Valid FileName"},
        {"MISSING.TXT", false, "File Does Not Exist"},
        {"SUBDIR", false, "File Does Not Exist"}, // a directory is not a file
        {"EXISTS.TXT", true, "File Exists Cannot Create"},
    };
    for (const Case& c : cases) {
        Scenario s = Run(c.typed, c.create);
        s.Key(Key::Enter);
        EXPECT_TRUE(s.Reports().empty()) << c.typed; // still asking
        EXPECT_EQ(Field(s), c.shown) << c.typed;
        EXPECT_EQ(s.CursorCol(), 10) << c.typed; // edited over from the first cell
    }
}

TEST_F(FileNamePromptTest, DosPathIsFoundWithoutRegardToCase) {
    // The file on disk has a lower-case name while the prompt turns the input into upper case, so
    // the lookup has to ignore case and accept the backslash as a separator. The name reported
    // stays in its upper-case form.
    Scenario s = Run("subdir\\inner.txt", false);
    s.Key(Key::Enter);
    EXPECT_EQ(s.Reports().at(0), "SUBDIR\\INNER.TXT|13|open");
}

TEST_F(FileNamePromptTest, CreateModeAcceptsNewNameAndIsClearedByEnter) {
    Scenario s = Run("new.dat", true);
    s.Key(Key::Enter);
    // The start mode was create, so "open" here shows that the flag was cleared before the prompt
    // returned.
    EXPECT_EQ(s.Reports().at(0), "NEW.DAT|13|open");
}

TEST_F(FileNamePromptTest, EscClearsCreateModeSoTheNextPromptOpensExistingFiles) {
    Scenario s = Run("exists.txt", true, true);
    s.Key(Key::Enter);
    EXPECT_EQ(Field(s), "File Exists Cannot Create");
    s.Key(Key::Esc);
    ASSERT_EQ(s.Reports().size(), 1u);
    // After Esc the name still holds the refusal text, so the key 27 has to be checked before the
    // name is used as a file.
    EXPECT_EQ(s.Reports()[0], "File Exists Cannot Create|27|open");
    s.Key(Key::Enter); // the second prompt, in open mode, takes the file
    ASSERT_EQ(s.Reports().size(), 2u);
    EXPECT_EQ(s.Reports()[1], "EXISTS.TXT|13|open");
}

TEST_F(FileNamePromptTest, RefusedNameCanBeTypedOver) {
    Scenario s = Run("missing", false);
    s.Key(Key::Enter);
    // The field now holds the refusal text, and Alt-C clears it so that the typed name stands
    // there alone.
    s.Key(Key::AltC);
    s.Type("exists.txt");
    s.Key(Key::Enter);
    EXPECT_EQ(s.Reports().at(0), "EXISTS.TXT|13|open");
}

} // namespace

namespace {

// Arguments no caller should give still end: no hang, nothing drawn out of place.
TEST(DegenerateArguments, EmptyPickListWidthZeroBoxAndPrompt) {
    Scenario s([] {
        Backdrop();
        int sel = 3, key = 0;
        SetCursor(5, 10, false);
        // An empty list returns at once without waiting for a key. It reports Esc's code 27 and
        // leaves the selection at 3, so to the caller it looks like a cancelled list.
        PickList({}, sel, 10, 0, key);
        ScenarioReport(std::to_string(sel) + "|" + std::to_string(key));
        MessageBox("abc", 0, 10); // treated as width 1: one letter a line
        // Width 1 puts the borders on 40 - 5 / 2 = 38 and 38 + 1 + 3 = 42, which is offset 37 for
        // 5 characters. Rows 11 and 13 hold the first and third letters.
        ScenarioReport(RowText(11).substr(37, 5) + RowText(13).substr(37, 5));
        CloseBox();
        std::string text;
        bool cancelled = false;
        ScenarioReport(PromptLine(text, false, 25, 5, 0, cancelled));
        return 0;
    });
    ASSERT_EQ(s.Reports().size(), 2u);
    EXPECT_EQ(s.Reports()[0], "3|27");
    EXPECT_EQ(s.Reports()[1], "\xBA a \xBA\xBA c \xBA");
    // Row 5 is where the empty list would have drawn its frame, so an untouched backdrop shows
    // that it drew nothing there.
    EXPECT_EQ(s.Row(5), std::string(80, 'e'));
    s.Type("q"); // a one-cell field: the letter ends the edit, and it is asked again
    s.Key(Key::Enter);
    ASSERT_EQ(s.Reports().size(), 3u);
    EXPECT_EQ(s.Reports()[2], "Q");
}

} // namespace
