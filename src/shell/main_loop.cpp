#include "shell/main_loop.h"
#include "console/screen_help.h"

#include "console/app_state.h"
#include "console/keys.h"
#include "console/screen.h"
#include "fms/ems_store.h"
#include "platform/program_exit.h"
#include "shell/commands.h"
#include "shell/menus.h"
#include "shell/status_line.h"

bool KeepRunning = true;

namespace {

constexpr int BackdropTop = 4;
constexpr int BackdropBottom = 22;
SavedBlock Backdrop;

void RestoreSavedBackdrop() {
    RestoreRect(BackdropTop, 1, BackdropBottom, ScreenCols, Backdrop);
    Backdrop = SavedBlock{};
    SetFlag(RestoreBackdrop, false);
}

// Waits for a key without spinning, then hands it (or nothing) to the bar.
int NextMenu() {
    SetCursor(1, 4, true);
    if (KeysWaiting() == 0) WaitForKeyboard();
    int chosen = MenuBarKey(PollKey());
    SetToolsStates();
    return chosen;
}

} // namespace

void SaveBackdrop() {
    Backdrop = SaveRect(BackdropTop, 1, BackdropBottom, ScreenCols);
    SetFlag(RestoreBackdrop, true);
}

void SetToolsStates() {
    bool loaded = Flag(FmsLoaded);
    // Items 5 to 8 follow the loaded state both ways, while items 1 to 4 are only ever switched on
    // here.
    for (int i = 5; i <= 8; ++i) SetItemEnabled(MenuTools, i, loaded);
    SetItemHotPos(MenuTools, 5, loaded ? 2 : 0);
    if (loaded)
        for (int i = 1; i <= 4; ++i) SetItemEnabled(MenuTools, i, true);
}

void MainLoop() {
    ScreenHelp help(kHelpMenuBar);
    int menu = 0, item = 0, key = 0;
    for (;;) {
        ShowFreeMemory();
        int chosen;
        while ((chosen = NextMenu()) < 0) {
        }
        if (Flag(RestoreBackdrop)) RestoreSavedBackdrop();
        menu = chosen;
        RunMenu(menu, item, key, MenuMode::Wait);
        if (key == Key::Esc) item = 0;
        KeepRunning = true;
        RunCommand(menu, item);
        if (!KeepRunning) EndProgram(0);
        // A command whose expanded-memory pages failed has told the failure
        // (the pages are given back); the program does not go on without them.
        if (EmsFailedFatally()) EndProgram(1);
    }
}
