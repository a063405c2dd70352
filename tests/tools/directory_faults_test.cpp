// A directory that cannot be read, under every tool that reads one: the
// batch front fails with the error's text and changes nothing; the menu
// front tells the error. An unreadable directory is never taken for an
// empty one.
#include "console/app_state.h"
#include "console/keys.h"
#include "editor/import_batch.h"
#include "editor/import_dir.h"
#include "platform/dos_fs.h"
#include "platform/fault_seam.h"
#include "shell/commands.h"
#include "tools/category_check.h"
#include "tools/date_size_check.h"
#include "tools/download_listing.h"
#include "tools/reconcile.h"

#include "batch_fixture.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>

namespace tools_test {
namespace {

const std::string IoErrorText = "Error 57 occurred - Device I/O error";

struct DirFault {
    const char* name;
    FaultOp op;
    const char* path; // the host path's last parts the failing call concerns
    long long nth;
};
// The open of the download directory, its first read, and a read after
// two of its entries.
const DirFault Faults[] = {
    {"open", FaultOp::OpenDir, "DIR1", 1},
    {"first read", FaultOp::ReadDir, "DIR1", 1},
    {"later read", FaultOp::ReadDir, "DIR1", 3},
};
// The look at one entry that a scan makes while reading the directory
// (the date/size check asks for sizes and stamps, the import for the
// kind of each entry; reconcile takes names only).
const DirFault EntryStat = {"look at an entry", FaultOp::Stat, "DIR1/TWO.ZIP", 1};
const DirFault EntryLstat = {"look at an entry", FaultOp::Lstat, "DIR1/TWO.ZIP", 1};

struct BatchTool {
    const char* name;
    std::function<bool(ToolOutcome&)> run;
    const DirFault* entryLook;
};

class DirectoryFaults : public BatchTest {
  protected:
    void SetUp() override {
        BatchTest::SetUp();
        Directories({{"ONE.ZIP", "TWO.ZIP", "THREE.ZIP"}});
        dir_->Write("LIST.FMS", Join({Entry("ONE.ZIP", "5"), Entry("TWO.ZIP", "1")}));
        CurFile = "LIST.FMS";
        FaultDisarm();
    }
    void TearDown() override {
        FaultDisarm();
        BatchTest::TearDown();
    }
    // The program function of a menu scenario: the fault armed in the child
    // just before the tool runs.
    static std::function<int()> Armed(const DirFault& f, void (*tool)()) {
        return [f, tool] {
            FaultArmOn(f.op, f.path, f.nth, EIO);
            tool();
            ScenarioReport(FaultStruck() ? "struck" : "missed");
            return 0;
        };
    }
    // Runs the tool with the fault armed: it must meet the fault and fail
    // with its error.
    static void RunFailing(const BatchTool& tool, const DirFault& f, ToolOutcome& out) {
        DosForgetDirectories();
        FaultArmOn(f.op, f.path, f.nth, EIO);
        const bool ok = tool.run(out);
        const bool struck = FaultStruck();
        FaultDisarm();
        ASSERT_TRUE(struck);
        EXPECT_FALSE(ok);
        EXPECT_EQ(out.status, ToolStatus::Failed);
        EXPECT_EQ(out.error, DosErrDeviceIo);
    }
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir_->Path()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(DirectoryFaults, BatchToolsFailWithTheErrorAndChangeNothing) {
    const BatchTool tools[] = {
        {"reconcile", [](ToolOutcome& out) { return BatchReconcile(ToolRequest{}, out); }, nullptr},
        {"datesize --apply",
         [](ToolOutcome& out) {
             ToolRequest r;
             r.apply = true;
             return BatchDateSizeCheck(r, out);
         },
         &EntryStat},
        {"import",
         [](ToolOutcome& out) {
             ToolRequest r;
             r.importDir = "C:\\DIR1";
             return BatchImport(r, out);
         },
         &EntryLstat},
    };
    const std::string listing = dir_->Read("LIST.FMS");
    const std::vector<std::string> entries = Entries();
    for (const BatchTool& tool : tools) {
        std::vector<DirFault> faults(std::begin(Faults), std::end(Faults));
        if (tool.entryLook) faults.push_back(*tool.entryLook);
        for (const DirFault& f : faults) {
            SCOPED_TRACE(std::string(tool.name) + ", " + f.name);
            ToolOutcome out;
            ASSERT_NO_FATAL_FAILURE(RunFailing(tool, f, out));
            EXPECT_NE(out.errorText.find(IoErrorText), std::string::npos) << out.errorText;
            EXPECT_TRUE(out.written.empty());
            EXPECT_TRUE(out.changed.empty());
            EXPECT_EQ(dir_->Read("LIST.FMS"), listing);
            EXPECT_EQ(Entries(), entries);
            UnloadListing();
        }
    }
}

// The codes tools read no download directory, but finding the category
// file under another case reads the directory that holds it.
TEST_F(DirectoryFaults, CodesToolsTellAFailedLookUpOfTheCategoryFile) {
    dir_->Write("dir.cat", "UTILS,ABC,Utilities\r\n");
    ManagerConfig.CategoryFile = "DIR.CAT";
    const std::string scratch = std::filesystem::path(dir_->Path()).filename().string();
    const BatchTool tools[] = {
        {"codes", [](ToolOutcome& out) { return BatchCodes(ToolRequest{}, out); }, nullptr},
        {"download", [](ToolOutcome& out) { return BatchDownload(ToolRequest{}, out); }, nullptr},
    };
    const std::vector<std::string> entries = Entries();
    for (const BatchTool& tool : tools) {
        SCOPED_TRACE(tool.name);
        ToolOutcome out;
        ASSERT_NO_FATAL_FAILURE(
            RunFailing(tool, {"look-up", FaultOp::ReadDir, scratch.c_str(), 1}, out));
        EXPECT_EQ(out.errorText, "** Check Paths - Cannot open **DIR.CAT  " + IoErrorText);
        EXPECT_EQ(Entries(), entries);
    }
}

// The menu fronts tell the error in a box (the listing unloaded or never
// loaded, so nothing is left unwritten).
TEST_F(DirectoryFaults, MenuToolsTellTheError) {
    struct MenuTool {
        const char* name;
        void (*tool)();
        std::vector<int> keys; // the answers before the directory is read
    } tools[] = {
        {"reconcile", [] { Reconcile(); }, {Key::Enter, 'N'}},
        {"date/size check", [] { EndAsAsked(DateSizeCheck()); }, {}},
        {"import dir", [] { EndAsAsked(ImportDirCommand()); }, {'Y'}},
    };
    ManagerConfig.DefaultDir = "C:\\DIR1";
    for (const MenuTool& t : tools) {
        for (const DirFault& f : Faults) {
            SCOPED_TRACE(std::string(t.name) + ", " + f.name);
            ScenarioOptions o;
            o.dir = dir_->Path();
            Scenario s(Armed(f, t.tool), o);
            bool told = false;
            std::vector<int> keys = t.keys;
            for (std::size_t i = 0; i < 30 && !s.Ended(); ++i) {
                told = told || s.Contains(IoErrorText) ||
                       s.ConsoleOutput().find(IoErrorText) != std::string::npos;
                if (told) break;
                s.Key(i < keys.size() ? keys[i] : Key::Enter);
            }
            told = told || s.ConsoleOutput().find(IoErrorText) != std::string::npos;
            EXPECT_TRUE(told) << s.Screen();
            for (int i = 0; i < 30 && !s.Ended(); ++i)
                s.Key(Key::Enter);
            ASSERT_TRUE(s.Ended());
            if (!s.Reports().empty()) {
                EXPECT_EQ(s.Reports().back(), "struck");
            }
        }
    }
}

} // namespace
} // namespace tools_test
