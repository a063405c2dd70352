// The FMS editor and a form in windows of other sizes than 80x25, and
// resized while they are open.
#include <gtest/gtest.h>

#include "console/app_state.h"
#include "console/keys.h"
#include "editor/add_file_form.h"
#include "editor/editor_fixture.h"
#include "editor/fms_editor.h"
#include "fms/listing_store.h"
#include "support/scenario.h"

using namespace fixture;

namespace {

std::function<int()> Editor(int count) {
    return [count] {
        Load(NumberedEntries(count), false);
        RunEditor();
        return 0;
    };
}

std::string Numbered(int n) {
    char name[16];
    std::snprintf(name, sizeof name, "F%07d.ZIP", n);
    return name;
}

// The name at the start of a row.
std::string NameOn(const Scenario& s, int row) { return s.Row(row).substr(0, 12); }

// The number after "Line:" on the last row.
int LineNumber(const Scenario& s) {
    const std::string last = s.Row(s.Rows());
    EXPECT_EQ(last.substr(34, 5), "Line:") << last;
    return std::stoi(last.substr(39, 10));
}

// The grid row the cursor bar is on (attribute 0x74 in column 1).
int BarRow(const Scenario& s) {
    int found = 0;
    for (int r = 2; r < s.Rows(); ++r)
        if (s.Attr(r, 1) == 0x74) found = found ? -1 : r;
    return found;
}

struct Size {
    int rows, cols;
};

class EditorSizes : public ::testing::TestWithParam<Size> {};

// The listing fills rows 2 to the one above the last; the pages move by
// what is shown (one line less, so the last line shown comes to the top).
TEST_P(EditorSizes, ShowsAndPagesByTheRowsThatFit) {
    const Size z = GetParam();
    const int shown = z.rows - 2;
    ScratchDir dir;
    ScenarioOptions o = dir.Options();
    o.rows = z.rows;
    o.cols = z.cols;
    Scenario s(Editor(1000), o);
    ASSERT_EQ(s.Rows(), z.rows);
    EXPECT_EQ(NameOn(s, 2), Numbered(1));
    EXPECT_EQ(NameOn(s, z.rows - 1), Numbered(shown)); // the last listing row
    EXPECT_EQ(LineNumber(s), 1);
    EXPECT_EQ(BarRow(s), 2);

    s.Key(Key::PgDn);
    EXPECT_EQ(NameOn(s, 2), Numbered(shown));
    s.Key(Key::PgDn);
    EXPECT_EQ(NameOn(s, 2), Numbered(2 * shown - 1));
    s.Key(Key::PgUp);
    EXPECT_EQ(NameOn(s, 2), Numbered(shown - 1));

    s.Key(Key::End); // the last window: line 1000 on the last listing row
    EXPECT_EQ(NameOn(s, 2), Numbered(1000 - shown + 1));
    EXPECT_EQ(NameOn(s, z.rows - 1), Numbered(1000));
    EXPECT_EQ(BarRow(s), z.rows - 1);
    EXPECT_EQ(LineNumber(s), 1000);
    s.Key(Key::Down); // nothing below
    EXPECT_EQ(LineNumber(s), 1000);

    s.Key(Key::Home);
    for (int k = 1; k < shown; ++k) s.Key(Key::Down);
    EXPECT_EQ(BarRow(s), z.rows - 1);
    s.Key(Key::Down); // scrolls by one from the last row
    EXPECT_EQ(NameOn(s, 2), Numbered(2));
    EXPECT_EQ(LineNumber(s), shown + 1);
    // Columns past 80 stay as the terminal had them.
    if (z.cols > 80) {
        EXPECT_EQ(s.WideRow(2).substr(80), std::string(size_t(z.cols - 80), ' '));
    }
    s.Key(Key::Esc);
    EXPECT_TRUE(s.Ended());
}

INSTANTIATE_TEST_SUITE_P(Windows, EditorSizes,
                         ::testing::Values(Size{24, 80}, Size{25, 80}, Size{43, 132}),
                         [](const auto& info) {
                             return std::to_string(info.param.cols) + "x" +
                                    std::to_string(info.param.rows);
                         });

// A resize redraws the editor at once in the new size; the line under the
// cursor stays under it.
TEST(EditorResize, RedrawsInTheNewSizeAndKeepsItsPlace) {
    ScratchDir dir;
    Scenario s(Editor(1000), dir.Options());
    s.Key(Key::PgDn);
    for (int k = 0; k < 5; ++k) s.Key(Key::Down);
    ASSERT_EQ(LineNumber(s), 28);
    ASSERT_EQ(BarRow(s), 7);

    s.Resize(43, 132);
    ASSERT_EQ(s.Rows(), 43);
    EXPECT_EQ(NameOn(s, 2), Numbered(23));
    EXPECT_EQ(NameOn(s, 42), Numbered(23 + 40));
    EXPECT_EQ(LineNumber(s), 28);
    EXPECT_EQ(BarRow(s), 7);

    s.Key(Key::End);
    EXPECT_EQ(BarRow(s), 42);
    s.Resize(24, 80); // the cursor was on a row that is gone
    ASSERT_EQ(s.Rows(), 24);
    EXPECT_EQ(LineNumber(s), 1000);
    EXPECT_EQ(BarRow(s), 23);
    EXPECT_EQ(NameOn(s, 23), Numbered(1000));
    s.Key(Key::Up);
    EXPECT_EQ(LineNumber(s), 999);

    s.Resize(25, 80);
    EXPECT_EQ(LineNumber(s), 999);
    EXPECT_EQ(BarRow(s), 22); // the same window, one row longer
    EXPECT_EQ(NameOn(s, 23), Numbered(1000));
    EXPECT_EQ(s.Attr(24, 1), 0x71);
    s.Key(Key::Esc);
    EXPECT_TRUE(s.Ended());
}

// A form keeps its rows and its typed field through a resize, and goes on
// taking keys into that field.
TEST(FormResize, KeepsTheTypedFieldAndGoesOn) {
    ScratchDir dir;
    Scenario s(
        [] {
            Load({Entry("A.ZIP", "100", "01-05-91", "first")}, false);
            AddFileForm(5, 3, 17, 77);
            ScenarioReport(Flag(EntryPending) ? EntryBuffer.slot[0] : "none");
            return 0;
        },
        dir.Options());
    s.Type("new.z");
    std::vector<std::string> before;
    for (int r = 1; r <= 23; ++r) before.push_back(s.Row(r));
    const int cursorCol = s.CursorCol(), cursorRow = s.CursorRow();

    s.Resize(24, 80);
    for (int r = 1; r <= 22; ++r) EXPECT_EQ(s.Row(r), before[size_t(r - 1)]) << r;
    EXPECT_EQ(s.CursorRow(), cursorRow);
    EXPECT_EQ(s.CursorCol(), cursorCol);
    s.Resize(43, 132);
    for (int r = 1; r <= 22; ++r) EXPECT_EQ(s.Row(r), before[size_t(r - 1)]) << r;
    EXPECT_EQ(s.CursorCol(), cursorCol);

    s.Type("ip\t1234\t031291\tA new file\tga\t\t");
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(s.Reports().at(0).substr(0, 12), "NEW.ZIP     ");
}

} // namespace
