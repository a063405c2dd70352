#include "console/key_input.h"

#include "console/keys.h"
#include "console/screen.h"
#include "platform/key_decoder.h"
#include "platform/program_exit.h"

namespace {
int ClickRow = 0, ClickCol = 0; // the cell of the last click taken
} // namespace

int NextKeyOrClick() {
    for (;;) {
        const std::string key = PollKey();
        int code = KeyCode(key);
        if (code == Key::MouseClick) MouseClickOf(key, ClickRow, ClickCol);
        if (code != 0) return code;
        WaitForKeyboard();
    }
}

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
