/*
 * Checks that Alt codes are negative numbers following the keyboard rows and convert back to
 * characters, and that a state flag is stored as -1 or 0.
 */
#include "console/app_state.h"
#include "console/keys.h"

#include <gtest/gtest.h>

TEST(Keys, AltCodesMatchTheKeyboardRows) {
    EXPECT_EQ(Key::AltLetter('Q'), -16);
    EXPECT_EQ(Key::AltLetter('P'), -25);
    EXPECT_EQ(Key::AltLetter('A'), -30);
    EXPECT_EQ(Key::AltLetter('L'), -38);
    EXPECT_EQ(Key::AltLetter('Z'), -44);
    EXPECT_EQ(Key::AltLetter('M'), -50);
    EXPECT_EQ(Key::AltLetter('C'), Key::AltC);
    EXPECT_EQ(Key::AltLetter('R'), Key::AltR);
    EXPECT_EQ(Key::AltDigit('1'), -120);
    EXPECT_EQ(Key::AltDigit('0'), -129);
    EXPECT_EQ(Key::AltKeyChar(-33), 'F');
    EXPECT_EQ(Key::AltKeyChar(-129), '0');
    // -72 is the Up arrow, which has no Alt character, so 0 comes back.
    EXPECT_EQ(Key::AltKeyChar(-72), 0);
}

TEST(StateFlags, SetAndClearAsMinusOneAndZero) {
    SetFlag(FmsLoaded, true);
    EXPECT_EQ(StateFlags[2], -1);
    SetFlag(FmsLoaded, false);
    EXPECT_EQ(StateFlags[2], 0);
}
