// Running the user's command interpreter (Tools > Shell To DOS).
#pragma once

#include <string_view>

// Writes `notice` as a line on the terminal, then runs $SHELL (or /bin/sh
// when it is unset or empty) interactively in the current directory and
// waits for it to end. The interpreter is started directly, never through
// another command line, and gets the default handling of the keyboard
// signals; this process ignores Ctrl-C and Ctrl-\ meanwhile so that they
// reach the interpreter only. The caller gives the terminal back first
// (SuspendScreen). Returns the interpreter's exit status, or -1 when it
// could not be started.
int RunInteractiveShell(std::string_view notice);
