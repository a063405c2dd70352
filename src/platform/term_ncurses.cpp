#include "platform/term_ncurses.h"

std::unique_ptr<Terminal> MakeCursesTerminal(std::string* error) {
    if (error) *error = "tarn-mgr: the terminal backend is not available in this build";
    return nullptr;
}
