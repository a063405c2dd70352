#include "viewers/zip_directory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "viewers/zip_central_directory.h"
#include "viewers/zip_reader.h"

namespace {

constexpr std::size_t HeaderBytes = 30;
constexpr uint16_t SizesFollowData = 0x0008; // general-purpose flag bit 3
constexpr uint32_t Unknown32 = 0xFFFFFFFF;

enum class Signature { Member, Directory, Other };

Signature SignatureOf(const unsigned char* h) {
    if (h[0] != 'P' || h[1] != 'K') return Signature::Other;
    if (h[2] == 3 && h[3] == 4) return Signature::Member;
    if (h[2] == 1 && h[3] == 2) return Signature::Directory;
    return Signature::Other;
}

// One member's local header as the walk needs it.
struct LocalHeader {
    uint16_t flags, method, time, date, nameLength, extraLength;
    uint32_t crc;
    uint64_t compressedSize, size;
};

LocalHeader Decode(const unsigned char* h) {
    return {Le16(h + 6),  Le16(h + 8),  Le16(h + 10), Le16(h + 12), Le16(h + 26),
            Le16(h + 28), Le32(h + 14), Le32(h + 18), Le32(h + 22)};
}

// The walk's state: the archive and, once a member needs it, its central
// directory.
struct Walk {
    ZipReader reader;
    ZipCentralDirectory directory;
    bool directoryRead = false;

    const ZipCentralDirectory& Directory() {
        if (!directoryRead) ReadCentralDirectory(reader, directory);
        directoryRead = true;
        return directory;
    }
};

// a + b, or the largest offset when the sum does not fit: a read there
// fails, so a hostile size ends the walk instead of wrapping backwards.
uint64_t AddOffset(uint64_t a, uint64_t b) {
    return b > UINT64_MAX - a ? UINT64_MAX : a + b;
}

// Sizes of a ZIP64 member from the extra field of its local header, which
// holds both when either stands as 0xFFFFFFFF; false when it is missing.
bool TakeLocalZip64(Walk& w, uint64_t offset, LocalHeader& m) {
    std::vector<unsigned char> extra(m.extraLength);
    if (!w.reader.Read(offset + HeaderBytes + m.nameLength, extra.data(), extra.size()))
        return false;
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    if (!FindZip64Field(extra.data(), extra.size(), data, size) || size < 16) return false;
    m.size = Le64(data);
    m.compressedSize = Le64(data + 8);
    return true;
}

// The offset of the next header. A member whose sizes follow its data takes
// them (and its CRC) from the central directory, and the next member is the
// next one the directory names; a ZIP64 member takes them from its extra
// field. Every other member follows the header's own sizes.
uint64_t NextHeader(Walk& w, uint64_t offset, LocalHeader& m) {
    const uint64_t afterExtra = offset + HeaderBytes + m.nameLength + m.extraLength;
    const bool zip64 = m.compressedSize == Unknown32 || m.size == Unknown32;
    if (m.flags & SizesFollowData) {
        if (const ZipCentralRecord* r = FindCentralRecord(w.Directory(), offset)) {
            m.crc = r->crc;
            m.size = r->size;
            m.compressedSize = r->compressedSize;
            const uint64_t next = NextLocalOffset(w.directory, offset);
            return next > offset ? next : AddOffset(afterExtra, m.compressedSize);
        }
    }
    if (zip64) TakeLocalZip64(w, offset, m);
    return AddOffset(afterExtra, m.compressedSize);
}

void FillText(char* field, std::size_t width, const std::string& text) {
    std::memset(field, ' ', width);
    std::memcpy(field, text.data(), std::min(width, text.size()));
}

// Both passes: each member is counted, and when entries is given, listed.
int WalkHeaders(const std::string& path, long long& count, std::vector<ZipEntry>* entries) {
    count = 0;
    Walk w;
    if (!w.reader.Open(path)) return ZipWalkNoOpen;
    uint64_t offset = 0;
    for (;;) {
        unsigned char h[HeaderBytes];
        // Near the end of the file the signature alone decides what is not
        // a member (an end record, a directory cut short); a member needs
        // its whole header.
        const bool whole = w.reader.Read(offset, h, HeaderBytes);
        if (!whole && !w.reader.Read(offset, h, 4)) return ZipWalkReadError;
        const Signature s = SignatureOf(h);
        if (s == Signature::Directory) return ZipWalkOk;
        if (s == Signature::Other) return count == 0 ? ZipWalkNotZip : ZipWalkBadHeader;
        if (!whole) return ZipWalkReadError;
        LocalHeader m = Decode(h);
        const uint64_t next = NextHeader(w, offset, m);
        ++count;
        if (entries) {
            ZipEntry e;
            char name[12];
            // A name that runs past the end of the file is left blank: the
            // header after it cannot be read either, which ends the walk in
            // both passes alike.
            std::size_t shown = std::min<std::size_t>(12, m.nameLength);
            if (!w.reader.Read(offset + HeaderBytes, name, shown)) shown = 0;
            FillText(e.name, sizeof e.name, std::string(name, shown));
            e.size = static_cast<int64_t>(m.size);
            FillText(e.time, sizeof e.time, ZipTimeText(m.time));
            FillText(e.date, sizeof e.date, ZipDateText(m.date));
            e.crc = m.crc;
            e.method = m.method;
            entries->push_back(e);
        }
        offset = next;
    }
}

} // namespace

int CountZipMembers(const std::string& path, long long& count) {
    return WalkHeaders(path, count, nullptr);
}

int ReadZipMembers(const std::string& path, std::vector<ZipEntry>& entries) {
    entries.clear();
    long long count = 0;
    return WalkHeaders(path, count, &entries);
}

std::string ZipDateText(uint16_t date) {
    char text[16];
    std::snprintf(text, sizeof text, "%02u-%02u-%u", (date / 32u) % 16u, date % 32u,
                  date / 512u + 1980u);
    return text;
}

std::string ZipTimeText(uint16_t time) {
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", time / 2048u, (time / 32u) % 64u,
                  (time % 32u) * 2u);
    return text;
}

std::string ZipMethodName(uint16_t method) {
    static const char* const names[] = {"None",    "Shrunk",  "Reduced", "Reduced",
                                        "Reduced", "Reduced", "Imploded"};
    return method < std::size(names) ? names[method] : "Unknown!";
}

std::string ZipCrcText(uint32_t crc) {
    char text[16];
    std::snprintf(text, sizeof text, "0%X", crc);
    const std::string s = text;
    return s.size() > 8 ? s.substr(s.size() - 8) : s;
}
