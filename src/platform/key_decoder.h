// From what the terminal sends to the program's key texts: a pure function
// over the typed characters (already decoded from the locale's encoding).
//
// Escape sequences are read whole: CSI (Esc [, parameters, intermediates,
// final byte) and SS3 (Esc O, then a letter). The xterm, vt220, rxvt and
// Linux console forms of the navigation and function keys are known here,
// plain and with Shift, Ctrl or Alt; the terminal description's own
// sequences (a table built at start-up) are matched first. A sequence that
// names no key is dropped whole, so it never becomes Esc plus letters.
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

// The key text of a key code (a character, or 0 and the scan code).
KeyText KeyTextOf(int key);
