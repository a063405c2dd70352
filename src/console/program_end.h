// What a menu command tells the shell when it returns: go on, or end the
// program. Commands never end the process themselves; the shell's command
// table ends it as asked, so everything the command held is let go first.
#pragma once

#include <string>

struct ProgramEnd {
    bool requested = false;
    int status = 0;
    // Written on the console once the terminal is given back.
    std::string consoleLine;
};
