#include "sort_format_fixture.h"

#include "console/message_table.h"
#include "fms/listing_commands.h"
#include "platform/dos_fs.h"
#include "tools/sort_listing.h"
#include "tools/sort_parse.h"
#include "platform/fault_seam.h"

#include <algorithm>
#include <cstdio>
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

// A generated listing of some 130,000 lines, larger than the window the
// expanded form writes at a time, with everything that moves lines about:
// names and sizes repeated so that many lines are alike far past column
// 16 (and some wholly alike), valid, invalid and empty dates, runs of
// none to seven extended lines, wholly blank lines, comment lines of each
// marker, and a header now and then. SORTED.FMS must stay byte for byte
// what the sort has always written for it, in both orders and both forms
// (the expanded ALPHA key being the base name only, its result differs).
std::string GeneratedListing(int d) {
    uint64_t seed = 2026;
    auto next = [&seed](uint32_t below) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(seed >> 33) % below;
    };
    std::string out;
    for (int n = 0; n < 130000; ++n) {
        const uint32_t kind = next(100);
        if (kind < 30) {
            const int run =
                next(40) == 0 ? 6 + static_cast<int>(next(2)) : 1 + static_cast<int>(next(3));
            for (int k = 0; k < run; ++k, ++n)
                out += k == 1 && next(8) == 0 ? TextRecord("", d)
                                              : ExtRecord("line " + std::to_string(n % 977), d);
        }
        if (kind == 30 && next(50) == 0) {
            out += TextRecord("\\ Header " + std::to_string(n), d);
            continue;
        }
        if (kind >= 31 && kind < 34) {
            out += TextRecord(
                std::string(1, "*/="[kind - 31]) + "Note " + std::to_string(next(300)), d);
            continue;
        }
        char name[16], date[16];
        std::snprintf(name, sizeof name, "F%04u.%s", next(3000), next(2) ? "ZIP" : "ARC");
        const uint32_t dk = next(20);
        if (dk == 0)
            date[0] = 0;
        else if (dk == 1)
            std::snprintf(date, sizeof date, "13-01-%02u", next(100));
        else if (dk == 2)
            std::snprintf(date, sizeof date, "01-00-%02u", next(100));
        else
            std::snprintf(date, sizeof date, "%02u-%02u-%02u", 1 + next(12), 1 + next(31),
                          next(100));
        out += BuildEntryLine({name, std::to_string(1000 + next(4)), date,
                               "about " + std::to_string(next(5)), "ABC"},
                              d)
                   .substr(0, RecordWidth(d));
    }
    return out;
}

uint64_t Digest(const std::string& bytes) {
    uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : bytes)
        h = (h ^ c) * 1099511628211ULL;
    return h;
}

TEST_F(SortCommandTest, LargeListingAsAlwaysWritten) {
    struct Case {
        Mode mode;
        const char* by;
        size_t size;
        uint64_t digest;
    };
    const Case cases[] = {
        {Mode::Ordinary, "date", 10331920, 8895702868521750414ULL},
        {Mode::Ordinary, "name", 10331920, 17914515766523185730ULL},
        {Mode::Expanded, "date", 10331920, 8895702868521750414ULL},
        {Mode::Expanded, "name", 10331920, 17451677187248548526ULL},
    };
    const std::string listing = GeneratedListing(42);
    for (const Case& c : cases) {
        ManagerConfig.DescLength = 42;
        WriteAll("LIST.FMS", listing);
        Load("LIST.FMS", c.mode);
        ToolRequest request;
        request.sortBy = c.by;
        ToolOutcome out;
        SortCore(request, out);
        EXPECT_EQ(out.status, ToolStatus::Ok);
        const std::string sorted = ReadAll("SORTED.FMS");
        EXPECT_EQ(sorted.size(), c.size) << ModeName(c.mode) << " " << c.by;
        EXPECT_EQ(Digest(sorted), c.digest) << ModeName(c.mode) << " " << c.by;
        TearDown();
        SetUp();
    }
}


// A listing of a few thousand lines with every kind of line and many ties
// (names alike in columns 1-16 and far beyond, wholly alike lines, alike
// comment lines of each marker, alike base names, dates alike or invalid),
// sorted by a plain reference: the parse as the sort describes it, then a
// stable sort on the whole comparison key. The expanded form writes it in
// several windows, so entries also fall across a window's edge.
std::string TieListing(int d) {
    uint64_t seed = 77;
    auto next = [&seed](uint32_t below) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(seed >> 33) % below;
    };
    const char* names[] = {"SAMENAME.ZIP", "SAMENAME.ARC", "SAMENAMEX.ZIP", "SAME.ZIP",
                           "A.ZIP", "ZZTOP.LZH", "\x90XTRA.ZIP", "SAMENAM.ZIP"};
    std::string out = TextRecord("\\ First header", d);
    for (int n = 0; n < 4000; ++n) {
        const uint32_t kind = next(100);
        if (kind < 35) {
            const int run = next(10) == 0 ? 6 + static_cast<int>(next(3)) : 1 + static_cast<int>(next(3));
            for (int k = 0; k < run; ++k)
                out += next(10) == 0 ? TextRecord("", d)
                                     : ExtRecord("ext " + std::to_string(next(50)), d);
        }
        if (kind == 35) {
            out += TextRecord("\\ Header " + std::to_string(n), d);
            continue;
        }
        if (kind >= 36 && kind < 42) {
            out += TextRecord(std::string(1, "*/="[kind % 3]) + "NOTE SAME PREFIX " +
                                  std::to_string(next(4)),
                              d);
            continue;
        }
        char date[16];
        const uint32_t dk = next(10);
        if (dk == 0)
            date[0] = 0;
        else if (dk == 1)
            std::snprintf(date, sizeof date, "13-01-%02u", next(3));
        else
            std::snprintf(date, sizeof date, "%02u-%02u-%02u", 1 + next(2), 1 + next(3), next(3));
        out += BuildEntryLine({names[next(8)], std::to_string(1000 + next(3)), date,
                               "about " + std::to_string(next(3)), "ABC"},
                              d)
                   .substr(0, RecordWidth(d));
    }
    return out + ExtRecord("stray at the end", d);
}

std::string ReferenceSorted(const std::string& listing, int d, bool dated, bool baseName) {
    struct Item {
        std::string key, text;
        std::vector<std::string> ext;
    };
    std::string headers;
    std::vector<Item> items;
    std::vector<std::string> pending;
    for (const std::string& text : SplitLines(listing)) {
        if (text[0] == '\\') {
            pending.clear();
            AppendSortedEntryLine(headers, text);
        } else if (text[0] == ' ') {
            if (pending.size() < 5) pending.push_back(text.substr(0, d + 33));
        } else {
            const bool marked = text[0] == '/' || text[0] == '*' || text[0] == '=';
            std::string key;
            if (dated) {
                char date[6];
                DateKey(text, date);
                key.assign(date, 6);
            } else if (baseName) {
                key = text.substr(marked ? 1 : 0, 8);
                key = key.substr(0, key.find('.'));
                key.resize(8, ' ');
            } else {
                key = marked ? text.substr(1, 13) + text.substr(13) : text;
                key.resize(80, ' ');
            }
            items.push_back({key, text, pending});
            pending.clear();
        }
    }
    std::stable_sort(items.begin(), items.end(), [dated](const Item& a, const Item& b) {
        return dated ? a.key < b.key : a.key > b.key;
    });
    std::string out = headers;
    for (const Item& item : items) {
        for (const std::string& e : item.ext)
            AppendSortedExtendedLine(out, e, d);
        AppendSortedEntryLine(out, item.text);
    }
    return out;
}

// Without the memory for the radix sort's buffer the table is sorted in
// less memory to the same result.
TEST_F(SortCommandTest, RefusedMemory) {
    const std::string listing = TieListing(44);
    for (Mode mode : {Mode::Ordinary, Mode::Expanded})
        for (bool dated : {true, false}) {
            ManagerConfig.DescLength = 44;
            WriteAll("LIST.FMS", listing);
            Load("LIST.FMS", mode);
            ToolRequest request;
            request.sortBy = dated ? "date" : "name";
            ToolOutcome out;
            FaultNextAllocation();
            SortCore(request, out);
            EXPECT_FALSE(FaultAllocationFails()); // the sort met it
            EXPECT_EQ(out.status, ToolStatus::Ok);
            EXPECT_TRUE(ReadAll("SORTED.FMS") ==
                        ReferenceSorted(listing, 44, dated, mode == Mode::Expanded))
                << ModeName(mode) << " " << request.sortBy;
            TearDown();
            SetUp();
        }
}

TEST_F(SortCommandTest, TiesInReferenceOrder) {
    for (int d : {44, 46}) {
        const std::string listing = TieListing(d);
        for (Mode mode : {Mode::Ordinary, Mode::Expanded})
            for (bool dated : {true, false}) {
                ManagerConfig.DescLength = d;
                WriteAll("LIST.FMS", listing);
                Load("LIST.FMS", mode);
                ToolRequest request;
                request.sortBy = dated ? "date" : "name";
                ToolOutcome out;
                SortCore(request, out);
                EXPECT_EQ(out.status, ToolStatus::Ok);
                EXPECT_TRUE(ReadAll("SORTED.FMS") ==
                            ReferenceSorted(listing, d, dated, mode == Mode::Expanded))
                    << ModeName(mode) << " " << request.sortBy << " " << d;
                EXPECT_TRUE(NoWorkFiles());
                TearDown();
                SetUp();
            }
    }
}

} // namespace
} // namespace tools_test
