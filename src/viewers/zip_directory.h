// The member directory of a ZIP archive, read by walking its local file
// headers from the start of the file.
//
// Local file header (30 bytes, little-endian), the fields used:
//   0  4  signature "PK" 3 4 (a member); "PK" 1 2 starts the central directory
//   6  2  general-purpose flags (bit 3: sizes and CRC follow the data)
//   8  2  compression method
//   10 2  time, DOS format      12 2  date, DOS format
//   14 4  CRC-32                18 4  compressed size     22 4  uncompressed size
//   26 2  name length n         28 2  extra field length e
// The name, the extra field and the compressed data follow; the next header
// starts at offset + 30 + n + e + compressed size. Lengths and sizes are
// unsigned, so the walk only ever moves forward and ends within the file.
//
// A member written by a streaming tool (flag bit 3, zero sizes) or a ZIP64
// member (sizes 0xFFFFFFFF) takes its sizes and CRC from the ZIP64 extra
// field of its local header or from the central directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Walk results.
enum ZipWalkResult : int {
    ZipWalkOk = 0,        // ended at the central directory
    ZipWalkNotZip = 1,    // the first header is neither signature
    ZipWalkNoOpen = 2,    // the archive cannot be opened
    ZipWalkReadError = 3, // a read failed or came short (a truncated archive)
    ZipWalkBadHeader = 4, // a later header is neither signature
};

// One listed member.
struct ZipEntry {
    char name[12];          // the member name cut or blank-padded to 12
    int64_t size = 0;       // uncompressed size
    char time[8];           // HH:MM:SS
    char date[10];          // MM-DD-YYYY
    uint32_t crc = 0;       // CRC-32
    uint16_t method = 0;    // compression method (an AES member's own, from its extra field)
    bool encrypted = false; // flag bit 0: traditional or AES encryption
    std::string wholeName;  // a stored name longer than 12, up to WholeNameLimit bytes; else ""
};

// The most of a member's name kept whole (for a window wider than 80), and
// of all the names of one directory together.
constexpr std::size_t WholeNameLimit = 255;
constexpr std::size_t WholeNamesKept = std::size_t(8) << 20;

// A self-extracting ZIP: a program (MZ or ELF) whose file ends in a ZIP
// directory that leads to a member after the program. The walk of such an
// archive starts at that member.
bool IsZipAfterProgram(const std::string& path);

// First pass: the number of members.
int CountZipMembers(const std::string& path, long long& count);
// Second pass: the members in the order of the archive.
int ReadZipMembers(const std::string& path, std::vector<ZipEntry>& entries);

// MM-DD-YYYY of a DOS date word; HH:MM:SS of a DOS time word.
std::string ZipDateText(uint16_t date);
std::string ZipTimeText(uint16_t time);
// "None", "Shrunk", "Reduced", "Imploded" or "Unknown!".
std::string ZipMethodName(uint16_t method);
// "0" and the upper-case hexadecimal digits, of which the last 8 are kept.
std::string ZipCrcText(uint32_t crc);
