/*
 * Walks an ARC file from header to header and gathers its members into a WalkedDirectory, passing
 * over their data unread. Each turn reads the marker and method first, since the method decides
 * the header's length, then the whole header, checks the name and steps on by the packed size. The
 * helpers judge method and name, and the walk turns their refusal into a WalkStop. Members
 * gathered before a stop are returned with it.
 */
#include "viewers/arc_directory.h"

#include <cstring>

#include "viewers/byte_source.h"

namespace {

constexpr unsigned char Marker = 0x1A;
// 1 + 1 + 13 + 4 + 2 + 2 + 2 + 4 bytes; method 1 lacks the last 4.
constexpr std::size_t HeaderBytes = 29;
constexpr std::size_t ShortHeaderBytes = 25; // method 1
constexpr std::size_t NameBytes = 13;

bool IsItem(unsigned method) {
    return method >= 20 && method <= 39;
}

bool IsKnownMethod(unsigned method) {
    return (method >= 1 && method <= 11) || IsItem(method);
}

// A name as ARC and PAK write it: 1 to 12 printable bytes (CP437 letters
// included) and a NUL within the field.
bool TakeName(const unsigned char* field, std::string& name, bool& ended) {
    const void* nul = std::memchr(field, 0, NameBytes);
    // Set before the other checks, so the caller can tell a name without a NUL (NameNoEnd) from an
    // empty or unprintable one (BadHeader).
    ended = nul != nullptr;
    if (!ended) return false;
    const std::size_t length = static_cast<const unsigned char*>(nul) - field;
    if (length == 0) return false;
    for (std::size_t i = 0; i < length; ++i)
        if (field[i] < 0x20 || field[i] == 0x7F) return false;
    name.assign(reinterpret_cast<const char*>(field), length);
    return true;
}

} // namespace

const char* ArcMethodName(unsigned method) {
    switch (method) {
    case 1:
    case 2:
        return "Stored";
    case 3:
        return "Packed";
    case 4:
        return "Squeezed";
    case 5:
    case 6:
    case 7:
    case 8:
        return "Crunched";
    case 9:
        return "Squashed";
    case 10:
        return "Crushed";
    case 11:
        return "Distilled";
    default:
        return "Unknown";
    }
}

WalkedDirectory WalkArcDirectory(ByteSource& source) {
    WalkedDirectory dir;
    uint64_t offset = 0;
    for (;;) {
        dir.stopOffset = offset;
        // A header refused at offset 0 means the file is no ARC; further on it means a bad or cut
        // archive.
        const bool first = offset == 0;
        unsigned char h[HeaderBytes];
        if (const WalkStop s = ReadAt(source, offset, h, 2); s != WalkStop::None) {
            dir.stop = first && s == WalkStop::Truncated ? WalkStop::NotArchive : s;
            return dir;
        }
        const unsigned method = h[1];
        if (h[0] != Marker || (method != 0 && !IsKnownMethod(method))) {
            dir.stop = first ? WalkStop::NotArchive : WalkStop::BadHeader;
            return dir;
        }
        if (method == 0) return dir;
        const std::size_t headerBytes = method == 1 ? ShortHeaderBytes : HeaderBytes;
        if (const WalkStop s = ReadAt(source, offset, h, headerBytes); s != WalkStop::None) {
            dir.stop = first && s == WalkStop::Truncated ? WalkStop::NotArchive : s;
            return dir;
        }
        WalkedMember m;
        bool ended = false;
        if (!TakeName(h + 2, m.name, ended)) {
            dir.stop = first   ? WalkStop::NotArchive
                       : ended ? WalkStop::BadHeader
                               : WalkStop::NameNoEnd;
            return dir;
        }
        m.packedSize = Le32(h + 15);
        m.dosDate = Le16(h + 19);
        m.dosTime = Le16(h + 21);
        m.crc = Le16(h + 23);
        m.size = method == 1 ? m.packedSize : Le32(h + 25);
        m.method = ArcMethodName(method);
        m.methodCode = method;
        m.dataOffset = offset + headerBytes;
        const uint64_t next = m.dataOffset + m.packedSize;
        // A member whose data runs past the end is still listed before the walk stops below.
        if (!IsItem(method)) dir.members.push_back(std::move(m));
        if (next > source.Length()) {
            dir.stopOffset = next;
            dir.stop = WalkStop::Truncated;
            return dir;
        }
        // Moves on by at least 25 bytes, so the loop ends even when the packed sizes are 0.
        offset = next;
    }
}
