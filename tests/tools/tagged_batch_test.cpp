#include "console/message_table.h"
#include "platform/fault_seam.h"
#include "platform/dos_fs.h"
#include "tools/tagged_list.h"

#include "batch_fixture.h"

#include <filesystem>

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
