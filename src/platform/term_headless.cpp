/*
 * Keeps the whole console in one static State, which the HeadlessTerminal methods and the free
 * functions both work on. Keys enter through PushKey and leave when ReadKeys moves them to the
 * caller's queue. A blocking read with nothing pending, or a long run of empty polls, calls the
 * hand-over, which has to add a key or touch the Alt state before it returns.
 */
#include "platform/term_headless.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace headless {
namespace {

struct State {
    std::function<void()> handOver;
    std::deque<KeyText> pending;
    bool alt = false;
    bool altChanged = false;
    TermCell grid[TermCells];
    TermCursor cursor;
    int beeps = 0;
    int64_t clockMs = 0;
    int emptyPolls = 0;
    std::string console;
};

// Built on first use, so the free functions work before a terminal has been made.
State& S() {
    static State s;
    return s;
}

void NoKeyCanCome() {
    static const char msg[] = "headless console: the program waits for a key and none is queued\n";
    ssize_t n = write(2, msg, sizeof msg - 1);
    (void)n;
    _exit(3);
}

// Runs the hand-over until it brings a key or an Alt change.
void WaitForInput() {
    State& s = S();
    s.emptyPolls = 0;
    if (!s.handOver) NoKeyCanCome();
    // Cleared just before the call, so an Alt change made earlier does not count as input.
    s.altChanged = false;
    s.handOver();
    if (s.pending.empty() && !s.altChanged) NoKeyCanCome();
}

class HeadlessTerminal final : public Terminal {
  public:
    bool Monochrome() override {
        const char* v = std::getenv("NO_COLOR");
        return v && *v;
    }
    void Present(const TermCell* cells, const TermCursor& cursor) override {
        std::memcpy(S().grid, cells, sizeof S().grid);
        S().cursor = cursor;
    }
    void ReadKeys(std::deque<KeyText>& queue, bool wait) override {
        State& s = S();
        if (s.pending.empty()) {
            // A blocking read goes straight to the hand-over without counting; otherwise the
            // 200000th empty poll in a row triggers it.
            if (wait || ++s.emptyPolls >= SpinPollLimit) WaitForInput();
        }
        if (!s.pending.empty()) s.emptyPolls = 0;
        while (!s.pending.empty()) {
            queue.push_back(std::move(s.pending.front()));
            s.pending.pop_front();
        }
    }
    bool AltHeld() override { return S().alt; }
    void Size(int& rows, int& cols) override {
        rows = TermRows;
        cols = TermCols;
    }
    void Beep() override { ++S().beeps; }
    int64_t NowMs() override { return S().clockMs; }
    void Sleep(int64_t ms) override {
        if (ms > 0) S().clockMs += ms;
    }
    void Suspend() override {}
    void Resume() override {}
    void WriteLine(std::string_view text) override {
        S().console.append(text);
        S().console.push_back('\n');
    }
};

} // namespace

void SetHandOver(std::function<void()> handOver) { S().handOver = std::move(handOver); }
void PushKey(const KeyText& key) { S().pending.push_back(key); }
// Marks a change even when `down` equals the current state, which is enough for a hand-over to
// return without a key.
void SetAltHeld(bool down) {
    S().alt = down;
    S().altChanged = true;
}
const TermCell* PresentedGrid() { return S().grid; }
TermCursor PresentedCursor() { return S().cursor; }
int Beeps() { return S().beeps; }
int64_t VirtualMs() { return S().clockMs; }
const std::string& ConsoleText() { return S().console; }

// Resets the shared state but keeps the hand-over, so one set earlier stays in force.
std::unique_ptr<Terminal> MakeHeadlessTerminal() {
    State& s = S();
    s.pending.clear();
    s.alt = s.altChanged = false;
    std::fill(std::begin(s.grid), std::end(s.grid), TermCell{});
    s.cursor = TermCursor{};
    s.beeps = 0;
    s.clockMs = 0;
    s.emptyPolls = 0;
    s.console.clear();
    return std::make_unique<HeadlessTerminal>();
}

} // namespace headless
