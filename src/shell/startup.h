// Start-up: the program's entry point, used by main() and by whole-program
// tests.
#pragma once

// Prepares the shared tables and the screen, reads the configuration
// (TARN-MGR.CFG in the current directory) and runs the main loop. Returns
// only through the end of the program (EndProgram): status 0 after the exit
// commands, non-zero when the configuration is missing or faulty. What the
// program held (work files, open files and their locks, expanded-memory
// pages) is given back before it ends, on every path.
// Expects the console to be open (main() opens the terminal; tests the
// headless console).
int TarnMain(int argc, char** argv);

// The shared tables as the program starts: every state flag off, the jump
// count 200, no current or shunt file, the configuration's defaults.
void ResetSharedState();
