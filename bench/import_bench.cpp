// The import command as a sysop runs it: `tarn-mgr import DIR` in a fresh
// process on a board whose 10,000-line listing meets a directory of 10,000
// new ZIP archives, half of them with a FILE_ID.DIZ; the listing written
// with its backup. Two shapes of listing: one whose last entries are dated
// this year (the new files, dated today, are appended) and one whose last
// entries are dated in the 1990s (years have no century, so the new files
// go near the top, each past the ones placed before it). The yardstick
// does the same reading and writing with standard tools: one `unzip -p`
// of every FILE_ID.DIZ member into one file, plus writing a listing of the
// new size flushed to the disk (dd conv=fsync). Each is run once, side by side, from a cold start
// of its process; the ratio and the peak memory of tarn-mgr are printed.
//
// Run from a scratch directory on the disk: the board is made under
// ./import-bench and removed. tarn-mgr is found beside this program, or
// where TARN_MGR says.
#include "fms/fms_line.h"

#include "../tests/support/archive_builder.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int D = 44;
constexpr int Archives = 10000;
constexpr int ListingLines = 10000;

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ConfigText() {
    const char* lines[] = {"IMPORT.CFG", "BAK", "YES", "ZIP", "DATE", "NO", "44", "NO", "LIST.FMS",
                           "DIR.CAT", "MSG.DAT", "CALLERS.DAT", "COMMENTS.TXT", "USERS.DAT", "IN",
                           "IN", "<ENDOFPARAMETERS>"};
    std::string text;
    for (const char* l : lines) text += std::string(l) + "\r\n";
    return text;
}

void MakeBoard(bool nearTop) {
    for (const char* f : {"DIR.CAT", "MSG.DAT", "CALLERS.DAT", "COMMENTS.TXT", "USERS.DAT"}) WriteFile(f, "");
    WriteFile("IMPORT.CFG", ConfigText());
    std::string listing;
    for (int k = 1; k <= ListingLines; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "OLD%05d.ZIP", k);
        listing += BuildEntryLine(
                       {name, std::to_string(k * 37),
                        k > ListingLines - 100 ? (nearTop ? "12-01-96" : "12-01-26") : "01-02-93",
                        "An older file", "GEN"},
                       D)
                       .substr(0, RecordWidth(D));
    }
    WriteFile("LIST.FMS", listing);
    std::filesystem::create_directory("IN");
    const std::string program(4096, 'p');
    for (int k = 0; k < Archives; ++k) {
        char name[16];
        // D*.ZIP hold a description, N*.ZIP do not.
        std::snprintf(name, sizeof name, "%c%07d.ZIP", k % 2 ? 'N' : 'D', k);
        ArchiveMembers members = {{"PROGRAM.EXE", program}, {"README.TXT", "Read me first.\r\n"}};
        if (k % 2 == 0)
            members.push_back({"FILE_ID.DIZ", "Utility number " + std::to_string(k) +
                                                  " for the board\r\nIt does one thing well.\r\n"
                                                  "Freeware, 1993.\r\n"});
        WriteFile(std::string("IN/") + name, BuildArchive(members));
    }
}

struct Timed {
    double ms = 0;
    long maxRssKiB = 0;
    int status = -1;
};

Timed RunProcess(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    Timed t;
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return t;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    t.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    t.maxRssKiB = usage.ru_maxrss;
    t.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    posix_spawn_file_actions_destroy(&actions);
    return t;
}

} // namespace

int main(int argc, char** argv) {
    std::string tarn = std::getenv("TARN_MGR") ? std::getenv("TARN_MGR")
                                               : (std::filesystem::absolute(argv[0]).parent_path() / "tarn-mgr").string();
    const auto top = std::filesystem::current_path();
    bool allWhole = true;
    for (bool nearTop : {false, true}) {
        std::filesystem::current_path(top);
        std::filesystem::remove_all("import-bench");
        std::filesystem::create_directory("import-bench");
        std::filesystem::current_path("import-bench");
        MakeBoard(nearTop);
        std::system("sync");

        Timed tarnRun = RunProcess({tarn, "import", "IN", "--config", "IMPORT.CFG", "--quiet"});
        const auto size = std::filesystem::file_size("LIST.FMS");
        Timed yard = RunProcess({"/bin/sh", "-c",
                                 "unzip -p -qq 'IN/D*.ZIP' FILE_ID.DIZ > ALL.DIZ && "
                                 "dd if=LIST.FMS of=YARD.FMS bs=1M conv=fsync status=none"});
        const bool whole =
            tarnRun.status == 0 && size == std::filesystem::file_size("YARD.FMS") &&
            size == static_cast<uintmax_t>(RecordWidth(D)) * (ListingLines + 2 * Archives);
        std::printf(
            "BENCH task=%s size=%d tarn_ms=%.1f yard=unzip-p+dd-fsync yard_ms=%.1f ratio=%.2f "
            "peak_mib=%.1f\n",
            nearTop ? "import-near-top" : "import", Archives, tarnRun.ms, yard.ms,
            tarnRun.ms / yard.ms, tarnRun.maxRssKiB / 1024.0);
        if (!whole)
            std::printf("import status %d, listing %ju bytes: not the expected result\n",
                        tarnRun.status, static_cast<uintmax_t>(size));
        allWhole = allWhole && whole;
    }
    std::filesystem::current_path(top);
    if (!std::getenv("IMPORT_BENCH_KEEP")) std::filesystem::remove_all("import-bench");
    return allWhole ? 0 : 1;
}
