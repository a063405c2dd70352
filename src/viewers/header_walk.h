// What the header walkers of ARJ, ARC/PAK and ZOO archives give: the
// members read, in the order of the archive, and why the walk stopped when
// it stopped before the archive's own end. Every walk is bounded by the
// length of its source: a size, offset or chain that leads outside it ends
// the walk, and the members read before that are kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ByteSource;

struct WalkedMember {
    std::string name;        // the stored name (path included), its bytes as stored (CP437)
    uint64_t size = 0;       // original size
    uint64_t packedSize = 0; // size of the member's data in the archive
    uint64_t dataOffset = 0; // where that data starts
    uint16_t dosDate = 0;    // DOS date and time fields, as stored (or made
    uint16_t dosTime = 0;    // from a Unix time, in local time)
    uint32_t crc = 0;        // CRC-32 (ARJ) or CRC-16 (ARC, ZOO) of the original data
    std::string method;      // the method's name
    unsigned methodCode = 0; // the method's number as the header holds it
    bool directory = false;
    bool encrypted = false;
};

// Why a walk ended before the archive's end mark.
enum class WalkStop {
    None,       // the archive's own end was reached
    NotArchive, // no header of the format where one must be
    Truncated,  // a header, a name or member data runs past the end of the file
    BadHeader,  // a header that is not one, or whose fields cannot be right
    HeaderCrc,  // a header whose CRC does not check
    NameNoEnd,  // a name or comment without its terminating NUL
    ChainLoop,  // a chain of entries that leads back to one already read
    ReadError,  // the file could not be read where it holds bytes
};

struct WalkedDirectory {
    std::vector<WalkedMember> members;
    WalkStop stop = WalkStop::None;
    uint64_t stopOffset = 0;   // where the header that ended the walk stands
    uint64_t archiveStart = 0; // where the archive starts (after a program stub)
};

// A short English name of a stop, for tests and diagnostics.
const char* WalkStopName(WalkStop stop);

// The DOS date and time fields of a Unix time, in local time; times before
// 1980 give 1980-01-01 00:00:00 and times past 2107 the last DOS time.
void DosFieldsOfUnixTime(int64_t unixTime, uint16_t& date, uint16_t& time);

// CRC-32 (reflected 0xEDB88320, as ZIP and ARJ use it) of size bytes,
// continuing from crc (0 for a new run).
uint32_t Crc32(const unsigned char* data, std::size_t size, uint32_t crc = 0);

// Reads count bytes at offset; the stop that a failure means (Truncated
// when the source holds fewer bytes there, else ReadError), or None.
WalkStop ReadAt(ByteSource& source, uint64_t offset, void* out, std::size_t count);
