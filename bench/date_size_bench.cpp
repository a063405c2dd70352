// The date and size check of a 100,000-line listing against 10 download
// directories of 10,000 files each, beside a shell pipeline doing the same
// reconcile comparison (names cut from the listing and sorted, the
// directories listed and sorted, two comm runs), with the ratio; then the
// import of a 10,000-file directory, with the cost of an entry at its
// start and at its end.
//
// Run from a scratch directory on the disk to measure (110,000 files are
// made there and removed).
#include "console/app_state.h"
#include "console/file_services.h"
#include "editor/import_dir.h"
#include "fms/fms_line.h"
#include "fms/listing_store.h"
#include "platform/term_headless.h"
#include "platform/terminal.h"
#include "tools/date_size_check.h"

#include "bench_timing.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/time.h>
#include <vector>

namespace {

constexpr int D = 44;
constexpr int Dirs = 10, FilesPerDir = 10000;
constexpr int Runs = 3;
using Clock = std::chrono::steady_clock;

double Seconds(const std::function<void()>& work) {
    return BestSeconds(work, Runs);
}

std::string FileName(int dir, int k) {
    char name[16];
    std::snprintf(name, sizeof name, "F%d%06d.ZIP", dir, k);
    return name;
}

void Stamp(const std::string& path, std::time_t t) {
    timeval tv[2] = {{t, 0}, {t, 0}};
    ::utimes(path.c_str(), tv);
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

// The disk files, and a listing naming each of them with its size and date.
void MakeBoard() {
    std::ofstream listing("BENCH.FMS", std::ios::binary);
    const std::time_t when = Day(1993, 3, 14);
    for (int d = 1; d <= Dirs; ++d) {
        std::string dir = "DL" + std::to_string(d);
        std::filesystem::create_directory(dir);
        for (int k = 1; k <= FilesPerDir; ++k) {
            std::string name = FileName(d, k), path = dir + "/" + name;
            std::ofstream(path, std::ios::binary) << std::string(static_cast<size_t>(k % 97), 'x');
            Stamp(path, when);
            listing << BuildEntryLine({name, std::to_string(k % 97), "03-14-93",
                                       "Description of file " + name, "ABC"},
                                      D)
                           .substr(0, RecordWidth(D));
        }
    }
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

void MeasureCheck() {
    std::string dirs;
    ManagerConfig.DownloadDirs.clear();
    for (int d = 1; d <= Dirs; ++d) {
        ManagerConfig.DownloadDirs.push_back("DL" + std::to_string(d));
        dirs += " DL" + std::to_string(d);
    }
    CurFile = "BENCH.FMS";
    const std::string pipeline =
        "export LC_ALL=C; cut -c1-13 BENCH.FMS | tr -d ' ' | sort -u > names.txt; "
        "(for d in" +
        dirs +
        "; do ls $d; done) | sort -u > disk.txt; "
        "comm -12 names.txt disk.txt > both.txt; comm -13 names.txt disk.txt > unlisted.txt";
    Shell(pipeline);
    double shell = Seconds([&] { Shell(pipeline); });
    double check = Seconds([] {
        AnswerWith({"A"});
        DateSizeCheck();
    });
    double scans = Seconds([] {
        for (const std::string& d : ManagerConfig.DownloadDirs) {
            uint32_t total = 0;
            benchmark::DoNotOptimize(ReadDirectory(d + "\\*.*", total));
        }
    });
    std::printf("    one directory read of each directory: %.1f ms\n", scans * 1e3);
    std::printf("date/size check: %d lines, %d directories of %d files\n", Dirs * FilesPerDir, Dirs,
                FilesPerDir);
    std::printf("    check %7.1f ms   pipeline %7.1f ms   ratio %.2f (target 2)\n", check * 1e3,
                shell * 1e3, check / shell);
    for (const char* f : {"names.txt", "disk.txt", "both.txt", "unlisted.txt"})
        std::filesystem::remove(f);
}

// The import of DL1 into a loaded 1,000-line listing: every entry accepted
// as offered and placed (dated after the listing, so appended).
void MeasureImport() {
    std::ofstream listing("IMPORT.FMS", std::ios::binary);
    for (int k = 1; k <= 1000; ++k)
        listing << BuildEntryLine(
                       {"OLD" + std::to_string(k) + ".ZIP", "1", "01-01-91", "old", "ABC"}, D)
                       .substr(0, RecordWidth(D));
    listing.close();
    CurFile = "IMPORT.FMS";
    LoadListing();
    ManagerConfig.DefaultDir = "DL1";
    ManagerConfig.InsertMode = 1;
    std::vector<std::string> keys = {"Y"};
    for (int k = 1; k <= FilesPerDir; ++k) {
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
    const int n = FilesPerDir;
    std::printf("import of a %d-file directory: %.1f ms, %d lines after\n", n, total * 1e3,
                FmsStore.Count());
    double first = entryMs(0, 100), last = entryMs(n - 101, n - 1);
    std::printf("    entry 1-100 %.3f ms each, entry %d-%d %.3f ms each, ratio %.2f (target 1)\n",
                first, n - 100, n, last, last / first);
    UnloadListing();
    std::filesystem::remove("IMPORT.FMS");
}

} // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    OpenConsole(ConsoleKind::Headless);
    Attr = ColourAttributes;
    ManagerConfig.DescLength = D;
    MakeBoard();
    MeasureCheck();
    MeasureImport();
    for (int d = 1; d <= Dirs; ++d)
        std::filesystem::remove_all("DL" + std::to_string(d));
    std::filesystem::remove("BENCH.FMS");
    benchmark::DoNotOptimize(FmsStore.Count());
    return 0;
}
