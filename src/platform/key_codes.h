// Key codes, defined once: one signed integer per key. Ordinary keys are
// their character code (1-255); keys without a character are the negative
// scan code the PC keyboard gives them. Every other place names them.
#pragma once

namespace Key {

// Keys with a character.
constexpr int CtrlA = 1;
constexpr int CtrlB = 2;
constexpr int Backspace = 8;
constexpr int Tab = 9;
constexpr int CtrlL = 12;
constexpr int Enter = 13;
constexpr int CtrlT = 20;
constexpr int Esc = 27;

// Navigation keys: plain (Shift gives the same), with Ctrl, with Alt.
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
constexpr int CtrlLeft = -115;
constexpr int CtrlRight = -116;
constexpr int CtrlEnd = -117;
constexpr int CtrlPgDn = -118;
constexpr int CtrlHome = -119;
constexpr int CtrlPgUp = -132;
constexpr int CtrlUp = -141;
constexpr int CtrlDown = -145;
constexpr int CtrlIns = -146;
constexpr int CtrlDel = -147;
constexpr int AltHome = -151;
constexpr int AltUp = -152;
constexpr int AltPgUp = -153;
constexpr int AltLeft = -155;
constexpr int AltRight = -157;
constexpr int AltEnd = -159;
constexpr int AltDown = -160;
constexpr int AltPgDn = -161;
constexpr int AltIns = -162;
constexpr int AltDel = -163;

// A click of the left mouse button: its key text also carries the cell
// (MouseClickText in the key decoder).
constexpr int MouseClick = -240;

// Function keys F1-F12: plain, with Shift, with Ctrl, with Alt.
constexpr int F1 = -59, F2 = -60, F3 = -61, F4 = -62, F5 = -63, F6 = -64;
constexpr int F7 = -65, F8 = -66, F9 = -67, F10 = -68, F11 = -133, F12 = -134;
constexpr int ShiftF1 = -84, ShiftF2 = -85, ShiftF3 = -86, ShiftF4 = -87, ShiftF5 = -88;
constexpr int ShiftF6 = -89, ShiftF7 = -90, ShiftF8 = -91, ShiftF9 = -92, ShiftF10 = -93;
constexpr int ShiftF11 = -135, ShiftF12 = -136;
constexpr int CtrlF1 = -94, CtrlF2 = -95, CtrlF3 = -96, CtrlF4 = -97, CtrlF5 = -98;
constexpr int CtrlF6 = -99, CtrlF7 = -100, CtrlF8 = -101, CtrlF9 = -102, CtrlF10 = -103;
constexpr int CtrlF11 = -137, CtrlF12 = -138;
constexpr int AltF1 = -104, AltF2 = -105, AltF3 = -106, AltF4 = -107, AltF5 = -108;
constexpr int AltF6 = -109, AltF7 = -110, AltF8 = -111, AltF9 = -112, AltF10 = -113;
constexpr int AltF11 = -139, AltF12 = -140;

// Alt+letter: the scan code of the letter's key (Alt-Q -16 .. Alt-M -50).
constexpr int AltA = -30, AltB = -48, AltC = -46, AltD = -32, AltE = -18, AltF = -33;
constexpr int AltG = -34, AltH = -35, AltI = -23, AltJ = -36, AltK = -37, AltL = -38;
constexpr int AltM = -50, AltN = -49, AltO = -24, AltP = -25, AltQ = -16, AltR = -19;
constexpr int AltS = -31, AltT = -20, AltU = -22, AltV = -47, AltW = -17, AltX = -45;
constexpr int AltY = -21, AltZ = -44;
// Alt+digit: Alt-1 .. Alt-9 are -120 .. -128, Alt-0 is -129.
constexpr int Alt1 = -120, Alt2 = -121, Alt3 = -122, Alt4 = -123, Alt5 = -124;
constexpr int Alt6 = -125, Alt7 = -126, Alt8 = -127, Alt9 = -128, Alt0 = -129;

// The same keys as tables, for the decoders.
constexpr int AltLetters[26] = {AltA, AltB, AltC, AltD, AltE, AltF, AltG, AltH, AltI,
                                AltJ, AltK, AltL, AltM, AltN, AltO, AltP, AltQ, AltR,
                                AltS, AltT, AltU, AltV, AltW, AltX, AltY, AltZ};
constexpr int AltDigits[10] = {Alt0, Alt1, Alt2, Alt3, Alt4, Alt5, Alt6, Alt7, Alt8, Alt9};
// F1-F12 by row: plain, Shift, Ctrl, Alt.
constexpr int FunctionKeys[4][12] = {
    {F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12},
    {ShiftF1, ShiftF2, ShiftF3, ShiftF4, ShiftF5, ShiftF6, ShiftF7, ShiftF8, ShiftF9, ShiftF10,
     ShiftF11, ShiftF12},
    {CtrlF1, CtrlF2, CtrlF3, CtrlF4, CtrlF5, CtrlF6, CtrlF7, CtrlF8, CtrlF9, CtrlF10, CtrlF11,
     CtrlF12},
    {AltF1, AltF2, AltF3, AltF4, AltF5, AltF6, AltF7, AltF8, AltF9, AltF10, AltF11, AltF12},
};

// Alt+letter of a capital letter; 0 for anything else.
constexpr int AltLetter(char upper) {
    return (upper >= 'A' && upper <= 'Z') ? AltLetters[upper - 'A'] : 0;
}
// Alt+digit of a digit; 0 for anything else.
constexpr int AltDigit(char digit) {
    return (digit >= '0' && digit <= '9') ? AltDigits[digit - '0'] : 0;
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
