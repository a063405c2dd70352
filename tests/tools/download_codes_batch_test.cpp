// The batch fronts of the downloadable listing and the category codes
// check, with no console opened: the same files as the menu's path for the
// same answers, the status and the findings.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "console/app_state.h"
#include "console/message_table.h"
#include "console/text_utils.h"
#include "fms/fms_line.h"
#include "fms/listing_store.h"
#include "support/scratch_dir.h"
#include "tools/category_check.h"
#include "tools/category_codes.h"
#include "tools/category_file.h"
#include "tools/download_listing.h"

namespace {

constexpr int D = 44;

// Cuts a built line to the width stored in the file, so that records can be joined end to end into
// a listing.
std::string Record(const std::string& line84) {
    return line84.substr(0, RecordWidth(D));
}
std::string Entry(const std::string& name, const std::string& code) {
    return Record(BuildEntryLine({name, "1234", "03-14-94", "About " + name, code}, D));
}

const char* const Categories = "UTILS,\"ABC,DEF\",Utilities\r\n"
                               "GAMES,GAM,Games\r\n";

// Gives each test a category file and a listing in a scratch directory, with the global state the
// batch fronts read set by hand.
class BatchFront : public ::testing::Test {
  protected:
    void SetUp() override {
        // The flags are global and outlive a test. A loaded flag left over would hide whether
        // BatchCodes loads the listing itself.
        for (int& f : StateFlags)
            f = 0;
        ManagerConfig = ManagerConfigValues{};
        ManagerConfig.DescLength = D;
        ManagerConfig.CategoryFile = "DIR.CAT";
        CurFile = "DIR01.FMS";
        dir.Write("DIR.CAT", Categories);
        // Six records: the extended line above UTIL.ZIP belongs to that entry, XYZ is in no
        // category, and the "=" line carries no code. The download has to pass over the last two,
        // and the codes check has to report them.
        dir.Write("DIR01.FMS", Record(BuildExtendedLine("more about the utility", D)) +
                                   Entry("UTIL.ZIP", "ABC") + Entry("DISK.ZIP", "DEF") +
                                   Entry("ODD.ZIP", "XYZ") +
                                   Record(WithLineEnd("=050 secured entry", D)) +
                                   Entry("GAME.ZIP", "GAM"));
    }
    void TearDown() override {
        // BatchCodes leaves the listing loaded, so it is dropped here before the next test writes
        // its own.
        UnloadListing();
        CurFile.clear();
    }
    // Every DOWNLOAD file left in the directory, by name, then removed.
    std::map<std::string, std::string> TakeResults() {
        // The map is ordered by name, so its first element is DOWNLOAD.ABC with one file per code
        // and DOWNLOAD.FMS with a single file.
        std::map<std::string, std::string> files;
        for (auto& e : std::filesystem::directory_iterator(dir.Path())) {
            const std::string name = e.path().filename().string();
            if (name.rfind("DOWNLOAD", 0) != 0 && name != "CHCKCODE.DAT") continue;
            files[name] = dir.Read(name);
            // Removed so that the next run starts without results; a file left by the batch run
            // could otherwise pass for one the menu's path wrote.
            std::filesystem::remove(e.path());
        }
        return files;
    }
    ScratchDir dir;
};

TEST_F(BatchFront, DownloadWritesWhatTheMenuWritesForTheDefaultAnswers) {
    for (bool single : {false, true}) {
        ToolRequest request;
        request.single = single;
        int progressCalls = 0;
        // Just the fact of being called is checked; how often it happens is left open.
        request.progress = [&](int, std::string_view) { ++progressCalls; };
        ToolOutcome out;
        ASSERT_TRUE(BatchDownload(request, out)) << out.errorText;
        EXPECT_EQ(out.status, ToolStatus::Ok);
        EXPECT_TRUE(out.findings.empty());
        // The count takes in the listing's six lines, also those that reach no result.
        EXPECT_EQ(out.lines, 6);
        EXPECT_GT(progressCalls, 0);
        const std::vector<std::string> files =
            single ? std::vector<std::string>{"DOWNLOAD.FMS"}
                   : std::vector<std::string>{"DOWNLOAD.ABC", "DOWNLOAD.DEF", "DOWNLOAD.GAM"};
        EXPECT_EQ(out.written, files);
        // Taken before the menu's path runs, since both write the same file names.
        const auto batch = TakeResults();

        std::vector<std::string> records;
        CategoryRead read;
        LoadCategoryRecords(records, read);
        std::vector<DownloadCode> codes = BuildCodeList(records);
        DownloadOptions menu; // the dialogue's defaults: extended lines, 999
        // The two options are opposites: single asks for DOWNLOAD.FMS, perCode for a file per
        // code.
        menu.perCode = !single;
        ASSERT_EQ(WriteDownloadFiles(CurFile, codes, menu), 0);
        const auto menuFiles = TakeResults();
        // Compares names and contents together, so an extra, missing or differing file fails here.
        EXPECT_EQ(batch, menuFiles);
        EXPECT_EQ(batch.size(), files.size());
        EXPECT_NE(batch.begin()->second.find("more about the utility"), std::string::npos);
    }
}

TEST_F(BatchFront, AMissingCategoryFileOrListingFailsAndWritesNothing) {
    // A result from an earlier run, under a name the download would use; it must come through the
    // failures below unchanged.
    dir.Write("DOWNLOAD.ABC", "previous\r\n");
    std::filesystem::remove(dir.Host("DIR.CAT"));
    ToolOutcome out;
    EXPECT_FALSE(BatchDownload({}, out));
    EXPECT_EQ(out.status, ToolStatus::Failed);
    EXPECT_EQ(out.errorText, "** Check Paths - Cannot open **DIR.CAT");
    EXPECT_FALSE(BatchCodes({}, out));
    EXPECT_EQ(out.errorText, "** Check Paths - Cannot open **DIR.CAT");

    // With the category file back, the failures that follow can come from the listing alone.
    dir.Write("DIR.CAT", Categories);
    CurFile = "NOSUCH.FMS";
    EXPECT_FALSE(BatchDownload({}, out));
    EXPECT_NE(out.error, 0);
    EXPECT_FALSE(BatchCodes({}, out));
    EXPECT_EQ(out.status, ToolStatus::Failed);
    EXPECT_EQ(dir.Read("DOWNLOAD.ABC"), "previous\r\n");
    EXPECT_FALSE(dir.Exists("CHCKCODE.DAT"));
    EXPECT_FALSE(dir.Exists("WorkTxt.$$$"));
}

TEST_F(BatchFront, CodesLoadsTheListingListsUnknownCodesAsFindingsLikeTheMenu) {
    ToolOutcome out;
    ASSERT_TRUE(BatchCodes({}, out)) << out.errorText;
    EXPECT_TRUE(Flag(FmsLoaded));
    EXPECT_EQ(out.status, ToolStatus::Findings);
    // The first D + 36 characters are the record without its line end; a finding is that text with
    // its outer blanks trimmed.
    const std::string odd = std::string(TrimBlanks(Entry("ODD.ZIP", "XYZ").substr(0, D + 36)));
    // The "=" line's code area is blank: unknown, as the menu finds it too.
    ASSERT_EQ(out.findings.size(), 2u);
    EXPECT_EQ(out.findings[0], odd);
    EXPECT_EQ(out.written, std::vector<std::string>{"CHCKCODE.DAT"});
    const std::string batch = dir.Read("CHCKCODE.DAT");
    EXPECT_EQ(batch.substr(0, Msg(123).size()), Msg(123));
    EXPECT_NE(batch.find(odd + "\r\n"), std::string::npos);

    // CheckCodes writes CHCKCODE.DAT again under the same name, which is why the batch result was
    // read into a string first.
    std::vector<std::string> records;
    ReadCategories(records);
    CheckCodes(records); // the viewer's Alt-C on the same listing
    EXPECT_EQ(dir.Read("CHCKCODE.DAT"), batch);

    // A clean listing: Ok, and the file says so.
    UnloadListing();
    // Both codes are in the category file. The outcome still holds the two findings of the first
    // run, so an empty list also shows that BatchCodes clears it.
    dir.Write("DIR01.FMS", Entry("UTIL.ZIP", "ABC") + Entry("GAME.ZIP", "GAM"));
    ASSERT_TRUE(BatchCodes({}, out));
    EXPECT_EQ(out.status, ToolStatus::Ok);
    EXPECT_TRUE(out.findings.empty());
    EXPECT_EQ(dir.Read("CHCKCODE.DAT"),
              Msg(123) + "\r\n" + Msg(124) + "\r\n" + Msg(125) + "\r\n" + Msg(127) + "\r\n");
}

} // namespace
