// The mark after the file name on row 25: shown while the loaded listing
// has changes not yet written, gone once it is written, and absent (the row
// as it always was) while the listing is unchanged.
#include <gtest/gtest.h>

#include "console/keys.h"
#include "shell/startup.h"
#include "support/sample_board.h"
#include "support/scenario.h"

#include <string>

namespace {

using UnwrittenMark = SampleBoardTest;

TEST_F(UnwrittenMark, ShownWhileChangesAreUnwritten) {
    Scenario s(TarnMain, {board_, {}, {{"TARN_DRIVE_D", board_ + "/drive_d"},
                                       {"TARN_FREE_MEMORY", "654321"}}});
    s.Key(Key::AltLetter('F'));
    s.Key(Key::Esc);
    // Loaded and untouched: the name alone.
    s.Key(Key::AltLetter('F'));
    s.Type("e"); // FMS Editor
    s.Key(Key::Enter);
    s.Key(Key::Esc);
    const std::string clean = s.Row(25);
    EXPECT_EQ(clean.substr(0, 22), "CurFile: DIR01.FMS    ") << clean;
    EXPECT_EQ(clean.find("[+]"), std::string::npos);

    // A tag changes the listing.
    s.Key(Key::AltLetter('F'));
    s.Type("e"); // FMS Editor
    s.Key(Key::Enter);
    for (int i = 0; i < 3; ++i) s.Key(Key::Down); // BBSLIST.TXT
    s.Key(20); // Ctrl-T
    s.Key(Key::Esc);
    const std::string changed = s.Row(25);
    EXPECT_EQ(changed.substr(0, 22), "CurFile: DIR01.FMS [+]") << changed;
    EXPECT_EQ(changed.substr(22), clean.substr(22)); // the rest of the row as before

    // Written and kept: the mark goes.
    s.Key(Key::AltLetter('F'));
    s.Type("w");
    s.Key(Key::Enter);
    s.Key(Key::Enter); // keep the listing in memory
    EXPECT_EQ(s.Row(25), clean) << s.Screen();
}

} // namespace
