/*
 * Reads the double-dash arguments from left to right and lets the first one decide how the program
 * ends. UsageText supplies the text both for the help switch and for the complaint about an
 * unknown option, so the two stay alike. Nothing is printed here: the caller acts on the returned
 * answer.
 */
#include "shell/command_line.h"

#include <cstring>

#ifndef TARN_VERSION
// The build may define this itself; the value must be a string literal, since it is joined to a
// std::string below.
#define TARN_VERSION "2.0"
#endif

// The defaults named in this text are plain words, not read from the code that applies them, so a
// changed default must be changed here too.
std::string UsageText() {
    return "Usage: tarn-mgr [/B]\n"
           "       tarn-mgr COMMAND [options]   (tarn-mgr help lists the commands)\n"
           "       tarn-mgr --help | --version\n"
           "\n"
           "TARN-Manager, the maintenance tool for the sysop of a TARN bulletin-board\n"
           "system. Start it in the board's directory: the configuration TARN-MGR.CFG\n"
           "is read from the current directory (its name found without regard to case).\n"
           "The terminal must be at least 80 x 24.\n"
           "\n"
           "  /B          monochrome screen attributes\n"
           "  --help      show this text and end\n"
           "  --version   show the version and end\n"
           "\n"
           "Keys on the screen:\n"
           "  Alt+letter   open the menu of that letter (Alt+F Files, Alt+E Edit, ...)\n"
           "  F10          highlight the menu bar; Left/Right, Enter open a menu\n"
           "  Up/Down      move in a menu or list; Enter runs the item\n"
           "  F1           the keys of the screen in front; Esc or F1 closes it\n"
           "  Esc          close a menu, leave a screen or cancel a question\n"
           "  Quit         Alt+F, then Exit Save or EXit, Enter\n"
           "\n"
           "Environment:\n"
           "  TARN_DRIVE_A ... TARN_DRIVE_Z  the host directory of each DOS drive\n"
           "                                (without one, C: is / and other letters fail)\n"
           "  TARN_FREE_MEMORY              bytes shown as free memory\n"
           "  TARN_EMS_PAGES                expanded-memory pages (default 4096; 0: none)\n"
           "  TARN_EMS_VERSION              expanded-memory driver version (default 4.0)\n"
           "  TARN_MOUSE                    0: leave the mouse to the terminal\n"
           "  NO_COLOR                      monochrome when set and not empty\n"
           "  ESCDELAY                      milliseconds that tell Esc from Alt+key (25)\n"
           "  SHELL                         the command interpreter of Shell To DOS\n";
}

CommandLineAnswer ReadCommandLine(int argc, char** argv) {
    CommandLineAnswer a;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0) {
            // The braces fill end, status, toError and text in the order the struct declares them.
            a = {true, 0, false, UsageText()};
            return a;
        }
        if (std::strcmp(arg, "--version") == 0) {
            a = {true, 0, false, std::string("tarn-mgr ") + TARN_VERSION + "\n"};
            return a;
        }
        // This test must follow the two known names, which begin with the same dashes. A bare "--"
        // is refused here as well, while "/B" or "-x" passes. With "/B --version --foo" the
        // version is answered with status 0 and "--foo" is never looked at.
        if (std::strncmp(arg, "--", 2) == 0) {
            a = {true, 2, true, std::string("tarn-mgr: unknown option ") + arg + "\n\n" + UsageText()};
            return a;
        }
    }
    return a;
}
