// Decoders of the data of an ARC member, for reading a small member (a
// FILE_ID.DIZ) whole: stored (methods 1, 2), packed (3: run-length with
// 0x90 as the repeat mark), squeezed (4: static Huffman, then run-length),
// crunched (8: LZW of 9 to 12 bits, its first byte the largest width, then
// run-length) and squashed (9: LZW of 9 to 13 bits). The older crunched
// forms (5-7) and PAK's methods are not decoded.
//
// Every decoder is bounded: it writes at most the member's original size
// and never more than the limit, reads nothing outside its input, and a
// code that leads outside its tables ends it as damaged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class ArcDecodeResult {
    Ok,
    TooLarge,    // the original size is over the limit: not decoded
    Unsupported, // a method not decoded here
    Damaged,     // the data ends early, leads outside its tables or fails its CRC
};

constexpr std::size_t ArcDecodeLimit = 64 * 1024;

// Decodes packed bytes of a member of method into out, which then holds
// exactly size bytes whose CRC-16 is crc.
ArcDecodeResult DecodeArcMember(unsigned method, const unsigned char* packed,
                                std::size_t packedSize, uint64_t size, uint16_t crc,
                                std::string& out, std::size_t limit = ArcDecodeLimit);

// CRC-16 as ARC and ZOO use it (reflected 0xA001, starting at 0).
uint16_t ArcCrc16(const unsigned char* data, std::size_t size);
