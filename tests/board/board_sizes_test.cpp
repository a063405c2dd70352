// The callers views and the message text in windows of other heights than
// 25 rows, and the message text resized while it shows.
#include <gtest/gtest.h>

#include "board/callers_viewer.h"
#include "board/message_editor.h"
#include "board_screen.h"
#include "console/app_state.h"
#include "console/keys.h"
#include "message_fixture.h"
#include "support/scenario.h"
#include "support/scratch_dir.h"

using namespace board_test;
using namespace message_test;

namespace {

ScenarioOptions Sized(const ScratchDir& dir, int rows) {
    ScenarioOptions o = In(dir);
    o.rows = rows;
    return o;
}

std::string Events(int first, int last) {
    std::string out;
    for (int i = first; i <= last; ++i) {
        std::string text = "event " + std::to_string(i);
        text.resize(64, ' ');
        out += text;
    }
    return out;
}

std::string Padded(const std::string& s, size_t n) {
    std::string t = s;
    t.resize(n, ' ');
    return t;
}

// A page runs to three rows above the last, its prompt box on the page's
// last three rows: 19 lines on 24 rows, 38 on 43.
TEST(BoardSizes, CallersPagesFitTheWindow) {
    struct Case {
        int rows, lastRow, promptRow;
    } cases[] = {{24, 21, 19}, {43, 40, 38}};
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.Write("CALLERS", Events(1, 100));
        Scenario s(
            [] {
                ManagerConfig.CallersFile = "CALLERS";
                CallersViewer();
                return 0;
            },
            Sized(dir, c.rows));
        Pick(s, 1, 1);
        const int shown = c.lastRow - 2;
        EXPECT_EQ(At(s, c.rows, 10, 7), "CALLERS") << c.rows;
        EXPECT_EQ(At(s, 3, 9, 9), "event 100") << c.rows;
        EXPECT_EQ(At(s, c.lastRow, 9, 9), Padded("event " + std::to_string(101 - shown), 9)) << c.rows;
        EXPECT_EQ(At(s, c.lastRow + 1, 9, 9), std::string(9, '\xCD')) << c.rows; // the frame
        EXPECT_EQ(At(s, c.promptRow, 61, 11), "Continue? Y") << c.rows;
        EXPECT_EQ(At(s, c.promptRow + 1, 63, 8), "[Buffer]") << c.rows;
        s.Key(Key::Enter); // the next page follows on from the first
        EXPECT_EQ(At(s, 3, 9, 9), Padded("event " + std::to_string(100 - shown), 9)) << c.rows;
        s.Key('b'); // the page kept comes back whole
        EXPECT_EQ(At(s, c.lastRow, 9, 9), Padded("event " + std::to_string(101 - shown), 9)) << c.rows;
        s.Key(' ');
        s.Key(Key::Esc);
        s.Key(' ');
        EXPECT_TRUE(s.Ended()) << c.rows;
    }
}

// A resize at the page prompt: the prompt stays, and the next page comes
// in a window drawn again in the new size.
TEST(BoardSizes, CallersNextPageAfterAResizeFillsTheNewWindow) {
    ScratchDir dir;
    dir.Write("CALLERS", Events(1, 100));
    Scenario s(
        [] {
            ManagerConfig.CallersFile = "CALLERS";
            CallersViewer();
            return 0;
        },
        In(dir));
    Pick(s, 1, 1);
    ASSERT_EQ(At(s, 20, 61, 11), "Continue? Y");
    s.Resize(43, 80);
    EXPECT_EQ(At(s, 20, 61, 11), "Continue? Y");
    s.Key(Key::Enter);
    EXPECT_EQ(At(s, 3, 9, 9), "event 80 ");
    EXPECT_EQ(At(s, 40, 9, 9), "event 43 ");
    EXPECT_EQ(At(s, 38, 61, 11), "Continue? Y");
    for (int r = 3; r <= 40; ++r) EXPECT_EQ(uint8_t(s.Ch(r, 5)), 0xBA) << r; // the frame's side
    EXPECT_EQ(uint8_t(s.Ch(41, 5)), 0xC8);
    EXPECT_EQ(At(s, 43, 10, 7), "CALLERS");
}

// The message text runs from row 13 to two rows above the last (11 lines
// on 25 rows), the top line stops a window before line 99, and a resize
// shows the same top line in the new size.
TEST(BoardSizes, MessageTextShowsWhatFitsAndFollowsAResize) {
    ScratchDir dir;
    Message m{101, {}};
    for (int i = 1; i <= 120; ++i) m.lines.push_back("line " + std::to_string(i));
    dir.Write("MSG.DAT", MessageFile({m}));
    Scenario s(
        [] {
            ManagerConfig.MessageFile = "MSG.DAT";
            MessageEditor();
            return 0;
        },
        Sized(dir, 43));
    s.Key(Key::Enter);
    EXPECT_EQ(At(s, 13, 1, 8), "line 1  ");
    EXPECT_EQ(At(s, 41, 1, 8), "line 29 ");
    EXPECT_EQ(At(s, 42, 50, 12), "\x18\x19 Esc quits");
    EXPECT_EQ(At(s, 43, 10, 7), "MSG.DAT");
    for (int i = 0; i < 100; ++i) s.Key(Key::Down);
    EXPECT_EQ(At(s, 13, 1, 8), "line 71 ");
    EXPECT_EQ(At(s, 41, 1, 8), "line 99 ");

    s.Resize(25, 80);
    EXPECT_EQ(At(s, 13, 1, 8), "line 71 ");
    EXPECT_EQ(At(s, 23, 1, 8), "line 81 ");
    EXPECT_EQ(At(s, 24, 50, 12), "\x18\x19 Esc quits");
    EXPECT_EQ(At(s, 25, 10, 7), "MSG.DAT");
    for (int i = 0; i < 30; ++i) s.Key(Key::Down);
    EXPECT_EQ(At(s, 13, 1, 8), "line 89 ");

    s.Resize(43, 80); // taller than the top line allows: it comes up
    EXPECT_EQ(At(s, 13, 1, 8), "line 71 ");
    EXPECT_EQ(At(s, 41, 1, 8), "line 99 ");
    EXPECT_EQ(At(s, 42, 50, 12), "\x18\x19 Esc quits");
}

} // namespace
