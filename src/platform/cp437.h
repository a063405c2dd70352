// Code page 437: the screen's character set, and its way to and from Unicode.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The glyph of every code, 0-255 (0 is a blank; 1-31 and 127 are the
// pictures the PC showed for them, not control characters).
char32_t Cp437ToUnicode(uint8_t code);

// The code of a typed Unicode character: printable ASCII as itself, the
// characters of codes 128-255 as those codes; -1 for anything else.
int UnicodeToCp437(char32_t c);

// Line drawing of a box or block code, for terminals that lack the glyphs:
// which of its arms it has (BoxUp | BoxDown | BoxLeft | BoxRight), or
// BoxShade / BoxBlock; 0 for other codes.
enum BoxShape : uint8_t {
    BoxUp = 1,
    BoxDown = 2,
    BoxLeft = 4,
    BoxRight = 8,
    BoxShade = 16,
    BoxBlock = 32,
};
uint8_t Cp437BoxShape(uint8_t code);

// A plain ASCII stand-in for a code (box lines as + - |, blocks as #).
char Cp437Ascii(uint8_t code);

// Appends a code point as UTF-8.
void AppendUtf8(std::string& out, char32_t c);

// A CP437 text as UTF-8: bytes below 128 as themselves, the others as
// their Unicode characters.
std::string Cp437TextToUtf8(std::string_view text);
