// The field editor driven key by key through the headless screen.
#include "console/app_state.h"
#include "console/field_editor.h"
#include "console/keys.h"
#include "console/screen.h"
#include "platform/terminal.h"
#include "support/scenario.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// The two attributes differ from each other and from the 0x07 found beyond the field, so a cell's
// attribute alone tells whether it is being edited, has been left or was never touched.
constexpr int AfterAttr = 0x1E, WhileAttr = 0x30;
// Screen positions count from 1, while the string from Row() counts from 0. The tests therefore
// read the field's text from index FieldCol - 1.
constexpr int FieldRow = 5, FieldCol = 10;

// The text keeps its trailing blanks, so "BC |13|2" shows a three-cell field with two cells used.
// Keys print as signed decimals.
std::string Result(const std::string& text, int key, int used) {
    return text + "|" + std::to_string(key) + "|" + std::to_string(used);
}

// Runs one fresh EditField over `text` and reports text|key|used.
Scenario EditOnce(std::string text, int numeric = 0, int upper = 0) {
    // The body goes on running as keys arrive, after EditOnce has returned. It must capture its
    // parameters by value, since references would dangle.
    return Scenario([=] {
        // A by-value capture is const in this lambda and EditField changes its text, so it works
        // on a local copy.
        std::string t = text;
        // The key is input as well as output: 0 asks for a fresh start, while 1 and 2 resume an
        // earlier edit. A used length of -1 would show up in the report if it were left unset.
        int used = -1, key = 0;
        EditField(t, used, key, numeric ? FieldInput::Numeric : FieldInput::Any,
                  upper ? FieldCase::Upper : FieldCase::AsTyped, {WhileAttr, AfterAttr},
                  {FieldRow, FieldCol});
        // This is reached only once EditField has returned, so a scenario with no report still has
        // its field open.
        ScenarioReport(Result(t, key, used));
        return 0;
    });
}

void Press(Scenario& s, const std::vector<int>& keys) {
    for (int k : keys) s.Key(k);
}

// No width is passed to EditField: the length of the text is the field's width, and "   " makes an
// empty field of three cells. The numeric and upper members are 0 or 1 flags.
struct KeyCase {
    const char* name;
    std::string text;
    int numeric, upper;
    std::vector<int> keys;
    std::string expected; // text|key|used
};

// GoogleTest finds this overload through the type's namespace. Without it a failing case would be
// printed as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class FieldKeys : public ::testing::TestWithParam<KeyCase> {};

// The keys of a case must be enough to end the field. The two asserts come first because indexing
// an empty report list would be undefined.
TEST_P(FieldKeys, GiveTextEndingKeyAndUsedLength) {
    const KeyCase& c = GetParam();
    Scenario s = EditOnce(c.text, c.numeric, c.upper);
    Press(s, c.keys);
    ASSERT_TRUE(s.Ended());
    ASSERT_EQ(s.Reports().size(), 1u);
    EXPECT_EQ(s.Reports()[0], c.expected);
}

const int Enter = Key::Enter;

// The used length runs to the last non-blank cell. A character typed in the last cell ends the
// field and is itself the ending key, after any change to capitals: 'x' gives 88. Such cases need
// no Enter. In RestoreKeepsCursor, 'x' makes AxCD and moves to cell 3, Alt-R brings back ABCD, and
// 'y' lands in cell 3: AByD. In ClearEmptiesField, 'Z' lands in cell 1 although the cursor stood
// in cell 2, so Alt-C also moves it home.
INSTANTIATE_TEST_SUITE_P(
    Keys, FieldKeys,
    ::testing::Values(
        KeyCase{"OvertypeByDefault", "ABC", 0, 0, {'X', Enter}, "XBC|13|3"},
        KeyCase{"InsertShiftsRightAndDropsLast", "ABC", 0, 0, {Key::Ins, 'X', Enter}, "XAB|13|3"},
        KeyCase{"InsTwiceIsOvertypeAgain", "ABC", 0, 0, {Key::Ins, Key::Ins, 'X', Enter}, "XBC|13|3"},
        KeyCase{"DelOnFirstCell", "ABC", 0, 0, {Key::Del, Enter}, "BC |13|2"},
        KeyCase{"BackspaceInsideDeletesLeft", "ABC", 0, 0, {Key::Right, Key::Right, 8, Enter}, "AC |13|2"},
        KeyCase{"BackspaceOnFirstCellEnds", "ABC", 0, 0, {8}, "ABC|8|3"},
        KeyCase{"LeftOnFirstCellEnds", "ABC", 0, 0, {Key::Left}, "ABC|-75|3"},
        KeyCase{"RightOnLastCellEnds", "ABC", 0, 0, {Key::Right, Key::Right, Key::Right}, "ABC|-77|3"},
        KeyCase{"LastCellCharacterEnds", "   ", 0, 0, {'a', 'b', 'c'}, "abc|99|3"},
        KeyCase{"LastCellCapitalEnds", "   ", 0, 1, {'a', 'b', 'x'}, "ABX|88|3"},
        KeyCase{"UpperShowsTextInCapitals", "readme.txt", 0, 1, {Enter}, "README.TXT|13|10"},
        KeyCase{"NumericIgnoresLetters", "     ", 1, 0, {'1', 'a', '2', Enter}, "12   |13|2"},
        KeyCase{"NumericTakesSignsAndExponent", "      ", 1, 0, {'-', '1', '.', 'e', '+', Enter}, "-1.e+ |13|5"},
        KeyCase{"ClearThenRestore", "ab  ", 0, 1, {Key::AltC, Key::AltR, Enter}, "AB  |13|2"},
        KeyCase{"ClearEmptiesField", "ABCD", 0, 0, {Key::Right, Key::AltC, 'Z', Enter}, "Z   |13|1"},
        KeyCase{"RestoreKeepsCursor", "ABCD", 0, 0, {Key::Right, 'x', Key::AltR, 'y', Enter}, "AByD|13|4"},
        KeyCase{"EndGoesPastLastNonBlank", "AB  ", 0, 0, {Key::End, 'X', Enter}, "ABX |13|3"},
        KeyCase{"EndOnFullFieldIsLastCell", "ABC", 0, 0, {Key::End, 'X'}, "ABX|88|3"},
        KeyCase{"EndOnBlankFieldIsFirstCell", "   ", 0, 0, {Key::End, 'X', Enter}, "X  |13|1"},
        KeyCase{"HomeGoesToFirstCell", "ABC", 0, 0, {Key::Right, Key::Right, Key::Home, 'X', Enter}, "XBC|13|3"},
        KeyCase{"HighCharactersAreTyped", "  ", 0, 0, {0x82, Enter}, "\x82 |13|1"},
        KeyCase{"AllBlankUsesNothing", "    ", 0, 0, {Enter}, "    |13|0"},
        KeyCase{"Esc", "AB", 0, 0, {27}, "AB|27|2"},
        KeyCase{"Tab", "AB", 0, 0, {9}, "AB|9|2"},
        KeyCase{"CtrlA", "AB", 0, 0, {1}, "AB|1|2"},
        KeyCase{"ShiftTab", "AB", 0, 0, {Key::ShiftTab}, "AB|-15|2"},
        KeyCase{"Up", "AB", 0, 0, {Key::Up}, "AB|-72|2"},
        KeyCase{"Down", "AB", 0, 0, {Key::Down}, "AB|-80|2"},
        KeyCase{"FunctionKey", "AB", 0, 0, {Key::F10}, "AB|-68|2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FieldEditor, EmptyTextReturnsAtOnceAndChangesNothing) {
    Scenario s([] {
        std::string t;
        // Recognisable starting values: both must come back as they were, which gives "|1|77".
        int used = 77, key = 1;
        EditField(t, used, key, FieldInput::Any, FieldCase::AsTyped, {WhileAttr, AfterAttr},
                  {FieldRow, FieldCol});
        ScenarioReport(Result(t, key, used));
        return 0;
    });
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(s.Reports().at(0), "|1|77");
}

TEST(FieldEditor, EditsOnScreenInEditingAttributeAndLeavesAfterAttribute) {
    Scenario s = EditOnce("abc ", 0, 1);
    // Capitals appear as soon as the field opens, before any key is pressed.
    EXPECT_EQ(s.Row(FieldRow).substr(FieldCol - 1, 4), "ABC ");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.Attr(FieldRow, FieldCol + i), WhileAttr);
    EXPECT_EQ(s.Attr(FieldRow, FieldCol + 4), 0x07); // beyond the field: untouched
    EXPECT_EQ(s.CursorRow(), FieldRow);
    EXPECT_EQ(s.CursorCol(), FieldCol);
    s.Key(Key::Right);
    s.Key('z');
    EXPECT_EQ(s.CursorCol(), FieldCol + 2);
    EXPECT_EQ(s.Row(FieldRow).substr(FieldCol - 1, 4), "AZC ");
    s.Key(Key::Enter);
    ASSERT_TRUE(s.Ended());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.Attr(FieldRow, FieldCol + i), AfterAttr);
}

// A field that runs past column 80 continues on the next row, and its
// characters all come back.
TEST(FieldEditor, FieldRunningPastColumn80WrapsToNextRow) {
    // Starting at column 78, cells 1 to 3 take columns 78 to 80 of row 3, and cells 4 to 6 take
    // columns 1 to 3 of row 4.
    Scenario s([] {
        std::string t = "ABCDEF";
        int used = 0, key = 0;
        EditField(t, used, key, FieldInput::Any, FieldCase::AsTyped, {WhileAttr, AfterAttr},
                  {3, 78});
        ScenarioReport(Result(t, key, used));
        return 0;
    });
    EXPECT_EQ(s.Row(3).substr(77, 3), "ABC");
    EXPECT_EQ(s.Row(4).substr(0, 3), "DEF");
    s.Key(Key::End); // last cell: row 4, column 3
    EXPECT_EQ(s.CursorRow(), 4);
    EXPECT_EQ(s.CursorCol(), 3);
    s.Key('x');
    EXPECT_EQ(s.Reports().at(0), "ABCDEx|120|6");
}

// A tall block cursor in effect at a fresh start means insert mode; the
// shape found at the start is given back at the end.
TEST(FieldEditor, BlockCursorAtFreshStartMeansInsertAndIsGivenBack) {
    Scenario s([] {
        SetCursorShape(CursorShape::Block);
        std::string t = "ABC";
        int used = 0, key = 0;
        EditField(t, used, key, FieldInput::Any, FieldCase::AsTyped, {WhileAttr, AfterAttr},
                  {FieldRow, FieldCol});
        // The shape is read before the next call, which may change it again.
        ScenarioReport(Result(t, key, used) + (ConsoleCursor().block ? "|block" : "|underline"));
        // The second edit must start from an underline cursor to begin in overtype. The key still
        // holds 13 from the first edit, which is no resume mode, so this too is a fresh start.
        SetCursorShape(CursorShape::Underline);
        EditField(t, used, key, FieldInput::Any, FieldCase::AsTyped, {WhileAttr, AfterAttr},
                  {FieldRow, FieldCol});
        ScenarioReport(Result(t, key, used) + (ConsoleCursor().block ? "|block" : "|underline"));
        return 0;
    });
    Press(s, {'X', Enter});
    EXPECT_EQ(s.Reports().at(0), "XAB|13|3|block");
    // Y pushes XAB right and drops the B. The underline comes back although the edit ended in
    // insert mode.
    Press(s, {Key::Ins, 'Y', Enter}); // Ins turns insert on from overtype
    EXPECT_EQ(s.Reports().at(1), "YXA|13|3|underline");
}

// Two calls on one field, the second with the first call's ending key as
// its start mode, as the prompt loops do.
Scenario EditTwice(std::string text, int secondCol = FieldCol) {
    // Both calls share the same variables. The key must not be reset between them, because its
    // value selects how the second call starts, and secondCol matters only when that value is 2.
    return Scenario([=] {
        std::string t = text;
        int used = 0, key = 0;
        EditField(t, used, key, FieldInput::Any, FieldCase::AsTyped, {WhileAttr, AfterAttr},
                  {FieldRow, FieldCol});
        ScenarioReport(Result(t, key, used));
        EditField(t, used, key, FieldInput::Any, FieldCase::AsTyped, {WhileAttr, AfterAttr},
                  {FieldRow, secondCol});
        ScenarioReport(Result(t, key, used));
        return 0;
    });
}

TEST(FieldEditor, ResumeAtLastColumnKeepsInsertMode) {
    Scenario s = EditTwice("ABCD");
    Press(s, {Key::Ins, Key::Right, Key::Right, 1}); // Ctrl-A ends at cell 3
    EXPECT_EQ(s.Reports().at(0), "ABCD|1|4");
    EXPECT_EQ(s.CursorCol(), FieldCol + 2);
    // Inserting pushes C right and drops D. Overtype would have given ABXD.
    Press(s, {'X', Enter}); // still inserting at cell 3
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(s.Reports().at(1), "ABXC|13|4");
}

TEST(FieldEditor, ResumeAtGivenColumnIsKeptInsideField) {
    Scenario s = EditTwice("ABCD", FieldCol + 40);
    Press(s, {2}); // Ctrl-B: start mode 2 with a column far past the field
    // Column 50 is pulled back to the field's last cell, column 13, so the next character also
    // ends the field.
    EXPECT_EQ(s.CursorCol(), FieldCol + 3);
    s.Key('z');
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(s.Reports().at(1), "ABCz|122|4");
}

TEST(FieldEditor, OtherEndingKeyGivesFreshStartInOvertype) {
    Scenario s = EditTwice("ABCD");
    Press(s, {Key::Ins, Key::Right, 'x', Key::Up}); // ends in insert mode at cell 2
    EXPECT_EQ(s.Reports().at(0), "AxBC|-72|4");
    EXPECT_EQ(s.CursorCol(), FieldCol); // fresh start: first cell
    // Overtype replaces the A. Had insert mode carried over, the result would be QAxB.
    Press(s, {'Q', Enter});             // overtype again
    EXPECT_EQ(s.Reports().at(1), "QxBC|13|4");
}

} // namespace

namespace {

// A click is no key to a field: it neither ends the field (a form would
// take that as leaving it) nor types anything.
TEST(FieldEditor, AClickIsPassedOver) {
    Scenario s = EditOnce("abc  ");
    s.Click(FieldRow, FieldCol + 2);
    s.Click(20, 5);
    // One click fell inside the field and one outside, and neither ended it.
    EXPECT_TRUE(s.Reports().empty());
    s.Key(Key::Enter);
    ASSERT_EQ(s.Reports().size(), 1u);
    EXPECT_EQ(s.Reports()[0], Result("abc  ", Key::Enter, 3));
}

} // namespace
