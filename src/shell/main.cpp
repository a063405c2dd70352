// tarn-mgr: opens the terminal and starts the program.
#include <cstdio>
#include <string>

#include "platform/terminal.h"
#include "shell/command_line.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
    CommandLineAnswer answer = ReadCommandLine(argc, argv);
    if (answer.end) {
        std::fputs(answer.text.c_str(), answer.toError ? stderr : stdout);
        return answer.status;
    }
    std::string error;
    if (!OpenConsole(ConsoleKind::Terminal, &error)) {
        std::fprintf(stderr, "tarn-mgr: %s\n", error.c_str());
        return 1;
    }
    return TarnMain(argc, argv);
}
