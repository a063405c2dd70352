// The main loop: the menu bar takes keys, a chosen item runs as a command,
// until an exit command clears the keep-running switch.
#pragma once

// Cleared by the two exit commands (Exit Save, EXit); the main loop then
// ends the program.
extern bool KeepRunning;

// Saves rows 4-22 as the backdrop that comes back when the next menu opens
// (start-up, Load NewCfg), and sets RestoreBackdrop.
void SaveBackdrop();

// Tools items 1-8 enabled while a listing is loaded (item 5's hot key then on
// its third letter); otherwise items 5-8 disabled.
void SetToolsStates();

// Never returns: ends the program when a command clears KeepRunning.
[[noreturn]] void MainLoop();
