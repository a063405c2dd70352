// The configuration file: its line rules, its values and every way it can
// end the program.
#include <gtest/gtest.h>

#include "board_fixture.h"
#include "console/app_state.h"
#include "console/keys.h"
#include "shell/config_reader.h"

namespace {

TEST(ConfigLines, CommentsBlanksQuotesAndEndMarker) {
    bool ended = false;
    auto lines = MeaningfulLines({"; a comment", "", "     ", "ZIP ; archive", "C:\\MY FILES\\DIR1.FMS",
                                  "\"C:\\MY FILES\\DIR1.FMS\"", "\tYES\t", "   ; indented comment",
                                  "<EndOfParameters>", "AFTER"},
                                 ended);
    EXPECT_TRUE(ended);
    // The indented comment is a value line with nothing before its ";": an empty value.
    std::vector<std::string> want = {"ZIP", "C:\\MYFILES\\DIR1.FMS", "\"C:\\MY FILES\\DIR1.FMS\"", "YES",
                                     ""};
    EXPECT_EQ(lines, want);
    MeaningfulLines({"A", "B"}, ended);
    EXPECT_FALSE(ended);
}

// The status line's letters show the switches: column 75 the backup letter,
// 77 the insert mode, 78 file sharing, 79 expanded memory.
TEST(ConfigValues, SwitchesAndModes) {
    struct Case {
        int line;
        const char* value;
        int col;
        char shown;
    } cases[] = {
        {3, "yes", 75, 'B'}, {3, "Y", 75, ' '},   {3, "YES;x", 75, 'B'}, {5, "date", 77, 'D'},
        {5, "ALPHA", 77, 'A'}, {6, "Yes", 78, 'S'}, {6, "no", 78, 'N'},   {8, "YES", 79, 'E'},
    };
    for (const Case& c : cases) {
        ScratchBoard board;
        auto lines = ScratchBoard::ConfigLines();
        lines[static_cast<size_t>(c.line)] = c.value;
        board.WriteConfig("TARN-MGR.CFG", lines);
        Scenario s(RunTarn, board.Options({}, {{"TARN_EMS_PAGES", "64"}}));
        ASSERT_FALSE(s.Ended()) << c.value << s.Screen();
        EXPECT_EQ(s.Ch(25, c.col), static_cast<uint8_t>(c.shown)) << c.line << " " << c.value;
    }
}

TEST(ConfigValues, DownloadDirectoriesSkipLinesWithAngleBrackets) {
    ScratchBoard board;
    auto lines = ScratchBoard::ConfigLines();
    lines.insert(lines.end() - 1, {"X<Y", "UPLOADS"});
    board.WriteConfig("TARN-MGR.CFG", lines);
    Scenario s(RunTarn, board.Options());
    EXPECT_EQ(s.Row(20).substr(4, 29), "3 Download Directories Listed");
}

// A value line holding only a comment leaves its value empty and moves no
// line after it: here DefaultDir, so that line 15 stays the first download
// directory.
TEST(ConfigValues, CommentOnlyValueLineIsAnEmptyValue) {
    ScratchBoard board;
    auto lines = ScratchBoard::ConfigLines();
    lines[15] = "    ; no default directory";
    board.WriteConfig("TARN-MGR.CFG", lines);
    Scenario s(RunTarn, board.Options());
    ASSERT_FALSE(s.Ended()) << s.ConsoleOutput();
    EXPECT_EQ(s.Row(18).substr(4, 10), std::string(10, ' ')) << s.Screen();
    EXPECT_EQ(s.Row(19).substr(4, 8), "UPLOADS ");
    EXPECT_EQ(s.Row(20).substr(4, 29), "2 Download Directories Listed");
}

// Double quotes keep the blanks of a path: the summary shows the line as
// written, and the file and the directory are found by the name inside.
TEST(ConfigValues, QuotedPathsKeepTheirBlanks) {
    ScratchBoard board;
    std::filesystem::create_directory(board.Path("MY FILES"));
    board.Write("MY FILES/DIR 1.FMS", Listing(2));
    auto lines = ScratchBoard::ConfigLines();
    lines[9] = "\"MY FILES\\DIR 1.FMS\"  ; the listing";
    lines[16] = "\"MY FILES\"";
    board.WriteConfig("TARN-MGR.CFG", lines);
    Scenario s(RunTarn, board.Options());
    ASSERT_FALSE(s.Ended()) << s.ConsoleOutput();
    ASSERT_FALSE(s.Contains("File Does Not Exist")) << s.Screen();
    EXPECT_EQ(s.Row(12).substr(4, 21), "\"MY FILES\\DIR 1.FMS\" ");
    EXPECT_EQ(s.Row(19).substr(4, 10), "\"MY FILES\"");
    s.Key(Key::AltLetter('F'));
    s.Type("e"); // the FMS editor loads the listing
    s.Key(Key::Enter);
    s.Key(Key::Esc);
    EXPECT_EQ(s.Row(25).substr(9, 18), "MY FILES\\DIR 1.FMS") << s.Screen();
    EXPECT_EQ(s.Row(25).substr(57, 4), "FmsL");
}

TEST(ConfigValues, LongLinesAreJoinedAndBareLineFeedsAccepted) {
    ScratchBoard board;
    std::string longName(120, 'L');
    longName += ".FMS";
    board.Write(longName, "");
    auto lines = ScratchBoard::ConfigLines();
    lines[9] = longName;
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    board.Write("TARN-MGR.CFG", text);
    Scenario s(RunTarn, board.Options());
    ASSERT_FALSE(s.Ended()) << s.ConsoleOutput() << s.Screen();
    EXPECT_EQ(s.Row(12).substr(4, 76), longName.substr(0, 76)); // cut at the screen's edge
    EXPECT_EQ(s.Row(13).substr(4, 7), "DIR.CAT");
}

// Every fault ends the program with its message and a non-zero status.
TEST(ConfigFaults, EachEndsTheProgramWithItsMessage) {
    struct Case {
        const char* what;
        int line;            // line of ConfigLines() to replace, -1: whole file below
        const char* value;   // nullptr: remove the line
        const char* message; // on the screen, or on the console when console is set
        bool console;
    } cases[] = {
        {"no end marker", 18, nullptr, "Error: Input past end", true},
        {"name differs", 1, "OTHER.CFG", "Config FileName does not Match!", false},
        {"desc 41", 7, "41", "Improper Description Length.", false},
        {"desc 47", 7, "47", "Improper Description Length.", false},
        {"desc wraps", 7, "65580", "Improper Description Length.", false},
        {"desc empty word", 7, "forty", "Improper Description Length.", false},
        {"listing missing", 9, "NOPE.FMS", "NOPE.FMSFile Does Not Exist", false},
        {"category missing", 10, "NOCAT.CAT", "NOCAT.CATFile Does Not Exist", false},
        {"users missing", 14, "C:\\NO\\WHERE.DAT", "C:\\NO\\WHERE.DATFile Does Not Exist", false},
        {"directory as listing", 9, "FILES", "FILESFile Does Not Exist", false},
        {"first download dir missing", 16, "NOWHERE", "NOWHEREFile Does Not Exist", false},
        {"bad name characters", 13, "A|B?", "A|B?File Does Not Exist", false},
    };
    for (const Case& c : cases) {
        ScratchBoard board;
        auto lines = ScratchBoard::ConfigLines();
        if (c.value)
            lines[static_cast<size_t>(c.line)] = c.value;
        else
            lines.erase(lines.begin() + c.line);
        board.WriteConfig("TARN-MGR.CFG", lines);
        Scenario s(RunTarn, board.Options());
        if (c.console) {
            ASSERT_TRUE(s.Ended()) << c.what;
            EXPECT_EQ(s.ConsoleOutput(), std::string(c.message) + "\n") << c.what;
        } else {
            ASSERT_FALSE(s.Ended()) << c.what; // the box waits for a key
            EXPECT_TRUE(s.Contains(c.message)) << c.what << "\n" << s.Screen();
            s.Key(' ');
            ASSERT_TRUE(s.Ended()) << c.what;
        }
        EXPECT_NE(s.ExitStatus(), 0) << c.what;
        EXPECT_LT(s.ExitStatus(), 128) << c.what; // ended, not killed
    }
}

// A name not found at start-up: its box as before, and once the program
// has ended and the terminal is back, a line that says where it was looked
// for, or which drive variable would map its drive.
TEST(ConfigFaults, ANameNotFoundSaysWhereItWasLookedFor) {
    ScratchBoard board;
    std::filesystem::create_directory(board.Path("d"));
    const std::string unmapped =
        "D: is not mapped: set TARN_DRIVE_D to the host directory that holds the drive; see \"DOS paths "
        "on the host\" in the README.\n";
    struct Case {
        const char* what;
        int line;
        const char* value;
        std::string driveD; // TARN_DRIVE_D ("" unset)
        const char* box;
        std::string after; // the console once the program has ended
    } cases[] = {
        {"download directory on an unmapped drive", 16, "D:\\UPLOADS", "",
         "D:\\UPLOADSFile Does Not Exist", unmapped},
        {"listing on an unmapped drive", 9, "D:\\BBS\\DIR01.FMS", "", "D:\\BBS\\DIR01.FMSFile Does Not Exist",
         unmapped},
        {"download directory on a mapped drive", 16, "D:\\UPLOADS", board.Path("d"),
         "D:\\UPLOADSFile Does Not Exist", "D:\\UPLOADS was looked for in " + board.Path("d") + "\n"},
        {"download directory on a drive mapped to nothing", 16, "D:\\UPLOADS", board.Path("gone"),
         "D:\\UPLOADSFile Does Not Exist", "D:\\UPLOADS was looked for in " + board.Path("gone") + "\n"},
        {"listing in the current directory", 9, "NOPE.FMS", "", "NOPE.FMSFile Does Not Exist",
         "NOPE.FMS was looked for in " + board.Dir() + "\n"},
    };
    for (const Case& c : cases) {
        auto lines = ScratchBoard::ConfigLines();
        lines[static_cast<size_t>(c.line)] = c.value;
        board.WriteConfig("TARN-MGR.CFG", lines);
        Scenario s(RunTarn, board.Options({}, {{"TARN_DRIVE_D", c.driveD}}));
        ASSERT_FALSE(s.Ended()) << c.what;
        EXPECT_TRUE(s.Contains(c.box)) << c.what << "\n" << s.Screen();
        EXPECT_EQ(s.ConsoleOutput(), "") << c.what; // nothing before the end
        s.Key(' ');
        ASSERT_TRUE(s.Ended()) << c.what;
        EXPECT_EQ(s.ExitStatus(), 1) << c.what;
        EXPECT_EQ(s.ConsoleOutput(), c.after) << c.what;
    }
}

TEST(ConfigFaults, ShortAndMalformedFilesNeverCrash) {
    std::string binary;
    for (int i = 0; i < 4096; ++i) binary.push_back(static_cast<char>((i * 37) & 0xFF));
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"empty file", "", "Error: Input past end"},
        {"ends after line 7",
         "TARN-MGR.CFG\r\nBAK\r\nYES\r\nZIP\r\nDATE\r\nNO\r\n44\r\nNO\r\n<ENDOFPARAMETERS>\r\n",
         "File Does Not Exist"},
        {"only the marker", "<endofparameters>\r\n", "Config FileName does not Match!"},
        {"binary bytes", binary, nullptr},
        {"huge line", std::string(3000000, 'A') + "\r\n<ENDOFPARAMETERS>\r\n",
         "Config FileName does not Match!"},
    };
    for (const Case& c : cases) {
        ScratchBoard board;
        board.Write("TARN-MGR.CFG", c.bytes);
        Scenario s(RunTarn, board.Options());
        if (!s.Ended()) {
            if (c.message) {
                EXPECT_TRUE(s.Contains(c.message)) << c.what << "\n" << s.Screen();
            }
            s.Key(' ');
        } else if (c.message) {
            EXPECT_NE(s.ConsoleOutput().find(c.message), std::string::npos) << c.what;
        }
        ASSERT_TRUE(s.Ended()) << c.what;
        EXPECT_NE(s.ExitStatus(), 0) << c.what;
        EXPECT_LT(s.ExitStatus(), 128) << c.what;
    }
}

} // namespace
