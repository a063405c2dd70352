/*
 * Feeds bursts of curses input events to DecodeBurst and compares the key codes that come out. A
 * burst is input that arrived together, which is what lets an Esc be read as the start of an Alt
 * key or as a key of its own.
 */
#include "platform/curses_keys.h"

#include "console/keys.h"

// Must stand before the include, since curses.h declares its wide-character parts according to it.
#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <gtest/gtest.h>

namespace {

// The flag separates a curses key number from a typed character, so the same number cannot be
// taken for the other kind.
InputEvent Ch(int c) { return {false, c}; }
InputEvent Fn(int k) { return {true, k}; }

// Folds each text to one number: two characters starting with zero become the negative of the
// second byte, others their first byte. The uint8_t casts keep a code such as 130 positive where
// char is signed.
std::vector<int> Decode(const std::vector<InputEvent>& burst) {
    std::deque<KeyText> out;
    DecodeBurst(burst, out);
    std::vector<int> codes;
    for (const auto& k : out) codes.push_back(k.size() == 2 && k[0] == '\0' ? -int(uint8_t(k[1])) : int(uint8_t(k[0])));
    return codes;
}

TEST(CursesKeys, BurstsBecomeKeyCodes) {
    // The number lies above the keys curses names itself, so the last case decodes only because of
    // this binding.
    BindFunctionKey(KEY_MAX + 40, Key::CtrlPgUp);
    const struct {
        std::vector<InputEvent> burst;
        std::vector<int> keys;
    } cases[] = {
        {{Ch(27)}, {Key::Esc}},
        {{Ch(27), Ch('f')}, {Key::AltLetter('F')}},
        {{Ch(27), Ch('X')}, {Key::AltLetter('X')}},
        {{Ch(27), Ch('1')}, {Key::AltDigit('1')}},
        {{Ch(27), Ch('0')}, {Key::AltDigit('0')}},
        {{Ch(27), Ch(27)}, {Key::Esc, Key::Esc}},
        {{Ch(27), Ch(27), Ch('w')}, {Key::Esc, Key::AltLetter('W')}},
        {{Ch(27), Ch(',')}, {Key::Esc, ','}},
        {{Ch(27), Fn(KEY_UP)}, {Key::Esc, Key::Up}}, // Esc typed ahead of an arrow key
        {{Ch(27), Fn(KEY_F(10)), Ch(27)}, {Key::Esc, Key::F10, Key::Esc}},
        {{Ch('a'), Ch(27)}, {'a', Key::Esc}},
        {{Fn(KEY_UP), Fn(KEY_DOWN), Fn(KEY_PPAGE), Fn(KEY_NPAGE)}, {Key::Up, Key::Down, Key::PgUp, Key::PgDn}},
        {{Fn(KEY_HOME), Fn(KEY_END), Fn(KEY_IC), Fn(KEY_DC)}, {Key::Home, Key::End, Key::Ins, Key::Del}},
        {{Fn(KEY_BTAB), Fn(KEY_F(9)), Fn(KEY_F(10))}, {Key::ShiftTab, Key::F9, Key::F10}},
        {{Fn(KEY_BACKSPACE), Ch(127), Ch(8), Fn(KEY_ENTER), Ch(13), Ch(9)},
         {Key::Backspace, Key::Backspace, Key::Backspace, Key::Enter, Key::Enter, Key::Tab}},
        {{Ch(2), Ch(20)}, {Key::CtrlB, Key::CtrlT}},
        {{Ch(0xE9), Ch(0x2591), Ch(0x20AC), Ch(0x263A)}, {130, 176}}, // no code: dropped
        {{Fn(KEY_MAX + 40), Fn(KEY_MOUSE)}, {Key::CtrlPgUp}},
    };
    for (const auto& c : cases) EXPECT_EQ(Decode(c.burst), c.keys);
}

TEST(CursesKeys, EveryAltLetterAndDigit) {
    for (char c = 'A'; c <= 'Z'; ++c) {
        EXPECT_EQ(Decode({Ch(27), Ch(c)}), std::vector<int>{Key::AltLetter(c)}) << c;
        // Adding 32 gives the lower case letter in ASCII, 65 to 97 for A; both cases must give the
        // same Alt code.
        EXPECT_EQ(Decode({Ch(27), Ch(c + 32)}), std::vector<int>{Key::AltLetter(c)}) << c;
    }
    for (char c = '0'; c <= '9'; ++c) EXPECT_EQ(Decode({Ch(27), Ch(c)}), std::vector<int>{Key::AltDigit(c)});
}

} // namespace
