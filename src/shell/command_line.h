// The options a Linux user expects (--help, --version), read before the
// terminal is touched. "/B" and the rest of the command line are left to
// start-up, which gives them their old meaning.
#pragma once

#include <string>

struct CommandLineAnswer {
    bool end = false;      // print `text` and end without starting the screen
    int status = 0;        // the exit status when ending
    bool toError = false;  // `text` goes to standard error
    std::string text;
};

CommandLineAnswer ReadCommandLine(int argc, char** argv);

// The usage text: the switches, where the configuration is read, the
// environment variables.
std::string UsageText();
