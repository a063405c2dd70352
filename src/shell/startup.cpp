/*
 * Brings the program from an empty shared state to its main loop. TarnMain takes ownership through
 * ProgramRun, builds the menus, draws the screen, reads the configuration and then sets up
 * expanded memory, which depends on it. MainLoop does not return, so the endings go through
 * EndProgram.
 */
#include "shell/startup.h"

#include <string>

#include "console/app_state.h"
#include "console/file_services.h"
#include "console/message_table.h"
#include "console/screen.h"
#include "platform/program_exit.h"
#include "fms/ems_store.h"
#include "fms/listing_commands.h"
#include "shell/config_reader.h"
#include "shell/main_loop.h"
#include "shell/menus.h"
#include "shell/program_run.h"
#include "shell/status_line.h"
#include "shell/title_screen.h"
#include "shell/unsaved_changes.h"
#include "platform/terminal.h"

namespace {

// "/B" anywhere on the command line, in any letter case.
bool MonochromeAsked(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        // The blank keeps "/" and "B" given as two separate arguments from joining into "/B".
        line += ' ';
        line += argv[i];
    }
    for (char& c : line)
        if (c == 'b') c = 'B';
    return line.find("/B") != std::string::npos;
}

} // namespace

// ProgramRun calls this at both ends of a run. CfgName and Attr are not reset here.
void ResetSharedState() {
    for (int& f : StateFlags) f = 0;
    BJumpLines = 200;
    CurFile.clear();
    ShuntFile.clear();
    ManagerConfig = ManagerConfigValues{};
}

int TarnMain(int argc, char** argv) {
    // Held for the program's life; every ending (EndProgram) gives it back.
    ProgramRun run(ProgramRun::ForTheProgram);
    BuildMenus();
    bool colour = DetectDisplay() == DisplayKind::Colour && !MonochromeAsked(argc, argv);
    Attr = colour ? ColourAttributes : MonoAttributes;
    FillRect(1, 1, ScreenRows, ScreenCols, InteriorAttr);
    StatusLineHook = DrawStatusLine;
    SetEndSignalRoutine(EndSignalRoutine);

    DrawTitleScreen();
    DrawMenuBar();
    // Saved before ReadConfig draws its summary over these rows, so the title picture returns when
    // the first menu opens.
    SaveBackdrop();
    SetFlag(FmsWritten, false);

    CfgName = "TARN-MGR.CFG";
    if (!FileExists(CfgName)) {
        LeaveExitNotice(LookedForLine(CfgName));
        ConsoleLine(Msg(kNoValidConfig));
        EndProgram(1);
    }
    ReadConfig();
    SetUpExpandedMemory();
    // The set-up has told why expanded memory failed; the program ends.
    if (EmsFailedFatally()) EndProgram(1);
    StatusLine();
    TellRecoveryFile();
    MainLoop();
}
