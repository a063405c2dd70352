// Free memory: MemAvailable of the host, lowered by the cgroup's limit and
// the address-space rlimit where those are tighter.

#include "platform/memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// "MemAvailable:  123456 kB" from /proc/meminfo, in bytes; -1 when absent.
long long HostAvailable() {
    std::ifstream in("/proc/meminfo");
    std::string key;
    long long kb = 0;
    std::string unit;
    while (in >> key >> kb) {
        std::getline(in, unit);
        if (key == "MemAvailable:") return kb * 1024;
    }
    return -1;
}

// A number read from a one-line cgroup file; -1 for "max" or no file.
long long ReadCgroupValue(const std::string& path) {
    std::ifstream in(path);
    std::string text;
    if (!(in >> text) || text == "max") return -1;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    return (end && *end == '\0' && v >= 0) ? v : -1;
}

// What the cgroup (v2, else v1) still allows; -1 when it sets no limit.
long long CgroupRoom() {
    const char* pairs[][2] = {
        {"/sys/fs/cgroup/memory.max", "/sys/fs/cgroup/memory.current"},
        {"/sys/fs/cgroup/memory/memory.limit_in_bytes", "/sys/fs/cgroup/memory/memory.usage_in_bytes"},
    };
    for (const auto& p : pairs) {
        long long limit = ReadCgroupValue(p[0]);
        long long used = ReadCgroupValue(p[1]);
        // v1 reports "no limit" as a huge number.
        if (limit < 0 || used < 0 || limit >= (1LL << 62)) continue;
        return limit > used ? limit - used : 0;
    }
    return -1;
}

// Address space still free under RLIMIT_AS; -1 without a limit.
long long RlimitRoom() {
    rlimit rl{};
    if (getrlimit(RLIMIT_AS, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY) return -1;
    std::ifstream in("/proc/self/statm");
    long long pages = 0;
    if (!(in >> pages)) return -1;
    long long used = pages * sysconf(_SC_PAGESIZE);
    long long limit = static_cast<long long>(rl.rlim_cur);
    return limit > used ? limit - used : 0;
}

// TARN_FREE_MEMORY as a number of bytes; -1 when unset or not a number.
long long Override() {
    const char* v = std::getenv("TARN_FREE_MEMORY");
    if (!v || !*v) return -1;
    char* end = nullptr;
    long long n = std::strtoll(v, &end, 10);
    return (end && *end == '\0' && n >= 0) ? n : -1;
}

} // namespace

long long FreeMemoryBytes() {
    if (long long o = Override(); o >= 0) return o;
    long long best = HostAvailable();
    for (long long bound : {CgroupRoom(), RlimitRoom()})
        if (bound >= 0 && (best < 0 || bound < best)) best = bound;
    return best < 0 ? 0 : best;
}
