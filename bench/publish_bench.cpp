// The published web site of a listing with 100 category codes at 100,000
// and 1,000,000 lines and a callers log of 100,000 records, beside the
// yardstick the site must keep pace with: `tarn-mgr download`, the
// downloadable listing (one file per code) of the same listing, in the
// same run. Every tenth line is an extended line above its entry.
//
// Each measurement is a whole job in a fresh process (this program run
// again with --job): the command's core as `tarn-mgr publish site` and
// `tarn-mgr download` run it, reading the listing from the page cache and
// writing to the disk; each replaces what the run before it left (the
// site, the DOWNLOAD files), as a nightly run does. The two take turns;
// each figure is the median of
// BENCH_RUNS runs (5 unless set). One line per size:
//   BENCH task=publish size=<lines> tarn_ms=<publish> yard=tarn-mgr-download
//         yard_ms=<download> ratio=<publish/download> peak_mib=<publish's peak>
// and on standard error the listing's size, for the memory goal (peak at
// most 1.5 times the listing).
//
// Run from a scratch directory on the disk (the board and its results
// are made there and removed).
#include "console/app_state.h"
#include "fms/fms_line.h"
#include "tools/download_listing.h"
#include "web/web_publish.h"
#include "bench_spawn.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int D = 44;
constexpr int CodeCount = 100;
constexpr int CallerRecords = 100000;
const int Sizes[] = {100000, 1000000};

std::string Code(int k) {
    char code[4];
    std::snprintf(code, sizeof code, "C%02d", k);
    return code;
}

std::string ListingName(int lines) {
    return "BENCHWEB" + std::to_string(lines) + ".FMS";
}

void MakeListing(const std::string& name, int lines) {
    std::ofstream out(name, std::ios::binary);
    std::string block;
    for (int k = 1; k <= lines; ++k) {
        std::string line;
        if (k % 10 == 0) {
            line = BuildExtendedLine("More about the next file " + std::to_string(k), D);
        } else {
            char file[16], date[16];
            std::snprintf(file, sizeof file, "F%07d.ZIP", k);
            std::snprintf(date, sizeof date, "%02d-%02d-94", 1 + k % 12, 1 + k % 28);
            line = BuildEntryLine({file, std::to_string(k * 17 % 9999999), date,
                                   "Description of file number " + std::to_string(k) + " <&>",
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

void MakeBoard() {
    std::ofstream cat("DIR.CAT", std::ios::binary);
    for (int k = 0; k < CodeCount; ++k)
        cat << "NAME" << k << "," << Code(k) << ",Category " << Code(k) << "\r\n";
    std::ofstream log("CALLERS", std::ios::binary);
    for (int k = 0; k < CallerRecords; ++k) {
        char record[80];
        if (k % 3 == 0)
            std::snprintf(record, sizeof record, "CALLER %04d on at %02d-%02d-93  %02d:%02d:00 14400 BAUD",
                          k % 500, 1 + k % 12, 1 + k % 28, k % 24, k % 60);
        else if (k % 3 == 1)
            std::snprintf(record, sizeof record, "F%07d.ZIP Downloaded Zmodem", k);
        else
            std::snprintf(record, sizeof record, "F%07d.ZIP >> uploaded 1234 bytes", k);
        std::string r = record;
        r.resize(64, ' ');
        log << r;
    }
}

// The job itself, in the child: the command's core on the board here.
int RunJob(const std::string& what, const std::string& listing) {
    ManagerConfig.DescLength = D;
    ManagerConfig.CategoryFile = "DIR.CAT";
    ManagerConfig.CallersFile = "CALLERS";
    CurFile = listing;
    ToolRequest request;
    ToolOutcome out;
    if (what == "publish") {
        request.siteDir = "site";
        return BatchPublish(request, out) && out.findings.empty() ? 0 : 1;
    }
    return BatchDownload(request, out) ? 0 : 1;
}

void RemoveDownloads() {
    for (int k = 0; k < CodeCount; ++k) std::filesystem::remove("DOWNLOAD." + Code(k));
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--job") == 0) return RunJob(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "--make") == 0) { // a board to profile the job on
        MakeBoard();
        MakeListing(ListingName(std::atoi(argv[2])), std::atoi(argv[2]));
        return 0;
    }
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    MakeBoard();
    bool ok = true;
    for (int lines : Sizes) {
        const std::string listing = ListingName(lines);
        MakeListing(listing, lines);
        std::system(("cat " + listing + " CALLERS > /dev/null").c_str());
        // What a nightly run replaces: last night's site and files.
        Spawn({self, "--job", "publish", listing});
        Spawn({self, "--job", "download", listing});
        std::vector<Measure> tarnRuns, yardRuns;
        for (int run = 0; run < BenchRuns(); ++run) {
            std::system("sync -f .");
            tarnRuns.push_back(Spawn({self, "--job", "publish", listing}));
            std::system("sync -f .");
            yardRuns.push_back(Spawn({self, "--job", "download", listing}));
        }
        const Measure tarn = MedianOf(tarnRuns), yard = MedianOf(yardRuns);
        ok = ok && tarn.ok && yard.ok;
        std::printf("BENCH task=publish size=%d tarn_ms=%.1f yard=tarn-mgr-download yard_ms=%.1f "
                    "ratio=%.2f peak_mib=%.1f%s\n",
                    lines, tarn.ms, yard.ms, yard.ms > 0 ? tarn.ms / yard.ms : 0.0, tarn.peakMib,
                    tarn.ok && yard.ok ? "" : " failed=1");
        std::fprintf(stderr, "listing of %d lines: %.1f MiB\n", lines,
                     static_cast<double>(std::filesystem::file_size(listing)) / (1 << 20));
        RemoveDownloads();
        std::filesystem::remove_all("site");
        std::filesystem::remove(listing);
    }
    std::filesystem::remove("DIR.CAT");
    std::filesystem::remove("CALLERS");
    return ok ? 0 : 1;
}
