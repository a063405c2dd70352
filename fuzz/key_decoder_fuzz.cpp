// The key decoder over any stream of typed characters: it never reads
// outside its input, a final decode uses every character, and decoding in
// two pieces (the first left unfinished, as while the rest is on its way)
// gives the same keys as decoding the whole at once. Mouse reports come out
// as whole click keys with a cell on the screen's scale, or as the wheel's
// Up and Down keys, never as letters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>

#include "platform/key_decoder.h"

namespace {

std::u32string U(const char* s) {
    std::u32string u;
    for (; *s; ++s) u.push_back(static_cast<unsigned char>(*s));
    return u;
}

// Sequences of the kind terminal descriptions hold.
const KeyTable Table = {
    {U("\033OA"), -72}, {U("\033[[A"), -59}, {U("\033\t"), -15}, {U("\033[L"), -82},
    {U("\033Ow"), -67}, {U("\033[5;5~"), -132},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    std::u32string in;
    for (size_t i = 1; i < size; ++i) {
        char32_t c = data[i];
        if (c >= 0xF8 && i + 1 < size) c = 0x100 + (c - 0xF8) * 256 + data[++i]; // wide characters
        in.push_back(c);
    }
    std::deque<KeyText> whole;
    if (DecodeKeys(in, Table, true, whole) != in.size()) std::abort();

    size_t split = in.empty() ? 0 : data[0] % (in.size() + 1);
    std::deque<KeyText> pieces;
    size_t used = DecodeKeys(std::u32string_view(in).substr(0, split), Table, false, pieces);
    if (used > split) std::abort();
    if (DecodeKeys(std::u32string_view(in).substr(used), Table, true, pieces) != in.size() - used)
        std::abort();
    if (pieces != whole) std::abort();
    for (const KeyText& k : whole) {
        int row = 0, col = 0;
        if (MouseClickOf(k, row, col)) {
            if (row < 1 || row > 255 || col < 1 || col > 255) std::abort();
            continue;
        }
        bool first = false;
        if (WheelKeyOf(k, first)) continue; // a wheel step's Up or Down, marked as the wheel's
        if (k.empty() || k.size() > 2) std::abort();
    }
    return 0;
}
