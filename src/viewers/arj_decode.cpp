/*
 * Unpacks one ARJ member from memory into a string and accepts it only when the size and CRC the
 * caller gives both match. Method 0 is a plain copy, 1 to 3 share the block-wise Huffman decoder,
 * and 4 reads bit runs without tables. Both decoders pull from a BitReader and append to the
 * output string, which is also the history that CopyMatch copies from. A decoder that meets a bad
 * code, a bad distance or the end of its input returns false, and the caller gets an empty string.
 */
#include "viewers/arj_decode.h"

#include <array>
#include <vector>

#include "viewers/header_walk.h"

namespace {

constexpr unsigned Threshold = 3;
constexpr unsigned MaxMatch = 256;
// This comes to 510 codes: 0 to 255 are the bytes themselves, 256 to 509 are match lengths 3 to
// 256.
constexpr unsigned NC = 255 + MaxMatch + 2 - Threshold; // literals and lengths
constexpr unsigned NP = 17;                             // position classes
constexpr unsigned NT = 19;                             // code-length codes
constexpr unsigned CBits = 9, PBits = 5, TBits = 5;
constexpr unsigned NPT = NT; // the larger of NT and NP

// Bits most significant first; past the end of the input, zero bits. The
// count of bytes read past the end tells a stream that runs on.
class BitReader {
  public:
    BitReader(const unsigned char* in, std::size_t n) : in_(in), n_(n) { Fill(16); }
    unsigned Peek() const { return bits_; } // the next 16 bits
    // Drops the top n bits of the 16-bit window and refills it from below. The loop uses up whole
    // leftovers and loads the next byte; the lines after it take the last part of a byte and keep
    // its low count_ bits in sub_. n may be at most 16.
    void Fill(unsigned n) {
        bits_ = (bits_ << n) & 0xFFFF;
        while (n > count_) {
            n -= count_;
            bits_ |= (sub_ << n) & 0xFFFF;
            sub_ = at_ < n_ ? in_[at_] : 0;
            ++at_;
            count_ = 8;
        }
        count_ -= n;
        bits_ |= sub_ >> count_;
        sub_ &= (1u << count_) - 1;
    }
    unsigned Get(unsigned n) {
        if (n == 0) return 0;
        const unsigned x = bits_ >> (16 - n);
        Fill(n);
        return x;
    }
    // The window reads 16 bits ahead, so at_ is already n_ + 2 when the input is used up exactly.
    // The two further bytes are slack before the stream counts as overrun.
    bool RanOn() const { return at_ > n_ + 4; }

  private:
    const unsigned char* in_;
    std::size_t n_;
    std::size_t at_ = 0;
    unsigned bits_ = 0, sub_ = 0, count_ = 0;
};

// A canonical Huffman code as a table of the first tableBits bits and a
// tree for the longer codes.
struct HuffmanTable {
    // An entry below the symbol count is a symbol; one at or above it is an index into left and
    // right.
    std::vector<uint16_t> table;
    std::vector<uint16_t> left, right;
};

// Builds the decoding table from code lengths of 0 to 16 bits, where 0 means the symbol is not
// used. Codes are handed out by length, then by symbol number, so the lengths alone define them.
bool MakeTable(unsigned nchar, const unsigned char* lengths, unsigned tableBits, HuffmanTable& t) {
    std::array<uint32_t, 18> count{}, start{}, weight{};
    for (unsigned i = 0; i < nchar; ++i) {
        if (lengths[i] > 16) return false;
        ++count[lengths[i]];
    }
    start[1] = 0;
    for (unsigned i = 1; i <= 16; ++i)
        start[i + 1] = start[i] + (count[i] << (16 - i));
    // The codes must fill the 16-bit space exactly, so that every bit pattern decodes. Lengths 1,
    // 2, 2 give 0x8000 + 0x4000 + 0x4000 = 0x10000 and pass; 1, 2 leave a gap and fail.
    if (start[17] != 1u << 16) return false;
    const unsigned jut = 16 - tableBits;
    for (unsigned i = 1; i <= tableBits; ++i) {
        start[i] >>= jut;
        weight[i] = 1u << (tableBits - i);
    }
    for (unsigned i = tableBits + 1; i <= 16; ++i)
        weight[i] = 1u << (16 - i);
    t.table.assign(1u << tableBits, 0);
    t.left.assign(2 * nchar, 0);
    t.right.assign(2 * nchar, 0);
    // Tree nodes are numbered from nchar up, which keeps them apart from symbols.
    unsigned avail = nchar;
    const uint32_t mask = 1u << (15 - tableBits);
    for (unsigned ch = 0; ch < nchar; ++ch) {
        const unsigned len = lengths[ch];
        if (len == 0) continue;
        uint32_t k = start[len];
        const uint32_t next = k + weight[len];
        // A short code fills each entry that begins with it: with 8 table bits, lengths 1, 2, 2
        // take entries 0 to 127, 128 to 191 and 192 to 255.
        if (len <= tableBits) {
            if (next > t.table.size()) return false;
            for (uint32_t i = k; i < next; ++i)
                t.table[i] = static_cast<uint16_t>(ch);
        } else {
            if ((k >> jut) >= t.table.size()) return false;
            uint16_t* p = &t.table[k >> jut];
            for (unsigned i = len - tableBits; i != 0; --i) {
                if (*p == 0) {
                    if (avail >= t.left.size()) return false;
                    t.left[avail] = t.right[avail] = 0;
                    *p = static_cast<uint16_t>(avail++);
                }
                if (*p >= t.left.size()) return false;
                p = (k & mask) ? &t.right[*p] : &t.left[*p];
                k <<= 1;
            }
            *p = static_cast<uint16_t>(ch);
        }
        start[len] = next;
    }
    return true;
}

// Follows the tree below a table entry for codes longer than the table.
bool Walk(const HuffmanTable& t, unsigned limit, unsigned bits, uint32_t mask, unsigned& j) {
    for (int steps = 0; j >= limit; ++steps) {
        // The mask reaches zero once all 16 bits of the window are spent, so a broken tree cannot
        // loop.
        if (steps > 16 || j >= t.left.size() || mask == 0) return false;
        j = (bits & mask) ? t.right[j] : t.left[j];
        mask >>= 1;
    }
    return true;
}

// The pt table and ptLength serve twice in a block: first for the code that packs cLength, then
// for the position classes.
struct Lzh {
    Lzh(const unsigned char* in, std::size_t n) : bits(in, n) {}
    BitReader bits;
    std::array<unsigned char, NPT> ptLength{};
    std::array<unsigned char, NC> cLength{};
    HuffmanTable pt, c;

    bool ReadPtLength(unsigned nn, unsigned nbit, int special) {
        const unsigned n = bits.Get(nbit);
        // A zero count means a single symbol follows. Every table entry gets it and its length
        // stays 0, so decoding it uses no bits.
        if (n == 0) {
            const unsigned value = bits.Get(nbit);
            if (value >= nn) return false;
            ptLength.fill(0);
            pt.table.assign(256, static_cast<uint16_t>(value));
            pt.left.assign(2 * NPT, 0);
            pt.right.assign(2 * NPT, 0);
            return true;
        }
        if (n > nn) return false;
        unsigned i = 0;
        while (i < n) {
            unsigned len = bits.Peek() >> 13;
            // Lengths 0 to 6 take three bits. From 7 on, each further one bit adds 1 and a zero
            // ends the run: 1110 is 7, 11110 is 8, hence len - 3 bits to skip.
            if (len == 7) {
                for (unsigned mask = 1u << 12; mask & bits.Peek(); mask >>= 1)
                    if (++len > 16) return false;
            }
            bits.Fill(len < 7 ? 3 : len - 3);
            ptLength[i++] = static_cast<unsigned char>(len);
            // After the length numbered special, two bits tell how many zero lengths follow; -1
            // turns this off.
            if (static_cast<int>(i) == special) {
                for (unsigned zeros = bits.Get(2); zeros > 0; --zeros) {
                    if (i >= nn) return false;
                    ptLength[i++] = 0;
                }
            }
        }
        while (i < nn)
            ptLength[i++] = 0;
        return MakeTable(nn, ptLength.data(), 8, pt);
    }

    bool ReadCLength() {
        const unsigned n = bits.Get(CBits);
        if (n == 0) {
            const unsigned value = bits.Get(CBits);
            if (value >= NC) return false;
            cLength.fill(0);
            c.table.assign(4096, static_cast<uint16_t>(value));
            c.left.assign(2 * NC, 0);
            c.right.assign(2 * NC, 0);
            return true;
        }
        if (n > NC) return false;
        unsigned i = 0;
        while (i < n) {
            unsigned code = pt.table[bits.Peek() >> 8];
            if (!Walk(pt, NT, bits.Peek(), 1u << 7, code)) return false;
            bits.Fill(ptLength[code]);
            if (code <= 2) {
                // Codes 0, 1 and 2 stand for runs of 1, 3 to 18 and 20 to 531 unused symbols;
                // higher codes are a length plus 2.
                unsigned zeros = code == 0 ? 1 : code == 1 ? bits.Get(4) + 3 : bits.Get(CBits) + 20;
                for (; zeros > 0; --zeros) {
                    if (i >= NC) return false;
                    cLength[i++] = 0;
                }
            } else {
                cLength[i++] = static_cast<unsigned char>(code - 2);
            }
        }
        while (i < NC)
            cLength[i++] = 0;
        return MakeTable(NC, cLength.data(), 12, c);
    }

    bool DecodeC(unsigned& code) {
        code = c.table[bits.Peek() >> 4];
        if (!Walk(c, NC, bits.Peek(), 1u << 3, code)) return false;
        bits.Fill(cLength[code]);
        return true;
    }

    bool DecodeP(unsigned& position) {
        unsigned j = pt.table[bits.Peek() >> 8];
        if (!Walk(pt, NP, bits.Peek(), 1u << 7, j)) return false;
        bits.Fill(ptLength[j]);
        // Class 0 is position 0; class j above it has j - 1 extra bits. Class 5 gives 16 plus four
        // bits, so 16 to 31.
        if (j != 0) {
            --j;
            j = (1u << j) + bits.Get(j);
        }
        position = j;
        return true;
    }
};

// Copies a match of length bytes from distance + 1 back; false when it
// reaches before the start.
bool CopyMatch(std::string& out, std::size_t want, unsigned distance, unsigned length) {
    if (distance + 1u > out.size()) return false;
    std::size_t from = out.size() - distance - 1;
    // Copying byte by byte lets a match overlap its own output: "ab" with distance 1 and length 5
    // becomes "abababa". A match that would pass want is cut there.
    for (unsigned k = 0; k < length && out.size() < want; ++k)
        out += out[from++];
    return true;
}

bool DecodeHuffman(const unsigned char* in, std::size_t n, std::size_t want, std::string& out) {
    Lzh z(in, n);
    unsigned blockLeft = 0;
    while (out.size() < want) {
        if (blockLeft == 0) {
            blockLeft = z.bits.Get(16);
            // The order is fixed: ReadCLength decodes through the first pt table, and the second
            // ReadPtLength then overwrites it.
            if (!z.ReadPtLength(NT, TBits, 3) || !z.ReadCLength() || !z.ReadPtLength(NP, PBits, -1))
                return false;
        }
        if (z.bits.RanOn()) return false;
        --blockLeft;
        unsigned code;
        if (!z.DecodeC(code)) return false;
        if (code <= 255) {
            out += static_cast<char>(code);
            continue;
        }
        unsigned position;
        if (!z.DecodeP(position)) return false;
        if (!CopyMatch(out, want, position, code - (256 - Threshold))) return false;
    }
    return true;
}

// Method 4: a length as a run of one bits picking a width and a value of
// that width (0 a literal byte follows), a position likewise from 9 bits.
unsigned DecodeRun(BitReader& bits, unsigned first, unsigned stop) {
    unsigned plus = 0, power = 1u << first, width = first;
    // With first 0 and stop 7, the bits 110 01 give width 2, plus 1 + 2 = 3 and value 4. At stop
    // no zero bit ends the run.
    for (; width < stop; ++width) {
        if (bits.Get(1) == 0) break;
        plus += power;
        power <<= 1;
    }
    return (width != 0 ? bits.Get(width) : 0) + plus;
}

bool DecodeFast(const unsigned char* in, std::size_t n, std::size_t want, std::string& out) {
    BitReader bits(in, n);
    while (out.size() < want) {
        if (bits.RanOn()) return false;
        const unsigned length = DecodeRun(bits, 0, 7);
        if (length == 0) {
            out += static_cast<char>(bits.Get(8));
            continue;
        }
        const unsigned position = DecodeRun(bits, 9, 13);
        // Value 1 is the shortest match, 3 bytes; the largest, 254, gives 256.
        if (!CopyMatch(out, want, position, length - 1 + Threshold)) return false;
    }
    return true;
}

} // namespace

ArjDecodeResult DecodeArjMember(unsigned method, const unsigned char* packed,
                                std::size_t packedSize, uint64_t size, uint32_t crc,
                                std::string& out, std::size_t limit) {
    out.clear();
    if (method > 4) return ArjDecodeResult::Unsupported;
    // Checked before the size is narrowed and reserved, so a huge stated size allocates nothing.
    if (size > limit) return ArjDecodeResult::TooLarge;
    const std::size_t want = static_cast<std::size_t>(size);
    out.reserve(want);
    bool ok = false;
    if (method == 0) {
        // Packed bytes beyond the stated size are ignored.
        ok = packedSize >= want;
        if (ok) out.assign(reinterpret_cast<const char*>(packed), want);
    } else if (method == 4) {
        ok = DecodeFast(packed, packedSize, want, out);
    } else {
        ok = DecodeHuffman(packed, packedSize, want, out);
    }
    if (!ok || out.size() != want ||
        Crc32(reinterpret_cast<const unsigned char*>(out.data()), out.size()) != crc) {
        out.clear();
        return ArjDecodeResult::Damaged;
    }
    return ArjDecodeResult::Ok;
}
