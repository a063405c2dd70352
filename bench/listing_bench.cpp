// Load, and load and write, of large listings in ordinary and expanded
// memory, each the whole job of a fresh process, beside a yardstick
// process doing the same work on the same file: `cat LISTING` to
// /dev/null for the load, `dd if=LISTING of=COPY bs=1M conv=fsync` for
// the load and write. Every measurement starts a new process (this
// binary again, with --job), so the figures include the first touch of
// the store's memory and nothing is warm but the page cache, which both
// sides share. Each figure is the median of five such processes (BENCH_RUNS sets another
// number); the
// peak resident memory is the process's own (its maximum resident set).
//
// One line per measurement, for scripts/bench.sh:
//   BENCH task=<task> size=<lines> tarn_ms=<x> yard=<name> yard_ms=<y> ratio=<r> peak_mib=<m>
// and, below it, what the load call alone took inside the process.
//
// Then, in this process: the costs of an edit and of a scan through every
// line of a loaded million-line listing.
//
// The first load as the sysop meets it, at 10,000, 1,000,000 and 5,000,000
// lines (1.3% tagged), in ordinary and expanded memory:
//   - tagged_<mode>: `tarn-mgr tagged` (Tagged.Lst written) beside
//     `cat LISTING > /dev/null`;
//   - menu_load_<mode>: the menu's FMS Editor on an unloaded listing, from
//     the start of the process to the first editor screen presented
//     (headless), beside the same cat;
//   - tagged_expanded_vs_ordinary: the expanded-memory `tagged` beside the
//     ordinary one of the same run.
// tarn-mgr is found beside this program, or where TARN_MGR says.
// BENCH_FIRST_LOAD=0 leaves these out; BENCH_FIRST_LOAD_ONLY=1 runs only them.
//
// Run from a scratch directory on the disk to measure (files of up to
// 82 MB are made there and removed). BENCH_LINES and BENCH_MODE
// (ordinary or expanded) pick one case.
#include "console/app_state.h"
#include "fms/ems_store.h"
#include "fms/fms_line.h"
#include "fms/listing_store.h"
#include "editor/editor_commands.h"
#include "platform/ems_manager.h"
#include "platform/term_headless.h"
#include "platform/terminal.h"
#include "shell/menus.h"

#include <benchmark/benchmark.h>

// GCC 12 takes the generator's string building for an overlapping copy.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#include "bench_listing.h"
#pragma GCC diagnostic pop
#include "bench_timing.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int D = 44;
// Runs per figure: BENCH_RUNS, or 5.
const int Runs = [] {
    const char* text = std::getenv("BENCH_RUNS");
    return std::max(1, text ? std::atoi(text) : 5);
}();
const char* const ListingName = "BENCH.FMS";

struct ProcessRun {
    double ms = 0;
    double peakMib = 0;
    bool ok = false;
};

// Runs `argv` as a fresh process with stdout to `out` (or inherited) and
// times it from fork to exit.
ProcessRun RunProcess(const std::vector<std::string>& args, const char* out = nullptr) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::fflush(nullptr);
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
        if (out) {
            int fd = ::open(out, O_WRONLY);
            if (fd >= 0) ::dup2(fd, 1);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    std::chrono::duration<double, std::milli> dt = std::chrono::steady_clock::now() - t0;
    return {dt.count(), usage.ru_maxrss / 1024.0, WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

ProcessRun Median(std::vector<ProcessRun> runs) {
    std::sort(runs.begin(), runs.end(), [](auto& a, auto& b) { return a.ms < b.ms; });
    ProcessRun m = runs[runs.size() / 2];
    for (auto& r : runs)
        m.ok = m.ok && r.ok;
    return m;
}

std::string SelfPath() {
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

// ---- The job of one fresh process ----

// Start-up as the program does it, then the load (and the write); the
// load call's own time goes to LOADMS. Exit status 0 when it worked.
int Job(bool expanded, bool write, int lines) {
    OpenConsole(ConsoleKind::Headless);
    ManagerConfig.DescLength = D;
    ManagerConfig.UseEms = expanded;
    CurFile = ListingName;
    if (expanded) SetFlag(EmsStoreInUse, EmsSetup() > 0);
    auto t0 = std::chrono::steady_clock::now();
    LoadListing();
    std::chrono::duration<double, std::milli> load = std::chrono::steady_clock::now() - t0;
    if (!Flag(FmsLoaded) || FmsStore.Count() != lines) return 2;
    if (write && !WriteListing()) return 3;
    if (FILE* f = std::fopen("LOADMS", "w")) {
        std::fprintf(f, "%.3f\n", load.count());
        std::fclose(f);
    }
    return 0;
}

double LoadCallMs() {
    double ms = 0;
    if (FILE* f = std::fopen("LOADMS", "r")) {
        if (std::fscanf(f, "%lf", &ms) != 1) ms = 0;
        std::fclose(f);
    }
    return ms;
}

void Report(const char* task, int lines, const ProcessRun& tarn, const char* yard,
            const ProcessRun& yardRun) {
    std::printf("BENCH task=%s size=%d tarn_ms=%.1f yard=%s yard_ms=%.1f ratio=%.2f peak_mib=%.1f\n",
                task, lines, tarn.ms, yard, yardRun.ms, tarn.ms / yardRun.ms, tarn.peakMib);
    if (!tarn.ok) std::printf("    (the tarn-mgr job failed)\n");
}

void MeasureFresh(int lines, bool expanded) {
    const std::string self = SelfPath();
    const std::string mode = expanded ? "expanded" : "ordinary";
    const std::string count = std::to_string(lines);
    RunProcess({"/bin/cat", ListingName}, "/dev/null"); // the file in the page cache
    RunProcess({self, "--job", "load", mode, count});   // and this program, as cat is

    std::vector<ProcessRun> tarn, yard;
    std::vector<double> call;
    for (int i = 0; i < Runs; ++i) {
        yard.push_back(RunProcess({"/bin/cat", ListingName}, "/dev/null"));
        tarn.push_back(RunProcess({self, "--job", "load", mode, count}));
        call.push_back(LoadCallMs());
    }
    std::sort(call.begin(), call.end());
    const std::string loadTask = "listing_load_" + mode;
    Report(loadTask.c_str(), lines, Median(tarn), "cat", Median(yard));
    std::printf("    the load call alone, first in its process: %.1f ms\n", call[call.size() / 2]);

    tarn.clear();
    yard.clear();
    call.clear();
    const std::string copy = "of=COPY.FMS";
    for (int i = 0; i < Runs; ++i) {
        yard.push_back(RunProcess({"/bin/dd", std::string("if=") + ListingName, copy, "bs=1M",
                                   "conv=fsync", "status=none"}));
        tarn.push_back(RunProcess({self, "--job", "write", mode, count}));
        call.push_back(LoadCallMs());
    }
    std::filesystem::remove("COPY.FMS");
    const std::string writeTask = "listing_load_write_" + mode;
    Report(writeTask.c_str(), lines, Median(tarn), "dd_fsync", Median(yard));
}

// The menu's load to the first screen: FMS Editor on an unloaded listing,
// ended by the hand-over at the first wait for a key, once the editor's
// first screen is presented. Exit status 0 when the listing was loaded.
int MenuJob(bool expanded, int lines) {
    OpenConsole(ConsoleKind::Headless);
    BuildMenus();
    Attr = ColourAttributes;
    ManagerConfig.DescLength = D;
    ManagerConfig.UseEms = expanded;
    CurFile = ListingName;
    if (expanded) SetFlag(EmsStoreInUse, EmsSetup() > 0);
    static int wanted = 0;
    wanted = lines;
    headless::SetHandOver([] {
        PresentConsole();
        std::fflush(nullptr);
        ::_exit(Flag(FmsLoaded) && FmsStore.Count() == wanted ? 0 : 2);
    });
    EditorCommand();
    return 4; // the editor never waited for a key
}

// The configuration the batch runs read (UseEms as given).
void WriteBenchConfig(const char* name, bool expanded) {
    const char* lines[] = {name, "BAK", "NO", "ZIP", "DATE", "NO", "44", expanded ? "YES" : "NO",
                           ListingName, "DIR.CAT", "MSG.DAT", "CALLERS.DAT", "COMMENTS.TXT",
                           "USERS.DAT", "DL", "DL", "<ENDOFPARAMETERS>"};
    std::string text;
    for (const char* l : lines)
        text += std::string(l) + "\r\n";
    std::FILE* f = std::fopen(name, "wb");
    if (!f) return;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

std::string TarnPath() {
    if (const char* p = std::getenv("TARN_MGR"); p && *p) return p;
    return (std::filesystem::path(SelfPath()).parent_path() / "tarn-mgr").string();
}

// The median of Runs fresh runs of each, taken in turn after one warm-up
// of each (the listing and the programs in the page cache).
void MeasureTurns(const std::vector<std::string>& tarn, const std::vector<std::string>& yard,
                  ProcessRun& tarnRun, ProcessRun& yardRun) {
    RunProcess(yard, "/dev/null");
    RunProcess(tarn, "/dev/null");
    std::vector<ProcessRun> t, y;
    for (int i = 0; i < Runs; ++i) {
        y.push_back(RunProcess(yard, "/dev/null"));
        t.push_back(RunProcess(tarn, "/dev/null"));
    }
    tarnRun = Median(t);
    yardRun = Median(y);
}

void MeasureFirstLoad(int lines) {
    for (const char* f : {"DIR.CAT", "MSG.DAT", "CALLERS.DAT", "COMMENTS.TXT", "USERS.DAT"})
        if (std::FILE* h = std::fopen(f, "wb")) std::fclose(h);
    std::filesystem::create_directory("DL");
    WriteBenchConfig("ORD.CFG", false);
    WriteBenchConfig("EMS.CFG", true);
    const std::string tarn = TarnPath(), self = SelfPath(), count = std::to_string(lines);
    const std::vector<std::string> cat = {"/bin/cat", ListingName};
    ProcessRun ordinary{}, expanded{};
    for (bool ems : {false, true}) {
        const std::string mode = ems ? "expanded" : "ordinary";
        ProcessRun t, y;
        MeasureTurns({tarn, "tagged", "--config", ems ? "EMS.CFG" : "ORD.CFG", "--quiet"}, cat, t, y);
        Report(("tagged_" + mode).c_str(), lines, t, "cat", y);
        (ems ? expanded : ordinary) = t;
        MeasureTurns({self, "--job", "menu", mode, count}, cat, t, y);
        Report(("menu_load_" + mode).c_str(), lines, t, "cat", y);
    }
    Report("tagged_expanded_vs_ordinary", lines, expanded, "tagged_ordinary", ordinary);
    for (const char* f : {"DIR.CAT", "MSG.DAT", "CALLERS.DAT", "COMMENTS.TXT", "USERS.DAT",
                          "ORD.CFG", "EMS.CFG", "Tagged.Lst"})
        std::filesystem::remove(f);
    std::filesystem::remove("DL");
}

// ---- Edits and scans in this process ----

void EditTimes(int lines) {
    for (int& f : StateFlags)
        f = 0;
    ManagerConfig.UseEms = false;
    CurFile = ListingName;
    LoadListing();
    if (!Flag(FmsLoaded) || FmsStore.Count() != lines) {
        std::printf("load failed (%d lines)\n", FmsStore.Count());
        return;
    }
    double far = BestSeconds(
                     [&] {
                         FmsStore.InsertLine(1, BuildEntryLine({"NEW.ZIP", "1", "", "x", ""}, D));
                         FmsStore.InsertLine(lines, BuildEntryLine({"NEW.ZIP", "1", "", "x", ""}, D));
                     },
                     Runs) /
                 2;
    double near = BestSeconds(
                      [&] {
                          for (int i = 0; i < 200; ++i)
                              FmsStore.InsertLine(lines / 2, BuildEntryLine({"N.ZIP", "1", "", "x", ""}, D));
                          FmsStore.DeleteLines(lines / 2, 199);
                      },
                      Runs) /
                  400;
    size_t sum = 0;
    double forward = BestSeconds(
        [&] {
            for (int32_t k = 1; k <= FmsStore.Count(); ++k)
                sum += static_cast<unsigned char>(FmsStore.LineAt(k)[5]);
        },
        Runs);
    benchmark::DoNotOptimize(sum);
    std::printf("    %d lines, ordinary memory: insert far from the last edit %.2f ms, next to it "
                "%.4f ms; every line through LineAt %.1f ms\n",
                lines, far * 1e3, near * 1e3, forward * 1e3);
    UnloadListing();
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    setenv("TARN_EMS_PAGES", "65536", 1); // 1 GiB of pages, for the five million lines
    if (argc == 5 && std::strcmp(argv[1], "--job") == 0 && std::strcmp(argv[2], "menu") == 0)
        return MenuJob(std::strcmp(argv[3], "expanded") == 0, std::atoi(argv[4]));
    if (argc == 5 && std::strcmp(argv[1], "--job") == 0)
        return Job(std::strcmp(argv[3], "expanded") == 0, std::strcmp(argv[2], "write") == 0,
                   std::atoi(argv[4]));

    OpenConsole(ConsoleKind::Headless);
    ManagerConfig.DescLength = D;
    const char* onlyLines = std::getenv("BENCH_LINES");
    const char* onlyMode = std::getenv("BENCH_MODE");
    const char* firstLoad = std::getenv("BENCH_FIRST_LOAD");
    const char* firstLoadOnly = std::getenv("BENCH_FIRST_LOAD_ONLY");
    const bool onlyFirst = firstLoadOnly && std::strcmp(firstLoadOnly, "1") == 0;
    if (!firstLoad || std::strcmp(firstLoad, "0") != 0)
        for (int lines : {10000, 1000000, 5000000}) {
            if (onlyLines && std::atoi(onlyLines) != lines) continue;
            MakeBenchListing(ListingName, lines, D, 77); // 1.3% tagged
            ::sync();
            MeasureFirstLoad(lines);
            std::filesystem::remove(ListingName);
        }
    for (int lines : {100000, 1000000}) {
        if (onlyFirst) break;
        if (onlyLines && std::atoi(onlyLines) != lines) continue;
        MakeBenchListing(ListingName, lines, D);
        // On the disk before anything is timed, with whatever the benchmarks
        // before left to write, so that no measurement meets that writeback.
        ::sync();
        const std::string original = ListingName;
        for (bool expanded : {false, true}) {
            if (onlyMode && std::string(onlyMode) != (expanded ? "expanded" : "ordinary")) continue;
            MeasureFresh(lines, expanded);
        }
        if (!onlyMode || std::string(onlyMode) == "ordinary") EditTimes(lines);
        std::filesystem::remove(ListingName);
        std::filesystem::remove("BENCH.$$$");
        std::filesystem::remove("LOADMS");
    }
    return 0;
}
