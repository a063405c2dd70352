// Work files: made new and locked, never through whatever stands at their
// name, and never renamed into a target's place unless they are still the
// file that was made.
#include "console/file_replace.h"
#include "console/file_services.h"
#include "console/result_file.h"
#include "platform/fault_seam.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The planted links lead to the file holding this text, so a write that went through one of them
// would show up as a changed canary.
const std::string CanaryText = "canary: must never change\r\n";

// A write through a work file: the target it replaces, what the target
// holds after it, and the write itself (0 when it worked, else its error).
struct Writer {
    const char* name;
    std::string target;
    std::string result;
    std::function<int()> write;
};

// A failed Begin skips the writing, and the object's own error is returned either way, so a
// failure in Begin or in Finish reaches the test as one number. Line is given the text without a
// line end, while the expected result carries the CR LF.
int WriteResult(const std::string& target) {
    ResultFile out;
    if (out.Begin(target)) {
        out.Line("result of " + target);
        out.Finish();
    }
    return out.Error();
}

// The target is locked before its work file is made, and a step that fails returns its error at
// once, so Commit is reached only after the text was written without error. Commit also gets a
// backup name, which is why this write appears in the table under two work names.
int WriteWithBackup() {
    FileReplace rep;
    if (!rep.Lock("DIR01.FMS")) return rep.Error();
    int h = rep.CreateWork("DIR01.$$$");
    if (h <= 0) return rep.Error();
    WriteText(h, "new listing\r\n");
    if (ErrorOccurred()) return LastError();
    rep.Commit("DIR01.BAK");
    return rep.Error();
}

// Each work name a write uses, with the write that uses it.
struct Planted {
    const char* workName;
    Writer writer;
};

std::vector<Planted> PlantedCases() {
    auto result = [](const char* target) {
        // The lambda holds its own std::string, so the write does not depend on the pointer it was
        // built from.
        return Writer{target, target, std::string("result of ") + target + "\r\n",
                      [t = std::string(target)] { return WriteResult(t); }};
    };
    const Writer listing{"listing write", "DIR01.FMS", "new listing\r\n", WriteWithBackup};
    return {
        {"SORTED.$$$", result("SORTED.FMS")},  {"NewForm.$$$", result("NewForm.Fms")},
        {"Tagged.$$$", result("Tagged.Lst")},  {"DOWNLOAD.$$$", result("DOWNLOAD.FMS")},
        {"FILECOMP.$$$", result("FILECOMP.DAT")}, {"DIR01.$$$", listing},
        {"DIR01.BAK$", listing},
    };
}

// Something another program does at one exact host call of a write: the
// fault seam sends SIGUSR1 at that call, and the handler makes the host
// call set up here (async-signal-safe), so nothing depends on timing.
struct Interloper {
    enum Kind { HardLink, Rename } kind = HardLink;
    char from[4096] = {}, to[4096] = {};
    volatile sig_atomic_t done = 0; // the call was made, and worked
};
Interloper g_interloper;

void Interlope(int) {
    const int r = g_interloper.kind == Interloper::HardLink ? ::link(g_interloper.from, g_interloper.to)
                                                            : ::rename(g_interloper.from, g_interloper.to);
    g_interloper.done = r == 0;
}

// Runs `write` with the interloper acting at the `nth` call of `op`; -1
// when it did not act.
int WriteInterloped(const std::function<int()>& write, FaultOp op, long long nth, Interloper::Kind kind,
                    const std::string& from, const std::string& to) {
    g_interloper.kind = kind;
    g_interloper.done = 0;
    std::snprintf(g_interloper.from, sizeof g_interloper.from, "%s", from.c_str());
    std::snprintf(g_interloper.to, sizeof g_interloper.to, "%s", to.c_str());
    struct sigaction act {}, old {};
    act.sa_handler = Interlope;
    ::sigaction(SIGUSR1, &act, &old);
    FaultSignal(op, nth, SIGUSR1);
    const int result = write();
    FaultDisarm();
    ::sigaction(SIGUSR1, &old, nullptr);
    return g_interloper.done ? result : -1;
}

bool EndsWithName(const std::string& path, const std::string& name) {
    if (path.size() <= name.size() || path[path.size() - name.size() - 1] != '/') return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(path[path.size() - name.size() + i])) !=
            std::toupper(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

// Which call of `op` (from 1) a write makes first for the path `name`, as
// the fault log of one run shows; 0 when none.
long long FirstCallFor(const std::function<int()>& write, FaultOp op, const std::string& name) {
    FaultDisarm();
    FaultLogStart();
    write();
    FaultLogStop();
    long long n = 0;
    for (const FaultCall& call : FaultLog()) {
        if (call.op != op) continue;
        ++n;
        if (EndsWithName(op == FaultOp::Rename ? call.to : call.path, name)) return n;
    }
    return 0;
}

// The order shows in failure messages, which print the kind as a number: kind 2 is
// DanglingSymlink.
enum class Plant { Symlink, HardLink, DanglingSymlink, LeftoverFile, Fifo };

class WorkFiles : public ::testing::Test {
  protected:
    // The canary lies beside the board directory, so a link inside board reaches it as
    // ../outside/canary. The writes use bare file names, so board must be the current directory
    // before any of them runs.
    void SetUp() override {
        dir.Write("outside/canary", CanaryText);
        dir.MakeDir("board");
        ChangeDir("BOARD");
        ASSERT_FALSE(ErrorOccurred());
    }
    std::string Board(const std::string& name) const { return dir.Host("board/" + name); }
    // Clears the directory first, so nothing planted or written in an earlier round can affect the
    // next one, then gives target and backup known old texts to compare with.
    void Lay(const Planted& c) {
        for (const auto& e : fs::directory_iterator(dir.Host("board"))) fs::remove_all(e.path());
        std::ofstream(Board(c.writer.target), std::ios::binary) << "old\r\n";
        std::ofstream(Board("DIR01.BAK"), std::ios::binary) << "old backup\r\n";
    }
    void PlantAt(const std::string& name, Plant how) {
        const std::string at = Board(name);
        switch (how) {
        case Plant::Symlink: fs::create_symlink("../outside/canary", at); break;
        case Plant::HardLink: fs::create_hard_link(dir.Host("outside/canary"), at); break;
        case Plant::DanglingSymlink: fs::create_symlink("../outside/made-by-the-write", at); break;
        case Plant::LeftoverFile: std::ofstream(at, std::ios::binary) << "left by a crash"; break;
        // Opening a FIFO for writing normally waits for a reader, so a write that opened what
        // stands here would hang instead of failing.
        case Plant::Fifo: ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0); break;
        }
    }
    ScratchDir dir;
};

TEST_F(WorkFiles, WhatStandsAtAWorkNameIsRemovedNeverFollowed) {
    for (const Planted& c : PlantedCases()) {
        for (Plant how : {Plant::Symlink, Plant::HardLink, Plant::DanglingSymlink, Plant::LeftoverFile,
                          Plant::Fifo}) {
            const std::string what = std::string(c.workName) + " planted as kind " +
                                     std::to_string(static_cast<int>(how)) + " for " + c.writer.name;
            Lay(c);
            PlantAt(c.workName, how);
            EXPECT_EQ(c.writer.write(), 0) << what;
            EXPECT_EQ(dir.Read("outside/canary"), CanaryText) << what;
            EXPECT_FALSE(fs::exists(dir.Host("outside/made-by-the-write"))) << what;
            const fs::path target = Board(c.writer.target);
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target))) << what;
            // A count of 2 would mean that the target is the canary's own file, put in place
            // through the planted hard link.
            EXPECT_EQ(fs::hard_link_count(target), 1u) << what;
            EXPECT_EQ(dir.Read("board/" + c.writer.target), c.writer.result) << what;
            // symlink_status looks at the name itself. A plain exists follows links and would
            // report a leftover dangling link as absent.
            EXPECT_FALSE(fs::exists(fs::symlink_status(Board(c.workName)))) << what;
            if (c.writer.target == "DIR01.FMS") {
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Board("DIR01.BAK")))) << what;
                // The backup holds what the target held before this write, so the text "old
                // backup" must be gone.
                EXPECT_EQ(dir.Read("board/DIR01.BAK"), "old\r\n") << what;
            }
        }
    }
}

TEST_F(WorkFiles, AWorkFileAnotherCopyHoldsGives86AndChangesNothing) {
    for (const Planted& c : PlantedCases()) {
        Lay(c);
        // A second handle in the same process plays the other copy of the program. It stays open
        // during the write, which must then stop with 86 before target or backup is touched.
        int held = CreateWorkFile(c.workName);
        ASSERT_GT(held, 0) << c.workName;
        WriteText(held, "the other copy's work");
        EXPECT_EQ(c.writer.write(), 86) << c.workName;
        EXPECT_EQ(dir.Read("board/" + std::string(c.workName)), "the other copy's work") << c.workName;
        EXPECT_EQ(dir.Read("board/" + c.writer.target), "old\r\n") << c.workName;
        EXPECT_EQ(dir.Read("board/DIR01.BAK"), "old backup\r\n") << c.workName;
        DeleteFile(c.workName);
        CloseFile(held);
    }
    // Once the other copy has let it go, the name is free again.
    EXPECT_EQ(WriteResult("SORTED.FMS"), 0);
}

TEST_F(WorkFiles, AWorkFileSwappedForALinkIsNeverRenamedIntoPlace) {
    std::ofstream(Board("OUT.DAT"), std::ios::binary) << "old\r\n";
    ResultFile out;
    ASSERT_TRUE(out.Begin("OUT.DAT"));
    out.Line("new");
    // The swap falls between Begin and Finish, while the work file is still open. Finish has to
    // notice that the name no longer leads to the file Begin made, or the link would become
    // OUT.DAT.
    fs::remove(Board("OUT.$$$"));
    fs::create_symlink("../outside/canary", Board("OUT.$$$"));
    EXPECT_FALSE(out.Finish());
    EXPECT_EQ(out.Error(), 86);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Board("OUT.DAT"))));
    EXPECT_EQ(dir.Read("board/OUT.DAT"), "old\r\n");
    EXPECT_EQ(dir.Read("outside/canary"), CanaryText);
}

// Another program links a file of its own to the work name in the instant
// between its clearing and its creation: the work file is made new all
// the same, and that file is neither written nor put in the target's place.
TEST_F(WorkFiles, ANameTakenJustBeforeTheCreationIsNeverOpened) {
    for (const Planted& c : PlantedCases()) {
        Lay(c);
        const long long creation = FirstCallFor(c.writer.write, FaultOp::Open, c.workName);
        ASSERT_GT(creation, 0) << c.workName;
        Lay(c);
        EXPECT_EQ(WriteInterloped(c.writer.write, FaultOp::Open, creation, Interloper::HardLink,
                                  dir.Host("outside/canary"), Board(c.workName)),
                  0)
            << c.workName;
        EXPECT_EQ(dir.Read("outside/canary"), CanaryText) << c.workName;
        EXPECT_EQ(fs::hard_link_count(dir.Host("outside/canary")), 1u) << c.workName;
        EXPECT_EQ(dir.Read("board/" + c.writer.target), c.writer.result) << c.workName;
        EXPECT_FALSE(fs::exists(fs::symlink_status(Board(c.workName)))) << c.workName;
    }
}

// A regular file of another program renamed over a work name before it is
// put in place: the rename is refused (86) and the file it would replace
// keeps its old bytes.
TEST_F(WorkFiles, AWorkFileSwappedForAnotherRegularFileIsNeverRenamedIntoPlace) {
    std::ofstream(Board("OUT.DAT"), std::ios::binary) << "old\r\n";
    std::ofstream(Board("OTHER"), std::ios::binary) << "another program's file\r\n";
    ResultFile out;
    ASSERT_TRUE(out.Begin("OUT.DAT"));
    out.Line("new");
    fs::rename(Board("OTHER"), Board("OUT.$$$"));
    EXPECT_FALSE(out.Finish());
    EXPECT_EQ(out.Error(), 86);
    EXPECT_EQ(dir.Read("board/OUT.DAT"), "old\r\n");

    // The old listing's second name swapped while the new listing goes in
    // place: the new listing stands, the backup keeps its old bytes.
    const std::vector<Planted> cases = PlantedCases();
    const Planted& listing = *std::find_if(cases.begin(), cases.end(), [](const Planted& c) {
        return std::string(c.workName) == "DIR01.BAK$";
    });
    Lay(listing);
    const long long intoPlace = FirstCallFor(listing.writer.write, FaultOp::Rename, "DIR01.FMS");
    ASSERT_GT(intoPlace, 0);
    Lay(listing);
    std::ofstream(Board("OTHER"), std::ios::binary) << "another program's file\r\n";
    EXPECT_EQ(WriteInterloped(listing.writer.write, FaultOp::Rename, intoPlace, Interloper::Rename,
                              Board("OTHER"), Board("DIR01.BAK$")),
              86);
    EXPECT_EQ(dir.Read("board/DIR01.FMS"), "new listing\r\n");
    EXPECT_EQ(dir.Read("board/DIR01.BAK"), "old backup\r\n");
}

TEST_F(WorkFiles, ANameThatCannotBeCleared) {
    // A directory is not removed for a work file; nothing is made.
    dir.MakeDir("board/OUT.$$$/inside");
    EXPECT_EQ(CreateWorkFile("OUT.$$$"), -1);
    EXPECT_EQ(LastError(), 75);
    EXPECT_TRUE(fs::exists(Board("OUT.$$$/inside")));
    // A name with a wildcard is refused with an error of its own, 64, apart from the 75 for a name
    // that is occupied.
    EXPECT_EQ(CreateWorkFile("OUT*.$$$"), -1);
    EXPECT_EQ(LastError(), 64);
}

} // namespace
