// Reading a file's lines as they stand: every kind of line end, and the
// offsets at which the lines start.
#include <gtest/gtest.h>

#include "console/file_services.h"
#include "fms/text_lines.h"
#include "support/scratch_dir.h"

namespace {

// Writes each span as offset, colon, text and a bar, so one string comparison checks the number of
// lines, their starts and their text: "AB\r\nCD" gives "0:AB|4:CD|".
std::string Joined(const TextLines& t) {
    std::string out;
    for (size_t k = 0; k < t.spans.size(); ++k)
        out += std::to_string(t.spans[k].offset) + ":" + std::string(t.Line(k)) + "|";
    return out;
}

TextLines Split(std::string_view data) {
    TextLines t;
    t.data = std::string(data);
    // The true marks the data as complete, so a last line with no line end still gets its span.
    SplitTextLines(t.data, 0, true, t.spans);
    return t;
}

TEST(TextLines, EveryLineEndAndTheOffsetsOfTheLines) {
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
    // With false, more data may follow, so the CR could be half of a CR LF. Ending the line here
    // would turn the LF that comes next into an empty line, giving three spans instead of two.
    size_t resume = SplitTextLines(data, 0, false, spans);
    EXPECT_TRUE(spans.empty());
    data += "\nCD";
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
    // The handle was just read to its end and is not rewound here, so the call has to start from
    // the top by itself.
    ASSERT_TRUE(ReadTextLines(h, some, 200));
    EXPECT_GT(some.spans.size(), 200u);
    CloseFile(h);
}

// A file over 1 MiB of whole 82-byte records, then lines far shorter: every
// reader counts the lines of every piece from the piece's own bytes.
TEST(TextLines, LinesPastTheFirstMiBAreCountedWhereTheyStand) {
    ScratchDir dir;
    std::string bytes;
    for (int k = 1; k <= 13000; ++k) {
        std::string line = "F" + std::to_string(k) + ".ZIP";
        line.resize(80, ' ');
        bytes += line + "\r\n";
    }
    // These lines take 12 bytes each, 240000 in all. Counting them at 82 bytes a record would find
    // about 2926 lines instead of 20000.
    for (int k = 13001; k <= 33000; ++k)
        bytes += "F" + std::to_string(k) + ".ZIP\r\n";
    ASSERT_GT(13000 * 82, 1 << 20);
    dir.Write("BIG.FMS", bytes);
    EXPECT_EQ(CountLines("BIG.FMS", 4096), 33000);
    int h = OpenFile("BIG.FMS");
    ASSERT_GT(h, 0);
    TextLines all;
    ASSERT_TRUE(ReadTextLines(h, all, -1));
    ASSERT_EQ(all.spans.size(), 33000u);
    EXPECT_EQ(all.Line(13000), "F13001.ZIP");
    // Indexes start at 0, so 13000 is the first short line, right after 1066000 bytes of records.
    EXPECT_EQ(all.spans[13000].offset, 13000 * 82);
    EXPECT_EQ(all.Line(32999), "F33000.ZIP");
    SeekFile(h, 0);
    int lines = 0;
    std::string line;
    // The error is tested before counting, so the read that fails at the end adds no line.
    for (ReadLine(h, 80, line); !ErrorOccurred(); ReadLine(h, 80, line))
        ++lines;
    EXPECT_EQ(LastError(), 62);
    EXPECT_EQ(lines, 33000);
    CloseFile(h);
}

} // namespace
