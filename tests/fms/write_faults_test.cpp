// Every write path, failed at each of its host calls in turn: each time the
// new file is whole, or the old file and its backup are exactly as they
// were and the failure is told (never a success notice), and no work or
// temporary file is left.
#include "console/file_services.h"
#include "console/keys.h"
#include "console/result_file.h"
#include "fms/listing_commands.h"
#include "listing_fixture.h"
#include "platform/fault_seam.h"

#include <cerrno>
#include <functional>
#include <map>
#include <optional>

using namespace listing_test;

namespace {

using Files = std::map<std::string, std::optional<std::string>>; // nullopt: absent

// One way of writing files, with the directory's contents before it and after a success. The two
// functions are separate so that faults are armed only once prepare has finished.
struct WritePath {
    const char* name;
    Files before, after;
    // In the child: everything up to the write (loading, editing).
    std::function<void()> prepare;
    // In the child: the write itself; true when it says it succeeded.
    std::function<bool()> write;
    bool tellsOnScreen; // a failure is told in a box (else by its error number)
    bool linksFail = false; // every hard link fails, as on a file system without them
    // Left empty, the first name in after is taken. The map is sorted, so a listing path must name
    // its target: LIST.BAK comes before LIST.FMS.
    std::string target = ""; // the file replaced (else the only one named)
};

// Count writes its numbers out in this order and reads them back in the same order.
constexpr FaultOp AllOps[] = {FaultOp::Open,   FaultOp::Read,   FaultOp::Write,
                              FaultOp::Fsync,  FaultOp::Link,   FaultOp::Rename,
                              FaultOp::Unlink, FaultOp::Truncate, FaultOp::Close};
constexpr int Errors[] = {ENOSPC, EIO, EACCES};

// The nth call of one kind, counted from 1. With shortCount the call moves only part of its bytes
// and hostErrno is 0; the write may then still succeed.
struct Fault {
    FaultOp op;
    long long nth;
    int hostErrno;
    bool shortCount;
};

std::string Describe(const WritePath& p, const Fault& f) {
    return std::string(p.name) + ": call " + std::to_string(f.nth) + " of kind " +
           std::to_string(static_cast<int>(f.op)) + (f.shortCount ? " short" : " errno " + std::to_string(f.hostErrno));
}

// Walk first runs the path without a fault to count its host calls, then has Check run it afresh
// for each call and error. Each run starts from the files that Lay puts down, so no run sees what
// an earlier one left.
class WriteFaultsTest : public ListingTest {
  protected:
    // Clears the directory first, so a work file left by the last run cannot be blamed on this
    // one. A name with nullopt stays absent.
    void Lay(const Files& files) {
        for (const auto& e : std::filesystem::directory_iterator(dir_)) std::filesystem::remove_all(e.path());
        for (const auto& [name, bytes] : files)
            if (bytes) WriteAll(name, *bytes);
    }

    // The number of calls of each kind the path makes with no fault.
    std::map<FaultOp, long long> Count(const WritePath& p) {
        Lay(p.before);
        Scenario s(
            [&p] {
                p.prepare();
                // The calls made by prepare must not count: Check arms its fault after prepare, so
                // the nth call has to mean the same call in both.
                FaultDisarm();
                if (p.linksFail) FaultAlso(FaultOp::Link, FaultEveryCall, EPERM);
                bool ok = p.write();
                std::string counts;
                for (FaultOp op : AllOps) counts += std::to_string(FaultCalls(op)) + " ";
                ScenarioReport(ok ? "ok" : "failed");
                // The scenario runs in a child, so the numbers have to come back as text in a
                // report.
                ScenarioReport(counts);
                return 0;
            },
            In(dir_));
        EXPECT_TRUE(s.Ended()) << p.name << " waits without a fault:\n" << s.Screen();
        std::map<FaultOp, long long> calls;
        // The empty map makes Walk stop at its first assertion.
        if (s.Reports().size() < 2) return calls;
        EXPECT_EQ(s.Reports()[0], "ok") << p.name;
        std::istringstream in(s.Reports()[1]);
        for (FaultOp op : AllOps) in >> calls[op];
        // The faultless run must give exactly the expected files, or the comparisons in Check
        // would mean nothing.
        for (const auto& [name, bytes] : p.after) EXPECT_EQ(Read(name), bytes) << p.name << " " << name;
        return calls;
    }

    // Keeps an absent file apart from an empty one, which is the whole difference between before
    // and after for Create File.
    std::optional<std::string> Read(const std::string& name) {
        if (!Exists(name)) return std::nullopt;
        return ReadAll(name);
    }

    void Check(const WritePath& p, const Fault& f) {
        Lay(p.before);
        Scenario s(
            [&p, f] {
                p.prepare();
                FaultArm(f.op, f.nth, f.hostErrno, f.shortCount);
                if (p.linksFail) FaultAlso(FaultOp::Link, FaultEveryCall, EPERM);
                bool ok = p.write();
                FaultDisarm();
                ScenarioReport(ok ? "ok" : "failed");
                return 0;
            },
            In(dir_));
        std::string shown;
        // The screen is kept before each Enter, since the key may close the box that tells the
        // failure. Four keys at most, so a path that keeps asking fails the test instead of
        // hanging it.
        for (int keys = 0; !s.Ended() && keys < 4; ++keys) {
            shown += s.Screen();
            s.Key(Key::Enter);
        }
        const std::string what = Describe(p, f);
        ASSERT_TRUE(s.Ended()) << what;
        ASSERT_EQ(s.Reports().size(), 1u) << what;
        const bool ok = s.Reports()[0] == "ok";
        const bool told = shown.find(" occurred - ") != std::string::npos;
        if (p.tellsOnScreen && !ok) {
            EXPECT_TRUE(told) << what << ": a failure not told\n" << shown;
        }
        // A path that tells on screen may return true and still have shown an error, so there the
        // box decides; for the others the returned value does.
        const bool failed = p.tellsOnScreen ? told : !ok;
        // Each file is wholly old or wholly new. Without a failure told all
        // are new; after one, all are old, or only the steps after the
        // rename over the target failed and the target is new.
        bool anyNew = false;
        for (const auto& [name, after] : p.after) {
            const auto now = Read(name);
            const auto before = p.before.count(name) ? p.before.at(name) : std::nullopt;
            // Old backup or new backup is accepted here, but never a part of one.
            EXPECT_TRUE(now == before || now == after) << what << ": " << name << " mixed";
            if (!failed) {
                EXPECT_EQ(now, after) << what << ": " << name << " not written but success told";
            }
            anyNew |= now != before;
        }
        // For a listing, a new LIST.BAK beside an old LIST.FMS is rejected here: once a failure is
        // told, a changed file is accepted only if the target is new too.
        if (failed && anyNew) {
            const std::string target = p.target.empty() ? p.after.begin()->first : p.target;
            EXPECT_EQ(Read(target), p.after.at(target)) << what << ": failed after a partial replace";
        }
        for (const auto& e : std::filesystem::directory_iterator(dir_)) {
            const std::string name = e.path().filename().string();
            // Any name that is in neither map, such as LIST.$$$, is a leftover.
            EXPECT_TRUE(p.before.count(name) || p.after.count(name)) << what << ": left " << name;
        }
    }

    void Walk(const WritePath& p) {
        std::map<FaultOp, long long> calls = Count(p);
        ASSERT_FALSE(calls.empty());
        int checked = 0;
        for (FaultOp op : AllOps) {
            for (long long n = 1; n <= calls[op]; ++n) {
                // A path with two Write calls gets eight runs for them: three errors and one short
                // count for each call.
                for (int error : Errors) Check(p, {op, n, error, false});
                if (op == FaultOp::Read || op == FaultOp::Write) Check(p, {op, n, 0, true});
                ++checked;
                // An assertion that fails in Check returns only from Check, so the walk has to
                // look for itself; it stops at the first failing call.
                if (HasFatalFailure() || HasFailure()) return;
            }
        }
        // Counts that were all zero would otherwise pass without a single fault tried.
        EXPECT_GT(checked, 0) << p.name;
    }
};

const std::string OldList = TestListing(30, 44);
const std::string NewList = TestListing(30, 44).substr(3 * 82);

void ConfigureListing(bool ems, bool sharing) {
    ManagerConfig.DescLength = 44;
    ManagerConfig.AutoBackup = true;
    ManagerConfig.BackupExt = "BAK";
    ManagerConfig.FileSharing = sharing;
    ManagerConfig.UseEms = ems;
    CurFile = "LIST.FMS";
    // The pages are set up before the load, so that the listing is loaded into them.
    if (ems) {
        EmsSetup();
        SetFlag(EmsStoreInUse, true);
    }
    LoadListing();
    FmsStore.DeleteLines(1, 2);
}

// After a success the old listing has become the backup and the previous backup is gone, so both
// files change and both are checked.
WritePath ListingPath(const char* name, bool ems, bool sharing, std::function<bool()> write) {
    return {name,
            {{"LIST.FMS", OldList}, {"LIST.BAK", "previous backup\r\n"}},
            {{"LIST.FMS", NewList}, {"LIST.BAK", OldList}},
            [ems, sharing] { ConfigureListing(ems, sharing); },
            std::move(write),
            true,
            false,
            "LIST.FMS"};
}

TEST_F(WriteFaultsTest, WriteFile) { Walk(ListingPath("Write File", false, false, [] { return WriteListing(); })); }

TEST_F(WriteFaultsTest, ExitSaveInExpandedMemoryWithSharing) {
    Walk(ListingPath("Exit Save", true, true, [] { return ExitSaveListing(); }));
}

TEST_F(WriteFaultsTest, BackupCopiedWhereLinksFail) {
    WritePath p = ListingPath("backup copy", false, false, [] { return WriteListing(); });
    // The backup must come out the same with every hard link refused, and the faults then walk the
    // calls made in place of the link.
    p.linksFail = true;
    Walk(p);
}

TEST_F(WriteFaultsTest, CreateFile) {
    Walk({"Create File",
          {{"NEW.TXT", std::nullopt}},
          {{"NEW.TXT", ""}},
          [] {},
          [] {
              CreateFile("NEW.TXT");
              // CreateFile's result is read from the error state, so nothing may come between the
              // two calls.
              return !ErrorOccurred();
          },
          false});
}

TEST_F(WriteFaultsTest, ShuntFile) {
    const std::string entry = TestRecord(99, 44);
    Walk({"shunt file",
          {{"SHUNT.FMS", OldList}},
          {{"SHUNT.FMS", OldList + entry}},
          [entry] {
              ManagerConfig.DescLength = 44;
              SetFlag(ShuntOn, true);
              ShuntFile = "SHUNT.FMS";
              EntryBuffer.slot[0] = entry;
          },
          [] { return ShuntEntryBuffer(); },
          true});
}

TEST_F(WriteFaultsTest, ResultFile) {
    std::string report;
    // The 3000 lines come to 52890 bytes.
    for (int k = 0; k < 3000; ++k) report += "report line " + std::to_string(k) + "\r\n"; // several buffers
    Walk({"ResultFile",
          {{"REPORT.DAT", "old report\r\n"}},
          {{"REPORT.DAT", report}},
          [] {},
          [] {
              ResultFile out;
              if (!out.Begin("REPORT.DAT")) return false;
              // Line is given the text without its CR LF, yet the expected report has one after
              // each line.
              for (int k = 0; k < 3000; ++k) out.Line("report line " + std::to_string(k));
              return out.Finish();
          },
          false});
}

} // namespace
