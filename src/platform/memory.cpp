// Free memory: MemAvailable of the host, lowered by the cgroup's limit and
// the address-space rlimit where those are tighter.

#include "platform/memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <cstdint>
#include <sys/mman.h>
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

// The process's cgroup path for a hierarchy line of /proc/self/cgroup:
// "0::" for the unified (v2) one, ":memory:" for the v1 memory controller.
std::string CgroupPath(const std::string& marker) {
    std::ifstream in("/proc/self/cgroup");
    std::string line;
    while (std::getline(in, line)) {
        std::size_t at = line.find(marker);
        if (at != std::string::npos && (marker[0] != '0' || at == 0))
            return line.substr(at + marker.size());
    }
    return {};
}

// The least room left by the limits of dir and of each parent up to the
// mount point; -1 when none of them sets a limit.
long long RoomUpFrom(const std::string& mount, std::string rel, const char* limitFile,
                     const char* usageFile) {
    long long room = -1;
    while (true) {
        const std::string dir = mount + rel;
        long long limit = ReadCgroupValue(dir + "/" + limitFile);
        long long used = ReadCgroupValue(dir + "/" + usageFile);
        // v1 reports "no limit" as a huge number.
        if (limit >= 0 && used >= 0 && limit < (1LL << 62)) {
            long long left = limit > used ? limit - used : 0;
            if (room < 0 || left < room) room = left;
        }
        if (rel.empty() || rel == "/") return room;
        std::size_t slash = rel.rfind('/');
        rel = slash == std::string::npos ? std::string() : rel.substr(0, slash);
    }
}

// What the cgroup (v2, else v1) still allows; -1 when it sets no limit. In
// a cgroup namespace the mount shows the own group at its root.
long long CgroupRoom() {
    struct Hierarchy {
        const char* marker;
        const char* mount;
        const char* limit;
        const char* usage;
    } hierarchies[] = {
        {"0::", "/sys/fs/cgroup", "memory.max", "memory.current"},
        {":memory:", "/sys/fs/cgroup/memory", "memory.limit_in_bytes", "memory.usage_in_bytes"},
    };
    long long room = -1;
    for (const Hierarchy& h : hierarchies) {
        std::string rel = CgroupPath(h.marker);
        for (const std::string& r : {rel, std::string()}) {
            long long left = RoomUpFrom(h.mount, r, h.limit, h.usage);
            if (left >= 0 && (room < 0 || left < room)) room = left;
        }
    }
    return room;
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

std::string FreeMemoryText(long long bytes) {
    constexpr size_t Width = 7;
    if (bytes < 0) bytes = 0;
    std::string text = std::to_string(bytes);
    if (text.size() > Width) text = std::to_string(bytes / 1024) + "K";
    if (text.size() > Width) text = std::to_string(bytes / (1024 * 1024)) + "M";
    if (text.size() > Width) text = std::to_string(bytes / (1024LL * 1024 * 1024)) + "G";
    return text;
}

LargeBuffer MapLargeBuffer(std::size_t bytes) {
    LargeBuffer buffer;
    if (bytes == 0 || bytes > SIZE_MAX - 2 * LargePageBytes) return buffer;
    const std::size_t mapped = (bytes + LargePageBytes - 1) / LargePageBytes * LargePageBytes;
    // A large page's room to spare, cut away on both sides of the first
    // boundary, so that every page of the buffer can be a large one.
    void* p = ::mmap(nullptr, mapped + LargePageBytes, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return buffer;
    char* const start = static_cast<char*>(p);
    const std::size_t head =
        (LargePageBytes - reinterpret_cast<std::uintptr_t>(start) % LargePageBytes) % LargePageBytes;
    if (head) ::munmap(start, head);
    if (LargePageBytes - head) ::munmap(start + head + mapped, LargePageBytes - head);
    // Only advice: where the host gives no large pages the buffer works
    // with small ones.
    ::madvise(start + head, mapped, MADV_HUGEPAGE);
    buffer.data = start + head;
    buffer.bytes = mapped;
    return buffer;
}

void UnmapLargeBuffer(LargeBuffer& buffer) {
    if (buffer.data) ::munmap(buffer.data, buffer.bytes);
    buffer = LargeBuffer{};
}
