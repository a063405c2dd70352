// Ctrl-C, SIGTERM and a hangup sent to the whole program on a scratch
// board: real signals, caught by the program's own handlers and taken up
// by its key loop.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <unistd.h>

#include "board_fixture.h"
#include "console/keys.h"
#include "platform/dos_fs.h"
#include "platform/fault_seam.h"
#include "platform/terminal.h"

namespace {

void Choose(Scenario& s, char menuLetter, std::string_view letters) {
    s.Key(Key::AltLetter(menuLetter));
    s.Type(letters);
    s.Key(Key::Enter);
}

// The whole program with the signal handlers the terminal backend installs;
// its process id is its first report.
int RunCatchingSignals(int argc, char** argv) {
    CatchEndSignals();
    ScenarioReport(std::to_string(getpid()));
    return TarnMain(argc, argv);
}

// Sends `sig` to the program and wakes its key wait. The handler has run
// before the program sees the wake-up, so nothing here depends on timing.
void Send(Scenario& s, int sig) {
    ASSERT_FALSE(s.Reports().empty());
    ASSERT_EQ(kill(static_cast<pid_t>(std::stol(s.Reports().front())), sig), 0);
    s.HoldAlt(false);
}

const char Question[] = "Files Have NOT been Written To Disk.";

// Opens the listing in the editor, tags its first entry off-line (Ctrl-T)
// and goes back to the menu bar: the listing now holds an unwritten change.
void TagFirstEntry(Scenario& s) {
    Choose(s, 'F', "e");
    s.Key(20); // Ctrl-T
    s.Key(Key::Esc);
}

TEST(EndSignals, WithoutUnwrittenChangesTheProgramEnds) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        ScratchBoard board;
        board.Write("DIR01.FMS", Listing(3));
        Scenario s(RunCatchingSignals, board.Options());
        Choose(s, 'F', "e"); // loaded, nothing changed
        s.Key(Key::Esc);
        Send(s, sig);
        ASSERT_TRUE(s.Ended()) << sig << "\n" << s.Screen();
        EXPECT_EQ(s.ExitStatus(), 128 + sig);
        EXPECT_FALSE(board.Exists("DIR01.FMS.unsaved")) << sig;
    }
}

TEST(EndSignals, InterruptAndTerminateAskAsExitDoes) {
    for (int sig : {SIGINT, SIGTERM}) {
        ScratchBoard board;
        board.Write("DIR01.FMS", Listing(3));
        Scenario s(RunCatchingSignals, board.Options());
        TagFirstEntry(s);
        const std::string before = s.Screen();
        Send(s, sig);
        ASSERT_FALSE(s.Ended()) << sig;
        EXPECT_TRUE(s.Contains(Question)) << s.Screen();
        s.Key('x'); // any other key: back where it was, nothing lost
        ASSERT_FALSE(s.Ended()) << sig;
        EXPECT_EQ(s.Screen(), before);
        EXPECT_TRUE(s.Row(25).find("FmsL") != std::string::npos);
        Send(s, sig);
        EXPECT_TRUE(s.Contains(Question));
        s.Key(Key::Enter); // Enter ends, as EXit's question does
        ASSERT_TRUE(s.Ended()) << sig;
        EXPECT_EQ(s.ExitStatus(), 128 + sig);
        EXPECT_EQ(board.Read("DIR01.FMS"), Listing(3));
        EXPECT_FALSE(board.Exists("DIR01.FMS.unsaved"));
    }
}

// What Write File puts in DIR01.FMS after the same change: the recovery
// file must hold exactly that.
std::string WrittenAfterTagging() {
    ScratchBoard board;
    board.Write("DIR01.FMS", Listing(3));
    Scenario s(RunTarn, board.Options());
    TagFirstEntry(s);
    Choose(s, 'F', "w");
    s.Key(' ');
    return board.Read("DIR01.FMS");
}

TEST(EndSignals, HangupKeepsTheChangesBesideTheListingAndTheNextStartSaysSo) {
    const std::string written = WrittenAfterTagging();
    ASSERT_NE(written, Listing(3));
    ScratchBoard board;
    board.Write("DIR01.FMS", Listing(3));
    {
        Scenario s(RunCatchingSignals, board.Options());
        TagFirstEntry(s);
        Send(s, SIGHUP);
        ASSERT_TRUE(s.Ended()) << s.Screen();
        EXPECT_EQ(s.ExitStatus(), 128 + SIGHUP);
        EXPECT_EQ(s.ConsoleOutput(),
                  "DIR01.FMS.unsaved holds the changes that were not written to DIR01.FMS.\n");
    }
    EXPECT_EQ(board.Read("DIR01.FMS"), Listing(3));
    EXPECT_FALSE(board.Exists("DIR01.BAK"));
    EXPECT_EQ(board.Read("DIR01.FMS.unsaved"), written);
    EXPECT_FALSE(board.Exists("DIR01.FMS.unsaved$"));

    Scenario next(RunTarn, board.Options());
    ASSERT_FALSE(next.Ended());
    EXPECT_TRUE(next.Screen().find("DIR01.FMS.unsaved holds the changes") != std::string::npos)
        << next.Screen();
    next.Key(' ');
    EXPECT_FALSE(next.Screen().find("unsaved") != std::string::npos);
    EXPECT_TRUE(next.Contains("Download Directories Listed"));
}

// A full disk under the recovery file: it is not left half written, the
// listing is untouched, and the last line says what was not written.
TEST(EndSignals, ARecoveryFileThatCannotBeWrittenIsSaid) {
    ScratchBoard board;
    board.Write("DIR01.FMS", Listing(3));
    Scenario s(
        [](int argc, char** argv) {
            FaultWriteBudget(0, DosErrDiskFull); // only the recovery file writes here
            return RunCatchingSignals(argc, argv);
        },
        board.Options());
    TagFirstEntry(s);
    Send(s, SIGHUP);
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(s.ExitStatus(), 128 + SIGHUP);
    EXPECT_EQ(s.ConsoleOutput(), "Error 61 occurred - Disk is full.  DIR01.FMS.unsaved Not Written\n");
    EXPECT_EQ(board.Read("DIR01.FMS"), Listing(3));
    EXPECT_FALSE(board.Exists("DIR01.FMS.unsaved"));
    EXPECT_FALSE(board.Exists("DIR01.FMS.unsaved$"));
}

// A second signal while the question is open is taken as insisting: the
// changes go to the recovery file and the program ends.
TEST(EndSignals, ASecondSignalDuringTheQuestionKeepsTheChanges) {
    ScratchBoard board;
    board.Write("DIR01.FMS", Listing(3));
    Scenario s(RunCatchingSignals, board.Options());
    TagFirstEntry(s);
    Send(s, SIGINT);
    ASSERT_TRUE(s.Contains(Question));
    Send(s, SIGTERM);
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(s.ExitStatus(), 128 + SIGTERM);
    EXPECT_EQ(board.Read("DIR01.FMS"), Listing(3));
    EXPECT_TRUE(board.Exists("DIR01.FMS.unsaved"));
}

} // namespace
