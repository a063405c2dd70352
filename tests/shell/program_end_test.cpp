// Every way the menu program ends gives back what it held: its work files
// removed, its open files (and their locks) closed, its expanded-memory
// pages released, although ending the process runs no destructor.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "board_fixture.h"
#include "console/file_services.h"
#include "console/keys.h"
#include "platform/dos_fs.h"
#include "platform/ems_manager.h"
#include "platform/fault_seam.h"
#include "platform/program_exit.h"
#include "platform/terminal.h"

namespace {

const char WorkFile[] = "LEFT.$$$";

// Runs where the program has ended, after its own teardown: reports what
// is still held, then ends the process as the program would have.
void ReportWhatIsHeld(int status) {
    int32_t unallocated = 0, total = 0;
    EmsGetPageCounts(unallocated, total);
    ScenarioReport("pages " + std::to_string(total - unallocated));
    ScenarioReport("handles " + std::to_string(DosOpenHandles().size()));
    ScenarioReport(std::string("work file ") + (FileExists(WorkFile) ? "left" : "gone"));
    std::exit(status);
}

enum class Ending { ExitSave, Exit, ConfigFault, Signal, ExpandedMemory };

// The whole program with a work file of its own open from the start; the
// first report is its process id.
std::function<int(int, char**)> Program(Ending ending) {
    return [ending](int argc, char** argv) {
        CatchEndSignals();
        ScenarioReport(std::to_string(getpid()));
        EmsResetManager();
        SetEndProgramHook(ReportWhatIsHeld);
        if (CreateWorkFile(WorkFile) <= 0) ScenarioReport("no work file");
        // The listing's pages fail when the editor first maps one.
        if (ending == Ending::ExpandedMemory) FaultEmsStatus(0x44, EmsHardwareMalfunction);
        return TarnMain(argc, argv);
    };
}

void Choose(Scenario& s, char menuLetter, std::string_view letters) {
    s.Key(Key::AltLetter(menuLetter));
    s.Type(letters);
    s.Key(Key::Enter);
}

TEST(ProgramEnd, EveryEndingGivesBackWhatTheProgramHeld) {
    const struct {
        Ending ending;
        const char* name;
        int status;
        const char* told; // what shows that it ended that way
    } cases[] = {
        {Ending::ExitSave, "Exit Save", 0, "Released all memory for handle"},
        {Ending::Exit, "EXit", 0, nullptr},
        {Ending::ConfigFault, "a configuration fault", 1, "Improper Description Length."},
        {Ending::Signal, "SIGTERM", 128 + SIGTERM, nullptr},
        {Ending::ExpandedMemory, "expanded memory failing", 1, "EMM: Hardware Malfunction"},
    };
    for (const auto& c : cases) {
        ScratchBoard board;
        board.Write("DIR01.FMS", Listing(300));
        auto lines = ScratchBoard::ConfigLines();
        lines[8] = "YES"; // UseEms
        if (c.ending == Ending::ConfigFault) lines[7] = "400"; // no description is that long
        board.WriteConfig("TARN-MGR.CFG", lines);
        Scenario s(Program(c.ending), board.Options({}, {{"TARN_EMS_PAGES", "64"}}));
        if (c.ending != Ending::ConfigFault) {
            ASSERT_FALSE(s.Ended()) << c.name << "\n" << s.Screen();
            Choose(s, 'F', "e"); // the listing loaded into expanded memory
            if (!s.Ended()) s.Key(Key::Esc);
        }
        switch (c.ending) {
        case Ending::ExitSave: Choose(s, 'F', "s"); break;
        case Ending::Exit: Choose(s, 'F', "x"); break;
        case Ending::Signal:
            ASSERT_EQ(kill(static_cast<pid_t>(std::stol(s.Reports().front())), SIGTERM), 0);
            s.HoldAlt(false);
            break;
        default: break;
        }
        const std::string seen = s.Screen();
        for (int key = 0; key < 5 && !s.Ended(); ++key) s.Key(Key::Enter); // the last notice
        ASSERT_TRUE(s.Ended()) << c.name << "\n" << s.Screen();
        EXPECT_EQ(s.ExitStatus(), c.status) << c.name << "\n" << s.Screen();
        if (c.told) {
            EXPECT_NE((seen + s.ConsoleOutput()).find(c.told), std::string::npos) << c.name;
        }
        const std::vector<std::string> reports = s.Reports();
        ASSERT_EQ(reports.size(), 4u) << c.name;
        EXPECT_EQ(reports[1], "pages 0") << c.name;
        EXPECT_EQ(reports[2], "handles 0") << c.name;
        EXPECT_EQ(reports[3], "work file gone") << c.name;
        EXPECT_FALSE(board.Exists(WorkFile)) << c.name;
    }
}

} // namespace
