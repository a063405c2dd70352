#include "tools/sort_parse.h"

#include "fms/fms_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string WithDate(const std::string& date) {
    return BuildEntryLine({"A.ZIP", "1", date, "x", ""}, 44);
}

std::string Key(const std::string& line) {
    char key[6];
    DateKey(line, key);
    return std::string(key, 6);
}

// A month of 1-12 and a day of 1-31 make a date; the key orders year,
// month, day; anything else sorts after every date.
TEST(SortParseTest, DateKeys) {
    struct Case {
        const char* date;
        const char* key;
    } cases[] = {
        {"12-31-83", "831231"}, {"02-29-84", "840229"}, {"01-01-00", "000101"},
        {" 1- 2-90", "900102"}, {"13-01-90", "~~~~~~"}, {"01-00-90", "~~~~~~"},
        {"00-15-90", "~~~~~~"}, {"", "~~~~~~"},         {"ab-cd-ef", "~~~~~~"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Key(WithDate(c.date)), c.key) << c.date;
    EXPECT_LT(Key(WithDate("12-31-99")), Key(WithDate("")));
}

// The key as a number is the key text's digits, the key of no date after
// them, for date fields of every odd form, read as they stand.
TEST(SortParseTest, DateKeyNumbers) {
    const char* fields[] = {"12-31-83", " 1- 2-90", "1 -2 -9 ", "01-01-0x", "x1-01-90",
                            "12-3 -90", "  -  -  ", "13-01-90", "01-32-90", "01-31-  ",
                            "9-9-99  ", "0 1-1-90", "12/31/99", "00-00-00"};
    const std::string front = "A.ZIP        12345678  ";
    for (const char* field : fields)
        for (const std::string& line : {front + field + "  about\r\n", front + field}) {
            const std::string key = Key(line);
            const uint32_t number = key == "~~~~~~" ? 1000000 : std::stoul(key);
            EXPECT_EQ(DateKeyNumber(line), number) << field;
        }
    EXPECT_EQ(DateKeyNumber("A.ZIP  1"), 1000000u); // no date field at all
}

// The ALPHA text of a comment-type line is the text after its marker; the
// expanded-memory key is the base name before its "." (at most eight).
TEST(SortParseTest, AlphaKeys) {
    std::string comment = "*ZZZ notes";
    EXPECT_EQ(SortMarker(comment), '*');
    EXPECT_EQ(SortMarker("=SEC.ZIP"), '=');
    EXPECT_EQ(SortMarker("A.ZIP"), ' ');
    EXPECT_GT(CompareAlpha(comment, '*', "C.ZIP", ' '), 0);
    EXPECT_EQ(AlphaPrefix(comment, '*', 1), PackKey("ZZZ note"));
    EXPECT_EQ(BaseNameKey("README.TXT   ", ' '), PackKey("README  "));
    EXPECT_EQ(BaseNameKey("=SYSUTIL.ZIP", '='), PackKey("SYSUTIL "));
    EXPECT_EQ(BaseNameKey("LONGNAMEXY.Z", ' '), PackKey("LONGNAME"));
}

// Entry lines as written: leading blanks and the blanks after the line
// end go, a line without a line end gets one, a blank line gives nothing;
// appended to what is there. Extended lines are D + 33 characters, then
// "  ." and CR LF.
TEST(SortParseTest, WrittenForms) {
    const struct {
        const char* text;
        const char* written;
    } entries[] = {
        {"A.ZIP  12  01-01-90  x\r\n", "A.ZIP  12  01-01-90  x\r\n"},
        {"A.ZIP\r\n    ", "A.ZIP\r\n"},
        {"   *note\r\n", "*note\r\n"},
        {"Z.ZIP   ", "Z.ZIP\r\n"},
        {"Z.ZIP\r", "Z.ZIP\r\r\n"},
        {"     ", ""},
        {"", ""},
    };
    for (const auto& c : entries) {
        std::string out = "<";
        AppendSortedEntryLine(out, c.text);
        EXPECT_EQ(out, std::string("<") + c.written) << c.text;
        EXPECT_EQ(SortedEntryLineSize(c.text), out.size() - 1) << c.text;
    }
    std::string ext;
    AppendSortedExtendedLine(ext, "  more", 42);
    EXPECT_EQ(ext, "  more" + std::string(75 - 6, ' ') + "  .\r\n");
    ext.clear();
    AppendSortedExtendedLine(ext, std::string(80, 'x'), 42);
    EXPECT_EQ(ext, std::string(75, 'x') + "  .\r\n");
}

} // namespace
