// The date field editor of the Add File form and the user editor: a date
// edited in place as MM-DD-YY, digit by digit, the hyphens skipped.
#pragma once

#include <string>

// Where a form goes after a field: Enter, Tab and Down lead on, Shift-Tab
// and Up back, Esc out of the form; any other key stays.
enum class FieldExit { Stay, Backward, Forward, Esc };
FieldExit ExitOfKey(int key);

// A check of the eight-character text: 0 to accept it, else the 1-based
// position of the part that fails (1 month, 4 day, 7 year).
using DateCheck = int (*)(const std::string& shown);

struct DateFieldRules {
    DateCheck check = nullptr; // none: every text is accepted
    // A text left as it came in is accepted without the check.
    bool keepUntouched = false;
    // Esc from a refused text leaves with the text the field came in with
    // (otherwise Esc is refused like any other way out).
    bool escapeKeepsOld = false;
    // Tells why a text was refused (it sounds the beep itself); without it
    // a refusal only beeps.
    void (*refused)(int failPos) = nullptr;
};

// Edits `shown` (eight characters MM-DD-YY; the hyphens are put in) at
// (row, col) in the input-field attribute, the cursor on its first digit.
// Digits and blanks are typed over; Backspace/Left and Right move (leaving
// at either end), Shift-Tab/Up leave backwards, Enter/Tab/Down forwards,
// Esc leaves with Esc, Alt-C empties the date, Alt-R brings back the text
// it came in with. Leaving checks the date: a failing part gets the cursor
// and the refusal, and editing goes on. On return `shown` holds the text
// accepted; the result is never Stay.
FieldExit EditDateText(std::string& shown, int row, int col, const DateFieldRules& rules = {});
