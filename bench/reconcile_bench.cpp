// Speed of the listing scans of the tools, each beside its yardstick in the
// same run, with the ratio:
//   - every line of a 1,000,000-line listing through ReadLine, beside
//     `cat LISTING > /dev/null`;
//   - Reconcile of a 100,000-line listing against 10 directories of 10,000
//     files each (90 % of the names in both), report written, beside the
//     shell pipeline that makes the same comparison (cut | sort -u,
//     ls | sort -u, two comm; LC_ALL=C);
//   - the tagged-files list of a loaded 1,000,000-line listing (ordinary
//     and expanded memory), beside `cp` of the listing file.
// Each figure is the best of three runs with the files in the page cache.
// The files are made in a scratch directory under /tmp and removed.
#include "console/app_state.h"
#include "console/file_services.h"
#include "console/keys.h"
#include "fms/ems_store.h"
#include "fms/fms_line.h"
#include "fms/listing_store.h"
#include "platform/ems_manager.h"
#include "platform/term_headless.h"
#include "platform/terminal.h"
#include "tools/reconcile.h"
#include "tools/tagged_list.h"

#include "bench_listing.h"
#include "bench_timing.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

constexpr int D = 44;
constexpr int Runs = 3;

double Seconds(const std::function<void()>& work) {
    return BestSeconds(work, Runs);
}

std::string FileName(int k) {
    char name[16];
    std::snprintf(name, sizeof name, "F%07d.ZIP", k);
    return name;
}

void MakeListing(const std::string& name, int lines, int tagEvery) {
    MakeBenchListing(name, lines, D, tagEvery);
}

void ReadLineBench() {
    const int lines = 1000000;
    MakeListing("READ.FMS", lines, 0);
    Shell("cat READ.FMS > /dev/null");
    const double cat = Seconds([] { Shell("cat READ.FMS > /dev/null"); });
    long long got = 0;
    const double read = Seconds([&] {
        got = 0;
        const int h = OpenFile("READ.FMS");
        std::string line;
        while (true) {
            ReadLine(h, FmsTextWidth, line);
            if (LastError() == 62) break;
            ++got;
        }
        CloseFile(h);
    });
    std::printf("ReadLine of %d lines %7.1f ms   cat %7.1f ms   ratio %.2f (target 3)%s\n", lines,
                read * 1e3, cat * 1e3, read / cat, got == lines ? "" : "  WRONG LINE COUNT");
    std::filesystem::remove("READ.FMS");
}

// 10 directories of 10,000 files: names 10,001 .. 110,000, so that 90 % of
// the 100,000 listed names are on disk.
void MakeDirectories() {
    ManagerConfig.DownloadDirs.clear();
    for (int d = 0; d < 10; ++d) {
        const std::string dir = "DL" + std::to_string(d);
        std::filesystem::create_directory(dir);
        for (int i = 0; i < 10000; ++i)
            std::ofstream(dir + "/" + FileName(10001 + d * 10000 + i));
        ManagerConfig.DownloadDirs.push_back("C:\\" + dir);
    }
}

void ReconcileBench(const std::string& root) {
    MakeListing("LIST.FMS", 100000, 0);
    MakeDirectories();
    CurFile = "LIST.FMS";
    // Every question and notice answered with Enter: a report, the plain
    // search, the cross-check.
    headless::SetHandOver([] { headless::PushKey(std::string(1, static_cast<char>(Key::Enter))); });
    Shell("cat LIST.FMS > /dev/null");
    const std::string pipeline =
        "cd " + root +
        " && export LC_ALL=C && cut -c1-12 LIST.FMS | sort -u > a.txt && "
        "(for d in DL*; do ls $d; done) | sort -u > b.txt && comm -23 a.txt b.txt > c.txt && "
        "comm -13 a.txt b.txt > d.txt";
    const double shell = Seconds([&] { Shell(pipeline); });
    // Each run finds the directories changed since the last one, so that
    // it reads them from the disk instead of from the names kept of them.
    double tool = 1e9;
    for (int run = 0; run < Runs; ++run) {
        for (int d = 0; d < 10; ++d) {
            const std::string touch = "DL" + std::to_string(d) + "/touch";
            std::ofstream(touch).put('x');
            std::filesystem::remove(touch);
        }
        ::usleep(50000); // past the stamps' grain
        tool = std::min(tool, BestSeconds([] { Reconcile(); }, 1));
    }
    const auto report = std::filesystem::file_size("FILECOMP.DAT");
    std::printf(
        "Reconcile 100,000 lines x 10 x 10,000 files %7.1f ms   pipeline %7.1f ms   ratio %.2f "
        "(target 1); report %llu bytes\n",
        tool * 1e3, shell * 1e3, tool / shell, static_cast<unsigned long long>(report));
    for (const char* f : {"a.txt", "b.txt", "c.txt", "d.txt", "FILECOMP.DAT", "LIST.FMS"})
        std::filesystem::remove(f);
    for (int d = 0; d < 10; ++d)
        std::filesystem::remove_all("DL" + std::to_string(d));
}

void TaggedBench(bool expanded) {
    const int lines = 1000000;
    MakeListing("TAGS.FMS", lines, 10);
    for (int& f : StateFlags)
        f = 0;
    ManagerConfig.UseEms = expanded;
    if (expanded) {
        EmsResetManager();
        SetFlag(EmsStoreInUse, EmsSetup() > 0);
    }
    CurFile = "TAGS.FMS";
    LoadListing();
    if (FmsStore.Count() != lines) {
        std::printf("load failed\n");
        return;
    }
    Shell("cp TAGS.FMS COPY.FMS");
    const double cp = Seconds([] { Shell("cp TAGS.FMS COPY.FMS"); });
    const double tool = Seconds([] { ListTaggedFiles(); });
    std::printf(
        "Tagged list of %d lines, %s memory %7.1f ms   cp %7.1f ms   ratio %.2f (target 5)\n",
        lines, expanded ? "expanded" : "ordinary", tool * 1e3, cp * 1e3, tool / cp);
    UnloadListing();
    EmsRelease();
    SetFlag(EmsStoreInUse, false);
    for (const char* f : {"TAGS.FMS", "COPY.FMS", "Tagged.Lst"})
        std::filesystem::remove(f);
}

} // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    char tmpl[] = "/tmp/tarn-reconcile-bench-XXXXXX";
    const std::string root = ::mkdtemp(tmpl);
    ::setenv("TARN_DRIVE_C", root.c_str(), 1);
    ::setenv("TARN_EMS_PAGES", "32768", 1);
    std::filesystem::current_path(root);
    OpenConsole(ConsoleKind::Headless);
    headless::SetHandOver([] { headless::PushKey(std::string(1, static_cast<char>(Key::Enter))); });
    ManagerConfig.DescLength = D;
    // BENCH_ONLY=readline, reconcile or tagged runs one of them.
    const char* only = std::getenv("BENCH_ONLY");
    auto wanted = [only](const char* part) { return !only || std::string(only) == part; };
    if (wanted("readline")) ReadLineBench();
    if (wanted("reconcile")) ReconcileBench(root);
    if (wanted("tagged")) {
        TaggedBench(false);
        TaggedBench(true);
    }
    std::filesystem::current_path("/");
    std::filesystem::remove_all(root);
    return 0;
}
