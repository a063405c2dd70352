// Tools > Publish Web Pages on the headless console: it asks for the
// directory, publishes, and shows the summary the batch command gives.
#include <gtest/gtest.h>

#include "console/app_state.h"
#include "console/keys.h"
#include "fms/fms_line.h"
#include "support/scenario.h"
#include "support/scratch_dir.h"
#include "web/web_publish.h"

namespace {

// The fixture puts the same length into ManagerConfig, so the record built here has the width the
// program reads.
constexpr int D = 44;

class PublishMenu : public ::testing::Test {
  protected:
    void SetUp() override {
        // ManagerConfig and CurFile are globals: the config is set back to its defaults here, and
        // CurFile is emptied in TearDown.
        ManagerConfig = ManagerConfigValues{};
        ManagerConfig.DescLength = D;
        ManagerConfig.CategoryFile = "DIR.CAT";
        ManagerConfig.CallersFile = "CALLERS";
        CurFile = "DIR01.FMS";
        dir.Write("DIR.CAT", "UTILS,UTL,Utilities\r\n");
        dir.Write("CALLERS", std::string(64, ' '));
        dir.Write("DIR01.FMS", BuildEntryLine({"UTIL.ZIP", "1234", "03-14-94", "A utility", "UTL"}, D)
                                   .substr(0, RecordWidth(D)));
        dir.MakeDir("www");
    }
    void TearDown() override { CurFile.clear(); }

    ScratchDir dir;
};

TEST_F(PublishMenu, AsksForTheDirectoryAndShowsTheSummary) {
    ScenarioOptions o;
    o.dir = dir.Path();
    // Runs the lambda as the program; Type and Key feed it and Contains reads its screen.
    Scenario s(
        [] {
            PublishWebPages();
            return 0;
        },
        o);
    EXPECT_TRUE(s.Contains("Publish Web Pages into the directory"));
    s.Type(dir.Host("www/Board")); // a host path, its capitals kept
    s.Key(Key::Enter);
    // DIR01.FMS holds a single entry, with the code UTL, hence 1 file in 1 area and one area page
    // below.
    EXPECT_TRUE(s.Contains("1 file in 1 area published to")) << s.Screen();
    // The summary waits for a key; the run is expected to end after it.
    s.Key(Key::Enter);
    EXPECT_TRUE(s.Ended());
    EXPECT_TRUE(dir.Exists("www/Board/index.html"));
    EXPECT_TRUE(dir.Exists("www/Board/area-001.html"));
}

TEST_F(PublishMenu, EscLeavesWithNothingWritten) {
    ScenarioOptions o;
    o.dir = dir.Path();
    Scenario s(
        [] {
            PublishWebPages();
            return 0;
        },
        o);
    // The path is typed in full first, so it is Esc and not an empty field that keeps the
    // directory from being made.
    s.Type(dir.Host("www/board"));
    s.Key(Key::Esc);
    EXPECT_TRUE(s.Ended());
    EXPECT_FALSE(dir.Exists("www/board"));
}

TEST_F(PublishMenu, AFailureIsShownWithNothingChanged) {
    // A file in the target that publishing did not put there is what makes the run refuse.
    dir.Write("www/board/mine.html", "mine");
    ScenarioOptions o;
    o.dir = dir.Path();
    Scenario s(
        [] {
            PublishWebPages();
            return 0;
        },
        o);
    s.Type(dir.Host("www/board"));
    s.Key(Key::Enter);
    EXPECT_TRUE(s.Contains("did not publish")) << s.Screen();
    EXPECT_TRUE(s.Contains("Nothing was changed")) << s.Screen();
    s.Key(Key::Enter);
    EXPECT_EQ(dir.Read("www/board/mine.html"), "mine");
}

} // namespace
