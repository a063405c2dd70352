#include "sort_format_fixture.h"

#include "fms/listing_commands.h"
#include "platform/dos_fs.h"
#include "tools/format_check.h"
#include "tools/format_line.h"
#include "platform/fault_seam.h"

namespace tools_test {
namespace {

using FormatCheckTest = ListingTest;

std::string State() {
    return std::string(Flag(FmsLoaded) ? "loaded" : "unloaded") + " " +
           std::to_string(LoadedLineCount());
}

int RunCheck() {
    FormatCheck();
    ScenarioReport(State());
    return 0;
}

// Lines of several lengths and kinds, as a file that is not loaded holds them.
std::string MixedFile(int d) {
    return "\\ A header\r\n" + std::string("my file.zip   1 234  01-02-93  short\r\n") +
           "      extended text\r\n" + std::string(600, 'x') + "\r\n" + "\r\n" +
           EntryRecord("GOOD.ZIP", "03-04-95", d);
}

// Each line of the file through the reformat, as the file's line reader
// gives them (without their line ends).
std::string Reformatted(const std::string& file, int d, bool full) {
    std::string out;
    for (std::string line : SplitLines(file)) {
        if (line.size() >= 2 && line.substr(line.size() - 2) == "\r\n")
            line.resize(line.size() - 2);
        FormatLine(line, d, full, out);
    }
    return out;
}

// Not loaded: the current listing file is read line by line; every line
// of NewForm.Fms has the full width of the description length.
TEST_F(FormatCheckTest, ListingFileNotLoaded) {
    for (int d : {44, 42}) {
        for (int key : {int('y'), int('n')}) {
            ManagerConfig.DescLength = d;
            CurFile = "LIST.FMS";
            WriteAll("LIST.FMS", MixedFile(d));
            Scenario s(RunCheck, In(dir_));
            EXPECT_TRUE(s.Contains("Check All Fields ?             (Y)or[N]   Y")) << s.Screen();
            s.Key(key);
            EXPECT_TRUE(s.Contains("NEWFORM.FMS is On Disk. You may load")) << s.Screen();
            s.Key(Key::Enter);
            ASSERT_TRUE(s.Ended());
            EXPECT_EQ(s.Reports().at(0), "unloaded 0");
            std::string result = ReadAll("NewForm.Fms");
            EXPECT_EQ(result, Reformatted(MixedFile(d), d, key == 'y'));
            for (const std::string& line : SplitLines(result))
                EXPECT_EQ(line.size(), static_cast<size_t>(d + 38)) << line;
            EXPECT_EQ(ReadAll("LIST.FMS"), MixedFile(d));
        }
    }
}

// Not loaded, lines ended by CR LF, a LF alone or a CR alone: each is a
// line of NewForm.Fms, none swallowed by the one before.
TEST_F(FormatCheckTest, EveryLineEndOfAFileNotLoaded) {
    ManagerConfig.DescLength = 44;
    CurFile = "LIST.FMS";
    const std::string file = "AAA\r\n BBB\n CCC\r\n DDD\rEEE";
    WriteAll("LIST.FMS", file);
    Scenario s(RunCheck, In(dir_));
    s.Key('n');
    s.Key(Key::Enter);
    ASSERT_TRUE(s.Ended()) << s.Screen();
    std::string expected;
    for (const char* line : {"AAA", " BBB", " CCC", " DDD", "EEE"}) FormatLine(line, 44, false, expected);
    EXPECT_EQ(ReadAll("NewForm.Fms"), expected);
    EXPECT_EQ(ReadAll("LIST.FMS"), file);
}

// Loaded, in both memory forms: the loaded lines are reformatted and the
// listing is unloaded; its file stays as it was.
TEST_F(FormatCheckTest, LoadedListing) {
    for (Mode mode : {Mode::Ordinary, Mode::Expanded}) {
        std::string listing = EntryRecord("lower.zip", "", 44, "") + ExtRecord("  moved", 44) +
                              TextRecord("\\ Header", 44);
        WriteAll("LIST.FMS", listing);
        Load("LIST.FMS", mode);
        Scenario s(RunCheck, In(dir_));
        s.Key(Key::Enter);
        EXPECT_TRUE(s.Contains("FMS has been Unloaded. NEWFORM.FMS is On")) << s.Screen();
        s.Key(Key::Enter);
        ASSERT_TRUE(s.Ended());
        EXPECT_EQ(s.Reports().at(0), "unloaded 0");
        std::string want =
            BuildEntryLine({"LOWER.ZIP", "1234", "?\?-?\?-?\?", "about lower.zip", "  ."}, 44)
                .substr(0, 82) +
            ExtRecord("moved", 44) + TextRecord("\\ Header", 44).replace(79, 1, ".");
        EXPECT_EQ(ReadAll("NewForm.Fms"), want) << ModeName(mode);
        EXPECT_EQ(ReadAll("LIST.FMS"), listing);
        TearDown();
        SetUp();
    }
}

// Esc at the question writes nothing; a changed listing is asked about
// and a key other than Enter leaves it loaded.
TEST_F(FormatCheckTest, EndsWithoutWriting) {
    WriteAll("LIST.FMS", listing_test::TestListing(4, 44));
    Load("LIST.FMS", Mode::Ordinary);
    Scenario esc(RunCheck, In(dir_));
    esc.Key(Key::Esc);
    ASSERT_TRUE(esc.Ended());
    EXPECT_EQ(esc.Reports().at(0), "loaded 4");

    Scenario changed(
        [] {
            FmsStore.DeleteLines(1, 0);
            return RunCheck();
        },
        In(dir_));
    changed.Key('n');
    EXPECT_TRUE(changed.Contains("Currently Loaded FMS Must be Written")) << changed.Screen();
    changed.Key('x');
    ASSERT_TRUE(changed.Ended());
    EXPECT_EQ(changed.Reports().at(0), "loaded 3");
    EXPECT_FALSE(Exists("NewForm.Fms"));
}

// A failed write keeps the previous NewForm.Fms, removes its work file
// before the notice waits (a full disk is not kept full), says why and
// leaves the listing loaded. Loaded or read from the file alike; the
// listing is long enough that the write fails while lines are checked.
TEST_F(FormatCheckTest, FailedWriteKeepsPreviousFile) {
    for (bool loaded : {true, false}) {
        WriteAll("NewForm.Fms", "previous");
        WriteAll("LIST.FMS", listing_test::TestListing(4000, 44));
        if (loaded)
            Load("LIST.FMS", Mode::Ordinary);
        else
            CurFile = "LIST.FMS";
        Scenario s(
            [] {
                FaultWriteBudget(1000, DosErrDiskFull);
                return RunCheck();
            },
            In(dir_));
        s.Key('y');
        EXPECT_TRUE(s.Contains("Error 61 occurred - Disk is full")) << s.Screen();
        EXPECT_FALSE(Exists("NewForm.$$$")) << loaded;
        s.Key(Key::Enter);
        ASSERT_TRUE(s.Ended());
        EXPECT_EQ(s.Reports().at(0), loaded ? "loaded 4000" : "unloaded 0");
        EXPECT_EQ(ReadAll("NewForm.Fms"), "previous");
        TearDown();
        SetUp();
    }
}

// Nothing loaded and no listing named, or a listing that cannot be opened:
// told, nothing written.
TEST_F(FormatCheckTest, NoListingToRead) {
    Scenario none(RunCheck, In(dir_));
    none.Key('y');
    EXPECT_TRUE(none.Contains("No Directory Specified.  Use New FMS Prompt")) << none.Screen();
    none.Key(Key::Enter);
    ASSERT_TRUE(none.Ended());

    CurFile = "MISSING.FMS";
    Scenario missing(RunCheck, In(dir_));
    missing.Key('y');
    EXPECT_TRUE(missing.Contains("MISSING.FMS Can Not be Opened")) << missing.Screen();
    missing.Key(Key::Enter);
    ASSERT_TRUE(missing.Ended());
    EXPECT_FALSE(Exists("NewForm.Fms"));
}

} // namespace
} // namespace tools_test
