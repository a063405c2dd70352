// The date and size check where the disk cannot be trusted: links in a
// download directory, files swapped while the check runs, a listing
// replaced or written by another program, sizes too large for their
// field, failures after changes, and memory refused.
#include "console/message_table.h"
#include "fms/ems_store.h"
#include "fms/listing_store.h"
#include "platform/fault_seam.h"
#include "support/disk_files.h"
#include "tools/date_size_check.h"
#include "tools/date_size_core.h"

#include "batch_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace tools_test {
namespace {

namespace fs = std::filesystem;

// A view that runs `onChange` at the first Change and then says to change.
class HookView : public DateSizeView {
  public:
    explicit HookView(std::function<void()> onChange) : onChange_(std::move(onChange)) {}
    bool Change() override {
        if (onChange_) {
            auto hook = std::move(onChange_);
            onChange_ = nullptr;
            hook();
        }
        return true;
    }

  private:
    std::function<void()> onChange_;
};

class DateSizeTrust : public BatchTest {
  protected:
    void SetUp() override {
        BatchTest::SetUp();
        ManagerConfig.DownloadDirs = {"C:\\DL"};
        ManagerConfig.AutoBackup = true;
        CurFile = "LIST.FMS";
        dir_->MakeDir("OUT");
        dir_->MakeDir("DL");
    }
    void Disk(const std::string& rel, size_t size, int y, int mo, int d) {
        dir_->Write(rel, std::string(size, 'x'));
        StampHostFile(dir_->Host(rel), y, mo, d);
    }
    long long Stamp(const std::string& rel) {
        struct stat st {};
        ::stat(dir_->Host(rel).c_str(), &st);
        return static_cast<long long>(st.st_mtime);
    }
    // DL/NAME a link to OUT/NAME, a file outside the board.
    void LinkOut(const std::string& name, size_t size) {
        Disk("OUT/" + name, size, 1990, 6, 6);
        fs::remove(dir_->Host("DL/" + name));
        fs::create_symlink(dir_->Host("OUT/" + name), dir_->Host("DL/" + name));
    }
    bool Apply(ToolOutcome& out) {
        ToolRequest request;
        request.apply = true;
        return BatchDateSizeCheck(request, out);
    }
    // The check as the menu runs it (sizes in place, dates at once) or as
    // the batch does (gathered), with `view` deciding.
    bool Run(bool gather, DateSizeView& view, ToolOutcome& out) {
        ToolRequest request;
        DateSizeRun run(request, out, view);
        run.gather = gather;
        return RunDateSize(run);
    }
    static bool Has(const std::vector<std::string>& items, const std::string& item) {
        return std::find(items.begin(), items.end(), item) != items.end();
    }
};

// A link in a download directory is a finding, and neither the file it
// points to nor its entry changes: in the batch run and the menu's Auto.
TEST_F(DateSizeTrust, ALinkIsLeftAloneByTheBatchAndTheMenu) {
    const std::string listing = Join({Entry("LINK.ZIP", "5"), Entry("SIZE.ZIP", "5")});
    for (bool menu : {false, true}) {
        dir_->Write("LIST.FMS", listing);
        LinkOut("LINK.ZIP", 7);
        Disk("DL/SIZE.ZIP", 9, 1993, 1, 2);
        const long long outside = Stamp("OUT/LINK.ZIP");
        ToolOutcome out;
        if (menu) {
            Menu([] { DateSizeCheck(); }, {'A'});
        } else {
            EXPECT_TRUE(Apply(out));
            EXPECT_TRUE(Has(out.findings, "C:\\DL\\LINK.ZIP" + Msg(kIsALinkLeftAlone)));
            // Nothing of the file behind the link (its size, its date) is listed.
            for (const std::string& f : out.findings) {
                if (f.find("LINK.ZIP") != std::string::npos) {
                    EXPECT_EQ(f, "C:\\DL\\LINK.ZIP" + Msg(kIsALinkLeftAlone));
                }
            }
            EXPECT_TRUE(out.changed.empty());
            EXPECT_EQ(out.written, std::vector<std::string>{"LIST.FMS"});
        }
        const std::string after = dir_->Read("LIST.FMS");
        EXPECT_EQ(after.substr(0, RecordWidth(D)), Entry("LINK.ZIP", "5")) << "menu " << menu;
        EXPECT_EQ(after.substr(RecordWidth(D)), Entry("SIZE.ZIP", "9")) << "menu " << menu;
        EXPECT_EQ(Stamp("OUT/LINK.ZIP"), outside) << "menu " << menu;
    }
}

// A name swapped for a link after the directory was read (between the
// look and the change) is not followed either.
TEST_F(DateSizeTrust, ANameSwappedForALinkIsNotFollowed) {
    for (bool gather : {false, true}) {
        dir_->Write("LIST.FMS", Entry("DATE.ZIP", "5"));
        Disk("DL/DATE.ZIP", 5, 1994, 3, 4);
        Disk("OUT/DATE.ZIP", 5, 1990, 6, 6);
        const long long outside = Stamp("OUT/DATE.ZIP");
        HookView view([&] {
            fs::remove(dir_->Host("DL/DATE.ZIP"));
            fs::create_symlink(dir_->Host("OUT/DATE.ZIP"), dir_->Host("DL/DATE.ZIP"));
        });
        ToolOutcome out;
        EXPECT_TRUE(Run(gather, view, out)) << out.errorText;
        EXPECT_TRUE(Has(out.findings, "C:\\DL\\DATE.ZIP" + Msg(kIsALinkLeftAlone)))
            << "gather " << gather;
        EXPECT_TRUE(out.changed.empty()) << "gather " << gather;
        EXPECT_EQ(Stamp("OUT/DATE.ZIP"), outside) << "gather " << gather;
    }
}

// A size the 8-column field cannot hold is a finding and is not written.
TEST_F(DateSizeTrust, ASizeTooLargeForItsFieldIsAFindingNotWritten) {
    const std::string listing = Join({Entry("BIG.ZIP", "5")});
    for (bool menu : {false, true}) {
        dir_->Write("LIST.FMS", listing);
        dir_->Write("DL/BIG.ZIP", "");
        fs::resize_file(dir_->Host("DL/BIG.ZIP"), 123456789);
        StampHostFile(dir_->Host("DL/BIG.ZIP"), 1993, 1, 2);
        ToolOutcome out;
        if (menu) {
            Menu([] { DateSizeCheck(); }, {'A'});
        } else {
            EXPECT_TRUE(Apply(out));
            EXPECT_EQ(out.status, ToolStatus::Findings);
            EXPECT_TRUE(Has(out.findings, "BIG.ZIP: 123456789" + Msg(kBytesDoNotFitSizeField)));
            EXPECT_TRUE(out.written.empty());
        }
        EXPECT_EQ(dir_->Read("LIST.FMS"), listing) << "menu " << menu;
    }
}

// What can fail before the first change fails with nothing changed: a
// later directory that is missing, a directory that cannot be read (its
// error number kept), the listing's memory refused.
TEST_F(DateSizeTrust, FailuresBeforeAnyChangeChangeNothing) {
    struct Case {
        std::vector<std::string> dirs;
        bool refuseMemory;
        std::string text;
        int error;
    } cases[] = {
        {{"C:\\DL", "C:\\NOWHERE"}, false, "Cannot Find Directory", 76},
        {{"C:\\DL", "Q:\\UNMAPPED"}, false, "Error 77 occurred - Invalid drive spec", 77},
        {{"C:\\DL"}, true, Msg(kNotEnoughAvailableMemory), 0},
    };
    const std::string listing = Join({Entry("SIZE.ZIP", "5"), Entry("DATE.ZIP", "5")});
    for (const Case& c : cases) {
        dir_->Write("LIST.FMS", listing);
        dir_->Write("LIST.BAK", "previous backup\r\n");
        Disk("DL/SIZE.ZIP", 7, 1993, 1, 2);
        Disk("DL/DATE.ZIP", 5, 1994, 3, 4);
        const long long stamp = Stamp("DL/DATE.ZIP");
        ManagerConfig.DownloadDirs = c.dirs;
        if (c.refuseMemory) FaultNextAllocation();
        ToolOutcome out;
        EXPECT_FALSE(Apply(out)) << c.text;
        FaultDisarm();
        EXPECT_EQ(out.status, ToolStatus::Failed) << c.text;
        EXPECT_EQ(out.errorText, c.text);
        EXPECT_EQ(out.error, c.error) << c.text;
        EXPECT_TRUE(out.written.empty() && out.changed.empty()) << c.text;
        EXPECT_EQ(dir_->Read("LIST.FMS"), listing) << c.text;
        EXPECT_EQ(dir_->Read("LIST.BAK"), "previous backup\r\n") << c.text;
        EXPECT_EQ(Stamp("DL/DATE.ZIP"), stamp) << c.text;
    }
}

// A date that cannot be set after the listing was written is a failure
// after changing: the listing and the dates set before it are listed.
TEST_F(DateSizeTrust, AFailureAfterChangesSaysExactlyWhatChanged) {
    auto lay = [&] {
        dir_->Write("LIST.FMS",
                    Join({Entry("A.ZIP", "5"), Entry("B.ZIP", "5"), Entry("C.ZIP", "5")}));
        Disk("DL/A.ZIP", 5, 1994, 3, 4);
        Disk("DL/B.ZIP", 5, 1994, 3, 4);
        Disk("DL/C.ZIP", 9, 1993, 1, 2);
    };
    lay();
    ToolOutcome out;
    FaultDisarm();
    ASSERT_TRUE(Apply(out)) << out.errorText;
    const long long opens = FaultCalls(FaultOp::Open);
    const std::string corrected = dir_->Read("LIST.FMS");

    lay();
    const long long bStamp = Stamp("DL/B.ZIP");
    FaultArm(FaultOp::Open, opens, EACCES); // the last open: B.ZIP's date
    EXPECT_FALSE(Apply(out));
    FaultDisarm();
    EXPECT_EQ(out.status, ToolStatus::FailedAfterChange);
    EXPECT_EQ(out.errorText, "Error 75 occurred - Access denied");
    EXPECT_EQ(out.written, std::vector<std::string>{"LIST.FMS"});
    EXPECT_EQ(out.changed, std::vector<std::string>{"C:\\DL\\A.ZIP"});
    EXPECT_EQ(dir_->Read("LIST.FMS"), corrected);
    EXPECT_EQ(Stamp("DL/B.ZIP"), bStamp);
}

// Another program that replaces the listing (renaming the old one away, as
// a write with its backup does) or writes into it while the check waits
// stops the check: no size goes into the renamed file or over the other
// program's bytes, in place (the menu) or written whole (the batch).
TEST_F(DateSizeTrust, AListingChangedByAnotherProgramIsNotWrittenInto) {
    const std::string listing = Join({Entry("SIZE.ZIP", "5"), Entry("MORE.ZIP", "5")});
    const std::string other =
        Join({Entry("SIZE.ZIP", "5"), Entry("MORE.ZIP", "5"), Entry("NEW.ZIP", "5")});
    struct Case {
        bool gather;
        bool replace; // else written in place
        std::string text;
    } cases[] = {
        {false, true, "LIST.FMS" + Msg(kChangedSinceCheckRead)},
        {false, false, "LIST.FMS" + Msg(kChangedSinceCheckRead)},
        {true, true, "LIST.FMS Not Written"},
        {true, false, "LIST.FMS Not Written"},
    };
    for (const Case& c : cases) {
        const std::string where = std::string(c.gather ? "gather" : "in place") +
                                  (c.replace ? ", replaced" : ", written into");
        fs::remove(dir_->Host("OLD.FMS"));
        dir_->Write("LIST.FMS", listing);
        Disk("DL/SIZE.ZIP", 7, 1993, 1, 2);
        Disk("DL/MORE.ZIP", 9, 1993, 1, 2);
        HookView view([&] {
            if (c.replace) {
                fs::rename(dir_->Host("LIST.FMS"), dir_->Host("OLD.FMS"));
                dir_->Write("LIST.FMS", other);
            } else {
                std::ofstream f(dir_->Host("LIST.FMS"), std::ios::binary | std::ios::app);
                f << Entry("NEW.ZIP", "5");
            }
        });
        ToolOutcome out;
        EXPECT_FALSE(Run(c.gather, view, out)) << where;
        EXPECT_EQ(out.status, ToolStatus::Failed) << where;
        EXPECT_EQ(out.errorText, c.text) << where;
        EXPECT_EQ(dir_->Read("LIST.FMS"), other) << where;
        if (c.replace) {
            EXPECT_EQ(dir_->Read("OLD.FMS"), listing) << where;
        }
    }
}

// The memory for a directory's table is checked once its names are
// counted, before any file in it is looked at or any entry made: a refusal
// looks at none of its files and changes nothing.
TEST_F(DateSizeTrust, MemoryRefusedForADirectoryLooksAtNoneOfItsFiles) {
    const std::string listing = Join({Entry("F1.ZIP", "5")});
    dir_->Write("LIST.FMS", listing);
    for (int k = 1; k <= 20; ++k)
        Disk("DL/F" + std::to_string(k) + ".ZIP", 7, 1993, 1, 2);
    setenv("TARN_FREE_MEMORY", "900", 1); // the listing's lines, not 20 files
    FaultLogStart();
    ToolOutcome out;
    EXPECT_FALSE(Apply(out));
    FaultLogStop();
    unsetenv("TARN_FREE_MEMORY");
    EXPECT_EQ(out.status, ToolStatus::Failed);
    EXPECT_EQ(out.errorText, Msg(kNotEnoughAvailableMemory));
    for (const FaultCall& c : FaultLog()) {
        const bool aFile = c.path.find(".ZIP") != std::string::npos;
        EXPECT_FALSE(aFile && (c.op == FaultOp::Stat || c.op == FaultOp::Lstat)) << c.path;
    }
    EXPECT_EQ(dir_->Read("LIST.FMS"), listing);
}

// A listing kept in expanded memory whose entry moved since the load is
// found through a table of the loaded lines; when the host refuses that
// table's memory, the file is still corrected, the loaded line is left as
// it was and the run says the loaded listing lacks the change.
TEST_F(DateSizeTrust, NoMemoryForTheLoadedLinesTableLeavesThemStale) {
    const std::string listing = Join({Entry("*COMMENT"), Entry("SIZE.ZIP", "5")});
    for (bool refused : {false, true}) {
        dir_->Write("LIST.FMS", listing);
        Disk("DL/SIZE.ZIP", 7, 1990, 1, 1);
        ManagerConfig.UseEms = true;
        ASSERT_GT(EmsSetup(), 0);
        SetFlag(EmsStoreInUse, true);
        LoadListing();
        ASSERT_TRUE(Flag(FmsLoaded));
        FmsStore.InsertLine(1, "* a new first line");
        HookView view([refused] {
            if (refused) FaultNextAllocation();
        });
        ToolOutcome out;
        ToolRequest request;
        DateSizeRun run(request, out, view);
        run.storeKept = true;
        EXPECT_TRUE(RunDateSize(run)) << refused;
        FaultDisarm();
        EXPECT_EQ(run.storeStale, refused);
        EXPECT_EQ(dir_->Read("LIST.FMS"), Join({Entry("*COMMENT"), Entry("SIZE.ZIP", "7")}));
        EXPECT_EQ(FmsStore.LineAt(3).substr(0, 21),
                  Entry("SIZE.ZIP", refused ? "5" : "7").substr(0, 21))
            << refused;
        UnloadListing();
        SetFlag(EmsStoreInUse, false);
    }
}

} // namespace
} // namespace tools_test
