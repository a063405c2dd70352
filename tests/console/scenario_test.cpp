/*
 * Runs small programs, written as lambdas, under a Scenario and checks what they leave behind.
 * Constructing the Scenario runs the program up to its first wait for input, or to its end. Each
 * key or Alt change sent by the test then lets it go on to the next wait, so the checks between
 * those calls see a program at rest. Strings passed to ScenarioReport come back in order through
 * Reports, while the screen, bell count, console output and exit status are read through the
 * Scenario itself.
 */
#include "console/keys.h"
#include "console/screen.h"
#include "platform/program_exit.h"
#include "support/scenario.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest-spi.h>
#include <string>
#include <unistd.h>

namespace {

std::string Code(int k) { return std::to_string(k); }

TEST(Scenario, WaitKeyIgnoresTypeAheadAndWaitsForAFreshKey) {
    Scenario s([] {
        PutText("Ready", 1, 1, 0x07);
        WaitForKeyboard();
        ScenarioReport(Code(KeysWaiting()));
        PutText("Question?", 2, 1, 0x70);
        ScenarioReport(Code(WaitKey()));
        return 0;
    });
    EXPECT_TRUE(s.Contains("Ready"));
    EXPECT_FALSE(s.Contains("Question?"));
    // The three keys end WaitForKeyboard but stay queued, so KeysWaiting reports 3. WaitKey then
    // passes over them and blocks, which leaves the question on the screen.
    s.TypeAhead("abc");
    EXPECT_TRUE(s.Contains("Question?"));
    EXPECT_EQ(s.Reports(), std::vector<std::string>{"3"});
    s.Type("z");
    EXPECT_TRUE(s.Ended());
    EXPECT_EQ(s.ExitStatus(), 0);
    // Reports keeps what it returned before, so the earlier "3" is still in front.
    EXPECT_EQ(s.Reports(), (std::vector<std::string>{"3", Code('z')}));
}

TEST(Scenario, ExtendedKeysAsCodesAndAsPollTexts) {
    Scenario s([] {
        ScenarioReport(Code(WaitKey()));
        WaitForKeyboard();
        std::string k = PollKey();
        // An extended key polls as two characters, a NUL and then the scan code; the cast keeps
        // codes above 127 from printing as negative.
        ScenarioReport(Code(int(k.size())) + ":" + Code(k[0]) + ":" + Code(uint8_t(k[1])));
        ScenarioReport("[" + PollKey() + "]"); // nothing left
        for (int i = 0; i < 3; ++i) ScenarioReport(Code(WaitKey()));
        return 0;
    });
    s.Key(Key::Up);
    s.Key(Key::Up);
    s.Key(Key::AltLetter('F'));
    s.Key(Key::F10);
    s.Key(13);
    // WaitKey gives the same Up key as the negated scan code, -72, and a plain key such as Enter
    // as its positive character code, 13.
    EXPECT_EQ(s.Reports(), (std::vector<std::string>{"-72", "2:0:72", "[]", "-33", "-68", "13"}));
}

TEST(Scenario, ScreenCursorAndBellAreRead) {
    Scenario s([] {
        FillRect(1, 1, 25, 80, 0x1E);
        PutText("bottom", 25, 75, 0x4F);
        DrawFrame(3, 3, 6, 10, 2, 0x70);
        SetCursor(4, 5, false);
        Beep();
        Beep();
        WaitKey();
        return 0;
    });
    // The substring offset counts from 0 and the screen columns from 1, so 74 is column 75; six
    // letters end exactly at column 80.
    EXPECT_EQ(s.Row(25).substr(74), "bottom");
    EXPECT_EQ(s.Attr(25, 80), 0x4F);
    EXPECT_EQ(s.Attr(1, 1), 0x1E);
    // 201 and 188 are the double-line top left and bottom right corners in code page 437.
    EXPECT_EQ(s.Ch(3, 3), 201);
    EXPECT_EQ(s.Ch(6, 10), 188);
    EXPECT_EQ(s.CursorRow(), 4);
    EXPECT_EQ(s.CursorCol(), 5);
    EXPECT_FALSE(s.CursorVisible());
    EXPECT_EQ(s.Beeps(), 2);
    // 25 rows of 80 cells with one separator between rows: 25 * 81 - 1 = 2024.
    EXPECT_EQ(s.Screen().size(), 25u * 81u - 1u);
    EXPECT_FALSE(s.Ended());
}

TEST(Scenario, EndProgramAndExitEndOnlyTheChild) {
    // The return type is spelled out because a body without a return statement would deduce void.
    Scenario a([]() -> int {
        PutText("Saved.", 25, 1, 0x07);
        ConsoleLine("No Valid Config");
        EndProgram(4);
    });
    EXPECT_TRUE(a.Ended());
    EXPECT_EQ(a.ExitStatus(), 4);
    EXPECT_EQ(a.ConsoleOutput(), "No Valid Config\n");
    EXPECT_TRUE(a.Contains("Saved."));

    Scenario b([]() -> int {
        WaitKey();
        ScenarioReport("before exit");
        std::exit(9);
    });
    EXPECT_FALSE(b.Ended());
    b.Type("x");
    EXPECT_TRUE(b.Ended());
    EXPECT_EQ(b.ExitStatus(), 9);
    EXPECT_EQ(b.Reports(), std::vector<std::string>{"before exit"});
    b.Type("more keys after the end are ignored");
    EXPECT_EQ(b.ExitStatus(), 9);
}

TEST(Scenario, AltChangesWakeAWaitingLoop) {
    Scenario s([] {
        for (int i = 0; i < 2; ++i) {
            WaitForKeyboard();
            ScenarioReport(AltHeld() ? "down" : "up");
        }
        return 0;
    });
    s.HoldAlt(true);
    s.HoldAlt(false);
    EXPECT_TRUE(s.Ended());
    EXPECT_EQ(s.Reports(), (std::vector<std::string>{"down", "up"}));
}

TEST(Scenario, APollLoopThatFindsNothingIsAHandOver) {
    Scenario s([] {
        std::string k;
        // An empty poll has to count as a wait, or this loop would spin and the constructor would
        // not come back to the test.
        long polls = 0;
        while ((k = PollKey()).empty()) ++polls;
        ScenarioReport(k);
        ScenarioReport(polls > 0 ? "polled" : "no poll");
        return 0;
    });
    EXPECT_FALSE(s.Ended());
    s.Type("q");
    EXPECT_EQ(s.Reports(), (std::vector<std::string>{"q", "polled"}));
}

TEST(Scenario, ACrashFailsTheTest) {
    // The macro accepts exactly one failure, so the status check inside must itself pass: 128 + 6
    // = 134.
    EXPECT_NONFATAL_FAILURE(
        {
            Scenario s([] {
                WaitKey();
                std::raise(SIGABRT);
                return 0;
            });
            s.Type("x");
            EXPECT_EQ(s.ExitStatus(), 128 + SIGABRT);
        },
        "killed by signal 6");
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_NONFATAL_FAILURE(
        {
            Scenario s([] {
                std::vector<int> v(3);
                // volatile keeps the compiler from working out the index, so the read one past the
                // three elements really happens at run time.
                volatile int i = 3;
                return v.data()[i];
            });
        },
        "sanitizer error");
#endif
}

TEST(Scenario, OptionsReachTheProgram) {
    std::string made = (std::filesystem::temp_directory_path() / "scenario-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so the path is taken from the string only afterwards.
    ASSERT_NE(mkdtemp(made.data()), nullptr);
    const char* tmpl = made.c_str();
    ScenarioOptions o{tmpl, {"/B", "x"}, {{"NO_COLOR", "1"}, {"TARN_TEST_VALUE", "seen"}}};
    Scenario s(
        [](int argc, char** argv) {
            char cwd[4096];
            ScenarioReport(getcwd(cwd, sizeof cwd) ? cwd : "?");
            for (int i = 0; i < argc; ++i) ScenarioReport(argv[i]);
            ScenarioReport(std::getenv("TARN_TEST_VALUE"));
            ScenarioReport(DetectDisplay() == DisplayKind::Monochrome ? "mono" : "colour");
            Pause(91); // five seconds on the virtual clock, at once
            return 0;
        },
        o);
    EXPECT_TRUE(s.Ended());
    EXPECT_EQ(s.Reports(), (std::vector<std::string>{tmpl, "tarn-mgr", "/B", "x", "seen", "mono"}));
    EXPECT_EQ(s.ClockMs(), 5000);
    rmdir(tmpl);

    Scenario colour([] {
        ScenarioReport(DetectDisplay() == DisplayKind::Monochrome ? "mono" : "colour");
        return 0;
    }, {"", {}, {{"NO_COLOR", ""}}});
    EXPECT_EQ(colour.Reports(), std::vector<std::string>{"colour"});
}

} // namespace
