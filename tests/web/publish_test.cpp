// The whole run of publish on small boards: what the pages hold, what is
// left out, the chain of listings, and the site swap's safety (links
// never followed, a directory of other files never wiped, a failed or
// killed run leaving the old site whole).
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "console/app_state.h"
#include "fms/fms_line.h"
#include "platform/fault_seam.h"
#include "support/scratch_dir.h"
#include "web/web_publish.h"
#include "web/web_site.h"

namespace fs = std::filesystem;

namespace {

constexpr int D = 44;

// Cuts a built line to one record of the listing, RecordWidth(D) bytes with the CR LF counted in.
// A line no longer than that passes unchanged.
std::string Rec(const std::string& line84) {
    return line84.substr(0, RecordWidth(D));
}
std::string Entry(const std::string& name, const std::string& desc, const std::string& code,
                  const std::string& date = "03-14-94", const std::string& size = "1234") {
    return Rec(BuildEntryLine({name, size, date, desc, code}, D));
}
std::string Ext(const std::string& text) {
    return Rec(BuildExtendedLine(text, D));
}
std::string Line(const std::string& text) {
    return Rec(WithLineEnd(text, D));
}

// Records of 64 bytes with no line end between them: resize pads a short line with spaces and cuts
// a longer one.
std::string CallersLog(const std::vector<std::string>& lines) {
    std::string out;
    for (std::string l : lines) {
        l.resize(64, ' ');
        out += l;
    }
    return out;
}

// Moves on by one character after a hit, so overlapping hits count too: aa is found twice in aaa.
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Every file of a directory tree by its relative path, with its bytes.
std::map<std::string, std::string> Tree(const std::string& root) {
    std::map<std::string, std::string> files;
    // With the error code, a root that does not exist gives an empty map instead of an exception.
    // The iterator does not enter directories behind links.
    std::error_code ec;
    for (auto& e : fs::recursive_directory_iterator(root, ec)) {
        const std::string rel = fs::relative(e.path(), root).string();
        // Links are tested first because is_regular_file looks through a link at its target.
        // Recording the link's own text lets a comparison tell a link from a copy of the file.
        if (e.is_symlink()) files[rel] = "-> " + fs::read_symlink(e.path()).string();
        else if (e.is_regular_file()) {
            std::ifstream in(e.path(), std::ios::binary);
            files[rel] = std::string(std::istreambuf_iterator<char>(in), {});
        } else files[rel] = "<dir>";
    }
    return files;
}

class Publish : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int& f : StateFlags) f = 0;
        ManagerConfig = ManagerConfigValues{};
        ManagerConfig.DescLength = D;
        ManagerConfig.CategoryFile = "DIR.CAT";
        ManagerConfig.CallersFile = "CALLERS";
        ManagerConfig.UsersFile = "USERS.DAT";
        CurFile = "DIR01.FMS";
        // The quoted field gives one category two codes, GAM and ARC, and each gets a page of its
        // own. The markup in the category's name has to come out escaped in HTML but plain in
        // JSON.
        dir.Write("DIR.CAT", "UTILS,UTL,Utilities\r\nGAMES,\"GAM,ARC\",Games & <fun>\r\n");
        dir.Write("USERS.DAT", std::string(256, 'U'));
        dir.Write("CALLERS", CallersLog({
                                 "} JOHN SMITH",
                                 "JOHN SMITH on at 03-17-93  07:41:30 2400 BAUD,N,8,1",
                                 "A.ZIP >> uploaded 33,418 bytes",
                                 "} <b>EVIL</b>",
                                 "<b>EVIL</b> on at 03-18-93  23:05:00 14400 BAUD,N,8,1",
                                 "C.ZIP Downloaded Xmodem",
                             }));
        // The title line names DIR02.FMS in parentheses, which chains that listing on. SECRET.ZIP
        // has a leading = and 020 before its description: security level 20. XYZ is absent from
        // DIR.CAT and still must get a page.
        dir.Write("DIR01.FMS",
                  Line("\\ The Sample Board (DIR02.FMS)") + Line("* Utilities of the month") +
                      Ext("second extended") + Ext("first extended") +
                      Entry("UTIL.ZIP", "A utility \xDB\xB0", "UTL", "03-10-94") +
                      Entry("OLD.ZIP", "An old one", "UTL", "01-01-94") +
                      Entry("=SECRET.ZIP", "020 hidden", "UTL") + Entry("GAME.ZIP", "<script>alert(1)</script>", "GAM") +
                      Entry("ODD.ZIP", "Code not in the file", "XYZ"));
        dir.Write("DIR02.FMS", Line("\\ Second listing") + Entry("ARCADE.ZIP", "From the chain", "ARC"));
        dir.MakeDir("www");
        site = dir.Host("www/board");
        request.siteDir = site;
    }
    void TearDown() override {
        // An injected failure left armed by a test that stopped early would otherwise reach the
        // next one.
        FaultDisarm();
        CurFile.clear();
    }
    std::string Page(const std::string& name) const { return dir.Read("www/board/" + name); }
    // Nothing but the site itself is left in its parent.
    void OnlyTheSiteIsLeft() const {
        // Also holds when www is empty, as after a refused first publish.
        for (auto& e : fs::directory_iterator(dir.Host("www")))
            EXPECT_EQ(e.path().filename().string(), "board") << "left behind: " << e.path();
    }

    ScratchDir dir;
    std::string site;
    ToolRequest request;
};

TEST_F(Publish, PagesHoldTheAreasEntriesHeadingsAndExtendedLines) {
    const PublishReport r = PublishSite(request);
    ASSERT_EQ(r.error, 0) << r.errorText;
    EXPECT_TRUE(r.swapped);
    // UTIL, OLD, GAME and ODD come from DIR01.FMS and ARCADE from DIR02.FMS; SECRET.ZIP is the one
    // withheld, since the request's level is left at its default.
    EXPECT_EQ(r.entries, 5);
    EXPECT_EQ(r.withheld, 1);
    EXPECT_EQ(r.lines, 9);
    EXPECT_TRUE(r.findings.empty()) << r.findings[0];
    for (const char* name : {"index.html", "stats.html", "files.json", ".tarn-site", "area-001.html",
                             "area-002.html", "area-003.html", "area-004.html"})
        EXPECT_TRUE(dir.Exists(std::string("www/board/") + name)) << name;
    EXPECT_FALSE(dir.Exists("www/board/area-005.html")); // UTL, GAM, ARC and the unknown XYZ
    OnlyTheSiteIsLeft();

    const std::string utl = Page("area-001.html");
    EXPECT_NE(utl.find("<title>Files of UTL: Utilities - The Sample Board</title>"), std::string::npos);
    // The headings above the entries, the extended lines beneath the entry
    // (the one directly above it first), the art as UTF-8, listing order.
    const size_t heading = utl.find("The Sample Board\nUtilities of the month");
    const size_t util = utl.find("UTIL.ZIP");
    const size_t old = utl.find("OLD.ZIP");
    ASSERT_NE(heading, std::string::npos);
    EXPECT_LT(heading, util);
    EXPECT_LT(util, old);
    // One search for the whole cell proves the order: in the listing the line reading second
    // extended stands above first extended. The bytes DB and B0 become U+2588 and U+2591.
    EXPECT_NE(utl.find("<td>A utility \u2588\u2591\nfirst extended\nsecond extended<tr>"), std::string::npos);
    EXPECT_EQ(utl.find("SECRET"), std::string::npos);

    const std::string gam = Page("area-002.html");
    EXPECT_NE(gam.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_EQ(Count(gam, "<script"), 1u); // the page's own search script alone
    EXPECT_NE(Page("area-003.html").find("ARCADE.ZIP"), std::string::npos);
    EXPECT_NE(Page("area-004.html").find("ODD.ZIP"), std::string::npos);

    const std::string index = Page("index.html");
    EXPECT_NE(index.find("<h1>The Sample Board</h1>"), std::string::npos);
    EXPECT_NE(index.find("Games &amp; &lt;fun&gt;"), std::string::npos);
    // The newest files: 30 days back from 03-14-94, OLD.ZIP (01-01-94) not among them.
    const std::string newest = index.substr(index.find("New files"));
    // UTIL.ZIP is dated 03-10-94 and the window reaches back to 02-12-94. The text searched starts
    // at the heading, so a mention earlier on the page does not count.
    EXPECT_NE(newest.find("UTIL.ZIP"), std::string::npos);
    EXPECT_NE(newest.find("GAME.ZIP"), std::string::npos);
    EXPECT_EQ(newest.find("OLD.ZIP"), std::string::npos);

    const std::string stats = Page("stats.html");
    EXPECT_NE(stats.find("&lt;b&gt;EVIL&lt;/b&gt;"), std::string::npos);
    EXPECT_EQ(stats.find("<b>EVIL"), std::string::npos);
    EXPECT_NE(stats.find("14400 BAUD"), std::string::npos);
    EXPECT_NE(stats.find("<svg"), std::string::npos);

    const std::string json = Page("files.json");
    EXPECT_EQ(Count(json, "{\"name\""), 5u);
    EXPECT_NE(json.find("{\"name\":\"GAME.ZIP\",\"size\":1234,\"date\":\"03-14-94\",\"description\":"
                        "[\"<script>alert(1)</script>\"],\"code\":\"GAM\",\"category\":\"Games & <fun>\","
                        "\"offline\":false}"),
              std::string::npos);
}

TEST_F(Publish, SecurityLevelsArePublishedOnlyUpToTheLevelGiven) {
    // SECRET.ZIP carries level 20, so 19 must still hide it and 20 is the first here to show it.
    // Each turn publishes over the site of the turn before.
    for (auto [level, shown] : {std::pair{-1, false}, {19, false}, {20, true}, {999, true}}) {
        request.level = level;
        const PublishReport r = PublishSite(request);
        ASSERT_EQ(r.error, 0) << r.errorText;
        const std::string utl = Page("area-001.html");
        EXPECT_EQ(utl.find("SECRET.ZIP") != std::string::npos, shown) << level;
        EXPECT_EQ(r.withheld, shown ? 0 : 1) << level;
        // The level itself is not part of the description shown.
        if (shown) {
            EXPECT_EQ(utl.find("020"), std::string::npos);
        }
    }
}

TEST_F(Publish, TheUsersFileIsNeverOpened) {
    FaultLogStart();
    const PublishReport r = PublishSite(request);
    FaultLogStop();
    ASSERT_EQ(r.error, 0) << r.errorText;
    bool callersRead = false;
    for (const FaultCall& c : FaultLog()) {
        EXPECT_EQ(c.path.find("USERS"), std::string::npos) << c.path;
        callersRead = callersRead || c.path.find("CALLERS") != std::string::npos;
    }
    EXPECT_TRUE(callersRead); // the log sees the board's files at all
}

TEST_F(Publish, AnAreaOfMoreThanAThousandEntriesIsPagedWithLinks) {
    std::string listing;
    // 2001 entries at 1000 a page fill two pages and leave one entry for a third: F0 to F999,
    // F1000 to F1999, F2000. This listing has no title line, so DIR02.FMS is not chained in and
    // adds nothing to the count.
    for (int i = 0; i < 2001; ++i) listing += Entry("F" + std::to_string(i) + ".ZIP", "file", "UTL");
    dir.Write("DIR01.FMS", listing);
    const PublishReport r = PublishSite(request);
    ASSERT_EQ(r.error, 0) << r.errorText;
    EXPECT_EQ(r.entries, 2001);
    const std::string p1 = Page("area-001.html"), p2 = Page("area-001-2.html"), p3 = Page("area-001-3.html");
    EXPECT_EQ(Count(p1, "<tr>\n<td>F"), 1000u);
    EXPECT_EQ(Count(p2, "<tr>\n<td>F"), 1000u);
    EXPECT_EQ(Count(p3, "<tr>\n<td>F"), 1u);
    EXPECT_NE(p1.find("<td>F0.ZIP<"), std::string::npos);
    EXPECT_NE(p2.find("<td>F1000.ZIP<"), std::string::npos);
    EXPECT_NE(p3.find("<td>F2000.ZIP<"), std::string::npos);
    EXPECT_NE(p1.find("rel=\"next\" href=\"area-001-2.html\""), std::string::npos);
    EXPECT_NE(p2.find("rel=\"prev\" href=\"area-001.html\""), std::string::npos);
    EXPECT_NE(p2.find("rel=\"next\" href=\"area-001-3.html\""), std::string::npos);
    EXPECT_EQ(p3.find("rel=\"next\""), std::string::npos);
    EXPECT_FALSE(dir.Exists("www/board/area-001-4.html"));
}

TEST_F(Publish, TheChainIsFollowedThreeListingsDeepAndNotRoundALoop) {
    dir.Write("DIR02.FMS", Line("\\ two (DIR03.FMS)") + Entry("TWO.ZIP", "", "UTL"));
    dir.Write("DIR03.FMS", Line("\\ three (DIR04.FMS)") + Entry("THREE.ZIP", "", "UTL"));
    dir.Write("DIR04.FMS", Line("\\ four (DIR05.FMS)") + Entry("FOUR.ZIP", "", "UTL"));
    dir.Write("DIR05.FMS", Entry("FIVE.ZIP", "", "UTL"));
    // DIR01.FMS still chains to DIR02.FMS, so 02, 03 and 04 are read and DIR05.FMS lies beyond the
    // limit of three.
    PublishReport r = PublishSite(request);
    ASSERT_EQ(r.error, 0) << r.errorText;
    std::string utl = Page("area-001.html");
    for (const char* name : {"TWO.ZIP", "THREE.ZIP", "FOUR.ZIP"}) EXPECT_NE(utl.find(name), std::string::npos);
    EXPECT_EQ(utl.find("FIVE.ZIP"), std::string::npos);

    // Now DIR02.FMS points back at the first listing. That is a finding, not an error, and
    // UTIL.ZIP must appear once, not once per visit.
    dir.Write("DIR02.FMS", Line("\\ back (DIR01.FMS)") + Entry("TWO.ZIP", "", "UTL"));
    r = PublishSite(request);
    ASSERT_EQ(r.error, 0) << r.errorText;
    EXPECT_EQ(Count(Page("area-001.html"), "<td>UTIL.ZIP<"), 1u);
    ASSERT_EQ(r.findings.size(), 1u);
    EXPECT_NE(r.findings[0].find("read already"), std::string::npos);
}

TEST_F(Publish, MissingBoardFilesAreFindingsAndAMissingListingFailsWithNothingWritten) {
    fs::remove(dir.Host("CALLERS"));
    fs::remove(dir.Host("DIR02.FMS"));
    PublishReport r = PublishSite(request);
    ASSERT_EQ(r.error, 0) << r.errorText;
    ASSERT_EQ(r.findings.size(), 2u);
    // The order matters here: the chain of listings reports before the callers log.
    EXPECT_NE(r.findings[0].find("DIR02.FMS"), std::string::npos);
    EXPECT_NE(r.findings[1].find("CALLERS"), std::string::npos);
    EXPECT_NE(Page("stats.html").find("could not be read"), std::string::npos);

    // The site published just above serves as the old one, which a failing run must leave byte for
    // byte.
    const auto before = Tree(site);
    CurFile = "NONE.FMS";
    r = PublishSite(request);
    EXPECT_NE(r.error, 0);
    EXPECT_FALSE(r.swapped);
    EXPECT_EQ(Tree(site), before);
    OnlyTheSiteIsLeft();
}

TEST_F(Publish, ALinkOrADirectoryOfOtherFilesIsNeverReplaced) {
    dir.Write("elsewhere/keep.txt", "keep");
    const auto elsewhere = Tree(dir.Host("elsewhere"));
    fs::create_directory_symlink(dir.Host("elsewhere"), site);
    PublishReport r = PublishSite(request);
    EXPECT_EQ(r.error, 75);
    EXPECT_NE(r.errorText.find("is a link"), std::string::npos);
    EXPECT_TRUE(fs::is_symlink(site));
    EXPECT_EQ(Tree(dir.Host("elsewhere")), elsewhere);

    fs::remove(site);
    // The directory now holds a file that no publish wrote, so it is refused with the same code as
    // the link.
    dir.Write("www/board/mine.html", "the sysop's own page");
    r = PublishSite(request);
    EXPECT_EQ(r.error, 75);
    EXPECT_NE(r.errorText.find("did not publish"), std::string::npos);
    EXPECT_EQ(Page("mine.html"), "the sysop's own page");
    OnlyTheSiteIsLeft();

    fs::remove(dir.Host("www/board/mine.html")); // an empty directory is taken
    r = PublishSite(request);
    EXPECT_EQ(r.error, 0) << r.errorText;
}

TEST_F(Publish, LinksInTheOldSiteOrALeftoverAreRemovedNeverFollowed) {
    dir.Write("elsewhere/keep.txt", "keep");
    dir.Write("elsewhere/sub/deep.txt", "deep");
    const auto elsewhere = Tree(dir.Host("elsewhere"));
    // The links are planted in a site that publishing made itself, so that the second run agrees
    // to replace it and has to remove them.
    ASSERT_EQ(PublishSite(request).error, 0);
    fs::create_directory_symlink(dir.Host("elsewhere"), site + "/linked-dir");
    fs::create_symlink(dir.Host("elsewhere/keep.txt"), site + "/linked-file");
    // What a killed run left: a work directory holding a link of its own.
    dir.MakeDir("www/.board.tarn-new/sub");
    fs::create_directory_symlink(dir.Host("elsewhere"), dir.Host("www/.board.tarn-new/sub/out"));
    const PublishReport r = PublishSite(request);
    ASSERT_EQ(r.error, 0) << r.errorText;
    EXPECT_TRUE(r.findings.empty());
    EXPECT_EQ(Tree(dir.Host("elsewhere")), elsewhere);
    // symlink_status looks at the link itself, so a leftover link would be noticed even with its
    // target gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(site + "/linked-dir")));
    OnlyTheSiteIsLeft();
}

TEST_F(Publish, AnotherRunPublishingInTheSameParentIsASharingConflict) {
    const int held = ::open(dir.Host("www").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    // flock belongs to the open directory, not to the process, so PublishSite meets this lock
    // although the same process holds it. The run has to report the conflict rather than wait,
    // since the lock is released only after it has returned.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const PublishReport r = PublishSite(request);
    ::close(held);
    EXPECT_EQ(r.error, 86);
    EXPECT_FALSE(dir.Exists("www/board"));
    OnlyTheSiteIsLeft();
}

// Each failing host call of a run, in turn: the old site stays whole and
// no work directory is left beside it.
TEST_F(Publish, AFailureAtAnyCallLeavesTheOldSiteWhole) {
    ASSERT_EQ(PublishSite(request).error, 0);
    const auto old = Tree(site);
    // Changes the board, so that a new site differs from the old one and an unwanted swap would
    // show.
    dir.Write("DIR02.FMS", Line("\\ Second listing") + Entry("NEWER.ZIP", "changed", "ARC"));
    for (FaultOp op : {FaultOp::Open, FaultOp::Write, FaultOp::Close, FaultOp::Syncfs, FaultOp::Rename}) {
        FaultDisarm();
        ASSERT_EQ(PublishSite(request).error, 0); // counts the calls of a whole run
        const long long calls = FaultCalls(op);
        // The bound comes from a run with nothing armed, and nth counts from 1, so each call of
        // such a run is made to fail once.
        for (long long nth = 1; nth <= calls; ++nth) {
            // Back to the old site first, by copying it over.
            fs::remove_all(site);
            // Restores plain files only: a directory or link in the map would come back as a file
            // holding its marker text, so this relies on the site being flat.
            for (const auto& [rel, bytes] : old) dir.Write("www/board/" + rel, bytes);
            FaultArm(op, nth, EIO);
            const PublishReport r = PublishSite(request);
            FaultDisarm();
            if (r.error == 0) continue; // a call whose failure the run rides out
            SCOPED_TRACE(std::to_string(static_cast<int>(op)) + " #" + std::to_string(nth));
            EXPECT_FALSE(r.swapped);
            EXPECT_EQ(Tree(site), old);
            OnlyTheSiteIsLeft();
        }
    }
}

// A run killed at many moments, in a child of its own: DIR holds the old
// site or the new one, whole, and the next run clears what was left.
TEST_F(Publish, AKillAtAnyMomentLeavesAWholeSiteAndTheNextRunCleansUp) {
    ASSERT_EQ(PublishSite(request).error, 0);
    const auto old = Tree(site);
    dir.Write("DIR02.FMS", Line("\\ Second listing") + Entry("NEWER.ZIP", "changed", "ARC"));
    ASSERT_EQ(PublishSite(request).error, 0);
    const auto fresh = Tree(site);
    // If the two sites were equal, the check for one or the other would prove nothing.
    ASSERT_NE(fresh, old);
    for (FaultOp op : {FaultOp::Open, FaultOp::Write, FaultOp::Syncfs, FaultOp::Rename, FaultOp::Unlink}) {
        FaultDisarm();
        ASSERT_EQ(PublishSite(request).error, 0);
        const long long calls = FaultCalls(op);
        // Samples the calls instead of trying each: 60 calls give a step of 10 and kills at 1, 11,
        // 21, 31, 41 and 51. With fewer than 6 calls the division gives 0, and max keeps the step
        // at 1 so that the loop advances.
        for (long long nth = 1; nth <= calls; nth += std::max(1LL, calls / 6)) {
            fs::remove_all(site);
            for (const auto& [rel, bytes] : old) dir.Write("www/board/" + rel, bytes);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            // The signal is armed after the fork, in the child's own copy of the memory, so it
            // cannot strike the parent. _exit leaves at once, without going on through the test or
            // running its teardown.
            if (child == 0) {
                FaultSignal(op, nth, SIGKILL);
                PublishSite(request);
                ::_exit(0);
            }
            int status = 0;
            // The child must be gone before the site is read. Its status is not examined, since a
            // child that finished is held to the same checks as a killed one.
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            SCOPED_TRACE(std::to_string(static_cast<int>(op)) + " #" + std::to_string(nth));
            const auto now = Tree(site);
            EXPECT_TRUE(now == old || now == fresh) << "a site neither old nor new";
            // Runs in the parent with nothing armed. The comparison with fresh also demands that
            // the same board give the same bytes again, so nothing that varies from run to run may
            // enter the site.
            const PublishReport r = PublishSite(request);
            ASSERT_EQ(r.error, 0) << r.errorText;
            EXPECT_EQ(Tree(site), fresh);
            OnlyTheSiteIsLeft();
        }
    }
}

} // namespace

namespace {

// Lines of every byte value and every odd shape a listing can hold: each
// becomes text in the pages and JSON, never markup or a broken string.
TEST_F(Publish, HostileListingBytesStayText) {
    std::string listing;
    // A fixed seed gives the same bytes on each run. Unsigned arithmetic wraps by definition, and
    // the bytes are taken from bit 16 up because the low bits of such a generator repeat quickly.
    unsigned seed = 7;
    for (int i = 0; i < 400; ++i) {
        std::string line(static_cast<size_t>(RecordWidth(D) - 2), ' ');
        for (char& c : line) {
            seed = seed * 1103515245 + 12345;
            c = static_cast<char>(seed >> 16);
        }
        if (i % 3 == 0) line.replace(0, 13, "=999<SCRIPT>");
        if (i % 5 == 0) line.replace(static_cast<size_t>(CodeCol(D) - 1), 3, "UTL");
        listing += line + "\r\n";
        if (i % 7 == 0) listing += "\r\n\n\r"; // lines that end oddly or are empty
    }
    dir.Write("DIR01.FMS", listing);
    // The highest level used in these tests, so that entries with a level are published; the last
    // check needs at least one.
    request.level = 999;
    const PublishReport r = PublishSite(request);
    ASSERT_EQ(r.error, 0) << r.errorText;
    EXPECT_GT(r.entries, 0);
    for (const auto& [name, bytes] : Tree(site)) {
        if (name == ".tarn-site") continue;
        // unsigned char keeps bytes from 0x80 up, as UTF-8 has them, from comparing as negative
        // and failing.
        for (unsigned char c : bytes) EXPECT_TRUE(c >= 0x20 || c == '\n') << name << ": byte " << int(c);
        if (name.size() > 5 && name.substr(name.size() - 5) == ".html") {
            EXPECT_EQ(Count(bytes, "<script"), 1u) << name;
            EXPECT_EQ(Count(bytes, "<SCRIPT"), 0u) << name;
        }
    }
    // Every string of files.json ends where its quotes say (a quote or
    // backslash in the data is always escaped): scanned as JSON scans it,
    // each record is one object of its fields.
    const std::string json = Page("files.json");
    bool inString = false;
    size_t colons = 0, records = 0;
    for (size_t i = 0; i < json.size(); ++i) {
        if (inString) {
            // A backslash takes the next character with it, so an escaped quote does not end the
            // string.
            if (json[i] == '\\') ++i;
            else if (json[i] == '"') inString = false;
            continue;
        }
        if (json[i] == '"') inString = true;
        // Reached only outside strings, so a colon or brace in the data does not count.
        if (json[i] == ':') ++colons;
        if (json[i] == '{') ++records;
    }
    EXPECT_FALSE(inString);
    // Each opening brace stands for one record, so the file must have no object around the
    // records.
    EXPECT_EQ(records, static_cast<size_t>(r.entries));
    // Seven fields each, and the level of those that carry one.
    EXPECT_EQ(colons, 7 * records + Count(json, "\"level\":"));
    EXPECT_GT(Count(json, "\"level\":"), 0u);
}

} // namespace
