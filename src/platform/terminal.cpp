/*
 * Keeps one console for the whole process: the backend in use together with the grid, cursor and
 * key queue, which callers edit in place through the pointer and references given out. Presenting,
 * reading keys and the clock go through ActiveTerminal, which makes a headless backend when none
 * has been opened. OpenConsole swaps the backend and then resets the shared state.
 */
#include "platform/terminal.h"

#include "platform/term_headless.h"
#include "platform/term_ncurses.h"

#include <algorithm>

namespace {

struct Console {
    std::unique_ptr<Terminal> term;
    ConsoleKind kind = ConsoleKind::Headless;
    TermCell grid[TermCells];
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
    std::fill(std::begin(c.grid), std::end(c.grid), TermCell{});
    c.cursor = TermCursor{};
    c.keys.clear();
    c.monochrome = -1;
    c.startMs = c.term->NowMs();
}

} // namespace

bool OpenConsole(ConsoleKind kind, std::string* error) {
    Console& c = C();
    std::unique_ptr<Terminal> t;
    if (kind == ConsoleKind::Terminal) {
        t = MakeCursesTerminal(error);
        // Returning before the swap leaves the current console, its grid and its waiting keys as
        // they were.
        if (!t) return false;
    } else {
        t = headless::MakeHeadlessTerminal();
    }
    c.term = std::move(t);
    c.kind = kind;
    Reset(c);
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

TermCell* ConsoleGrid() { return C().grid; }
TermCursor& ConsoleCursor() { return C().cursor; }
std::deque<KeyText>& ConsoleKeys() { return C().keys; }

void PresentConsole() { ActiveTerminal().Present(C().grid, C().cursor); }

// Waits only on an empty queue, so a key already typed is served without blocking.
void FetchKeys(bool wait) { ActiveTerminal().ReadKeys(C().keys, wait && C().keys.empty()); }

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
