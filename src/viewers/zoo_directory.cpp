/*
 * Walks the directory of a ZOO archive, a chain of fixed-size entries in which each gives the file
 * offset of the next. WalkZooDirectory checks the archive header's tag, then follows the chain
 * until an entry whose next offset is 0. For type-2 entries TakeLongNames supplies a longer name
 * and a directory, where the file holds them. A walk that breaks off keeps the members gathered so
 * far and reports the reason and the offset.
 */
#include "viewers/zoo_directory.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "viewers/byte_source.h"

namespace {

constexpr uint32_t Tag = 0xFDC4A7DC;
constexpr std::size_t ArchiveHeaderBytes = 28;
constexpr std::size_t EntryBytes = 51;
constexpr std::size_t TypeTwoBytes = 56; // the entry with the variable part's length, zone and CRC
constexpr std::size_t NameBytes = 13;
// Two length bytes, then two names of at most 255 bytes each, as each length is a single byte.
constexpr std::size_t MaxVariableBytes = 2 + 255 + 255;

// The long name and directory name of a type-2 entry at entry, each empty
// where the variable part does not hold it whole.
void TakeLongNames(ByteSource& source, uint64_t entry, std::string& longName,
                   std::string& dirName) {
    unsigned char lengthField[2];
    if (ReadAt(source, entry + EntryBytes, lengthField, 2) != WalkStop::None) return;
    // Only the lengths and the names are read; what follows them is not used.
    const std::size_t length = std::min<std::size_t>(Le16(lengthField), MaxVariableBytes);
    unsigned char v[MaxVariableBytes];
    // A length that runs past the end of the file keeps what the file holds.
    const uint64_t start = entry + TypeTwoBytes;
    // Without this test the unsigned subtraction below would wrap for an entry near the end of the
    // file.
    if (start >= source.Length()) return;
    const std::size_t held =
        static_cast<std::size_t>(std::min<uint64_t>(length, source.Length() - start));
    if (held < 2 || ReadAt(source, start, v, held) != WalkStop::None) return;
    const std::size_t nameLength = v[0], dirLength = v[1];
    auto text = [&](std::size_t from, std::size_t n) {
        // With held 10, nameLength 6 and dirLength 5, the name ends at 8 and is taken; the
        // directory would end at 13 and stays empty.
        if (n == 0 || from + n > held) return std::string();
        std::string s(reinterpret_cast<const char*>(v + from), n);
        s.resize(std::strlen(s.c_str())); // the lengths count a closing NUL
        return s;
    };
    longName = text(2, nameLength);
    dirName = text(2 + nameLength, dirLength);
}

} // namespace

const char* ZooMethodName(unsigned method) {
    static const char* const names[] = {"Stored", "LZW", "LZH"};
    return method < std::size(names) ? names[method] : "Unknown";
}

WalkedDirectory WalkZooDirectory(ByteSource& source) {
    WalkedDirectory dir;
    unsigned char h[ArchiveHeaderBytes];
    if (ReadAt(source, 0, h, sizeof h) != WalkStop::None || Le32(h + 20) != Tag) {
        dir.stop = WalkStop::NotArchive;
        return dir;
    }
    // Entry offsets already visited: a chain that leads back to one of them would otherwise never
    // end.
    std::unordered_set<uint64_t> seen;
    uint64_t offset = Le32(h + 24);
    for (;;) {
        dir.stopOffset = offset;
        if (!seen.insert(offset).second) {
            dir.stop = WalkStop::ChainLoop;
            return dir;
        }
        unsigned char e[EntryBytes];
        if (const WalkStop s = ReadAt(source, offset, e, sizeof e); s != WalkStop::None) {
            dir.stop = s;
            return dir;
        }
        if (Le32(e) != Tag) {
            dir.stop = WalkStop::BadHeader;
            return dir;
        }
        const uint64_t next = Le32(e + 6);
        // The entry with no successor only closes the chain and is not listed as a member.
        if (next == 0) return dir;
        WalkedMember m;
        const unsigned char* shortName = e + 38;
        const void* nul = std::memchr(shortName, 0, NameBytes);
        if (!nul) {
            dir.stop = WalkStop::NameNoEnd;
            return dir;
        }
        m.name.assign(reinterpret_cast<const char*>(shortName),
                      static_cast<const unsigned char*>(nul) - shortName);
        if (e[4] == 2) {
            std::string longName, dirName;
            TakeLongNames(source, offset, longName, dirName);
            if (!longName.empty()) m.name = longName;
            if (!dirName.empty()) m.name = dirName + "/" + m.name;
        }
        const uint64_t data = Le32(e + 10);
        m.method = ZooMethodName(e[5]);
        m.methodCode = e[5];
        m.dosDate = Le16(e + 14);
        m.dosTime = Le16(e + 16);
        m.crc = Le16(e + 18);
        m.size = Le32(e + 20);
        m.packedSize = Le32(e + 24);
        m.dataOffset = data;
        // Deleted members are left out of the list, but their link is still followed.
        const bool deleted = e[30] == 1;
        if (!deleted) dir.members.push_back(std::move(m));
        // The member cut short is already listed when the walk stops. The packed size comes from e
        // because m has been moved from; the sum is 64-bit and cannot wrap.
        if (!deleted && data + Le32(e + 24) > source.Length()) {
            dir.stop = WalkStop::Truncated;
            return dir;
        }
        offset = next;
    }
}
