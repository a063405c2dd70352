#include "console/result_file.h"

#include "console/file_services.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(ResultFile, WorkNames) {
    EXPECT_EQ(ResultWorkName("FILECOMP.DAT"), "FILECOMP.$$$");
    EXPECT_EQ(ResultWorkName("C:\\SUB.DIR\\DOWNLOAD."), "C:\\SUB.DIR\\DOWNLOAD.$$$");
    EXPECT_EQ(ResultWorkName("REPORT"), "REPORT.$$$");
    EXPECT_EQ(ResultWorkName("SrtWork1.$$$"), "SrtWork1.$$$$");
    EXPECT_EQ(ErrorNotice(61), "Error 61 occurred - Disk is full");
}

TEST(ResultFile, ReplacesTheTargetOnlyWhenFinished) {
    ScratchDir dir;
    dir.Write("OUT.DAT", "old\r\n");
    {
        ResultFile out;
        ASSERT_TRUE(out.Begin("OUT.DAT"));
        EXPECT_TRUE(dir.Exists("OUT.$$$"));
        out.Line("first");
        out.Write(std::string(100000, 'x'));
        EXPECT_EQ(dir.Read("OUT.DAT"), "old\r\n");
        ASSERT_TRUE(out.Finish());
    }
    EXPECT_EQ(dir.Read("OUT.DAT"), "first\r\n" + std::string(100000, 'x'));
    EXPECT_FALSE(dir.Exists("OUT.$$$"));
}

TEST(ResultFile, AnUnfinishedFileLeavesTheOldTargetAndNoWorkFile) {
    ScratchDir dir;
    dir.Write("OUT.DAT", "old\r\n");
    {
        ResultFile out;
        ASSERT_TRUE(out.Begin("OUT.DAT"));
        out.Line("half");
    }
    EXPECT_EQ(dir.Read("OUT.DAT"), "old\r\n");
    EXPECT_FALSE(dir.Exists("OUT.$$$"));
}

TEST(ResultFile, ACreateThatFailsIsReported) {
    ScratchDir dir;
    ResultFile out;
    EXPECT_FALSE(out.Begin("NOSUCH\\OUT.DAT"));
    EXPECT_NE(out.Error(), 0);
    EXPECT_FALSE(out.Finish());
}

TEST(ResultFile, AReplaceThatFailsKeepsTheTarget) {
    ScratchDir dir;
    // A directory in the target's place cannot be renamed over.
    dir.MakeDir("OUT.DAT/inner");
    ResultFile out;
    ASSERT_TRUE(out.Begin("OUT.DAT"));
    out.Line("new");
    EXPECT_FALSE(out.Finish());
    EXPECT_NE(out.Error(), 0);
    EXPECT_FALSE(dir.Exists("OUT.$$$"));
    EXPECT_TRUE(dir.Exists("OUT.DAT/inner"));
}

} // namespace
