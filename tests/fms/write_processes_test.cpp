// Writes that another process meets: tarn-mgr killed at each host call of
// a write of a large listing, and two copies on one board writing at once
// and one after the other. Each copy is a forked process; where it stops or
// dies is set by the fault seam, so nothing depends on timing.
#include "console/keys.h"
#include "console/result_file.h"
#include "listing_fixture.h"
#include "platform/dos_fs.h"
#include "platform/fault_seam.h"
#include "platform/term_headless.h"

#include <csignal>
#include <functional>
#include <sys/wait.h>

using namespace listing_test;

namespace {

constexpr FaultOp AllOps[] = {FaultOp::Open,   FaultOp::Read,   FaultOp::Write,
                              FaultOp::Fsync,  FaultOp::Link,   FaultOp::Rename,
                              FaultOp::Unlink, FaultOp::Truncate, FaultOp::Close};

// What a copy saw on its screen each time it waited for a key.
std::string Seen;

// Starts a copy of the program running `body`; every time it waits for a
// key, the screen is kept in Seen and the next of `keys` (then Enter) is
// typed. The copy ends with body's result as its exit status.
pid_t StartCopy(std::function<int()> body, std::string keys = "") {
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid != 0) return pid;
    OpenConsole(ConsoleKind::Headless);
    Seen.clear();
    size_t typed = 0;
    headless::SetHandOver([&] {
        const TermCell* grid = headless::PresentedGrid();
        for (int i = 0; i < TermCells; ++i) Seen.push_back(static_cast<char>(grid[i].ch));
        if (typed > 16) ::_exit(90); // a copy that keeps waiting is a fault
        headless::PushKey(KeyText(1, typed < keys.size() ? keys[typed] : '\r'));
        ++typed;
    });
    ::_exit(body());
}

// Waits for the copy to end; its exit status, or 128 + the signal.
int Finish(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void AwaitStop(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, WUNTRACED);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the copy ended instead of stopping";
}

void Configure(bool sharing) {
    ManagerConfig.DescLength = 44;
    ManagerConfig.AutoBackup = true;
    ManagerConfig.BackupExt = "BAK";
    ManagerConfig.FileSharing = sharing;
    CurFile = "LIST.FMS";
}

// Loads the listing and deletes `drop` lines from its top.
bool LoadAndEdit(bool sharing, int drop) {
    Configure(sharing);
    LoadListing();
    if (!Flag(FmsLoaded)) return false;
    FmsStore.DeleteLines(1, drop - 1);
    return true;
}

constexpr int Written = 0, NotWritten = 1, LoadRefused = 2;
bool SeenText(const char* text) { return Seen.find(text) != std::string::npos; }

class WriteProcessesTest : public ListingTest {};

// ---- Killed while writing ----

TEST_F(WriteProcessesTest, KilledAtAnyCallLeavesAWholeListingAndItsBackup) {
    const int lines = 150000; // 12 MB: a write of many 1 MiB transfers
    const std::string oldList = TestListing(lines, 44);
    const std::string newList = oldList.substr(10 * 82);
    auto lay = [&] {
        WriteAll("LIST.FMS", oldList);
        WriteAll("LIST.BAK", "previous backup\r\n");
    };
    lay();
    pid_t counting = StartCopy([] {
        if (!LoadAndEdit(false, 10)) return LoadRefused;
        FaultDisarm();
        bool ok = WriteListing();
        std::string counts;
        for (FaultOp op : AllOps) counts += std::to_string(FaultCalls(op)) + " ";
        WriteAll("COUNTS", counts);
        return ok ? Written : NotWritten;
    });
    ASSERT_EQ(Finish(counting), Written);
    std::istringstream in(ReadAll("COUNTS"));
    int points = 0;
    for (FaultOp op : AllOps) {
        long long calls = 0;
        in >> calls;
        for (long long n = 1; n <= calls; ++n) {
            lay();
            pid_t copy = StartCopy([op, n] {
                if (!LoadAndEdit(false, 10)) return LoadRefused;
                FaultSignal(op, n, SIGKILL);
                return WriteListing() ? Written : NotWritten;
            });
            const std::string where = "killed at call " + std::to_string(n) + " of kind " +
                                      std::to_string(static_cast<int>(op));
            ASSERT_EQ(Finish(copy), 128 + SIGKILL) << where;
            const std::string listing = ReadAll("LIST.FMS");
            EXPECT_TRUE(listing == oldList || listing == newList) << where << ": listing not whole";
            ASSERT_TRUE(Exists("LIST.BAK")) << where << ": no backup";
            const std::string backup = ReadAll("LIST.BAK");
            EXPECT_TRUE(backup == "previous backup\r\n" || backup == oldList) << where << ": backup not whole";
            ++points;
            // The next write finds what the killed one left and cleans it up.
            if (listing != oldList) continue;
            pid_t again = StartCopy([] { return LoadAndEdit(false, 10) && WriteListing() ? Written : NotWritten; });
            ASSERT_EQ(Finish(again), Written) << where << ": the next write failed";
            EXPECT_EQ(ReadAll("LIST.FMS"), newList) << where;
            EXPECT_FALSE(Exists("LIST.$$$") || Exists("LIST.BAK$")) << where << ": left behind";
        }
    }
    EXPECT_GT(points, 20);
}

// Killed between its two renames, a write leaves the new listing in place
// and the old one only under LIST.BAK$. The next write puts the backup
// right before anything else, even when that write itself then fails.
TEST_F(WriteProcessesTest, AWriteAfterAKillBetweenTheRenamesPutsTheBackupRight) {
    const std::string oldList = TestListing(300, 44);
    const std::string newList = oldList.substr(10 * 82);
    WriteAll("LIST.FMS", oldList);
    WriteAll("LIST.BAK", "previous backup\r\n");
    pid_t killed = StartCopy([] {
        if (!LoadAndEdit(false, 10)) return LoadRefused;
        FaultSignal(FaultOp::Rename, 2, SIGKILL); // the second name over the backup
        return WriteListing() ? Written : NotWritten;
    });
    ASSERT_EQ(Finish(killed), 128 + SIGKILL);
    ASSERT_EQ(ReadAll("LIST.FMS"), newList);
    ASSERT_EQ(ReadAll("LIST.BAK$"), oldList);
    ASSERT_EQ(ReadAll("LIST.BAK"), "previous backup\r\n");

    pid_t failing = StartCopy([] {
        if (!LoadAndEdit(false, 5)) return LoadRefused;
        FaultArm(FaultOp::Write, 1, ENOSPC);
        return WriteListing() ? Written : NotWritten;
    });
    EXPECT_EQ(Finish(failing), NotWritten);
    EXPECT_EQ(ReadAll("LIST.FMS"), newList);
    EXPECT_EQ(ReadAll("LIST.BAK"), oldList);
    EXPECT_FALSE(Exists("LIST.BAK$") || Exists("LIST.$$$"));
}

// ---- Two copies on one board ----

class TwoCopies : public WriteProcessesTest, public ::testing::WithParamInterface<bool> {};

// Copy B loaded the listing and writes while copy A is in the middle of
// its write: B meets the sharing lock, nothing of B's reaches the disk, and
// A's write completes.
TEST_P(TwoCopies, WritingAtOnceTheSecondMeetsTheSharingConflict) {
    const bool sharing = GetParam();
    const std::string oldList = TestListing(3000, 44);
    WriteAll("LIST.FMS", oldList);
    WriteAll("LIST.BAK", "previous backup\r\n");
    pid_t b = StartCopy([sharing] {
        if (!LoadAndEdit(sharing, 5)) return LoadRefused;
        ::raise(SIGSTOP); // loaded; waits for its turn
        bool ok = WriteListing();
        return ok ? Written : SeenText("Error 86 occurred - Sharing conflict") ? NotWritten : 3;
    });
    AwaitStop(b);
    pid_t a = StartCopy([sharing] {
        if (!LoadAndEdit(sharing, 3)) return LoadRefused;
        FaultSignal(FaultOp::Write, 1, SIGSTOP); // holds the lock, work file begun
        return WriteListing() ? Written : NotWritten;
    });
    AwaitStop(a);
    ::kill(b, SIGCONT);
    EXPECT_EQ(Finish(b), NotWritten) << "B wrote over a listing A is writing";
    EXPECT_EQ(ReadAll("LIST.FMS"), oldList);
    EXPECT_EQ(ReadAll("LIST.BAK"), "previous backup\r\n");
    ::kill(a, SIGCONT);
    EXPECT_EQ(Finish(a), Written);
    EXPECT_EQ(ReadAll("LIST.FMS"), oldList.substr(3 * 82));
    EXPECT_EQ(ReadAll("LIST.BAK"), oldList);
    EXPECT_FALSE(Exists("LIST.$$$") || Exists("LIST.BAK$"));
}

// A writes its edit, then B, which loaded before A wrote, writes its own:
// B is asked, and by default (Enter) writes nothing, so A's edit stays; Y
// writes B's lines and A's listing becomes the backup.
TEST_P(TwoCopies, OneAfterTheOtherTheSecondIsAskedFirst) {
    const bool sharing = GetParam();
    const std::string oldList = TestListing(3000, 44);
    const std::string listA = oldList.substr(3 * 82), listB = oldList.substr(5 * 82);
    for (const char* answer : {"\r", "y"}) {
        WriteAll("LIST.FMS", oldList);
        std::filesystem::remove("LIST.BAK");
        pid_t b = StartCopy(
            [sharing] {
                if (!LoadAndEdit(sharing, 5)) return LoadRefused;
                ::raise(SIGSTOP);
                bool ok = WriteListing();
                if (!SeenText("LIST.FMS Changed on Disk Since Loaded")) return 3;
                return ok ? Written : NotWritten;
            },
            answer);
        AwaitStop(b);
        pid_t a = StartCopy([sharing] { return LoadAndEdit(sharing, 3) && WriteListing() ? Written : NotWritten; });
        ASSERT_EQ(Finish(a), Written);
        ::kill(b, SIGCONT);
        const bool yes = answer[0] == 'y';
        EXPECT_EQ(Finish(b), yes ? Written : NotWritten) << "answer " << answer;
        EXPECT_EQ(ReadAll("LIST.FMS"), yes ? listB : listA) << "answer " << answer;
        EXPECT_EQ(ReadAll("LIST.BAK"), yes ? listA : oldList) << "answer " << answer;
    }
}

// A copy holds each write just before the rename that puts a new file in
// a target's place; meanwhile the board, in another process, opens that
// target for writing and is refused (86): it cannot write an entry into
// the file about to become the backup, where it would be lost.
TEST_P(TwoCopies, EachTargetStaysLockedUntilItsRename) {
    const bool sharing = GetParam();
    const std::string oldList = TestListing(3000, 44);
    struct Case {
        const char* what;
        std::vector<std::string> targets, works; // in the order they are put in place
        std::function<int()> write;
    };
    const Case cases[] = {
        {"listing", {"LIST.FMS"}, {"LIST.$$$"},
         [sharing] { return LoadAndEdit(sharing, 3) && WriteListing() ? Written : NotWritten; }},
        {"result file", {"SORTED.FMS"}, {"SORTED.$$$"},
         [] {
             ResultFile out;
             if (!out.Begin("SORTED.FMS")) return NotWritten;
             out.Line("sorted");
             return out.Finish() ? Written : NotWritten;
         }},
        {"result files together", {"DOWNLOAD.ABC", "DOWNLOAD.XYZ"}, {"DOWNLOAD.$$$0", "DOWNLOAD.$$$1"},
         [] {
             ResultBatch batch;
             for (const char* name : {"DOWNLOAD.ABC", "DOWNLOAD.XYZ"}) {
                 ResultFile* f = batch.Add(name);
                 if (!f) return NotWritten;
                 f->Line("new");
             }
             return batch.Finish() ? Written : NotWritten;
         }},
    };
    auto lay = [&](const Case& c) {
        WriteAll("LIST.FMS", oldList);
        WriteAll("LIST.BAK", "previous backup\r\n");
        for (const std::string& t : c.targets)
            if (t != "LIST.FMS") WriteAll(t, "old\r\n");
    };
    for (const Case& c : cases) {
        for (std::size_t k = 0; k < c.targets.size(); ++k) {
            const std::string& target = c.targets[k];
            const std::string where = std::string(c.what) + ", " + target;
            // Which rename puts the target in place, from the log of a run.
            lay(c);
            pid_t counting = StartCopy([&c, &target] {
                FaultLogStart();
                const int result = c.write();
                long long n = 0, at = 0;
                for (const FaultCall& call : FaultLog())
                    if (call.op == FaultOp::Rename && ++n && at == 0 && call.to.ends_with("/" + target))
                        at = n;
                WriteAll("RENAME_AT", std::to_string(at));
                return result;
            });
            ASSERT_EQ(Finish(counting), Written) << where;
            const long long renameAt = std::stoll(ReadAll("RENAME_AT"));
            ASSERT_GT(renameAt, 0) << where;
            lay(c);
            pid_t copy = StartCopy([&c, renameAt] {
                FaultSignal(FaultOp::Rename, renameAt, SIGSTOP);
                return c.write();
            });
            AwaitStop(copy);
            if (!Exists(c.works[k])) { // a copy stopped elsewhere is not left behind
                ADD_FAILURE() << where << ": not held before its rename";
                ::kill(copy, SIGKILL);
                Finish(copy);
                continue;
            }
            for (DosOpenMode mode : {DosOpenMode::Write, DosOpenMode::ReadWrite}) {
                int board = 0;
                EXPECT_EQ(DosOpen(target, mode, board), 86) << where;
                if (board > 0) DosClose(board);
            }
            EXPECT_EQ(ReadAll(target), target == "LIST.FMS" ? oldList : "old\r\n") << where;
            ::kill(copy, SIGCONT);
            EXPECT_EQ(Finish(copy), Written) << where;
            if (target == "LIST.FMS") {
                EXPECT_EQ(ReadAll("LIST.FMS"), oldList.substr(3 * 82)) << where;
                EXPECT_EQ(ReadAll("LIST.BAK"), oldList) << where;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sharing, TwoCopies, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "SharingOn" : "SharingOff"; });

} // namespace
