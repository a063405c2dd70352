#include "platform/program_exit.h"

#include "platform/terminal.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
std::string exitNotice;
}

void LeaveExitNotice(std::string_view text) { exitNotice = text; }

// The terminal's Suspend and Resume do nothing when it already is in that
// state, so these may be called in any order.

namespace {
void (*EndHook)(int) = nullptr;
void (*Teardown)() = nullptr;
} // namespace

void SetEndProgramHook(void (*hook)(int status)) { EndHook = hook; }

void SetProgramTeardown(void (*teardown)()) { Teardown = teardown; }

void EndProgram(int status) {
    NoteProgramEnding();
    PresentConsole();
    ActiveTerminal().Suspend();
    if (!exitNotice.empty()) ActiveTerminal().WriteLine(exitNotice);
    // After the screen is given back: nothing the teardown does is shown.
    if (void (*teardown)() = Teardown) {
        Teardown = nullptr; // once, even if it ends up here again
        teardown();
    }
    std::fflush(nullptr);
    if (EndHook) EndHook(status);
    std::exit(status);
}

void ConsoleLine(std::string_view text) {
    PresentConsole();
    Terminal& t = ActiveTerminal();
    t.Suspend();
    t.WriteLine(text);
}

void SuspendScreen() {
    PresentConsole();
    ActiveTerminal().Suspend();
}

void ResumeScreen() { ActiveTerminal().Resume(); }

void WaitForKeyboard() {
    PresentConsole();
    FetchKeys(true);
}
