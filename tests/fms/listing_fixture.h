// Shared set-up of the listing tests: a scratch directory made current,
// listing files of known lines, and the store in either memory mode.
#pragma once

#include "console/app_state.h"
#include "console/screen.h"
#include "fms/ems_store.h"
#include "fms/fms_line.h"
#include "fms/listing_store.h"
#include "platform/ems_manager.h"
#include "platform/terminal.h"
#include "support/scenario.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace listing_test {

enum class Mode { Ordinary, Expanded };
inline const char* ModeName(Mode m) {
    return m == Mode::Ordinary ? "Ordinary" : "Expanded";
}

// Line k of a test listing: an entry whose name and description carry k.
inline std::string TestLine(int k, int d) {
    char name[16];
    std::snprintf(name, sizeof name, "F%07d.ZIP", k);
    return BuildEntryLine(
        {name, std::to_string(k * 10), "01-02-93", "line " + std::to_string(k), "AB"}, d);
}
// The R bytes of that line as a file holds them.
inline std::string TestRecord(int k, int d) {
    return TestLine(k, d).substr(0, RecordWidth(d));
}

inline std::string TestListing(int lines, int d) {
    std::string out;
    for (int k = 1; k <= lines; ++k)
        out += TestRecord(k, d);
    return out;
}

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Scenario options: run in dir, with these environment settings.
inline ScenarioOptions In(const std::string& dir,
                          std::vector<std::pair<std::string, std::string>> env = {}) {
    ScenarioOptions o;
    o.dir = dir;
    o.env = std::move(env);
    return o;
}

inline bool Exists(const std::string& path) {
    return std::filesystem::exists(path);
}

// Unloads whatever a test loaded, in expanded and ordinary memory, and
// gives the expanded-memory pages back.
inline void DiscardListingInBothModes() {
    SetFlag(EmsStoreInUse, true);
    UnloadListing();
    EmsRelease();
    SetFlag(EmsStoreInUse, false);
    UnloadListing();
}

class ListingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("tarn-fms-" + std::to_string(::getpid()) + "-" +
                OneDirName(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        OpenConsole(ConsoleKind::Headless);
        for (int& f : StateFlags)
            f = 0;
        ManagerConfig = ManagerConfigValues{};
        ManagerConfig.DescLength = 44;
        ManagerConfig.BackupExt = "BAK";
        unsetenv("TARN_FREE_MEMORY");
        unsetenv("TARN_EMS_PAGES");
        unsetenv("TARN_EMS_VERSION");
        EmsResetManager();
        UnloadListing();
        ClearEntryBuffer();
        CurFile.clear();
    }
    void TearDown() override {
        DiscardListingInBothModes();
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
    }

    // Loads `name` in the given mode; the expanded mode sets up its pages
    // first, as start-up does.
    void Load(const std::string& name, Mode mode) {
        CurFile = name;
        if (mode == Mode::Expanded) {
            ManagerConfig.UseEms = true;
            ASSERT_GT(EmsSetup(), 0);
            SetFlag(EmsStoreInUse, true);
        }
        LoadListing();
        ASSERT_TRUE(Flag(FmsLoaded));
    }

    std::vector<std::string> Lines() {
        std::vector<std::string> out;
        for (int32_t k = 1; k <= FmsStore.Count(); ++k)
            out.push_back(PadLine(FmsStore.LineAt(k)));
        return out;
    }

    std::string dir_;
    std::filesystem::path old_;
};

} // namespace listing_test
