#include "listing_fixture.h"

#include "console/keys.h"
#include "fms/listing_commands.h"
#include "platform/dos_fs.h"
#include "platform/text_basics.h"
#include "support/scenario.h"
#include "platform/fault_seam.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <random>

namespace listing_test {
namespace {

class StoreInBothModes : public ListingTest, public ::testing::WithParamInterface<Mode> {};

// Every line count around the 200-record block (and the page of 199
// lines at D = 44) loads line for line and writes back byte for byte.
TEST_P(StoreInBothModes, LoadsAndWritesBackByteForByte) {
    for (int d : {42, 44, 46}) {
        for (int lines : {1, 199, 200, 201, 400, 401, 6401}) {
            ManagerConfig.DescLength = d;
            std::string bytes = TestListing(lines, d);
            WriteAll("LIST.FMS", bytes);
            Load("LIST.FMS", GetParam());
            ASSERT_EQ(FmsStore.Count(), lines) << d << " " << lines;
            EXPECT_EQ(PadLine(FmsStore.LineAt(1)), TestLine(1, d));
            EXPECT_EQ(PadLine(FmsStore.LineAt(lines)), TestLine(lines, d));
            ASSERT_TRUE(WriteListing());
            EXPECT_EQ(ReadAll("LIST.FMS"), bytes) << d << " " << lines;
            EXPECT_FALSE(Exists("LIST.$$$"));
            UnloadListing();
            EmsRelease();
            SetFlag(EmsStoreInUse, false);
        }
    }
}

// Random inserts, deletes and replacements against a plain list of lines:
// the store must agree line for line and write exactly those lines.
TEST_P(StoreInBothModes, EditsAgreeWithAPlainListOfLines) {
    const int d = 44;
    WriteAll("LIST.FMS", TestListing(900, d));
    Load("LIST.FMS", GetParam());
    std::vector<std::string> model;
    for (int k = 1; k <= 900; ++k)
        model.push_back(TestLine(k, d));
    std::mt19937 rng(7);
    int next = 100000;
    for (int step = 0; step < 400; ++step) {
        int op = rng() % 3;
        int32_t count = static_cast<int32_t>(model.size());
        if (op == 0) {
            int32_t pos = 1 + rng() % (count + 1);
            std::vector<std::string> add;
            for (int n = 1 + rng() % 5; n > 0; --n)
                add.push_back(TestLine(next++, d));
            ASSERT_TRUE(FmsStore.InsertLines(pos, add));
            model.insert(model.begin() + (pos - 1), add.begin(), add.end());
        } else if (op == 1 && count > 1) {
            int32_t pos = 1 + rng() % count;
            int32_t extra = rng() % 4;
            FmsStore.DeleteLines(pos, extra);
            model.erase(model.begin() + (pos - 1),
                        model.begin() + std::min<int32_t>(count, pos + extra));
        } else {
            int32_t pos = 1 + rng() % count;
            std::string line = TestLine(next++, d);
            FmsStore.SetLine(pos, line);
            model[pos - 1] = line;
        }
        ASSERT_EQ(FmsStore.Count(), static_cast<int32_t>(model.size())) << step;
        int32_t probe = 1 + rng() % model.size();
        ASSERT_EQ(PadLine(FmsStore.LineAt(probe)), model[probe - 1]) << step;
        // The record read in place, on either side of the gap or in its page.
        const std::string_view record =
            Flag(EmsStoreInUse) ? EmsRecordAt(probe) : FmsStore.RecordAt(probe);
        ASSERT_EQ(record, model[probe - 1].substr(0, RecordWidth(d))) << step;
    }
    const int32_t count = FmsStore.Count();
    for (int32_t outside : {0, count + 1}) {
        EXPECT_TRUE(FmsStore.RecordAt(outside).empty());
        EXPECT_TRUE(EmsRecordAt(outside).empty());
    }
    if (Flag(EmsStoreInUse)) {
        EXPECT_TRUE(FmsStore.RecordAt(1).empty());
    }
    EXPECT_EQ(Lines(), model);
    ASSERT_TRUE(WriteListing());
    std::string expected;
    for (auto& line : model)
        expected += line.substr(0, RecordWidth(d));
    EXPECT_EQ(ReadAll("LIST.FMS"), expected);
}

// Slots 1 and 2 at position 10: slot 2 first, then slot 1, then the entry;
// a slot of three characters or fewer is left out; the buffer is emptied.
TEST_P(StoreInBothModes, InsertEntryPutsExtendedLinesAboveTheEntry) {
    WriteAll("LIST.FMS", TestListing(20, 44));
    Load("LIST.FMS", GetParam());
    EntryBuffer.slot[0] = TestLine(500, 44);
    EntryBuffer.slot[1] = BuildExtendedLine("first extended", 44);
    EntryBuffer.slot[2] = BuildExtendedLine("second extended", 44);
    EntryBuffer.slot[3] = "   ab";
    EntryBuffer.count = 3;
    SetFlag(ExtLinesPending, true);
    ASSERT_TRUE(FmsStore.InsertEntry(10));
    EXPECT_EQ(FmsStore.Count(), 23);
    EXPECT_EQ(PadLine(FmsStore.LineAt(10)), BuildExtendedLine("second extended", 44));
    EXPECT_EQ(PadLine(FmsStore.LineAt(11)), BuildExtendedLine("first extended", 44));
    EXPECT_EQ(PadLine(FmsStore.LineAt(12)), TestLine(500, 44));
    EXPECT_EQ(PadLine(FmsStore.LineAt(13)), TestLine(10, 44));
    EXPECT_FALSE(Flag(ExtLinesPending));
    for (auto& s : EntryBuffer.slot)
        EXPECT_TRUE(s.empty());

    // Without ExtLinesPending only the entry line goes in.
    EntryBuffer.slot[0] = TestLine(501, 44);
    EntryBuffer.slot[1] = BuildExtendedLine("not taken", 44);
    ASSERT_TRUE(FmsStore.InsertEntry(1));
    EXPECT_EQ(FmsStore.Count(), 24);
    EXPECT_EQ(PadLine(FmsStore.LineAt(1)), TestLine(501, 44));
}

TEST_P(StoreInBothModes, AppendEntryTakesEverySlotAndEmptiesThem) {
    WriteAll("LIST.FMS", TestListing(3, 44));
    Load("LIST.FMS", GetParam());
    EntryBuffer.slot[0] = TestLine(600, 44);
    EntryBuffer.slot[1] = BuildExtendedLine("one", 44);
    EntryBuffer.slot[2] = "  ab"; // short slots are appended too
    SetFlag(ExtLinesPending, true);
    ASSERT_TRUE(FmsStore.AppendEntry());
    ASSERT_EQ(FmsStore.Count(), 6);
    EXPECT_EQ(PadLine(FmsStore.LineAt(4)), WithLineEnd("  ab", 44));
    EXPECT_EQ(PadLine(FmsStore.LineAt(5)), BuildExtendedLine("one", 44));
    EXPECT_EQ(PadLine(FmsStore.LineAt(6)), TestLine(600, 44));
    for (auto& s : EntryBuffer.slot)
        EXPECT_TRUE(s.empty());
    EntryBuffer.slot[0] = TestLine(601, 44);
    ASSERT_TRUE(FmsStore.AppendEntry());
    EXPECT_EQ(FmsStore.Count(), 7);
    EXPECT_EQ(PadLine(FmsStore.LineAt(7)), TestLine(601, 44));
}

TEST_P(StoreInBothModes, SetLineCutsAndPadsTo84) {
    WriteAll("LIST.FMS", TestListing(3, 46));
    ManagerConfig.DescLength = 46;
    Load("LIST.FMS", GetParam());
    std::string longText = TestLine(9, 46) + "overflow";
    FmsStore.SetLine(2, longText);
    EXPECT_EQ(PadLine(FmsStore.LineAt(2)), longText.substr(0, 84));
    FmsStore.SetLine(3, "short");
    EXPECT_EQ(PadLine(FmsStore.LineAt(3)), PadLine("short"));
    FmsStore.SetLine(4, "beyond the last line"); // ignored
    EXPECT_EQ(FmsStore.Count(), 3);
}

// Lines first to last of a test listing, as other programs leave them:
// trailing blanks gone and each ended by `end`.
std::string EndedBy(int first, int last, const std::string& end, int d) {
    std::string out;
    for (int k = first; k <= last; ++k)
        out += std::string(TrimBlanksRight(TestLine(k, d).substr(0, VisibleWidth(d)))) + end;
    return out;
}

// Listings as other programs leave them, through the load in both memory
// modes. Whole CR LF records load line for line; a last line without its
// line end loads as a whole record. Lines that end in LF or CR alone, or
// are not as wide as a record, are refused with the first of them named
// (past the first MiB and the first pages too): nothing loaded, the file
// untouched.
// A listing of `lines` records whose line `bad` has a line feed in its text.
std::string StrayLineFeed(int lines, int bad, int d) {
    std::string bytes = TestListing(lines, d);
    bytes[static_cast<size_t>(bad - 1) * RecordWidth(d) + 20] = '\n';
    return bytes;
}

// A last line shorter than its record: its text, CR LF, then blanks.
std::string PaddedLast(const std::string& text, int d) {
    std::string record = text + "\r\n";
    record.resize(static_cast<size_t>(RecordWidth(d)), ' ');
    return record;
}

TEST_P(StoreInBothModes, LoadTakesRecordsAndRefusesOtherLines) {
    const int d = 44; // records of 82 bytes, lines of 80 characters
    // 13,000 records (1,066,000 bytes), then 20,000 lines a record would
    // hold two and more of.
    const std::string big = TestListing(13000, d) + EndedBy(13001, 33000, "\r\n", d);
    const struct {
        const char* what;
        std::string bytes;
        int32_t lines;       // when loaded
        std::string refusal; // what the refusal finds, after "LIST.FMS line "
    } cases[] = {
        {"CR LF records", TestListing(450, d), 450, ""},
        {"LF alone", EndedBy(1, 450, "\n", d), 0, "1 ends in LF, not CR LF"},
        {"CR alone", EndedBy(1, 450, "\r", d), 0, "1 ends in CR, not CR LF"},
        {"CR LF records, then LF alone", TestListing(420, d) + EndedBy(421, 450, "\n", d), 0,
         "421 ends in LF, not CR LF"},
        {"short records", EndedBy(1, 450, "\r\n", d), 0, "1 is 79 characters, not 80"},
        {"CR LF records, then short ones", TestListing(250, d) + EndedBy(251, 450, "\r\n", d), 0,
         "251 is 79 characters, not 80"},
        {"no final line end", TestListing(450, d) + "LAST.ZIP", 451, ""},
        {"over 1 MiB, later lines short", big, 0, "13001 is 79 characters, not 80"},
        // The load checks the lines piece by piece as it reads them: lines
        // across the ends of the first and second MiB, the one after, and
        // a last line padded to its record in a listing of several pieces.
        {"LF alone across the first MiB", StrayLineFeed(30000, 12788, d), 0,
         "12788 ends in LF, not CR LF"},
        {"LF alone after the first MiB", StrayLineFeed(30000, 12789, d), 0,
         "12789 ends in LF, not CR LF"},
        {"LF alone across the second MiB", StrayLineFeed(30000, 25576, d), 0,
         "25576 ends in LF, not CR LF"},
        {"LF alone in the last line", StrayLineFeed(30000, 30000, d), 0,
         "30000 ends in LF, not CR LF"},
        {"over 2 MiB, last line padded", TestListing(29999, d) + PaddedLast("LAST.ZIP", d), 30000,
         ""},
    };
    for (const auto& c : cases) {
        DiscardListingInBothModes();
        WriteAll("LIST.FMS", c.bytes);
        CurFile = "LIST.FMS";
        if (GetParam() == Mode::Expanded) {
            ManagerConfig.UseEms = true;
            ASSERT_GT(EmsSetup(), 0);
            SetFlag(EmsStoreInUse, true);
        }
        const StoreReport report = LoadListingCore();
        EXPECT_EQ(report.error, 0) << c.what;
        if (!c.refusal.empty()) {
            EXPECT_EQ(report.text, "LIST.FMS line " + c.refusal + ": the format check rewrites it")
                << c.what;
            EXPECT_FALSE(Flag(FmsLoaded)) << c.what;
            EXPECT_EQ(FmsStore.Count(), 0) << c.what;
            EXPECT_EQ(ReadAll("LIST.FMS"), c.bytes) << c.what;
            continue;
        }
        EXPECT_EQ(report.text, "") << c.what;
        ASSERT_TRUE(Flag(FmsLoaded)) << c.what;
        ASSERT_EQ(FmsStore.Count(), c.lines) << c.what;
        EXPECT_EQ(PadLine(FmsStore.LineAt(1)), TestLine(1, d)) << c.what;
        EXPECT_EQ(PadLine(FmsStore.LineAt(450)), TestLine(450, d)) << c.what;
        if (c.lines == 451) {
            EXPECT_EQ(PadLine(FmsStore.LineAt(451)), WithLineEnd("LAST.ZIP", d)) << c.what;
        }
    }
}

// The menu's load tells the refusal and leaves nothing loaded, in both
// memory modes; the command that asked for the listing goes no further.
TEST_P(StoreInBothModes, MenuLoadTellsTheLineThatIsNoRecord) {
    WriteAll("UNIX.FMS", EndedBy(1, 30, "\n", 44));
    const bool ems = GetParam() == Mode::Expanded;
    Scenario s(
        [ems] {
            CurFile = "UNIX.FMS";
            ManagerConfig.UseEms = ems;
            if (ems && EmsSetup() <= 0) return 1;
            SetFlag(EmsStoreInUse, ems);
            const bool loaded = EnsureLoaded();
            ScenarioReport(std::to_string(loaded) + "|" + std::to_string(Flag(FmsLoaded)) + "|" +
                           std::to_string(FmsStore.Count()));
            return 0;
        },
        In(dir_));
    EXPECT_TRUE(s.Contains("UNIX.FMS line 1 ends in LF, not CR LF")) << s.Screen();
    s.Type(" ");
    ASSERT_TRUE(s.Ended()) << s.Screen();
    EXPECT_EQ(s.Reports().at(0), "0|0|0");
    EXPECT_EQ(ReadAll("UNIX.FMS"), EndedBy(1, 30, "\n", 44));
}

INSTANTIATE_TEST_SUITE_P(Modes, StoreInBothModes, ::testing::Values(Mode::Ordinary, Mode::Expanded),
                         [](const auto& info) { return std::string(ModeName(info.param)); });

using StoreTest = ListingTest;

TEST_F(StoreTest, EmptyFileLoadsAsAnEmptyListing) {
    WriteAll("EMPTY.FMS", "");
    Load("EMPTY.FMS", Mode::Ordinary);
    EXPECT_EQ(FmsStore.Count(), 0);
    EntryBuffer.slot[0] = TestLine(1, 44);
    ASSERT_TRUE(FmsStore.InsertEntry(1));
    ASSERT_TRUE(WriteListing());
    EXPECT_EQ(ReadAll("EMPTY.FMS"), TestRecord(1, 44));
}

TEST_F(StoreTest, BackupNames) {
    struct Case {
        const char* listing;
        const char* backup;
    } cases[] = {
        {"NEW.FMS", "NEW.BAK"},
        {"NEW", "NEW.BAK"},
        {"A.B.C", "A.BAK"},
        {"C:\\BOARD.V2\\FILES.FMS", "C:\\BOARD.V2\\FILES.BAK"},
        {"..\\FILES", "..\\FILES.BAK"},
    };
    for (auto& c : cases)
        EXPECT_EQ(BackupName(c.listing, "BAK"), c.backup) << c.listing;
}

TEST_F(StoreTest, WriteWithBackupReplacesTheOldBackup) {
    for (const char* name : {"NEW.FMS", "NEW"}) {
        WriteAll(name, TestListing(5, 44));
        WriteAll("NEW.BAK", "an old backup");
        ManagerConfig.AutoBackup = true;
        Load(name, Mode::Ordinary);
        FmsStore.SetLine(1, TestLine(77, 44));
        ASSERT_TRUE(WriteListing());
        EXPECT_EQ(ReadAll("NEW.BAK"), TestListing(5, 44)) << name;
        EXPECT_EQ(ReadAll(name).substr(0, 82), TestRecord(77, 44));
        std::filesystem::remove(name);
    }
}

TEST_F(StoreTest, HeaderInLineOneNamesTheFileAfterWriting) {
    std::string header = WithLineEnd("\\ Area two (AREA2.FMS) files", 44).substr(0, 82);
    WriteAll("LIST.FMS", header + TestListing(2, 44));
    Load("LIST.FMS", Mode::Ordinary);
    ASSERT_TRUE(WriteListing());
    EXPECT_EQ(CurFile, "AREA2.FMS");
    EXPECT_FALSE(Exists("AREA2.FMS")); // written to LIST.FMS; the name is for later

    // Text in parentheses that is no file name leaves CurFile alone.
    header = WithLineEnd("\\ Files (see below) for you", 44).substr(0, 82);
    WriteAll("LIST.FMS", header + TestListing(2, 44));
    Load("LIST.FMS", Mode::Ordinary);
    ASSERT_TRUE(WriteListing());
    EXPECT_EQ(CurFile, "LIST.FMS");

    // A chain to a listing that exists: the lines in memory stay with the
    // file they were written to, so writing again cannot replace the other.
    WriteAll("AREA2.FMS", TestListing(7, 44));
    header = WithLineEnd("\\ Area one (AREA2.FMS) files", 44).substr(0, 82);
    WriteAll("LIST.FMS", header + TestListing(2, 44));
    Load("LIST.FMS", Mode::Ordinary);
    ASSERT_TRUE(WriteListing());
    EXPECT_EQ(CurFile, "LIST.FMS");
    ASSERT_TRUE(WriteListing());
    EXPECT_EQ(ReadAll("AREA2.FMS"), TestListing(7, 44));
    EXPECT_EQ(ReadAll("LIST.FMS"), header + TestListing(2, 44));
}

TEST_F(StoreTest, SortWorkFollowsItsLine) {
    WriteAll("LIST.FMS", TestListing(4, 44));
    Load("LIST.FMS", Mode::Ordinary);
    FmsStore.SortWork(3).numbers[0] = 33;
    FmsStore.InsertLine(1, TestLine(9, 44));
    EXPECT_EQ(FmsStore.SortWork(4).numbers[0], 33);
    FmsStore.DeleteLines(1, 1);
    EXPECT_EQ(FmsStore.SortWork(2).numbers[0], 33);
}

TEST_F(StoreTest, MemoryStaysCloseToTheFileSize) {
    const int lines = 50000;
    WriteAll("BIG.FMS", TestListing(lines, 42));
    ManagerConfig.DescLength = 42;
    Load("BIG.FMS", Mode::Ordinary);
    double ratio = double(FmsStore.MemoryBytes()) / double(int64_t(lines) * RecordWidth(42));
    EXPECT_LT(ratio, 1.5);
    for (int k = 0; k < 5000; ++k)
        FmsStore.InsertLine(lines / 2, TestLine(k, 42));
    ratio = double(FmsStore.MemoryBytes()) / double(int64_t(lines + 5000) * RecordWidth(42));
    EXPECT_LT(ratio, 1.5);
}

// ---- Through the screen: refusals and failures that wait for a key ----

// A load refused for memory leaves the listing, CurFile and the count; the
// notice names what remains only when a listing stays loaded.
TEST_F(StoreTest, RefusedLoadKeepsThePreviousListing) {
    WriteAll("SMALL.FMS", TestListing(10, 44));
    WriteAll("LARGE.FMS", TestListing(3000, 44));
    for (bool loadedBefore : {true, false}) {
        Scenario s(
            [loadedBefore] {
                ManagerConfig.DescLength = 44;
                CurFile = "SMALL.FMS";
                LoadListing(); // also leaves a small memory estimate
                if (!loadedBefore) UnloadListing();
                setenv("TARN_FREE_MEMORY", "300000", 1); // below the need of 3000 lines
                NewListing();
                ScenarioReport(CurFile + "|" + std::to_string(FmsStore.Count()) + "|" +
                               PadLine(FmsStore.LineAt(10)).substr(0, 12) + "|" +
                               std::to_string(Flag(FmsLoaded)) + "|" +
                               std::to_string(Flag(LoadFailed)));
                return 0;
            },
            In(dir_));
        EXPECT_TRUE(s.Contains("Enter New FMS at CurFile Prompt"));
        for (int i = 0; i < 12; ++i)
            s.Key(Key::Backspace);
        s.Type("LARGE.FMS");
        s.Key(Key::Enter);
        EXPECT_TRUE(s.Contains("Not Enough Available Memory to Load"));
        EXPECT_NE(s.Row(25).find(" 396560 MmNeed"), std::string::npos) << s.Row(25);
        s.Key(Key::Enter);
        if (loadedBefore) {
            EXPECT_TRUE(s.Contains("LARGE.FMS Not Loaded SMALL.FMS Remains in Memory"));
        } else {
            EXPECT_TRUE(s.Contains("LARGE.FMS Not Loaded")) << s.Screen();
            EXPECT_FALSE(s.Contains("Remains in Memory")) << s.Screen();
        }
        s.Key(Key::Enter);
        ASSERT_TRUE(s.Ended());
        ASSERT_EQ(s.Reports().size(), 1u);
        EXPECT_EQ(s.Reports()[0], loadedBefore ? "SMALL.FMS|10|F0000010.ZIP|1|1"
                                               : "SMALL.FMS|0|            |0|1");
    }
}

// The memory check passes but the host then refuses the buffer: the old
// lines are gone already, so nothing stays marked as loaded (a later write
// would put an empty listing over the file).
TEST_F(StoreTest, BufferRefusedAfterTheCheckLeavesNothingLoaded) {
    WriteAll("SMALL.FMS", TestListing(10, 44));
    WriteAll("LARGE.FMS", TestListing(3000, 44));
    Scenario s(
        [] {
            ManagerConfig.DescLength = 44;
            CurFile = "SMALL.FMS";
            LoadListing();
            FaultNextAllocation();
            NewListing();
            ScenarioReport(CurFile + "|" + std::to_string(Flag(FmsLoaded)));
            return 0;
        },
        In(dir_));
    for (int i = 0; i < 12; ++i)
        s.Key(Key::Backspace);
    s.Type("LARGE.FMS");
    s.Key(Key::Enter);
    EXPECT_TRUE(s.Contains("Not Enough Available Memory to Load"));
    s.Key(Key::Enter);
    ASSERT_TRUE(s.Ended()) << s.Screen();
    ASSERT_EQ(s.Reports().size(), 1u);
    EXPECT_EQ(s.Reports()[0], "SMALL.FMS|0");
    EXPECT_EQ(ReadAll("SMALL.FMS"), TestListing(10, 44));
}

// A write that fails part-way (a full disk) keeps the previous file and
// the previous backup, removes its work file and says so.
TEST_F(StoreTest, FailedWriteKeepsThePreviousFile) {
    std::string original = TestListing(500, 44);
    WriteAll("LIST.FMS", original);
    WriteAll("LIST.BAK", "previous backup");
    Scenario s(
        [] {
            ManagerConfig.DescLength = 44;
            ManagerConfig.AutoBackup = true;
            ManagerConfig.BackupExt = "BAK";
            CurFile = "LIST.FMS";
            LoadListing();
            FmsStore.DeleteLines(1, 99);
            FaultWriteBudget(20000, DosErrDiskFull);
            bool ok = WriteListing();
            ScenarioReport(ok ? "written" : "not written");
            return 0;
        },
        In(dir_));
    EXPECT_TRUE(s.Contains("Error 61 occurred - Disk is full")) << s.Screen();
    s.Key(Key::Enter);
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(s.Reports().at(0), "not written");
    EXPECT_EQ(ReadAll("LIST.FMS"), original);
    EXPECT_EQ(ReadAll("LIST.BAK"), "previous backup");
    EXPECT_FALSE(Exists("LIST.$$$"));
}

// A listing marked read-only is not replaced; nothing is lost.
TEST_F(StoreTest, ReadOnlyListingIsNotReplaced) {
    std::string original = TestListing(20, 44);
    WriteAll("LIST.FMS", original);
    Scenario s(
        [] {
            ManagerConfig.DescLength = 44;
            CurFile = "LIST.FMS";
            LoadListing();
            std::filesystem::permissions("LIST.FMS", std::filesystem::perms::owner_read);
            FmsStore.DeleteLines(1, 5);
            ScenarioReport(WriteListing() ? "written" : "not written");
            return 0;
        },
        In(dir_));
    EXPECT_TRUE(s.Contains("Read-only conflict")) << s.Screen();
    s.Key(Key::Enter);
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(s.Reports().at(0), "not written");
    EXPECT_EQ(ReadAll("LIST.FMS"), original);
    EXPECT_FALSE(Exists("LIST.$$$"));
}

// In a directory the program may not write to, the work file cannot be
// made: the listing stays. (Root writes anywhere, so this needs a user.)
TEST_F(StoreTest, ReadOnlyDirectoryLosesNothing) {
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores directory permissions";
    std::filesystem::create_directory("RO");
    std::string original = TestListing(20, 44);
    WriteAll("RO/LIST.FMS", original);
    std::filesystem::permissions("RO", std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_exec);
    Scenario s(
        [] {
            CurFile = "RO\\LIST.FMS";
            LoadListing();
            FmsStore.DeleteLines(1, 5);
            ScenarioReport(WriteListing() ? "written" : "not written");
            return 0;
        },
        In(dir_));
    s.Key(Key::Enter);
    std::filesystem::permissions("RO", std::filesystem::perms::owner_all);
    EXPECT_EQ(s.Reports().at(0), "not written");
    EXPECT_EQ(ReadAll("RO/LIST.FMS"), original);
}

// Another program replaces the listing just as the load opens it (a second
// tarn-mgr writing it, an editor saving it): the load reads the file it
// opened whole, at that file's length, and remembers that file, so a write
// after it puts back no old length and loses none of the new lines.
namespace swapped {
const char* Prepared = nullptr;
const char* Target = nullptr;
void ReplaceAtOpen(int) {
    ::rename(Prepared, Target);
}
} // namespace swapped

TEST_P(StoreInBothModes, AListingReplacedAsTheLoadOpensItIsReadWhole) {
    const int d = ManagerConfig.DescLength;
    WriteAll("LIST.FMS", TestListing(40, d));
    WriteAll("NEW.FMS", TestListing(43, d));
    const std::string prepared = std::filesystem::absolute("NEW.FMS").string();
    const std::string target = std::filesystem::absolute("LIST.FMS").string();
    swapped::Prepared = prepared.c_str();
    swapped::Target = target.c_str();
    CurFile = "LIST.FMS";
    if (GetParam() == Mode::Expanded) {
        ManagerConfig.UseEms = true;
        ASSERT_GT(EmsSetup(), 0);
        SetFlag(EmsStoreInUse, true);
    }
    // The first open of the listing's own name, found by a dry run.
    FaultLogStart();
    ASSERT_EQ(LoadListingCore().error, 0);
    FaultLogStop();
    long long nth = 0, opens = 0;
    for (const FaultCall& call : FaultLog()) {
        if (call.op != FaultOp::Open) continue;
        ++opens;
        if (nth == 0 && call.path == target) nth = opens;
    }
    ASSERT_GT(nth, 0);
    DiscardListingInBothModes();
    if (GetParam() == Mode::Expanded) {
        ASSERT_GT(EmsSetup(), 0);
        SetFlag(EmsStoreInUse, true);
    }
    struct sigaction act {}, old {};
    act.sa_handler = swapped::ReplaceAtOpen;
    ::sigaction(SIGUSR1, &act, &old);
    FaultSignal(FaultOp::Open, nth, SIGUSR1);
    const StoreReport report = LoadListingCore();
    FaultDisarm();
    ::sigaction(SIGUSR1, &old, nullptr);
    ASSERT_FALSE(std::filesystem::exists("NEW.FMS")) << "the listing was not replaced";
    EXPECT_EQ(report.error, 0);
    ASSERT_EQ(FmsStore.Count(), 43);
    EXPECT_EQ(PadLine(FmsStore.LineAt(43)), TestLine(43, d));
    // A write now is of the file that was read: nothing is refused or lost.
    EXPECT_TRUE(WriteListingCore(false).written);
    EXPECT_EQ(ReadAll("LIST.FMS"), TestListing(43, d));
}

} // namespace
} // namespace listing_test
