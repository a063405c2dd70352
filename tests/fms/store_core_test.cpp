// The listing store's load and write without a screen: they report what
// happened and never draw, ask or wait. No console is opened here; the
// grid and the type-ahead queue must come out of every call as they went in.
#include "console/app_state.h"
#include "console/file_services.h"
#include "fms/ems_store.h"
#include "fms/fms_line.h"
#include "fms/listing_store.h"
#include "platform/ems_manager.h"
#include "platform/fault_seam.h"
#include "platform/terminal.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string Record(int k) {
    char name[16];
    std::snprintf(name, sizeof name, "F%07d.ZIP", k);
    return BuildEntryLine({name, std::to_string(k), "01-02-93", "line " + std::to_string(k), "AB"}, 44)
        .substr(0, RecordWidth(44));
}
std::string Listing(int lines) {
    std::string out;
    for (int k = 1; k <= lines; ++k)
        out += Record(k);
    return out;
}
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class StoreCoreBase : public ::testing::Test {
  protected:
    virtual bool Expanded() const = 0;

    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("tarn-core-" + std::to_string(::getpid()) + "-" +
                std::to_string(Expanded()) + "-" +
                OneDirName(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        for (int& f : StateFlags)
            f = 0;
        ManagerConfig = ManagerConfigValues{};
        ManagerConfig.DescLength = 44;
        ManagerConfig.BackupExt = "BAK";
        unsetenv("TARN_FREE_MEMORY");
        unsetenv("TARN_EMS_PAGES");
        EmsResetManager();
        if (Expanded()) {
            // Start-up's page set-up draws its status window; the store's
            // own calls below must not draw.
            WriteAll("LIST.FMS", Listing(300));
            CurFile = "LIST.FMS";
            ManagerConfig.UseEms = true;
            ASSERT_GT(EmsSetup(), 0);
            SetFlag(EmsStoreInUse, true);
        }
        for (int i = 0; i < 80 * 25; ++i)
            ConsoleGrid()[i] = TermCell{static_cast<uint8_t>('a' + i % 26), 0x1e};
        ConsoleKeys().clear();
        ConsoleKeys().push_back("Y"); // a key that a question would take
        grid_.assign(ConsoleGrid(), ConsoleGrid() + 80 * 25);
    }
    void TearDown() override {
        FaultDisarm();
        unsetenv("TARN_FREE_MEMORY");
        UnloadListing();
        EmsRelease();
        SetFlag(EmsStoreInUse, false);
        ConsoleKeys().clear();
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
    }
    // Nothing was drawn and no key was taken.
    void ExpectUntouchedConsole() {
        EXPECT_TRUE(std::equal(grid_.begin(), grid_.end(), ConsoleGrid()));
        ASSERT_EQ(ConsoleKeys().size(), 1u);
        EXPECT_EQ(ConsoleKeys().front(), "Y");
    }

    std::filesystem::path dir_, old_;
    std::vector<TermCell> grid_;
};

class StoreCoreTest : public StoreCoreBase, public ::testing::WithParamInterface<bool> {
  protected:
    bool Expanded() const override { return GetParam(); }
};
class StoreCoreOrdinary : public StoreCoreBase {
  protected:
    bool Expanded() const override { return false; }
};

TEST_P(StoreCoreTest, LoadsEditsAndWritesWithoutAScreen) {
    WriteAll("LIST.FMS", Listing(300));
    CurFile = "LIST.FMS";
    StoreReport load = LoadListingCore();
    EXPECT_EQ(load.error, 0);
    EXPECT_FALSE(load.refused);
    EXPECT_TRUE(load.text.empty()) << load.text;
    ASSERT_TRUE(Flag(FmsLoaded));
    ASSERT_EQ(FmsStore.Count(), 300);

    FmsStore.SetLine(2, Record(902));
    FmsStore.DeleteLines(10, 1); // lines 10 and 11
    ASSERT_TRUE(FmsStore.InsertLine(1, Record(901)));
    ASSERT_TRUE(ListingChanged());
    StoreReport write = WriteListingCore(false);
    EXPECT_EQ(write.error, 0) << write.text;
    EXPECT_TRUE(write.written);
    EXPECT_FALSE(write.changedOnDisk);
    EXPECT_FALSE(ListingChanged());

    std::string expected = Record(901) + Record(1) + Record(902);
    for (int k = 3; k <= 300; ++k)
        if (k != 10 && k != 11) expected += Record(k);
    EXPECT_EQ(ReadAll("LIST.FMS"), expected);
    ExpectUntouchedConsole();
}

// The refusals and failures come back as reports with the notice the
// menu command shows, and the previous listing or file stays.
TEST_P(StoreCoreTest, FailuresAreReportedNotShown) {
    WriteAll("LIST.FMS", Listing(300));
    CurFile = "LIST.FMS";
    ASSERT_EQ(LoadListingCore().error, 0);

    // A file that is not there.
    CurFile = "GONE.FMS";
    StoreReport gone = LoadListingCore();
    EXPECT_NE(gone.error, 0);
    EXPECT_EQ(gone.file, "GONE.FMS");
    EXPECT_EQ(gone.text, "GONE.FMS Can Not be Opened");
    EXPECT_FALSE(Flag(FmsLoaded));

    if (!Expanded()) {
        // Too little memory: refused, the lines loaded before stay.
        WriteAll("BIG.FMS", Listing(3000));
        CurFile = "LIST.FMS";
        ASSERT_EQ(LoadListingCore().error, 0);
        setenv("TARN_FREE_MEMORY", "300000", 1);
        CurFile = "BIG.FMS";
        StoreReport refused = LoadListingCore();
        EXPECT_TRUE(refused.refused);
        EXPECT_EQ(refused.text, "Not Enough Available Memory to Load");
        EXPECT_EQ(LastLoadNeed(), 3000 * 128 + 12560);
        EXPECT_TRUE(Flag(LoadFailed));
        EXPECT_EQ(FmsStore.Count(), 300);
        unsetenv("TARN_FREE_MEMORY");

        // A load that fails lets its lines go: the next load's check no
        // longer counts their memory as free.
        CurFile = "LIST.FMS";
        FaultArm(FaultOp::Read, 1, EIO);
        EXPECT_NE(LoadListingCore().error, 0);
        FaultDisarm();
        setenv("TARN_FREE_MEMORY", "40000", 1); // below the need of 300 lines
        EXPECT_TRUE(LoadListingCore().refused);
        unsetenv("TARN_FREE_MEMORY");
    }

    // Changed on disk since loaded: nothing written unless told to.
    CurFile = "LIST.FMS";
    ASSERT_EQ(LoadListingCore().error, 0);
    FmsStore.SetLine(1, Record(777));
    WriteAll("LIST.FMS", Listing(5));
    StoreReport changed = WriteListingCore(false);
    EXPECT_TRUE(changed.changedOnDisk);
    EXPECT_FALSE(changed.written);
    EXPECT_EQ(changed.text, "LIST.FMS Not Written");
    EXPECT_EQ(ReadAll("LIST.FMS"), Listing(5));
    // Changed again after the refusal: the overwrite agreed to covers
    // only the change that was reported.
    WriteAll("LIST.FMS", Listing(6));
    StoreReport again = WriteListingCore(true);
    EXPECT_TRUE(again.changedOnDisk);
    EXPECT_EQ(ReadAll("LIST.FMS"), Listing(6));
    StoreReport over = WriteListingCore(true);
    EXPECT_EQ(over.error, 0) << over.text;
    EXPECT_EQ(ReadAll("LIST.FMS").substr(0, RecordWidth(44)), Record(777));

    // A full disk part-way: the error and the file named, the file kept.
    FmsStore.SetLine(1, Record(778));
    const std::string before = ReadAll("LIST.FMS");
    FaultArm(FaultOp::Write, 1, ENOSPC);
    StoreReport full = WriteListingCore(false);
    FaultDisarm();
    EXPECT_NE(full.error, 0);
    EXPECT_FALSE(full.written);
    EXPECT_EQ(full.text.rfind("Error " + std::to_string(full.error) + " occurred - ", 0), 0u)
        << full.text;
    EXPECT_NE(full.text.find(".  LIST.FMS Not Written"), std::string::npos) << full.text;
    EXPECT_EQ(ReadAll("LIST.FMS"), before);
    EXPECT_TRUE(ListingChanged());

    // No room for the lines: refused with the notice, nothing changed.
    if (Expanded()) {
        const int32_t count = FmsStore.Count();
        StoreReport full = InsertListingLines(1, std::vector<std::string>(4 * 199, Record(5)));
        EXPECT_TRUE(full.refused);
        EXPECT_EQ(full.text, "Not enough free pages.  Nothing Inserted");
        EXPECT_EQ(FmsStore.Count(), count);
        EXPECT_EQ(PadLine(FmsStore.LineAt(1)).substr(0, RecordWidth(44)), Record(778));
    }

    // A shunt file that cannot be made.
    SetFlag(ShuntOn, true);
    ShuntFile = "NODIR\\SHUNT.FMS";
    EntryBuffer.slot[0] = Record(12);
    StoreReport shunt = ShuntEntryCore();
    EXPECT_NE(shunt.error, 0);
    EXPECT_EQ(shunt.file, ShuntFile);
    EXPECT_NE(shunt.text.find(".  NODIR\\SHUNT.FMS Not Written"), std::string::npos) << shunt.text;
    SetFlag(ShuntOn, false);
    ShuntFile.clear();
    ClearEntryBuffer();
    ExpectUntouchedConsole();
}

// The line count of a file of records: one a record, a last line that is
// short or has no line end among them, made a whole record when written
// back. A file whose lines are not records is refused, naming its first
// such line, and nothing is loaded.
TEST_F(StoreCoreOrdinary, LinesCountedAsTheFileHoldsThem) {
    std::string shortLines;
    for (int k = 0; k < 100; ++k)
        shortLines += "SHORT" + std::to_string(k % 10) + ".ZIP  x\r\n";
    const std::string last = WithLineEnd("LAST.ZIP", 44).substr(0, 82);
    const std::string blank = WithLineEnd("", 44).substr(0, 82);
    const struct {
        const char* what;
        std::string bytes;
        int32_t lines;
        std::string back;    // the file written back
        std::string refusal; // what the refusal finds, after "LIST.FMS line "
    } cases[] = {
        {"empty", "", 0, "", ""},
        {"whole records", Listing(3), 3, Listing(3), ""},
        {"a last line without CR", Listing(3) + "LAST.ZIP", 4, Listing(3) + last, ""},
        {"a short last line", Listing(3) + "LAST.ZIP\r\n", 4, Listing(3) + last, ""},
        {"blanks padding the last record", Listing(3) + "LAST.ZIP\r\n" + std::string(72, ' '), 4,
         Listing(3) + last, ""},
        {"blanks after the last CR LF", Listing(1) + "  ", 2, Listing(1) + blank, ""},
        {"short CR LF lines", shortLines, 0, "", "1 is 13 characters, not 80"},
        {"a line longer than a record", Listing(1) + std::string(90, 'x') + "\r\n" + Listing(1), 0, "",
         "2 is longer than 80 characters"},
        {"line feeds only", "\n\n\n", 0, "", "1 ends in LF, not CR LF"},
        {"CRs only", std::string(200, '\r'), 0, "", "1 ends in CR, not CR LF"},
        {"a CR in a line", Listing(2).substr(0, 100) + "\r" + Listing(2).substr(100), 0, "",
         "2 ends in CR, not CR LF"},
    };
    CurFile = "LIST.FMS";
    for (const auto& c : cases) {
        WriteAll("LIST.FMS", c.bytes);
        StoreReport report = LoadListingCore();
        ASSERT_EQ(report.error, 0) << c.what;
        if (!c.refusal.empty()) {
            EXPECT_FALSE(Flag(FmsLoaded)) << c.what;
            EXPECT_EQ(FmsStore.Count(), 0) << c.what;
            EXPECT_EQ(report.text, "LIST.FMS line " + c.refusal + ": the format check rewrites it")
                << c.what;
            EXPECT_EQ(ReadAll("LIST.FMS"), c.bytes) << c.what;
            continue;
        }
        EXPECT_TRUE(Flag(FmsLoaded)) << c.what;
        EXPECT_EQ(report.text, "") << c.what;
        EXPECT_EQ(FmsStore.Count(), c.lines) << c.what;
        EXPECT_EQ(LastLoadNeed(), int64_t{c.lines} * 128 + 12560) << c.what;
        ASSERT_EQ(WriteListingCore(true).error, 0) << c.what;
        EXPECT_EQ(ReadAll("LIST.FMS"), c.back) << c.what;
    }
}

// A read that fails part-way through the load leaves nothing loaded and
// says so: blank lines in its place would be written over the file.
TEST_F(StoreCoreOrdinary, FailedReadLoadsNothing) {
    WriteAll("LIST.FMS", Listing(30000)); // a few transfers
    CurFile = "LIST.FMS";
    FaultDisarm();
    ASSERT_EQ(LoadListingCore().error, 0);
    const long long reads = FaultCalls(FaultOp::Read);
    ASSERT_GT(reads, 1);
    for (long long n = 1; n <= reads; ++n) {
        FaultArm(FaultOp::Read, n, EIO);
        StoreReport report = LoadListingCore();
        FaultDisarm();
        EXPECT_FALSE(Flag(FmsLoaded)) << n;
        EXPECT_EQ(report.error, 57) << n;
        EXPECT_EQ(report.text, "Error 57 occurred - " + ErrorText(57) + ".  LIST.FMS Not Loaded") << n;
    }
    ExpectUntouchedConsole();
}

// A listing of several transfers (and, in expanded memory, page runs)
// loads and writes back byte for byte, also when the host moves only part
// of what a call asked for: the next call goes on from that byte.
TEST_P(StoreCoreTest, LargeListingSurvivesPartialTransfers) {
    const std::string listing = Listing(30000);
    WriteAll("LIST.FMS", listing);
    CurFile = "LIST.FMS";
    for (long long nth : {0LL, 1LL, 2LL}) {
        if (nth > 0) FaultArm(FaultOp::Read, nth, 0, true);
        StoreReport load = LoadListingCore();
        FaultDisarm();
        ASSERT_EQ(load.error, 0) << nth << " " << load.text;
        ASSERT_EQ(FmsStore.Count(), 30000) << nth;
        if (nth > 0) FaultArm(FaultOp::Write, nth, 0, true);
        StoreReport write = WriteListingCore(true);
        FaultDisarm();
        ASSERT_EQ(write.error, 0) << nth << " " << write.text;
        ASSERT_EQ(ReadAll("LIST.FMS"), listing) << nth;
    }
    ExpectUntouchedConsole();
}

INSTANTIATE_TEST_SUITE_P(Modes, StoreCoreTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Expanded" : "Ordinary"; });

} // namespace
