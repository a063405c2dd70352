// Sort FMS Dir and the format check on a million-line listing, beside
// their yardsticks on the same file in the same run:
//   sort DATED: LC_ALL=C sort -k3.7,3.8 -k3.1,3.5 (GNU sort by the date
//               field), with its default threads and with --parallel=1
//   sort ALPHA: LC_ALL=C sort -r, the same two ways
//   format:     cp of the listing file
//
// Each measurement is a whole job in a fresh process (this program run
// again with --job): the sort loads the listing (ordinary or expanded
// memory), sorts it and writes SORTED.FMS, as GNU sort reads its file and
// writes its output; the format check reads the listing file, or loads it
// first, and writes NewForm.Fms. The listing is read from the page cache.
// One line per measurement:
//   BENCH task=<task> size=<lines> tarn_ms=<x> yard=<name> yard_ms=<y>
//         ratio=<x/y> peak_mib=<tarn-mgr's peak resident memory>
//
// Each time is the median of BENCH_RUNS runs (5 unless set) and each peak
// the largest, the machine being shared and its times noisy; each format
// run and each cp makes its file new after a sync.
//
// Run from a scratch directory on the disk (files of about 82 MB are made
// there and removed); BENCH_LINES sets another line count, BENCH_ONLY=sort
// or BENCH_ONLY=format runs one tool, BENCH_KEEP keeps the listing;
// BENCH_PHASES=1 with --job sort prints the time of each step.
#include "console/app_state.h"
#include "fms/ems_store.h"
#include "fms/fms_line.h"
#include "fms/listing_store.h"
#include "platform/terminal.h"
#include "tools/format_check.h"
#include "tools/sort_listing.h"
#include "bench_spawn.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int D = 44;
const char* const Listing = "BENCH.FMS";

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

// ---- The jobs, each in a fresh process ----

void SetUpJob(bool expanded) {
    OpenConsole(ConsoleKind::Headless);
    ManagerConfig.DescLength = D;
    ManagerConfig.UseEms = expanded;
    CurFile = Listing;
    if (expanded) SetFlag(EmsStoreInUse, EmsSetup() > 0);
}

double MsSince(std::chrono::steady_clock::time_point& from) {
    const auto now = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - from).count();
    from = now;
    return ms;
}

// The sort job with the time of the load and of each step on stderr.
int SortPhases(ToolRequest& request) {
    auto at = std::chrono::steady_clock::now();
    LoadListingCore();
    std::fprintf(stderr, "load: %.0f ms\n", MsSince(at));
    std::string step;
    request.progress = [&](int, std::string_view now) {
        if (now == step) return;
        if (!step.empty()) std::fprintf(stderr, "%s: %.0f ms\n", step.c_str(), MsSince(at));
        step = now;
    };
    ToolOutcome out;
    const bool ok = BatchSort(request, out);
    std::fprintf(stderr, "%s: %.0f ms\n", step.c_str(), MsSince(at));
    return ok ? 0 : 1;
}

// sort <ordinary|expanded> <date|name>: load, sort, write SORTED.FMS.
int SortJob(bool expanded, const std::string& by) {
    SetUpJob(expanded);
    ToolRequest request;
    request.sortBy = by;
    ToolOutcome out;
    if (std::getenv("BENCH_PHASES")) return SortPhases(request);
    return BatchSort(request, out) ? 0 : 1;
}

// format <file|ordinary|expanded>: the full check into NewForm.Fms, of the
// file, or of the listing loaded first.
int FormatJob(const std::string& source) {
    SetUpJob(source == "expanded");
    if (source != "file") {
        StoreReport load = LoadListingCore();
        if (load.error != 0 || !Flag(FmsLoaded)) return 1;
    }
    ToolRequest request;
    ToolOutcome out;
    return BatchFormat(request, out) ? 0 : 1;
}

// ---- Measuring ----

Measure Shell(const std::string& command) {
    return Spawn({"/bin/sh", "-c", command});
}

// The median time and the largest peak of `runs` runs.
template <class Run> Measure Median(int runs, Run run) {
    std::vector<Measure> all;
    for (int k = 0; k < runs; ++k)
        all.push_back(run());
    std::sort(all.begin(), all.end(),
              [](const Measure& a, const Measure& b) { return a.ms < b.ms; });
    Measure m = all[all.size() / 2];
    for (const Measure& one : all) {
        m.peakMib = std::max(m.peakMib, one.peakMib);
        m.ok = m.ok && one.ok;
    }
    return m;
}

void Report(const std::string& task, int lines, const Measure& tarn, const std::string& yard,
            const Measure& y) {
    if (!tarn.ok || !y.ok) std::fprintf(stderr, "%s: a run failed\n", task.c_str());
    std::printf("BENCH task=%s size=%d tarn_ms=%.1f yard=%s yard_ms=%.1f ratio=%.2f "
                "peak_mib=%.1f\n",
                task.c_str(), lines, tarn.ms, yard.c_str(), y.ms, y.ms > 0 ? tarn.ms / y.ms : 0,
                tarn.peakMib);
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::string(argv[1]) == "--job" && std::string(argv[2]) == "sort")
        return SortJob(std::string(argv[3]) == "expanded", argc >= 5 ? argv[4] : "");
    if (argc >= 4 && std::string(argv[1]) == "--job" && std::string(argv[2]) == "format")
        return FormatJob(argv[3]);

    std::setvbuf(stdout, nullptr, _IONBF, 0);
    setenv("TARN_EMS_PAGES", "32768", 1);
    const char* linesText = std::getenv("BENCH_LINES");
    const int lines = linesText ? std::atoi(linesText) : 1000000;
    const char* runsText = std::getenv("BENCH_RUNS");
    const int runs = std::max(1, runsText ? std::atoi(runsText) : 5);
    MakeListing(lines);
    // On the disk before anything is timed, with whatever the benchmarks
    // before left to write, so that neither side meets that writeback.
    ::sync();
    const double mib = static_cast<double>(std::filesystem::file_size(Listing)) / (1 << 20);
    std::printf("%d lines, %.1f MiB\n", lines, mib);
    Shell(std::string("cat ") + Listing + " > /dev/null");

    const std::string self = argv[0];
    const char* only = std::getenv("BENCH_ONLY");
    const bool sorts = !only || std::string(only) == "sort";
    const bool formats = !only || std::string(only) == "format";
    if (sorts) {
        for (const char* by : {"date", "name"}) {
            const std::string keys = std::string(by) == "date" ? "-k3.7,3.8 -k3.1,3.5" : "-r";
            const std::string gnu = "LC_ALL=C sort " + keys + " ";
            Measure threads = Median(runs, [&] { return Shell(gnu + Listing + " > GNUSORT.OUT"); });
            Measure single = Median(
                runs, [&] { return Shell(gnu + "--parallel=1 " + Listing + " > GNUSORT.OUT"); });
            for (const char* form : {"ordinary", "expanded"}) {
                Measure m = Median(runs, [&] { return Spawn({self, "--job", "sort", form, by}); });
                const std::string task = std::string("sort-") + by + "-" + form;
                Report(task, lines, m, "gnu-sort", threads);
                Report(task, lines, m, "gnu-sort-p1", single);
                std::printf("   %s peak %.2fx the file\n", task.c_str(), m.peakMib / mib);
            }
        }
    }
    if (formats) {
        // Each run makes its file new on a settled disk, so that none pays
        // for freeing or writing back the file of the run before it.
        auto fresh = [&](auto run) {
            return Median(runs, [&] {
                std::filesystem::remove("COPY.FMS");
                std::filesystem::remove("NewForm.Fms");
                Shell("sync -f .");
                return run();
            });
        };
        Measure cp = fresh([&] { return Shell(std::string("cp ") + Listing + " COPY.FMS"); });
        for (const char* source : {"file", "ordinary", "expanded"}) {
            Measure m = fresh([&] { return Spawn({self, "--job", "format", source}); });
            Report(std::string("format-") + source, lines, m, "cp", cp);
        }
    }
    for (const char* f : {Listing, "GNUSORT.OUT", "COPY.FMS", "SORTED.FMS", "NewForm.Fms"})
        if (!std::getenv("BENCH_KEEP") || f != Listing) std::filesystem::remove(f);
    return 0;
}
