// The real terminal: ncursesw on stdin and stdout.
#pragma once

#include "platform/terminal.h"

// Returns nullptr and sets `error` when the terminal cannot show the screen
// (not a terminal, TERM unknown or dumb, no cursor addressing).
std::unique_ptr<Terminal> MakeCursesTerminal(std::string* error);
