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
