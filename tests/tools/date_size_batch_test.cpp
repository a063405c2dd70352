#include "platform/fault_seam.h"
#include "support/disk_files.h"
#include "tools/date_size_check.h"

#include "batch_fixture.h"

#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tools_test {
namespace {

// A listing of three entries against one directory: one whose size
// differs, one whose date differs, one that agrees, and a disk file the
// listing does not name.
class DateSizeBatch : public BatchTest {
  protected:
    void SetUp() override {
        BatchTest::SetUp();
        ManagerConfig.DownloadDirs = {"C:\\DL"};
        Disk("DL/SIZE.ZIP", 7, 1993, 1, 2);
        Disk("DL/DATE.ZIP", 5, 1994, 3, 4);
        Disk("DL/SAME.ZIP", 5, 1993, 1, 2);
        Disk("DL/OTHER.ZIP", 5, 1993, 1, 2);
        CurFile = "LIST.FMS";
    }
    void Disk(const std::string& rel, size_t size, int y, int mo, int d) {
        dir_->Write(rel, std::string(size, 'x'));
        StampHostFile(dir_->Host(rel), y, mo, d);
    }
    void Restore() {
        dir_->Write("LIST.FMS",
                    Join({Entry("SIZE.ZIP", "5"), Entry("DATE.ZIP", "5"), Entry("SAME.ZIP", "5")}));
        Disk("DL/SIZE.ZIP", 7, 1993, 1, 2);
        Disk("DL/DATE.ZIP", 5, 1994, 3, 4);
    }
    long long Stamp(const std::string& rel) {
        struct stat st {};
        ::stat(dir_->Host(rel).c_str(), &st);
        return static_cast<long long>(st.st_mtime);
    }
};

// Without --apply every difference is listed and nothing changes; with it,
// the listing and the disk dates are those the menu's Auto answer gives.
TEST_F(DateSizeBatch, ListsWithoutApplyAndCorrectsAsAutoWith) {
    Restore();
    Menu([] { DateSizeCheck(); }, {'A'});
    const std::string menuListing = dir_->Read("LIST.FMS");
    const long long menuStamp = Stamp("DL/DATE.ZIP");

    Restore();
    const std::string before = dir_->Read("LIST.FMS");
    const long long beforeStamp = Stamp("DL/DATE.ZIP");
    ASSERT_NE(before, menuListing);
    ASSERT_NE(beforeStamp, menuStamp);
    auto trimmed = [](std::string line) { return line.erase(line.find_last_not_of(" \r\n") + 1); };
    const std::vector<std::string> findings = {
        trimmed(Entry("DATE.ZIP", "5")) + "  <>  C:\\DL\\DATE.ZIP 5 03-04-94",
        trimmed(Entry("SIZE.ZIP", "5")) + "  <>  C:\\DL\\SIZE.ZIP 7 01-02-93",
    };

    ToolRequest request;
    ToolOutcome out;
    EXPECT_TRUE(BatchDateSizeCheck(request, out));
    EXPECT_EQ(out.status, ToolStatus::Findings);
    EXPECT_EQ(out.findings, findings);
    EXPECT_TRUE(out.written.empty());
    EXPECT_EQ(dir_->Read("LIST.FMS"), before);
    EXPECT_EQ(Stamp("DL/DATE.ZIP"), beforeStamp);

    request.apply = true;
    EXPECT_TRUE(BatchDateSizeCheck(request, out));
    EXPECT_EQ(out.status, ToolStatus::Findings);
    EXPECT_EQ(out.findings, findings);
    EXPECT_EQ(out.written, (std::vector<std::string>{"LIST.FMS"}));
    EXPECT_EQ(out.changed, (std::vector<std::string>{"C:\\DL\\DATE.ZIP"}));
    EXPECT_EQ(dir_->Read("LIST.FMS"), menuListing);
    EXPECT_EQ(Stamp("DL/DATE.ZIP"), menuStamp);

    // Once corrected, nothing is left to find.
    EXPECT_TRUE(BatchDateSizeCheck(request, out));
    EXPECT_EQ(out.status, ToolStatus::Ok);
    EXPECT_TRUE(out.findings.empty());
}

// A listing that cannot be opened and a directory with no files fail with
// the system's texts; nothing is written.
TEST_F(DateSizeBatch, FailuresTellWhy) {
    Restore();
    struct Case {
        std::string listing;
        std::vector<std::string> dirs;
        std::string text;
    } cases[] = {
        {"GONE.FMS", {"C:\\DL"}, "GONE.FMS Can Not be Opened"},
        {"LIST.FMS", {"C:\\NOWHERE"}, "Cannot Find Directory"},
        {"LIST.FMS", {}, "Cannot Find Directory"},
    };
    for (const Case& c : cases) {
        CurFile = c.listing;
        ManagerConfig.DownloadDirs = c.dirs;
        ToolRequest request;
        request.apply = true;
        ToolOutcome out;
        EXPECT_FALSE(BatchDateSizeCheck(request, out)) << c.text;
        EXPECT_EQ(out.status, ToolStatus::Failed) << c.text;
        EXPECT_EQ(out.errorText, c.text);
        EXPECT_TRUE(out.written.empty());
    }
}

// ---- The listing replaced whole ----

constexpr FaultOp AllOps[] = {FaultOp::Open,  FaultOp::Read,   FaultOp::Write,  FaultOp::Fsync,
                              FaultOp::Link,  FaultOp::Rename, FaultOp::Unlink, FaultOp::Truncate,
                              FaultOp::Close, FaultOp::Syncfs};

// Two sizes to correct, so that a listing written line by line would be
// caught half corrected.
class DateSizeApplyWhole : public DateSizeBatch {
  protected:
    void Lay() {
        Restore();
        dir_->Write("LIST.FMS", Join({Entry("SIZE.ZIP", "5"), Entry("DATE.ZIP", "5"),
                                      Entry("SAME.ZIP", "5"), Entry("MORE.ZIP", "5")}));
        Disk("DL/MORE.ZIP", 9, 1993, 1, 2);
        dir_->Write("LIST.BAK", "previous backup\r\n");
        ManagerConfig.AutoBackup = true;
    }
    bool Apply(ToolOutcome& out) {
        ToolRequest request;
        request.apply = true;
        return BatchDateSizeCheck(request, out);
    }
};

// Killed at every host call of the run in turn, the listing is the old one
// or the corrected one and its backup the previous one or the old listing;
// a run after one killed before the rename finishes the work and leaves
// no work file.
TEST_F(DateSizeApplyWhole, KilledAtAnyCallLeavesTheListingWhole) {
    Lay();
    const std::string oldList = dir_->Read("LIST.FMS");
    ToolOutcome out;
    FaultDisarm();
    ASSERT_TRUE(Apply(out));
    long long calls[FaultOpCount];
    for (FaultOp op : AllOps)
        calls[static_cast<int>(op)] = FaultCalls(op);
    const std::string newList = dir_->Read("LIST.FMS");
    ASSERT_NE(newList, oldList);
    EXPECT_EQ(dir_->Read("LIST.BAK"), oldList);

    int points = 0;
    for (FaultOp op : AllOps) {
        for (long long n = 1; n <= calls[static_cast<int>(op)]; ++n) {
            Lay();
            std::fflush(nullptr);
            const pid_t pid = ::fork();
            if (pid == 0) {
                FaultSignal(op, n, SIGKILL);
                ToolOutcome childOut;
                Apply(childOut);
                ::_exit(0);
            }
            int status = 0;
            ::waitpid(pid, &status, 0);
            const std::string where = "killed at call " + std::to_string(n) + " of kind " +
                                      std::to_string(static_cast<int>(op));
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << where;
            const std::string listing = dir_->Read("LIST.FMS");
            EXPECT_TRUE(listing == oldList || listing == newList) << where << ": listing not whole";
            const std::string backup = dir_->Read("LIST.BAK");
            EXPECT_TRUE(backup == "previous backup\r\n" || backup == oldList)
                << where << ": backup not whole";
            ++points;
            if (listing != oldList) continue;
            ASSERT_TRUE(Apply(out)) << where << ": " << out.errorText;
            EXPECT_EQ(dir_->Read("LIST.FMS"), newList) << where;
            EXPECT_FALSE(dir_->Exists("LIST.$$$") || dir_->Exists("LIST.BAK$"))
                << where << ": left behind";
        }
    }
    EXPECT_GT(points, 5);
}

// Another program holding the listing refuses the run before anything
// changes, the disk dates included; without AutoBackup no backup is made.
TEST_F(DateSizeApplyWhole, SharingConflictChangesNothingAndBackupFollowsTheSetting) {
    Lay();
    const std::string oldList = dir_->Read("LIST.FMS");
    const long long stamp = Stamp("DL/DATE.ZIP");
    const int holder = OpenShared("LIST.FMS");
    ASSERT_GT(holder, 0);
    ToolOutcome out;
    EXPECT_FALSE(Apply(out));
    CloseFile(holder);
    EXPECT_EQ(out.error, 86);
    EXPECT_NE(out.errorText.find("Sharing conflict"), std::string::npos) << out.errorText;
    EXPECT_TRUE(out.written.empty());
    EXPECT_EQ(dir_->Read("LIST.FMS"), oldList);
    EXPECT_EQ(Stamp("DL/DATE.ZIP"), stamp);

    std::filesystem::remove(dir_->Host("LIST.BAK"));
    ManagerConfig.AutoBackup = false;
    EXPECT_TRUE(Apply(out)) << out.errorText;
    EXPECT_NE(dir_->Read("LIST.FMS"), oldList);
    EXPECT_FALSE(dir_->Exists("LIST.BAK"));
}

// A write that fails leaves the listing as it was and says so; the dates
// wait for the listing, so the run fails with nothing changed.
TEST_F(DateSizeApplyWhole, AFailedWriteKeepsTheListingAndSaysWhy) {
    Lay();
    const std::string oldList = dir_->Read("LIST.FMS");
    const long long stamp = Stamp("DL/DATE.ZIP");
    ToolOutcome out;
    FaultArm(FaultOp::Rename, 1, ENOSPC);
    EXPECT_FALSE(Apply(out));
    FaultDisarm();
    EXPECT_EQ(out.status, ToolStatus::Failed);
    EXPECT_EQ(out.errorText, "Error 61 occurred - Disk is full.  LIST.FMS Not Written");
    EXPECT_TRUE(out.written.empty());
    EXPECT_TRUE(out.changed.empty());
    EXPECT_EQ(Stamp("DL/DATE.ZIP"), stamp);
    EXPECT_EQ(dir_->Read("LIST.FMS"), oldList);
    EXPECT_EQ(dir_->Read("LIST.BAK"), "previous backup\r\n");
    EXPECT_FALSE(dir_->Exists("LIST.$$$") || dir_->Exists("LIST.BAK$"));
}

} // namespace
} // namespace tools_test
