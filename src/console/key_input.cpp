#include "console/key_input.h"

#include "console/screen.h"
#include "platform/program_exit.h"

int NextKeyCode() {
    for (;;) {
        int code = KeyCode(PollKey());
        if (code != 0) return code;
        WaitForKeyboard();
    }
}

int NextKeyOrResize() {
    const unsigned resizes = ConsoleResizes();
    for (;;) {
        int code = KeyCode(PollKey());
        if (code != 0) return code;
        if (ConsoleResizes() != resizes) return ResizeKeyCode;
        WaitForKeyboard();
        if (ConsoleResizes() != resizes) return ResizeKeyCode;
    }
}

int WaitKeyOrResize() {
    PresentConsole();
    FetchKeys(false);
    ConsoleKeys().clear(); // a key typed before never answers
    return NextKeyOrResize();
}
