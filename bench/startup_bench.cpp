// What every run of tarn-mgr pays before it does anything: the start of
// the process, beside the start of the smallest program that does the same
// (nothing), in the same run:
//   startup_version  `tarn-mgr --version`   / `cat /dev/null`
//   startup_help     `tarn-mgr help` (the   / `cat /dev/null`
//                    batch table, then the
//                    list of commands)
// Each figure is the median of BENCH_RUNS fresh processes of each (301
// unless set), taken in turn, started with posix_spawn from this small
// process, standard output to /dev/null. tarn-mgr is the one built beside
// this program, or the one TARN_MGR names.
//
//   BENCH task=<task> size=<runs> tarn_ms=<x> yard=cat_dev_null yard_ms=<y>
//         ratio=<x/y> peak_mib=<m> goal=1.50
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

struct Run {
    double ms = 0;
    double peakMib = 0;
    int status = -1;
};

// One fresh process of argv, standard output to /dev/null.
Run Start(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    Run r;
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) return r;
    int status = 0;
    rusage use{};
    if (wait4(pid, &status, 0, &use) != pid) return r;
    r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    r.peakMib = static_cast<double>(use.ru_maxrss) / 1024.0;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

Run Median(std::vector<Run> runs) {
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.ms < b.ms; });
    Run m = runs[runs.size() / 2];
    for (const Run& r : runs) {
        m.peakMib = std::max(m.peakMib, r.peakMib);
        if (r.status != 0) m.status = r.status;
    }
    return m;
}

void Compare(const char* task, const std::vector<std::string>& tarn, int runs) {
    const std::vector<std::string> cat = {"/bin/cat", "/dev/null"};
    for (int i = 0; i < 20; ++i) { // both in the page cache, the loader warm
        Start(tarn);
        Start(cat);
    }
    std::vector<Run> mine, yard;
    for (int i = 0; i < runs; ++i) {
        mine.push_back(Start(tarn));
        yard.push_back(Start(cat));
    }
    const Run t = Median(mine), y = Median(yard);
    std::printf("BENCH task=%s size=%d tarn_ms=%.3f yard=cat_dev_null yard_ms=%.3f ratio=%.2f "
                "peak_mib=%.1f goal=1.50\n",
                task, runs, t.ms, y.ms, y.ms > 0 ? t.ms / y.ms : 0.0, t.peakMib);
    std::printf("# %s: exit status %d\n", task, t.status);
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const char* named = std::getenv("TARN_MGR");
    const std::string tarn =
        named ? named : (std::filesystem::absolute(argv[0]).parent_path() / "tarn-mgr").string();
    const char* runsText = std::getenv("BENCH_RUNS");
    const int runs = std::max(1, runsText ? std::atoi(runsText) : 301);
    Compare("startup_version", {tarn, "--version"}, runs);
    Compare("startup_help", {tarn, "help"}, runs);
    return 0;
}
