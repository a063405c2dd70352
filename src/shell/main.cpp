// tarn-mgr: opens the terminal and starts the program.
#include <cstdio>
#include <string>

#include "platform/terminal.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
    std::string error;
    if (!OpenConsole(ConsoleKind::Terminal, &error)) {
        std::fprintf(stderr, "tarn-mgr: %s\n", error.c_str());
        return 1;
    }
    return TarnMain(argc, argv);
}
