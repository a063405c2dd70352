#include "editor/editor_keys.h"

#include "console/screen.h"
#include "platform/program_exit.h"

int NextEditorKey() {
    for (;;) {
        std::string k = PollKey();
        if (k.size() == 1) return static_cast<unsigned char>(k[0]);
        if (k.size() >= 2) return -static_cast<int>(static_cast<unsigned char>(k[1]));
        WaitForKeyboard();
    }
}

int UpperKey(int key) { return (key >= 'a' && key <= 'z') ? key - 'a' + 'A' : key; }
