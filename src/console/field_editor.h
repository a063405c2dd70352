// The single-line field editor behind every typed value of the program.
//
// EditField edits `text` in place on the screen, in a field as wide as the
// text, and returns when the user presses a key it does not handle itself;
// the caller judges that ending key (accept, cancel, next field, ...).
//
// Start modes (`key` on entry):
//   1  resume at the column where the previous edit ended
//   2  resume with the cursor at column `col` (kept inside the field)
//   any other value: a fresh start (text drawn, cursor on the first cell)
// A resume works on the field remembered from the previous call (position,
// width, insert mode); when there is none it acts as a fresh start.
//
// Keys handled inside the field: printable characters (32-255), Backspace,
// Del, Left, Right, Home, End, Ins (insert/overtype), Alt-C (clear), Alt-R
// (restore the text the call began with). Backspace or Left on the first
// cell, Right on the last cell, a character typed into the last cell, every
// other control character and every other extended key end the edit.
//
// On return: `text` holds the field's characters (same length as on entry),
// `usedLength` the count up to and including the last non-blank character,
// `key` the ending key code (see keys.h). An empty text returns at once and
// changes nothing.
#pragma once

#include <string>

#include "console/screen.h"

// What a field takes: any character, or only those of a number
// (0-9 - + . E e).
enum class FieldInput { Any, Numeric };
// Letters as typed, or made capitals.
enum class FieldCase { AsTyped, Upper };
// The field's attribute while it is edited and once the edit ends.
struct FieldColours {
    int whileEditing;
    int afterwards;
};

void EditField(std::string& text, int& usedLength, int& key, FieldInput input, FieldCase letters,
               FieldColours colours, ScreenPos at);
