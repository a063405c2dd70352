// The category file: records from its lines, the valid codes, the reader.
#include <gtest/gtest.h>

#include <cerrno>

#include "console/app_state.h"
#include "console/screen.h"
#include "platform/dos_fs.h"
#include "platform/fault_seam.h"
#include "support/scratch_dir.h"
#include "tools/category_codes.h"
#include "tools/category_file.h"

namespace {

// A record is a blank, the name in 8 columns, the code field in 12 and then the description, which
// so starts at index 21.
TEST(CategoryFile, RecordsKeepNameCodeFieldAndDescriptionInTheirColumns) {
    struct Case {
        const char* line;
        const char* record;
    };
    // An unquoted comma ends the name and the code field, but the third field keeps its commas.
    // Quotes protect the commas inside them, and what follows the closing quote is dropped. A name
    // is cut at 8 characters. A line of blanks gives an empty record, while empty fields still
    // give the 21 blank columns.
    const Case cases[] = {
        {"UTILS,\"ABC,DEF\",Utilities", " UTILS   ABC,DEF     Utilities"},
        {"  GEN,  GEN,General, old and new", " GEN     GEN         General, old and new"},
        {"\"A,B\" junk,\"X\",\"Quoted, desc\" tail", " A,B     X           Quoted, desc"},
        {"LONGNAME99,ABC,DEF,GHIJKLMNOP,Desc", " LONGNAMEABC         DEF,GHIJKLMNOP,Desc"},
        {"\"\",\"\",", "                     "},
        {"ONLY", " ONLY                "},
        {"   ", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CategoryRecord(c.line), c.record) << c.line;

    const std::string utils = CategoryRecord("UTILS,\"ABC,DEF,GHI\",  Utilities  ");
    EXPECT_EQ(utils.substr(1, 8), "UTILS   ");
    EXPECT_EQ(RecordCodeField(utils), "ABC,DEF,GHI");
    EXPECT_EQ(RecordDescription(utils), "Utilities");
}

TEST(CategoryFile, ValidCodesComeFromEveryCodeFieldAndTheTwoFixedOnes) {
    const ValidCodes valid(
        {CategoryRecord("UTILS,\"ABC,DEF\",Utilities"), CategoryRecord("GAMES,GAM,Games")});
    // The fixed codes come first, then those of the records in order, with a comma after each.
    EXPECT_EQ(valid.Text(), "***,  .,ABC,DEF,GAM,");
    // A question mark matches a character of a code: A?C is known because ABC is.
    for (const char* code : {"ABC", "DEF", "GAM", "***", "  .", "A?C", "???"})
        EXPECT_TRUE(valid.Knows(code)) << code;
    // Case counts, and a pattern such as X?Z still needs a code that fits it.
    for (const char* code : {"XYZ", "   ", "abc", "GA ", "X?Z"})
        EXPECT_FALSE(valid.Knows(code)) << code;

    // Three blanks in a row in a code field make the blank code valid.
    EXPECT_TRUE(ValidCodes({CategoryRecord("EMPTY,\"A   B\",x")}).Knows("   "));
    // Without records only the fixed codes are known.
    const ValidCodes none({});
    EXPECT_TRUE(none.Knows("***"));
    EXPECT_TRUE(none.Knows("  ."));
    EXPECT_FALSE(none.Knows("GEN"));
}

TEST(CategoryFile, ReaderTakesAtMostAHundredRecordsAndSkipsBlankLines) {
    ScratchDir dir;
    std::string text = "\r\n";
    // Five records over the limit, each followed by a blank line: if blank lines counted, N99
    // would not be the last one kept.
    for (int i = 0; i < 105; ++i)
        text += "N" + std::to_string(i) + ",C" + std::to_string(i) + ",D\r\n\r\n";
    dir.Write("CATS.DAT", text + "\x1a");
    ManagerConfig.CategoryFile = "CATS.DAT";
    std::vector<std::string> records;
    EXPECT_EQ(ReadCategories(records), 100);
    ASSERT_EQ(records.size(), 100u);
    EXPECT_EQ(records.front(), CategoryRecord("N0,C0,D"));
    EXPECT_EQ(records.back(), CategoryRecord("N99,C99,D"));
    EXPECT_NE(RowText(15).find("Only the first 100 categories are read"), std::string::npos);

    // The overlong line must stay one record; if it were split, B would not be the second of two.
    dir.Write("CATS.DAT", "A," + std::string(5000, 'x') + ",long\r\nB,BBB,Second\r\n");
    EXPECT_EQ(ReadCategories(records), 2);
    EXPECT_EQ(records[1], CategoryRecord("B,BBB,Second"));

    // Lines ended by CR LF, a LF alone or a CR alone alike.
    dir.Write("CATS.DAT", "A,AAA,First\r\nB,BBB,Second\nC,CCC,Third\r\nD,DDD,Fourth\rE,EEE,Fifth");
    EXPECT_EQ(ReadCategories(records), 5);
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[2], CategoryRecord("C,CCC,Third"));
    EXPECT_EQ(records[4], CategoryRecord("E,EEE,Fifth"));
}

TEST(CategoryFile, AMissingFileIsToldWithItsPathAndReadsAsEmpty) {
    ScratchDir dir;
    ManagerConfig.CategoryFile = "NOPE\\DIR.CAT";
    // The old entry shows that a failed read also empties the list.
    std::vector<std::string> records{"old"};
    EXPECT_EQ(ReadCategories(records), 0);
    EXPECT_TRUE(records.empty());
    // The string counts from 0 and CellAt from 1, so index 20 and column 21 are the same cell; the
    // message is 43 characters long.
    EXPECT_EQ(RowText(15).substr(20, 43), "** Check Paths - Cannot open **NOPE\\DIR.CAT");
    EXPECT_EQ(CellAt(15, 21).attr, Attr.Bold);
}

} // namespace

// A read that fails is the file's failure, never its end: the records
// before it are not taken for the whole file.
TEST(CategoryFile, AFailedReadIsAFailureNotTheEnd) {
    ScratchDir dir;
    dir.Write("CATS.DAT", "A,AAA,First\r\nB,BBB,Second\r\n");
    ManagerConfig.CategoryFile = "CATS.DAT";
    std::vector<std::string> records;
    CategoryRead read;
    FaultArm(FaultOp::Read, 1, EIO);
    LoadCategoryRecords(records, read);
    FaultDisarm();
    EXPECT_EQ(read.error, DosErrDeviceIo);
    EXPECT_TRUE(records.empty());

    // The same `read` is used again, so a successful load has to set its error back to 0.
    LoadCategoryRecords(records, read);
    EXPECT_EQ(read.error, 0);
    EXPECT_EQ(records.size(), 2u);
}
