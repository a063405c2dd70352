// The callers log viewer on the headless screen.
#include <gtest/gtest.h>

#include "console/result_file.h"
#include "platform/dos_fs.h"
#include "platform/fault_seam.h"

#include "board/callers_viewer.h"
#include "board_screen.h"
#include "console/app_state.h"
#include "console/keys.h"
#include "support/scenario.h"
#include "support/scratch_dir.h"

using namespace board_test;

namespace {

// Appends a record of the text, blank-padded to 64 bytes.
void Add(std::string& log, std::string text) {
    text.resize(64, ' ');
    log += text;
}

std::string Numbered(int first, int last) {
    std::string out;
    for (int i = first; i <= last; ++i)
        Add(out, "event " + std::to_string(i));
    return out;
}

// Runs the viewer `runs` times, as the sysop choosing it again.
std::function<int()> Viewer(int runs = 1) {
    return [runs] {
        ManagerConfig.CallersFile = "CALLERS";
        for (int i = 0; i < runs; ++i)
            CallersViewer();
        return 0;
    };
}

void ChooseView(Scenario& s, int view) {
    Pick(s, 1, view);
}

TEST(CallersViewer, ImagePagesNewestFirstWithTheKeptPage) {
    ScratchDir dir;
    dir.Write("CALLERS", Numbered(1, 45) + "PARTIAL!!!");
    Scenario s(Viewer(2), In(dir));
    EXPECT_TRUE(s.Contains(" Statistics of Callers"));
    ChooseView(s, 1);
    EXPECT_EQ(At(s, 25, 10, 25), "CALLERS" + std::string(18, ' '));
    EXPECT_EQ(At(s, 3, 9, 9), "event 45 ");
    EXPECT_EQ(At(s, 22, 9, 9), "event 26 ");
    EXPECT_EQ(At(s, 20, 61, 11), "Continue? Y");
    EXPECT_EQ(At(s, 21, 63, 8), "[Buffer]");
    s.Key('B'); // nothing kept yet: the page stays
    EXPECT_EQ(At(s, 20, 61, 11), " AnyKey ...");
    EXPECT_EQ(At(s, 3, 9, 9), "event 45 ");
    s.Key(' ');
    EXPECT_EQ(At(s, 20, 61, 11), "Continue? Y");
    s.Key(Key::Enter);
    EXPECT_EQ(At(s, 3, 9, 9), "event 25 ");
    EXPECT_EQ(At(s, 22, 9, 9), "event 6  ");
    s.Key('b'); // the first page, kept
    EXPECT_EQ(At(s, 3, 9, 9), "event 45 ");
    s.Key(' ');
    EXPECT_EQ(At(s, 3, 9, 9), "event 25 ");
    s.Key(' ');
    EXPECT_EQ(At(s, 3, 9, 9), "event 5  ");
    EXPECT_EQ(At(s, 8, 9, 9), std::string(9, ' ')); // the partial record never shows
    EXPECT_EQ(At(s, 20, 61, 11), "End Search ");
    EXPECT_EQ(At(s, 21, 63, 8), std::string(8, '\xC4'));
    EXPECT_FALSE(s.Contains("PARTIAL"));
    s.Key(' ');

    // A later view starts with the page kept by the earlier one.
    ChooseView(s, 6);
    EXPECT_EQ(At(s, 20, 61, 11), "End Search "); // no logons at all
    s.Key(' ');
    EXPECT_TRUE(s.Ended());
}

TEST(CallersViewer, KeptPageCarriesIntoTheNextView) {
    ScratchDir dir;
    std::string log;
    for (int i = 0; i < 21; ++i) {
        Add(log, "U" + std::to_string(i) + " on at 01-01-93  10:00:00");
        Add(log, std::string(64, '.')); // a record between logons, joined to the next
    }
    dir.Write("CALLERS", log + Numbered(1, 45));
    Scenario s(Viewer(2), In(dir));
    ChooseView(s, 1);
    s.Key(Key::Enter); // events 45-26 kept
    s.Key('N');
    EXPECT_EQ(At(s, 20, 61, 11), "End Search ");
    EXPECT_EQ(At(s, 3, 9, 9), "event 25 "); // the last page stays in view
    s.Key(' ');
    ChooseView(s, 6);
    EXPECT_EQ(At(s, 3, 9, 3), "U20");
    s.Key('B');
    EXPECT_EQ(At(s, 3, 9, 9), "event 45 "); // kept by the earlier view
    s.Key(' ');
    EXPECT_EQ(At(s, 3, 9, 3), "U20");
    s.Key(Key::Esc);
    EXPECT_EQ(At(s, 20, 61, 11), "End Search ");
    s.Key(' ');
    EXPECT_TRUE(s.Ended());
}

TEST(CallersViewer, GroupsPageBetweenCallsAndEndOnN) {
    ScratchDir dir;
    std::string log;
    auto add = [&log](const std::string& text) { Add(log, text); };
    // Oldest first: four calls of JOHN, with 9, 9, 1 and 0 downloads, each
    // followed by a call of MARY.
    for (int call : {1, 2, 3, 4}) {
        add("JOHN on at 03-15-93  21:02:11 2400 BAUD");
        const int downloads = call == 3 ? 1 : call == 4 ? 0 : 9;
        for (int d = 0; d < downloads; ++d)
            add("  C" + std::to_string(call) + "F" + std::to_string(d) + " Downloaded");
        add("} JOHN logged off");
        add("  JOHN call " + std::to_string(call));
        add("MARY on at 03-15-93  22:00:00 2400 BAUD");
        add("  M.ZIP Downloaded");
        add("} MARY logged off");
        add("  MARY call");
    }
    dir.Write("CALLERS", log);
    Scenario s(Viewer(2), In(dir));
    ChooseView(s, 5);
    EXPECT_TRUE(s.Contains("Enter Name to Search in Prompt Field"));
    s.Type("john"); // upper-cased by the prompt
    s.Key(Key::Enter);
    // Call 4 has no downloads; calls 3 (2 lines) and 2 (10) fit; call 1
    // (10 more) does not: the prompt comes first.
    EXPECT_EQ(At(s, 3, 9, 13), "  JOHN call 3");
    EXPECT_EQ(At(s, 4, 9, 13), "  C3F0 Downlo");
    EXPECT_EQ(At(s, 5, 9, 13), "  JOHN call 2");
    EXPECT_EQ(At(s, 14, 9, 13), "  C2F0 Downlo");
    EXPECT_EQ(At(s, 15, 9, 13), std::string(13, ' '));
    EXPECT_EQ(At(s, 20, 61, 11), "Continue? Y");
    EXPECT_NE(At(s, 21, 63, 8), "[Buffer]");
    s.Key(' ');
    EXPECT_EQ(At(s, 3, 9, 13), "  JOHN call 1");
    EXPECT_EQ(At(s, 20, 61, 11), "End Search ");
    s.Key(' ');

    ChooseView(s, 5);
    s.Type("NOBODY");
    s.Key(Key::Enter);
    EXPECT_EQ(At(s, 4, 34, 12), "Searching...");
    EXPECT_EQ(At(s, 20, 61, 11), "End Search ");
    s.Key(' ');
    EXPECT_TRUE(s.Ended());
}

// A call with more marker lines than a page holds goes on over the page
// prompt, its heading shown again at the top.
TEST(CallersViewer, GroupLongerThanAPageGoesOnOverThePrompt) {
    ScratchDir dir;
    std::string log;
    auto add = [&log](const std::string& text) { Add(log, text); };
    add("ANN on at 03-15-93  21:02:11 2400 BAUD");
    for (int d = 1; d <= 25; ++d)
        add("  F" + std::to_string(d) + " Downloaded");
    add("} ANN logged off");
    add("  ANN call");
    dir.Write("CALLERS", log);
    Scenario s(Viewer(), In(dir));
    ChooseView(s, 5);
    s.Type("ANN");
    s.Key(Key::Enter);
    EXPECT_EQ(At(s, 3, 9, 10), "  ANN call");
    EXPECT_EQ(At(s, 4, 9, 6), "  F25 ");
    EXPECT_EQ(At(s, 22, 9, 6), "  F7 D");
    EXPECT_EQ(At(s, 20, 61, 11), "Continue? Y");
    s.Key(' ');
    EXPECT_EQ(At(s, 3, 9, 10), "  ANN call");
    EXPECT_EQ(At(s, 4, 9, 6), "  F6 D");
    EXPECT_EQ(At(s, 9, 9, 6), "  F1 D");
    EXPECT_EQ(At(s, 20, 61, 11), "End Search ");
}

TEST(CallersViewer, EscapesEndQuietly) {
    ScratchDir dir;
    dir.Write("CALLERS", Numbered(1, 3));
    Scenario s(Viewer(2), In(dir));
    s.Key(Key::Esc); // the view list: a beep
    EXPECT_EQ(s.Beeps(), 1);
    ChooseView(s, 4);
    s.Key(Key::Esc); // the name prompt: no viewer window
    EXPECT_TRUE(s.Ended());
    EXPECT_FALSE(s.Contains("End Search"));
}

// A read that fails is told once the view ends, not passed off as an
// empty log.
TEST(CallersViewer, FailedReadIsTold) {
    ScratchDir dir;
    dir.Write("CALLERS", Numbered(1, 3));
    Scenario s(
        [] {
            FaultAlso(FaultOp::Read, FaultEveryCall, EIO);
            return Viewer()();
        },
        In(dir));
    ChooseView(s, 1);
    EXPECT_EQ(At(s, 20, 61, 11), "End Search ");
    EXPECT_FALSE(s.Contains("event"));
    s.Key(' ');
    EXPECT_TRUE(s.Contains(ErrorNotice(DosErrDeviceIo))) << s.Screen();
    s.Key(' ');
    EXPECT_TRUE(s.Ended());
}

TEST(CallersViewer, MissingFileIsToldAndNothingIsRead) {
    ScratchDir dir;
    Scenario s(Viewer(), In(dir));
    ChooseView(s, 1);
    EXPECT_TRUE(s.Contains("CALLERS Can Not be Opened"));
    s.Key(' ');
    EXPECT_TRUE(s.Contains("Error 53 occurred - File not found"));
    s.Key(' ');
    EXPECT_TRUE(s.Ended());
}

} // namespace

namespace {

// A wheel step at the page prompt turns one page: down goes on, up shows
// the kept page in the views that keep one and does nothing in the others.
TEST(CallersViewer, TheWheelTurnsOnePageAStep) {
    ScratchDir dir;
    std::string log = Numbered(1, 65);
    dir.Write("CALLERS", log);
    Scenario s(Viewer(1), In(dir));
    ChooseView(s, 1);
    EXPECT_EQ(At(s, 3, 9, 9), "event 65 ");
    s.Wheel(false);
    EXPECT_EQ(At(s, 3, 9, 9), "event 45 ");
    EXPECT_EQ(At(s, 20, 61, 11), "Continue? Y");
    s.Wheel(true); // the page before, kept
    EXPECT_EQ(At(s, 3, 9, 9), "event 65 ");
    EXPECT_EQ(At(s, 20, 61, 11), " AnyKey ...");
    s.Key(' ');
    EXPECT_EQ(At(s, 3, 9, 9), "event 45 ");
    EXPECT_EQ(At(s, 20, 61, 11), "Continue? Y");
    s.Wheel(false);
    EXPECT_EQ(At(s, 3, 9, 9), "event 25 ");
    s.Key(Key::Esc);
    s.Key(' ');
    EXPECT_TRUE(s.Ended());
}

TEST(CallersViewer, TheWheelUpWaitsWhereNoPageIsKept) {
    ScratchDir dir;
    std::string log;
    for (int i = 1; i <= 45; ++i)
        Add(log, "F" + std::to_string(i) + ".ZIP >> uploaded 1 bytes");
    dir.Write("CALLERS", log);
    Scenario s(Viewer(1), In(dir));
    ChooseView(s, 2);
    EXPECT_EQ(At(s, 3, 9, 6), "F45.ZI");
    s.Wheel(true);
    EXPECT_EQ(At(s, 3, 9, 6), "F45.ZI");
    EXPECT_EQ(At(s, 20, 61, 11), "Continue? Y");
    s.Wheel(false);
    EXPECT_EQ(At(s, 3, 9, 6), "F25.ZI");
    s.Key(Key::Esc);
    s.Key(' ');
    EXPECT_TRUE(s.Ended());
}

} // namespace
