/*
 * Runs the write, unload, new-listing and exit commands inside a Scenario and checks what they
 * tell the user and what state they leave behind. A test body puts its listing files in dir_, the
 * lambda sets up the store and calls the commands, and a command that prompts waits there until
 * the body sends a key. The check of a prompt's text therefore stands before the key that answers
 * it. The flags, file name and line count seen by the lambda come back as one report string,
 * compared after the last key.
 */
#include "listing_fixture.h"

#include "console/keys.h"
#include "fms/listing_commands.h"
#include "platform/program_exit.h"
#include "support/scenario.h"

namespace listing_test {
namespace {

using CommandsTest = ListingTest;

// Called inside the scenario's lambda, so that it reads the globals the command there has just
// changed. Flags print as 0 or 1, and the expected strings match this format character for
// character.
std::string State() {
    return "loaded=" + std::to_string(Flag(FmsLoaded)) +
           " written=" + std::to_string(Flag(FmsWritten)) +
           " shunt=" + std::to_string(Flag(ShuntOn)) + " cur=" + CurFile +
           " lines=" + std::to_string(LoadedLineCount());
}

// Expects LIST.FMS in the scenario's directory, with records built for a description length of 44.
// That length fixes the record width at 82 bytes, so it is set before the load splits the file
// into lines.
int LoadTestListing() {
    ManagerConfig.DescLength = 44;
    CurFile = "LIST.FMS";
    return EnsureLoaded() ? 0 : 1;
}

// Enter keeps the written listing; any other key unloads it and empties
// CurFile. Either way the flags are cleared and FmsWritten set.
TEST_F(CommandsTest, WriteFileKeepsOrUnloads) {
    struct Case {
        int key;
        const char* state;
    } cases[] = {
        {Key::Enter, "loaded=1 written=1 shunt=0 cur=LIST.FMS lines=7"},
        {'x', "loaded=0 written=1 shunt=0 cur= lines=0"},
    };
    for (auto& c : cases) {
        WriteAll("LIST.FMS", TestListing(8, 44));
        Scenario s(
            [] {
                LoadTestListing();
                FmsStore.DeleteLines(1, 0);
                // Turned on so that shunt=0 in the expected state shows the command clearing it.
                SetFlag(ShuntOn, true);
                ShuntFile = "SHUNT.FMS";
                WriteFileCommand();
                ScenarioReport(State());
                return 0;
            },
            In(dir_));
        EXPECT_TRUE(s.Contains("[Enter] Retains File in Memory. Any Other key UnLoads."));
        s.Key(c.key);
        ASSERT_TRUE(s.Ended());
        EXPECT_EQ(s.Reports().at(0), c.state);
        // Whichever key is pressed, the file has lost its first 82-byte record: 8 records (656
        // bytes) become 7 (574).
        EXPECT_EQ(ReadAll("LIST.FMS"), TestListing(8, 44).substr(82));
    }
}

TEST_F(CommandsTest, NothingLoadedIsTold) {
    Scenario s(
        [] {
            // CurFile is empty here, so three notices follow in turn: one from each command, then
            // one from EnsureLoaded, which returns false. Each needs its own Enter.
            WriteFileCommand();
            UnloadFileCommand();
            ScenarioReport(EnsureLoaded() ? "loaded" : "abandoned");
            return 0;
        },
        In(dir_));
    EXPECT_TRUE(s.Contains("No file loaded"));
    s.Key(Key::Enter);
    EXPECT_TRUE(s.Contains("No file loaded"));
    s.Key(Key::Enter);
    EXPECT_TRUE(s.Contains("No Directory Specified.  Use New FMS Prompt"));
    s.Key(Key::Enter);
    EXPECT_EQ(s.Reports().at(0), "abandoned");
}

TEST_F(CommandsTest, UnloadTellsAndKeepsCurFile) {
    WriteAll("LIST.FMS", TestListing(3, 44));
    Scenario s(
        [] {
            LoadTestListing();
            UnloadFileCommand();
            ScenarioReport(State());
            return 0;
        },
        In(dir_));
    EXPECT_TRUE(s.Contains("LIST.FMSUnloaded from Memory"));
    s.Key(Key::Enter);
    // Unlike the unload offered after Write File, this one keeps CurFile and leaves FmsWritten at
    // 0.
    EXPECT_EQ(s.Reports().at(0), "loaded=0 written=0 shunt=0 cur=LIST.FMS lines=0");
}

// EXit with an unwritten listing asks; a key other than Enter keeps the
// program and the listing.
TEST_F(CommandsTest, ExitAsksWhenTheListingIsUnwritten) {
    WriteAll("LIST.FMS", TestListing(3, 44));
    // The casts give both elements one type, which the braced list needs in a range-for.
    for (int key : {int('n'), int(Key::Enter)}) {
        Scenario s(
            [] {
                LoadTestListing();
                // Nothing was changed since the load, yet the question comes, because a load
                // leaves FmsWritten at 0. The call only returns the answer: the state is the same
                // after either key.
                bool end = ExitConfirmed();
                ScenarioReport(std::string(end ? "end " : "stay ") + State());
                return 0;
            },
            In(dir_));
        EXPECT_TRUE(s.Contains("Files Have NOT been Written To Disk."));
        s.Key(key);
        EXPECT_EQ(s.Reports().at(0), std::string(key == Key::Enter ? "end " : "stay ") +
                                         "loaded=1 written=0 shunt=0 cur=LIST.FMS lines=3");
    }
}

// A listing changed after Write File is unwritten again: EXit asks.
TEST_F(CommandsTest, ChangeAfterWritingMakesExitAsk) {
    WriteAll("LIST.FMS", TestListing(3, 44));
    Scenario s(
        [] {
            LoadTestListing();
            WriteFileCommand();
            FmsStore.SetLine(1, PadLine(FmsStore.LineAt(1))); // the same text: no change
            bool quiet = Flag(FmsWritten);
            FmsStore.SetLine(2, TestLine(99, 44));
            // The report "10" reads: still marked written after the identical SetLine, then exit
            // declined with 'n' after the real change.
            bool end = ExitConfirmed();
            ScenarioReport(std::to_string(quiet) + std::to_string(end));
            return 0;
        },
        In(dir_));
    // Another key would unload the listing and leave SetLine no lines to work on.
    s.Key(Key::Enter); // keep the listing after writing it
    EXPECT_TRUE(s.Contains("Files Have NOT been Written To Disk."));
    s.Key('n');
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(s.Reports().at(0), "10");
}

TEST_F(CommandsTest, NewFmsOverAnUnwrittenListingAsksFirst) {
    WriteAll("LIST.FMS", TestListing(3, 44));
    Scenario s(
        [] {
            LoadTestListing();
            NewFmsCommand();
            ScenarioReport(State());
            return 0;
        },
        In(dir_));
    EXPECT_TRUE(s.Contains("Currently Loaded FMS Must be Written"));
    // This key abandons the command, with the old listing and its name untouched.
    s.Key('q');
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(s.Beeps(), 1);
    EXPECT_EQ(s.Reports().at(0), "loaded=1 written=0 shunt=0 cur=LIST.FMS lines=3");
}

TEST_F(CommandsTest, NewFmsLoadsTheNamedListing) {
    WriteAll("LIST.FMS", TestListing(3, 44));
    // The differing line counts, 3 and 5, show which file was loaded.
    WriteAll("OTHER.FMS", TestListing(5, 44));
    Scenario s(
        [] {
            ManagerConfig.DescLength = 44;
            NewFmsCommand();
            ScenarioReport(State());
            return 0;
        },
        In(dir_));
    s.Type("OTHER.FMS");
    s.Key(Key::Enter);
    EXPECT_TRUE(s.Contains("OTHER.FMS Loaded"));
    s.Key(Key::Enter);
    EXPECT_EQ(s.Reports().at(0), "loaded=1 written=0 shunt=0 cur=OTHER.FMS lines=5");
}

// A driver older than 3.2 leaves the listing in ordinary memory.
TEST_F(CommandsTest, EarlyDriverFallsBackToOrdinaryMemory) {
    WriteAll("LIST.FMS", TestListing(4, 44));
    Scenario s(
        [] {
            ManagerConfig.UseEms = true;
            CurFile = "LIST.FMS";
            SetUpExpandedMemory();
            // Read before the load, to show that the set-up itself declined expanded memory.
            bool ems = Flag(EmsStoreInUse);
            LoadTestListing();
            ScenarioReport(std::to_string(ems) + " " + State());
            return 0;
        },
        In(dir_, {{"TARN_EMS_VERSION", "3.0"}}));
    // No key is sent, as the refusal message does not wait for one.
    ASSERT_TRUE(s.Ended());
    EXPECT_TRUE(s.Contains("Error - EMS version is earier than 3.2"));
    EXPECT_EQ(s.Reports().at(0), "0 loaded=1 written=0 shunt=0 cur=LIST.FMS lines=4");
}

// Exit Save in expanded memory writes the listing and gives the pages back.
TEST_F(CommandsTest, ExitSaveWritesAndReleasesThePages) {
    WriteAll("LIST.FMS", TestListing(400, 44));
    Scenario s(
        [] {
            // All three settings come before the set-up, which works out its pages from the
            // listing: 400 div 199 + 3 = 5 pages at this width.
            ManagerConfig.UseEms = true;
            ManagerConfig.DescLength = 44;
            CurFile = "LIST.FMS";
            SetUpExpandedMemory();
            LoadTestListing();
            FmsStore.DeleteLines(1, 0);
            bool end = ExitSaveListing();
            int32_t free = 0, total = 0;
            EmsGetPageCounts(free, total);
            // Total less free is the number of pages still held, so "1 0" means the save succeeded
            // and all 5 pages went back.
            ScenarioReport(std::to_string(end) + " " + std::to_string(total - free));
            // Holds the program so that row 25 can be read before EndProgram closes the screen.
            WaitKey();
            EndProgram(0);
            return 0;
        },
        In(dir_));
    EXPECT_EQ(s.Reports().at(0), "1 0");
    EXPECT_EQ(s.Row(25).substr(21, 32), "Released all memory for handle 1");
    // The screen goes with the program: the notice is shown again after it.
    s.Key(Key::Enter);
    EXPECT_TRUE(s.Ended());
    EXPECT_EQ(s.ConsoleOutput(), "Released all memory for handle 1\n");
    EXPECT_EQ(ReadAll("LIST.FMS"), TestListing(400, 44).substr(82));
}

} // namespace
} // namespace listing_test
