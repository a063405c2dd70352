#include "listing_fixture.h"

#include "console/keys.h"
#include "platform/dos_fs.h"
#include "support/scenario.h"
#include "platform/fault_seam.h"

#include <cstring>

namespace listing_test {
namespace {

using EmsStoreTest = ListingTest;

// A record never crosses a page, so the lines per page are 16384 divided by the record width,
// rounded down: at D = 44 that is 16384 / 82 = 199. The pages for a listing are its full pages
// plus three: 1000 lines at D = 43 give 1000 / 202 = 4, and 4 + 3 = 7. An empty listing still gets
// three.
TEST_F(EmsStoreTest, PageLayout) {
    const int perPage[] = {204, 202, 199, 197, 195};
    for (int d = 42; d <= 46; ++d)
        EXPECT_EQ(EmsLinesPerPage(d), perPage[d - 42]) << d;
    EXPECT_EQ(16384 - 199 * RecordWidth(44), 66); // the unused end of a page at D = 44
    EXPECT_EQ(EmsPagesFor(1000, 43), 7);
    EXPECT_EQ(EmsPagesFor(0, 44), 3);
}

TEST_F(EmsStoreTest, SetupShowsTheStatusWindowAndTakesNdivLPlusThreePages) {
    ManagerConfig.DescLength = 43;
    WriteAll("LIST.FMS", TestListing(1000, 43));
    CurFile = "LIST.FMS";
    ManagerConfig.UseEms = true;
    int handle = EmsSetup();
    ASSERT_GT(handle, 0);
    // Rows and columns count from 1 as on the screen, while substr counts from 0, hence col - 1.
    auto at = [](int row, int col, const std::string& text) {
        EXPECT_EQ(RowText(row).substr(col - 1, text.size()), text) << row;
    };
    at(4, 52, "Memory Status");
    at(5, 44, "EMS Driver is Installed");
    at(6, 44, "Emm status ok");
    at(7, 44, "EMS Driver version =");
    at(7, 64, "4.0");
    at(8, 44, "Page Frame seg = D000");
    at(9, 44, "Physical pg. 0 = $D000;$0");
    at(12, 44, "Physical pg. 3 = $D000;$C000");
    at(13, 44, "Total EMS pages = 4096");
    at(14, 44, "Unused EMS pages = 4096");
    at(15, 44, "Allocated 7 pgs to # " + std::to_string(handle));
    int32_t unallocated = 0, total = 0;
    EmsGetPageCounts(unallocated, total);
    // Asks the manager itself, so the 7 pages are proved to be allocated and not merely printed in
    // the window.
    EXPECT_EQ(total - unallocated, 7);

    EmsRelease();
    ManagerConfig.UseEms = false;
    // With expanded memory switched off, setup returns -1 but still draws the window, now with no
    // pages and handle 0.
    EXPECT_EQ(EmsSetup(), -1);
    at(15, 44, "Allocated 0 pgs to # 0");
}

TEST_F(EmsStoreTest, EarlyDriverVersionIsRefused) {
    // Major and minor compare as numbers: 2.99 is older than 3.2, 3.10 newer.
    const struct {
        const char* version;
        bool refused;
    } cases[] = {{"3.0", true}, {"2.99", true}, {"3.1", true}, {"3.2", false}, {"3.10", false}, {"4.0", false}};
    for (const auto& c : cases) {
        setenv("TARN_EMS_VERSION", c.version, 1);
        // The manager is reset after the variable is set so that each round starts with its own
        // version.
        EmsResetManager();
        WriteAll("LIST.FMS", TestListing(10, 44));
        CurFile = "LIST.FMS";
        ManagerConfig.UseEms = true;
        // The refusal is printed at the cursor, so it is put on row 20, clear of the status
        // window; the fill then wipes what the previous round left there.
        SetCursor(20, 1, true);
        FillRect(1, 1, 25, 80, 7);
        int result = EmsSetup();
        EXPECT_EQ(result <= 0, c.refused) << c.version;
        EXPECT_EQ(RowText(7).substr(63, std::string(c.version).size()), c.version);
        if (c.refused) {
            EXPECT_EQ(RowText(20).substr(0, 38), "Error - EMS version is earier than 3.2") << c.version;
            // A refused driver leaves no handle behind, yet its version is still shown in the
            // window.
            EXPECT_EQ(EmsHandle(), 0);
        }
        EmsRelease();
    }
    // The variable belongs to the whole process, so it is removed and the manager reset before
    // other tests run.
    unsetenv("TARN_EMS_VERSION");
    EmsResetManager();
}

// Line L is the last record of page 0, line L + 1 the first of page 1.
TEST_F(EmsStoreTest, LinesAtAPageBoundaryLandInTheirPages) {
    const int d = 44, l = 199, r = 82;
    WriteAll("LIST.FMS", TestListing(l + 5, d));
    Load("LIST.FMS", Mode::Expanded);
    FmsStore.SetLine(l, TestLine(9001, d));
    EntryBuffer.slot[0] = TestLine(9002, d);
    EmsWriteLine(l + 1);
    auto record = [&](int page, int offset) {
        EXPECT_EQ(EmsMapPage(EmsHandle(), page, 3), EmsOk);
        return std::string(reinterpret_cast<char*>(EmsPhysicalPage(3)) + offset, r);
    };
    EXPECT_EQ(record(0, (l - 1) * r), TestRecord(9001, d));
    EXPECT_EQ(record(1, 0), TestRecord(9002, d));
    EXPECT_EQ(PadLine(FmsStore.LineAt(l + 1)), TestLine(9002, d));
    EXPECT_EQ(PadLine(FmsStore.LineAt(l + 2)), TestLine(l + 2, d));
}

TEST_F(EmsStoreTest, WindowFetchStopsAtTheEndOfTheListing) {
    WriteAll("LIST.FMS", TestListing(300, 44));
    Load("LIST.FMS", Mode::Expanded);
    PutText("Line:1000000", 25, 35, 0x70);
    EmsFetchWindow(1);
    EXPECT_FALSE(Flag(EmsBlankLine));
    EXPECT_EQ(EmsWindowStart(), 1);
    EXPECT_EQ(EmsWindowEnd(), 1 + 199 + 1);
    // "Paging" gives back what it covered: the line number's last digits.
    EXPECT_EQ(RowText(25).substr(34, 17), "Line:1000000     ");
    EmsFetchWindow(290);
    EXPECT_TRUE(Flag(EmsBlankLine));
    EXPECT_EQ(EmsWindowEnd(), 301);
    EXPECT_EQ(PadLine(FmsStore.LineAt(300)), TestLine(300, 44));
    EXPECT_EQ(PadLine(FmsStore.LineAt(301)), std::string(84, ' '));

    // Walking backwards from the window takes the window that ends there.
    EXPECT_EQ(PadLine(FmsStore.LineAt(289)), TestLine(289, 44));
    EXPECT_EQ(EmsWindowStart(), 90);
    for (int k = 288; k >= 90; --k)
        ASSERT_EQ(PadLine(FmsStore.LineAt(k)), TestLine(k, 44));
    EXPECT_EQ(EmsWindowStart(), 90);
}

// A line stored blank ends the window there, as the end of the listing
// does; one stored blank past the end by a delete does not.
TEST_F(EmsStoreTest, WindowStopsAtALineStoredBlank) {
    WriteAll("LIST.FMS", TestListing(450, 44));
    Load("LIST.FMS", Mode::Expanded);
    FmsStore.DeleteLines(440, 5); // blanks records 445 .. 450, now past the end
    EmsFetchWindow(300);
    EXPECT_TRUE(Flag(EmsBlankLine));
    EXPECT_EQ(EmsWindowEnd(), 445);
    EmsFetchWindow(100);
    EXPECT_FALSE(Flag(EmsBlankLine));
    EXPECT_EQ(EmsWindowEnd(), 300);
    FmsStore.SetLine(250, "");
    EmsFetchWindow(100);
    EXPECT_TRUE(Flag(EmsBlankLine));
    EXPECT_EQ(EmsWindowEnd(), 250);
    EXPECT_EQ(PadLine(FmsStore.LineAt(249)), TestLine(249, 44));
    EmsFetchWindow(500);
    EXPECT_TRUE(Flag(EmsBlankLine));
    EXPECT_EQ(EmsWindowEnd(), EmsWindowStart());
}

// A window whose second page fails to map: the pages are given back, and
// the window holds nothing of them (its lines read as blanks, nothing is
// read where the pages were).
TEST_F(EmsStoreTest, WindowWhoseSecondPageFailsHoldsNothing) {
    WriteAll("LIST.FMS", TestListing(450, 44));
    Load("LIST.FMS", Mode::Expanded);
    ASSERT_FALSE(EmsReadLine(5).empty()); // page 0 mapped, so the fetch maps only page 1
    FaultEmsStatus(0x44, EmsHardwareMalfunction);
    EmsFetchWindow(150);
    EXPECT_TRUE(EmsFailedFatally());
    EXPECT_EQ(EmsWindowEnd(), EmsWindowStart());
    EXPECT_EQ(PadLine(FmsStore.LineAt(150)), std::string(84, ' '));
    EXPECT_EQ(PadLine(EmsLineAt(199)), std::string(84, ' '));
    EmsForgetFailure();
}

// Returns 1 when setup gives no handle and 0 after a load. The flag goes up only once there is a
// handle, and before LoadListing runs.
int LoadExpanded(const char* name) {
    ManagerConfig.DescLength = 44;
    ManagerConfig.UseEms = true;
    CurFile = name;
    if (EmsSetup() <= 0) return 1;
    SetFlag(EmsStoreInUse, true);
    LoadListing();
    return 0;
}

// A store call that meets a failure the program cannot go on from tells
// it and returns: the pages are given back and the failure is kept for
// the front, which decides (the scenario's program goes on to its end).
TEST_F(EmsStoreTest, FatalFailuresAreToldAndReturnedNotEnded) {
    WriteAll("LIST.FMS", TestListing(10, 44));
    WriteAll("BIG.FMS", TestListing(2000, 44)); // 2000 div 199 + 3 = 13 pages
    const struct {
        const char* what;
        const char* pages;
        const char* file;
        bool failLoad;
        const char* text;
    } cases[] = {
        {"no driver", "0", "LIST.FMS", false, "Error 53 occurred - File not found  Must Have EMS Memory"},
        {"too few pages", "12", "BIG.FMS", false, "EMM: Insuficient memory pages"},
        {"page move in the load", "64", "LIST.FMS", true, "EMM: Hardware Malfunction"},
    };
    for (const auto& c : cases) {
        const std::string file = c.file;
        const bool failLoad = c.failLoad;
        Scenario s(
            [file, failLoad] {
                ManagerConfig.UseEms = true;
                CurFile = file;
                int handle = EmsSetup();
                SetFlag(EmsStoreInUse, handle > 0);
                if (failLoad) {
                    FaultEmsStatus(0x57, EmsHardwareMalfunction); // the load's move into the pages
                    LoadListing();
                }
                ScenarioReport(std::to_string(handle > 0) + std::to_string(EmsFailedFatally()) + " " +
                               std::to_string(EmsHandle()) + " " + EmsLastFailure());
                return 10;
            },
            In(dir_, {{"TARN_EMS_PAGES", c.pages}}));
        if (c.failLoad) s.Key(Key::Enter); // the load's notice
        ASSERT_TRUE(s.Ended()) << c.what << s.Screen();
        EXPECT_EQ(s.ExitStatus(), 10) << c.what;
        EXPECT_NE(s.ConsoleOutput().find(c.text), std::string::npos) << c.what << s.ConsoleOutput();
        ASSERT_EQ(s.Reports().size(), 1u) << c.what;
        EXPECT_EQ(s.Reports()[0], std::string(c.failLoad ? "11 0 " : "01 0 ") + c.text) << c.what;
    }
}

// Three spare pages take 3 * L - (the free part of the last page) more
// lines; an insert beyond them is refused and the listing stays as it was.
TEST_F(EmsStoreTest, InsertBeyondTheSparePagesIsRefused) {
    WriteAll("LIST.FMS", TestListing(199, 44)); // one full page, 4 pages held
    Scenario s(
        [] {
            LoadExpanded("LIST.FMS");
            std::vector<std::string> fill(3 * 199, TestLine(7777, 44));
            bool first = FmsStore.InsertLines(100, fill);
            bool second = FmsStore.InsertLine(1, TestLine(8888, 44));
            ScenarioReport(std::to_string(first) + std::to_string(second) + " " +
                           std::to_string(FmsStore.Count()) + " " +
                           PadLine(FmsStore.LineAt(1)).substr(0, 12) + " " +
                           PadLine(FmsStore.LineAt(796)).substr(0, 12));
            return 0;
        },
        In(dir_));
    EXPECT_TRUE(s.Contains("Not enough free pages")) << s.Screen();
    s.Key(Key::Enter);
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(s.Reports().at(0), "10 796 F0000001.ZIP F0000199.ZIP");
}

// A failed write in expanded memory keeps the file and the pages: the
// listing can still be written once the disk has room.
TEST_F(EmsStoreTest, FailedWriteKeepsTheFileAndTheListing) {
    std::string original = TestListing(600, 44);
    WriteAll("LIST.FMS", original);
    Scenario s(
        [] {
            LoadExpanded("LIST.FMS");
            FmsStore.DeleteLines(1, 0);
            // The 599 lines left need 599 x 82 = 49118 bytes, so a budget of 20000 runs out
            // partway through the write. The -1 below lifts the limit for the second attempt.
            FaultWriteBudget(20000, DosErrDiskFull);
            bool first = WriteListing();
            FaultWriteBudget(-1, 0);
            bool second = WriteListing();
            ScenarioReport(std::to_string(first) + std::to_string(second));
            return 0;
        },
        In(dir_));
    EXPECT_TRUE(s.Contains("Disk is full"));
    // Read while the notice still waits for its key, before the second write can replace the file.
    EXPECT_EQ(ReadAll("LIST.FMS"), original);
    s.Key(Key::Enter);
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(s.Reports().at(0), "01");
    // The retry writes the edited listing: the original without its first 82-byte record.
    EXPECT_EQ(ReadAll("LIST.FMS"), original.substr(82));
}

} // namespace
} // namespace listing_test
