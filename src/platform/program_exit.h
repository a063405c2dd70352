// Ways out of the program and around the screen.
#pragma once

#include <string_view>

// Shows the screen's last state, gives the terminal back in its normal
// state (echo, cursor, line mode) and ends the program with `status`.
[[noreturn]] void EndProgram(int status);
// The routine that gives back what the program holds (its work files
// removed, its files and locks let go, its expanded-memory pages released)
// before it ends: EndProgram calls it once, whichever way the program
// ends, since ending the process runs no destructor. Null: none.
void SetProgramTeardown(void (*teardown)());
// Test support: a routine called by EndProgram instead of ending the
// process, for fuzz targets that run the whole program in their own
// process. It must not return (it throws to the target's loop).
void SetEndProgramHook(void (*hook)(int status));

// A line to show on the terminal's normal screen once it is given back at
// the end (the screen itself goes away with the program); the last one set
// is shown.
void LeaveExitNotice(std::string_view text);

// A plain line of console output (no screen), for texts written when the
// program ends without its screen ("No Valid Config"). The terminal is given
// back first; it is taken again (and the screen repainted) only when the
// program next reads the keyboard.
void ConsoleLine(std::string_view text);

// Around running another program in the terminal (Shell To DOS): the
// terminal is given back, and afterwards taken again and repainted.
void SuspendScreen();
void ResumeScreen();

// Shows the screen, then blocks until a key is waiting (or the keyboard
// state changed: Alt pressed or released, the window resized). The loops
// that poll the keyboard call it between polls so that waiting costs no
// processor time.
void WaitForKeyboard();
