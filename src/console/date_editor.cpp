/*
 * Edits a date in place: EditDateText draws the text, hands each key to ApplyKey and loops while
 * that returns Stay. ApplyKey changes the text and cursor, taking the leaving keys from ExitOfKey.
 * A way out is checked against the rules before it counts, and a refusal normally resumes editing.
 */
#include "console/date_editor.h"

#include <algorithm>

#include "console/app_state.h"
#include "console/key_input.h"
#include "console/keys.h"
#include "console/message_box.h"
#include "console/screen.h"

namespace {

constexpr int DatePositions[6] = {0, 1, 3, 4, 6, 7}; // the digit cells of MM-DD-YY

// Applies one key to the text and the cursor; returns how it leaves.
FieldExit ApplyKey(int key, std::string& shown, int& pos, const std::string& untouched) {
    FieldExit leave = ExitOfKey(key);
    if ((key >= '0' && key <= '9') || key == ' ') {
        shown[static_cast<size_t>(DatePositions[pos])] = static_cast<char>(key);
        // The cursor stops on the last digit, so further typing overwrites it instead of leaving
        // the field.
        pos = std::min(pos + 1, 5);
    } else if (key == Key::Backspace || key == Key::Left) {
        if (pos == 0) return FieldExit::Backward;
        --pos;
    } else if (key == Key::Right) {
        if (pos == 5) return FieldExit::Forward;
        ++pos;
    } else if (key == Key::AltC) {
        shown = "  -  -  ";
        pos = 0;
    } else if (key == Key::AltR) {
        shown = untouched;
        pos = 0;
    }
    return leave;
}

} // namespace

FieldExit ExitOfKey(int key) {
    switch (key) {
    case Key::ShiftTab:
    case Key::Up:
        return FieldExit::Backward;
    case Key::Enter:
    case Key::Tab:
    case Key::Down:
        return FieldExit::Forward;
    case Key::Esc:
        return FieldExit::Esc;
    default:
        return FieldExit::Stay;
    }
}

FieldExit EditDateText(std::string& shown, int row, int col, const DateFieldRules& rules) {
    shown = PadRight(shown, 8);
    shown[2] = shown[5] = '-';
    // Taken after padding and hyphens are in, so Alt-R and the untouched comparison use the same
    // eight-character form.
    const std::string untouched = shown;
    int pos = 0; // index into DatePositions
    for (;;) {
        PutText(shown, row, col, Attr.InputField);
        SetCursor(row, col + DatePositions[pos], true);
        const FieldExit leave = ApplyKey(NextKeyCode(), shown, pos, untouched);
        if (leave == FieldExit::Stay) continue;
        const bool checked = rules.check && !(rules.keepUntouched && shown == untouched);
        const int fail = checked ? rules.check(shown) : 0;
        if (fail != 0 && leave == FieldExit::Esc && rules.escapeKeepsOld) {
            shown = untouched;
        } else if (fail != 0) {
            // Turns the failing text position into a digit index: 1 becomes 0, 4 becomes 2, others
            // 4 (year).
            pos = fail == 1 ? 0 : fail == 4 ? 2 : 4;
            if (rules.refused)
                rules.refused(fail);
            else
                Beep();
            continue;
        }
        // Drawn again because Esc may just have restored the old text.
        PutText(shown, row, col, Attr.InputField);
        return leave;
    }
}
