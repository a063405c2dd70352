#include "sort_format_fixture.h"

#include "fms/listing_commands.h"
#include "platform/dos_fs.h"
#include "tools/sort_listing.h"
#include "platform/fault_seam.h"

#include <tuple>

namespace tools_test {
namespace {

std::string State() {
    return std::string(Flag(FmsLoaded) ? "loaded" : "unloaded") + " " +
           std::to_string(LoadedLineCount());
}

// Runs the sort, answering Y and closing its final notice.
void SortAnswered(const std::string& dir) {
    Scenario s(
        [] {
            SortListing();
            return 0;
        },
        In(dir));
    s.Key('y');
    s.Key(Key::Enter);
    EXPECT_TRUE(s.Ended());
}

bool NoWorkFiles() {
    return !Exists("SrtWork1.$$$") && !Exists("ExtWork2.$$$") && !Exists("SORTED.$$$");
}

// A listing with every kind of line the sort treats apart: two headers,
// strays above the first header and after the last entry, an entry with
// three extended lines, one with seven, a comment line and an entry
// without a date.
struct Fixture {
    int d;
    std::string Ext(const std::string& t) const { return ExtRecord(t, d); }
    std::string Entry(const std::string& n, const std::string& date) const {
        return EntryRecord(n, date, d);
    }
    std::string header1() const { return TextRecord("\\ Files of the board (DIR02.FMS)", d); }
    std::string header2() const { return TextRecord("\\ Second header", d); }
    std::string comment() const { return TextRecord("*ZZZ notes about the files", d); }
    // Alike in columns 1-16: ALPHA orders them by the date after that.
    std::string same88() const { return Entry("SAME.ZIP", "05-05-88"); }
    std::string same89() const { return Entry("SAME.ZIP", "06-06-89"); }
    std::vector<std::string> seven() const {
        std::vector<std::string> v;
        for (int k = 1; k <= 7; ++k)
            v.push_back(Ext("seven " + std::to_string(k)));
        return v;
    }
    std::vector<std::string> cExt() const { return {Ext("c one"), Ext("c two"), Ext("c three")}; }

    std::string Listing() const {
        std::vector<std::string> r = {Ext("stray above a header"), header1(), header2()};
        for (auto& e : cExt())
            r.push_back(e);
        r.push_back(Entry("C.ZIP", "01-01-90"));
        for (auto& e : seven())
            r.push_back(e);
        r.push_back(Entry("B.ZIP", "02-29-84"));
        r.push_back(comment());
        r.push_back(same88());
        r.push_back(same89());
        r.push_back(Entry("D.ZIP", ""));
        r.push_back(Entry("A.ZIP", "12-31-83"));
        r.push_back(Ext("stray at the end"));
        return Join(r);
    }
    std::vector<std::string> WithExt(const std::vector<std::string>& ext, std::string entry) const {
        std::vector<std::string> v = ext;
        v.push_back(entry);
        return v;
    }
    // `baseNameOnly`: the expanded-memory ALPHA key, which leaves the two
    // SAME.ZIP entries in their listing order.
    std::string Expected(bool dated, bool baseNameOnly = false) const {
        auto c = WithExt(cExt(), Entry("C.ZIP", "01-01-90"));
        auto top5 = seven();
        top5.resize(5);
        auto b = WithExt(top5, Entry("B.ZIP", "02-29-84"));
        std::vector<std::vector<std::string>> groups;
        if (dated)
            groups = {{Entry("A.ZIP", "12-31-83")}, b, {same88()}, {same89()}, c, {comment()},
                      {Entry("D.ZIP", "")}};
        else if (baseNameOnly)
            groups = {{comment()}, {same88()}, {same89()}, {Entry("D.ZIP", "")}, c, b,
                      {Entry("A.ZIP", "12-31-83")}};
        else
            groups = {{comment()}, {same89()}, {same88()}, {Entry("D.ZIP", "")}, c, b,
                      {Entry("A.ZIP", "12-31-83")}};
        std::string out = header1() + header2();
        for (auto& g : groups)
            out += Join(g);
        return out;
    }
};

class SortTest : public ListingTest,
                 public ::testing::WithParamInterface<std::tuple<Mode, bool, int>> {};

// Both orders in both memory forms and two description lengths: extended
// lines travel with their entry in their order, the top five of seven are
// kept, strays are dropped, headers come first, comment lines sort by the
// text after the marker, dates compare year first and invalid dates come
// last. The listing is unloaded; no work file is left.
TEST_P(SortTest, WritesSortedListing) {
    auto [mode, dated, d] = GetParam();
    ManagerConfig.DescLength = d;
    ManagerConfig.InsertMode = dated ? 1 : 2;
    Fixture f{d};
    WriteAll("LIST.FMS", f.Listing());
    Load("LIST.FMS", mode);
    Scenario s(
        [] {
            SortListing();
            ScenarioReport(State());
            return 0;
        },
        In(dir_));
    const std::string word = dated ? "DATED" : "ALPHA";
    EXPECT_TRUE(s.Contains("to file an " + word + " file.Proceed with Sort?  Y")) << s.Screen();
    s.Key(Key::Enter);
    EXPECT_TRUE(s.Contains("FMS has been Unloaded. SORTED.FMS is On")) << s.Screen();
    EXPECT_TRUE(s.Contains("4 extended lines left out: above")) << s.Screen();
    EXPECT_TRUE(NoWorkFiles());
    s.Key(Key::Enter);
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(s.Reports().at(0), "unloaded 0");
    std::string sorted = ReadAll("SORTED.FMS");
    EXPECT_EQ(sorted, f.Expected(dated, mode == Mode::Expanded));
    for (const std::string& line : SplitLines(sorted))
        if (line[0] == ' ') {
            EXPECT_EQ(line.size(), static_cast<size_t>(d + 38));
            EXPECT_EQ(line.substr(d + 33), "  .\r\n");
        }
    EXPECT_EQ(ReadAll("LIST.FMS"), f.Listing());
}

INSTANTIATE_TEST_SUITE_P(Forms, SortTest,
                         ::testing::Combine(::testing::Values(Mode::Ordinary, Mode::Expanded),
                                            ::testing::Bool(), ::testing::Values(44, 42)),
                         [](const auto& info) {
                             return std::string(ModeName(std::get<0>(info.param))) +
                                    (std::get<1>(info.param) ? "Dated" : "Alpha") +
                                    std::to_string(std::get<2>(info.param));
                         });

using SortCommandTest = ListingTest;

// Declining leaves the listing loaded and writes nothing; with nothing
// loaded the sort says so.
TEST_F(SortCommandTest, DeclinedOrNothingLoaded) {
    Scenario none(
        [] {
            SortListing();
            return 0;
        },
        In(dir_));
    EXPECT_TRUE(none.Contains("No file loaded"));
    none.Key(Key::Enter);
    ASSERT_TRUE(none.Ended());

    WriteAll("LIST.FMS", listing_test::TestListing(5, 44));
    Load("LIST.FMS", Mode::Ordinary);
    Scenario s(
        [] {
            SortListing();
            ScenarioReport(State());
            return 0;
        },
        In(dir_));
    s.Key('n');
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(s.Reports().at(0), "loaded 5");
    EXPECT_FALSE(Exists("SORTED.FMS"));
    EXPECT_TRUE(NoWorkFiles());
}

// A listing changed since it was loaded is asked about: a key other than
// Enter leaves it loaded and changed, Enter goes on.
TEST_F(SortCommandTest, AsksBeforeUnloadingChanges) {
    WriteAll("LIST.FMS", listing_test::TestListing(5, 44));
    Load("LIST.FMS", Mode::Ordinary);
    for (int key : {int('x'), int(Key::Enter)}) {
        Scenario s(
            [] {
                FmsStore.DeleteLines(1, 0);
                SortListing();
                ScenarioReport(State());
                return 0;
            },
            In(dir_));
        s.Key(Key::Enter);
        EXPECT_TRUE(s.Contains("Currently Loaded FMS Must be Written")) << s.Screen();
        s.Key(key);
        if (key == Key::Enter) {
            EXPECT_TRUE(s.Contains("FMS has been Unloaded. SORTED.FMS is On"));
            s.Key(Key::Enter);
        }
        ASSERT_TRUE(s.Ended());
        EXPECT_EQ(s.Reports().at(0), key == Key::Enter ? "unloaded 0" : "loaded 4");
        EXPECT_EQ(Exists("SORTED.FMS"), key == Key::Enter);
    }
}

// A failed write keeps the previous SORTED.FMS whole, says why instead of
// the success notice, leaves the listing loaded and no work file behind.
TEST_F(SortCommandTest, FailedWriteKeepsPreviousFile) {
    for (Mode mode : {Mode::Ordinary, Mode::Expanded}) {
        WriteAll("SORTED.FMS", "previous");
        Fixture f{44};
        WriteAll("LIST.FMS", f.Listing());
        Load("LIST.FMS", mode);
        Scenario s(
            [] {
                FaultWriteBudget(100, DosErrDiskFull);
                SortListing();
                ScenarioReport(State());
                return 0;
            },
            In(dir_));
        s.Key('y');
        EXPECT_TRUE(s.Contains("Error 61 occurred - Disk is full")) << ModeName(mode) << s.Screen();
        EXPECT_FALSE(s.Contains("FMS has been Unloaded"));
        s.Key(Key::Enter);
        ASSERT_TRUE(s.Ended());
        EXPECT_EQ(s.Reports().at(0), "loaded 21");
        EXPECT_EQ(ReadAll("SORTED.FMS"), "previous");
        EXPECT_TRUE(NoWorkFiles()) << ModeName(mode);
        TearDown();
        SetUp();
    }
}

// An entry line without its line end (the last line of a file that ends
// without CR LF) gets one when it moves up, so that it does not run into
// the line after it.
TEST_F(SortCommandTest, LastLineWithoutLineEndGetsOne) {
    ManagerConfig.InsertMode = 2;
    std::string z = EntryRecord("Z.ZIP", "01-01-90", 44);
    WriteAll("LIST.FMS", EntryRecord("A.ZIP", "01-01-90", 44) + z.substr(0, z.size() - 2));
    Load("LIST.FMS", Mode::Ordinary);
    SortAnswered(dir_);
    EXPECT_EQ(ReadAll("SORTED.FMS"), z + EntryRecord("A.ZIP", "01-01-90", 44));
}

// More extended lines than a 16-bit number counts: every entry still gets
// its own line, in both forms.
TEST_F(SortCommandTest, ManyExtendedLines) {
    constexpr int Entries = 40000;
    std::string listing, expected;
    std::vector<std::string> pairs;
    for (int k = 0; k < Entries; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "F%05d.ZIP", k);
        std::string pair = ExtRecord(std::string("about ") + name, 44) + EntryRecord(name, "", 44);
        listing += pair;
        pairs.push_back(pair);
    }
    for (auto p = pairs.rbegin(); p != pairs.rend(); ++p)
        expected += *p; // ALPHA: descending names
    ManagerConfig.InsertMode = 2;
    for (Mode mode : {Mode::Ordinary, Mode::Expanded}) {
        WriteAll("LIST.FMS", listing);
        Load("LIST.FMS", mode);
        SortAnswered(dir_);
        EXPECT_TRUE(ReadAll("SORTED.FMS") == expected) << ModeName(mode);
        TearDown();
        SetUp();
        ManagerConfig.InsertMode = 2;
    }
}

} // namespace
} // namespace tools_test
