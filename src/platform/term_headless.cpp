/*
 * Keeps the whole console in one shared state, which the terminal object and the free functions
 * both work on. Keys go from PushKey into a pending queue and leave it at the next ReadKeys, while
 * Present copies the grid the other way for the test to inspect. An empty queue leads, at once or
 * after enough empty polls, to the hand-over routine, which has to bring an event or the process
 * ends.
 */
#include "platform/term_headless.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace headless {
namespace {

struct State {
    std::function<void()> handOver;
    std::deque<KeyText> pending;
    bool alt = false;
    bool altChanged = false;
    bool sizeChanged = false;
    int rows = TermRows, cols = TermCols;
    std::vector<TermCell> grid = std::vector<TermCell>(TermCells);
    // The size of the last present; it differs from rows and cols between a SetSize and the next
    // Present.
    int shownRows = TermRows, shownCols = TermCols;
    TermCursor cursor;
    int beeps = 0;
    int64_t clockMs = 0;
    int emptyPolls = 0;
    std::string console;
};

State& S() {
    static State s;
    return s;
}

void NoKeyCanCome() {
    static const char msg[] = "headless console: the program waits for a key and none is queued\n";
    ssize_t n = write(2, msg, sizeof msg - 1);
    (void)n;
    // Runs no exit handlers and flushes no stdio buffers, hence the direct write above.
    _exit(3);
}

// Runs the hand-over until it brings a key or an Alt change.
void WaitForInput() {
    State& s = S();
    s.emptyPolls = 0;
    if (!s.handOver) NoKeyCanCome();
    // Cleared just before the call, so only a change made during the hand-over counts as input.
    s.altChanged = false;
    s.sizeChanged = false;
    s.handOver();
    if (s.pending.empty() && !s.altChanged && !s.sizeChanged) NoKeyCanCome();
}

class HeadlessTerminal final : public Terminal {
  public:
    bool Monochrome() override {
        const char* v = std::getenv("NO_COLOR");
        return v && *v;
    }
    void Present(const TermCell* cells, int rows, int cols, const TermCursor& cursor) override {
        State& s = S();
        s.grid.assign(cells, cells + size_t(rows) * size_t(cols));
        s.shownRows = rows;
        s.shownCols = cols;
        s.cursor = cursor;
    }
    void ReadKeys(std::deque<KeyText>& queue, bool wait) override {
        State& s = S();
        if (s.pending.empty()) {
            // A blocking read hands over at once; otherwise the 200000th empty poll in a row does,
            // and WaitForInput restarts the count. After a mere Alt or size change the queue gets
            // no key, even with wait set.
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
        rows = S().rows;
        cols = S().cols;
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
void SetAltHeld(bool down) {
    S().alt = down;
    S().altChanged = true;
}
void SetSize(int rows, int cols) {
    S().rows = rows;
    S().cols = cols;
    S().sizeChanged = true;
}
// The pointer holds only until the next Present or MakeHeadlessTerminal, which refill the vector.
const TermCell* PresentedGrid() { return S().grid.data(); }
int PresentedRows() { return S().shownRows; }
int PresentedCols() { return S().shownCols; }
TermCursor PresentedCursor() { return S().cursor; }
int Beeps() { return S().beeps; }
int64_t VirtualMs() { return S().clockMs; }
const std::string& ConsoleText() { return S().console; }

// Resets the state for a fresh run but keeps the hand-over routine, so that may be set before or
// after.
std::unique_ptr<Terminal> MakeHeadlessTerminal() {
    State& s = S();
    s.pending.clear();
    s.alt = s.altChanged = s.sizeChanged = false;
    s.rows = s.shownRows = TermRows;
    s.cols = s.shownCols = TermCols;
    s.grid.assign(TermCells, TermCell{});
    s.cursor = TermCursor{};
    s.beeps = 0;
    s.clockMs = 0;
    s.emptyPolls = 0;
    s.console.clear();
    return std::make_unique<HeadlessTerminal>();
}

} // namespace headless
