// The downloadable listing with 100 category codes, one file per code, at
// 10,000, 100,000 and 1,000,000 lines, beside a yardstick doing the same
// split: `awk` writing each entry line without its code area to the file
// of its code, then `sync -f` (one syncfs) making the files durable.
// Every tenth line is an extended line above its entry.
//
// Each measurement is a whole job in a fresh process (this program run
// again with --job), reading the listing from the page cache and writing
// its files to the disk; the yardstick runs in the same run, the two
// taking turns, and each figure is the median of BENCH_RUNS runs (5
// unless set). One line per size:
//   BENCH task=download size=<lines> tarn_ms=<x> yard=awk+sync yard_ms=<y>
//         ratio=<x/y> peak_mib=<tarn-mgr's peak resident memory>
//
// Run from a scratch directory on the disk (the listings and their
// results are made there and removed).
#include "console/app_state.h"
#include "fms/fms_line.h"
#include "platform/terminal.h"
#include "tools/download_listing.h"
#include "bench_spawn.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
constexpr int CodeCount = 100;
const int Sizes[] = {10000, 100000, 1000000};

std::string Code(int k) {
    char code[4];
    std::snprintf(code, sizeof code, "C%02d", k);
    return code;
}

std::string ListingName(int lines) {
    return "BENCHDL" + std::to_string(lines) + ".FMS";
}

void MakeListing(const std::string& name, int lines) {
    std::ofstream out(name, std::ios::binary);
    std::string block;
    for (int k = 1; k <= lines; ++k) {
        std::string line;
        if (k % 10 == 0) {
            line = BuildExtendedLine("More about the next file " + std::to_string(k), D);
        } else {
            char file[16];
            std::snprintf(file, sizeof file, "F%07d.ZIP", k);
            line = BuildEntryLine({file, std::to_string(k * 17 % 9999999), "03-14-94",
                                   "Description of file number " + std::to_string(k),
                                   Code(k % CodeCount)},
                                  D);
        }
        block += line.substr(0, RecordWidth(D));
        if (block.size() > (1 << 20)) {
            out << block;
            block.clear();
        }
    }
    out << block;
}

// The job itself, in the child: the tool's whole run, one file per code.
int RunJob(const std::string& listing) {
    OpenConsole(ConsoleKind::Headless);
    ManagerConfig.DescLength = D;
    std::vector<DownloadCode> codes;
    for (int k = 0; k < CodeCount; ++k)
        codes.push_back({Code(k), "Category " + Code(k)});
    DownloadOptions options;
    options.perCode = true;
    const int error = WriteDownloadFiles(listing, codes, options);
    return error == 0 ? 0 : 1;
}

std::string Yardstick(const std::string& listing) {
    return "awk -v d=" + std::to_string(D) +
           " '{ c = substr($0, d + 34, 3); if (c ~ /^ *\\.$/ || c ~ /^ *$/) next;"
           " print substr($0, 1, d + 33) > (\"YARD.\" c) }' " +
           listing + " && sync -f .";
}

void RemoveResults() {
    for (int k = 0; k < CodeCount; ++k) {
        std::filesystem::remove("DOWNLOAD." + Code(k));
        std::filesystem::remove("YARD." + Code(k));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--job") == 0) return RunJob(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--make") == 0) { // a listing to profile the job on
        MakeListing(ListingName(std::atoi(argv[2])), std::atoi(argv[2]));
        return 0;
    }
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    bool ok = true;
    for (int lines : Sizes) {
        const std::string listing = ListingName(lines);
        MakeListing(listing, lines);
        std::system(("cat " + listing + " > /dev/null").c_str());
        // Interleaved, each run making its files new after the disk has
        // settled, so that neither side's flush pays for the other's files.
        std::vector<Measure> tarnRuns, yardRuns;
        for (int run = 0; run < BenchRuns(); ++run) {
            RemoveResults();
            std::system("sync -f .");
            tarnRuns.push_back(Spawn({self, "--job", listing}));
            RemoveResults();
            std::system("sync -f .");
            yardRuns.push_back(Spawn({"/bin/sh", "-c", Yardstick(listing)}));
        }
        const Measure tarn = MedianOf(tarnRuns), yard = MedianOf(yardRuns);
        ok = ok && tarn.ok && yard.ok;
        std::printf("BENCH task=download size=%d tarn_ms=%.1f yard=awk+sync yard_ms=%.1f "
                    "ratio=%.2f peak_mib=%.1f%s\n",
                    lines, tarn.ms, yard.ms, yard.ms > 0 ? tarn.ms / yard.ms : 0.0, tarn.peakMib,
                    tarn.ok && yard.ok ? "" : " failed=1");
        RemoveResults();
        std::filesystem::remove(listing);
    }
    return ok ? 0 : 1;
}
