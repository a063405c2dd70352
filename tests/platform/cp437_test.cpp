/*
 * Checks how code page 437 bytes turn into Unicode glyphs, how typed characters turn back into
 * bytes, and which ASCII characters and line arms stand in for the drawing codes. The second test
 * feeds the first mapping into the reverse one, so an error in either direction shows up there.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Cp437, GlyphsOfTheScreenCharacters) {
    const std::pair<int, char32_t> cases[] = {
        {0, U' '},      {1, 0x263A},   {7, 0x2022},   {24, 0x2191},  {31, 0x25BC},
        {'A', U'A'},    {127, 0x2302}, {130, 0x00E9}, {176, 0x2591}, {177, 0x2592},
        {178, 0x2593},  {179, 0x2502}, {186, 0x2551}, {196, 0x2500}, {201, 0x2554},
        {205, 0x2550},  {213, 0x2552}, {219, 0x2588}, {251, 0x221A}, {255, 0x00A0},
    };
    for (auto [code, glyph] : cases) EXPECT_EQ(Cp437ToUnicode(uint8_t(code)), glyph) << code;
    std::set<char32_t> seen;
    // A set drops duplicates, so two codes sharing one glyph would leave it short of 255.
    for (int c = 1; c < 256; ++c) seen.insert(Cp437ToUnicode(uint8_t(c)));
    EXPECT_EQ(seen.size(), 255u); // every code but the blank 0 has its own glyph
}

TEST(Cp437, TypedCharactersBackToCodes) {
    for (int c = 32; c < 256; ++c) {
        // Code 127 shows a picture, 0x2302, which the reverse mapping answers with -1 as it does
        // for the pictures below 32, so neither can make the round trip.
        if (c == 127) continue;
        EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(uint8_t(c))), c) << c;
    }
    EXPECT_EQ(UnicodeToCp437(0x03B2), 0xE1); // beta typed for sharp s
    EXPECT_EQ(UnicodeToCp437(0x20AC), -1);   // the euro sign has no code
    EXPECT_EQ(UnicodeToCp437(0x263A), -1);   // pictures of control codes are not typed
    EXPECT_EQ(UnicodeToCp437(0x2302), -1);
}

TEST(Cp437, LineDrawingStandIns) {
    const std::pair<int, char> cases[] = {
        {196, '-'}, {205, '-'}, {179, '|'}, {186, '|'}, {201, '+'}, {218, '+'}, {206, '+'},
        {176, '#'}, {219, '#'}, {'x', 'x'}, {24, '^'}, {0, ' '}, {251, '*'},
    };
    for (auto [code, ascii] : cases) EXPECT_EQ(Cp437Ascii(uint8_t(code)), ascii) << code;
    // A shape is a set of arm bits: 195, a vertical line with a branch to the right, has up, down
    // and right, and a code that draws no line gives 0.
    EXPECT_EQ(Cp437BoxShape(201), BoxDown | BoxRight);
    EXPECT_EQ(Cp437BoxShape(188), BoxUp | BoxLeft);
    EXPECT_EQ(Cp437BoxShape(195), BoxUp | BoxDown | BoxRight);
    EXPECT_EQ(Cp437BoxShape(202), BoxUp | BoxLeft | BoxRight);
    EXPECT_EQ(Cp437BoxShape('a'), 0);
}

} // namespace
