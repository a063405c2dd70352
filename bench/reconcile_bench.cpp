// Whole jobs of the listing scans, each in a fresh process beside its
// yardstick doing the same work in the same run, with the ratio and the
// job's peak memory:
//   - reconcile: `tarn-mgr reconcile` (the plain search, FILECOMP.DAT
//     written) of a 100,000-line listing against 10 directories of 10,000
//     files each, and of a 1,000,000-line listing against 10 directories
//     of 100,000 files each (90 % of the names in both), beside the shell
//     pipeline making the same comparison (cut | sort -u, ls | sort -u,
//     two comm; LC_ALL=C);
//   - reconcile_menu: the same at 100,000 lines through the menu's front
//     on the headless screen, both passes (the cross-check confirmed) up
//     to "Unloaded from Memory", every question answered with Enter;
//   - tagged: `tarn-mgr tagged` of a 1,000,000-line listing (loaded in
//     ordinary or expanded memory, Tagged.Lst written), beside `cp` of the
//     listing;
//   - readline: every line of a 1,000,000-line listing through ReadLine,
//     beside `cat LISTING > /dev/null`.
// Each figure is the faster of three fresh runs. The files are made in a
// scratch directory under /tmp and removed. BENCH_ONLY=reconcile, tagged
// or readline runs one of them (reconcile_small: the 100,000-line board alone).
#include "console/app_state.h"
#include "console/file_services.h"
#include "console/screen.h"
#include "fms/ems_store.h"
#include "fms/listing_store.h"
#include "platform/dos_fs.h"
#include "platform/ems_manager.h"
#include "platform/term_headless.h"
#include "platform/terminal.h"
#include "tools/reconcile.h"
#include "tools/tagged_list.h"

#include "bench_listing.h"
#include "bench_process.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

constexpr int D = 44;
constexpr int Runs = 3;
constexpr int Lines = 1000000;
constexpr int Dirs = 10, FilesPerDir = 100000;
// The small board: 100,000 lines against 10 directories of 10,000 files.
constexpr int SmallLines = 100000, SmallFilesPerDir = 10000;

// The listing and the directories of the board of `lines` lines.
std::string ListingOf(int lines) {
    return lines == Lines ? "LIST.FMS" : "SMALL.FMS";
}
std::string DirOf(int lines, int d) {
    return (lines == Lines ? "DL" : "SL") + std::to_string(d);
}
int FilesPerDirOf(int lines) {
    return lines == Lines ? FilesPerDir : SmallFilesPerDir;
}

std::string FileName(int k) {
    char name[16];
    std::snprintf(name, sizeof name, "F%07d.ZIP", k);
    return name;
}

void Configure(int lines = Lines) {
    ManagerConfig.DescLength = D;
    ManagerConfig.DownloadDirs.clear();
    for (int d = 0; d < Dirs; ++d)
        ManagerConfig.DownloadDirs.push_back("C:\\" + DirOf(lines, d));
}

// ---- The jobs, each run in a process of its own ----

int ReconcileJob(int lines) {
    Configure(lines);
    CurFile = ListingOf(lines);
    ToolRequest request;
    ToolOutcome out;
    BatchReconcile(request, out);
    if (out.status == ToolStatus::Failed) std::fprintf(stderr, "%s\n", out.errorText.c_str());
    return out.status == ToolStatus::Failed ? 2 : 0;
}

// The menu item on the headless screen, each question answered with Enter
// (the report written, the plain search, the cross-check), to the box
// that says the listing is unloaded.
int ReconcileMenuJob(int lines) {
    OpenConsole(ConsoleKind::Headless);
    Attr = ColourAttributes;
    Configure(lines);
    CurFile = ListingOf(lines);
    headless::SetHandOver([] { headless::PushKey("\r"); });
    ReconcileCommand();
    return std::filesystem::exists("FILECOMP.DAT") ? 0 : 2;
}

int TaggedJob(bool expanded) {
    Configure();
    CurFile = "TAGS.FMS";
    ManagerConfig.UseEms = expanded;
    if (expanded) SetFlag(EmsStoreInUse, EmsSetup() > 0);
    ToolRequest request;
    ToolOutcome out;
    return BatchTaggedList(request, out) ? 0 : 2;
}

int ReadLineJob() {
    const int h = OpenFile("READ.FMS");
    std::string line;
    long long got = 0;
    while (true) {
        ReadLine(h, FmsTextWidth, line);
        if (LastError() == DosErrInputPastEnd) break;
        ++got;
    }
    CloseFile(h);
    return got == Lines ? 0 : 2;
}

int RunJobNamed(const std::string& job, const std::string& arg) {
    if (job == "reconcile") return ReconcileJob(arg.empty() ? Lines : std::atoi(arg.c_str()));
    if (job == "reconcile_menu") return ReconcileMenuJob(std::atoi(arg.c_str()));
    if (job == "tagged") return TaggedJob(arg == "expanded");
    if (job == "readline") return ReadLineJob();
    return 2;
}

// ---- The measurements ----

JobResult Self(const std::string& job, const std::string& arg = "") {
    return RunJob({SelfPath(), "--job", job, arg});
}

void MakeEmpty(const std::string& path) {
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd >= 0) ::close(fd);
}

// 10 directories of lines / 10 files: names from lines / 10 + 1 on, so
// that 90 % of the listed names are on disk.
void MakeDirectories(int lines) {
    const int per = FilesPerDirOf(lines);
    for (int d = 0; d < Dirs; ++d) {
        const std::string dir = DirOf(lines, d);
        std::filesystem::create_directory(dir);
        for (int i = 0; i < per; ++i)
            MakeEmpty(dir + "/" + FileName(lines / 10 + 1 + d * per + i));
    }
}

// BENCH_KEEP=DIR makes the files there once and keeps them.
bool Keep() {
    return std::getenv("BENCH_KEEP") != nullptr;
}

void ReconcileBench(int lines, bool menuToo) {
    const std::string listing = ListingOf(lines);
    if (!Keep() || !std::filesystem::exists(listing)) {
        MakeBenchListing(listing, lines, D, 0);
        MakeDirectories(lines);
    }
    const std::string dirs = lines == Lines ? "DL*" : "SL*";
    const std::string pipeline = "export LC_ALL=C && cut -c1-12 " + listing +
                                 " | sort -u > a.txt && (for d in " + dirs +
                                 "; do ls $d; done) | sort -u > b.txt && comm -23 a.txt b.txt > "
                                 "c.txt && comm -13 a.txt b.txt > d.txt";
    const std::string size = std::to_string(lines);
    // Each run starts after the disk has settled, so that the report's
    // fsync does not write the yardstick's files of the run before (ext4
    // commits all the data of its journal's transaction).
    auto settled = [](const std::function<JobResult()>& job) {
        return [job] {
            std::system("sync -f .");
            return job();
        };
    };
    auto yardJob = settled([&] { return RunShellJob(pipeline); });
    JobResult tool, yard;
    MeasurePair(settled([&] { return Self("reconcile", size); }), yardJob, Runs, tool, yard);
    PrintBench("reconcile", lines, tool, "pipeline", yard);
    std::printf("# reconcile: FILECOMP.DAT %llu bytes\n",
                static_cast<unsigned long long>(std::filesystem::file_size("FILECOMP.DAT")));
    if (menuToo) {
        MeasurePair(settled([&] { return Self("reconcile_menu", size); }), yardJob, Runs, tool,
                    yard);
        PrintBench("reconcile_menu", lines, tool, "pipeline", yard);
    }
    if (Keep()) return;
    for (const char* f : {"a.txt", "b.txt", "c.txt", "d.txt", "FILECOMP.DAT"})
        std::filesystem::remove(f);
    std::filesystem::remove(listing);
    for (int d = 0; d < Dirs; ++d)
        std::filesystem::remove_all(DirOf(lines, d));
}

void TaggedBench() {
    MakeBenchListing("TAGS.FMS", Lines, D, 10);
    for (const char* mode : {"ordinary", "expanded"}) {
        JobResult tool, yard;
        MeasurePair([mode] { return Self("tagged", mode); },
                    [] { return RunShellJob("cp TAGS.FMS COPY.FMS"); }, Runs, tool, yard);
        const bool ordinary = std::strcmp(mode, "ordinary") == 0;
        PrintBench(ordinary ? "tagged_vs_cp_ordinary" : "tagged_vs_cp_expanded", Lines, tool,
                   "cp", yard);
    }
    for (const char* f : {"TAGS.FMS", "COPY.FMS", "Tagged.Lst"})
        std::filesystem::remove(f);
}

void ReadLineBench() {
    MakeBenchListing("READ.FMS", Lines, D, 0);
    JobResult tool, yard;
    MeasurePair([] { return Self("readline"); },
                [] { return RunShellJob("cat READ.FMS > /dev/null"); }, Runs, tool, yard);
    PrintBench("readline", Lines, tool, "cat", yard);
    std::filesystem::remove("READ.FMS");
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "--job")
        return RunJobNamed(argv[2], argc >= 4 ? argv[3] : "");
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    char tmpl[] = "/tmp/tarn-reconcile-bench-XXXXXX";
    const char* keep = std::getenv("BENCH_KEEP");
    if (keep) std::filesystem::create_directories(keep);
    const std::string root = keep ? std::string(keep) : std::string(::mkdtemp(tmpl));
    ::setenv("TARN_DRIVE_C", root.c_str(), 1);
    ::setenv("TARN_EMS_PAGES", "32768", 1);
    std::filesystem::current_path(root);
    const char* only = std::getenv("BENCH_ONLY");
    auto wanted = [only](const char* part) { return !only || std::string(only) == part; };
    if (wanted("reconcile") || wanted("reconcile_small")) ReconcileBench(SmallLines, true);
    if (wanted("reconcile")) ReconcileBench(Lines, false);
    if (wanted("tagged")) TaggedBench();
    if (wanted("readline")) ReadLineBench();
    std::filesystem::current_path("/");
    if (!keep) std::filesystem::remove_all(root);
    return 0;
}
