// Key codes: one signed integer per key. Ordinary keys are their character
// code (1-255); keys without a character are the negative scan code.
#pragma once

namespace Key {
constexpr int Backspace = 8;
constexpr int Tab = 9;
constexpr int Enter = 13;
constexpr int Esc = 27;
constexpr int ShiftTab = -15;
constexpr int Home = -71;
constexpr int Up = -72;
constexpr int PgUp = -73;
constexpr int Left = -75;
constexpr int Right = -77;
constexpr int End = -79;
constexpr int Down = -80;
constexpr int PgDn = -81;
constexpr int Ins = -82;
constexpr int Del = -83;
constexpr int CtrlPgDn = -118;
constexpr int CtrlPgUp = -132;
constexpr int F9 = -67;
constexpr int F10 = -68;
constexpr int AltC = -46;
constexpr int AltR = -19;
constexpr int AltS = -31;
constexpr int CtrlB = 2;
constexpr int CtrlL = 12;
constexpr int CtrlT = 20;

// Alt+letter: the scan code of the letter's key, negated (Alt-Q -16 .. Alt-M -50).
constexpr int AltLetter(char upper) {
    constexpr int scan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                              49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    return (upper >= 'A' && upper <= 'Z') ? -scan[upper - 'A'] : 0;
}
// Alt+digit: Alt-1 .. Alt-9 are -120 .. -128, Alt-0 is -129.
constexpr int AltDigit(char digit) {
    return digit == '0' ? -129 : (digit >= '1' && digit <= '9') ? -(120 + digit - '1') : 0;
}
// The letter or digit of an Alt key code, or 0 when the code is not one.
constexpr char AltKeyChar(int code) {
    for (char c = 'A'; c <= 'Z'; ++c)
        if (AltLetter(c) == code) return c;
    for (char c = '0'; c <= '9'; ++c)
        if (AltDigit(c) == code) return c;
    return 0;
}
} // namespace Key
