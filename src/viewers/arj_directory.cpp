/*
 * Looks for the main header, behind a program stub if there is one, then goes from block to block
 * up to the end header and collects the members. ReadBlock checks a basic header and leaves in the
 * block where its data starts; the next block stands the packed size further on, so the walk only
 * moves forward. The first failure ends it with its reason, and the members gathered until then
 * stay in the result.
 */
#include "viewers/arj_directory.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "viewers/byte_source.h"

namespace {

constexpr std::size_t MaxBasicSize = 2600;
// MemberOf reads fixed fields up to byte 23 without a check of its own; this minimum keeps those
// reads inside the header.
constexpr unsigned MinFirstSize = 30;
constexpr unsigned UnixHost = 2;
constexpr unsigned Garbled = 0x01;
enum FileType : unsigned { MainHeader = 2, Directory = 3, VolumeLabel = 4 };

bool IsHeaderId(const unsigned char* p) {
    return p[0] == 0x60 && p[1] == 0xEA;
}

// One block: its basic header (from offset 4, the CRC not included) and
// where the block ends (after its extended headers), or end set at the
// end header.
struct Block {
    std::vector<unsigned char> basic;
    uint64_t after = 0;
    bool end = false;
};

// On success at stands just past the zero size, where the member's data starts. A header of 10
// bytes moves it on by 2 + 10 + 4 = 16, the last 4 being its CRC.
WalkStop SkipExtendedHeaders(ByteSource& source, uint64_t& at) {
    for (;;) {
        unsigned char size[2];
        if (const WalkStop s = ReadAt(source, at, size, 2); s != WalkStop::None) return s;
        at += 2;
        const uint16_t n = Le16(size);
        if (n == 0) return WalkStop::None;
        at += n + 4u;
        if (at > source.Length()) return WalkStop::Truncated;
    }
}

WalkStop ReadBlock(ByteSource& source, uint64_t offset, Block& block) {
    unsigned char head[4];
    if (const WalkStop s = ReadAt(source, offset, head, 4); s != WalkStop::None) return s;
    if (!IsHeaderId(head)) return WalkStop::BadHeader;
    const std::size_t size = Le16(head + 2);
    block.end = size == 0;
    block.after = offset + 4;
    if (block.end) return WalkStop::None;
    if (size > MaxBasicSize) return WalkStop::BadHeader;
    // The 4 bytes more hold the stored CRC; they are cut off again after the check, so that the
    // end of basic bounds the search for the name and comment.
    block.basic.resize(size + 4);
    if (const WalkStop s = ReadAt(source, offset + 4, block.basic.data(), block.basic.size());
        s != WalkStop::None)
        return s;
    if (Crc32(block.basic.data(), size) != Le32(block.basic.data() + size))
        return WalkStop::HeaderCrc;
    block.basic.resize(size);
    // The size is at least 1 here, so the first byte exists; its upper bound lets TakeName start
    // there without passing the end.
    if (block.basic[0] < MinFirstSize || block.basic[0] > size) return WalkStop::BadHeader;
    block.after = offset + 4 + size + 4;
    return SkipExtendedHeaders(source, block.after);
}

bool IsMainHeaderAt(ByteSource& source, uint64_t offset) {
    // The fixed fields first, so that a program full of "60 EA" costs no
    // CRC over each one.
    unsigned char head[11];
    if (ReadAt(source, offset, head, sizeof head) != WalkStop::None) return false;
    const std::size_t size = Le16(head + 2);
    // head[10] is byte 6 of the basic header, the file type. An end header fails here too, as no
    // allowed first size fits in a size of 0.
    if (size > MaxBasicSize || head[4] < MinFirstSize || head[4] > size || head[10] != MainHeader)
        return false;
    Block block;
    return ReadBlock(source, offset, block) == WalkStop::None && !block.end &&
           block.basic[6] == MainHeader;
}

// The offset of the main header, or the source's length when there is none.
uint64_t FindMainHeader(ByteSource& source) {
    const uint64_t limit = std::min(source.Length(), ArjStubScanBytes);
    std::vector<unsigned char> chunk(64 * 1024 + 1);
    // Chunks of 65537 bytes taken in steps of 65536 share one byte, so an id split between two
    // chunks is still seen.
    for (uint64_t start = 0; start + 1 < limit; start += chunk.size() - 1) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<uint64_t>(chunk.size(), source.Length() - start));
        if (ReadAt(source, start, chunk.data(), n) != WalkStop::None) break;
        for (std::size_t i = 0; i + 1 < n && start + i < limit; ++i)
            if (IsHeaderId(&chunk[i]) && IsMainHeaderAt(source, start + i)) return start + i;
    }
    return source.Length();
}

// The name, or false when it has no NUL within the header; the comment
// after it must end too.
bool TakeName(const std::vector<unsigned char>& basic, std::string& name) {
    const auto begin = basic.begin() + basic[0];
    const auto nul = std::find(begin, basic.end(), 0);
    if (nul == basic.end()) return false;
    name.assign(begin, nul);
    // An empty comment needs its own NUL as well: a header that ends right after the name's NUL
    // fails.
    return std::find(nul + 1, basic.end(), 0) != basic.end();
}

WalkedMember MemberOf(const std::vector<unsigned char>& basic, std::string name) {
    const unsigned char* b = basic.data();
    WalkedMember m;
    m.name = std::move(name);
    m.method = ArjMethodName(b[5]);
    m.methodCode = b[5];
    m.encrypted = (b[4] & Garbled) != 0;
    m.directory = b[6] == Directory;
    const uint32_t stamp = Le32(b + 8);
    if (b[3] == UnixHost) {
        // The stamp is unsigned, so 0x80000000 and above widen to late times, not to negative
        // ones.
        DosFieldsOfUnixTime(stamp, m.dosDate, m.dosTime);
    } else {
        // The low half is the time, the high half the date: 0x28436DAF gives time 0x6DAF and date
        // 0x2843.
        m.dosTime = static_cast<uint16_t>(stamp);
        m.dosDate = static_cast<uint16_t>(stamp >> 16);
    }
    m.packedSize = Le32(b + 12);
    m.size = Le32(b + 16);
    m.crc = Le32(b + 20);
    return m;
}

} // namespace

const char* ArjMethodName(unsigned method) {
    static const char* const names[] = {"Stored", "Method 1", "Method 2", "Method 3", "Method 4"};
    return method < std::size(names) ? names[method] : "Unknown";
}

WalkedDirectory WalkArjDirectory(ByteSource& source) {
    WalkedDirectory dir;
    const uint64_t start = FindMainHeader(source);
    if (start >= source.Length()) {
        dir.stop = WalkStop::NotArchive;
        return dir;
    }
    dir.archiveStart = start;
    Block block;
    ReadBlock(source, start, block); // checked by the search
    uint64_t offset = block.after;
    for (;;) {
        dir.stopOffset = offset;
        const WalkStop s = ReadBlock(source, offset, block);
        if (s != WalkStop::None) {
            dir.stop = s;
            return dir;
        }
        if (block.end) return dir;
        std::string name;
        if (!TakeName(block.basic, name)) {
            dir.stop = WalkStop::NameNoEnd;
            return dir;
        }
        const unsigned type = block.basic[6];
        WalkedMember m = MemberOf(block.basic, std::move(name));
        m.dataOffset = block.after;
        const uint64_t next = block.after + m.packedSize;
        // The member goes in before the length check below, so one whose data is cut short is
        // still listed. A volume label is left out, but its packed size still counts towards the
        // next offset.
        if (type != MainHeader && type != VolumeLabel) dir.members.push_back(std::move(m));
        if (next > source.Length()) {
            dir.stopOffset = next;
            dir.stop = WalkStop::Truncated;
            return dir;
        }
        offset = next;
    }
}
