// A benchmark's job as the sysop meets it: a fresh process, timed from its
// start to its end, with the peak resident memory the host counted for it.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

struct Measure {
    double ms = 0;
    double peakMib = 0;
    bool ok = false;
};

// Runs argv as a fresh process; its wall time and peak resident memory.
inline Measure Spawn(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    Measure m;
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return m;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return m;
    m.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    m.peakMib = static_cast<double>(usage.ru_maxrss) / 1024.0;
    m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return m;
}

// Runs per figure: BENCH_RUNS, or 5.
inline int BenchRuns() {
    const char* text = std::getenv("BENCH_RUNS");
    return std::max(1, text ? std::atoi(text) : 5);
}

// The median time of the measures, the largest peak, ok when all were.
inline Measure MedianOf(std::vector<Measure> runs) {
    if (runs.empty()) return {};
    std::sort(runs.begin(), runs.end(), [](const Measure& a, const Measure& b) { return a.ms < b.ms; });
    Measure m = runs[runs.size() / 2];
    for (const Measure& r : runs) {
        m.peakMib = std::max(m.peakMib, r.peakMib);
        m.ok = m.ok && r.ok;
    }
    return m;
}
