// Message Edit and Callers reached from the menus of the whole program on
// the sample board: each gives back the screen as it found it.
#include <gtest/gtest.h>

#include "console/keys.h"
#include "shell/startup.h"
#include "support/sample_board.h"
#include "support/scenario.h"

namespace {

using MessagesCallersMenu = SampleBoardTest;

TEST_F(MessagesCallersMenu, MessageEditAndCallersRestoreTheScreen) {
    Scenario s(
        TarnMain,
        {board_, {}, {{"TARN_DRIVE_D", board_ + "/drive_d"}, {"TARN_FREE_MEMORY", "654321"}}});
    s.Key(Key::AltLetter('F')); // the configuration summary goes when a menu opens
    s.Key(Key::Esc);
    const std::string before = s.Screen();

    s.Key(Key::AltLetter('F'));
    s.Type("m");
    s.Key(Key::Enter);
    EXPECT_TRUE(s.Contains("Message CheckPoint Record"));
    EXPECT_TRUE(s.Contains("BBS\\MESSAGES"));
    s.Key(Key::Enter);
    EXPECT_TRUE(s.Contains("Message Number: 101"));
    s.Key(Key::Esc);
    s.Key(Key::Esc);
    EXPECT_EQ(s.Screen(), before);

    s.Key(Key::AltLetter('V'));
    s.Key(Key::Home);
    s.Key(Key::Down);
    s.Key(Key::Enter);
    EXPECT_TRUE(s.Contains(" Callers File Image"));
    s.Key(Key::Enter);
    EXPECT_TRUE(s.Contains("BOB WILLIAMS: 14 min, security ok"));
    s.Key(Key::Esc);
    EXPECT_TRUE(s.Contains("End Search "));
    s.Key(' ');
    EXPECT_EQ(s.Screen(), before);
}

} // namespace
