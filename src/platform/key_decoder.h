// From what the terminal sends to the program's key texts: a pure function
// over the typed characters (already decoded from the locale's encoding).
//
// Escape sequences are read whole: CSI (Esc [, parameters, intermediates,
// final byte) and SS3 (Esc O, then a letter). The xterm, vt220, rxvt and
// Linux console forms of the navigation and function keys are known here,
// plain and with Shift, Ctrl or Alt; the terminal description's own
// sequences (a table built at start-up) are matched first. A sequence that
// names no key is dropped whole, so it never becomes Esc plus letters.
// Mouse reports in xterm's SGR form (Esc [ < button ; column ; row M or m)
// are read whole: a press of the left button is a click key that carries
// its cell, a wheel step up or down is WheelLines Up or Down keys (marked
// as the wheel's, which only a screen that scrolls asks about), and any
// other report (a release, another button, motion, a malformed one) is
// dropped. The older X10 form (Esc [ M and three bytes) is dropped whole.
// Esc then a letter or digit is Alt+that key; Esc then anything else is the
// Esc key, and the rest is read on its own.
#pragma once

#include "platform/terminal.h"

#include <deque>
#include <string>
#include <string_view>
#include <vector>

// One sequence of the terminal description (starting with Esc) and the key
// code it stands for (a character code, or a negative scan code).
struct KeySequence {
    std::u32string seq;
    int key;
};
using KeyTable = std::vector<KeySequence>;

// Decodes as many whole keys of `input` as it holds, appending their texts
// to `out`, and returns the count of characters used. When `final` is false,
// a sequence that may still be arriving (a lone Esc, Esc [ without its
// final byte, a start of a table sequence) is left unused, so that the
// caller can wait a moment for the rest; when true, a lone Esc is the Esc
// key and an unfinished sequence is dropped. Characters without a CP437
// code are dropped.
size_t DecodeKeys(std::u32string_view input, const KeyTable& table, bool final,
                  std::deque<KeyText>& out);

// Up or Down keys a wheel step gives.
constexpr int WheelLines = 3;

// The key text of the k-th (from 0) of a wheel step's Up or Down keys: the
// key's own text with a mark after it, so that its code is still Up or Down.
KeyText WheelKeyText(int key, int k);
// True when `key` is one of a wheel step's keys; `first` then tells whether
// it is the step's first.
bool WheelKeyOf(std::string_view key, bool& first);

// The key text of a click at a 1-based cell (row and column kept to 1-255).
KeyText MouseClickText(int row, int col);
// True when `key` is a click; `row` and `col` are then its cell.
bool MouseClickOf(std::string_view key, int& row, int& col);

// The key text of a key code (a character, or 0 and the scan code).
KeyText KeyTextOf(int key);
