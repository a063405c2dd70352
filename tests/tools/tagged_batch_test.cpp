#include "console/message_table.h"
#include "platform/fault_seam.h"
#include "platform/dos_fs.h"
#include "tools/tagged_list.h"

#include "batch_fixture.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace tools_test {
namespace {

using TaggedBatch = BatchTest;

// The batch front loads the listing itself, writes the bytes the menu item
// writes, and lets the listing go again.
TEST_F(TaggedBatch, SameListAsTheMenu) {
    dir_->Write("LIST.FMS", Join({Entry("ONE.ZIP", "{12}"), Entry("TWO.ZIP"), Line("  ext {x}"),
                                  Entry("LAST.ZIP", "{9}")}));
    CurFile = "LIST.FMS";
    Menu(
        [] {
            LoadListing();
            ListTaggedFiles();
        },
        {'Y'});
    const std::string menu = dir_->Read("Tagged.Lst");
    ASSERT_NE(menu.find("LAST.ZIP"), std::string::npos);
    std::filesystem::remove(dir_->Host("Tagged.Lst"));

    ToolRequest request;
    ToolOutcome out;
    EXPECT_TRUE(BatchTaggedList(request, out));
    EXPECT_EQ(out.status, ToolStatus::Ok);
    EXPECT_EQ(out.written, std::vector<std::string>{"Tagged.Lst"});
    EXPECT_EQ(out.lines, 4);
    EXPECT_EQ(dir_->Read("Tagged.Lst"), menu);
    EXPECT_FALSE(Flag(FmsLoaded));
}

// A listing of several read pieces, with tagged lines on both sides of
// each piece's end, and a tagged, untagged or short last line: the batch
// front (which looks at the lines as the load reads them) writes the bytes
// of a scan through the loaded listing, in ordinary and expanded memory.
TEST_F(TaggedBatch, ListingOfManyPiecesGivesTheScansList) {
    const int lines = 30000; // 82-byte records: 1 MiB pieces end near 12787 and 25575
    std::vector<int> tagged = {1, 2, 12785, 12786, 12787, 12788, 12789, 25573, 25574, 25575, 25576,
                               29998, 29999};
    for (int last : {0, 1, 2}) { // untagged, tagged, tagged and short without its line end
        // From lines 200 and 12770 on, lines with a "{" just before the tag
        // columns, before them and in them, in the last of them, just after
        // them, and in the first of them right after a tagged line.
        auto braceAt = [](std::vector<size_t> columns) {
            std::string t(40, ' ');
            for (size_t c : columns)
                t[c] = '{';
            return Line(t);
        };
        const std::map<int, std::string> braces = {{0, braceAt({12})}, {2, braceAt({5, 15})},
                                                   {4, braceAt({22})}, {5, braceAt({13})},
                                                   {7, braceAt({23})}};
        std::string text;
        for (int k = 1; k < lines; ++k) {
            const bool tag = std::find(tagged.begin(), tagged.end(), k) != tagged.end();
            const auto brace = braces.find(k >= 12770 ? k - 12770 : k - 200);
            if (brace != braces.end())
                text += brace->second;
            else
                text += Entry("F" + std::to_string(k) + ".ZIP", tag ? "{" + std::to_string(k) + "}" : "7");
        }
        const std::string lastLine = Entry("LAST.ZIP", last ? "{9}" : "9");
        text += last == 2 ? lastLine.substr(0, 40) : lastLine;
        dir_->Write("LIST.FMS", text);

        CurFile = "LIST.FMS";
        LoadListing();
        ASSERT_TRUE(Flag(FmsLoaded));
        ToolRequest request;
        ToolOutcome out;
        ASSERT_TRUE(WriteTaggedList(request, out, nullptr));
        UnloadListing();
        const std::string scanned = dir_->Read("Tagged.Lst");
        EXPECT_EQ(std::count(scanned.begin(), scanned.end(), '{'),
                  static_cast<long>(tagged.size()) + (last ? 1 : 0) + 2 * 4);
        for (bool ems : {false, true}) {
            std::filesystem::remove(dir_->Host("Tagged.Lst"));
            if (ems) {
                setenv("TARN_EMS_PAGES", "1024", 1);
                EmsResetManager();
                ManagerConfig.UseEms = true;
                ASSERT_GT(EmsSetup(), 0);
                SetFlag(EmsStoreInUse, true);
            }
            EXPECT_TRUE(BatchTaggedList(request, out));
            EXPECT_EQ(out.lines, lines);
            EXPECT_TRUE(dir_->Read("Tagged.Lst") == scanned) << "last " << last << " ems " << ems;
            EXPECT_FALSE(Flag(FmsLoaded));
            if (ems) {
                listing_test::DiscardListingInBothModes();
                ManagerConfig.UseEms = false;
            }
        }
    }
}

// A listing that cannot be loaded, an empty one and a failed write each
// fail with the system's text; the old list stays.
TEST_F(TaggedBatch, FailuresKeepTheOldList) {
    dir_->Write("EMPTY.FMS", "");
    dir_->Write("LIST.FMS", Entry("ONE.ZIP", "{12}"));
    struct Case {
        std::string listing;
        bool diskFull;
        std::string text;
    } cases[] = {
        {"EMPTY.FMS", false, Msg(253)},
        {"LIST.FMS", true, "Error 61 occurred - Disk is full"},
    };
    for (const Case& c : cases) {
        dir_->Write("Tagged.Lst", "old");
        CurFile = c.listing;
        if (c.diskFull) FaultWriteBudget(0, DosErrDiskFull);
        ToolRequest request;
        ToolOutcome out;
        EXPECT_FALSE(BatchTaggedList(request, out)) << c.listing;
        FaultWriteBudget(-1, 0);
        EXPECT_EQ(out.status, ToolStatus::Failed);
        EXPECT_EQ(out.errorText, c.text);
        EXPECT_TRUE(out.written.empty());
        EXPECT_EQ(dir_->Read("Tagged.Lst"), "old");
        EXPECT_FALSE(Flag(FmsLoaded));
    }
    CurFile = "GONE.FMS";
    ToolRequest request;
    ToolOutcome out;
    EXPECT_FALSE(BatchTaggedList(request, out));
    EXPECT_EQ(out.status, ToolStatus::Failed);
    EXPECT_FALSE(out.errorText.empty());
}

} // namespace
} // namespace tools_test
