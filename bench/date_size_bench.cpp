// Whole jobs of the date and size check, each in a fresh process beside its
// yardstick in the same run, with the ratio and the job's peak memory:
//   - datesize: `tarn-mgr datesize` (every difference listed, nothing
//     changed) of a 1,000,000-line listing against 10 download directories
//     of 100,000 files each (one file in a thousand of another size), and
//     of a 200,000-line listing against the first two of them, beside a
//     pipeline that stats every file as the job does
//     (`find -printf '%f %s %TY%Tm%Td'`) and joins it to the listing's
//     names (cut, sort, join; LC_ALL=C);
//   - datesize_menu_ordinary, datesize_menu_expanded: the menu item at
//     both sizes on the headless screen, Auto (every size corrected in the
//     listing file), with the listing loaded first in ordinary or in
//     expanded memory as the sysop has it, the listing put back as it was
//     before each run;
//   - import (in the process, not a whole job): the import of a
//     10,000-file directory, with the cost of an entry at its start and at
//     its end.
// The files are made in a scratch directory under /tmp and removed.
// BENCH_ONLY=datesize or import runs one of them.
#include "console/app_state.h"
#include "console/file_services.h"
#include "editor/import_dir.h"
#include "fms/ems_store.h"
#include "fms/fms_line.h"
#include "fms/listing_store.h"
#include "platform/term_headless.h"
#include "platform/terminal.h"
#include "tools/date_size_check.h"

#include "bench_process.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int D = 44;
constexpr int Dirs = 10, FilesPerDir = 100000;
constexpr int SmallDirs = 2; // the 200,000-file board
constexpr int ImportFiles = 10000;
constexpr int Runs = 3;
using Clock = std::chrono::steady_clock;

// An 8.3 name for file k (1-100,000) of directory dir (1-99).
std::string FileName(int dir, int k) {
    char name[16];
    std::snprintf(name, sizeof name, "F%02d%05d.ZIP", dir % 100, (k - 1) % 100000);
    return name;
}

std::time_t Day(int y, int m, int d) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = m - 1;
    tm.tm_mday = d;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// A file of `size` bytes (a hole) stamped `when`.
void MakeFile(const std::string& path, off_t size, std::time_t when) {
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0) return;
    if (::ftruncate(fd, size) != 0) std::perror("ftruncate");
    const timespec t[2] = {{when, 0}, {when, 0}};
    ::futimens(fd, t);
    ::close(fd);
}

// The listing of the board of `dirs` directories, and its pristine copy.
std::string ListingOf(int dirs) {
    return dirs == Dirs ? "BENCH.FMS" : "BENCH" + std::to_string(dirs) + ".FMS";
}
std::string PristineOf(int dirs) {
    return ListingOf(dirs) + ".ORIG";
}

// The disk files, and a listing naming each of them with its size and
// date; one file in a thousand has another size on the disk.
void MakeBoard() {
    std::ofstream listing(ListingOf(Dirs), std::ios::binary);
    std::ofstream small(ListingOf(SmallDirs), std::ios::binary);
    const std::time_t when = Day(1993, 3, 14);
    std::string block;
    for (int d = 1; d <= Dirs; ++d) {
        std::string dir = "DL" + std::to_string(d);
        std::filesystem::create_directory(dir);
        for (int k = 1; k <= FilesPerDir; ++k) {
            const std::string name = FileName(d, k);
            const int size = k % 97;
            MakeFile(dir + "/" + name, k % 1000 == 0 ? size + 1 : size, when);
            block += BuildEntryLine({name, std::to_string(size), "03-14-93",
                                     "Description of file " + name, "ABC"},
                                    D)
                         .substr(0, RecordWidth(D));
        }
        listing << block;
        if (d <= SmallDirs) small << block;
        block.clear();
    }
}

void Configure() {
    ManagerConfig.DescLength = D;
    ManagerConfig.DownloadDirs.clear();
    for (int d = 1; d <= Dirs; ++d)
        ManagerConfig.DownloadDirs.push_back("C:\\DL" + std::to_string(d));
}

// `--job datesize [apply [DIRS]]`: the check, corrections made with apply,
// over the first DIRS directories (all by default).
int DateSizeJob(bool apply, int dirs) {
    Configure();
    if (dirs > 0 && dirs < Dirs) ManagerConfig.DownloadDirs.resize(static_cast<size_t>(dirs));
    CurFile = ListingOf(dirs > 0 && dirs < Dirs ? dirs : Dirs);
    ToolRequest request;
    request.apply = apply;
    ToolOutcome out;
    BatchDateSizeCheck(request, out);
    if (out.status == ToolStatus::Failed) std::fprintf(stderr, "%s\n", out.errorText.c_str());
    return out.status == ToolStatus::Failed ? 2 : 0;
}

// `--job datesize_menu DIRS ordinary|expanded`: the menu item, Auto, on the
// listing of DIRS directories loaded first in that memory.
int DateSizeMenuJob(int dirs, bool expanded) {
    OpenConsole(ConsoleKind::Headless);
    Attr = ColourAttributes;
    Configure();
    ManagerConfig.DownloadDirs.resize(static_cast<size_t>(dirs));
    ManagerConfig.UseEms = expanded;
    if (expanded) SetFlag(EmsStoreInUse, EmsSetup() > 0);
    CurFile = ListingOf(dirs);
    LoadListing();
    if (!Flag(FmsLoaded) || Flag(EmsStoreInUse) != expanded) return 2;
    headless::SetHandOver([] { headless::PushKey("\r"); });
    DateSizeCheck();
    return 0;
}

// BENCH_KEEP=DIR makes the files there once and keeps them.
bool Keep() {
    return std::getenv("BENCH_KEEP") != nullptr;
}

std::string Pipeline(int dirs) {
    std::string dirList;
    for (int d = 1; d <= dirs; ++d)
        dirList += " DL" + std::to_string(d);
    return "export LC_ALL=C; cut -c1-13 " + ListingOf(dirs) +
           " | tr -d ' ' | sort > names.txt; find" + dirList +
           " -type f -printf '%f %s %TY%Tm%Td\\n' | sort > disk.txt; "
           "join names.txt disk.txt > both.txt";
}

// The listing as made, before a run that corrects it.
JobResult Restored(int dirs, const std::function<JobResult()>& job) {
    std::filesystem::copy_file(PristineOf(dirs), ListingOf(dirs),
                               std::filesystem::copy_options::overwrite_existing);
    return job();
}

// The check's memory goal: twice (the listing + 12 bytes a name) + 8 MiB.
double MemoryGoalMib(int dirs, long long files) {
    const double listing = static_cast<double>(std::filesystem::file_size(PristineOf(dirs)));
    return 2.0 * (listing + 12.0 * static_cast<double>(files)) / 1048576.0 + 8.0;
}

void PrintCheck(const std::string& task, long long files, const JobResult& tool,
                const JobResult& yard, double goalMib) {
    std::printf("BENCH task=%s size=%lld tarn_ms=%.1f yard=find_join yard_ms=%.1f ratio=%.2f "
                "peak_mib=%.1f goal_peak_mib=%.1f\n",
                task.c_str(), files, tool.ms, yard.ms, yard.ms > 0 ? tool.ms / yard.ms : 0.0,
                tool.peakMib, goalMib);
    std::printf("# %s: exit status %d; the yardstick's peak %.1f MiB\n", task.c_str(),
                tool.status, yard.peakMib);
}

void MeasureCheck() {
    if (!Keep() || !std::filesystem::exists(ListingOf(Dirs))) MakeBoard();
    for (int dirs : {SmallDirs, Dirs}) {
        std::filesystem::copy_file(ListingOf(dirs), PristineOf(dirs),
                                   std::filesystem::copy_options::overwrite_existing);
        const long long files = static_cast<long long>(dirs) * FilesPerDir;
        const std::string pipeline = Pipeline(dirs);
        const std::string count = std::to_string(dirs);
        JobResult tool, yard;
        MeasurePair(
            [&] {
                return RunJob({SelfPath(), "--job", "datesize", "check", count});
            },
            [&] { return RunShellJob(pipeline); }, Runs, tool, yard);
        const double goalMib = MemoryGoalMib(dirs, files);
        PrintCheck("datesize", files, tool, yard, goalMib);
        for (const char* mode : {"ordinary", "expanded"}) {
            MeasurePair(
                [&] {
                    return Restored(dirs, [&] {
                        return RunJob({SelfPath(), "--job", "datesize_menu", count, mode});
                    });
                },
                [&] { return RunShellJob(pipeline); }, Runs, tool, yard);
            const std::string task = std::string("datesize_menu_") + mode;
            PrintCheck(task, files, tool, yard, goalMib);
        }
        std::filesystem::copy_file(PristineOf(dirs), ListingOf(dirs),
                                   std::filesystem::copy_options::overwrite_existing);
        std::printf("# datesize: the listing of %lld files is %.1f MiB\n", files,
                    static_cast<double>(std::filesystem::file_size(ListingOf(dirs))) / 1048576.0);
    }
    if (Keep()) return;
    for (const char* f : {"names.txt", "disk.txt", "both.txt"})
        std::filesystem::remove(f);
    for (int dirs : {SmallDirs, Dirs}) {
        std::filesystem::remove(ListingOf(dirs));
        std::filesystem::remove(PristineOf(dirs));
    }
    for (int d = 1; d <= Dirs; ++d)
        std::filesystem::remove_all("DL" + std::to_string(d));
}

// Answers every key wait with the next of `keys` (then Enter).
void AnswerWith(std::vector<std::string> keys, std::vector<Clock::time_point>* waits = nullptr) {
    auto queue = std::make_shared<std::deque<std::string>>(keys.begin(), keys.end());
    headless::SetHandOver([queue, waits] {
        if (waits) waits->push_back(Clock::now());
        std::string key = "\r";
        if (!queue->empty()) {
            key = queue->front();
            queue->pop_front();
        }
        headless::PushKey(key);
    });
}

// The import of IMPORT (10,000 files) into a loaded 1,000-line listing: every entry accepted
// as offered and placed (dated after the listing, so appended).
void MeasureImport() {
    std::filesystem::create_directory("IMPORT");
    for (int k = 1; k <= ImportFiles; ++k)
        MakeFile("IMPORT/" + FileName(1, k), k % 97, Day(1993, 3, 14));
    std::ofstream listing("IMPORT.FMS", std::ios::binary);
    for (int k = 1; k <= 1000; ++k)
        listing << BuildEntryLine(
                       {"OLD" + std::to_string(k) + ".ZIP", "1", "01-01-91", "old", "ABC"}, D)
                       .substr(0, RecordWidth(D));
    listing.close();
    CurFile = "IMPORT.FMS";
    LoadListing();
    ManagerConfig.DefaultDir = "IMPORT";
    ManagerConfig.InsertMode = 1;
    std::vector<std::string> keys = {"Y"};
    for (int k = 1; k <= ImportFiles; ++k) {
        keys.push_back("\x1b"); // the form: accept the entry as offered
        keys.push_back("Y");    // Continue and Import?
    }
    std::vector<Clock::time_point> waits;
    AnswerWith(keys, &waits);
    auto t0 = Clock::now();
    ImportDirCommand();
    double total = std::chrono::duration<double>(Clock::now() - t0).count();
    // Waits 1 + 2k and 1 + 2(k+1) frame entry k+1: its form, placement and question.
    auto entryMs = [&](int from, int to) {
        return std::chrono::duration<double>(waits[static_cast<size_t>(1 + 2 * to)] -
                                             waits[static_cast<size_t>(1 + 2 * from)])
                   .count() *
               1e3 / (to - from);
    };
    const int n = ImportFiles;
    std::printf("import of a %d-file directory: %.1f ms, %d lines after\n", n, total * 1e3,
                FmsStore.Count());
    double first = entryMs(0, 100), last = entryMs(n - 101, n - 1);
    std::printf("    entry 1-100 %.3f ms each, entry %d-%d %.3f ms each, ratio %.2f (target 1)\n",
                first, n - 100, n, last, last / first);
    UnloadListing();
    std::filesystem::remove("IMPORT.FMS");
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 5 && std::string(argv[1]) == "--job" && std::string(argv[2]) == "datesize_menu")
        return DateSizeMenuJob(std::atoi(argv[3]), std::string(argv[4]) == "expanded");
    if (argc >= 3 && std::string(argv[1]) == "--job")
        return std::string(argv[2]) == "datesize"
                   ? DateSizeJob(argc >= 4 && std::string(argv[3]) == "apply",
                                 argc >= 5 ? std::atoi(argv[4]) : 0)
                   : 2;
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    char tmpl[] = "/tmp/tarn-date-size-bench-XXXXXX";
    const char* keep = std::getenv("BENCH_KEEP");
    if (keep) std::filesystem::create_directories(keep);
    const std::string root = keep ? std::string(keep) : std::string(::mkdtemp(tmpl));
    ::setenv("TARN_DRIVE_C", root.c_str(), 1);
    ::setenv("TARN_EMS_PAGES", "32768", 1); // room for the 1,000,000-line listing
    std::filesystem::current_path(root);
    const char* only = std::getenv("BENCH_ONLY");
    auto wanted = [only](const char* part) { return !only || std::string(only) == part; };
    if (wanted("datesize")) MeasureCheck();
    if (wanted("import")) {
        OpenConsole(ConsoleKind::Headless);
        Attr = ColourAttributes;
        ManagerConfig.DescLength = D;
        MeasureImport();
    }
    std::filesystem::current_path("/");
    if (!keep) std::filesystem::remove_all(root);
    return 0;
}
