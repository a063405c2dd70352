// The viewers on large files, each beside its yardstick in the same run:
// both passes of the ZIP walk over a 65,000-member archive beside
// `zipinfo -1` of the same file, and paging a 1 GiB text file (End from
// Home, Home from the end, PgDn and PgUp at the start and at the end)
// beside `wc -l` of it, with the resident memory before and after; a key in
// a 1 GiB file that is one single line beside the same key in a 1 GiB file
// of many lines.
//
// Archives beyond ZIP: a 10,000-member archive of each format made by its
// own tool (lha, 7z, gcab, tar with gzip, bzip2 and xz), listed by a fresh
// process of this program (`viewers_bench --list ARCHIVE OUT`: the kind by
// signature, the listing, every row written to OUT as the viewer shows it)
// beside a fresh `bsdtar -tvf` of it writing its rows, once each, with the
// child's peak memory.
//
// The files are made in /tmp and removed at the end. The in-process
// figures are the best of three runs with the file in the page cache.
#include "bench_timing.h"
#include "viewers/archive_listing.h"
#include "viewers/text_drawing.h"
#include "viewers/text_movement.h"
#include "viewers/text_source.h"
#include "viewers/zip_directory.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

// ---- Fresh processes ----

struct ChildRun {
    double ms = 0;
    double peakMib = 0;
    int status = -1;
};

// Runs argv in a fresh process, its output to /dev/null unless it writes a file itself.
ChildRun RunChild(std::vector<std::string> args, const std::string& stdoutPath) {
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    ChildRun run;
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        std::FILE* f = std::freopen(stdoutPath.c_str(), "w", stdout);
        if (!f) _exit(127);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.peakMib = usage.ru_maxrss / 1024.0;
    }
    run.ms = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() * 1e3;
    return run;
}

long long LinesOf(const std::string& path) {
    std::ifstream in(path);
    long long n = 0;
    for (std::string line; std::getline(in, line);)
        ++n;
    return n;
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

void ZipWalk(const char* self) {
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
    const std::string ours = "/tmp/tarn-bench-zip-rows.txt";
    const ChildRun tarn = RunChild({self, "--list", path, ours}, "/dev/null");
    const ChildRun yard = RunChild({"bsdtar", "-tvf", path}, "/tmp/tarn-bench-zip-bsdtar.txt");
    std::printf("BENCH task=list_zip size=65000 tarn_ms=%.1f yard=bsdtar_tvf yard_ms=%.1f "
                "ratio=%.2f peak_mib=%.1f\n",
                tarn.ms, yard.ms, tarn.ms / yard.ms, tarn.peakMib);
    std::printf("    rows %lld (status %d), bsdtar rows %lld, bsdtar peak %.1f MiB\n",
                LinesOf(ours), tarn.status, LinesOf("/tmp/tarn-bench-zip-bsdtar.txt"),
                yard.peakMib);
    std::filesystem::remove(ours);
    std::filesystem::remove("/tmp/tarn-bench-zip-bsdtar.txt");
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

// ---- Archives beyond ZIP ----

// The child's job: what View > Zip File does with the archive, its rows
// written to out. 0 when the archive was listed whole.
int ListInChild(const std::string& archive, const std::string& outPath) {
    std::FILE* out = std::fopen(outPath.c_str(), "w");
    if (!out) return 2;
    const std::string dosPath = "C:" + archive;
    int status = 1;
    const ArchiveKind kind = ArchiveKindOf(dosPath);
    if (kind == ArchiveKind::Zip) {
        long long count = 0;
        std::vector<ZipEntry> entries;
        if (CountZipMembers(dosPath, count) == ZipWalkOk &&
            ReadZipMembers(dosPath, entries) == ZipWalkOk)
            status = 0;
        for (const ZipEntry& e : entries)
            std::fprintf(out, "%.12s %11lld %.8s %.10s %-8s %s\n", e.name,
                         static_cast<long long>(e.size), e.time, e.date, ZipCrcText(e.crc).c_str(),
                         ZipMethodName(e.method).c_str());
    } else if (kind == ArchiveKind::Other) {
        const ArchiveListing l = ListArchive(dosPath);
        for (std::size_t i = 0; i < l.members.Size(); ++i) {
            const ArchiveMember m = l.members.At(i);
            std::fprintf(out, "%.12s %11lld %.8s %.10s          %.8s\n", m.name,
                         static_cast<long long>(m.size), m.time, m.date, m.method);
        }
        status = l.result == ArchiveListOk ? 0 : 1;
    }
    std::fclose(out);
    return status;
}

void ArchiveListings(const char* self) {
    const std::string dir = "/tmp/tarn-bench-archives";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/m");
    constexpr int Members = 10000;
    for (int i = 0; i < Members; ++i) {
        char name[256];
        std::snprintf(name, sizeof name, "%s/m/F%05d.TXT", dir.c_str(), i);
        std::ofstream(name, std::ios::binary) << "member " << i << "\r\n";
    }
    const struct {
        const char* task;
        const char* file;
        const char* make;
    } formats[] = {
        {"list_lzh", "t.lzh", "lha -aq t.lzh m >/dev/null"},
        {"list_7z", "t.7z", "7z a -bd -bso0 t.7z m"},
        {"list_cab", "t.cab", "gcab -cz t.cab m/*"},
        {"list_tar_gz", "t.tar.gz", "tar czf t.tar.gz m"},
        {"list_tar_bz2", "t.tar.bz2", "tar cjf t.tar.bz2 m"},
        {"list_tar_xz", "t.tar.xz", "tar cJf t.tar.xz m"},
    };
    for (const auto& f : formats) {
        const std::string archive = dir + "/" + f.file;
        Shell("cd " + dir + " && " + f.make);
        if (!std::filesystem::exists(archive)) {
            std::printf("%s: cannot be made\n", f.task);
            continue;
        }
        const std::string ours = dir + "/ours.txt", theirs = dir + "/bsdtar.txt";
        const ChildRun tarn = RunChild({self, "--list", archive, ours}, "/dev/null");
        const ChildRun yard = RunChild({"bsdtar", "-tvf", archive}, theirs);
        std::printf("BENCH task=%s size=%d tarn_ms=%.1f yard=bsdtar_tvf yard_ms=%.1f ratio=%.2f "
                    "peak_mib=%.1f\n",
                    f.task, Members, tarn.ms, yard.ms, tarn.ms / yard.ms, tarn.peakMib);
        std::printf(
            "    rows %lld (status %d), bsdtar rows %lld (status %d), bsdtar peak %.1f MiB, "
            "archive %.1f MB\n",
            LinesOf(ours), tarn.status, LinesOf(theirs), yard.status, yard.peakMib,
            std::filesystem::file_size(archive) / 1e6);
    }
    std::filesystem::remove_all(dir);
}

// ---- One long line ----

// Each key on a 1 GiB file that is one single line, beside the same key on
// a 1 GiB file of many lines, after the first draw of each.
void LongLine() {
    const std::string one = "/tmp/tarn-bench-1g-one-line.txt", many = "/tmp/tarn-bench-1g.txt";
    {
        std::ofstream out(one, std::ios::binary);
        const std::string block(1 << 20, 'x');
        for (int i = 0; i < 1024; ++i)
            out << block;
    }
    MakeText(many, 1LL << 30);
    auto keys = [](const std::string& path, long long& reads) {
        Viewer v;
        if (!OpenTextSource(v.source, "C:" + path)) return -1.0;
        v.Press(ViewHome);
        v.Press(ViewEnd);
        v.Press(ViewHome);
        const long long before = v.source.reads;
        const auto t0 = std::chrono::steady_clock::now();
        for (auto move : {ViewRight, ViewLeft, ViewDown, ViewPgDn, ViewUp, ViewPgUp, ViewRight,
                          ViewLeft, ViewDown, ViewUp})
            v.Press(move);
        const double us =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() * 1e6 / 10;
        reads = v.source.reads - before;
        CloseTextSource(v.source);
        return us;
    };
    long long oneReads = 0, manyReads = 0;
    const long long residentBefore = ResidentBytes();
    const double oneUs = keys(one, oneReads);
    const double manyUs = keys(many, manyReads);
    std::printf("BENCH task=key_in_one_line size=1073741824 tarn_ms=%.4f yard=key_in_many_lines "
                "yard_ms=%.4f ratio=%.2f peak_mib=%.1f\n",
                oneUs / 1e3, manyUs / 1e3, oneUs / manyUs, ResidentBytes() / 1048576.0);
    std::printf("    reads for 10 keys: one line %lld, many lines %lld (resident grew %.1f KiB)\n",
                oneReads, manyReads, (ResidentBytes() - residentBefore) / 1024.0);
    std::filesystem::remove(one);
    std::filesystem::remove(many);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--list") return ListInChild(argv[2], argv[3]);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    ZipWalk(argv[0]);
    ArchiveListings(argv[0]);
    TextPaging();
    LongLine();
    return 0;
}
