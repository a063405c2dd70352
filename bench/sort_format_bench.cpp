// Sort FMS Dir and the format check on a million-line listing, beside
// their yardsticks on the same file in the same run:
//   sort:   LC_ALL=C sort -k3.7,3.8 -k3.1,3.5 (GNU sort by the date field)
//   format: cp of the listing file
// The sort runs in both orders and both memory forms on the loaded
// listing (the load is not timed); the format check runs on the loaded
// listing and on the file. Each figure is the best of three runs.
//
// Run from a scratch directory (files of about 82 MB are made there and
// removed); BENCH_LINES sets another line count, BENCH_ONLY=sort or
// BENCH_ONLY=format runs one tool.
#include "bench_timing.h"
#include "console/app_state.h"
#include "fms/ems_store.h"
#include "fms/fms_line.h"
#include "fms/listing_store.h"
#include "platform/ems_manager.h"
#include "platform/term_headless.h"
#include "platform/terminal.h"
#include "tools/format_check.h"
#include "tools/sort_listing.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

constexpr int D = 44;
constexpr int Runs = 3;
const char* const Listing = "BENCH.FMS";

// The best of the runs of `work`, each after an untimed `before`.
double Seconds(const std::function<void()>& before, const std::function<void()>& work) {
    double best = 1e9;
    for (int i = 0; i < Runs; ++i) {
        before();
        auto t0 = std::chrono::steady_clock::now();
        work();
        std::chrono::duration<double> dt = std::chrono::steady_clock::now() - t0;
        best = std::min(best, dt.count());
    }
    return best;
}

// A listing of shuffled names and dates, a third of the entries with one
// to three extended lines, a comment line every thousand lines and a
// header first.
void MakeListing(int lines) {
    std::ofstream out(Listing, std::ios::binary);
    uint64_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(seed >> 33);
    };
    std::string block = WithLineEnd("\\ Benchmark listing", D).substr(0, RecordWidth(D));
    for (int n = 1; n < lines;) {
        uint32_t r = next();
        int ext = r % 3 == 0 ? 1 + static_cast<int>(r / 3 % 3) : 0;
        for (int k = 0; k < ext && n < lines - 1; ++k, ++n)
            block += BuildExtendedLine("more about the file " + std::to_string(n), D)
                         .substr(0, RecordWidth(D));
        char name[16], date[16];
        std::snprintf(name, sizeof name, "F%07u.ZIP", next() % 10000000);
        std::snprintf(date, sizeof date, "%02u-%02u-%02u", 1 + next() % 12, 1 + next() % 28,
                      next() % 100);
        std::string line = n % 1000 == 0
                               ? WithLineEnd("* Comment line " + std::to_string(n), D)
                               : BuildEntryLine({name, std::to_string(next() % 9999999), date,
                                                 "Description of file " + std::to_string(n), "ABC"},
                                                D);
        block += line.substr(0, RecordWidth(D));
        ++n;
        if (block.size() > (1 << 20)) {
            out << block;
            block.clear();
        }
    }
    out << block;
}

void Load(bool expanded) {
    for (int& f : StateFlags)
        f = 0;
    ManagerConfig.UseEms = expanded;
    CurFile = Listing;
    if (expanded) {
        EmsResetManager();
        SetFlag(EmsStoreInUse, EmsSetup() > 0);
    }
    LoadListing();
}

void Release() {
    UnloadListing();
    EmsRelease();
    SetFlag(EmsStoreInUse, false);
}

} // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    OpenConsole(ConsoleKind::Headless);
    // Every question is answered with Enter: proceed, full check, notices.
    headless::SetHandOver([] { headless::PushKey("\r"); });
    setenv("TARN_EMS_PAGES", "32768", 1);
    ManagerConfig.DescLength = D;
    const char* linesText = std::getenv("BENCH_LINES");
    const int lines = linesText ? std::atoi(linesText) : 1000000;
    MakeListing(lines);
    std::printf("%d lines, %.1f MB\n", lines, std::filesystem::file_size(Listing) / 1e6);

    Shell(std::string("cat ") + Listing + " > /dev/null");
    auto none = [] {};
    double gnuSort = Seconds(none, [] {
        Shell(std::string("LC_ALL=C sort -k3.7,3.8 -k3.1,3.5 ") + Listing + " > GNUSORT.OUT");
    });
    double cp = Seconds(none, [] { Shell(std::string("cp ") + Listing + " COPY.FMS"); });
    std::printf("GNU sort by date %.1f ms, cp %.1f ms\n", gnuSort * 1e3, cp * 1e3);

    const char* only = std::getenv("BENCH_ONLY");
    const bool sorts = !only || std::string(only) == "sort";
    const bool formats = !only || std::string(only) == "format";
    for (bool expanded : {false, true}) {
        const char* form = expanded ? "expanded" : "ordinary";
        for (int mode : {1, 2}) {
            if (!sorts) break;
            ManagerConfig.InsertMode = mode;
            double t = Seconds([&] { Load(expanded); }, [] { SortListing(); });
            Release();
            std::printf("sort %s %s: %.1f ms, ratio to GNU sort %.2f (target 0.5)\n", form,
                        mode == 1 ? "DATED" : "ALPHA", t * 1e3, t / gnuSort);
        }
        if (!formats) continue;
        double loaded = Seconds([&] { Load(expanded); }, [] { FormatCheck(); });
        Release();
        std::printf("format check, %s memory, loaded: %.1f ms, ratio to cp %.2f (target 5)\n", form,
                    loaded * 1e3, loaded / cp);
    }
    double file = formats ? Seconds([] { CurFile = Listing; }, [] { FormatCheck(); }) : 0;
    if (formats)
        std::printf("format check of the file: %.1f ms, ratio to cp %.2f (target 5)\n", file * 1e3,
                    file / cp);
    for (const char* f : {Listing, "GNUSORT.OUT", "COPY.FMS", "SORTED.FMS", "NewForm.Fms"})
        std::filesystem::remove(f);
    benchmark::DoNotOptimize(lines);
    return 0;
}
