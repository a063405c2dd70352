#include "platform/program_exit.h"

#include "platform/terminal.h"

#include <cstdio>
#include <cstdlib>

namespace {
bool suspended = false;
}

void EndProgram(int status) {
    Terminal& t = ActiveTerminal();
    if (!suspended) {
        PresentConsole();
        t.Suspend();
        suspended = true;
    }
    std::fflush(nullptr);
    std::exit(status);
}

void ConsoleLine(std::string_view text) {
    Terminal& t = ActiveTerminal();
    if (!suspended) {
        PresentConsole();
        t.Suspend();
        suspended = true;
    }
    t.WriteLine(text);
}

void SuspendScreen() {
    if (suspended) return;
    PresentConsole();
    ActiveTerminal().Suspend();
    suspended = true;
}

void ResumeScreen() {
    if (!suspended) return;
    ActiveTerminal().Resume();
    suspended = false;
}

void WaitForKeyboard() {
    PresentConsole();
    FetchKeys(true);
}
