// The viewers on large files, each beside its yardstick in the same run:
// both passes of the ZIP walk over a 65,000-member archive beside
// `zipinfo -1` of the same file, and paging a 1 GiB text file (End from
// Home, Home from the end, PgDn and PgUp at the start and at the end)
// beside `wc -l` of it, with the resident memory before and after; a key in
// a 1 GiB file that is one single line beside the same key in a 1 GiB file
// of many lines.
//
// Archives as the sysop meets them: a 10,000-member archive of each format
// made by its own tool (lha, 7z, gcab, tar with gzip, bzip2 and xz) and the
// 65,000-member ZIP, each viewed by a fresh process of this program
// (`viewers_bench --view DIR NAME OUT`: View > Zip File on the headless
// screen, the name typed and Enter, the listing on the screen with the
// last member shown, the screen written to OUT, Esc to leave) beside a
// fresh `bsdtar -tvf` of it writing its rows to a file. Each figure is the
// median of five such processes taken in turn (BENCH_RUNS sets another
// number), with the process's own peak memory; the run checks that the
// screen shows the archive's last member. These rows run first, while this
// process is small: a spawned child counts its parent's memory as its own
// until it starts anew. BENCH_PART (archives, zip, text or line) runs one
// part alone.
//
// The files are made in /tmp and removed at the end. The in-process
// figures are the best of three runs with the file in the page cache.
#include "bench_spawn.h"
#include "bench_timing.h"
#include "platform/key_decoder.h"
#include "platform/key_codes.h"
#include "platform/term_headless.h"
#include "platform/terminal.h"
#include "viewers/zip_viewer.h"
#include "viewers/archive_listing.h"
#include "viewers/text_drawing.h"
#include "viewers/text_movement.h"
#include "viewers/text_source.h"
#include "viewers/zip_directory.h"

#include <fcntl.h>
#include <spawn.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// The viewer on dir/name beside bsdtar (below, with the other archives).
void CompareViews(const char* task, const std::string& dir, const std::string& name,
                  int members);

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

void ZipWalk() {
    const std::string path = "/tmp/tarn-bench-65000.zip";
    MakeArchive(path, 65000);
    // What making it took is given back first: a child spawned from this
    // process counts this one's memory as its own until it starts anew.
    malloc_trim(0);
    CompareViews("list_zip", "/tmp", "tarn-bench-65000.zip", 65000);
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

// ---- Archives as the viewer shows them ----

// The screen's text, one line a row.
std::string ScreenText() {
    std::string text;
    const TermCell* grid = headless::PresentedGrid();
    for (int r = 0; r < headless::PresentedRows(); ++r) {
        for (int c = 0; c < headless::PresentedCols(); ++c)
            text += static_cast<char>(grid[r * headless::PresentedCols() + c].ch);
        text += '\n';
    }
    return text;
}

// The child's job, what the sysop does: View > Zip File, the archive's
// name typed and Enter; when the listing waits for a key, the screen is
// written to `outPath` and Esc leaves. 0 when the listing was left so.
int ViewInChild(const std::string& dir, const std::string& name, const std::string& outPath) {
    if (::chdir(dir.c_str()) != 0) return 2;
    OpenConsole(ConsoleKind::Headless);
    for (char c : name)
        headless::PushKey(KeyText(1, c));
    headless::PushKey(KeyTextOf(Key::Enter));
    bool shown = false;
    headless::SetHandOver([&] {
        if (shown) return; // a second wait: the viewer did not leave
        shown = true;
        if (std::FILE* out = std::fopen(outPath.c_str(), "w")) {
            const std::string text = ScreenText();
            std::fwrite(text.data(), 1, text.size(), out);
            std::fclose(out);
        }
        headless::PushKey(KeyTextOf(Key::Esc));
    });
    ViewZipFile();
    return shown ? 0 : 1;
}

// A fresh process with its standard output sent to `outPath`.
Measure SpawnTo(std::vector<std::string> args, const std::string& outPath) {
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    Measure m;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return m;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return m;
    m.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    m.peakMib = static_cast<double>(usage.ru_maxrss) / 1024.0;
    m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return m;
}

std::string LastLineOf(const std::string& path) {
    std::ifstream in(path);
    std::string last;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) last = line;
    return last;
}

// The viewer on dir/name beside `bsdtar -tvf` of it, each a fresh process,
// the median of BenchRuns() taken in turn.
void CompareViews(const char* task, const std::string& dir, const std::string& name,
                  int members) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string archive = dir + "/" + name;
    const std::string screen = "/tmp/tarn-bench-view-screen.txt";
    const std::string rows = "/tmp/tarn-bench-view-bsdtar.txt";
    std::vector<Measure> tarnRuns, yardRuns;
    for (int i = 0; i < BenchRuns(); ++i) {
        tarnRuns.push_back(SpawnTo({self, "--view", dir, name, screen}, "/dev/null"));
        yardRuns.push_back(SpawnTo({"bsdtar", "-tvf", archive}, rows));
    }
    const Measure tarn = MedianOf(tarnRuns), yard = MedianOf(yardRuns);
    // bsdtar's last row ends in the member's path; the screen shows its first 12 bytes.
    const std::string lastRow = LastLineOf(rows);
    const std::string lastPath = lastRow.substr(lastRow.rfind(' ') + 1).substr(0, 12);
    std::ifstream in(screen);
    const std::string shown((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const bool lastShown = !lastPath.empty() && shown.find(lastPath) != std::string::npos;
    std::printf("BENCH task=%s size=%d tarn_ms=%.1f yard=bsdtar_tvf yard_ms=%.1f ratio=%.2f "
                "peak_mib=%.1f%s\n",
                task, members, tarn.ms, yard.ms, yard.ms > 0 ? tarn.ms / yard.ms : 0.0,
                tarn.peakMib, tarn.ok && yard.ok && lastShown ? "" : " failed=1");
    std::printf("    %s: last member %s %s on the screen, bsdtar rows %lld, bsdtar peak %.1f MiB, "
                "archive %.1f MB\n",
                task, lastPath.c_str(), lastShown ? "shown" : "NOT shown", LinesOf(rows),
                yard.peakMib, std::filesystem::file_size(archive) / 1e6);
    std::filesystem::remove(screen);
    std::filesystem::remove(rows);
}

void ArchiveListings() {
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
        CompareViews(f.task, dir, f.file, Members);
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
    if (argc == 5 && std::string(argv[1]) == "--view") return ViewInChild(argv[2], argv[3], argv[4]);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const char* part = std::getenv("BENCH_PART");
    auto runs = [part](const char* name) { return !part || std::strcmp(part, name) == 0; };
    // The archives first, while this process is small (see ZipWalk).
    if (runs("archives")) ArchiveListings();
    if (runs("zip")) ZipWalk();
    if (runs("text")) TextPaging();
    if (runs("line")) LongLine();
    return 0;
}
