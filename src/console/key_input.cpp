/*
 * Turns the key texts from PollKey into key codes and waits only when none is there, so
 * typed-ahead keys come out in order. The cell of the last click and the origin of the last key
 * are kept here between calls.
 */
#include "console/key_input.h"

#include "console/keys.h"
#include "console/screen.h"
#include "platform/key_decoder.h"
#include "platform/program_exit.h"

namespace {
int ClickRow = 0, ClickCol = 0; // the cell of the last click taken
KeyOrigin Origin = KeyOrigin::Keyboard;

void NoteOrigin(const std::string& key) {
    bool first = false;
    Origin = !WheelKeyOf(key, first) ? KeyOrigin::Keyboard
             : first                 ? KeyOrigin::WheelStep
                                     : KeyOrigin::WheelMore;
}
} // namespace

KeyOrigin LastKeyOrigin() {
    return Origin;
}

int NextKeyOrClick() {
    for (;;) {
        const std::string key = PollKey();
        int code = KeyCode(key);
        if (code == Key::MouseClick) MouseClickOf(key, ClickRow, ClickCol);
        if (code != 0) {
            NoteOrigin(key);
            return code;
        }
        WaitForKeyboard();
    }
}

// A click passed over here still replaces the cell that LastClick gives.
int NextKeyCode() {
    for (;;) {
        int code = NextKeyOrClick();
        if (code != Key::MouseClick) return code;
    }
}

void LastClick(int& row, int& col) {
    row = ClickRow;
    col = ClickCol;
}

int NextKeyOrResize(bool clicks) {
    // Counted once on entry, so only a resize during this call is reported.
    const unsigned resizes = ConsoleResizes();
    for (;;) {
        const std::string key = PollKey();
        int code = KeyCode(key);
        if (code == Key::MouseClick) {
            if (!clicks) continue;
            MouseClickOf(key, ClickRow, ClickCol);
        }
        if (code != 0) {
            NoteOrigin(key);
            return code;
        }
        // Tested before waiting too, or a resize during the poll would go unnoticed until the wait
        // ended.
        if (ConsoleResizes() != resizes) return ResizeKeyCode;
        WaitForKeyboard();
        if (ConsoleResizes() != resizes) return ResizeKeyCode;
    }
}

int WaitKeyOrResize() {
    PresentConsole();
    // Fetched first, so that the clear also drops input not yet in the queue.
    FetchKeys(false);
    ConsoleKeys().clear(); // a key typed before never answers
    return NextKeyOrResize();
}
