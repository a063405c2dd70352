#include "console/result_file.h"

#include "console/file_services.h"
#include "platform/dos_fs.h"
#include "platform/fault_seam.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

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

// A write that fails, a large one too (it goes straight to the disk),
// is kept: later writes do nothing, Finish fails and the target stays.
TEST(ResultFile, AFailedWriteIsKeptAndTheTargetStays) {
    for (size_t size : {size_t{100}, size_t{100000}}) {
        ScratchDir dir;
        dir.Write("OUT.DAT", "old\r\n");
        ResultFile out;
        ASSERT_TRUE(out.Begin("OUT.DAT"));
        FaultWriteBudget(10, DosErrDiskFull);
        out.Write(std::string(size, 'x'));
        out.Write(std::string(70000, 'y'));
        EXPECT_FALSE(out.Finish()) << size;
        FaultWriteBudget(-1, 0);
        EXPECT_EQ(out.Error(), DosErrDiskFull) << size;
        EXPECT_EQ(dir.Read("OUT.DAT"), "old\r\n");
        EXPECT_FALSE(dir.Exists("OUT.$$$"));
    }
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

// ---- Several files written as one batch ----

const char* const BatchTargets[] = {"DOWNLOAD.ABC", "DOWNLOAD.DEF", "DOWNLOAD.GHI"};

// Old contents in the first two targets (the third is new), a batch that
// writes "new <name>" to each; Finish's result.
bool RunBatch(ScratchDir& dir, ResultBatch& batch) {
    dir.Write("DOWNLOAD.ABC", "old ABC\r\n");
    dir.Write("DOWNLOAD.DEF", "old DEF\r\n");
    for (const char* t : BatchTargets) {
        ResultFile* f = batch.Add(t);
        if (!f) return false;
        f->Line(std::string("new ") + t);
        f->Write(std::string(70000, 'x')); // past one buffer
    }
    return batch.Finish();
}

std::string NewText(const char* target) {
    return std::string("new ") + target + "\r\n" + std::string(70000, 'x');
}

// Nothing but the targets (and whatever the test put there) is left.
bool NoWorkFiles(const ScratchDir& dir) {
    for (auto& e : std::filesystem::directory_iterator(dir.Path()))
        if (e.path().filename().string().find('$') != std::string::npos) return false;
    return true;
}

TEST(ResultBatch, PutsEveryFileInPlaceWithOneSyncfsAndOneDirectorySync) {
    ScratchDir dir;
    ResultBatch batch;
    FaultDisarm();
    ASSERT_TRUE(RunBatch(dir, batch));
    for (const char* t : BatchTargets)
        EXPECT_EQ(dir.Read(t), NewText(t)) << t;
    EXPECT_EQ(batch.Placed(), std::vector<std::string>(std::begin(BatchTargets), std::end(BatchTargets)));
    EXPECT_TRUE(NoWorkFiles(dir));
    EXPECT_EQ(FaultCalls(FaultOp::Syncfs), 1);
    EXPECT_EQ(FaultCalls(FaultOp::Fsync), 1); // the directory, no file one by one
    EXPECT_EQ(FaultCalls(FaultOp::Rename), 3);
}

// The order of the durability steps in the seam's call log: every work
// file written before the one syncfs, the syncfs before the first rename,
// and the directory synced after the last.
TEST(ResultBatch, DataIsDurableBeforeTheFirstRenameAndTheDirectoryAfterTheLast) {
    ScratchDir dir;
    ResultBatch batch;
    FaultDisarm();
    FaultLogStart();
    ASSERT_TRUE(RunBatch(dir, batch));
    FaultLogStop();
    const std::vector<FaultCall>& log = FaultLog();
    auto first = [&](FaultOp op) {
        for (size_t i = 0; i < log.size(); ++i)
            if (log[i].op == op) return static_cast<long long>(i);
        return -1LL;
    };
    auto last = [&](FaultOp op, const std::string& pathPart = "") {
        long long at = -1;
        for (size_t i = 0; i < log.size(); ++i)
            if (log[i].op == op && log[i].path.find(pathPart) != std::string::npos)
                at = static_cast<long long>(i);
        return at;
    };
    const long long syncfs = first(FaultOp::Syncfs);
    ASSERT_GE(syncfs, 0);
    EXPECT_EQ(last(FaultOp::Syncfs), syncfs); // only one
    for (int k = 0; k < 3; ++k) {
        const std::string work = "DOWNLOAD.$$$" + std::to_string(k);
        EXPECT_GE(last(FaultOp::Write, work), 0) << work;
        EXPECT_LT(last(FaultOp::Write, work), syncfs) << work;
    }
    EXPECT_LT(syncfs, first(FaultOp::Rename));
    const long long dirSync = last(FaultOp::Fsync);
    EXPECT_EQ(first(FaultOp::Fsync), dirSync); // the directory's, no file's
    EXPECT_EQ(log[static_cast<size_t>(dirSync)].path, dir.Path());
    EXPECT_GT(dirSync, last(FaultOp::Rename));
}

// Every failure leaves each target old or new, whole, and no work file.
TEST(ResultBatch, AFailureLeavesEachTargetOldOrNewAndNoWorkFile) {
    struct Case {
        FaultOp op;
        long long nth;
        int placed; // targets that hold the new file afterwards
    } cases[] = {
        {FaultOp::Write, 1, 0},  {FaultOp::Write, 3, 0}, {FaultOp::Syncfs, 1, 0},
        {FaultOp::Rename, 1, 0}, {FaultOp::Rename, 2, 1}, {FaultOp::Rename, 3, 2},
        {FaultOp::Fsync, 1, 3}, // the directory: told, though every file is new
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        ResultBatch batch;
        FaultArm(c.op, c.nth, ENOSPC);
        EXPECT_FALSE(RunBatch(dir, batch));
        FaultDisarm();
        SCOPED_TRACE(static_cast<int>(c.op) * 100 + c.nth);
        EXPECT_NE(batch.Error(), 0);
        EXPECT_EQ(static_cast<int>(batch.Placed().size()), c.placed);
        EXPECT_EQ(dir.Read("DOWNLOAD.ABC"), c.placed > 0 ? NewText("DOWNLOAD.ABC") : "old ABC\r\n");
        EXPECT_EQ(dir.Read("DOWNLOAD.DEF"), c.placed > 1 ? NewText("DOWNLOAD.DEF") : "old DEF\r\n");
        EXPECT_EQ(dir.Exists("DOWNLOAD.GHI"), c.placed > 2);
        EXPECT_TRUE(NoWorkFiles(dir));
    }
}

TEST(ResultBatch, AnUnfinishedBatchChangesNothing) {
    ScratchDir dir;
    dir.Write("DOWNLOAD.ABC", "old\r\n");
    {
        ResultBatch batch;
        ASSERT_NE(batch.Add("DOWNLOAD.ABC"), nullptr);
        ASSERT_NE(batch.Add("DOWNLOAD.DEF"), nullptr);
        EXPECT_EQ(batch.Add("NOSUCH\\DOWNLOAD.GHI"), nullptr);
        EXPECT_NE(batch.Error(), 0);
        EXPECT_FALSE(batch.Finish());
    }
    EXPECT_EQ(dir.Read("DOWNLOAD.ABC"), "old\r\n");
    EXPECT_FALSE(dir.Exists("DOWNLOAD.DEF"));
    EXPECT_TRUE(NoWorkFiles(dir));

    // A target another program holds refuses the batch when it is added.
    const int held = OpenShared("DOWNLOAD.ABC");
    ASSERT_GT(held, 0);
    {
        ResultBatch batch;
        ASSERT_NE(batch.Add("DOWNLOAD.DEF"), nullptr);
        EXPECT_EQ(batch.Add("DOWNLOAD.ABC"), nullptr);
        EXPECT_EQ(batch.Error(), 86);
        EXPECT_FALSE(batch.Finish());
    }
    CloseFile(held);
    EXPECT_EQ(dir.Read("DOWNLOAD.ABC"), "old\r\n");
    EXPECT_FALSE(dir.Exists("DOWNLOAD.DEF"));
    EXPECT_TRUE(NoWorkFiles(dir));
}

// In the held directory the batch looks at each name less, and is as safe:
// a work file whose name no longer holds it (a link or another file put
// there) refuses the whole batch before any rename, a read-only target
// refuses it when added, and a target that is a link is replaced as
// without the hold.
TEST(ResultBatch, InTheHeldDirectoryNoNameThatChangedIsPutInPlace) {
    const struct {
        const char* what;
        int swap; // 0 nothing, 1 the work name a link, 2 another file there
    } cases[] = {{"as made", 0}, {"a link", 1}, {"another file", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        dir.Write("DOWNLOAD.ABC", "old ABC\r\n");
        dir.Write("ELSE.TXT", "elsewhere\r\n");
        ASSERT_EQ(DosHoldDirectory("."), 0);
        {
            ResultBatch batch;
            for (const char* t : {"DOWNLOAD.ABC", "DOWNLOAD.DEF"}) {
                ResultFile* f = batch.Add(t);
                ASSERT_NE(f, nullptr) << t;
                f->Line(std::string("new ") + t);
            }
            const std::string work = dir.Path() + "/DOWNLOAD.$$$1";
            if (c.swap == 1) {
                std::filesystem::remove(work);
                std::filesystem::create_symlink(dir.Path() + "/ELSE.TXT", work);
            } else if (c.swap == 2) {
                std::filesystem::remove(work);
                dir.Write("DOWNLOAD.$$$1", "not the work file\r\n");
            }
            EXPECT_EQ(batch.Finish(), c.swap == 0);
            EXPECT_EQ(batch.Error(), c.swap == 0 ? 0 : 86);
        }
        DosReleaseDirectory();
        EXPECT_EQ(dir.Read("DOWNLOAD.ABC"), c.swap == 0 ? "new DOWNLOAD.ABC\r\n" : "old ABC\r\n");
        EXPECT_EQ(dir.Exists("DOWNLOAD.DEF"), c.swap == 0);
        EXPECT_FALSE(std::filesystem::is_symlink(dir.Path() + "/DOWNLOAD.DEF"));
        EXPECT_EQ(dir.Read("ELSE.TXT"), "elsewhere\r\n");
    }

    ScratchDir dir;
    dir.Write("DOWNLOAD.ABC", "old ABC\r\n");
    ::chmod((dir.Path() + "/DOWNLOAD.ABC").c_str(), 0444);
    dir.Write("ELSE.TXT", "elsewhere\r\n");
    std::filesystem::create_symlink(dir.Path() + "/ELSE.TXT", dir.Path() + "/DOWNLOAD.LNK");
    ASSERT_EQ(DosHoldDirectory("."), 0);
    {
        ResultBatch batch;
        EXPECT_EQ(batch.Add("DOWNLOAD.ABC"), nullptr);
        EXPECT_EQ(batch.Error(), 87);
    }
    {
        ResultBatch batch;
        ResultFile* f = batch.Add("DOWNLOAD.LNK");
        ASSERT_NE(f, nullptr);
        f->Line("new LNK");
        EXPECT_TRUE(batch.Finish());
    }
    DosReleaseDirectory();
    EXPECT_EQ(dir.Read("DOWNLOAD.ABC"), "old ABC\r\n");
    EXPECT_FALSE(std::filesystem::is_symlink(dir.Path() + "/DOWNLOAD.LNK"));
    EXPECT_EQ(dir.Read("DOWNLOAD.LNK"), "new LNK\r\n");
    EXPECT_EQ(dir.Read("ELSE.TXT"), "elsewhere\r\n");
    EXPECT_TRUE(NoWorkFiles(dir));
}

} // namespace
