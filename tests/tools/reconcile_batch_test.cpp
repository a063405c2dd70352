#include "console/file_services.h"
#include "console/message_table.h"
#include "platform/fault_seam.h"
#include "tools/reconcile.h"
#include "tools/reconcile_core.h"

#include "batch_fixture.h"

#include <cerrno>
#include <filesystem>

namespace tools_test {
namespace {

// A listing with a name listed twice, a tagged entry and a chain to a
// second listing, against two directories (one file in both).
class ReconcileBatch : public BatchTest {
  protected:
    void SetUp() override {
        BatchTest::SetUp();
        Directories({{"ONE.ZIP", "BOTH.ZIP", "TAGGED.ZIP"}, {"BOTH.ZIP", "DISK.ZIP"}});
        dir_->Write("LIST.FMS",
                    Join({Line("\\ Files (NEXT.FMS)"), Entry("ONE.ZIP"), Entry("TWICE.ZIP"),
                          Entry("TWICE.ZIP"), Entry("TAGGED.ZIP", "{100}")}));
        dir_->Write("NEXT.FMS", Line("\\ Next (LIST.FMS)") + Entry("BOTH.ZIP"));
        CurFile = "LIST.FMS";
    }
    // The report the menu item writes for the answers given as keys.
    std::string MenuReport(const std::vector<int>& keys) {
        std::filesystem::remove(dir_->Host("FILECOMP.DAT"));
        Menu([] { Reconcile(); }, keys);
        const std::string report = dir_->Read("FILECOMP.DAT");
        std::filesystem::remove(dir_->Host("FILECOMP.DAT"));
        return report;
    }
};

// Each set of options gives the bytes the menu item writes for the same
// answers, with the findings it reported.
TEST_F(ReconcileBatch, SameReportAsTheMenuForTheSameAnswers) {
    struct Case {
        const char* name;
        bool chained, crossCheck;
        std::vector<int> keys; // report, chains, (the loop's notice), cross-check
        std::vector<std::string> findings;
    } cases[] = {
        {"plain",
         false,
         true,
         {Key::Enter, 'N', 'Y'},
         {"File TWICE.ZIP has Multiple Copies in FMS directories",
          "BOTH.ZIP has been found in C:\\DIR1 as a Multiple Filename.",
          "BOTH.ZIP has been found in C:\\DIR2 as a Multiple Filename.",
          "TWICE.ZIP    in FMS Directories, does NOT appear in SubDirs",
          "TWICE.ZIP    in FMS Directories, does NOT appear in SubDirs",
          "BOTH.ZIP     in C:\\DIR1 does NOT appear in FMS listings",
          "BOTH.ZIP     in C:\\DIR2 does NOT appear in FMS listings",
          "DISK.ZIP     in C:\\DIR2 does NOT appear in FMS listings",
          "TAGGED.ZIP   in C:\\DIR1 does NOT appear in FMS listings"}},
        {"chained, no cross-check",
         true,
         false,
         {Key::Enter, 'Y', Key::Enter, 'N'},
         {"**LIST.FMS has been read already; the chain ends there",
          "File TWICE.ZIP has Multiple Copies in FMS directories",
          "BOTH.ZIP has been found in C:\\DIR1 as a Multiple Filename.",
          "BOTH.ZIP has been found in C:\\DIR2 as a Multiple Filename."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string menu = MenuReport(c.keys);
        ASSERT_FALSE(menu.empty());
        ToolRequest request;
        request.chained = c.chained;
        request.crossCheck = c.crossCheck;
        ToolOutcome out;
        EXPECT_TRUE(BatchReconcile(request, out));
        EXPECT_EQ(out.status, ToolStatus::Findings);
        EXPECT_EQ(out.written, std::vector<std::string>{"FILECOMP.DAT"});
        EXPECT_EQ(dir_->Read("FILECOMP.DAT"), menu);
        EXPECT_EQ(out.findings, c.findings);
        EXPECT_FALSE(Flag(FmsLoaded));
    }
}

// Nothing to report is Ok; no report leaves the old file; a listing that
// cannot be opened fails with the open service's text and writes nothing.
TEST_F(ReconcileBatch, StatusesAndTheReportLeftAlone) {
    ToolRequest request;
    ToolOutcome out;
    dir_->Write("FILECOMP.DAT", "old");
    request.writeReport = false;
    EXPECT_TRUE(BatchReconcile(request, out));
    EXPECT_EQ(out.status, ToolStatus::Findings);
    EXPECT_TRUE(out.written.empty());
    EXPECT_EQ(dir_->Read("FILECOMP.DAT"), "old");

    dir_->Write("CLEAN/ONE.ZIP", "x");
    ManagerConfig.DownloadDirs = {"C:\\CLEAN"};
    dir_->Write("CLEAN.FMS", Entry("ONE.ZIP"));
    CurFile = "CLEAN.FMS";
    request.writeReport = true;
    EXPECT_TRUE(BatchReconcile(request, out));
    EXPECT_EQ(out.status, ToolStatus::Ok);
    EXPECT_TRUE(out.findings.empty());
    EXPECT_NE(dir_->Read("FILECOMP.DAT").find(Msg(247)), std::string::npos);

    dir_->Write("FILECOMP.DAT", "old");
    CurFile = "GONE.FMS";
    EXPECT_FALSE(BatchReconcile(request, out));
    EXPECT_EQ(out.status, ToolStatus::Failed);
    EXPECT_EQ(out.errorText, "GONE.FMS" + Msg(163));
    EXPECT_EQ(dir_->Read("FILECOMP.DAT"), "old");
    EXPECT_FALSE(dir_->Exists("FILECOMP.$$$"));
}

// With a report the outcome keeps the first findings and counts the rest,
// which the report holds; without one it keeps them all.
TEST_F(BatchTest, ReconcileFindingsPastTheFirstThousandStayInTheReport) {
    const int listed = static_cast<int>(ReconcileFindingsKept) + 5;
    std::vector<std::string> lines;
    for (int k = 0; k < listed; ++k)
        lines.push_back(Entry("N" + std::to_string(100000 + k) + ".ZIP"));
    dir_->Write("MANY.FMS", Join(lines));
    dir_->MakeDir("EMPTY");
    ManagerConfig.DownloadDirs = {"C:\\EMPTY"};
    CurFile = "MANY.FMS";
    for (bool report : {true, false}) {
        ToolRequest request;
        request.writeReport = report;
        ToolOutcome out;
        EXPECT_TRUE(BatchReconcile(request, out));
        EXPECT_EQ(out.status, ToolStatus::Findings);
        if (report) {
            ASSERT_EQ(out.findings.size(), ReconcileFindingsKept + 1);
            EXPECT_EQ(out.findings.back(), "and 5 more findings in FILECOMP.DAT");
            EXPECT_EQ(out.findings[ReconcileFindingsKept - 1].substr(0, 12), "N100999.ZIP ");
            EXPECT_NE(dir_->Read("FILECOMP.DAT").find("N101004.ZIP  in FMS"), std::string::npos);
        } else {
            EXPECT_EQ(out.findings.size(), static_cast<std::size_t>(listed));
        }
    }
}

// A read of the listing that fails ends the check as a failure: the names
// before it are not taken for the whole listing, whose other files would
// then be reported as unlisted.
TEST_F(ReconcileBatch, AFailedReadOfTheListingFailsTheCheck) {
    FaultDisarm();
    CountLines(CurFile, 4096); // the line count the check makes first
    const long long countReads = FaultCalls(FaultOp::Read);
    ToolRequest request;
    request.writeReport = false;
    ToolOutcome out;
    FaultArm(FaultOp::Read, countReads + 1, EIO);
    EXPECT_FALSE(BatchReconcile(request, out));
    const bool struck = FaultStruck();
    FaultDisarm();
    ASSERT_TRUE(struck);
    EXPECT_EQ(out.status, ToolStatus::Failed);
    EXPECT_EQ(out.error, 57);
    EXPECT_EQ(out.errorText, "LIST.FMS" + Msg(kCanNotOpened));
    EXPECT_TRUE(out.findings.empty());
}

} // namespace
} // namespace tools_test
