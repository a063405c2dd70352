/*
 * Gives the archive walkers their shared tools: reads that turn a failure into a stop reason, a
 * CRC-32 and the conversion of Unix times to DOS fields. The CRC table is built on the first call
 * of Crc32 and kept for later ones.
 */
#include "viewers/header_walk.h"

#include <array>
#include <ctime>

#include "viewers/byte_source.h"

namespace {

std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

} // namespace

const char* WalkStopName(WalkStop stop) {
    switch (stop) {
    case WalkStop::None:
        return "none";
    case WalkStop::NotArchive:
        return "not an archive";
    case WalkStop::Truncated:
        return "truncated";
    case WalkStop::BadHeader:
        return "bad header";
    case WalkStop::HeaderCrc:
        return "header CRC";
    case WalkStop::NameNoEnd:
        return "name without an end";
    case WalkStop::ChainLoop:
        return "chain loops";
    case WalkStop::ReadError:
        return "read error";
    }
    return "?";
}

void DosFieldsOfUnixTime(int64_t unixTime, uint16_t& date, uint16_t& time) {
    constexpr uint16_t FirstDate = 1 << 5 | 1; // 1980-01-01
    constexpr uint16_t LastDate = 127 << 9 | 12 << 5 | 31;
    constexpr uint16_t LastTime = 23 << 11 | 59 << 5 | 29;
    const std::time_t t = static_cast<std::time_t>(unixTime);
    std::tm tm{};
    // A time that time_t cannot hold or localtime_r refuses also gets the first date, even when it
    // lies far in the future.
    if (static_cast<int64_t>(t) != unixTime || !localtime_r(&t, &tm) || tm.tm_year < 80) {
        date = FirstDate;
        time = 0;
    } else if (tm.tm_year > 80 + 127) {
        date = LastDate;
        time = LastTime;
    } else {
        date = static_cast<uint16_t>((tm.tm_year - 80) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
        // DOS counts seconds in twos: 13:45:31 becomes 13 << 11 | 45 << 5 | 15 = 0x6DAF, which
        // reads back as 13:45:30.
        time = static_cast<uint16_t>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
    }
}

uint32_t Crc32(const unsigned char* data, std::size_t size, uint32_t crc) {
    static const std::array<uint32_t, 256> table = MakeCrcTable();
    // Undoes the inversion at the end of an earlier call, so a run may be split over several
    // calls; a crc of 0 starts from all ones.
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

WalkStop ReadAt(ByteSource& source, uint64_t offset, void* out, std::size_t count) {
    const uint64_t length = source.Length();
    // The offset is tested first, so the subtraction cannot go below zero.
    if (offset > length || count > length - offset) return WalkStop::Truncated;
    return source.Read(offset, out, count) ? WalkStop::None : WalkStop::ReadError;
}
