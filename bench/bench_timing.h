// Timing helpers shared by the benchmarks: the best of three runs of a
// piece of work, and a shell command run as the yardstick beside it.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace bench {

constexpr int Runs = 3;

// Seconds taken by the fastest of three runs of `work`.
inline double Seconds(const std::function<void()>& work) {
    double best = 1e9;
    for (int i = 0; i < Runs; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        work();
        std::chrono::duration<double> dt = std::chrono::steady_clock::now() - t0;
        best = std::min(best, dt.count());
    }
    return best;
}

inline void Shell(const std::string& command) {
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
}

} // namespace bench
