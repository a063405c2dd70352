// The callers log in pictures, on the headless screen.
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

const char Full = '\xDB', Lower = '\xDC', Left = '\xDD', Track = '\xB0';

std::string Log(const std::vector<std::string>& lines) {
    std::string out;
    for (std::string l : lines) {
        l.resize(64, ' ');
        out += l;
    }
    return out;
}

std::function<int()> Viewer() {
    return [] {
        ManagerConfig.CallersFile = "CALLERS";
        CallersViewer();
        return 0;
    };
}

// Known counts: hour 09 has 4 calls (all on Thursday 12-24-26), hour 21
// two (Friday 01-01-27), hour 03 one (Sunday 01-03-27, the newest day),
// and one logon has no date that reads.
const std::string KnownLog = Log({
    "ANN on at 12-24-26  09:00:01 2400 BAUD",
    "A.ZIP >> uploaded 1 bytes",
    "BOB on at 12-24-26  09:10:00 2400 BAUD",
    "CAT on at 12-24-26  09:20:00 2400 BAUD",
    "ANN on at 12-24-26  09:59:59 2400 BAUD",
    "DAN on at 01-01-27  21:00:00 2400 BAUD",
    "ANN on at 01-01-27  21:30:00 2400 BAUD",
    "EVE on at 01-03-27  03:15:00 2400 BAUD",
    "ODD on at 99-99-99  xx:00:00 2400 BAUD",
});

// The characters of a column from `top` down, `rows` of them.
std::string Column(const Scenario& s, int col, int top, int rows) {
    std::string out;
    for (int r = top; r < top + rows; ++r)
        out += static_cast<char>(s.Ch(r, col));
    return out;
}

std::string Bar(int full, char half, int track) {
    std::string out(static_cast<std::size_t>(full), Full);
    if (half) out += half;
    return out + std::string(static_cast<std::size_t>(track), Track);
}

// An upright bar from the top: track first, then the half block, then full.
std::string Upright(int track, char half, int full) {
    std::string out(static_cast<std::size_t>(track), Track);
    if (half) out += half;
    return out + std::string(static_cast<std::size_t>(full), Full);
}

TEST(CallersPictures, KnownCountsDrawnToScaleWithTheBusiestNamed) {
    ScratchDir dir;
    dir.Write("CALLERS", KnownLog);
    Scenario s(Viewer(), In(dir));
    s.Key('g');
    EXPECT_EQ(At(s, 2, 31, 19), " Calls in Pictures ");
    EXPECT_EQ(At(s, 23, 29, 22), " Esc Leaves   F1 Help ");
    EXPECT_EQ(At(s, 3, 7, 25), "Calls per hour of the day");
    // Hours, two columns each from column 13; seven rows, 14 half rows.
    EXPECT_EQ(At(s, 4, 7, 6), "    4\xB4");
    EXPECT_EQ(Column(s, 13 + 2 * 9, 4, 7), Upright(0, 0, 7));
    EXPECT_EQ(Column(s, 13 + 2 * 21, 4, 7), Upright(3, Lower, 3)); // 2 of 4: 7 halves
    EXPECT_EQ(Column(s, 13 + 2 * 3, 4, 7), Upright(5, 0, 2));      // 1 of 4: 3.5, rounded up
    EXPECT_EQ(Column(s, 13 + 2 * 4, 4, 7), Upright(7, 0, 0));
    EXPECT_EQ(s.Attr(4, 13 + 2 * 9), Attr.Selection); // the busiest stands out
    EXPECT_EQ(s.Attr(10, 13 + 2 * 21), InteriorAttr);
    EXPECT_EQ(At(s, 11, 12, 9), std::string("\xC0") + "00    03");
    // Weekdays, ten cells each from column 65, their scale below.
    EXPECT_EQ(At(s, 4, 61, 14), "Sun " + Bar(2, Left, 7));
    EXPECT_EQ(At(s, 5, 61, 14), "Mon " + Bar(0, 0, 10));
    EXPECT_EQ(At(s, 8, 61, 14), "Thu " + Bar(10, 0, 0));
    EXPECT_EQ(At(s, 9, 61, 14), "Fri " + Bar(5, 0, 5));
    EXPECT_EQ(At(s, 11, 65, 10), "0        4");
    // Days, one column each, the newest (01-03-27) in the last column.
    EXPECT_EQ(At(s, 13, 7, 60), "Calls per day, the 60 days to 01-03-27; most on 12-24-26 (4)");
    EXPECT_EQ(Column(s, 13 + 49, 14, 6), Upright(0, 0, 6));     // 12-24-26
    EXPECT_EQ(Column(s, 13 + 57, 14, 6), Upright(3, 0, 3));     // 01-01-27
    EXPECT_EQ(Column(s, 13 + 59, 14, 6), Upright(4, Lower, 1)); // 01-03-27
    EXPECT_EQ(Column(s, 13 + 58, 14, 6), Upright(6, 0, 0));
    EXPECT_EQ(At(s, 20, 13, 5), "11-05");
    EXPECT_EQ(At(s, 21, 7, 33), "Busiest hour 09:00-09:59, 4 calls");
    EXPECT_EQ(At(s, 22, 7, 30), "Busiest day  Thursday, 4 calls");
    EXPECT_EQ(At(s, 22, 56, 19), "8 logons, 1 undated");

    s.Key(Key::F1);
    EXPECT_TRUE(s.Contains("Leaves the pictures"));
    s.Key(Key::Esc); // closes the help, the pictures stay
    EXPECT_EQ(At(s, 21, 7, 12), "Busiest hour");
    s.Key(Key::Enter); // only Esc leaves
    EXPECT_FALSE(s.Ended());
    s.Key(Key::Esc);
    EXPECT_TRUE(s.Ended());
}

// With nothing to count, the charts are empty tracks on a scale of 0 and
// the notice stands where the busiest would be named.
TEST(CallersPictures, NothingDatedDrawsEmptyCharts) {
    struct Case {
        const char* name;
        std::string log;
        const char* counts;
    };
    const Case cases[] = {
        {"empty log", "", "0 logons, 0 undated"},
        {"no dated logon",
         Log({"} ANN", "ANN on at 1-2-93 09:00", "F.ZIP Downloaded", "BOB on at  LOCAL"}),
         "2 logons, 2 undated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        dir.Write("CALLERS", c.log);
        Scenario s(Viewer(), In(dir));
        s.Key('G');
        EXPECT_EQ(At(s, 21, 7, 34), "No dated logons in the callers log");
        EXPECT_EQ(At(s, 13, 7, 31), "Calls per day, the last 60 days");
        EXPECT_EQ(At(s, 4, 7, 6), "    0\xB4");
        EXPECT_EQ(At(s, 22, 74 - 18, 19).find_first_not_of(' '), 19 - std::string(c.counts).size());
        EXPECT_TRUE(s.Contains(c.counts));
        EXPECT_EQ(s.Screen().find(Full), std::string::npos);
        EXPECT_EQ(Column(s, 13 + 2 * 9, 4, 7), Upright(7, 0, 0));
        s.Key(Key::Esc);
        EXPECT_TRUE(s.Ended());
    }
}

// On 24 rows the day chart gives up a row; a taller screen gives its rows
// to the bars of both charts, drawn again when the window grows.
TEST(CallersPictures, FitsTwentyFourRowsAndGrowsWithTheScreen) {
    ScratchDir dir;
    dir.Write("CALLERS", KnownLog);
    ScenarioOptions o = In(dir);
    o.rows = 24;
    Scenario s(Viewer(), o);
    s.Key('G');
    EXPECT_EQ(Column(s, 13 + 2 * 9, 4, 7), Upright(0, 0, 7));
    EXPECT_EQ(Column(s, 13 + 49, 14, 5), Upright(0, 0, 5));
    EXPECT_EQ(Column(s, 13 + 57, 14, 5), Upright(2, Lower, 2)); // 2 of 4: 5 halves
    EXPECT_EQ(At(s, 19, 13, 5), "11-05");
    EXPECT_EQ(At(s, 20, 7, 12), "Busiest hour");
    EXPECT_EQ(At(s, 21, 7, 11), "Busiest day");
    EXPECT_EQ(At(s, 22, 29, 22), " Esc Leaves   F1 Help ");
    EXPECT_EQ(At(s, 24, 10, 7), "CALLERS");

    s.Resize(30, 80); // 25 interior rows: nine rows for each chart
    EXPECT_EQ(Column(s, 13 + 2 * 9, 4, 9), Upright(0, 0, 9));
    EXPECT_EQ(Column(s, 13 + 2 * 21, 4, 9), Upright(4, Lower, 4)); // 9 halves of 18
    EXPECT_EQ(At(s, 13, 12, 3), std::string("\xC0") + "00");
    EXPECT_EQ(At(s, 15, 7, 13), "Calls per day");
    EXPECT_EQ(Column(s, 13 + 49, 16, 9), Upright(0, 0, 9));
    EXPECT_EQ(At(s, 26, 7, 12), "Busiest hour");
    EXPECT_EQ(At(s, 27, 7, 11), "Busiest day");
    EXPECT_EQ(At(s, 28, 29, 22), " Esc Leaves   F1 Help ");
    s.Key(Key::Esc);
    EXPECT_TRUE(s.Ended());
}

// The list of views stays as it was, cell for cell; its help names G.
TEST(CallersPictures, PickListUnchangedAndItsHelpNamesTheKey) {
    ScratchDir dir;
    dir.Write("CALLERS", KnownLog);
    Scenario s(Viewer(), In(dir));
    const std::string frame = "\xBA";
    const std::string texts[] = {
        "\xC9" + std::string(26, '\xCD') + "\xBB",    frame + "  Callers File Image      " + frame,
        frame + "  Uploaded Files          " + frame, frame + "  DownLoaded Files        " + frame,
        frame + "  List Upload by Caller   " + frame, frame + "  List Dwnload by Caller  " + frame,
        frame + "  Statistics of Callers   " + frame, "\xC8" + std::string(26, '\xCD') + "\xBC",
    };
    auto attrs = [](const std::string& inner, const std::string& shadow) {
        return "0774" + inner + "74" + shadow;
    };
    auto repeat = [](const char* two, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += two;
        return out;
    };
    const std::string attrRows[] = {
        attrs(repeat("74", 26), "0707"), attrs(repeat("0F", 26), "0808"),
        attrs(repeat("70", 26), "0808"), attrs(repeat("70", 26), "0808"),
        attrs(repeat("70", 26), "0808"), attrs(repeat("70", 26), "0808"),
        attrs(repeat("70", 26), "0808"), attrs(repeat("74", 26), "0808"),
    };
    for (int r = 1; r <= 25; ++r) {
        std::string text, hex;
        for (int c = 1; c <= 80; ++c) {
            text += static_cast<char>(s.Ch(r, c));
            char h[3];
            std::snprintf(h, sizeof h, "%02X", s.Attr(r, c));
            hex += h;
        }
        std::string wantText(80, ' '), wantHex = repeat("07", 80);
        if (r >= 2 && r <= 9) {
            wantText.replace(29, 28, texts[r - 2]);
            wantHex.replace(56, 62, attrRows[r - 2]);
        }
        if (r == 10) wantHex.replace(62, 56, repeat("08", 28));
        EXPECT_EQ(text, wantText) << "row " << r;
        EXPECT_EQ(hex, wantHex) << "row " << r;
    }
    s.Key(Key::F1);
    bool named = false;
    for (int r = 1; r <= 25; ++r) {
        const std::string row = s.Row(r);
        const std::size_t at = row.find("Calls in pictures: by hour, weekday and day");
        if (at != std::string::npos)
            named = row.substr(0, at).find_last_not_of(' ') == row.find_first_of('G');
    }
    EXPECT_TRUE(named) << s.Screen();
    s.Key(Key::Esc);
    EXPECT_EQ(At(s, 3, 30, 21), "\xBA  Callers File Image");
    s.Key(Key::Esc);
    EXPECT_EQ(s.Beeps(), 1);
    EXPECT_TRUE(s.Ended());
}

// A read that fails while counting is told when the pictures are left.
TEST(CallersPictures, FailedReadIsToldOnLeaving) {
    ScratchDir dir;
    dir.Write("CALLERS", KnownLog);
    Scenario s(
        [] {
            FaultAlso(FaultOp::Read, FaultEveryCall, EIO);
            return Viewer()();
        },
        In(dir));
    s.Key('G');
    EXPECT_EQ(At(s, 21, 7, 34), "No dated logons in the callers log");
    s.Key(Key::Esc);
    EXPECT_TRUE(s.Contains(ErrorNotice(DosErrDeviceIo))) << s.Screen();
    s.Key(' ');
    EXPECT_TRUE(s.Ended());
}

} // namespace
