/*
 * Unpacks one member of an arc archive into a string and checks it against its stated size and
 * CRC. DecodeArcMember picks the decoder by method number; Unsqueeze and Unlzw send their bytes
 * through a Sink, which may pass them on to the run-length stage. The sink bounds the output, and
 * its overflow flag stops the decoders early. The decoders accept data that simply ends, so a
 * member cut short is found only by the final size and CRC test.
 */
#include "viewers/arc_decode.h"

#include <vector>

namespace {

constexpr unsigned char RepeatMark = 0x90;

// The run-length stage: 0x90 n repeats the byte before it n - 1 more
// times; 0x90 0 is a 0x90 itself. Output past the wanted size is dropped
// and counted as damage.
class RunLength {
  public:
    RunLength(std::string& out, std::size_t size) : out_(out), size_(size) {}
    void Put(unsigned char c) {
        // The bytes 41 90 04 (hex) give "AAAA": one A by itself and three more here. A literal
        // 0x90 does not change last_, so a repeat right after it still repeats the earlier byte.
        if (repeat_) {
            repeat_ = false;
            if (c == 0)
                Emit(RepeatMark);
            else
                for (unsigned n = c; n > 1 && !overflow_; --n)
                    Emit(last_);
            return;
        }
        if (c == RepeatMark) {
            repeat_ = true;
            return;
        }
        Emit(c);
        last_ = c;
    }
    bool Overflow() const { return overflow_; }

  private:
    void Emit(unsigned char c) {
        if (out_.size() >= size_)
            overflow_ = true;
        else
            out_ += static_cast<char>(c);
    }
    std::string& out_;
    std::size_t size_;
    unsigned char last_ = 0;
    bool repeat_ = false;
    bool overflow_ = false;
};

// Where the bytes go: straight out, or through the run-length stage.
class Sink {
  public:
    // Both this class and its run-length stage append to the same string, so the two size tests
    // measure the same output.
    Sink(std::string& out, std::size_t size, bool runLength)
        : out_(out), size_(size), runLength_(runLength), rle_(out, size) {}
    void Put(unsigned char c) {
        if (runLength_)
            rle_.Put(c);
        else if (out_.size() >= size_)
            overflow_ = true;
        else
            out_ += static_cast<char>(c);
    }
    bool Overflow() const { return overflow_ || rle_.Overflow(); }
    bool Full() const { return out_.size() >= size_; }

  private:
    std::string& out_;
    std::size_t size_;
    bool runLength_;
    RunLength rle_;
    bool overflow_ = false;
};

// Decodes by walking a binary tree. The data holds a 16-bit node count, then four bytes per node
// (two signed 16-bit children, low byte first), then the bits, lowest bit of each byte first. With
// 3 nodes the bits start at byte 14.
bool Unsqueeze(const unsigned char* in, std::size_t n, Sink& sink) {
    constexpr int EndOfData = 256;
    if (n < 2) return false;
    const std::size_t nodes = in[0] | in[1] << 8;
    // Together with the test of next below, this keeps every child() read inside the input.
    if (nodes > 256 || 2 + nodes * 4 > n) return false;
    auto child = [&](std::size_t node, int bit) {
        const unsigned char* p = in + 2 + node * 4 + bit * 2;
        return static_cast<int16_t>(p[0] | p[1] << 8);
    };
    if (nodes == 0) return true; // an empty member
    std::size_t node = 0;
    for (std::size_t bitAt = (2 + nodes * 4) * 8; bitAt < n * 8; ++bitAt) {
        const int bit = in[bitAt / 8] >> (bitAt % 8) & 1;
        const int next = child(node, bit);
        if (next >= 0) {
            if (static_cast<std::size_t>(next) >= nodes) return false;
            node = static_cast<std::size_t>(next);
            continue;
        }
        // A negative child is a leaf: -1 stands for byte 0, -66 for byte 65 and -257 for the end
        // code 256.
        const int value = -(next + 1);
        if (value == EndOfData) return true;
        if (value > EndOfData) return false;
        sink.Put(static_cast<unsigned char>(value));
        if (sink.Overflow()) return false;
        node = 0;
    }
    return true; // arc may end the data without the end code: the size and CRC decide
}

// LZW as Unix compress writes it: codes of 9 bits and up, least
// significant bit first, read a group of 8 codes (width bytes) at a time;
// a wider code or a clear starts a new group. Code 256 clears the table.
class LzwCodes {
  public:
    LzwCodes(const unsigned char* in, std::size_t n, int maxBits)
        : in_(in), n_(n), maxBits_(maxBits) {}
    // The next code, or -1 at the end of the data.
    int Next(unsigned freeEntry, bool& clear) {
        // A new group is read when the codes must change width, after a clear, or when the group
        // is used up. What is left of the old group is skipped, since at_ has already moved past
        // it.
        if (clear || bit_ >= bits_ || freeEntry > maxCode_) {
            if (freeEntry > maxCode_ && width_ < maxBits_) {
                ++width_;
                // When freeEntry reaches 512 the width goes from 9 to 10 and the limit to 1023. At
                // a final width of 12 the limit is 4096, which freeEntry reaches but never passes,
                // so the width stays.
                maxCode_ = width_ == maxBits_ ? (1u << maxBits_) : (1u << width_) - 1;
            }
            if (clear) {
                width_ = 9;
                maxCode_ = (1u << width_) - 1;
                clear = false;
            }
            if (at_ >= n_) return -1;
            const std::size_t take = std::min<std::size_t>(width_, n_ - at_);
            group_ = in_ + at_;
            at_ += take;
            bit_ = 0;
            // Counts the bit positions where a whole code can still start. Nine bytes at width 9
            // give 72 - 8 = 64, room for eight codes; a last group of five bytes gives 32, so
            // codes start at bits 0, 9, 18 and 27.
            bits_ = take * 8 < static_cast<std::size_t>(width_) ? 0 : take * 8 - (width_ - 1);
            if (bits_ == 0) return -1;
        }
        unsigned code = 0;
        for (int i = 0; i < width_; ++i, ++bit_)
            code |= static_cast<unsigned>(group_[bit_ / 8] >> (bit_ % 8) & 1) << i;
        return static_cast<int>(code);
    }

  private:
    const unsigned char* in_;
    std::size_t n_;
    int maxBits_;
    int width_ = 9;
    unsigned maxCode_ = (1u << 9) - 1;
    std::size_t at_ = 0;
    const unsigned char* group_ = nullptr;
    std::size_t bit_ = 0, bits_ = 0;
};

bool Unlzw(const unsigned char* in, std::size_t n, int maxBits, Sink& sink) {
    constexpr unsigned Clear = 256, First = 257;
    const unsigned tableSize = 1u << maxBits;
    std::vector<uint16_t> prefix(tableSize, 0);
    std::vector<unsigned char> suffix(tableSize, 0);
    for (unsigned i = 0; i < 256; ++i)
        suffix[i] = static_cast<unsigned char>(i);
    std::vector<unsigned char> stack;
    LzwCodes codes(in, n, maxBits);
    unsigned freeEntry = First;
    bool clear = false;
    int old = codes.Next(freeEntry, clear);
    if (old < 0) return true;
    // No strings exist yet, so the first code has to be a plain byte.
    if (old >= 256) return false;
    unsigned char last = static_cast<unsigned char>(old);
    sink.Put(last);
    for (;;) {
        int code = codes.Next(freeEntry, clear);
        if (code < 0) return true;
        if (static_cast<unsigned>(code) == Clear) {
            clear = true;
            // The next entry, which still joins the string before the clear to the one after it,
            // thus falls on 256, the number of the clear code itself. Useful entries start again
            // at 257.
            freeEntry = First - 1;
            code = codes.Next(freeEntry, clear);
            if (code < 0) return true;
        }
        const unsigned incode = static_cast<unsigned>(code);
        unsigned c = incode;
        stack.clear();
        // A code may name the entry that is only about to be made: the previous string followed by
        // its own first byte. With old 65 ('A') and code 257 still free, the output is "AA".
        // Anything beyond that entry cannot be valid.
        if (c >= freeEntry) {
            if (c > freeEntry) return false;
            stack.push_back(last);
            c = static_cast<unsigned>(old);
        }
        // The chain runs from the last byte of the string to its first, so the stack is emptied
        // backwards. The stack limit ends a chain that loops.
        while (c >= 256) {
            if (c >= tableSize || stack.size() > tableSize) return false;
            stack.push_back(suffix[c]);
            c = prefix[c];
        }
        last = suffix[c];
        stack.push_back(last);
        for (auto it = stack.rbegin(); it != stack.rend(); ++it)
            sink.Put(*it);
        if (sink.Overflow()) return false;
        // A full table is kept as it is, and codes go on being decoded with it until a clear.
        if (freeEntry < tableSize) {
            prefix[freeEntry] = static_cast<uint16_t>(old);
            suffix[freeEntry] = last;
            ++freeEntry;
        }
        old = static_cast<int>(incode);
    }
}

} // namespace

// Bitwise CRC-16 that starts at 0 and shifts right, lowest bit first; the single byte 01 gives
// C0C1 (hex).
uint16_t ArcCrc16(const unsigned char* data, std::size_t size) {
    uint16_t crc = 0;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
}

// Leaves data in out only with Ok; with each other result out is empty.
ArcDecodeResult DecodeArcMember(unsigned method, const unsigned char* packed,
                                std::size_t packedSize, uint64_t size, uint16_t crc,
                                std::string& out, std::size_t limit) {
    out.clear();
    // Tested before the cast, so that size is known to fit in size_t.
    if (size > limit) return ArcDecodeResult::TooLarge;
    const std::size_t want = static_cast<std::size_t>(size);
    bool ok = false;
    switch (method) {
    case 1:
    case 2:
        if (packedSize < want) return ArcDecodeResult::Damaged;
        out.assign(reinterpret_cast<const char*>(packed), want);
        ok = true;
        break;
    case 3: {
        Sink sink(out, want, true);
        for (std::size_t i = 0; i < packedSize && !sink.Overflow(); ++i)
            sink.Put(packed[i]);
        ok = !sink.Overflow();
        break;
    }
    case 4: {
        Sink sink(out, want, true);
        ok = Unsqueeze(packed, packedSize, sink) && !sink.Overflow();
        break;
    }
    case 8: {
        Sink sink(out, want, true);
        // The first byte gives the largest code width and is checked before it sets the table
        // size; the codes follow it.
        ok = packedSize >= 1 && packed[0] >= 9 && packed[0] <= 12 &&
             Unlzw(packed + 1, packedSize - 1, packed[0], sink) && !sink.Overflow();
        break;
    }
    case 9: {
        Sink sink(out, want, false);
        // This method has no width byte: the limit is fixed at 13 bits, and the bytes skip the
        // run-length stage.
        ok = Unlzw(packed, packedSize, 13, sink) && !sink.Overflow();
        break;
    }
    default:
        return ArcDecodeResult::Unsupported;
    }
    if (!ok || out.size() != want ||
        ArcCrc16(reinterpret_cast<const unsigned char*>(out.data()), out.size()) != crc) {
        out.clear();
        return ArcDecodeResult::Damaged;
    }
    return ArcDecodeResult::Ok;
}
