// Shared set-up of the tool tests: a scratch drive C: made current, the
// headless console, a configuration with download directories under it, and
// listings built from entry lines, loaded in either memory mode.
#pragma once

#include "console/app_state.h"
#include "fms/ems_store.h"
#include "fms/fms_line.h"
#include "fms/listing_fixture.h"
#include "fms/listing_store.h"
#include "platform/ems_manager.h"
#include "platform/terminal.h"
#include "support/scenario.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace tools_test {

constexpr int D = 44;

enum class Mode { Ordinary, Expanded };

// An entry line of the listing's width, as a file holds it.
inline std::string Entry(const std::string& name, const std::string& size = "100") {
    return BuildEntryLine({name, size, "01-02-93", "about " + name, "AB"}, D)
        .substr(0, RecordWidth(D));
}
// Any other line (header, comment, extended) padded to the width.
inline std::string Line(const std::string& text) {
    return WithLineEnd(text, D).substr(0, RecordWidth(D));
}
inline std::string Join(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines)
        out += l;
    return out;
}

// The shared tables as a tool test starts: no flags, the test's
// configuration, no listing, the expanded-memory manager afresh.
inline void ResetToolState() {
    for (int& f : StateFlags)
        f = 0;
    ManagerConfig = ManagerConfigValues{};
    ManagerConfig.DescLength = D;
    ManagerConfig.BackupExt = "BAK";
    unsetenv("TARN_FREE_MEMORY");
    unsetenv("TARN_EMS_PAGES");
    EmsResetManager();
    UnloadListing();
    CurFile.clear();
}

// Download directories DIR1 .. DIRn in `dir`, each holding the files named.
inline void MakeDownloadDirectories(ScratchDir& dir, const std::vector<std::vector<std::string>>& dirs) {
    ManagerConfig.DownloadDirs.clear();
    for (std::size_t k = 0; k < dirs.size(); ++k) {
        const std::string name = "DIR" + std::to_string(k + 1);
        dir.MakeDir(name);
        for (const std::string& f : dirs[k])
            dir.Write(name + "/" + f, "x");
        ManagerConfig.DownloadDirs.push_back(" C:\\" + name + " ");
    }
}

class ToolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::make_unique<ScratchDir>();
        OpenConsole(ConsoleKind::Headless);
        ResetToolState();
    }
    void TearDown() override {
        listing_test::DiscardListingInBothModes();
        dir_.reset();
    }

    // Download directories DIR1 .. DIRn, each holding the files named.
    void Directories(const std::vector<std::vector<std::string>>& dirs) {
        MakeDownloadDirectories(*dir_, dirs);
    }

    // Makes `name` the current listing and loads it in the mode given.
    // Runs in the scenario's child.
    static void Load(const std::string& name, Mode mode) {
        CurFile = name;
        if (mode == Mode::Expanded) {
            ManagerConfig.UseEms = true;
            SetFlag(EmsStoreInUse, EmsSetup() > 0);
        }
        LoadListing();
    }

    ScenarioOptions Here() const {
        ScenarioOptions o;
        o.dir = dir_->Path();
        return o;
    }
    // The same with the free-memory figure fixed.
    ScenarioOptions HereWithMemory(const std::string& bytes) const {
        ScenarioOptions o = Here();
        o.env.emplace_back("TARN_FREE_MEMORY", bytes);
        return o;
    }

    std::unique_ptr<ScratchDir> dir_;
};

inline const char* ModeName(Mode m) {
    return m == Mode::Ordinary ? "ordinary" : "expanded";
}

} // namespace tools_test
