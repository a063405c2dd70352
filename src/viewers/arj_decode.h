// Decoders of the data of an ARJ member, for reading a small member (a
// FILE_ID.DIZ) whole: stored (method 0), LZ77 with static Huffman codes
// sent per block (methods 1-3, one decoder) and LZ77 with simple
// variable-length codes (method 4).
//
// Every decoder is bounded: it writes at most the member's original size
// and never more than the limit, reads nothing outside its input (past its
// end it reads zero bits, and a stream that runs far past it is damaged),
// and a table or code that cannot be right ends it as damaged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class ArjDecodeResult {
    Ok,
    TooLarge,    // the original size is over the limit: not decoded
    Unsupported, // a method not decoded here, or a garbled member
    Damaged,     // the data ends early, its tables cannot be right or it fails its CRC
};

constexpr std::size_t ArjDecodeLimit = 64 * 1024;

// Decodes packed bytes of a member of method into out, which then holds
// exactly size bytes whose CRC-32 is crc.
ArjDecodeResult DecodeArjMember(unsigned method, const unsigned char* packed,
                                std::size_t packedSize, uint64_t size, uint32_t crc,
                                std::string& out, std::size_t limit = ArjDecodeLimit);
