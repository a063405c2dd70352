// Reading a file's lines as they stand: every kind of line end, and the
// offsets at which the lines start.
#include <gtest/gtest.h>

#include "console/file_services.h"
#include "fms/text_lines.h"
#include "support/scratch_dir.h"

namespace {

// Puts number, offsets and text of the lines into one string: "AB\r\n\r\nCD" gives
// "0:AB|4:|6:CD|", the empty line included.
std::string Joined(const TextLines& t) {
    std::string out;
    for (size_t k = 0; k < t.spans.size(); ++k)
        out += std::to_string(t.spans[k].offset) + ":" + std::string(t.Line(k)) + "|";
    return out;
}

TextLines Split(std::string_view data) {
    TextLines t;
    t.data = std::string(data);
    // The true marks the data as complete, so a last line without a line end still gets its span.
    SplitTextLines(t.data, 0, true, t.spans);
    return t;
}

TEST(TextLines, EveryLineEndAndTheOffsetsOfTheLines) {
    // The last case is split into two literals because B is a hex digit and would be read as part
    // of the \x1a escape.
    struct Case {
        const char* data;
        const char* lines;
    } cases[] = {
        {"", ""},
        {"AB", "0:AB|"},
        {"AB\r\nCD\r\n", "0:AB|4:CD|"},
        {"AB\nCD\nEF", "0:AB|3:CD|6:EF|"},
        {"AB\rCD\r", "0:AB|3:CD|"},
        {"AB\r\n\r\nCD", "0:AB|4:|6:CD|"},
        {"AB\r\n\x1a", "0:AB|"},
        {"AB\x1a", "0:AB|"},
        {"A\x1a"
         "B\n",
         "0:A\x1a"
         "B|"}, // a Ctrl-Z inside the data stays
    };
    for (const Case& c : cases)
        EXPECT_EQ(Joined(Split(c.data)), c.lines) << c.data;
}

TEST(TextLines, ACrAtTheEndOfAPieceWaitsForItsLineFeed) {
    std::vector<TextLineSpan> spans;
    std::string data = "AB\r";
    // More data may follow, so the CR could be half of a CR LF; no line is given out yet.
    size_t resume = SplitTextLines(data, 0, false, spans);
    EXPECT_TRUE(spans.empty());
    data += "\nCD";
    // The whole grown string is passed with the resume point, so offsets still count from its
    // start: CD is at 4.
    SplitTextLines(data, resume, true, spans);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[1].offset, 4);
}

TEST(TextLines, ReadsAFileAndStopsPastTheLimit) {
    ScratchDir dir;
    std::string bytes;
    for (int i = 0; i < 300; ++i)
        bytes += "line " + std::to_string(i) + "\n";
    dir.Write("T.TXT", bytes);
    int h = OpenFile("T.TXT");
    ASSERT_GT(h, 0);
    TextLines all;
    ASSERT_TRUE(ReadTextLines(h, all, -1));
    EXPECT_EQ(all.spans.size(), 300u);
    EXPECT_EQ(all.Line(299), "line 299");
    TextLines some;
    // The same handle again, after a read to the end: the second read must start from the
    // beginning.
    ASSERT_TRUE(ReadTextLines(h, some, 200));
    EXPECT_GT(some.spans.size(), 200u);
    CloseFile(h);
}

} // namespace
