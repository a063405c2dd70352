/*
 * Checks the interactive tagged list: ListTaggedFiles scans the listing in memory and writes its
 * tagged lines, under a heading, to Tagged.Lst. Each case puts its files in the scratch directory,
 * then starts a Scenario whose body loads the listing and calls the tool. The test presses the
 * keys, looks for the messages on the screen and, once the scenario has ended, compares the files
 * on disk. Tagged.Lst holds "old" beforehand, so an untouched list can be told from a rewritten
 * one.
 */
#include "tools/tagged_list.h"

#include "console/keys.h"
#include "console/message_table.h"
#include "platform/dos_fs.h"
#include "tools_fixture.h"
#include "platform/fault_seam.h"

namespace tools_test {
namespace {

using TaggedListTest = ToolTest;

// Blanks only; a string of nothing but blanks comes out empty, as the first erase takes it all and
// npos + 1 wraps to 0 in the second.
std::string Trimmed(std::string s) {
    s.erase(0, s.find_first_not_of(' '));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// Tagged lines from the first to the last, an extended line with "{" in
// columns 14-23 and a 1234 in braces; the listing stays loaded unchanged.
TEST_F(TaggedListTest, TaggedLinesInListingOrderInBothModes) {
    const std::string first = Entry("FIRST.ZIP", "{1234}");
    const std::string ext = Line("  see file    {7} here");
    const std::string last = Entry("LAST.ZIP", "{9}");
    // PLAIN.ZIP has no brace, and the "{" of the fourth line stands in column 3, so both stay out
    // of the list; the one in `ext` is in column 15.
    const std::string listing =
        Join({first, Entry("PLAIN.ZIP"), ext, Line("  {"), Entry("MID.ZIP", "{55}"), last});
    dir_->Write("LIST.FMS", listing);
    const std::string want = Msg(255) + "\r\n" + Trimmed(first) + "\r\n" + Trimmed(ext) + "\r\n" +
                             Trimmed(Entry("MID.ZIP", "{55}")) + "\r\n" + Trimmed(last) + "\r\n";
    for (Mode mode : {Mode::Ordinary, Mode::Expanded}) {
        SCOPED_TRACE(ModeName(mode));
        dir_->Write("Tagged.Lst", "old");
        Scenario s(
            [mode] {
                Load("LIST.FMS", mode);
                ListTaggedFiles();
                // "1 0" reports a listing still loaded and not marked as changed.
                ScenarioReport(std::to_string(Flag(FmsLoaded)) + " " +
                               std::to_string(ListingChanged()));
                return 0;
            },
            Here());
        EXPECT_TRUE(s.Contains("Scan Currently Loaded FMS for Tagged Files"));
        s.Key(Key::Enter);
        EXPECT_TRUE(s.Contains(Msg(256)));
        s.Key(Key::Enter);
        ASSERT_TRUE(s.Ended());
        EXPECT_EQ(s.Reports().at(0), "1 0");
        EXPECT_EQ(dir_->Read("Tagged.Lst"), want);
        EXPECT_EQ(want.find("{1234}") != std::string::npos, true);
        EXPECT_EQ(dir_->Read("LIST.FMS"), listing);
    }
}

// Nothing tagged gives the heading alone; N writes nothing; an empty or
// missing listing is told; a failed write keeps the old list and says why.
TEST_F(TaggedListTest, NothingTaggedDeclinedEmptyAndFailed) {
    struct Case {
        std::string listing; // "" loads nothing
        int key;
        bool failWrites;
        std::string notice, file;
    } cases[] = {
        {Entry("A.ZIP"), Key::Enter, false, Msg(256), Msg(255) + "\r\n"},
        {Entry("A.ZIP", "{1}"), 'N', false, "", "old"},
        {"", Key::Enter, false, Msg(252), "old"},
        {"empty", Key::Enter, false, Msg(253), "old"},
        {Entry("A.ZIP", "{1}"), 'Y', true, "Error 61 occurred - Disk is full", "old"},
    };
    for (const Case& c : cases) {
        dir_->Write("Tagged.Lst", "old");
        // "" and "empty" leave the same empty file on disk; only "empty" is then loaded, which
        // tells Msg(252) from Msg(253).
        dir_->Write("LIST.FMS", c.listing == "empty" ? "" : c.listing);
        Scenario s(
            [c] {
                if (!c.listing.empty()) Load("LIST.FMS", Mode::Ordinary);
                // Set after the load, so that the write that fails is the list's own.
                if (c.failWrites) FaultWriteBudget(0, DosErrDiskFull);
                ListTaggedFiles();
                return 0;
            },
            Here());
        // These two notices come in place of the question, so one key ends the run.
        if (c.notice == Msg(252) || c.notice == Msg(253)) {
            EXPECT_TRUE(s.Contains(c.notice)) << c.notice;
            s.Key(Key::Enter);
        } else {
            s.Key(c.key);
            if (!c.notice.empty()) {
                EXPECT_TRUE(s.Contains(c.notice)) << c.notice;
                s.Key(Key::Enter);
            }
        }
        EXPECT_TRUE(s.Ended()) << c.notice;
        EXPECT_EQ(dir_->Read("Tagged.Lst"), c.file) << c.notice;
        EXPECT_FALSE(dir_->Exists("Tagged.$$$"));
    }
}

} // namespace
} // namespace tools_test
