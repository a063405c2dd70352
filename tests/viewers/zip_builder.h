// Small ZIP archives built byte by byte for the viewer's tests: local
// headers with any field values, central directory entries and end records.
#pragma once

#include <cstdint>
#include <string>

struct ZipMember {
    std::string name = "A.TXT";
    std::string data = "hello";
    uint16_t method = 0;
    uint16_t time = 0;
    uint16_t date = 0x1A21; // 01-01-1993
    uint32_t crc = 0x12345678;
    uint16_t flags = 0;
    // Field values as written; -1 takes the real ones.
    int64_t compressedSize = -1;
    int64_t size = -1;
    int nameLength = -1;
    std::string extra;
};

inline std::string Le(uint64_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return s;
}

inline uint32_t Field(int64_t given, std::size_t real) {
    return given < 0 ? static_cast<uint32_t>(real) : static_cast<uint32_t>(given);
}

// A local header with its name, extra field and data.
inline std::string LocalMember(const ZipMember& m) {
    std::string s = "PK\x03\x04";
    s +=
        Le(20, 2) + Le(m.flags, 2) + Le(m.method, 2) + Le(m.time, 2) + Le(m.date, 2) + Le(m.crc, 4);
    s += Le(Field(m.compressedSize, m.data.size()), 4) + Le(Field(m.size, m.data.size()), 4);
    s += Le(m.nameLength < 0 ? m.name.size() : static_cast<std::size_t>(m.nameLength), 2);
    s += Le(m.extra.size(), 2) + m.name + m.extra + m.data;
    return s;
}

// A central directory entry for a member whose local header is at `offset`.
inline std::string CentralEntry(const ZipMember& m, uint64_t offset, uint32_t crc, uint64_t size,
                                const std::string& comment = "") {
    std::string s = "PK\x01\x02";
    s += Le(20, 2) + Le(20, 2) + Le(m.flags, 2) + Le(m.method, 2) + Le(m.time, 2) + Le(m.date, 2);
    s += Le(crc, 4) + Le(m.data.size(), 4) + Le(size, 4) + Le(m.name.size(), 2) + Le(0, 2);
    s += Le(comment.size(), 2) + Le(0, 2) + Le(0, 2) + Le(0, 4) + Le(offset, 4) + m.name + comment;
    return s;
}

inline std::string EndRecord(uint16_t entries, uint32_t directorySize, uint32_t directoryOffset) {
    return "PK\x05\x06" + Le(0, 4) + Le(entries, 2) + Le(entries, 2) + Le(directorySize, 4) +
           Le(directoryOffset, 4) + Le(0, 2);
}
