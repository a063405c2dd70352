// The text viewer's search over a 1 GiB log beside grep, both as whole
// processes, side by side: `text_search_bench --count FILE PATTERN` (a
// fresh process of this program) counts the lines that hold the pattern
// with the viewer's own search, one match after another, as n would find
// them; `grep -c PATTERN FILE` (or `grep -ic` for a pattern without
// capitals, which the viewer matches without regard to case) does the same.
// Both must count alike; the figure is grep's time over the viewer's (1.0:
// as fast as grep; the viewer is to reach at least 0.5).
//
// The file is made in /tmp once (its lines are log lines, the pattern on
// one line in 20,000), read once into the page cache, and removed at the
// end (BENCH_KEEP keeps it). BENCH_RUNS sets the runs per figure (default
// 5; the median counts).
#include "bench_spawn.h"
#include "viewers/text_search.h"
#include "viewers/text_source.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char* const File = "/tmp/tarn-search-bench-1g.log";
constexpr long long FileBytes = 1LL << 30;
constexpr int Every = 20000;

void MakeLog() {
    std::ofstream out(File, std::ios::binary);
    std::string chunk;
    long long written = 0;
    for (long long n = 1; written < FileBytes; ++n) {
        std::string line = "2027-01-03 03:10:" + std::to_string(n % 60) + " node 1 caller " +
                           std::to_string(n % 977) + " downloaded FILE" + std::to_string(n % 5000) +
                           ".ZIP at 28800 bps";
        if (n % Every == 0) line += " CRC Error";
        chunk += line + "\r\n";
        if (chunk.size() > (1u << 20)) {
            out << chunk;
            written += static_cast<long long>(chunk.size());
            chunk.clear();
        }
    }
    out << chunk;
}

// The child: the lines holding the pattern, counted through the viewer's search.
int CountInChild(const char* path, const char* pattern) {
    TextSource s;
    if (!OpenTextSource(s, std::string("C:") + path)) return 3;
    const TextPattern p = MakePattern(pattern);
    long long lines = 0;
    for (long long from = 0;;) {
        const SearchResult r = SearchForward(s, from, p, nullptr);
        if (r.end != SearchEnd::Found) break;
        ++lines;
        const long long lf = SourceFindForward(s, r.offset);
        if (lf < 0) break;
        from = lf + 1;
    }
    CloseTextSource(s);
    std::printf("%lld\n", lines);
    return 0;
}

// The count a command prints on its first line.
long long CountOf(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    long long n = -1;
    if (std::fscanf(pipe, "%lld", &n) != 1) n = -1;
    pclose(pipe);
    return n;
}

Measure Median(const std::vector<std::string>& argv) {
    std::vector<Measure> runs;
    for (int i = 0; i < BenchRuns(); ++i)
        runs.push_back(Spawn(argv));
    return MedianOf(runs);
}

void Compare(const std::string& self, const char* pattern, bool ignoreCase) {
    const std::string grep = ignoreCase ? "-ic" : "-c";
    const long long want = CountOf("grep " + grep + " '" + pattern + "' " + File);
    const long long got = CountOf(self + " --count " + File + " '" + pattern + "'");
    // Both through the shell, their one line into a file (GNU grep stops at
    // the first match when its output is /dev/null).
    const Measure ours = Median({"/bin/sh", "-c",
                                 self + " --count " + File + " '" + pattern + "' > /tmp/tarn-search-bench.out"});
    const Measure theirs = Median({"/bin/sh", "-c", "grep " + grep + " '" + pattern + "' " +
                                                        File + " > /tmp/tarn-search-bench.out"});
    std::printf("search %-12s %s  viewer %8.1f ms  grep %s %8.1f ms  ratio %.2f  %s\n", pattern,
                got == want ? "counts agree" : "COUNTS DIFFER", ours.ms, grep.c_str(), theirs.ms,
                ours.ms > 0 ? theirs.ms / ours.ms : 0.0,
                ours.ms > 0 && theirs.ms / ours.ms >= 0.5 ? "ok" : "BELOW HALF");
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--count") return CountInChild(argv[2], argv[3]);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 1;
    self[n] = '\0';
    MakeLog();
    CountOf(std::string("cat ") + File + " | wc -c"); // into the page cache
    Compare(self, "CRC Error", false);
    Compare(self, "crc error", true);
    Compare(self, "nowhere", false);
    std::remove("/tmp/tarn-search-bench.out");
    if (!std::getenv("BENCH_KEEP")) std::remove(File);
    return 0;
}
