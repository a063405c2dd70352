#include "platform/terminal.h"

#include "platform/term_headless.h"
#include "platform/term_ncurses.h"

#include "platform/program_exit.h"

#include <algorithm>
#include <csignal>
#include <ctime>
#include <unistd.h>
#include <vector>

namespace {

struct Console {
    std::unique_ptr<Terminal> term;
    ConsoleKind kind = ConsoleKind::Headless;
    std::vector<TermCell> grid = std::vector<TermCell>(TermCells);
    int rows = TermRows, cols = TermCols;
    unsigned resizes = 0;
    TermCursor cursor;
    std::deque<KeyText> keys;
    int monochrome = -1; // -1: not asked yet
    int64_t startMs = 0;
};

Console& C() {
    static Console c;
    return c;
}

void Reset(Console& c) {
    c.rows = TermRows;
    c.cols = TermCols;
    c.grid.assign(TermCells, TermCell{});
    c.resizes = 0;
    c.cursor = TermCursor{};
    c.keys.clear();
    c.monochrome = -1;
    c.startMs = c.term->NowMs();
}

// ---- end signals ----
// Set in the handler, read and cleared by DispatchEndSignal.
volatile sig_atomic_t pendingSignal = 0;
volatile sig_atomic_t pendingSinceSec = 0; // monotonic seconds when it was noted
volatile sig_atomic_t programEnding = 0;
int wakeFd = -1;
void (*emergencyRestore)() = nullptr;
void (*signalRoutine)(int) = nullptr;

long MonotonicSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts); // async-signal-safe
    return static_cast<long>(ts.tv_sec);
}

void OnEndSignal(int sig) { NoteEndSignal(sig); }

const int EndSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The end signals held off, so that the handler never runs inside another
// or between reading and clearing what it noted.
sigset_t EndSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : EndSignals) sigaddset(&set, s);
    return set;
}

} // namespace

void CatchEndSignals() {
    struct sigaction sa {};
    sa.sa_mask = EndSignalSet();
    sa.sa_handler = OnEndSignal;
    for (int s : EndSignals) sigaction(s, &sa, nullptr);
}

void NoteEndSignal(int sig) {
    // The program did not get to the first signal in time (blocked in a
    // system call, or looping): the second one ends it here.
    if (pendingSignal != 0 && MonotonicSeconds() - pendingSinceSec >= 2) {
        if (emergencyRestore) emergencyRestore();
        _exit(128 + sig);
    }
    // A hangup outranks an interrupt that is still pending: nobody can
    // answer a question any more.
    if (pendingSignal == 0) {
        pendingSinceSec = static_cast<sig_atomic_t>(MonotonicSeconds());
        pendingSignal = sig;
    } else if (sig == SIGHUP) {
        pendingSignal = sig;
    }
    if (wakeFd >= 0) {
        char b = 1;
        ssize_t n = write(wakeFd, &b, 1);
        (void)n;
    }
}

bool EndSignalPending() { return pendingSignal != 0 && programEnding == 0; }

void SetEndSignalWake(int fd, void (*restore)()) {
    wakeFd = fd;
    emergencyRestore = restore;
}

void SetEndSignalRoutine(void (*routine)(int sig)) { signalRoutine = routine; }

void DispatchEndSignal() {
    if (pendingSignal == 0 || programEnding != 0) return;
    sigset_t held = EndSignalSet(), before;
    sigprocmask(SIG_BLOCK, &held, &before);
    int sig = pendingSignal;
    pendingSignal = 0;
    pendingSinceSec = 0;
    sigprocmask(SIG_SETMASK, &before, nullptr);
    if (!signalRoutine) EndProgram(128 + sig);
    // The routine may read keys and so come back here for a signal that
    // arrives meanwhile: it is told of that one too, and decides.
    signalRoutine(sig);
}

void NoteProgramEnding() { programEnding = 1; }

bool OpenConsole(ConsoleKind kind, std::string* error) {
    Console& c = C();
    std::unique_ptr<Terminal> t;
    if (kind == ConsoleKind::Terminal) {
        t = MakeCursesTerminal(error);
        if (!t) return false;
    } else {
        t = headless::MakeHeadlessTerminal();
    }
    c.term = std::move(t);
    c.kind = kind;
    Reset(c);
    SyncConsoleSize(); // the terminal's own size from the start
    c.resizes = 0;
    return true;
}

ConsoleKind CurrentConsoleKind() { return C().kind; }

Terminal& ActiveTerminal() {
    Console& c = C();
    if (!c.term) {
        c.term = headless::MakeHeadlessTerminal();
        c.kind = ConsoleKind::Headless;
        c.startMs = c.term->NowMs();
    }
    return *c.term;
}

TermCell* ConsoleGrid() { return C().grid.data(); }
TermCursor& ConsoleCursor() { return C().cursor; }
int ConsoleRows() { return C().rows; }
int ConsoleCols() { return C().cols; }
unsigned ConsoleResizes() { return C().resizes; }
std::deque<KeyText>& ConsoleKeys() { return C().keys; }

int CarriedRow(int row, int oldRows, int newRows) {
    if (row == newRows) return oldRows;
    if (row == newRows - 1) return oldRows - 1;
    if (row <= oldRows - 2) return row;
    return oldRows - 2; // a new row between: the one above the last two
}

void SyncConsoleSize() {
    Console& c = C();
    int rows = 0, cols = 0;
    ActiveTerminal().Size(rows, cols);
    if (rows < MinTermRows || cols < MinTermCols) return; // the notice shows
    if (rows == c.rows && cols == c.cols) return;
    std::vector<TermCell> grid(size_t(rows) * size_t(cols));
    for (int r = 1; r <= rows; ++r) {
        const int from = CarriedRow(r, c.rows, rows);
        for (int col = 1; col <= std::min(cols, c.cols); ++col)
            grid[size_t(r - 1) * size_t(cols) + size_t(col - 1)] =
                c.grid[size_t(from - 1) * size_t(c.cols) + size_t(col - 1)];
    }
    // The cursor stays on the row it was on, the last two rows with the
    // last two.
    int& cr = c.cursor.row;
    if (cr >= 1 && cr <= c.rows) {
        if (cr == c.rows) cr = rows;
        else if (cr == c.rows - 1) cr = rows - 1;
        else if (cr > rows - 2) cr = rows - 2;
    }
    c.grid = std::move(grid);
    c.rows = rows;
    c.cols = cols;
    ++c.resizes;
}

void PresentConsole() {
    DispatchEndSignal();
    SyncConsoleSize();
    Console& c = C();
    ActiveTerminal().Present(c.grid.data(), c.rows, c.cols, c.cursor);
}

// A wait that a signal cut short comes back with nothing; the signal's
// routine runs before the caller looks at the queue.
void FetchKeys(bool wait) {
    DispatchEndSignal();
    ActiveTerminal().ReadKeys(C().keys, wait && C().keys.empty());
    DispatchEndSignal();
    SyncConsoleSize();
}

bool ConsoleMonochrome() {
    Console& c = C();
    if (c.monochrome < 0) c.monochrome = ActiveTerminal().Monochrome() ? 1 : 0;
    return c.monochrome == 1;
}

int64_t ClockTicks() {
    int64_t ms = ActiveTerminal().NowMs() - C().startMs;
    // Whole ticks, rounded down: 1000 ms give 182000 / 10000 = 18.
    return ms * 182 / 10000;
}
