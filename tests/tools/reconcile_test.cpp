#include "tools/reconcile.h"

#include "console/keys.h"
#include "console/message_table.h"
#include "platform/dos_fs.h"
#include "tools_fixture.h"
#include "platform/fault_seam.h"

#include <regex>

namespace tools_test {
namespace {

using ReconcileTest = ToolTest;

// The report's lines after its two heading lines.
std::vector<std::string> ReportBody(const std::string& report) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < report.size()) {
        std::size_t end = report.find("\r\n", at);
        if (end == std::string::npos) end = report.size();
        lines.push_back(report.substr(at, end - at));
        at = end + 2;
    }
    return lines.size() < 2 ? lines : std::vector<std::string>(lines.begin() + 2, lines.end());
}

std::string State() {
    return std::string("loaded=") + (Flag(FmsLoaded) ? "1" : "0");
}

// A listing with a name listed three times, names that differ only in
// case, an off-line tagged entry, an extended line, a header, a comment and
// a secured entry, against five directories: a file in three of them, an
// empty one in the middle and an empty last one.
class PlainBoard : public ReconcileTest {
  protected:
    void SetUp() override {
        ReconcileTest::SetUp();
        Directories({{"ABC.ZIP", "COMMON.ZIP", "ONDISK.ZIP", "TAGGED.ZIP", "SECRET.ZIP"},
                     {},
                     {"COMMON.ZIP", "DISKONLY.ZIP"},
                     {"COMMON.ZIP"},
                     {}});
        dir_->Write("LIST.FMS",
                    Join({Line("\\ Test listing"), Line("* a comment"), Entry("THRICE.ZIP"),
                          Entry("abc.zip"), Entry("THRICE.ZIP"), Line("  extended text"),
                          Entry("COMMON.ZIP"), Entry("TAGGED.ZIP", "{100}"), Entry("ONDISK.ZIP"),
                          Entry("=SECRET.ZIP"), Entry("THRICE.ZIP")}));
    }
};

const std::vector<std::string> SectionsOneAndTwo = {
    "File THRICE.ZIP has Multiple Copies in FMS directories",
    "File THRICE.ZIP has Multiple Copies in FMS directories",
    " ",
    Msg(231),
    Msg(235),
    "COMMON.ZIP has been found in C:\\DIR1 as a Multiple Filename.",
    "COMMON.ZIP has been found in C:\\DIR3 as a Multiple Filename.",
    "COMMON.ZIP has been found in C:\\DIR1 as a Multiple Filename.",
    "COMMON.ZIP has been found in C:\\DIR4 as a Multiple Filename.",
};

const std::vector<std::string> SectionsThreeAndFour = {
    " ",
    Msg(231),
    Msg(242),
    "THRICE.ZIP   in FMS Directories, does NOT appear in SubDirs",
    "THRICE.ZIP   in FMS Directories, does NOT appear in SubDirs",
    "THRICE.ZIP   in FMS Directories, does NOT appear in SubDirs",
    "abc.zip      in FMS Directories, does NOT appear in SubDirs",
    " ",
    Msg(231),
    Msg(245),
    "ABC.ZIP      in C:\\DIR1 does NOT appear in FMS listings",
    "DISKONLY.ZIP in C:\\DIR3 does NOT appear in FMS listings",
    "TAGGED.ZIP   in C:\\DIR1 does NOT appear in FMS listings",
};

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The whole run with the report: loaded in either memory mode, or read from
// the file when nothing is loaded. The loaded listing ends unloaded.
TEST_F(PlainBoard, AllFourSectionsOnScreenAndInTheReport) {
    struct Case {
        bool load;
        Mode mode;
    } cases[] = {{true, Mode::Ordinary}, {true, Mode::Expanded}, {false, Mode::Ordinary}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ModeName(c.mode)) + (c.load ? " loaded" : " not loaded"));
        dir_->Write("FILECOMP.DAT", "old report");
        Scenario s(
            [c] {
                if (c.load)
                    Load("LIST.FMS", c.mode);
                else
                    CurFile = "LIST.FMS";
                Reconcile();
                ScenarioReport(State());
                return 0;
            },
            HereWithMemory("654321"));
        EXPECT_TRUE(s.Contains("Write Result File To Disk ?    [Y]or[N]"));
        s.Key(Key::Enter); // a report
        s.Key(Key::Enter); // the plain search
        EXPECT_TRUE(s.Contains("**No matching files found. Check Path for Error: C:\\DIR2\\*.*"));
        EXPECT_EQ(s.Attr(s.CursorRow(), 7), 15);
        // Row 25 during the scan: the spinner, no "Sorting ..." left, the
        // free-memory figure of section 1.
        EXPECT_NE(std::string("|/-\\").find(static_cast<char>(s.Ch(25, 47))), std::string::npos);
        EXPECT_EQ(s.Row(25).substr(33, 11), std::string(11, ' '));
        EXPECT_EQ(s.Row(25).substr(64, 7), "654321 ");
        EXPECT_TRUE(s.Contains(" has Multiple Copies in FMS directories"));
        s.Key('x');
        EXPECT_TRUE(s.Contains("Continue and Cross Check  [Y]or[N]?"));
        EXPECT_TRUE(s.Contains("COMMON.ZIP has been found in C:\\DIR3 as a Multiple Filename."));
        s.Key('Y');
        EXPECT_TRUE(s.Contains(Msg(248)));
        EXPECT_TRUE(s.Contains("ABC.ZIP      in C:\\DIR1 does NOT appear in FMS listings"));
        EXPECT_TRUE(s.Contains("LIST.FMS Unloaded from Memory"));
        s.Key(Key::Enter);
        ASSERT_TRUE(s.Ended());
        EXPECT_EQ(s.Reports().at(0), "loaded=0");
        EXPECT_EQ(s.Beeps(), 0);
        const std::string report = dir_->Read("FILECOMP.DAT");
        EXPECT_TRUE(std::regex_search(
            report, std::regex("^" + Msg(231) + "\\d\\d-\\d\\d-\\d{4}\r\n" + Msg(231) + "\r\n")));
        EXPECT_EQ(ReportBody(report), Concat(SectionsOneAndTwo, SectionsThreeAndFour));
        EXPECT_FALSE(dir_->Exists("FILECOMP.$$$"));
    }
}

// Declining the cross-check leaves sections 3 and 4 and the final frame
// out; without a report nothing is written and the old file stays; Esc at
// the first question and any other key at the second end the tool with the
// listing still loaded.
TEST_F(PlainBoard, AnswersToTheQuestions) {
    struct Case {
        std::vector<int> keys;
        std::string report;
        bool sections, loaded;
    } cases[] = {
        {{Key::Enter, 'N', Key::Enter, 'N', Key::Enter}, "cut", false, false},
        {{'N', Key::Enter, Key::Enter, Key::Enter, Key::Enter}, "old", true, false},
        {{Key::Esc}, "old", false, true},
        {{'Y', 'x'}, "old", false, true},
    };
    for (const Case& c : cases) {
        dir_->Write("FILECOMP.DAT", "old");
        Scenario s(
            [] {
                Load("LIST.FMS", Mode::Ordinary);
                Reconcile();
                ScenarioReport(State());
                return 0;
            },
            Here());
        bool sawComplete = false;
        for (int key : c.keys) {
            s.Key(key);
            sawComplete = sawComplete || s.Contains(Msg(248));
        }
        ASSERT_TRUE(s.Ended()) << c.keys.size();
        EXPECT_EQ(s.Reports().at(0), c.loaded ? "loaded=1" : "loaded=0");
        EXPECT_EQ(sawComplete, c.sections);
        const std::string report = dir_->Read("FILECOMP.DAT");
        if (c.report == "cut")
            EXPECT_EQ(ReportBody(report), SectionsOneAndTwo);
        else
            EXPECT_EQ(report, "old");
    }
}

// Chains: the main listing names CHAIN1, which names CHAIN2, then CHAIN3,
// then CHAIN4, which is not read (three at the most). Off-line tagged
// entries count, a name in the main and a chained listing is listed twice,
// and the bell rings after the main listing and after each chain.
TEST_F(ReconcileTest, ChainedListingsUpToThree) {
    Directories({{"MAIN.ZIP", "ONE.ZIP", "TWO.ZIP", "THREE.ZIP", "FOUR.ZIP", "TAGGED.ZIP"}});
    dir_->Write("MAIN.FMS", Join({Line("\\ Main files (CHAIN1.FMS)"), Entry("MAIN.ZIP"),
                                  Entry("TAGGED.ZIP", "{100}")}));
    dir_->Write("CHAIN1.FMS", Line("\\ One (CHAIN2.FMS)") + Entry("ONE.ZIP") + Entry("MAIN.ZIP"));
    // Lines of any length, with or without the listing's width.
    dir_->Write("CHAIN2.FMS", "\\ Two (CHAIN3.FMS)\r\nTWO.ZIP" + std::string(10, ' ') +
                                  std::string(3000, 'x') + "\r\n  ext\r\n");
    dir_->Write("CHAIN3.FMS", Line("\\ Three (CHAIN4.FMS)") + Entry("THREE.ZIP"));
    dir_->Write("CHAIN4.FMS", Entry("FOUR.ZIP"));
    for (Mode mode : {Mode::Ordinary, Mode::Expanded}) {
        SCOPED_TRACE(ModeName(mode));
        Scenario s(
            [mode] {
                Load("MAIN.FMS", mode);
                Reconcile();
                return 0;
            },
            Here());
        s.Key(Key::Enter);
        s.Key('Y');
        s.Key(Key::Enter); // cross-check
        s.Key(Key::Enter);
        ASSERT_TRUE(s.Ended());
        EXPECT_EQ(s.Beeps(), 4);
        const std::vector<std::string> body = ReportBody(dir_->Read("FILECOMP.DAT"));
        const std::vector<std::string> want = {
            "File MAIN.ZIP has Multiple Copies in FMS directories",
            " ",
            Msg(231),
            Msg(235),
            Msg(239),
            " ",
            Msg(231),
            Msg(242),
            Msg(244),
            " ",
            Msg(231),
            Msg(245),
            "FOUR.ZIP     in C:\\DIR1 does NOT appear in FMS listings",
        };
        EXPECT_EQ(body, want);
    }
}

// The left-open cases of chains: a header without "(name)", a chained
// listing that is not there, and a chained search with nothing loaded
// (the current listing file is read instead).
TEST_F(ReconcileTest, ChainsThatEndEarlyAreTold) {
    Directories({{"A.ZIP"}});
    dir_->Write("NONAME.FMS", Line("\\ Files without a chain") + Entry("A.ZIP"));
    dir_->Write("MISSING.FMS", Line("\\ Files (GONE.FMS)") + Entry("A.ZIP"));
    struct Case {
        std::string listing, notice;
    } cases[] = {
        {"NONAME.FMS", "**NONAME.FMS names no chained listing in its first line"},
        {"MISSING.FMS", "GONE.FMS Can Not be Opened"},
    };
    for (const Case& c : cases) {
        Scenario s(
            [c] {
                CurFile = c.listing;
                Reconcile();
                return 0;
            },
            Here());
        s.Key('N');
        s.Key('Y');
        EXPECT_TRUE(s.Contains(c.notice)) << c.listing;
        s.Key(Key::Enter);
        EXPECT_TRUE(s.Contains(Msg(234))) << c.listing;
        s.Key(Key::Enter);
        EXPECT_TRUE(s.Contains(Msg(244))) << c.listing;
        EXPECT_TRUE(s.Contains(Msg(247))) << c.listing;
        s.Key(Key::Enter);
        EXPECT_TRUE(s.Ended()) << c.listing;
    }
}

// A chain that comes back to a listing already read (the main one, under
// its own name or another spelling, or a chained one) ends there with a
// notice: no name is counted twice.
TEST_F(ReconcileTest, ChainThatLoopsBackIsReadOnce) {
    Directories({{"ONE.ZIP", "TWO.ZIP", "THREE.ZIP"}});
    struct Case {
        std::vector<std::pair<std::string, std::string>> files;
        std::string notice;
        int beeps;
    } cases[] = {
        {{{"DIR01.FMS", Line("\\ One (DIR02.FMS)") + Entry("ONE.ZIP")},
          {"DIR02.FMS", Line("\\ Two (DIR01.FMS)") + Entry("TWO.ZIP")}},
         "**DIR01.FMS has been read already; the chain ends there", 2},
        {{{"DIR01.FMS", Line("\\ One (dir01.fms)") + Entry("ONE.ZIP")}},
         "**dir01.fms has been read already; the chain ends there", 2},
        {{{"DIR01.FMS", Line("\\ One (DIR02.FMS)") + Entry("ONE.ZIP")},
          {"DIR02.FMS", Line("\\ Two (DIR03.FMS)") + Entry("TWO.ZIP")},
          {"DIR03.FMS", Line("\\ Three (C:\\DIR02.FMS)") + Entry("THREE.ZIP")}},
         "**C:\\DIR02.FMS has been read already; the chain ends there", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notice);
        for (const auto& [name, text] : c.files)
            dir_->Write(name, text);
        for (bool load : {true, false}) {
            Scenario s(
                [load] {
                    if (load)
                        Load("DIR01.FMS", Mode::Ordinary);
                    else
                        CurFile = "DIR01.FMS";
                    Reconcile();
                    return 0;
                },
                Here());
            s.Key(Key::Enter);
            s.Key('Y');
            EXPECT_TRUE(s.Contains(c.notice));
            s.Key(Key::Enter);
            s.Key(Key::Enter); // cross-check
            s.Key(Key::Enter);
            ASSERT_TRUE(s.Ended());
            const std::vector<std::string> body = ReportBody(dir_->Read("FILECOMP.DAT"));
            ASSERT_FALSE(body.empty());
            EXPECT_EQ(body[0], Msg(234));
            EXPECT_EQ(s.Beeps(), c.beeps);
        }
        for (const auto& f : c.files)
            std::filesystem::remove(dir_->Host(f.first));
    }
}

// Unwritten changes are asked about before the listing is unloaded; too
// little memory ends the tool before any window; a failed report keeps the
// old file and says why instead of "Check Complete".
TEST_F(PlainBoard, RefusalsLeaveEverythingAsItWas) {
    {
        Scenario s(
            [] {
                Load("LIST.FMS", Mode::Ordinary);
                FmsStore.SetLine(3, Entry("CHANGED.ZIP"));
                Reconcile();
                ScenarioReport(State());
                return 0;
            },
            Here());
        EXPECT_TRUE(s.Contains("Currently Loaded FMS Must be Written"));
        s.Key('x');
        ASSERT_TRUE(s.Ended());
        EXPECT_EQ(s.Reports().at(0), "loaded=1");
    }
    {
        // 5000 bytes is below (11 + 100) * 50.
        Scenario s(
            [] {
                CurFile = "LIST.FMS";
                Reconcile();
                return 0;
            },
            HereWithMemory("5000"));
        EXPECT_TRUE(s.Contains(Msg(227)));
        EXPECT_FALSE(s.Contains("Write Result File To Disk"));
        s.Key(Key::Enter);
        ASSERT_TRUE(s.Ended());
        EXPECT_FALSE(dir_->Exists("FILECOMP.DAT"));
    }
    dir_->Write("FILECOMP.DAT", "old");
    Scenario s(
        [] {
            CurFile = "LIST.FMS";
            FaultWriteBudget(0, DosErrDiskFull);
            Reconcile();
            return 0;
        },
        Here());
    for (int key : {Key::Enter, Key::Enter, Key::Enter, Key::Enter})
        s.Key(key);
    EXPECT_TRUE(s.Contains("Error 61 occurred - Disk is full"));
    EXPECT_FALSE(s.Contains(Msg(248)));
    s.Key(Key::Enter);
    s.Key(Key::Enter);
    EXPECT_TRUE(s.Ended());
    EXPECT_EQ(dir_->Read("FILECOMP.DAT"), "old");
    EXPECT_FALSE(dir_->Exists("FILECOMP.$$$"));
}

} // namespace
} // namespace tools_test
