// The tools' own work files: made new and locked, never through a link
// planted at their names, and a second copy of a tool that meets one in use
// is told of the sharing conflict while the first finishes whole.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "console/app_state.h"
#include "console/result_file.h"
#include "fms/fms_line.h"
#include "platform/fault_seam.h"
#include "support/scratch_dir.h"
#include "tools/download_listing.h"
#include "tools/sort_work_file.h"

namespace {

namespace fs = std::filesystem;

constexpr int D = 44;
const std::string CanaryText = "canary\r\n";

std::string Entry(const std::string& name, const std::string& code) {
    return BuildEntryLine({name, "1234", "03-14-94", "A file", code}, D).substr(0, RecordWidth(D));
}

class ToolWorkFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        ManagerConfig.DescLength = D;
        dir.Write("outside/canary", CanaryText);
    }
    void Plant(const std::string& name, bool hardLink) {
        fs::remove(dir.Host(name));
        if (hardLink) fs::create_hard_link(dir.Host("outside/canary"), dir.Host(name));
        else fs::create_symlink("outside/canary", dir.Host(name));
    }
    ScratchDir dir;
};

TEST_F(ToolWorkFiles, LinksAtTheSortsWorkNamesAreNeverFollowed) {
    for (bool hardLink : {false, true}) {
        for (const char* name : {"SrtWork1.$$$", "ExtWork2.$$$"}) {
            Plant(name, hardLink);
            SortWorkFile work(name, 20);
            ASSERT_TRUE(work.Create()) << name << " error " << work.Error();
            EXPECT_EQ(work.Append("first record"), 1);
            EXPECT_EQ(work.Append("second record"), 2);
            ASSERT_TRUE(work.Flush()) << name;
            EXPECT_EQ(dir.Read(name), "first record        second record       ");
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.Host(name))));
            work.Remove();
            EXPECT_FALSE(fs::exists(fs::symlink_status(dir.Host(name)))) << name;
            EXPECT_EQ(dir.Read("outside/canary"), CanaryText) << name;
        }
    }
}

TEST_F(ToolWorkFiles, ALinkAtTheDownloadableListingsWorkNameIsNeverFollowed) {
    const std::string listing = Entry("A.ZIP", "ABC");
    dir.Write("LIST.FMS", listing);
    for (bool hardLink : {false, true}) {
        Plant("WorkTxt.$$$", hardLink);
        Plant("DOWNLOAD.$$$", !hardLink);
        std::vector<DownloadCode> codes{{"ABC", "About ABC"}};
        EXPECT_EQ(WriteDownloadFiles("LIST.FMS", codes, {}), 0);
        EXPECT_EQ(dir.Read("outside/canary"), CanaryText);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.Host("DOWNLOAD.FMS"))));
        EXPECT_NE(dir.Read("DOWNLOAD.FMS").find("A.ZIP"), std::string::npos);
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir.Host("WorkTxt.$$$"))));
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir.Host("DOWNLOAD.$$$"))));
    }
}

// A second copy starts while the first is in the middle of its work file
// (the first is held there by a stop at its first write): the second is
// refused at once, and the first, let go, writes the whole result.
TEST_F(ToolWorkFiles, TwoCopiesOfTheDownloadableListingAtOnce) {
    std::string listing;
    for (int i = 0; i < 200; ++i) listing += Entry("F" + std::to_string(i) + ".ZIP", i % 2 ? "ABC" : "DEF");
    dir.Write("LIST.FMS", listing);
    std::vector<DownloadCode> codes{{"ABC", "About ABC"}, {"DEF", "About DEF"}};
    ASSERT_EQ(WriteDownloadFiles("LIST.FMS", codes, {}), 0);
    const std::string whole = dir.Read("DOWNLOAD.FMS");
    fs::remove(dir.Host("DOWNLOAD.FMS"));

    std::fflush(nullptr);
    const pid_t first = ::fork();
    if (first == 0) {
        FaultSignal(FaultOp::Write, 1, SIGSTOP);
        std::vector<DownloadCode> own = codes;
        ::_exit(WriteDownloadFiles("LIST.FMS", own, {}));
    }
    int status = 0;
    ::waitpid(first, &status, WUNTRACED);
    ASSERT_TRUE(WIFSTOPPED(status));
    ASSERT_TRUE(dir.Exists("WorkTxt.$$$"));

    std::vector<DownloadCode> second = codes;
    const int refused = WriteDownloadFiles("LIST.FMS", second, {});
    EXPECT_EQ(refused, 86);
    EXPECT_EQ(ErrorNotice(refused), "Error 86 occurred - Sharing conflict");
    EXPECT_TRUE(dir.Exists("WorkTxt.$$$")); // the first copy's, left to it
    EXPECT_FALSE(dir.Exists("DOWNLOAD.FMS"));

    ::kill(first, SIGCONT);
    ::waitpid(first, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(dir.Read("DOWNLOAD.FMS"), whole);
    EXPECT_FALSE(dir.Exists("WorkTxt.$$$"));
}

} // namespace
