// The console device: the cell grid (as large as the terminal, at least
// 80x24; 80x25 until the terminal says otherwise), the cursor, the
// type-ahead queue and the backend that shows the grid and reads the
// keyboard.
//
// The grid lives here so that every way out of the program (EndProgram, a
// signal) can show its last state. The console layer draws into it; the
// backend sees it only when the program waits (PresentConsole), and then
// sends just the cells that changed since the last time.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

// The classic screen, and the grid's size before a terminal tells its own.
constexpr int TermRows = 25;
constexpr int TermCols = 80;
constexpr int TermCells = TermRows * TermCols;
// The smallest terminal the screen is shown in; below it, a notice.
constexpr int MinTermRows = 24;
constexpr int MinTermCols = 80;

// One screen cell: a CP437 character byte and an attribute byte (high nibble
// background, low nibble foreground).
struct TermCell {
    uint8_t ch = ' ';
    uint8_t attr = 0x07;
    bool operator==(const TermCell&) const = default;
};

struct TermCursor {
    int row = 1, col = 1; // 1-based
    bool visible = true;
    bool block = false; // false: underline
    bool operator==(const TermCursor&) const = default;
};

// A key in the type-ahead queue: one character for an ordinary key, or a
// 0 byte followed by the scan code for a key without a character.
using KeyText = std::string;

class Terminal {
  public:
    virtual ~Terminal() = default;
    // True when the terminal shows no colours (or NO_COLOR asks for none).
    virtual bool Monochrome() = 0;
    // Shows the grid of rows x cols cells and the cursor; sends only what
    // changed since last time.
    virtual void Present(const TermCell* cells, int rows, int cols, const TermCursor& cursor) = 0;
    // Appends the keys that have arrived to `queue`. With `wait`, blocks until
    // at least one key arrived or the keyboard state changed (Alt pressed or
    // released, the window resized).
    virtual void ReadKeys(std::deque<KeyText>& queue, bool wait) = 0;
    virtual bool AltHeld() = 0;
    // The window's size in rows and columns. Smaller than 24x80, the
    // terminal shows a notice instead of the screen until it is enlarged.
    virtual void Size(int& rows, int& cols) = 0;
    virtual void Beep() = 0;
    // Monotonic milliseconds, and a wait of that many milliseconds.
    virtual int64_t NowMs() = 0;
    virtual void Sleep(int64_t ms) = 0;
    // Gives the terminal back to the line-mode world (a shell, the end of the
    // program) and takes it again, repainting everything. Either does nothing
    // when the terminal already is in that state.
    virtual void Suspend() = 0;
    virtual void Resume() = 0;
    // A plain line of console output; called while suspended.
    virtual void WriteLine(std::string_view text) = 0;
};

enum class ConsoleKind { Terminal, Headless };

// Opens the console on a fresh grid (blank cells in attribute 7, the cursor
// visible at 1,1, no keys waiting). Terminal: the real terminal on stdin and
// stdout; on failure returns false and sets `error` to a message for the
// user. Headless: an in-memory screen with a key queue and a virtual clock.
// Without any call the headless console is used.
bool OpenConsole(ConsoleKind kind, std::string* error = nullptr);
ConsoleKind CurrentConsoleKind();
Terminal& ActiveTerminal();

// The grid and cursor the console layer draws into. The grid holds
// ConsoleRows() x ConsoleCols() cells in reading order; the cursor is
// kept in grid rows.
TermCell* ConsoleGrid();
TermCursor& ConsoleCursor();
int ConsoleRows();
int ConsoleCols();
inline int ConsoleCells() { return ConsoleRows() * ConsoleCols(); }
// Counts the grid's changes of size since the console was opened.
unsigned ConsoleResizes();

// Takes the terminal's size for the grid when it differs (at least
// 24x80; a smaller terminal keeps the grid as it is and shows a notice).
// PresentConsole and FetchKeys do this; the grid changes size nowhere
// else, so drawing between two waits sees one size. The cells are carried
// over as the screen's rows are laid out: the last two rows (a frame's
// bottom and the status row) stay the last two, the rows above them stay
// where they are, and new rows between repeat the row above them.
void SyncConsoleSize();
// The row of a grid `oldRows` tall whose cells row `row` of a grid
// `newRows` tall carries after a change of size (see SyncConsoleSize).
int CarriedRow(int row, int oldRows, int newRows);

// Sends the grid to the terminal (only changed cells reach it).
void PresentConsole();
// The type-ahead queue, filled from the terminal without waiting, or
// waiting until something arrives.
std::deque<KeyText>& ConsoleKeys();
void FetchKeys(bool wait);

// Signals that ask the program to end (SIGINT, SIGTERM, SIGHUP) are
// events of the key loop: the handler only notes the signal and wakes the
// loop; the next PresentConsole or FetchKeys runs the end-signal routine
// (SetEndSignalRoutine) outside the handler, where it may draw and ask.
// Without a routine the program ends at once with 128 + the signal.
//
// Installs the handlers (the terminal backend does so when it opens; a
// test may do so on the headless console).
void CatchEndSignals();
// Async-signal-safe: notes `sig` as asked for and wakes a waiting key loop.
// A second signal while the first has waited about two seconds for the
// program to get to it restores the terminal and ends the process at once.
void NoteEndSignal(int sig);
bool EndSignalPending();
// The backend's wake-up: a descriptor that NoteEndSignal writes a byte to,
// and an async-signal-safe routine that restores the terminal when the
// process must end inside the handler.
void SetEndSignalWake(int fd, void (*emergencyRestore)());
// The routine run for a noted signal. It may return (the program goes on)
// or end the program.
void SetEndSignalRoutine(void (*routine)(int sig));
// Runs the routine for a signal that is pending, if any. Does nothing once
// the program has begun to end.
void DispatchEndSignal();
// Called by EndProgram: from now on no signal routine runs.
void NoteProgramEnding();

// Monochrome as found once per opened console.
bool ConsoleMonochrome();

// Clock ticks (18.2 a second) since the console was opened, from the
// terminal's monotonic clock (virtual in the headless console).
int64_t ClockTicks();
