// Runs a program function in a forked child process on the headless console
// and drives it from a test, key by key, reading its screen (80x25 unless
// the options give another size).
//
// The child's key waits are the hand-over points: the child runs until it
// waits for a key with none queued (WaitKey, WaitForKeyboard, or a poll
// loop that keeps finding nothing), then sends its screen to the test and
// waits for the next keys. Nothing sleeps and nothing depends on timing.
// A program that ends (return, EndProgram, exit) ends only the child.
// A child killed by a signal, or stopped by a sanitizer error, fails the
// test. Assertions inside the program function are not seen by the test:
// pass results out with ScenarioReport.
//
//   Scenario s([] { int key = WaitKey(); ScenarioReport(std::to_string(key)); return 0; });
//   s.Key(Key::Up);
//   EXPECT_EQ(s.Reports().at(0), "-72");
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

struct ScenarioOptions {
    std::string dir;               // working directory of the child ("" = unchanged)
    std::vector<std::string> args; // argv[1..] for a program taking (argc, argv)
    // Set in the child, after NO_COLOR is removed from the inherited ones.
    std::vector<std::pair<std::string, std::string>> env;
    // The window's size when the program starts.
    int rows = 25, cols = 80;
};

class Scenario {
  public:
    // Starts the program and waits until it first waits for a key (or ends).
    explicit Scenario(std::function<int()> program, ScenarioOptions opts = {});
    // The same for a main-like program: argv[0] is "tarn-mgr", then opts.args.
    explicit Scenario(std::function<int(int, char**)> program, ScenarioOptions opts = {});
    ~Scenario();
    Scenario(const Scenario&) = delete;
    Scenario& operator=(const Scenario&) = delete;

    // One key per character (its CP437 code), each handed over when the
    // program waits; returns when the program waits again after the last.
    void Type(std::string_view keys);
    // One key by code (Key::Up, Key::AltLetter('F'), Key::F10, 13, 'a').
    void Key(int code);
    // Several keys queued at once, as typed ahead; then waits until it waits.
    void TypeAhead(std::string_view keys);
    void TypeAheadKeys(const std::vector<int>& codes);
    // A click of the left mouse button on a 1-based cell, as one key.
    void Click(int row, int col);
    // One step of the mouse wheel, up or down, as the terminal reports it.
    void Wheel(bool up);
    // Presses or releases Alt (AltHeld), then waits until the program waits.
    void HoldAlt(bool down);
    // Resizes the window, then waits until the program waits.
    void Resize(int rows, int cols);

    int Rows() const { return rows_; }
    int Cols() const { return cols_; }
    std::string Row(int row) const;     // the first 80 CP437 bytes of a row
    std::string WideRow(int row) const; // all of a row
    uint8_t Ch(int row, int col) const;
    uint8_t Attr(int row, int col) const;
    bool Contains(std::string_view text) const; // within one row
    std::string Screen() const; // the rows (80 bytes each) joined by '\n'
    int CursorRow() const { return cursorRow_; }
    int CursorCol() const { return cursorCol_; }
    bool CursorVisible() const { return cursorVisible_; }

    bool Ended() const { return ended_; }
    // The exit status; 128 + the signal when the child was killed.
    int ExitStatus() const { return status_; }
    std::string ConsoleOutput() const { return console_; } // ConsoleLine texts, '\n' after each
    std::vector<std::string> Reports() const { return reports_; }
    int Beeps() const { return beeps_; }
    int64_t ClockMs() const { return clockMs_; } // the child's virtual clock

  private:
    void Start(std::function<int(int, char**)> program, const ScenarioOptions& opts);
    void SendKeys(const std::vector<std::string>& keys);
    void SendAlt(bool down);
    void AwaitHandOver();
    void Finish();

    pid_t pid_ = -1;
    int toChild_ = -1, fromChild_ = -1;
    bool ended_ = false;
    bool stopped_ = false; // killed by the harness
    int status_ = -1;
    int rows_ = 25, cols_ = 80;
    std::vector<uint8_t> cells_; // ch, attr pairs in reading order
    int cursorRow_ = 1, cursorCol_ = 1;
    bool cursorVisible_ = true;
    int beeps_ = 0;
    int64_t clockMs_ = 0;
    std::string console_;
    std::vector<std::string> reports_;
};

// Called inside the program function: passes a result to the test
// (Scenario::Reports). Outside a scenario it does nothing.
void ScenarioReport(const std::string& s);
