// The command table of the main menu: what each (menu, item) pair does.
// Menus: 0 Files, 1 Record, 2 Edit, 3 Search, 4 View, 5 Tools, 6 Config;
// items count from 1 within a menu. Item 0, separators and items without a
// row do nothing.
#pragma once

#include <string>

// Performs one command. Only the exit commands clear KeepRunning.
void RunCommand(int menu, int item);

// Ends the program when a command's ProgramEnd asks for it (its line on
// the console once the terminal is given back); the one place that does.
struct ProgramEnd;
void EndAsAsked(const ProgramEnd& end);

// A message box at row 10 as wide as its text.
