// The sample board from scripts/make-sample-board.sh starts cleanly: its
// configuration passes every check of the reader once drive D: is mapped
// as board.env maps it, and is refused without the mapping.
#include "shell/startup.h"
#include "support/scenario.h"

#include "support/sample_board.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

using SampleBoardStart = SampleBoardTest;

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
