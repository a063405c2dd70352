// View > AnyFile with the viewer's search and position keys, run as the
// whole program on a scratch board.
#include <gtest/gtest.h>

#include <string>

#include "console/app_state.h"
#include "console/keys.h"
#include "console/message_box.h"
#include "console/message_table.h"
#include "shell/board_fixture.h"
#include "support/scratch_dir.h"

namespace {

std::string Cut(const Scenario& s, int row, int col, int width) {
    return s.Row(row).substr(static_cast<std::size_t>(col - 1), static_cast<std::size_t>(width));
}

class ViewerKeys : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string log;
        for (int i = 1; i <= 500; ++i)
            log += "log line " + std::to_string(i) + (i % 100 == 0 ? " Error\r\n" : "\r\n");
        board.Write("BIG.LOG", log);
    }
    // Opens BIG.LOG (or `name`) in View > AnyFile; the settled screen before.
    std::string Open(Scenario& s, const char* name = "big.log") {
        s.Key(Key::AltLetter('V'));
        s.Key(Key::Esc);
        const std::string before = s.Screen();
        s.Key(Key::AltLetter('V'));
        s.Type("a");
        s.Key(Key::Enter);
        s.Type(name);
        s.Key(Key::Enter);
        return before;
    }
    ScenarioOptions Options() const { return board.Options({}, {{"TARN_DRIVE_C", board.Dir()}}); }
    ScratchBoard board;
};

TEST_F(ViewerKeys, SearchMovesToTheMatchAndMarksIt) {
    Scenario s(RunTarn, Options());
    const std::string before = Open(s);
    const std::string frameBottom = s.Row(23);
    s.Key(Key::PgDn);
    s.Key(Key::Up);
    EXPECT_EQ(s.Row(23), frameBottom); // the old keys leave the frame as it was

    struct Step {
        const char* what;
        std::string keys;     // typed one by one; "\r" is Enter
        std::string top;      // the first row's start
        const char* position; // on the frame's bottom row
    } steps[] = {
        {"forward from the top line", "/line 250\r", "log line 250", "Line 250  "},
        {"n finds the next", "n", "log line 250", nullptr}, // none: not found
        {"a capital matches only itself", "/Error\r", "log line 300 Error", "Line 300"},
        {"n again", "n", "log line 400 Error", "Line 400"},
        {"N goes back", "N", "log line 300 Error", "Line 300"},
        {"small letters match any case", "?error\r", "log line 200 Error", "Line 200"},
        {"n repeats backward", "n", "log line 100 Error", "Line 100"},
        {"G to the end", "G", "log line 483", "Line 483  100%"},
        {"g to the top", "g", "log line 1 ", "Line 1  3%"},
    };
    for (const Step& st : steps) {
        for (char c : st.keys)
            s.Key(c == '\r' ? Key::Enter : c);
        EXPECT_EQ(Cut(s, 3, 6, static_cast<int>(st.top.size())), st.top) << st.what;
        if (st.position)
            EXPECT_NE(s.Row(23).find(st.position), std::string::npos) << st.what << s.Row(23);
        else
            EXPECT_NE(s.Row(23).find(Msg(kPatternNotFound)), std::string::npos) << st.what;
    }
    // The match shows in the highlight, the rest of its line as text.
    s.Type("/line 2\r");
    EXPECT_EQ(Cut(s, 3, 6, 11), "log line 2 ");
    EXPECT_EQ(s.Attr(3, 10), 0x70); // "l" of "line 2"
    EXPECT_EQ(s.Attr(3, 15), 0x70);
    EXPECT_EQ(s.Attr(3, 16), 7);
    EXPECT_EQ(s.Attr(3, 6), 7);
    EXPECT_EQ(s.Attr(4, 10), 7);     // line 3
    EXPECT_EQ(s.Attr(21, 10), 0x70); // line 20 matches too
    // Esc in the prompt searches for nothing; q leaves.
    s.Type("/zz");
    s.Key(Key::Esc);
    EXPECT_EQ(Cut(s, 3, 6, 11), "log line 2 ");
    s.Key('q');
    EXPECT_EQ(s.Screen(), before);
}

// At 80x25 the window shows tabs and bytes as their glyphs, as the viewer
// always has, until a key of the new set; from then on tabs stand at stops
// of 8 and a UTF-8 file shows its characters. A file that is not UTF-8
// throughout stays CP437 byte by byte.
TEST_F(ViewerKeys, TabsAndUtf8AppearWithTheNewKeys) {
    board.Write("U.TXT", "a\tb\r\ncaf\xC3\xA9 \xE2\x94\x80\r\n");
    board.Write("C.TXT", "a\tb\r\ncaf\xC3\xA9 \x82\r\n");
    Scenario s(RunTarn, Options());
    const std::string before = Open(s, "u.txt");
    const std::string frameBottom = s.Row(23);
    EXPECT_EQ(Cut(s, 3, 6, 4), "a\tb ");
    EXPECT_EQ(Cut(s, 4, 6, 9), "caf\xC3\xA9 \xE2\x94\x80");
    for (int key : {Key::Down, Key::End, Key::Home, Key::Right, Key::Left})
        s.Key(key);
    EXPECT_EQ(Cut(s, 3, 6, 4), "a\tb ");
    EXPECT_EQ(s.Row(23), frameBottom);
    s.Key('g');
    EXPECT_EQ(Cut(s, 3, 6, 10), "a       b ");
    EXPECT_EQ(Cut(s, 4, 6, 7), "caf\x82 \xC4 ");
    EXPECT_NE(s.Row(23).find("Line 1  100%"), std::string::npos) << s.Row(23);
    s.Key(Key::Esc);
    EXPECT_EQ(s.Screen(), before);
    Open(s, "c.txt");
    s.Key('g');
    EXPECT_EQ(Cut(s, 3, 6, 10), "a       b ");
    EXPECT_EQ(Cut(s, 4, 6, 8), "caf\xC3\xA9 \x82 ");
    s.Key(Key::Esc);
}

} // namespace
