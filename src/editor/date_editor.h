// The date editor of the Add File form, also used by the user editor: a
// date edited in place as MM-DD-YY, digit by digit, the hyphens skipped.
#pragma once

#include <string>

// Where a form goes after a field: Enter, Tab and Down lead on, Shift-Tab
// and Up back, Esc out of the form; any other key stays.
enum class FieldExit { Stay, Backward, Forward, Esc };
FieldExit ExitOfKey(int key);

// A check beyond the editor's own: 0 to accept the eight-character text,
// else the 1-based position of the part that fails (1 month, 4 day, 7 year).
using DateCheck = int (*)(const std::string& shown);

// Edits `shown` (eight characters MM-DD-YY; the hyphens are put in) at
// (row, col) in the input-field attribute, the cursor on its first digit.
// Digits and blanks are typed over; Backspace/Left and Right move (leaving
// at either end), Shift-Tab/Up leave backwards, Enter/Tab/Down forwards,
// Esc leaves with Esc, Alt-C empties the date. Leaving checks the date
// (DateFailPos, then `check` when given): a failing part gets the cursor
// and a beep, and editing goes on. With keepUntouched, a text left as it
// came in is accepted without the checks. On return `shown` holds the text
// accepted; the result is never Stay.
FieldExit EditDateText(std::string& shown, int row, int col, DateCheck check = nullptr,
                       bool keepUntouched = false);
