// The main menu's commands, run as the whole program on a scratch board.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "board_fixture.h"
#include "console/app_state.h"
#include "console/keys.h"
#include "fms/fms_line.h"
#include "platform/fault_seam.h"
#include "shell/commands.h"
#include "shell/menus.h"

#include <cerrno>

namespace {

// Opens a menu with Alt and its hot letter, types the item's hot letters
// (each moves to the next item with that letter) and presses Enter.
void Choose(Scenario& s, char menuLetter, std::string_view letters) {
    s.Key(Key::AltLetter(menuLetter));
    s.Type(letters);
    s.Key(Key::Enter);
}

// The text of Config's item (row item + 2 from column 46) as the menu shows it.
std::string ConfigItemText(Scenario& s, int item) {
    s.Key(Key::AltLetter('C'));
    std::string text = s.Row(item + 2).substr(45, 14);
    s.Key(Key::Esc);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

TEST(Commands, CreateFileMakesAnEmptyFileAndRefusesAnExistingName) {
    ScratchBoard board;
    Scenario s(RunTarn, board.Options());
    Choose(s, 'F', "c");
    EXPECT_TRUE(s.Contains("Enter Filename at CurFile Prompt"));
    EXPECT_EQ(s.CursorRow(), 25);
    EXPECT_EQ(s.CursorCol(), 10);
    s.Type("dir01.fms");
    s.Key(Key::Enter);
    EXPECT_EQ(s.Row(25).substr(9, 25), "File Exists Cannot Create");
    s.Key(Key::Esc);
    EXPECT_FALSE(s.Contains("Enter Filename"));
    EXPECT_FALSE(s.Contains("now on Disk"));

    Choose(s, 'F', "c");
    EXPECT_EQ(s.Row(25).substr(9, 9), std::string(9, ' ')); // nothing was created yet
    s.Type("new.txt");
    s.Key(Key::Enter);
    EXPECT_TRUE(s.Contains("NEW.TXTnow on Disk"));
    s.Key(' ');
    EXPECT_FALSE(s.Contains("now on Disk"));
    EXPECT_EQ(s.Row(25).substr(0, 8), "CurFile:");
    ASSERT_TRUE(board.Exists("NEW.TXT"));
    EXPECT_EQ(board.Read("NEW.TXT"), "");
    Choose(s, 'F', "c");
    EXPECT_EQ(s.Row(25).substr(9, 8), "NEW.TXT "); // starts from the last name created
    s.Key(Key::Esc);
}

TEST(Commands, CreateFileFailureIsReportedNotAnnouncedAsDone) {
    ScratchBoard board;
    Scenario s(RunTarn, board.Options());
    Choose(s, 'F', "c");
    s.Type("nodir\\x.txt");
    s.Key(Key::Enter);
    EXPECT_FALSE(s.Contains("now on Disk"));
    EXPECT_TRUE(s.Contains("NODIR\\X.TXT Path not found")) << s.Screen();
    s.Key(' ');
    EXPECT_FALSE(s.Contains("Path not found"));
}

TEST(Commands, SetBJumpNeedsAListing) {
    ScratchBoard board;
    Scenario s(RunTarn, board.Options());
    Choose(s, 'C', "");
    EXPECT_TRUE(s.Contains("Number of Lines To Jump?"));
    EXPECT_EQ(s.Row(14).substr(29, 20), " Fms Must be Loaded ");
    EXPECT_EQ(s.Attr(14, 30), ColourAttributes.Frame);
    s.Key(' ');
    EXPECT_FALSE(s.Contains("Number of Lines"));
}

TEST(Commands, SetBJumpFieldAndRange) {
    struct Case {
        int lines;
        const char* start;
    } cases[] = {{150, "1  "}, {201, "200"}};
    for (const Case& c : cases) {
        ScratchBoard board;
        board.Write("DIR01.FMS", Listing(c.lines));
        Scenario s(RunTarn, board.Options());
        Choose(s, 'F', "e"); // the FMS editor loads the listing
        s.Key(Key::Esc);
        ASSERT_EQ(s.Row(25).substr(57, 4), "FmsL") << s.Screen();
        Choose(s, 'C', "");
        EXPECT_EQ(s.Row(13).substr(59, 3), c.start) << c.lines;
        EXPECT_EQ(s.Attr(13, 60), ColourAttributes.InputField);
        s.Key(Key::AltC);
        s.Type(std::to_string(c.lines + 1)); // the third digit ends the field
        EXPECT_EQ(s.Row(14).substr(31, 16), " Improper Range ") << c.lines;
        EXPECT_EQ(s.Row(13).substr(59, 3), c.start) << c.lines; // asked again
        s.Key(Key::Esc);
        EXPECT_FALSE(s.Contains("Number of Lines To Jump?"));
        Choose(s, 'C', "");
        s.Key(Key::AltC);
        s.Type("99");
        s.Key(Key::Enter);
        EXPECT_FALSE(s.Contains("Number of Lines To Jump?")) << c.lines;
    }
}

TEST(Commands, BackUpAndInsModeToggleStatusAndMenu) {
    ScratchBoard board;
    Scenario s(RunTarn, board.Options());
    EXPECT_EQ(s.Ch(25, 75), 'B');
    EXPECT_EQ(ConfigItemText(s, 5), "BackUp   \xFB");
    Choose(s, 'C', "b");
    EXPECT_EQ(s.Ch(25, 75), ' ');
    EXPECT_EQ(ConfigItemText(s, 5), "BackUp");
    Choose(s, 'C', "b");
    EXPECT_EQ(s.Ch(25, 75), 'B');
    EXPECT_EQ(ConfigItemText(s, 5), "BackUp   \xFB");

    EXPECT_EQ(s.Ch(25, 77), 'D');
    Choose(s, 'C', "i");
    EXPECT_EQ(s.Ch(25, 77), 'A');
    EXPECT_EQ(ConfigItemText(s, 6), "InsMode  \xFB" "a");
    Choose(s, 'C', "i");
    EXPECT_EQ(s.Ch(25, 77), 'D');
    EXPECT_EQ(ConfigItemText(s, 6), "InsMode  \xFB" "d");
}

TEST(Commands, ShuntRefusesBadNamesThenTurnsOnAndOff) {
    ScratchBoard board;
    Scenario s(RunTarn, board.Options());
    Choose(s, 'C', "s"); // from Set BJump the next S is Shunt
    EXPECT_EQ(s.CursorRow(), 25);
    EXPECT_EQ(s.Attr(25, 10), ColourAttributes.InputField);
    s.Type("ab:c");
    s.Key(Key::Enter);
    EXPECT_EQ(s.Row(25).substr(9, 22), "FILE DOES NOT EXIST   ");
    s.Key(Key::AltC);
    s.Type("shunt.fms");
    s.Key(Key::Enter);
    EXPECT_EQ(s.Row(25).substr(61, 3), "Sht");
    EXPECT_EQ(s.Attr(25, 62), ShuntAttr);
    EXPECT_EQ(ConfigItemText(s, 7), "Shunt    \xFB");
    Choose(s, 'C', "s");
    EXPECT_EQ(s.Row(25).substr(61, 3), "   ");
    EXPECT_EQ(ConfigItemText(s, 7), "Shunt");
    // Esc in the field leaves Shunt off.
    Choose(s, 'C', "s");
    s.Type("x.fms");
    s.Key(Key::Esc);
    EXPECT_EQ(s.Row(25).substr(61, 3), "   ");
    EXPECT_EQ(s.Row(25).substr(0, 10), "CurFile:  ");
}

TEST(Commands, LoadNewCfgSwitchesConfiguration) {
    ScratchBoard board;
    auto other = ScratchBoard::ConfigLines("OTHER.CFG");
    other[7] = "46";
    other[5] = "ALPHA";
    board.WriteConfig("OTHER.CFG", other);
    Scenario s(RunTarn, board.Options());
    Choose(s, 'C', "s"); // Shunt on first: Load NewCfg switches it off
    s.Type("s.fms");
    s.Key(Key::Enter);
    ASSERT_EQ(s.Row(25).substr(61, 3), "Sht");

    Choose(s, 'C', "l");
    // Pick list below row 2 at column 44: the files, a separator, New FileSpec.
    EXPECT_EQ(s.Ch(2, 44), 201);
    EXPECT_EQ(s.Row(3).substr(45, 12), "OTHER.CFG   ");
    EXPECT_EQ(s.Row(4).substr(45, 12), "TARN-MGR.CFG");
    EXPECT_EQ(s.Ch(5, 46), 196);
    EXPECT_EQ(s.Row(6).substr(45, 12), "New FileSpec");
    s.Key(Key::Enter);
    EXPECT_EQ(s.Row(4).substr(15, 9), "OTHER.CFG") << s.Screen();
    EXPECT_EQ(s.Row(10).substr(4, 2), "46"); // the new summary
    EXPECT_EQ(s.Row(25).substr(71, 2), "46");
    EXPECT_EQ(s.Ch(25, 77), 'A');
    EXPECT_EQ(s.Row(25).substr(61, 3), "   ");
    s.Key(Key::AltLetter('V')); // the next menu brings the title screen back
    s.Key(Key::Esc);
    EXPECT_FALSE(s.Contains("Description Length"));

    // Esc in the pick list changes nothing.
    Choose(s, 'C', "l");
    s.Key(Key::Esc);
    EXPECT_EQ(s.Row(25).substr(71, 2), "46");
}

// A listing loaded from one board keeps its own name when another
// configuration is loaded, so that writing it never fills the other board's
// listing with its lines.
TEST(Commands, LoadNewCfgKeepsTheLoadedListingsName) {
    ScratchBoard board;
    board.Write("DIR01.FMS", Listing(3));
    board.Write("DIR02.FMS", Listing(7));
    auto other = ScratchBoard::ConfigLines("OTHER.CFG");
    other[9] = "DIR02.FMS";
    board.WriteConfig("OTHER.CFG", other);
    Scenario s(RunTarn, board.Options());
    Choose(s, 'F', "e");
    s.Key(Key::Esc);
    ASSERT_EQ(s.Row(25).substr(9, 9), "DIR01.FMS");
    Choose(s, 'C', "l");
    s.Key(Key::Enter); // OTHER.CFG
    EXPECT_EQ(s.Row(12).substr(4, 9), "DIR02.FMS"); // the summary shows the new listing
    EXPECT_EQ(s.Row(25).substr(9, 9), "DIR01.FMS");
    Choose(s, 'F', "w"); // Write File, then unload
    s.Key(' ');
    EXPECT_EQ(board.Read("DIR02.FMS"), Listing(7));
    EXPECT_EQ(board.Read("DIR01.FMS"), Listing(3));
}

// A loaded listing is written in records of its own width: a configuration
// of another description length is refused while it is loaded, and the
// listing is written back unchanged.
TEST(Commands, LoadNewCfgRefusesAnotherWidthWhileAListingIsLoaded) {
    ScratchBoard board;
    board.Write("DIR01.FMS", Listing(3));
    auto other = ScratchBoard::ConfigLines("OTHER.CFG");
    other[7] = "46";
    board.WriteConfig("OTHER.CFG", other);
    Scenario s(RunTarn, board.Options());
    Choose(s, 'F', "e");
    s.Key(Key::Esc);
    Choose(s, 'C', "l");
    s.Key(Key::Enter); // OTHER.CFG
    EXPECT_TRUE(s.Contains("Description Length 46 differs from DIR01.FMS.  Unload it First.")) << s.Screen();
    s.Key(' ');
    EXPECT_FALSE(s.Contains("differs from"));
    EXPECT_FALSE(s.Contains("Loaded"));
    EXPECT_EQ(s.Row(25).substr(71, 2), "44");
    Choose(s, 'F', "w");
    s.Key(' ');
    EXPECT_EQ(board.Read("DIR01.FMS"), Listing(3));
    // Once the listing is unloaded the other configuration is taken.
    Choose(s, 'C', "l");
    s.Key(Key::Enter);
    EXPECT_EQ(s.Row(4).substr(15, 9), "OTHER.CFG") << s.Screen();
    EXPECT_EQ(s.Row(25).substr(71, 2), "46");
}

TEST(Commands, LoadNewCfgThroughNewFileSpec) {
    ScratchBoard board;
    board.WriteConfig("OTHER.CFG", ScratchBoard::ConfigLines("OTHER.CFG"));
    Scenario s(RunTarn, board.Options());
    Choose(s, 'C', "l");
    s.Type("n");
    s.Key(Key::Enter);
    EXPECT_TRUE(s.Contains("Enter New CFG at CurFile Prompt."));
    s.Key(Key::AltC);
    s.Type("missing.cfg");
    s.Key(Key::Enter);
    EXPECT_TRUE(s.Contains("File Does Not Exist"));
    s.Key(Key::AltC);
    s.Type("other.cfg");
    s.Key(Key::Enter);
    EXPECT_FALSE(s.Ended());
    EXPECT_EQ(s.Row(4).substr(15, 9), "OTHER.CFG");
}

// A configuration that start-up would refuse is refused by Load NewCfg with
// its message; the one in use stays, and so do the listing and its change.
TEST(Commands, LoadNewCfgRefusesAFaultyFileAndKeepsTheOldOne) {
    struct Case {
        const char* what;
        int line; // of ConfigLines("OTHER.CFG") to replace; -1: drop the end marker
        const char* value;
        const char* message;
    } cases[] = {
        {"named otherwise", 1, "TARN-MGR.CFG", "Config FileName does not Match!"},
        {"description length", 7, "47", "Improper Description Length."},
        {"listing missing", 9, "NOPE.FMS", "NOPE.FMSFile Does Not Exist"},
        {"no end marker", -1, nullptr, "Error: Input past end"},
    };
    for (const Case& c : cases) {
        ScratchBoard board;
        board.Write("DIR01.FMS", Listing(3));
        auto other = ScratchBoard::ConfigLines("OTHER.CFG");
        if (c.line < 0)
            other.pop_back();
        else
            other[static_cast<size_t>(c.line)] = c.value;
        other[3] = "NO"; // AutoBackup off in the new file: it must not be taken
        board.WriteConfig("OTHER.CFG", other);
        Scenario s(RunTarn, board.Options());
        Choose(s, 'F', "e");
        s.Key(20); // Ctrl-T: an unwritten change
        s.Key(Key::Esc);
        const std::string status = s.Row(25);
        Choose(s, 'C', "l");
        s.Key(Key::Enter); // OTHER.CFG comes first
        ASSERT_FALSE(s.Ended()) << c.what;
        EXPECT_TRUE(s.Screen().find(c.message) != std::string::npos) << c.what << "\n" << s.Screen();
        // "OTHER.CFG Not Loaded; Kept TARN-MGR.CFG.", wrapped in the box
        EXPECT_TRUE(s.Screen().find("OTHER.CFG Not") != std::string::npos) << s.Screen();
        EXPECT_TRUE(s.Screen().find("Kept TARN-MGR.CFG.") != std::string::npos ||
                    s.Screen().find("Kept  ") != std::string::npos)
            << s.Screen();
        s.Key(' ');
        ASSERT_FALSE(s.Ended()) << c.what;
        EXPECT_FALSE(s.Contains("Not Loaded")) << c.what;
        EXPECT_EQ(s.Row(25), status) << c.what; // same settings, same listing
        // EXit still asks about the change; Exit Save writes it with the old
        // configuration's backup.
        Choose(s, 'F', "x");
        EXPECT_TRUE(s.Contains("Files Have NOT been Written")) << c.what;
        s.Key('x');
        Choose(s, 'F', "s");
        ASSERT_TRUE(s.Ended()) << c.what << "\n" << s.Screen();
        EXPECT_EQ(s.ExitStatus(), 0);
        EXPECT_NE(board.Read("DIR01.FMS"), Listing(3)) << c.what;
        EXPECT_EQ(board.Read("DIR01.BAK"), Listing(3)) << c.what;
    }
}

TEST(Commands, ShellToDosRunsTheShellAndComesBack) {
    ScratchBoard board;
    board.Write("fake-shell.sh", "#!/bin/sh\npwd > shell-ran.txt\ncd /\n");
    chmod(board.Path("fake-shell.sh").c_str(), 0700);
    Scenario s(RunTarn, board.Options({}, {{"SHELL", board.Path("fake-shell.sh")}}));
    s.Key(Key::AltLetter('V')); // the title screen back in place of the summary
    s.Key(Key::Esc);
    std::string before = s.Screen();
    Choose(s, 'T', "s"); // Sort FMS Dir is disabled: the S is Shell To DOS
    ASSERT_FALSE(s.Ended());
    EXPECT_TRUE(board.Exists("shell-ran.txt"));
    EXPECT_EQ(s.Screen(), before);
    // The program's directory is still the board's: Create File puts its file there.
    Choose(s, 'F', "c");
    s.Type("after.txt");
    s.Key(Key::Enter);
    s.Key(' ');
    EXPECT_TRUE(board.Exists("AFTER.TXT"));
}

TEST(Commands, ClearReturnQuestion) {
    struct Case {
        int key;
        int beeps;
    } cases[] = {{'x', 0}, {Key::Esc, 1}, {'n', 1}, {'y', 0}, {Key::Enter, 0}};
    for (const Case& c : cases) {
        ScratchBoard board;
        Scenario s(RunTarn, board.Options());
        Choose(s, 'R', "c");
        EXPECT_TRUE(s.Contains("Really Clear Filename and Return?"));
        s.Key(c.key);
        EXPECT_FALSE(s.Contains("Really Clear")) << c.key;
        EXPECT_EQ(s.Beeps(), c.beeps) << c.key;
        EXPECT_FALSE(s.Ended());
    }
}

TEST(Commands, ExitSaveWithoutListing) {
    ScratchBoard board;
    Scenario s(RunTarn, board.Options());
    Choose(s, 'F', "s");
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(s.ExitStatus(), 0);
    EXPECT_GE(s.ClockMs(), 18 * 1000 / 19); // the notice stood for 18 ticks
}

TEST(Commands, WriteAndUnloadWithoutListing) {
    ScratchBoard board;
    Scenario s(RunTarn, board.Options());
    for (const char* letters : {"w", "l"}) {
        Choose(s, 'F', letters);
        EXPECT_TRUE(s.Contains("No file loaded")) << letters;
        s.Key(' ');
        EXPECT_FALSE(s.Contains("No file loaded")) << letters;
    }
}

} // namespace

// A date service that fails in the date/size check ends the program: the
// check returns, and the command table ends it with status 1 and the error
// on the console, the screen as the failure left it.
TEST(Commands, ADateServiceFailureInTheCheckEndsTheProgram) {
    ScratchBoard board;
    board.Write("DIR01.FMS", BuildEntryLine({"A.ZIP", "5", "01-01-91", "a file", "AB"}, 44)
                                 .substr(0, RecordWidth(44)));
    board.Write("FILES/A.ZIP", "12345"); // dated today: the date differs
    Scenario s(
        [] {
            Attr = ColourAttributes;
            BuildMenus();
            ManagerConfig.DescLength = 44;
            ManagerConfig.DownloadDirs = {"FILES"};
            CurFile = "DIR01.FMS";
            // The listing's two opens, then the download's open for its size.
            FaultArm(FaultOp::Open, 3, EIO);
            RunCommand(MenuTools, 4);
            ScenarioReport("the program went on");
            return 0;
        },
        board.Options());
    ASSERT_TRUE(s.Contains("[A]uto")) << s.Screen();
    s.Type("a");
    ASSERT_TRUE(s.Ended()) << s.Screen();
    EXPECT_EQ(s.ExitStatus(), 1);
    EXPECT_TRUE(s.Reports().empty());
    EXPECT_EQ(s.ConsoleOutput(), "Error 57 occurred - Device I/O error\n");
    std::string screen = s.Screen();
    std::erase(screen, '\n');
    EXPECT_NE(screen.find("Error 57 occurred - Device I/O error"), std::string::npos) << s.Screen();
    EXPECT_TRUE(s.Contains("Disk Entry")) << "the check's window stays";
}
