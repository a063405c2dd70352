#include "viewers/text_utf8.h"

#include "platform/cp437.h"

namespace {

constexpr char StandIn = '?';

// The sequence length a lead byte announces (0: not a lead byte) and the
// bits of the lead byte that belong to the character.
int SequenceLength(int lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Whether the sequence of `length` bytes, the lead `b[0]`, is well formed
// (no overlong form, no surrogate, nothing above U+10FFFF); the character.
bool Decode(const int* b, int length, char32_t& c) {
    c = static_cast<char32_t>(b[0] & (0x7F >> length));
    for (int i = 1; i < length; ++i) {
        if ((b[i] & 0xC0) != 0x80) return false;
        c = (c << 6) | static_cast<char32_t>(b[i] & 0x3F);
    }
    if (length == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) return false;
    if (length == 4 && (c < 0x10000 || c > 0x10FFFF)) return false;
    return true;
}

} // namespace

bool LooksLikeUtf8(const char* bytes, std::size_t n, bool complete) {
    bool wide = false;
    for (std::size_t i = 0; i < n;) {
        const int lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        const int length = SequenceLength(lead);
        if (length == 0) return false;
        if (i + static_cast<std::size_t>(length) > n) {
            // Cut off at the end of a sample: valid so far is enough.
            if (complete) return false;
            for (std::size_t j = i + 1; j < n; ++j)
                if ((static_cast<unsigned char>(bytes[j]) & 0xC0) != 0x80) return false;
            return true;
        }
        int b[4];
        for (int k = 0; k < length; ++k)
            b[k] = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
        char32_t c;
        if (!Decode(b, length, c)) return false;
        wide = true;
        i += static_cast<std::size_t>(length);
    }
    return wide;
}

bool SourceLooksLikeUtf8(TextSource& s) {
    RewindTextSource(s);
    return LooksLikeUtf8(s.buffer.data(), static_cast<std::size_t>(s.valid), s.endInBuffer);
}

int DecodeUtf8At(TextSource& s, long long at, int lead, char32_t& c) {
    const int length = SequenceLength(lead);
    if (length == 0) return 0;
    int b[4] = {lead, 0, 0, 0};
    for (int k = 1; k < length; ++k) {
        b[k] = SourceByte(s, at + k);
        if (b[k] < 0) return 0;
    }
    return Decode(b, length, c) ? length : 0;
}

int CellForCharacter(char32_t c) {
    const int code = UnicodeToCp437(c);
    return code < 0 ? StandIn : code;
}
