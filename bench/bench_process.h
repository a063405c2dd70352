// Whole jobs for the benchmarks: each measurement runs in a fresh process
// (the benchmark itself started again with a job to do, or a yardstick
// command through the shell), timed from its start to its exit, with the
// peak resident memory of it and everything it started.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

struct JobResult {
    double ms = 0;
    double peakMib = 0;
    int status = -1; // exit status, -1 when it did not exit normally
};

inline JobResult RunJob(const std::vector<std::string>& argv) {
    JobResult r;
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    if (pid < 0) return r;
    int status = 0;
    struct rusage use {};
    ::wait4(pid, &status, 0, &use);
    r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    r.peakMib = static_cast<double>(use.ru_maxrss) / 1024.0; // KiB on Linux
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline JobResult RunShellJob(const std::string& command) {
    return RunJob({"/bin/sh", "-c", command});
}

// The benchmark program itself, started again as `self --job NAME ARGS...`.
inline std::string SelfPath() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

// The faster of `runs` fresh runs of each, taken in turn.
inline void MeasurePair(const std::function<JobResult()>& tool,
                        const std::function<JobResult()>& yard, int runs, JobResult& bestTool,
                        JobResult& bestYard) {
    bestTool.ms = bestYard.ms = 1e18;
    for (int i = 0; i < runs; ++i) {
        const JobResult t = tool();
        const JobResult y = yard();
        if (t.ms < bestTool.ms) bestTool = t;
        if (y.ms < bestYard.ms) bestYard = y;
    }
}

inline void PrintBench(const char* task, long long size, const JobResult& tool, const char* yard,
                       const JobResult& y) {
    std::printf("BENCH task=%s size=%lld tarn_ms=%.1f yard=%s yard_ms=%.1f ratio=%.2f "
                "peak_mib=%.1f\n",
                task, size, tool.ms, yard, y.ms, y.ms > 0 ? tool.ms / y.ms : 0.0, tool.peakMib);
    std::printf("# %s: exit status %d; the yardstick's peak %.1f MiB\n", task, tool.status,
                y.peakMib);
}

// The medians of `runs` fresh runs of each, taken in turn, and the largest
// peak of each: a shared machine's times are noisy, and the median is the
// figure a sysop meets.
inline void MeasureMedians(const std::function<JobResult()>& tool,
                           const std::function<JobResult()>& yard, int runs, JobResult& medianTool,
                           JobResult& medianYard) {
    std::vector<JobResult> tools, yards;
    for (int i = 0; i < runs; ++i) {
        tools.push_back(tool());
        yards.push_back(yard());
    }
    auto median = [](std::vector<JobResult>& all) {
        std::sort(all.begin(), all.end(),
                  [](const JobResult& a, const JobResult& b) { return a.ms < b.ms; });
        JobResult m = all[all.size() / 2];
        for (const JobResult& r : all) {
            m.peakMib = std::max(m.peakMib, r.peakMib);
            if (r.status != 0) m.status = r.status;
        }
        return m;
    };
    medianTool = median(tools);
    medianYard = median(yards);
}

// A BENCH line with the goal the ratio must not pass: scripts/bench.sh shows
// it beside the ratio and marks the row when the ratio is above it.
inline void PrintBenchGoal(const char* task, long long size, const JobResult& tool,
                           const char* yard, const JobResult& y, double goal) {
    std::printf("BENCH task=%s size=%lld tarn_ms=%.2f yard=%s yard_ms=%.2f ratio=%.2f "
                "peak_mib=%.1f goal=%.2f\n",
                task, size, tool.ms, yard, y.ms, y.ms > 0 ? tool.ms / y.ms : 0.0, tool.peakMib,
                goal);
    std::printf("# %s: exit status %d; the yardstick's peak %.1f MiB\n", task, tool.status,
                y.peakMib);
}
