// Many entries placed at once give the listing that placing each in turn
// gives: dated and alphabetical mode, ties, headers and comments, runs of
// extended lines longer than a climb, an empty listing; hand-made cases
// and a seeded sweep of random ones, in ordinary and expanded memory.
#include "editor/entry_placement.h"
#include "fms/fms_line.h"
#include "fms/listing_fixture.h"

#include <random>

using namespace listing_test;

namespace {

// The line builders, the record width and ManagerConfig.DescLength take this one value, so the
// lines written to the file and the listing read back from it agree on the description's length.
constexpr int D = 44;

std::string Entry(const std::string& name, const std::string& date) {
    return BuildEntryLine({name, "100", date, "about " + name, "GEN"}, D);
}
std::string Ext(const std::string& text) {
    return BuildExtendedLine(text, D);
}

// A new entry: its line and how many extended lines it brings.
struct NewEntry {
    std::string name, date;
    int ext = 0;
};

// Loads the shared EntryBuffer with the entry in slot 0 and its extended lines from slot 1 on. The
// count leaves the entry itself out: with ext = 2, slots 0 to 2 are filled and count is 2.
void FillBuffer(const NewEntry& e) {
    // Without this, slots filled by an earlier entry with more extended lines would still hold its
    // text.
    ClearEntryBuffer();
    EntryBuffer.slot[0] = Entry(e.name, e.date);
    for (int k = 1; k <= e.ext; ++k)
        EntryBuffer.slot[k] = Ext(e.name + " ext " + std::to_string(k));
    EntryBuffer.count = e.ext;
    SetFlag(ExtLinesPending, e.ext > 0);
}

class PlaceEntriesTest : public ListingTest {
  protected:
    // Cuts a line that is longer than a record, but does not pad a shorter one. An empty list
    // writes an empty file, which is how the cases get an empty listing.
    void Lay(const std::vector<std::string>& lines) {
        std::string text;
        // Header and comment texts are given without their line end: each
        // line is a whole record.
        for (const std::string& l : lines)
            text += (l.find("\r\n") == std::string::npos ? WithLineEnd(l, D) : l)
                        .substr(0, static_cast<size_t>(RecordWidth(D)));
        WriteAll("LIST.FMS", text);
    }
    // Drops the loaded listing first, so that the second way of placing starts from the file Lay
    // wrote and not from the lines the first way inserted.
    void Reload(Mode mode) {
        DiscardListingInBothModes();
        Load("LIST.FMS", mode);
    }
    // The listing after placing each entry in turn, as the Add File form
    // does, and which were placed.
    std::vector<std::string> OneByOne(const std::vector<NewEntry>& news,
                                      std::vector<bool>& placed) {
        placed.clear();
        for (const NewEntry& e : news) {
            FillBuffer(e);
            // Asked afresh for each entry, because the ones inserted before it have moved the
            // lines and may tie with it.
            const EntryPlacement p = FindEntryPlace();
            placed.push_back(p.place >= 0);
            if (p.place >= 0) {
                // A negative place means the entry goes nowhere, and 0 means after the last line:
                // in a listing of 8 lines, 0 becomes 9.
                EXPECT_TRUE(FmsStore.InsertEntry(p.place == 0 ? FmsStore.Count() + 1 : p.place));
            }
        }
        return Lines();
    }
    // Each entry passes through the same buffer as in OneByOne, so both ways start from equal
    // lines. EntryInsertLines must be taken before the next FillBuffer overwrites the slots.
    std::vector<std::string> AllAtOnce(const std::vector<NewEntry>& news,
                                       std::vector<bool>& placed) {
        std::vector<PendingEntry> entries;
        for (const NewEntry& e : news) {
            FillBuffer(e);
            entries.push_back(PendingEntry{EntryInsertLines()});
        }
        // Leaves PlaceEntries nothing but the collected entries to work from.
        ClearEntryBuffer();
        StoreReport report = PlaceEntries(entries, placed);
        EXPECT_FALSE(report.refused) << report.text;
        return Lines();
    }
    // Takes the listing made one by one as the expected result; no listing is written out by hand.
    // Insert mode 1 is by date, 2 is alphabetical.
    void Compare(const std::vector<std::string>& listing, const std::vector<NewEntry>& news,
                 int insertMode, Mode mode, const std::string& what) {
        ManagerConfig.DescLength = D;
        ManagerConfig.InsertMode = insertMode;
        Lay(listing);
        Reload(mode);
        std::vector<bool> placedOne, placedAll;
        const std::vector<std::string> one = OneByOne(news, placedOne);
        Reload(mode);
        const std::vector<std::string> all = AllAtOnce(news, placedAll);
        EXPECT_EQ(all, one) << what << " (" << ModeName(mode) << ", mode " << insertMode << ")";
        // Two new entries can have equal lines, and then the listing alone would not show which of
        // them was placed.
        EXPECT_EQ(placedAll, placedOne) << what;
    }
};

TEST_F(PlaceEntriesTest, TheSameListingAsPlacingEachInTurn) {
    std::vector<std::string> run12;
    for (int k = 0; k < 12; ++k)
        run12.push_back(Ext("long run " + std::to_string(k)));
    // The first list is passed by value and grown, so run12 and the other inputs stay as they are.
    // Nested, it gives one entry, 12 extended lines and another entry: 14 lines.
    auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<std::string> dated = {"\\ Header of the area (DIR01)",
                                            Entry("A.ZIP", "01-02-93"),
                                            Ext("a one"),
                                            Ext("a two"),
                                            Entry("B.ZIP", "03-04-93"),
                                            "* a comment line",
                                            Entry("C.ZIP", "03-04-93"),
                                            Entry("D.ZIP", "12-01-94")};
    const std::vector<std::string> alpha = {
        Entry("ZIP.ZIP", "01-01-93"),  Ext("about mid"),
        Entry("MID.ZIP", "01-01-93"),  "\\ Header",
        Entry("=SEC.ZIP", "01-01-93"), Entry("MID.ARJ", "01-01-93"),
        Entry("ABC.ZIP", "01-01-93")};
    // The order of news matters: entries that tie are placed one after another, and a later one
    // meets the earlier ones in the listing.
    struct Case {
        const char* what;
        std::vector<std::string> listing;
        int insertMode;
        std::vector<NewEntry> news;
    } cases[] = {
        {"empty listing, dated",
         {},
         1,
         {{"N1.ZIP", "05-05-95", 2}, {"N2.ZIP", "01-01-90"}, {"N3.ZIP", "05-05-95", 1}}},
        {"empty listing, alphabetical", {}, 2, {{"N1.ZIP", "05-05-95"}}},
        {"dated: ties with the listing and each other, century-less years",
         dated,
         1,
         {{"T1.ZIP", "03-04-93", 1},
          {"T2.ZIP", "03-04-93"},
          {"Y26.ZIP", "01-01-26", 3},
          {"Y26B.ZIP", "01-01-26"},
          {"LATE.ZIP", "12-01-94", 2},
          {"LATER.ZIP", "01-01-99"},
          {"EARLY.ZIP", "01-01-80", 5},
          {"NODATE.ZIP", ""}}},
        {"dated: unsorted listing whose last date is early",
         {Entry("X.ZIP", "01-01-99"), Entry("Y.ZIP", "01-01-91")},
         1,
         {{"A.ZIP", "06-06-95"},
          {"B.ZIP", "01-01-90", 1},
          {"C.ZIP", "06-06-95"},
          {"E.ZIP", "01-01-92"}}},
        {"dated: a run of extended lines longer than the climb",
         with({Entry("P.ZIP", "01-01-93")}, with(run12, {Entry("Q.ZIP", "01-01-95")})),
         1,
         {{"M1.ZIP", "01-01-94", 2}, {"M2.ZIP", "01-01-94"}, {"M0.ZIP", "01-01-93", 5}}},
        {"dated: the listing ends in extended lines",
         {Entry("P.ZIP", "01-01-95"), Ext("tail")},
         1,
         {{"M1.ZIP", "01-01-94", 1}, {"M2.ZIP", "01-01-96"}}},
        {"alphabetical: ties, headers, security marks, no place",
         alpha,
         2,
         {{"NEW.ZIP", "01-01-93", 2},
          {"NEW.ARJ", "01-01-93"},
          {"MID.ZIP", "01-01-93", 1},
          {"AAA.ZIP", "01-01-93"},
          {"ZZZ.ZIP", "01-01-93", 3},
          {"MID.LZH", "01-01-93"},
          {"ABD.ZIP", "01-01-93"}}},
        {"alphabetical: a run of extended lines longer than the climb",
         with({Entry("Z.ZIP", "01-01-93")}, with(run12, {Entry("C.ZIP", "01-01-95")})),
         2,
         {{"M.ZIP", "01-01-94", 5}, {"N.ZIP", "01-01-94", 2}, {"D.ZIP", "01-01-94"}}},
    };
    for (Mode mode : {Mode::Ordinary, Mode::Expanded})
        for (const Case& c : cases)
            Compare(c.listing, c.news, c.insertMode, mode, c.what);
}

// Random listings and entries from small pools of names and dates, so that
// ties, marks, headers and long extended runs meet often.
TEST_F(PlaceEntriesTest, RandomListingsGiveTheSameListingAsPlacingEachInTurn) {
    // The fixed seed gives the same rounds on the next run of the same build, so a failing round
    // can be repeated by its number.
    std::mt19937 rng(20261220);
    const char* names[] = {"ZED.ZIP",  "MID.ZIP", "MID.ARJ", "ABC.ZIP",
                           "=SEC.ZIP", "KEY.LZH", "A.ZIP",   "Q.ZIP"};
    // 01-01-93 stands twice to make ties more frequent. The empty date and 13-40-93, which is no
    // calendar date, bring in entries that have no proper date.
    const char* dates[] = {"01-01-93", "01-01-93", "06-15-94", "12-31-99",
                           "01-01-26", "02-02-80", "",         "13-40-93"};
    // Gives 0 to n - 1, so n must be above zero.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 300; ++round) {
        std::vector<std::string> listing;
        // Counts draws, not lines: 0 leaves the listing empty, and one draw can add a whole run of
        // extended lines.
        const int length = pick(30);
        for (int k = 0; k < length; ++k) {
            switch (pick(10)) {
            case 0:
                listing.push_back("\\ Header " + std::to_string(k));
                break;
            case 1:
                listing.push_back("* Comment " + std::to_string(k));
                break;
            case 2:
            case 3:
                // Adds 1 to 13 lines, since the loop also runs for x = 0. A run may also come
                // first, with no entry above it.
                for (int x = pick(13); x >= 0; --x)
                    listing.push_back(Ext("run " + std::to_string(x)));
                break;
            default:
                listing.push_back(Entry(names[pick(8)], dates[pick(8)]));
            }
        }
        std::vector<NewEntry> news;
        // Makes 1 to 12 new entries with 0 to 5 extended lines each.
        for (int k = pick(12); k >= 0; --k)
            news.push_back({names[pick(8)], dates[pick(8)], pick(6)});
        const Mode mode = round % 10 == 0 ? Mode::Expanded : Mode::Ordinary;
        Compare(listing, news, 1 + round % 2, mode, "round " + std::to_string(round));
        // Stops at the first round that differs, so the output is not filled by later ones.
        if (HasFailure()) return;
    }
}

} // namespace
