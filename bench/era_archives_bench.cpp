// The header walks of ARJ, ARC and ZOO over 65,000-member archives, each
// beside its yardstick in the same run: `arj v`, `nomarch -lv` and
// `lsar -l` of the same file. The archives are made here (stored one-byte
// members, headers as the tools write them) in /tmp and removed at the
// end; the walk's figure is the best of three with the file in the page
// cache, the yardstick's too.
#include "bench_timing.h"
#include "viewers/arc_directory.h"
#include "viewers/arj_directory.h"
#include "viewers/byte_source.h"
#include "viewers/zoo_directory.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int Runs = 3;
// Both name patterns keep a fixed length at this count; ARJ names would grow past 99,999 members,
// where %05d overflows its width.
constexpr int Members = 65000;

// The low bytes of v, least significant first, so Le(34, 4) gives 22 00 00 00 on any host. At most
// 4 bytes: a longer shift of a 32-bit value is undefined.
std::string Le(uint32_t v, int bytes) {
    std::string s;
    for (int k = 0; k < bytes; ++k)
        s += static_cast<char>(v >> (8 * k));
    return s;
}

// Short names are 12 characters, F0001234.TXT, leaving one byte of a 13-byte field for the NUL.
// Long ones, dir234/file01234.txt for 1234, carry a path.
std::string MemberName(int i, bool short83) {
    char name[40];
    if (short83)
        std::snprintf(name, sizeof name, "F%07d.TXT", i);
    else
        std::snprintf(name, sizeof name, "dir%03d/file%05d.txt", i % 500, i);
    return name;
}

std::string ArjBlock(unsigned type, const std::string& name, uint32_t size, uint32_t crc) {
    // The leading 30 counts the fixed fields, itself included, up to the name; a field added or
    // dropped must change it. Name and empty comment follow, each NUL-terminated.
    std::string basic = std::string(1, 30) + '\x0B' + '\x01' + '\x00' + '\x00' + '\x00' +
                        static_cast<char>(type) + '\x00' + Le(0x5A210000, 4) + Le(size, 4) +
                        Le(size, 4) + Le(crc, 4) + Le(0, 2) + Le(0644, 2) + Le(0, 2) + name + '\0' +
                        '\0';
    // Covers the basic header alone, not the two id bytes or the length before it.
    const uint32_t headerCrc =
        Crc32(reinterpret_cast<const unsigned char*>(basic.data()), basic.size());
    return "\x60\xEA" + Le(static_cast<uint32_t>(basic.size()), 2) + basic + Le(headerCrc, 4) +
           Le(0, 2);
}

void MakeArj(const std::string& path) {
    std::string out = ArjBlock(2, "big.arj", 0, 0);
    const uint32_t crc = Crc32(reinterpret_cast<const unsigned char*>("x"), 1);
    for (int i = 0; i < Members; ++i)
        out += ArjBlock(0, MemberName(i, false), 1, crc) + "x";
    // A header of length zero ends the archive. The explicit 4 keeps the NULs, which a plain
    // literal conversion would cut off.
    out += std::string("\x60\xEA\0\0", 4);
    std::ofstream(path, std::ios::binary) << out;
}

void MakeArc(const std::string& path) {
    std::string out;
    for (int i = 0; i < Members; ++i) {
        std::string name = MemberName(i, true);
        // Pads the 12-character name with NUL to the fixed field width, so each header is 29
        // bytes.
        name.resize(13, '\0');
        out += "\x1A\x02" + name + Le(1, 4) + Le(0x1A21, 2) + Le(0, 2) + Le(0xC0C1, 2) + Le(1, 4) +
               "x";
    }
    out += std::string("\x1A\0", 2);
    std::ofstream(path, std::ios::binary) << out;
}

void MakeZoo(const std::string& path) {
    std::string out = "ZOO 2.10 Archive.\x1A";
    out.resize(20, '\0');
    // Completes the 34-byte archive header: 20 of text, then tag, offset of the first entry, its
    // negation as a check, and version.
    out += Le(0xFDC4A7DC, 4) + Le(34, 4) + Le(static_cast<uint32_t>(-34), 4) + "\x02\x01";
    // One pass more than there are members: the last writes an entry with no name and a next
    // offset of 0, which ends the chain.
    for (int i = 0; i <= Members; ++i) {
        const bool last = i == Members;
        std::string name = last ? "" : MemberName(i, true);
        name.resize(13, '\0');
        // An entry is 51 bytes, so its data starts right behind it and the next entry one byte
        // later: the first, at 34, has data at 85 and next at 86. Changing a field's width means
        // changing the 51.
        const uint32_t data = static_cast<uint32_t>(out.size() + 51);
        out += Le(0xFDC4A7DC, 4) + std::string("\x01\x00", 2) + Le(last ? 0 : data + 1, 4) +
               Le(data, 4) + Le(0x1A21, 2) + Le(0, 2) + Le(0xC0C1, 2) + Le(last ? 0 : 1, 4) +
               Le(last ? 0 : 1, 4) + "\x02\x01" + std::string(8, '\0') + name;
        if (!last) out += "x";
    }
    std::ofstream(path, std::ios::binary) << out;
}

template <typename Walk>
void Compare(const char* task, const std::string& path, const std::string& yard,
             const char* yardName, Walk walk) {
    const std::string dosPath = "C:" + path;
    // Untimed, to bring the archive and the yardstick's program into the page cache.
    Shell(yard + " " + path + " > /dev/null 2>&1");
    const double yardSeconds =
        BestSeconds([&] { Shell(yard + " " + path + " > /dev/null 2>&1 </dev/null"); }, Runs);
    std::size_t members = 0;
    // Stays as the reported stop if the archive can't be opened.
    WalkStop stop = WalkStop::ReadError;
    const double walkSeconds = BestSeconds(
        [&] {
            // Opened afresh inside the timed part, so each run pays for the open and starts at the
            // beginning.
            FileByteSource source;
            if (!source.Open(dosPath)) return;
            const WalkedDirectory dir = walk(source);
            members = dir.members.size();
            stop = dir.stop;
        },
        Runs);
    std::printf("%s: %zu members (stop: %s), %.1f MB archive\n", task, members, WalkStopName(stop),
                std::filesystem::file_size(path) / 1e6);
    std::printf("BENCH task=%s size=%d tarn_ms=%.1f yard=%s yard_ms=%.1f ratio=%.2f\n", task,
                Members, walkSeconds * 1e3, yardName, yardSeconds * 1e3, walkSeconds / yardSeconds);
    std::filesystem::remove(path);
}

} // namespace

int main() {
    const std::string arj = "/tmp/tarn-bench-65000.arj", arc = "/tmp/tarn-bench-65000.arc",
                      zoo = "/tmp/tarn-bench-65000.zoo";
    // Each archive is made just before its comparison, which removes it, so only one is on the
    // disk at a time.
    MakeArj(arj);
    Compare("walk_arj", arj, "arj v", "arj_v", WalkArjDirectory);
    MakeArc(arc);
    Compare("walk_arc", arc, "nomarch -lv", "nomarch_lv", WalkArcDirectory);
    MakeZoo(zoo);
    Compare("walk_zoo", zoo, "lsar -l", "lsar_l", WalkZooDirectory);
    return 0;
}
