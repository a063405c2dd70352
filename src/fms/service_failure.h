// What a feature does when a file service fails where the program's design
// ends the program (a directory or date-setting service error).
#pragma once

#include "console/program_end.h"

#include <string>

// Tells `text` and says whether the program must end. Unless the loaded
// listing holds changes not yet written, the text stands at the cursor and
// the end is asked for with status 1 and the text for the console: the
// command returns at once, drawing nothing more, and the shell ends the
// program. Changes not yet written would be lost, so then the text is
// shown in a box at row 10 until a key, and no end is asked for (the
// command ends). The caller closes its files first.
ProgramEnd TellServiceFailure(const std::string& text);
