// Load and write of large listings in ordinary and expanded memory, beside
// `cat LISTING > /dev/null` (reading) and `dd ... conv=fsync` (writing) on
// the same file, with the ratios and the memory the loaded lines take.
//
// Run from a scratch directory on the disk to measure (files of up to
// 82 MB are made there and removed). Each figure is the best of three runs
// with the file in the page cache.
#include "console/app_state.h"
#include "fms/ems_store.h"
#include "fms/fms_line.h"
#include "fms/listing_store.h"
#include "platform/ems_manager.h"
#include "platform/terminal.h"

#include <benchmark/benchmark.h>

#include "bench_listing.h"
#include "bench_timing.h"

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

double Seconds(const std::function<void()>& work) {
    return BestSeconds(work, Runs);
}

void MakeListing(const std::string& name, int lines) { MakeBenchListing(name, lines, D); }

long long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * 4096;
}

// A million-line edit: an insert far from the last edit moves the gap.
void EditTimes(int32_t lines) {
    double far = Seconds([&] {
                     FmsStore.InsertLine(1, BuildEntryLine({"NEW.ZIP", "1", "", "x", ""}, D));
                     FmsStore.InsertLine(lines, BuildEntryLine({"NEW.ZIP", "1", "", "x", ""}, D));
                 }) /
                 2;
    double near =
        Seconds([&] {
            for (int i = 0; i < 200; ++i)
                FmsStore.InsertLine(lines / 2, BuildEntryLine({"N.ZIP", "1", "", "x", ""}, D));
            FmsStore.DeleteLines(lines / 2, 199);
        }) /
        400;
    std::printf("    edit: insert far from the last edit %.2f ms, next to it %.4f ms\n", far * 1e3,
                near * 1e3);
    size_t sum = 0;
    double forward = Seconds([&] {
        for (int32_t k = 1; k <= FmsStore.Count(); ++k)
            sum += static_cast<unsigned char>(FmsStore.LineAt(k)[5]);
    });
    double backward = Seconds([&] {
        for (int32_t k = FmsStore.Count(); k >= 1; --k)
            sum += static_cast<unsigned char>(FmsStore.LineAt(k)[5]);
    });
    benchmark::DoNotOptimize(sum);
    std::printf("    scan: every line through LineAt forwards %.1f ms, backwards %.1f ms\n",
                forward * 1e3, backward * 1e3);
}

void Measure(int lines, bool expanded) {
    std::string name = "BENCH.FMS";
    MakeListing(name, lines);
    long long fileBytes = static_cast<long long>(std::filesystem::file_size(name));
    Shell("cat " + name + " > /dev/null");
    double cat = Seconds([&] { Shell("cat " + name + " > /dev/null"); });
    double dd =
        Seconds([&] { Shell("dd if=" + name + " of=COPY.FMS bs=1M conv=fsync status=none"); });
    std::filesystem::remove("COPY.FMS");

    for (int& f : StateFlags)
        f = 0;
    ManagerConfig.UseEms = expanded;
    CurFile = name;
    if (expanded) {
        EmsResetManager();
        SetFlag(EmsStoreInUse, EmsSetup() > 0);
    }
    long long before = ResidentBytes();
    auto t0 = std::chrono::steady_clock::now();
    LoadListing();
    std::chrono::duration<double> firstLoad = std::chrono::steady_clock::now() - t0;
    long long grown = ResidentBytes() - before;
    if (!Flag(FmsLoaded) || FmsStore.Count() != lines) {
        std::printf("load failed (%d lines)\n", FmsStore.Count());
        return;
    }
    double load = Seconds([] { LoadListing(); });
    double write = Seconds([] { WriteListing(); });
    long long held =
        expanded ? static_cast<long long>(EmsHandle() ? 1 : 0) : FmsStore.MemoryBytes();
    std::printf("%8d lines, %s memory, file %.1f MB\n", lines, expanded ? "expanded" : "ordinary",
                fileBytes / 1e6);
    std::printf("    load  %7.1f ms   cat %7.1f ms   ratio %.2f (target 3); first load %.1f ms, "
                "ratio %.2f\n",
                load * 1e3, cat * 1e3, load / cat, firstLoad.count() * 1e3,
                firstLoad.count() / cat);
    std::printf("    write %7.1f ms   dd  %7.1f ms   ratio %.2f (target 1.5)\n", write * 1e3,
                dd * 1e3, write / dd);
    if (expanded) {
        int32_t unallocated = 0, total = 0;
        EmsGetPageCounts(unallocated, total);
        std::printf(
            "    memory: %d pages of 16 KiB = %.2f x the file; ordinary memory grew %.2f x\n",
            total - unallocated, (total - unallocated) * 16384.0 / fileBytes,
            double(grown) / fileBytes);
    } else {
        std::printf("    memory: lines hold %.2f x the file; resident memory grew %.2f x\n",
                    double(held) / fileBytes, double(grown) / fileBytes);
    }
    EditTimes(lines);
    UnloadListing();
    EmsRelease();
    SetFlag(EmsStoreInUse, false);
    std::filesystem::remove(name);
    std::filesystem::remove("BENCH.$$$");
}

} // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    OpenConsole(ConsoleKind::Headless);
    setenv("TARN_EMS_PAGES", "32768", 1); // 512 MiB of pages for the million lines
    ManagerConfig.DescLength = D;
    // BENCH_LINES and BENCH_MODE (ordinary or expanded) pick one case.
    const char* onlyLines = std::getenv("BENCH_LINES");
    const char* onlyMode = std::getenv("BENCH_MODE");
    for (int lines : {100000, 1000000})
        for (bool expanded : {false, true}) {
            if (onlyLines && std::atoi(onlyLines) != lines) continue;
            if (onlyMode && std::string(onlyMode) != (expanded ? "expanded" : "ordinary")) continue;
            Measure(lines, expanded);
        }
    return 0;
}
