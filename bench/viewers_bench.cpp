// The viewers on large files, each beside its yardstick in the same run:
// both passes of the ZIP walk over a 65,000-member archive beside
// `zipinfo -1` of the same file, and paging a 1 GiB text file (End from
// Home, Home from the end, PgDn and PgUp at the start and at the end)
// beside `wc -l` of it, with the resident memory before and after.
//
// The files are made in /tmp and removed at the end. Each figure is the
// best of three runs with the file in the page cache.
#include "bench_timing.h"
#include "viewers/text_drawing.h"
#include "viewers/text_movement.h"
#include "viewers/text_source.h"
#include "viewers/zip_directory.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int Runs = 3;

long long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * 4096;
}

// ---- ZIP ----

uint32_t Crc32(const std::string& data) {
    uint32_t crc = 0xFFFFFFFF;
    for (unsigned char c : data) {
        crc ^= c;
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
    }
    return ~crc;
}

std::string Le(uint64_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return s;
}

// A stored archive of `members` small text members, as zip writes one.
void MakeArchive(const std::string& path, int members) {
    std::string local, central;
    for (int i = 0; i < members; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%05d.TXT", i);
        const std::string data = "member " + std::to_string(i) + "\r\n";
        const uint32_t crc = Crc32(data);
        const std::string fields = Le(0, 2) + Le(0, 2) + Le(0x6000, 2) + Le(0x1A21, 2) +
                                   Le(crc, 4) + Le(data.size(), 4) + Le(data.size(), 4) + Le(10, 2);
        central += "PK\x01\x02" + Le(20, 2) + Le(10, 2) + fields + Le(0, 2) + Le(0, 2) + Le(0, 2) +
                   Le(0, 2) + Le(0, 4) + Le(local.size(), 4) + name;
        local += "PK\x03\x04" + Le(10, 2) + fields + Le(0, 2) + name + data;
    }
    const uint16_t count = static_cast<uint16_t>(std::min(members, 0xFFFF));
    std::ofstream(path, std::ios::binary)
        << local << central
        << "PK\x05\x06" + Le(0, 4) + Le(count, 2) + Le(count, 2) + Le(central.size(), 4) +
               Le(local.size(), 4) + Le(0, 2);
}

void ZipWalk() {
    const std::string path = "/tmp/tarn-bench-65000.zip";
    MakeArchive(path, 65000);
    const std::string dosPath = "C:" + path;
    Shell("zipinfo -1 " + path + " > /dev/null");
    const double zipinfo = BestSeconds([&] { Shell("zipinfo -1 " + path + " > /dev/null"); }, Runs);
    long long count = 0;
    std::vector<ZipEntry> entries;
    int result = -1;
    const double walk = BestSeconds(
        [&] {
            result = CountZipMembers(dosPath, count);
            if (result == ZipWalkOk) result = ReadZipMembers(dosPath, entries);
        },
        Runs);
    std::printf("ZIP walk, both passes, %lld members (result %d), %.1f MB archive\n", count, result,
                std::filesystem::file_size(path) / 1e6);
    std::printf("    walk %7.1f ms   zipinfo -1 %7.1f ms   ratio %.2f (target 1)\n", walk * 1e3,
                zipinfo * 1e3, walk / zipinfo);
    std::filesystem::remove(path);
}

// ---- Text ----

void MakeText(const std::string& path, long long bytes) {
    std::ofstream out(path, std::ios::binary);
    std::string block;
    long long written = 0, line = 0;
    while (written < bytes) {
        block.clear();
        while (block.size() < (1 << 20)) {
            std::string l = "log line " + std::to_string(++line) + " caller logged on at 2400 baud";
            l.resize(78, '.');
            block += l + "\r\n";
        }
        out << block;
        written += static_cast<long long>(block.size());
    }
}

struct Viewer {
    TextSource source;
    TextView view;
    int height = 20;
    void Press(void (*move)(TextSource&, TextView&, int)) {
        move(source, view, height);
        view.atEnd = DrawTextRows(source, view.top, view.shift, height, 69).endShown;
    }
};

double Micro(Viewer& v, void (*move)(TextSource&, TextView&, int), long long& reads) {
    const long long before = v.source.reads;
    auto t0 = std::chrono::steady_clock::now();
    v.Press(move);
    std::chrono::duration<double> dt = std::chrono::steady_clock::now() - t0;
    reads = v.source.reads - before;
    return dt.count() * 1e6;
}

void TextPaging() {
    const std::string path = "/tmp/tarn-bench-1g.txt";
    MakeText(path, 1LL << 30);
    const std::string dosPath = "C:" + path;
    Shell("wc -l " + path + " > /dev/null");
    const double wc = BestSeconds([&] { Shell("wc -l " + path + " > /dev/null"); }, Runs);

    const long long residentBefore = ResidentBytes();
    Viewer v;
    if (!OpenTextSource(v.source, dosPath)) {
        std::printf("cannot open %s\n", path.c_str());
        return;
    }
    v.Press(ViewHome);
    double end = 1e9, home = 1e9;
    for (int i = 0; i < Runs; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        v.Press(ViewEnd);
        auto t1 = std::chrono::steady_clock::now();
        v.Press(ViewHome);
        auto t2 = std::chrono::steady_clock::now();
        end = std::min(end, std::chrono::duration<double>(t1 - t0).count());
        home = std::min(home, std::chrono::duration<double>(t2 - t1).count());
    }
    long long r1 = 0, r2 = 0, r3 = 0, r4 = 0;
    const double pgDnStart = Micro(v, ViewPgDn, r1);
    const double pgUpStart = Micro(v, ViewPgUp, r2);
    v.Press(ViewEnd);
    const long long lastTop = v.view.topLine;
    const double pgUpEnd = Micro(v, ViewPgUp, r3);
    const double pgDnEnd = Micro(v, ViewPgDn, r4);
    const long long residentAfter = ResidentBytes();
    CloseTextSource(v.source);

    std::printf("Text viewer, 1 GiB file, %lld lines\n", lastTop + 17);
    std::printf("    End from Home %7.1f ms   wc -l %7.1f ms   ratio %.2f (targets 2 s and 3)\n",
                end * 1e3, wc * 1e3, end / wc);
    std::printf("    Home from the end %.1f us\n", home * 1e6);
    std::printf(
        "    PgDn at the start %.1f us (%lld reads), PgUp at the start %.1f us (%lld reads)\n",
        pgDnStart, r1, pgUpStart, r2);
    std::printf("    PgUp at the end %.1f us (%lld reads), PgDn at the end %.1f us (%lld reads)\n",
                pgUpEnd, r3, pgDnEnd, r4);
    std::printf(
        "    resident memory %.1f MiB before opening, %.1f MiB after paging (grew %.1f KiB)\n",
        residentBefore / 1048576.0, residentAfter / 1048576.0,
        (residentAfter - residentBefore) / 1024.0);
    std::filesystem::remove(path);
}

} // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    ZipWalk();
    TextPaging();
    return 0;
}
