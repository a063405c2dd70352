#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// An entry's position is its code, so adding or dropping one shifts all that follow.
constexpr char32_t Glyphs[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C, // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, // 18
    ' ', '!', '"', '#', '$', '%', '&', '\'', '(', ')', '*', '+', ',', '-', '.', '/', // 20
    '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', ':', ';', '<', '=', '>', '?', // 30
    '@', 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', // 40
    'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', '[', '\\', ']', '^', '_', // 50
    '`', 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', // 60
    'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y', 'z', '{', '|', '}', '~', 0x2302, // 70
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0, // F8
};

// Typed characters that mean a code although they are not its glyph.
constexpr std::pair<char32_t, uint8_t> Aliases[] = {
    {0x03B2, 0xE1}, // beta for sharp s
    {0x03BC, 0xE6}, // mu for micro
    {0x2208, 0xEE}, // element-of for epsilon
    {0x03A0, 0xE3}, // capital pi
};

// Pairs of character and code, sorted by character for the search in UnicodeToCp437. The array is
// filled exactly: 128 glyphs, then the aliases; a slot left over would be a zero pair sorted to
// the front.
struct Reverse {
    std::array<std::pair<char32_t, uint8_t>, 128 + std::size(Aliases)> map{};
    Reverse() {
        size_t n = 0;
        // Codes below 128 stay out, so the pictures of 1-31 and 127 have no way back.
        for (int c = 128; c < 256; ++c) map[n++] = {Glyphs[c], uint8_t(c)};
        for (auto a : Aliases) map[n++] = a;
        std::sort(map.begin(), map.end());
    }
};

// Arms of the box codes 179-218.
constexpr uint8_t U = BoxUp, D = BoxDown, L = BoxLeft, R = BoxRight;
// Indexed by code minus 179. Single and double lines share their arms: 196 and 205 both give L |
// R.
constexpr uint8_t BoxArms[218 - 179 + 1] = {
    U | D,         U | D | L,     U | D | L,     U | D | L, // 179-182
    D | L,         D | L,         U | D | L,     U | D,     // 183-186
    D | L,         U | L,         U | L,         U | L,     // 187-190
    D | L,         U | R,         U | L | R,     D | L | R, // 191-194
    U | D | R,     L | R,         U | D | L | R, U | D | R, // 195-198
    U | D | R,     U | R,         D | R,         U | L | R, // 199-202
    D | L | R,     U | D | R,     L | R,         U | D | L | R, // 203-206
    U | L | R,     U | L | R,     D | L | R,     D | L | R, // 207-210
    U | R,         U | R,         D | R,         D | R,     // 211-214
    U | D | L | R, U | D | L | R, U | L,         D | R,     // 215-218
};

} // namespace

char32_t Cp437ToUnicode(uint8_t code) { return Glyphs[code]; }

int UnicodeToCp437(char32_t c) {
    if (c >= 0x20 && c < 0x7F) return int(c);
    static const Reverse rev;
    // Pairs compare by character, then code, so a probe with code 0 lands on the entry for c if
    // there is one. 0x03BC finds 0xE6; 0x263A stops at another character and gives -1.
    auto it = std::lower_bound(rev.map.begin(), rev.map.end(), std::pair<char32_t, uint8_t>{c, 0});
    return it != rev.map.end() && it->first == c ? it->second : -1;
}

uint8_t Cp437BoxShape(uint8_t code) {
    if (code >= 176 && code <= 178) return BoxShade;
    if (code >= 179 && code <= 218) return BoxArms[code - 179];
    if (code >= 219 && code <= 223) return BoxBlock;
    return 0;
}

char Cp437Ascii(uint8_t code) {
    uint8_t s = Cp437BoxShape(code);
    if (s & (BoxShade | BoxBlock)) return '#';
    // Compared whole, not by bit: a corner or junction also has some of these arms and must fall
    // through to '+'.
    if (s == (BoxLeft | BoxRight)) return '-';
    if (s == (BoxUp | BoxDown)) return '|';
    if (s) return '+';
    if (code >= 0x20 && code < 0x7F) return char(code);
    switch (code) {
    case 0: case 255: return ' ';
    case 16: case 26: return '>';
    case 17: case 27: return '<';
    case 24: case 30: return '^';
    case 25: case 31: return 'v';
    case 254: return '#';
    case 251: return '*'; // the check mark of the Config menu
    default: return code < 0x20 ? '*' : '?';
    }
}

void AppendUtf8(std::string& out, char32_t u) {
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        // The top four bits go in the lead byte, then six in each following byte: 0x2502 becomes
        // E2 94 82.
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (u >> 18));
        out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

std::string Cp437TextToUtf8(std::string_view text) {
    std::string utf8;
    utf8.reserve(text.size());
    // Read as unsigned, since a signed char would make bytes from 128 up negative and let them
    // pass the ASCII test below.
    for (unsigned char c : text) {
        // Control bytes pass unchanged too, so a newline stays a newline instead of becoming the
        // picture of code 10.
        if (c < 0x80)
            utf8 += static_cast<char>(c);
        else
            AppendUtf8(utf8, Cp437ToUnicode(c));
    }
    return utf8;
}
