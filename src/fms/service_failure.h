// What a feature does when a file service fails where the program's design
// ends the program (a directory or date-setting service error).
#pragma once

#include <string>

// Ends the program with `text` at the cursor and on the console, the
// terminal given back, unless the loaded listing holds changes not yet
// written: those would be lost, so the text is then shown in a box at row
// 10 until a key and the call returns (the command must end). The caller
// closes its files first.
void EndProgramUnlessUnwritten(const std::string& text);
