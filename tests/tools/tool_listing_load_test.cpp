// The listing load of the batch fronts that load the listing themselves
// (sort, tagged list, category codes): a load that fails or is refused
// gives each the same outcome, with the store's error number and notice,
// and a listing already loaded is used as it stands.
#include "console/file_services.h"
#include "console/message_table.h"
#include "console/result_file.h"
#include "platform/dos_fs.h"
#include "fms/tool_listing_load.h"
#include "platform/fault_seam.h"
#include "tools/category_check.h"
#include "tools/category_file.h"
#include "tools/sort_listing.h"
#include "tools/tagged_list.h"

#include "batch_fixture.h"

#include <cerrno>
#include <cstdlib>

namespace tools_test {
namespace {

using listing_test::TestListing;
using listing_test::WriteAll;

class ToolListingLoad : public BatchTest {
  protected:
    void SetUp() override {
        BatchTest::SetUp();
        ManagerConfig.CategoryFile = "DIR.CAT";
        WriteAll("DIR.CAT", "UTILS,AB,Utilities\r\n");
    }
    void TearDown() override {
        FaultDisarm();
        unsetenv("TARN_FREE_MEMORY");
        BatchTest::TearDown();
    }
};

using BatchFront = bool (*)(const ToolRequest&, ToolOutcome&);

// What each front gives for the same failed load.
std::vector<ToolOutcome> EachFront(const std::string& listing) {
    std::vector<ToolOutcome> outcomes;
    for (BatchFront run : {BatchSort, BatchTaggedList, BatchCodes}) {
        ToolRequest request;
        request.listing = listing;
        ToolOutcome out;
        out.findings.push_back("left over from before");
        EXPECT_FALSE(run(request, out)) << listing;
        EXPECT_FALSE(Flag(FmsLoaded));
        outcomes.push_back(out);
    }
    return outcomes;
}

void ExpectFailure(const std::vector<ToolOutcome>& outcomes, int error, const std::string& text) {
    for (const ToolOutcome& out : outcomes) {
        EXPECT_EQ(out.status, ToolStatus::Failed);
        EXPECT_EQ(out.error, error);
        EXPECT_EQ(out.errorText, text);
        EXPECT_TRUE(out.findings.empty());
        EXPECT_TRUE(out.written.empty());
    }
}

TEST_F(ToolListingLoad, EveryFrontTellsAFailedLoadAlike) {
    ExpectFailure(EachFront("GONE.FMS"), DosErrFileNotFound, "GONE.FMS" + Msg(kCanNotOpened));

    WriteAll("LIST.FMS", TestListing(20, D));
    setenv("TARN_FREE_MEMORY", "100", 1);
    ExpectFailure(EachFront("LIST.FMS"), 0, Msg(kNotEnoughAvailableMemory));
    unsetenv("TARN_FREE_MEMORY");

    // The listing's first read fails; the codes front reads the category
    // file before it.
    FaultDisarm();
    std::vector<std::string> records;
    CategoryRead read;
    LoadCategoryRecords(records, read);
    const long long categoryReads = FaultCalls(FaultOp::Read);
    std::vector<ToolOutcome> outcomes;
    for (BatchFront run : {BatchSort, BatchTaggedList, BatchCodes}) {
        ToolRequest request;
        request.listing = "LIST.FMS";
        ToolOutcome out;
        FaultArm(FaultOp::Read, run == BatchCodes ? categoryReads + 1 : 1, EIO);
        EXPECT_FALSE(run(request, out));
        FaultDisarm();
        outcomes.push_back(out);
    }
    ExpectFailure(outcomes, 57, "Error 57 occurred - " + ErrorText(57) + ".  LIST.FMS" + Msg(kNotLoaded));
}

// The import's form puts the error number before a notice that lacks it.
TEST_F(ToolListingLoad, TheNumberedFormNamesTheError) {
    CurFile = "GONE.FMS";
    ToolOutcome out;
    EXPECT_FALSE(LoadListingForTool(out, LoadErrorText::Numbered));
    EXPECT_EQ(out.errorText, ErrorNotice(DosErrFileNotFound) + ".  GONE.FMS" + Msg(kCanNotOpened));

    // A refusal for memory has no error number to name.
    WriteAll("LIST.FMS", TestListing(20, D));
    CurFile = "LIST.FMS";
    setenv("TARN_FREE_MEMORY", "100", 1);
    EXPECT_FALSE(LoadListingForTool(out, LoadErrorText::Numbered));
    EXPECT_EQ(out.errorText, Msg(kNotEnoughAvailableMemory));
}

// A listing already loaded is not read again, whatever CurFile names now.
TEST_F(ToolListingLoad, ALoadedListingIsUsedAsItStands) {
    WriteAll("LIST.FMS", TestListing(20, D));
    CurFile = "LIST.FMS";
    ToolOutcome out;
    ASSERT_TRUE(LoadListingForTool(out));
    FmsStore.SetLine(1, "* changed in memory");
    CurFile = "GONE.FMS";
    out.findings.push_back("kept");
    EXPECT_TRUE(LoadListingForTool(out));
    EXPECT_EQ(out.findings.size(), 1u);
    EXPECT_EQ(FmsStore.Count(), 20);
    EXPECT_EQ(PadLine(FmsStore.LineAt(1)).substr(0, 19), "* changed in memory");

    // Read from disk afresh, the listing is CurFile's whatever is loaded.
    CurFile = "LIST.FMS";
    ASSERT_TRUE(LoadListingForTool(out, LoadErrorText::AsStoreTells, ListingSource::Disk));
    EXPECT_EQ(PadLine(FmsStore.LineAt(1)), listing_test::TestLine(1, D));
}

} // namespace
} // namespace tools_test
