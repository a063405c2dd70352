/*
 * Checks the fixed-column text lines of a file listing: how they are built, how they are
 * classified, and how their fields are read back. Entry builds a sample entry for one description
 * length D, and the tests compare exact columns as well as the values the readers return. Tagging
 * and untagging edit such a line in place and must leave its size and date readable.
 */
#include "fms/fms_line.h"

#include <gtest/gtest.h>

namespace {

std::string Entry(int d, const std::string& size, const std::string& date = "01-02-93") {
    return BuildEntryLine({"FILE.ZIP", size, date, "A description", "ABC"}, d);
}

TEST(FmsLine, WidthsAndLineEndPlacement) {
    for (int d = MinDescLength; d <= MaxDescLength; ++d) {
        std::string line = Entry(d, "1234");
        ASSERT_EQ(line.size(), 84u);
        // CR LF sits at VisibleWidth and closes the record; blanks fill the rest of the 84
        // characters. For D = 42 the pair is at columns 78 and 79.
        EXPECT_EQ(line.substr(VisibleWidth(d), 2), "\r\n") << d;
        EXPECT_EQ(line.find_first_not_of(' ', RecordWidth(d)), std::string::npos) << d;
        EXPECT_EQ(EntryCategory(line, d), "ABC");
        EXPECT_EQ(EntryDescription(line, d), "A description");
    }
    // D = 46 fills the in-memory text exactly; D = 42 leaves four blanks.
    EXPECT_EQ(Entry(46, "1").substr(82), "\r\n");
    EXPECT_EQ(Entry(42, "1").substr(80), "    ");
}

TEST(FmsLine, EntryColumns) {
    std::string line = Entry(44, "1234");
    // The size is right-justified in columns 13 to 20, the date fills 23 to 30 and the description
    // starts at 33.
    EXPECT_EQ(line.substr(0, 33), "FILE.ZIP         1234  01-02-93  ");
    EXPECT_EQ(EntryName(line), "FILE.ZIP");
    EXPECT_EQ(ReadSize(line), 1234);
    std::string ext = BuildExtendedLine("more text", 44);
    EXPECT_EQ(ext.substr(0, 11), "  more text");
    // An extended line carries a period in its last visible column, directly before CR LF.
    EXPECT_EQ(ext.substr(CodeCol(44) - 1, 5), "  .\r\n");
    EXPECT_EQ(ExtendedText(ext, 44), "more text");
}

TEST(FmsLine, Kinds) {
    struct Case {
        const char* text;
        FmsLineKind kind;
    } cases[] = {
        {"  ext", FmsLineKind::Extended},    {"\\ header", FmsLineKind::Header},
        {"* comment", FmsLineKind::Comment}, {"FILE.ZIP", FmsLineKind::Entry},
        {"=FILE.ZIP", FmsLineKind::Entry},   {"", FmsLineKind::Extended},
    };
    for (auto& c : cases)
        EXPECT_EQ(LineKind(c.text), c.kind) << c.text;
    // A blank first character is never an entry, whatever the size columns hold.
    std::string line = Entry(44, "1234");
    line[0] = ' ';
    EXPECT_EQ(LineKind(line), FmsLineKind::Extended);
}

// The braces need two columns besides the digits. Up to six digits fit the eight-column size
// field, so 1234 moves one column left; eight digits use both gap columns, and the date at column
// 23 stays untouched.
TEST(FmsLine, TagAndUntag) {
    struct Case {
        const char* size;
        const char* taggedField;
        const char* gap;
    } cases[] = {
        {"1234", "  {1234}", "  "},
        {"123456", "{123456}", "  "},
        {"1234567", "{1234567", "} "}, // runs on into the gap
        {"12345678", "{1234567", "8}"},
    };
    for (auto& c : cases) {
        std::string line = Entry(44, c.size);
        std::string original = line;
        TagLine(line);
        EXPECT_TRUE(IsTagged(line)) << c.size;
        EXPECT_EQ(line.substr(13, 8), c.taggedField);
        EXPECT_EQ(line.substr(21, 2), c.gap);
        EXPECT_EQ(ReadSize(line), std::stoll(c.size));
        EXPECT_EQ(EntryDateField(line), "01-02-93");
        TagLine(line); // tagging twice changes nothing
        EXPECT_EQ(ReadSize(line), std::stoll(c.size));
        UntagLine(line);
        EXPECT_FALSE(IsTagged(line));
        EXPECT_EQ(line, original) << c.size;
    }
}

TEST(FmsLine, DatesAndOrdering) {
    FmsDate blank = ParseDate("        ");
    EXPECT_EQ(blank.month + blank.day + blank.year, 0);
    EXPECT_TRUE(DateIsLater("01-01-00", "        "));
    EXPECT_TRUE(DateIsLater("12-31-99", "01-01-00")); // no century: 00 sorts first
    // The year is compared first, then the month, then the day.
    EXPECT_TRUE(DateIsLater("02-01-93", "01-31-93"));
    EXPECT_TRUE(DateIsLater("01-02-93", "01-01-93"));
    EXPECT_FALSE(DateIsLater("01-02-93", "01-02-93"));
    EXPECT_TRUE(DateIsLater("01-02-92", "12-31-91"));
    // Each part is read separately: a blank beside a digit is skipped, but the question mark makes
    // the whole day 0.
    FmsDate partial = ParseDate(" 1-?5-9 ");
    EXPECT_EQ(partial.month, 1);
    EXPECT_EQ(partial.day, 0);
    EXPECT_EQ(partial.year, 9);
    EXPECT_EQ(DateFromDigits("123193"), "12-31-93");
}

TEST(FmsLine, LastListingDate) {
    std::string dated = Entry(44, "1", "05-06-94");
    std::string undated = Entry(44, "1", "");
    // With false, an undated line gives way to the dated one, in either order. With true, the
    // blank date of the first line is returned.
    EXPECT_EQ(LastListingDate(dated, undated, false), "05-06-94");
    EXPECT_EQ(LastListingDate(undated, dated, false), "05-06-94");
    EXPECT_EQ(LastListingDate(undated, dated, true), "        ");
}

TEST(FmsLine, SecurityAndMarkedNames) {
    std::string secure = BuildEntryLine({"=SECRET.ZIP", "10", "", "25 level file", ""}, 44);
    EXPECT_TRUE(HasSecurityPrefix(secure));
    // The level is the number that opens the description.
    EXPECT_EQ(SecurityLevel(secure, 44), 25);
    EXPECT_EQ(SecurityLevel(Entry(44, "1"), 44), -1);
    EXPECT_TRUE(NameFieldMarked(secure));
    EXPECT_TRUE(NameFieldMarked("DIR/NAME"));
    EXPECT_FALSE(NameFieldMarked(Entry(44, "1")));
}

} // namespace
