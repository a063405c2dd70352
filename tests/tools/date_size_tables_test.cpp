// The date and size check's tables: which listing line a disk file finds,
// the values compared, and the size written in place.
#include <gtest/gtest.h>

#include "console/file_services.h"
#include "fms/fms_line.h"
#include "support/disk_files.h"
#include "support/scratch_dir.h"
#include "tools/date_size_tables.h"

namespace {

// The description width the records here are built with. An entry's text then runs to 80
// characters, which is where Line cuts it.
constexpr int D = 44;

std::string Line(const std::string& name, const std::string& size, const std::string& date) {
    std::string line = BuildEntryLine({name, "", date, "desc", "GA "}, D).substr(0, 80);
    // The size is put in after the build, with its blanks as the case gives them, so a test can
    // tell "1" from "       2" in the table.
    PutField(line, SizeCol, SizeWidth, size);
    return line;
}

TextLines Lines(const std::vector<std::string>& lines, const char* end = "\r\n") {
    TextLines t;
    for (const std::string& l : lines)
        t.data += l + end;
    // The split comes last because the spans are taken from the joined text, line ends included.
    SplitTextLines(t.data, 0, true, t.spans);
    return t;
}

TEST(DateSizeTables, TheNameALineIsFoundBy) {
    struct Case {
        std::string line, name;
    } cases[] = {
        {Line("A.ZIP", "     100", "05-01-91"), "A.ZIP"},
        {Line("*A.ZIP", "     100", "05-01-91"), "A.ZIP"},
        {Line("=SECRET.ZIP", "     100", "05-01-91"), "SECRET.ZIP"},
        {Line("\\ DIR02.FMS", "", ""), ""}, // a marked listing name never matches
        {Line("DIR02.FMS", "     100", ""), "DIR02.FMS"},
        {"  an extended line of text", ""}, // nothing is written into extended text
        {Line("BIG.ZIP", "12345678", "05-01-91"), "BIG.ZIP"}, // column 14 is the size's
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListingMatchName(c.line), c.name) << c.line;
}

TEST(DateSizeTables, ADiskNameFindsTheFirstLineOfExactlyThatName) {
    const TextLines lines =
        Lines({Line("DATA.ZIP", "1", ""), Line("A.ZIP", "       2", ""), Line("A.ZIP", "3", "")});
    ListingTable t;
    t.Build(lines);
    EXPECT_EQ(t.Find("A.ZIP"), 1);
    EXPECT_EQ(t.Find("DATA.ZIP"), 0);
    EXPECT_EQ(t.Find("ATA.ZIP"), -1);
    EXPECT_EQ(t.At(1).sizeText, "       2");
}

// Each line the table finds is the line the one line reader gives, past
// the marks it keeps of every eighth line, whatever ends the lines: CR
// LF, LF, a lone CR, none at the end, a Ctrl-Z after the last.
TEST(DateSizeTables, EveryLineFoundIsTheLineTheReaderGives) {
    const char* ends[] = {"\r\n", "\n", "\r"};
    for (const char* tail : {"", "\x1a", "\r\n"}) {
        TextLines t;
        for (int k = 0; k < 30; ++k) {
            if (k > 0) t.data += ends[k % 3];
            t.data +=
                k % 4 == 3 ? "  extended text" : Line("F" + std::to_string(k) + ".ZIP", "1", "");
        }
        t.data += tail;
        SplitTextLines(t.data, 0, true, t.spans);
        ListingTable table;
        table.Build(t);
        EXPECT_EQ(table.Count(), 30);
        for (int k = 0; k < 30; ++k) {
            if (k % 4 == 3) continue;
            const int32_t index = table.Find("F" + std::to_string(k) + ".ZIP");
            ASSERT_EQ(index, k) << k;
            EXPECT_EQ(table.Line(index), t.Line(static_cast<size_t>(k))) << k << " tail " << tail;
            EXPECT_EQ(table.At(index).offset, t.spans[static_cast<size_t>(k)].offset);
        }
    }
}

TEST(DateSizeTables, ComparedValues) {
    // The month's leading blank becomes a zero, " 5-01-91" to "05-01-91", so that a disk date
    // compares equal to a listing date.
    DiskValues v = DiskValuesOf(MakeDirRecord("A", "ZIP", 1234, " 5-01-91"));
    EXPECT_EQ(v.name, "A.ZIP");
    EXPECT_EQ(v.size, "1234");
    EXPECT_EQ(v.date, "05-01-91");
    EXPECT_EQ(ListingSizeValue("  {1234}"), "1234");
    EXPECT_EQ(ListingSizeValue("    1234"), "1234");
    EXPECT_EQ(ValuesLine("A.ZIP", "1234", "05-01-91"), "A.ZIP        1234    05-01-91  ");
    EXPECT_EQ(MarkedLine("A.ZIP", "1234", "99"), "A.ZIP        1234    <>99        ");
}

TEST(DateSizeTables, SortedByBaseNameKeepingTheDirectoryOrderOfEqualNames) {
    // A.ZIP is put in before A.TXT and must stay there: the extension takes no part in the order,
    // and the sort has to be stable.
    std::vector<DirRecord> r = {MakeDirRecord("B", "ZIP", 1, " 1-01-91"),
                                MakeDirRecord("A", "ZIP", 2, " 1-01-91"),
                                MakeDirRecord("A", "TXT", 3, " 1-01-91")};
    SortDirectoryTable(r);
    EXPECT_EQ(DirRecordName(r[0]), "A.ZIP");
    EXPECT_EQ(DirRecordName(r[1]), "A.TXT");
    EXPECT_EQ(DirRecordName(r[2]), "B.ZIP");
}

// Lines ended by LF alone and shorter than the record: the size lands in
// columns 14-21 of the right line and nothing else changes.
TEST(DateSizeTables, SizeWrittenInPlaceAtTheLinesRealOffset) {
    ScratchDir dir;
    // The comment is 17 characters and a LF, so A.ZIP's line starts at offset 18 and its size at
    // 31. An offset worked out from whole records would miss it. The last line has 12 characters
    // and ends before the size columns.
    TextLines t = Lines(
        {"* a short comment", Line("A.ZIP", "     100", "05-01-91").substr(0, 40), "SHORT.ZIP  1"},
        "\n");
    dir.Write("L.FMS", t.data);
    ListingTable table;
    table.Build(t);
    int h = OpenFile("L.FMS");
    ASSERT_GT(h, 0);
    EXPECT_EQ(SizeWriteProblem(table.At(1), "123456789"), " Size Too Long");
    EXPECT_EQ(SizeWriteProblem(table.At(2), "5"), " Line Too Short");
    ASSERT_EQ(SizeWriteProblem(table.At(1), "98765"), "");
    EXPECT_EQ(WriteSizeInPlace(h, table.At(1), "98765"), 0);
    CloseFile(h);
    std::string want = t.data;
    // Column 14 is 13 characters into the line. Eight characters replace eight, the size set to
    // the right, so the lines after it do not move.
    want.replace(static_cast<size_t>(table.At(1).offset) + 13, 8, "   98765");
    EXPECT_EQ(dir.Read("L.FMS"), want);
}

} // namespace
