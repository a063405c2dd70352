// The listings the benchmarks measure on: valid listings of the board's
// mix. Each loads whole in both memory forms, and the format check's full
// check, from the file and from the store, leaves every line as it is.
#include "sort_format_fixture.h"

#include "../../bench/bench_listing.h"
#include "fms/ems_store.h"
#include "fms/listing_commands.h"
#include "tools/format_check.h"

#include <set>

namespace tools_test {
namespace {

using BenchListingTest = ListingTest;
using listing_test::DiscardListingInBothModes;

TEST_F(BenchListingTest, HasTheBoardsMix) {
    BenchListingMix mix;
    mix.taggedPermille = 13;
    const BenchListingCounts n = MakeRealisticListing("MIX.FMS", 50000, 44, mix);
    EXPECT_EQ(n.lines, 50000);
    EXPECT_EQ(n.headers, 1);
    EXPECT_EQ(n.lines, n.headers + n.comments + n.extended + n.entries);
    EXPECT_NEAR(static_cast<double>(n.extended) / n.lines, 0.18, 0.01);
    EXPECT_NEAR(static_cast<double>(n.comments) / n.lines, 1.0 / 400, 0.001);
    EXPECT_NEAR(static_cast<double>(n.tagged) / n.entries, 0.013, 0.002);

    const std::string bytes = ReadAll("MIX.FMS");
    ASSERT_EQ(bytes.size(), 50000u * RecordWidth(44));
    std::set<std::string> codes, years;
    int kinds[4] = {}, tagged = 0;
    for (std::size_t at = 0; at < bytes.size(); at += RecordWidth(44)) {
        const std::string_view line(bytes.data() + at, RecordWidth(44));
        ASSERT_EQ(line.substr(VisibleWidth(44)), "\r\n");
        ++kinds[static_cast<int>(LineKind(line))];
        if (LineKind(line) != FmsLineKind::Entry) continue;
        codes.insert(EntryCategory(line, 44));
        years.insert(EntryDateField(line).substr(6));
        tagged += IsTagged(line);
    }
    EXPECT_EQ(kinds[static_cast<int>(FmsLineKind::Entry)], n.entries);
    EXPECT_EQ(kinds[static_cast<int>(FmsLineKind::Extended)], n.extended);
    EXPECT_EQ(kinds[static_cast<int>(FmsLineKind::Comment)], n.comments);
    EXPECT_EQ(tagged, n.tagged);
    EXPECT_EQ(codes.size(), 100u);
    EXPECT_EQ(years.size(), 26u);
    EXPECT_TRUE(years.count("94") && years.count("99") && years.count("00") && years.count("19"));

    // The old signature: every tagEvery-th entry tagged, the same mix.
    MakeBenchListing("EVERY.FMS", 10000, 44, 10);
    int every = 0, entries = 0;
    const std::string old = ReadAll("EVERY.FMS");
    for (std::size_t at = 0; at < old.size(); at += RecordWidth(44)) {
        const std::string_view line(old.data() + at, RecordWidth(44));
        if (LineKind(line) != FmsLineKind::Entry) continue;
        ++entries;
        every += IsTagged(line);
    }
    EXPECT_EQ(every, entries / 10);
}

// Every description length: the listing loads in both memory forms with
// all its lines, and the full format check changes none of them.
TEST_F(BenchListingTest, LoadsAndPassesTheFormatCheck) {
    for (int d : {42, 44, 46}) {
        for (bool loaded : {false, true}) {
            for (Mode mode : {Mode::Ordinary, Mode::Expanded}) {
                if (!loaded && mode == Mode::Expanded) continue;
                SCOPED_TRACE(std::to_string(d) + (loaded ? " loaded " : " file ") + ModeName(mode));
                DiscardListingInBothModes();
                ManagerConfig.UseEms = false;
                ManagerConfig.DescLength = d;
                BenchListingMix mix;
                mix.taggedPermille = 20;
                mix.seed = static_cast<uint64_t>(d);
                MakeRealisticListing("CHECK.FMS", 6000, d, mix);
                CurFile = "CHECK.FMS";
                if (loaded) {
                    Load("CHECK.FMS", mode);
                    ASSERT_EQ(LoadedLineCount(), 6000);
                }
                ToolRequest request;
                ToolOutcome out;
                FormatCore(request, out);
                EXPECT_EQ(out.status, ToolStatus::Ok)
                    << (out.findings.empty() ? "" : out.findings[0]);
                EXPECT_EQ(out.lines, 6000);
                EXPECT_EQ(ReadAll("NewForm.Fms"), ReadAll("CHECK.FMS"));
            }
        }
    }
}

} // namespace
} // namespace tools_test
