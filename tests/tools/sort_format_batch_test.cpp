// The batch fronts of the sort and the format check: no screen, no keys,
// the same bytes as the menu items for the same answers, and the status
// and findings the batch command reports.
#include "sort_format_fixture.h"

#include "platform/dos_fs.h"
#include "platform/fault_seam.h"
#include "platform/terminal.h"
#include "tools/format_check.h"
#include "tools/sort_listing.h"

#include <algorithm>

namespace tools_test {
namespace {

class SortFormatBatchTest : public ListingTest {
  protected:
    void SetUp() override {
        ListingTest::SetUp();
        for (int i = 0; i < 80 * 25; ++i)
            ConsoleGrid()[i] = TermCell{static_cast<uint8_t>('a' + i % 26), 0x1e};
        ConsoleKeys().clear();
        ConsoleKeys().push_back("Y"); // a key that a question would take
        grid_.assign(ConsoleGrid(), ConsoleGrid() + 80 * 25);
    }
    void TearDown() override {
        ConsoleKeys().clear();
        ListingTest::TearDown();
    }
    // Nothing drawn, no key taken.
    void ExpectUntouchedConsole() {
        EXPECT_TRUE(std::equal(grid_.begin(), grid_.end(), ConsoleGrid()));
        ASSERT_EQ(ConsoleKeys().size(), 1u);
        EXPECT_EQ(ConsoleKeys().front(), "Y");
    }
    // Sets up expanded memory as start-up does, without loading.
    void UseExpanded() {
        ManagerConfig.UseEms = true;
        ASSERT_GT(EmsSetup(), 0);
        SetFlag(EmsStoreInUse, true);
    }
    std::vector<TermCell> grid_;
};

// Runs a menu command on the listing, answering with `keys`, and returns
// the result file it wrote.
std::string MenuResult(const std::string& dir, void (*command)(), const std::vector<int>& keys,
                       const char* result) {
    Scenario s(
        [command] {
            command();
            return 0;
        },
        In(dir));
    for (int key : keys)
        s.Key(key);
    EXPECT_TRUE(s.Ended()) << s.Screen();
    return ReadAll(result);
}

std::string Listing() {
    const int d = 44;
    return Join({TextRecord("\\ Header", d), ExtRecord("above C", d), EntryRecord("C.ZIP", "03-01-91", d),
                 EntryRecord("a.zip", "01-01-92", d, ""), ExtRecord("stray at the end", d)});
}

void LoadMenu(const std::string& name) {
    CurFile = name;
    LoadListing();
}

// The sort: the same SORTED.FMS as the menu in both memory forms, with the
// configured order or the one asked for; the left-out line is a finding,
// the status Ok, the listing unloaded.
TEST_F(SortFormatBatchTest, SortWritesWhatTheMenuWrites) {
    struct Case {
        int insertMode;
        const char* by;
        int menuMode;
    } cases[] = {{1, "", 1}, {2, "", 2}, {1, "name", 2}, {2, "date", 1}};
    for (bool expanded : {false, true}) {
        for (const Case& c : cases) {
            WriteAll("LIST.FMS", Listing());
            if (expanded) UseExpanded();
            ManagerConfig.InsertMode = c.menuMode;
            LoadMenu("LIST.FMS");
            const std::string menu = MenuResult(dir_, SortListing, {'y', Key::Enter}, "SORTED.FMS");
            std::remove("SORTED.FMS");
            grid_.assign(ConsoleGrid(), ConsoleGrid() + 80 * 25);

            ManagerConfig.InsertMode = c.insertMode;
            CurFile = "LIST.FMS";
            ToolRequest request;
            request.sortBy = c.by;
            ToolOutcome out;
            EXPECT_TRUE(BatchSort(request, out));
            EXPECT_EQ(out.status, ToolStatus::Ok);
            EXPECT_EQ(ReadAll("SORTED.FMS"), menu) << expanded << " " << c.by;
            EXPECT_EQ(out.written, std::vector<std::string>{"SORTED.FMS"});
            EXPECT_EQ(out.findings, std::vector<std::string>{
                                        "1 extended line left out: above no entry, or more "
                                        "than five above one."});
            EXPECT_FALSE(Flag(FmsLoaded));
            ExpectUntouchedConsole();
            TearDown();
            SetUp();
        }
    }
}

// Failures: an order it does not know, a listing that cannot be loaded,
// a full disk; each fails with its text, the previous SORTED.FMS whole and
// no work file left.
TEST_F(SortFormatBatchTest, SortFailures) {
    WriteAll("SORTED.FMS", "previous");
    ToolOutcome out;
    ToolRequest request;
    request.sortBy = "size";
    CurFile = "LIST.FMS";
    EXPECT_FALSE(BatchSort(request, out));
    EXPECT_EQ(out.status, ToolStatus::Failed);

    request.sortBy = "";
    CurFile = "MISSING.FMS";
    EXPECT_FALSE(BatchSort(request, out));
    EXPECT_EQ(out.status, ToolStatus::Failed);
    EXPECT_FALSE(out.errorText.empty());

    for (bool expanded : {false, true}) {
        WriteAll("SORTED.FMS", "previous");
        WriteAll("LIST.FMS", listing_test::TestListing(3000, 44));
        if (expanded) UseExpanded(); // its set-up draws; the sort must not
        grid_.assign(ConsoleGrid(), ConsoleGrid() + 80 * 25);
        CurFile = "LIST.FMS";
        FaultWriteBudget(1000, DosErrDiskFull);
        EXPECT_FALSE(BatchSort(request, out));
        FaultWriteBudget(-1, 0);
        EXPECT_EQ(out.status, ToolStatus::Failed);
        EXPECT_EQ(out.error, DosErrDiskFull);
        EXPECT_EQ(out.errorText, "Error 61 occurred - Disk is full.  SORTED.FMS Not Written");
        EXPECT_EQ(ReadAll("SORTED.FMS"), "previous");
        EXPECT_FALSE(Exists("SORTED.$$$") || Exists("SrtWork1.$$$") || Exists("ExtWork2.$$$"));
        ExpectUntouchedConsole();
        TearDown();
        SetUp();
    }
}

// A line that ended in LF or CR alone, or with no line end at the end of
// the file, is rewritten with CR LF: it counts as changed.
TEST_F(SortFormatBatchTest, FormatCountsRewrittenLineEnds) {
    std::string good = EntryRecord("GOOD.ZIP", "03-04-95", 44);
    const std::string bare = good.substr(0, good.find("\r\n"));
    const struct {
        std::string file;
        const char* finding; // nullptr: nothing changed
    } cases[] = {
        {good + good, nullptr},
        {bare + "\n" + good, "1 line changed"},
        {good + bare + "\r" + good, "1 line changed"},
        {good + bare, "1 line changed"},
        {bare + "\n" + bare + "\n" + bare, "3 lines changed"},
    };
    for (const auto& c : cases) {
        WriteAll("LIST.FMS", c.file);
        CurFile = "LIST.FMS";
        ToolRequest request;
        ToolOutcome out;
        EXPECT_TRUE(BatchFormat(request, out));
        if (c.finding) {
            EXPECT_EQ(out.status, ToolStatus::Findings) << c.finding;
            EXPECT_EQ(out.findings, std::vector<std::string>{c.finding});
        } else {
            EXPECT_EQ(out.status, ToolStatus::Ok);
        }
        std::remove("NewForm.Fms");
    }
}

// The format check: the same NewForm.Fms as the menu for each answer;
// Findings with the count of changed lines, Ok when every line already
// stood as the check writes it.
TEST_F(SortFormatBatchTest, FormatWritesWhatTheMenuWrites) {
    const std::string file = "\\ A header\r\n" + std::string("my file.zip   1 234  01-02-93  short\r\n") +
                             EntryRecord("GOOD.ZIP", "03-04-95", 44);
    for (bool lengthOnly : {false, true}) {
        WriteAll("LIST.FMS", file);
        CurFile = "LIST.FMS";
        const std::string menu =
            MenuResult(dir_, FormatCheck, {lengthOnly ? 'n' : 'y', Key::Enter}, "NewForm.Fms");
        std::remove("NewForm.Fms");
        grid_.assign(ConsoleGrid(), ConsoleGrid() + 80 * 25);

        ToolRequest request;
        request.lengthOnly = lengthOnly;
        ToolOutcome out;
        EXPECT_TRUE(BatchFormat(request, out));
        const std::string result = ReadAll("NewForm.Fms");
        EXPECT_EQ(result, menu);
        EXPECT_EQ(out.status, ToolStatus::Findings);
        EXPECT_EQ(out.findings, std::vector<std::string>{"2 lines changed"}) << lengthOnly;
        EXPECT_EQ(out.written, std::vector<std::string>{"NewForm.Fms"});
        EXPECT_EQ(out.lines, 3);
        ExpectUntouchedConsole();

        // The result checked again changes nothing.
        WriteAll("LIST.FMS", result);
        EXPECT_TRUE(BatchFormat(request, out));
        EXPECT_EQ(out.status, ToolStatus::Ok);
        EXPECT_TRUE(out.findings.empty());
        EXPECT_EQ(ReadAll("NewForm.Fms"), result);
    }
}

// A listing that cannot be opened or a full disk: Failed, nothing written.
TEST_F(SortFormatBatchTest, FormatFailures) {
    WriteAll("NewForm.Fms", "previous");
    ToolRequest request;
    ToolOutcome out;
    CurFile = "MISSING.FMS";
    EXPECT_FALSE(BatchFormat(request, out));
    EXPECT_EQ(out.status, ToolStatus::Failed);
    EXPECT_EQ(out.errorText, "MISSING.FMS Can Not be Opened");

    WriteAll("LIST.FMS", listing_test::TestListing(4000, 44));
    CurFile = "LIST.FMS";
    FaultWriteBudget(1000, DosErrDiskFull);
    EXPECT_FALSE(BatchFormat(request, out));
    FaultWriteBudget(-1, 0);
    EXPECT_EQ(out.error, DosErrDiskFull);
    EXPECT_EQ(ReadAll("NewForm.Fms"), "previous");
    EXPECT_FALSE(Exists("NewForm.$$$"));
    ExpectUntouchedConsole();
}

} // namespace
} // namespace tools_test
