// The downloadable listing of a 1,000,000-line listing with 100 category
// codes, one file per code, beside `cp` of the same listing, with the
// ratio. Every tenth line is an extended line above its entry.
//
// Run from a scratch directory on the disk to measure (an 82 MB listing
// and its results are made there and removed). Each figure is the best of
// three runs with the listing in the page cache.
#include "console/app_state.h"
#include "fms/fms_line.h"
#include "platform/terminal.h"
#include "tools/download_listing.h"

#include "bench_timing.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int D = 44;
constexpr int Lines = 1000000;
constexpr int CodeCount = 100;
constexpr int Runs = 3;

double Seconds(const std::function<void()>& work) {
    return BestSeconds(work, Runs);
}

std::string Code(int k) {
    char code[4];
    std::snprintf(code, sizeof code, "C%02d", k);
    return code;
}

void MakeListing(const std::string& name) {
    std::ofstream out(name, std::ios::binary);
    std::string block;
    for (int k = 1; k <= Lines; ++k) {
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

} // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    OpenConsole(ConsoleKind::Headless);
    ManagerConfig.DescLength = D;
    const std::string listing = "BENCHDL.FMS";
    MakeListing(listing);
    std::vector<DownloadCode> codes;
    for (int k = 0; k < CodeCount; ++k)
        codes.push_back({Code(k), "Category " + Code(k)});
    DownloadOptions options;
    options.perCode = true;

    Shell("cat " + listing + " > /dev/null");
    int error = 0;
    const double perCode = Seconds([&] { error |= WriteDownloadFiles(listing, codes, options); });
    options.perCode = false;
    const double single = Seconds([&] { error |= WriteDownloadFiles(listing, codes, options); });
    const double cp = Seconds([&] { Shell("cp " + listing + " BENCHCP.FMS"); });
    // The tool flushes every file it writes to the disk before putting it
    // in place; cp does not. The same copy flushed, for comparison.
    const double cpSync = Seconds(
        [&] { Shell("dd if=" + listing + " of=BENCHCP.FMS bs=1M conv=fsync status=none"); });
    long long bytes = 0;
    for (int k = 0; k < CodeCount; ++k)
        bytes += std::filesystem::file_size("DOWNLOAD." + Code(k));
    std::printf(
        "downloadable listing, %d lines, %d codes (error %d, %lld bytes in the code files)\n",
        Lines, CodeCount, error, bytes);
    std::printf("    one file per code %7.1f ms   cp %7.1f ms   ratio %.2f (target 5)\n",
                perCode * 1e3, cp * 1e3, perCode / cp);
    std::printf("    one file per code %7.1f ms   cp+fsync %7.1f ms   ratio %.2f\n", perCode * 1e3,
                cpSync * 1e3, perCode / cpSync);
    std::printf("    DOWNLOAD.FMS      %7.1f ms   cp %7.1f ms   ratio %.2f\n", single * 1e3,
                cp * 1e3, single / cp);
    std::filesystem::remove("DOWNLOAD.FMS");

    std::filesystem::remove(listing);
    std::filesystem::remove("BENCHCP.FMS");
    for (int k = 0; k < CodeCount; ++k)
        std::filesystem::remove("DOWNLOAD." + Code(k));
    return error == 0 ? 0 : 1;
}
