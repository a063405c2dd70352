// Shared set-up of the batch fronts' tests: a scratch drive C: made
// current and a configuration with download directories under it, and no
// console opened in the test's own process (the menu path they are
// compared with runs as a scenario in a child of its own).
#pragma once

#include "console/app_state.h"
#include "console/keys.h"
#include "fms/listing_fixture.h"
#include "fms/listing_store.h"
#include "platform/ems_manager.h"
#include "support/scenario.h"
#include "support/scratch_dir.h"
#include "tools_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tools_test {

class BatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::make_unique<ScratchDir>();
        ResetToolState();
    }
    void TearDown() override {
        UnloadListing();
        dir_.reset();
    }

    void Directories(const std::vector<std::vector<std::string>>& dirs) {
        MakeDownloadDirectories(*dir_, dirs);
    }
    // The menu path in a scenario of its own, fed `keys` while it runs and
    // every further wait answered with Enter.
    void Menu(const std::function<void()>& tool, const std::vector<int>& keys) {
        ScenarioOptions o;
        o.dir = dir_->Path();
        Scenario s(
            [tool] {
                tool();
                return 0;
            },
            o);
        for (int key : keys)
            s.Key(key);
        for (int i = 0; i < 20 && !s.Ended(); ++i)
            s.Key(Key::Enter);
        ASSERT_TRUE(s.Ended());
    }

    std::unique_ptr<ScratchDir> dir_;
};

} // namespace tools_test
