// From what the terminal library reads to the program's key texts.
//
// The library hands over typed characters (already decoded from the
// locale's encoding) and function-key codes (its own KEY_ values, or codes
// bound at start-up for sequences it lacks). A terminal sends Alt+key as Esc
// followed by the key, so keys are decoded a burst at a time: everything
// readable at once, after the library's short Esc delay.
#pragma once

#include "platform/terminal.h"

#include <deque>
#include <vector>

struct InputEvent {
    bool function; // true: a function-key code; false: a typed character
    int value;
};

// Makes a function-key code (one bound at start-up) stand for a key code of
// the program (a negative scan code).
void BindFunctionKey(int code, int keyCode);
bool FunctionKeyHasMeaning(int code);

// Appends the keys of one burst to `out`. Esc then a letter or digit is
// Alt+that key; any other Esc is the Esc key (one followed by a function key
// is Esc and then that key). Characters without a CP437 code and
// function keys without a meaning here are dropped.
void DecodeBurst(const std::vector<InputEvent>& burst, std::deque<KeyText>& out);
