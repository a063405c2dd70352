// The listing store's load and write without a screen: they report what
// happened and never draw, ask or wait. No console is opened here; the
// grid and the type-ahead queue must come out of every call as they went in.
#include "console/app_state.h"
#include "fms/ems_store.h"
#include "fms/fms_line.h"
#include "fms/listing_store.h"
#include "platform/ems_manager.h"
#include "platform/fault_seam.h"
#include "platform/terminal.h"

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

class StoreCoreTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("tarn-core-" + std::to_string(::getpid()) + "-" +
                std::to_string(GetParam()));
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
        if (GetParam()) {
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

    if (!GetParam()) {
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
    ExpectUntouchedConsole();
}

INSTANTIATE_TEST_SUITE_P(Modes, StoreCoreTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Expanded" : "Ordinary"; });

} // namespace
