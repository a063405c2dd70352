/*
 * Checks FormatLine by comparing whole lines, so that one character in a wrong column fails the
 * test. At builds both the input and the expected line, and Format runs the call and hands back
 * its output. The columns follow from D: the description takes 34 to D + 33 and the code D + 34 to
 * D + 36, so with D = 44 the code fills 78 to 80.
 */
#include "tools/format_line.h"

#include "fms/fms_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A visible line built from pieces placed at their columns (from 1).
std::string At(std::initializer_list<std::pair<int, std::string>> pieces, int width) {
    std::string line(width, ' ');
    // A later piece overwrites an earlier one where they overlap, and a piece that runs past the
    // end makes the line longer than width.
    for (auto& [col, text] : pieces)
        line.replace(col - 1, text.size(), text);
    return line;
}

std::string Format(const std::string& line, int d, bool full = true) {
    std::string out;
    FormatLine(line, d, full, out);
    return out;
}

// The full check, field by field, at both ends of the description lengths.
TEST(FormatLineTest, FullCheckByLineKind) {
    for (int d : {44, 42}) {
        const int w = d + 36, code = d + 34;
        struct Case {
            const char* what;
            std::string in, out;
        } cases[] = {
            {"name closed up and upper-cased, size right-justified, code kept",
             At({{1, "my file.zip"}, {14, "1 234"}, {24, "01-02-93"}, {34, "text"}, {code, "ABC"}},
                w),
             At({{1, "MYFILE.ZIP"}, {18, "1234"}, {24, "01-02-93"}, {34, "text"}, {code, "ABC"}},
                w)},
            {"empty date and code", At({{1, "A.ZIP"}, {14, "12"}}, w),
             At({{1, "A.ZIP"}, {20, "12"}, {24, "?\?-?\?-?\?"}, {w, "."}}, w)},
            {"non-digits of the date, gaps cleared",
             At({{1, "A.ZIP"}, {23, "x1a/02/9x"}, {32, "yy"}}, w),
             At({{1, "A.ZIP"}, {24, "1?-02-9?"}, {w, "."}}, w)},
            {"no valid file name", At({{1, "BAD[NAME]"}, {24, "01-02-93"}, {code, "X"}}, w),
             At({{1, "BAD[NAME]"}, {13, "?"}, {24, "01-02-93"}, {code, "X"}}, w)},
            {"the mark of an earlier check is not taken into the name",
             At({{1, "BAD[NAME]"}, {13, "?"}, {24, "01-02-93"}, {code, "X"}}, w),
             At({{1, "BAD[NAME]"}, {13, "?"}, {24, "01-02-93"}, {code, "X"}}, w)},
            {"security prefix accepted",
             At({{1, "=sec.zip"}, {24, "01-02-93"}, {34, "20 text"}}, w),
             At({{1, "=SEC.ZIP"}, {24, "01-02-93"}, {34, "20 text"}, {w, "."}}, w)},
            {"a tagged seven-digit size keeps its digits",
             At({{1, "A.ZIP"}, {14, "{1234567}"}, {24, "01-02-93"}}, w),
             At({{1, "A.ZIP"}, {14, "{1234567}"}, {24, "01-02-93"}, {w, "."}}, w)},
            {"code with a blank first column kept",
             At({{1, "A.ZIP"}, {24, "01-02-93"}, {code, " AB"}}, w),
             At({{1, "A.ZIP"}, {24, "01-02-93"}, {code, " AB"}}, w)},
            {"header keeps its text, full stop at D + 36",
             At({{1, "\\ Header text"}, {code, "XYZ"}}, w),
             At({{1, "\\ Header text"}, {w, "."}}, w)},
            {"comment keeps text and code area", At({{1, "* a comment"}, {code, "QQ"}}, w),
             At({{1, "* a comment"}, {code, "QQ"}}, w)},
            {"extended text moved to column 3",
             At({{1, "      more text  here"}, {code, "ABC"}}, w),
             At({{3, "more text  here"}, {w, "."}}, w)},
            {"blank line is an extended line", "", At({{w, "."}}, w)},
        };
        for (const Case& c : cases)
            EXPECT_EQ(Format(c.in, d), c.out + "\r\n") << c.what << " D=" << d;
    }
}

// The description is cut to D characters; an extended text as wide as it
// can be still leaves the full stop in column D + 36.
TEST(FormatLineTest, FullWidthLines) {
    const int d = 44, w = d + 36;
    std::string longDesc(60, 'd');
    // Sixty characters from column 34 reach column 93, past the 90 asked for. ABC goes in last and
    // covers 78 to 80, so 44 of them stay in front of it.
    std::string in = At({{1, "A.ZIP"}, {24, "01-02-93"}, {34, longDesc}, {d + 34, "ABC"}}, w + 10);
    EXPECT_EQ(Format(in, d),
              At({{1, "A.ZIP"}, {24, "01-02-93"}, {34, std::string(d, 'd')}, {d + 34, "ABC"}}, w) +
                  "\r\n");
    // The 76 characters move from column 2 to column 3 and end in 78, which leaves 79 blank before
    // the full stop in 80.
    std::string ext = " " + std::string(d + 32, 'e');
    EXPECT_EQ(Format(ext, d), At({{3, std::string(d + 32, 'e')}, {w, "."}}, w) + "\r\n");
}

// The length check only pads or cuts every line to D + 36 and ends it.
TEST(FormatLineTest, LengthCheckOnly) {
    for (int d : {42, 44, 46})
        for (std::string in :
             {std::string("my file.zip   x"), std::string(120, 'x'), std::string()}) {
            std::string out = Format(in, d, false);
            // Adding a full width of blanks before the cut makes the length right for empty input
            // too; lower case and inner gaps stay.
            EXPECT_EQ(out, (in + std::string(d + 36, ' ')).substr(0, d + 36) + "\r\n");
        }
}

} // namespace
