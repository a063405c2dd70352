// F1 on each screen of the whole program: a help box with the screen's
// title and keys opens over it, and Esc gives the screen back cell for
// cell, attributes and cursor included.
#include <gtest/gtest.h>

#include "console/keys.h"
#include "shell/startup.h"
#include "support/sample_board.h"
#include "support/scenario.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

using ScreenHelpKeys = SampleBoardTest;

// Every cell's character and attribute, and the cursor.
std::string Snapshot(const Scenario& s) {
    std::string out = s.Screen();
    // Rows and columns count from 1. The 25 * 80 attributes follow the text as 2000 raw bytes, so
    // a cell that keeps its character but changes colour still makes two snapshots differ.
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) out += char(s.Attr(r, c));
    // The comma keeps positions apart: row 1, column 14 gives "1,14" and row 11, column 4 gives
    // "11,4". The last letter tells a visible cursor from a hidden one.
    out += std::to_string(s.CursorRow()) + "," + std::to_string(s.CursorCol()) +
           (s.CursorVisible() ? "v" : "h");
    return out;
}

// One step: a key code, or (code 0) a text typed key by key.
struct Step {
    // Decides which field counts: with a code other than 0 the text is ignored, so {AltF} needs no
    // second value.
    int code;
    const char* text = "";
};

struct HelpCase {
    const char* screen;          // what the keys open
    // Pressed in a freshly started program, so each case has to spell out its whole way there, as
    // the search case does through the Files menu and the editor.
    std::vector<Step> keys;      // from the menu bar, summary gone
    const char* shownBefore;     // text the screen itself shows
    const char* title;           // the help's title
    const char* keyLine;         // one line of its keys
};

const int AltF = Key::AltLetter('F'), AltV = Key::AltLetter('V'), AltT = Key::AltLetter('T');

const std::vector<HelpCase>& Cases() {
    // Built at the first call, when the test body runs, so AltF, AltV and AltT already have their
    // values; the reference stays good for the rest of the test.
    static const std::vector<HelpCase> cases = {
        {"menu bar", {}, "CurFile:", "Main Menu and Status Row", "Free memory: bytes, or K or M"},
        {"Files menu", {{AltF}}, "FMS Add File", "Files Menu", "Drops the loaded listing"},
        {"Config menu, by Left", {{AltF}, {Key::Left}}, "Set BJump", "Config Menu",
         "Keeps a backup copy"},
        {"Tools menu", {{AltT}}, "Shell To DOS", "Tools Menu", "Compares dates and sizes"},
        {"FMS editor", {{AltF}, {Key::Down}, {Key::Enter}}, "CurFile:", "FMS Editor",
         "Tags the entry off-line"},
        {"mark block", {{AltF}, {Key::Down}, {Key::Enter}, {Key::Down}, {Key::Down}, {2}}, "CurFile:",
         "Mark Block", "Cancels the marking"},
        {"search", {{AltF}, {Key::Down}, {Key::Enter}, {Key::AltLetter('S')}, {Key::Enter}},
         "Find What", "Find", "matches any one character"},
        {"editor's Edit menu", {{AltF}, {Key::Down}, {Key::Enter}, {Key::AltLetter('E')}},
         "Line Editor", "Edit Menu (in the FMS editor)", "Cuts the marked lines"},
        {"editor's Search menu", {{AltF}, {Key::Down}, {Key::Enter}, {Key::AltLetter('S')}},
         "Repeat Last Find", "Search Menu (in the FMS editor)", "finds the next line"},
        {"Add File form", {{AltF}, {Key::Enter}}, "TARN Manager FMSAdd File", "Add File Form",
         "inserts a security level"},
        {"file name prompt", {{AltF}, {0, "c"}, {Key::Enter}}, "CurFile:", "File Name",
         "a refused one shows why"},
        {"typed prompt", {{AltV}, {0, "z"}, {Key::Enter}}, "Enter ZIP File to View", "Typed Answer",
         "Cancels the question"},
        {"archive viewer",
         {{AltV}, {0, "z"}, {Key::Enter}, {0, "D:\\GENERAL\\ARCVIEW.ZIP"}, {Key::Enter}},
         "ARCVIEW", "Archive Members", "Leave the viewer"},
        {"text viewer", {{AltV}, {Key::Home}, {Key::Enter}}, "", "Text Viewer",
         "Goes to the top/end of the file"},
        {"callers views", {{AltV}, {Key::Home}, {Key::Down}, {Key::Enter}}, "Callers File Image",
         "Callers Log", "Chooses a view"},
        {"callers page", {{AltV}, {Key::Home}, {Key::Down}, {Key::Enter}, {Key::Enter}}, "Continue?",
         "Callers Log", "Shows the page before"},
        {"message editor", {{AltF}, {0, "m"}, {Key::Enter}}, "Message CheckPoint Record",
         "Message Edit", "Marks the message killed"},
        {"message text", {{AltF}, {0, "m"}, {Key::Enter}, {Key::Enter}},
         "Message Number", "Message Text", "Back to the command list"},
        {"users editor", {{AltF}, {0, "u"}, {Key::Enter}}, "First/Last Name", "Users Edit",
         "Marks the user deleted"},
        {"user fields", {{AltF}, {0, "u"}, {Key::Enter}, {0, "e"}, {Key::Enter}}, "First/Last Name",
         "Editing a User", "Save Any Changes?"},
        {"pick list", {{AltF}, {0, "u"}, {Key::Enter}, {0, "s"}, {Key::Enter}}, "City/St", "Pick List",
         "Next item beginning with it"},
        {"Y/N question", {{AltF}, {0, "u"}, {Key::Enter}, {0, "d"}, {Key::Enter}}, "", "Question",
         "The answer shown under the cursor"},
        {"tool question", {{AltT}, {Key::Enter}}, "Write Result File", "Question",
         "The answer shown under the cursor"},
        {"one-key question", {{Key::AltLetter('R')}, {Key::Down}, {Key::Enter}},
         "Really Clear Filename", "One-Key Question", "answers nothing"},
        {"command notice", {{AltF}, {0, "l"}, {Key::Enter}}, "No file loaded", "Notice",
         "Closes the notice and goes on"},
        {"command's own wait",
         {{Key::AltLetter('C')}, {0, "l"}, {Key::Enter}, {0, "B"}, {Key::Enter}}, // BAD.CFG
         "Not Loaded; Kept", "Notice", "Closes the notice and goes on"},
        {"category codes", {{AltV}, {0, "t"}, {Key::Enter}}, "", "Category Codes",
         "Checks the listing's codes"},
    };
    return cases;
}

// Sends the steps in order without looking at the screen between them, so a key that opens nothing
// shows only in the caller's checks. {AltF}, {0, "c"}, {Key::Enter} becomes Key, Type, Key.
void Press(Scenario& s, const std::vector<Step>& keys) {
    for (const Step& k : keys) {
        if (k.code != 0)
            s.Key(k.code);
        else
            s.Type(k.text);
    }
}

// Each case runs the program anew and takes one snapshot before help opens; both ways of closing
// the box are held against that same snapshot.
TEST_F(ScreenHelpKeys, F1ShowsEachScreensKeysAndEscGivesTheScreenBack) {
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before the first program starts. The case that types B to pick a configuration needs it.
    std::ofstream(board_ + "/BAD.CFG") << "not a configuration\r\n";
    for (const HelpCase& c : Cases()) {
        SCOPED_TRACE(c.screen);
        // Free memory is pinned because the status row shows it: a figure that moved between two
        // snapshots would fail the comparison even if help had restored the screen.
        Scenario s(TarnMain, {board_, {}, {{"TARN_DRIVE_D", board_ + "/drive_d"},
                                           {"TARN_FREE_MEMORY", "654321"}}});
        s.Key(AltF); // the configuration summary goes when a menu opens
        s.Key(Key::Esc);
        Press(s, c.keys);
        // Ends the whole test, later cases too, if the keys closed the program; the EXPECT checks
        // below let the loop go on.
        ASSERT_FALSE(s.Ended()) << s.Screen();
        EXPECT_TRUE(s.Contains(c.shownBefore)) << s.Screen();
        const std::string before = Snapshot(s);

        s.Key(Key::F1);
        EXPECT_NE(Snapshot(s), before);
        EXPECT_TRUE(s.Contains(std::string(" ") + c.title + " ")) << s.Screen();
        EXPECT_TRUE(s.Contains(c.keyLine)) << s.Screen();
        EXPECT_TRUE(s.Contains("Esc or F1 closes")) << s.Screen();

        // The box has to use up this Esc itself. Passed on to an open Files menu, it would close
        // the menu and the snapshot would differ.
        s.Key(Key::Esc);
        EXPECT_EQ(Snapshot(s), before) << s.Screen();

        // F1 closes it too, and a second look shows the same box.
        s.Key(Key::F1);
        EXPECT_TRUE(s.Contains(c.keyLine)) << s.Screen();
        s.Key(Key::F1);
        // Compared with the first snapshot, not a newer one, so anything left behind by either
        // round shows.
        EXPECT_EQ(Snapshot(s), before) << s.Screen();
    }
}

} // namespace
