#include "support/disk_files.h"
#include "tools/date_size_check.h"

#include "batch_fixture.h"

#include <filesystem>
#include <sys/stat.h>

namespace tools_test {
namespace {

// A listing of three entries against one directory: one whose size
// differs, one whose date differs, one that agrees, and a disk file the
// listing does not name.
class DateSizeBatch : public BatchTest {
  protected:
    void SetUp() override {
        BatchTest::SetUp();
        ManagerConfig.DownloadDirs = {"C:\\DL"};
        Disk("DL/SIZE.ZIP", 7, 1993, 1, 2);
        Disk("DL/DATE.ZIP", 5, 1994, 3, 4);
        Disk("DL/SAME.ZIP", 5, 1993, 1, 2);
        Disk("DL/OTHER.ZIP", 5, 1993, 1, 2);
        CurFile = "LIST.FMS";
    }
    void Disk(const std::string& rel, size_t size, int y, int mo, int d) {
        dir_->Write(rel, std::string(size, 'x'));
        StampHostFile(dir_->Host(rel), y, mo, d);
    }
    void Restore() {
        dir_->Write("LIST.FMS",
                    Join({Entry("SIZE.ZIP", "5"), Entry("DATE.ZIP", "5"), Entry("SAME.ZIP", "5")}));
        Disk("DL/SIZE.ZIP", 7, 1993, 1, 2);
        Disk("DL/DATE.ZIP", 5, 1994, 3, 4);
    }
    long long Stamp(const std::string& rel) {
        struct stat st {};
        ::stat(dir_->Host(rel).c_str(), &st);
        return static_cast<long long>(st.st_mtime);
    }
};

// Without --apply every difference is listed and nothing changes; with it,
// the listing and the disk dates are those the menu's Auto answer gives.
TEST_F(DateSizeBatch, ListsWithoutApplyAndCorrectsAsAutoWith) {
    Restore();
    Menu([] { DateSizeCheck(); }, {'A'});
    const std::string menuListing = dir_->Read("LIST.FMS");
    const long long menuStamp = Stamp("DL/DATE.ZIP");

    Restore();
    const std::string before = dir_->Read("LIST.FMS");
    const long long beforeStamp = Stamp("DL/DATE.ZIP");
    ASSERT_NE(before, menuListing);
    ASSERT_NE(beforeStamp, menuStamp);
    auto trimmed = [](std::string line) { return line.erase(line.find_last_not_of(" \r\n") + 1); };
    const std::vector<std::string> findings = {
        trimmed(Entry("DATE.ZIP", "5")) + "  <>  C:\\DL\\DATE.ZIP 5 03-04-94",
        trimmed(Entry("SIZE.ZIP", "5")) + "  <>  C:\\DL\\SIZE.ZIP 7 01-02-93",
    };

    ToolRequest request;
    ToolOutcome out;
    EXPECT_TRUE(BatchDateSizeCheck(request, out));
    EXPECT_EQ(out.status, ToolStatus::Findings);
    EXPECT_EQ(out.findings, findings);
    EXPECT_TRUE(out.written.empty());
    EXPECT_EQ(dir_->Read("LIST.FMS"), before);
    EXPECT_EQ(Stamp("DL/DATE.ZIP"), beforeStamp);

    request.apply = true;
    EXPECT_TRUE(BatchDateSizeCheck(request, out));
    EXPECT_EQ(out.status, ToolStatus::Findings);
    EXPECT_EQ(out.findings, findings);
    EXPECT_EQ(out.written, (std::vector<std::string>{"C:\\DL\\DATE.ZIP", "LIST.FMS"}));
    EXPECT_EQ(dir_->Read("LIST.FMS"), menuListing);
    EXPECT_EQ(Stamp("DL/DATE.ZIP"), menuStamp);

    // Once corrected, nothing is left to find.
    EXPECT_TRUE(BatchDateSizeCheck(request, out));
    EXPECT_EQ(out.status, ToolStatus::Ok);
    EXPECT_TRUE(out.findings.empty());
}

// A listing that cannot be opened and a directory with no files fail with
// the system's texts; nothing is written.
TEST_F(DateSizeBatch, FailuresTellWhy) {
    Restore();
    struct Case {
        std::string listing;
        std::vector<std::string> dirs;
        std::string text;
    } cases[] = {
        {"GONE.FMS", {"C:\\DL"}, "GONE.FMS Can Not be Opened"},
        {"LIST.FMS", {"C:\\NOWHERE"}, "Cannot Find Directory"},
        {"LIST.FMS", {}, "Cannot Find Directory"},
    };
    for (const Case& c : cases) {
        CurFile = c.listing;
        ManagerConfig.DownloadDirs = c.dirs;
        ToolRequest request;
        request.apply = true;
        ToolOutcome out;
        EXPECT_FALSE(BatchDateSizeCheck(request, out)) << c.text;
        EXPECT_EQ(out.status, ToolStatus::Failed) << c.text;
        EXPECT_EQ(out.errorText, c.text);
        EXPECT_TRUE(out.written.empty());
    }
}

} // namespace
} // namespace tools_test
