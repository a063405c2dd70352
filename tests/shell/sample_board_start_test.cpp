// The sample board from scripts/make-sample-board.sh starts cleanly: its
// configuration passes every check of the reader once drive D: is mapped
// as board.env maps it, and is refused without the mapping.
#include "shell/startup.h"
#include "support/scenario.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class SampleBoardStart : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* source = std::getenv("TARN_SOURCE_DIR");
        ASSERT_NE(source, nullptr) << "TARN_SOURCE_DIR names the source tree";
        char pattern[] = "/tmp/tarn-board-start-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        scratch_ = pattern;
        board_ = scratch_ + "/board";
        std::string cmd =
            std::string(source) + "/scripts/make-sample-board.sh '" + board_ + "' >/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    void TearDown() override {
        if (!scratch_.empty()) fs::remove_all(scratch_);
    }
    std::string scratch_, board_;
};

TEST_F(SampleBoardStart, ConfigurationSummaryShowsTheMappedDownloadDirectories) {
    Scenario s(TarnMain, {board_, {}, {{"TARN_DRIVE_D", board_ + "/drive_d"}}});
    ASSERT_FALSE(s.Ended()) << s.ConsoleOutput() << s.Screen();
    EXPECT_FALSE(s.Contains("File Does Not Exist")) << s.Screen();
    EXPECT_TRUE(s.Contains("TARN-MGR.CFG")) << s.Screen();
    EXPECT_TRUE(s.Contains("DIR01.FMS")) << s.Screen();
    EXPECT_TRUE(s.Contains("D:\\UPLOADS")) << s.Screen();
    EXPECT_TRUE(s.Contains("3 Download Directories Listed")) << s.Screen();
}

TEST_F(SampleBoardStart, WithoutTheDriveMappingTheFirstDownloadDirectoryIsMissing) {
    Scenario s(TarnMain, {board_, {}, {{"TARN_DRIVE_D", ""}}});
    EXPECT_TRUE(s.Contains("D:\\UPLOADSFile Does Not Exist")) << s.Screen();
    s.Key(13);
    EXPECT_TRUE(s.Ended());
    EXPECT_NE(s.ExitStatus(), 0);
}

} // namespace
