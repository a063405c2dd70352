// The date and size check run as the sysop runs it: answers typed at its
// questions, the listing file and the disk files' stamps read afterwards.
#include <gtest/gtest.h>

#include <filesystem>

#include "console/app_state.h"
#include "console/keys.h"
#include "console/message_table.h"
#include "fms/ems_store.h"
#include "fms/fms_line.h"
#include "fms/listing_store.h"
#include "platform/fault_seam.h"
#include "support/disk_files.h"
#include "support/scenario.h"
#include "support/scratch_dir.h"
#include "tools/date_size_check.h"

namespace {

constexpr int D = 44;

std::string Line(const std::string& name, const std::string& size, const std::string& date) {
    std::string line = BuildEntryLine({name, "", date, "a description", "GA "}, D).substr(0, 80);
    PutField(line, SizeCol, SizeWidth,
             std::string(8 - std::min<size_t>(8, size.size()), ' ') + size);
    return line;
}

std::string Listing(const std::vector<std::string>& lines, const std::string& end = "\r\n",
                    bool trimmed = false) {
    std::string out;
    for (std::string l : lines) {
        if (trimmed) l.erase(l.find_last_not_of(' ') + 1);
        out += l + end;
    }
    return out;
}

class DateSizeCheckTest : public ::testing::Test {
  protected:
    // A disk file of `size` bytes stamped with the date.
    void Disk(const std::string& rel, size_t size, int y, int mo, int d) {
        dir.Write(rel, std::string(size, 'x'));
        StampHostFile(dir.Host(rel), y, mo, d);
    }
    // The check on LISTING.FMS with these download directories; `load`
    // loads the listing first (ordinary or expanded memory), `edit` then
    // changes its first line.
    std::function<int()> Program(std::vector<std::string> dirs, bool load = false, bool ems = false,
                                 bool edit = false) {
        return [=] {
            Attr = ColourAttributes;
            ManagerConfig.DescLength = D;
            ManagerConfig.DownloadDirs = dirs;
            ManagerConfig.UseEms = ems;
            CurFile = "LISTING.FMS";
            if (ems && EmsSetup() > 0) SetFlag(EmsStoreInUse, true);
            if (load) LoadListing();
            if (edit) FmsStore.SetLine(1, "* changed");
            DateSizeCheck();
            ScenarioReport(Flag(FmsLoaded) ? "loaded" : "unloaded");
            ScenarioReport(Flag(FmsLoaded) ? PadLine(FmsStore.LineAt(2)).substr(0, 21) : "");
            ScenarioReport(std::to_string(StateFlags[DateSizePrompt]));
            return 0;
        };
    }
    ScenarioOptions Options() const { return ScenarioOptions{dir.Path(), {}, {}}; }
    // "End Search", then the notice about the loaded listing: a key each.
    static void EndSearchThenNotice(Scenario& s) {
        ASSERT_TRUE(s.Contains("End Search"));
        s.Type("  ");
        ASSERT_TRUE(s.Ended());
    }
    ScratchDir dir;
};

// Disk files against a listing: DATA.ZIP stands before A.ZIP, so a name
// found as a part of another would take the wrong line.
const std::vector<std::string> Entries = {
    "\\ Header of the listing",           Line("DATA.ZIP", "999", "01-01-90"),
    Line("A.ZIP", "100", "05-01-91"),   // its disk date has a blank before the 5
    Line("*C.ZIP", "50", "03-03-93"),   // comment-marked: still matched
    Line("T.ZIP", "{300}", "02-02-92"), // tagged: the braces do not count
    Line("\\OTHER.FMS", "1", "01-01-91"),
};

struct LineEnds {
    const char* end;
    bool trimmed;
};
class AutoCorrection : public DateSizeCheckTest, public ::testing::WithParamInterface<LineEnds> {};

TEST_P(AutoCorrection, DatesOnDiskAndSizesInTheListingsOwnColumns) {
    const std::string before = Listing(Entries, GetParam().end, GetParam().trimmed);
    dir.Write("LISTING.FMS", before);
    Disk("DL1/A.ZIP", 100, 1991, 5, 1);
    Disk("DL1/DATA.ZIP", 40, 1992, 7, 4);
    Disk("DL1/C.ZIP", 60, 1993, 3, 3);
    Disk("DL1/T.ZIP", 300, 1992, 2, 2);
    Disk("DL1/OTHER.FMS", 5, 1992, 2, 2);
    Disk("DL1/X.ZIP", 7, 1992, 2, 2); // not listed
    const std::string aStamp = HostStampText(dir.Host("DL1/A.ZIP"));

    Scenario s(Program({"DL1"}), Options());
    ASSERT_TRUE(s.Contains("TARN - MGR date/size Check"));
    s.Type("a");
    ASSERT_TRUE(s.Contains("End Search"));
    EXPECT_TRUE(s.Contains("DATA.ZIP     07-04-92<>01-01-90"));
    EXPECT_TRUE(s.Contains("DATA.ZIP     40      <>999"));
    s.Key(Key::Enter);
    ASSERT_TRUE(s.Contains(Msg(277)));
    s.Key(Key::Enter);
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(s.Reports().at(2), "0");

    std::string want = before;
    size_t data = want.find("DATA.ZIP"), c = want.find("*C.ZIP");
    want.replace(data + 13, 8, "      40");
    want.replace(c + 13, 8, "      60");
    EXPECT_EQ(dir.Read("LISTING.FMS"), want);
    EXPECT_EQ(HostStampText(dir.Host("DL1/DATA.ZIP")), "01-01-1990 12:00");
    EXPECT_EQ(HostStampText(dir.Host("DL1/C.ZIP")), "03-03-1993 09:30");
    EXPECT_EQ(HostStampText(dir.Host("DL1/A.ZIP")), aStamp);
}

INSTANTIATE_TEST_SUITE_P(LineEndings, AutoCorrection,
                         ::testing::Values(LineEnds{"\r\n", false}, LineEnds{"\n", true}));

TEST_F(DateSizeCheckTest, PromptIgnoresOrChangesBothValues) {
    dir.Write("LISTING.FMS",
              Listing({Line("A.ZIP", "10", "01-01-91"), Line("B.ZIP", "20", "02-02-92")}));
    Disk("DL1/A.ZIP", 11, 1991, 1, 2);
    Disk("DL1/B.ZIP", 21, 1992, 2, 3);
    const std::string aStamp = HostStampText(dir.Host("DL1/A.ZIP"));
    Scenario s(Program({"DL1"}), Options());
    s.Type("x"); // asked again
    ASSERT_TRUE(s.Contains("[A]uto  [P]rompt"));
    s.Type("p");
    ASSERT_TRUE(s.Contains("[C]hange Entry Or (I)gnore?"));
    EXPECT_TRUE(s.Contains("A.ZIP        01-02-91<>01-01-91"));
    s.Type("i");
    ASSERT_TRUE(s.Contains("[C]hange Entry Or (I)gnore?"));
    s.Type("c");
    EndSearchThenNotice(s);
    EXPECT_EQ(s.Reports().at(2), "-1");
    EXPECT_EQ(dir.Read("LISTING.FMS"),
              Listing({Line("A.ZIP", "10", "01-01-91"), Line("B.ZIP", "21", "02-02-92")}));
    EXPECT_EQ(HostStampText(dir.Host("DL1/A.ZIP")), aStamp);
    EXPECT_EQ(HostStampText(dir.Host("DL1/B.ZIP")), "02-02-1992 12:00");
}

TEST_F(DateSizeCheckTest, EscTypedDuringTheSecondDirectoryEndsAfterIt) {
    dir.Write("LISTING.FMS",
              Listing({Line("A.ZIP", "1", "01-01-91"), Line("B.ZIP", "2", "01-01-91"),
                       Line("C.ZIP", "3", "01-01-91")}));
    Disk("DL1/A.ZIP", 1, 1991, 1, 1);
    Disk("DL2/B.ZIP", 9, 1991, 1, 1);
    Disk("DL2/B2.ZIP", 9, 1991, 1, 1);
    Disk("DL3/C.ZIP", 9, 1991, 1, 1);
    Scenario s(Program({"DL1", "DL2", "DL3"}), Options());
    s.Type("p");
    ASSERT_TRUE(s.Contains("[C]hange Entry Or (I)gnore?"));
    EXPECT_TRUE(s.Contains(" Loading Disk Directory  2"));
    s.TypeAhead("c\x1b");
    EndSearchThenNotice(s);
    EXPECT_EQ(dir.Read("LISTING.FMS"),
              Listing({Line("A.ZIP", "1", "01-01-91"), Line("B.ZIP", "9", "01-01-91"),
                       Line("C.ZIP", "3", "01-01-91")}));
}

TEST_F(DateSizeCheckTest, AMissingDirectoryEndsTheCheck) {
    const std::string listing = Listing({Line("A.ZIP", "1", "01-01-91")});
    dir.Write("LISTING.FMS", listing);
    Disk("DL2/A.ZIP", 5, 1991, 1, 1);
    Scenario s(Program({"NOSUCH", "DL2"}), Options());
    s.Type("a");
    ASSERT_TRUE(s.Contains(Msg(258)));
    s.Key(Key::Enter);
    ASSERT_TRUE(s.Ended()); // no "End Search", no notice about the loaded listing
    EXPECT_EQ(dir.Read("LISTING.FMS"), listing);
}

TEST_F(DateSizeCheckTest, AChangedListingIsUnloadedOnlyAfterAsking) {
    dir.Write("LISTING.FMS",
              Listing({Line("A.ZIP", "1", "01-01-91"), Line("B.ZIP", "2", "01-01-91")}));
    Disk("DL1/A.ZIP", 1, 1991, 1, 1);
    {
        Scenario s(Program({"DL1"}, true), Options());
        s.Key(Key::Esc); // at the first question: nothing done
        ASSERT_TRUE(s.Ended());
        EXPECT_EQ(s.Reports().at(0), "loaded");
    }
    {
        Scenario s(Program({"DL1"}, true, false, true), Options());
        s.Type("a");
        ASSERT_TRUE(s.Contains("Currently Loaded FMS Must be Written"));
        s.Type("x");
        ASSERT_TRUE(s.Ended());
        EXPECT_EQ(s.Reports().at(0), "loaded");
        EXPECT_EQ(s.Beeps(), 1);
    }
    for (bool edit : {true, false}) {
        Scenario s(Program({"DL1"}, true, false, edit), Options());
        s.Type("a");
        if (edit) s.Key(Key::Enter); // an untouched listing is not asked about
        EndSearchThenNotice(s);
        EXPECT_EQ(s.Reports().at(0), "unloaded");
    }
}

// In expanded memory the listing stays loaded: the size is corrected in
// its lines too, so that writing it later keeps the correction, also when
// lines were inserted above the entry since the load, and again when the
// file turns up in a second directory with another size.
TEST_F(DateSizeCheckTest, AListingKeptInExpandedMemoryGetsTheSizeToo) {
    const std::string comment = PadLine("* comment").substr(0, 80);
    for (bool inserted : {false, true}) {
        dir.Write("LISTING.FMS", Listing({comment, Line("B.ZIP", "2", "01-01-91")}));
        Disk("DL1/B.ZIP", 77, 1991, 1, 1);
        Disk("DL2/B.ZIP", 88, 1991, 1, 1);
        Scenario s(
            [inserted] {
                Attr = ColourAttributes;
                ManagerConfig.DescLength = D;
                ManagerConfig.DownloadDirs = {"DL1", "DL2"};
                ManagerConfig.UseEms = true;
                CurFile = "LISTING.FMS";
                if (EmsSetup() > 0) SetFlag(EmsStoreInUse, true);
                LoadListing();
                if (inserted) FmsStore.InsertLine(1, "* a new first line");
                DateSizeCheck();
                ScenarioReport(PadLine(FmsStore.LineAt(FmsStore.Count())).substr(0, 21));
                return 0;
            },
            Options());
        s.Type("a");
        ASSERT_TRUE(s.Contains("End Search"));
        s.Key(Key::Enter);
        ASSERT_TRUE(s.Ended()) << s.Screen(); // the loaded listing has it: no notice
        EXPECT_EQ(s.Reports().at(0), Line("B.ZIP", "88", "").substr(0, 21)) << inserted;
        EXPECT_EQ(dir.Read("LISTING.FMS"), Listing({comment, Line("B.ZIP", "88", "01-01-91")}));
    }
}

} // namespace

namespace {

// A listing date that is blank or no date cannot be given to the disk
// file: it is told on the window and the check goes on to its end.
TEST_F(DateSizeCheckTest, AListingDateThatIsNoDateIsToldAndTheCheckGoesOn) {
    for (const char* date : {"", "13-45-91"}) {
        dir.Write("LISTING.FMS",
                  Listing({Line("A.ZIP", "1", date), Line("B.ZIP", "1", "01-01-91")}));
        Disk("DL1/A.ZIP", 1, 1991, 1, 1);
        Disk("DL1/B.ZIP", 2, 1991, 1, 1);
        const std::string aStamp = HostStampText(dir.Host("DL1/A.ZIP"));
        Scenario s(Program({"DL1"}), Options());
        s.Type("a");
        EXPECT_TRUE(s.Contains("Error 81 occurred - Invalid date data")) << date;
        EndSearchThenNotice(s);
        EXPECT_EQ(s.ExitStatus(), 0);
        EXPECT_EQ(HostStampText(dir.Host("DL1/A.ZIP")), aStamp);
        EXPECT_EQ(dir.Read("LISTING.FMS"),
                  Listing({Line("A.ZIP", "1", date), Line("B.ZIP", "2", "01-01-91")}));
    }
}

} // namespace

namespace {

// The listing file gone since it was loaded: the check cannot read it and
// the loaded lines, now the only copy, stay.
TEST_F(DateSizeCheckTest, AListingFileThatCannotBeReadKeepsTheLoadedCopy) {
    dir.Write("LISTING.FMS", Listing({Line("A.ZIP", "1", "01-01-91")}));
    Disk("DL1/A.ZIP", 1, 1991, 1, 1);
    Scenario s(
        [] {
            Attr = ColourAttributes;
            ManagerConfig.DescLength = D;
            ManagerConfig.DownloadDirs = {"DL1"};
            CurFile = "LISTING.FMS";
            LoadListing();
            std::filesystem::remove("LISTING.FMS");
            DateSizeCheck();
            ScenarioReport(Flag(FmsLoaded) ? PadLine(FmsStore.LineAt(1)).substr(0, 5) : "unloaded");
            return 0;
        },
        Options());
    s.Type("a");
    ASSERT_TRUE(s.Contains("LISTING.FMS Can Not be Opened"));
    s.Key(Key::Enter);
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(s.Reports().at(0), "A.ZIP");
}

} // namespace

namespace {

// The memory for the listing file's lines refused: the menu says so, the
// loaded listing stays, and nothing on the disk changes.
TEST_F(DateSizeCheckTest, MemoryRefusedForTheLinesIsToldAndTheLoadedListingStays) {
    const std::string listing = Listing({Line("A.ZIP", "1", "01-01-91")});
    dir.Write("LISTING.FMS", listing);
    Disk("DL1/A.ZIP", 5, 1992, 2, 2);
    const std::string stamp = HostStampText(dir.Host("DL1/A.ZIP"));
    Scenario s(
        [] {
            Attr = ColourAttributes;
            ManagerConfig.DescLength = D;
            ManagerConfig.DownloadDirs = {"DL1"};
            CurFile = "LISTING.FMS";
            LoadListing();
            FaultNextAllocation();
            DateSizeCheck();
            FaultDisarm();
            ScenarioReport(Flag(FmsLoaded) ? PadLine(FmsStore.LineAt(1)).substr(0, 5) : "unloaded");
            return 0;
        },
        Options());
    s.Type("a");
    ASSERT_TRUE(s.Contains(Msg(kNotEnoughAvailableMemory)));
    s.Key(Key::Enter);
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(s.Reports().at(0), "A.ZIP");
    EXPECT_EQ(dir.Read("LISTING.FMS"), listing);
    EXPECT_EQ(HostStampText(dir.Host("DL1/A.ZIP")), stamp);
}

} // namespace
