/*
 * Drives a program in a forked copy of the test process, by turns over two pipes. The test sends
 * one message and blocks in AwaitHandOver, where the child's next state record replaces the
 * screen, cursor, beeps and clock and adds to the console text and reports. The child sends that
 * record from ChildHandOver, takes one message in return and lets the program run on. SendState
 * and AwaitHandOver must agree on the fields and their order. After Finish the sending calls do
 * nothing and the last screen stays readable.
 */
#include "support/scenario.h"

#include "platform/key_decoder.h"
#include "platform/term_headless.h"
#include "platform/terminal.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#define SCENARIO_SANITIZER 1
#endif

// Messages between the test (parent) and the program (child), over two pipes.
// Child to parent, at every hand-over and at the end:
//   'W' or 'E', 4000 bytes of cells, cursor row and col (int32), visible,
//   beeps (int32), virtual clock (int64), new console text (string), new
//   reports (uint32 count, strings). A string is a uint32 length and bytes.
// A sanitizer error in the child sends a lone 'X' before the child dies.
// Parent to child: 'K' with a uint32 count of key texts (strings), or 'A'
// with one byte, 1 for Alt down.

namespace {

// A generous guard against a program that never waits again; never reached
// by a working test.
constexpr int HandOverDeadlineMs = 120000;

// A pipe may take only part of a large record, so the loop goes on from where the last write
// stopped.
bool WriteAll(int fd, const void* data, size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

// Reads exactly n bytes; with a deadline (ms >= 0) gives up when it passes.
bool ReadAll(int fd, void* data, size_t n, int deadlineMs = -1) {
    char* p = static_cast<char*>(data);
    while (n > 0) {
        if (deadlineMs >= 0) {
            pollfd pfd{fd, POLLIN, 0};
            int r = poll(&pfd, 1, deadlineMs);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
        }
        ssize_t got = read(fd, p, n);
        if (got < 0 && errno == EINTR) continue;
        // Zero means the other end is closed; a record cut off in the middle fails like an error.
        if (got <= 0) return false;
        p += got;
        n -= size_t(got);
    }
    return true;
}

void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}
void PutI64(std::string& out, int64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(char((uint64_t(v) >> (8 * i)) & 0xFF));
}
void PutStr(std::string& out, std::string_view s) {
    PutU32(out, uint32_t(s.size()));
    out.append(s);
}

bool GetU32(int fd, uint32_t& v) {
    uint8_t b[4];
    if (!ReadAll(fd, b, 4)) return false;
    // Each byte is widened before its shift; as a plain int, a top byte of 128 or more would run
    // into the sign bit.
    v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}
bool GetI64(int fd, int64_t& v) {
    uint8_t b[8];
    if (!ReadAll(fd, b, 8)) return false;
    uint64_t u = 0;
    for (int i = 7; i >= 0; --i) u = (u << 8) | b[i];
    v = int64_t(u);
    return true;
}
bool GetStr(int fd, std::string& s) {
    uint32_t n;
    if (!GetU32(fd, n)) return false;
    s.assign(n, '\0');
    return n == 0 || ReadAll(fd, s.data(), n);
}

// The child's side.
struct ChildLink {
    // True only in the forked child, so ScenarioReport and ChildEnd do nothing in the test's own
    // process.
    bool active = false;
    int toParent = -1, fromParent = -1;
    size_t consoleSent = 0;
    std::vector<std::string> reports; // not yet sent
    bool endSent = false;
};
ChildLink child;

// The size goes ahead of the cells so that the test can make room for them: 25 rows of 80 give
// 4000 bytes. Console text and reports go out as additions since the last record.
bool SendState(char type) {
    std::string m(1, type);
    const TermCell* g = headless::PresentedGrid();
    const int rows = headless::PresentedRows(), cols = headless::PresentedCols();
    PutU32(m, uint32_t(rows));
    PutU32(m, uint32_t(cols));
    for (int i = 0; i < rows * cols; ++i) {
        m.push_back(char(g[i].ch));
        m.push_back(char(g[i].attr));
    }
    TermCursor c = headless::PresentedCursor();
    PutU32(m, uint32_t(c.row));
    PutU32(m, uint32_t(c.col));
    m.push_back(c.visible ? 1 : 0);
    PutU32(m, uint32_t(headless::Beeps()));
    PutI64(m, headless::VirtualMs());
    const std::string& text = headless::ConsoleText();
    // With 100 bytes sent and 120 there now, the last 20 go out. substr throws if the text is
    // shorter than consoleSent, so it may only grow.
    PutStr(m, std::string_view(text).substr(child.consoleSent));
    child.consoleSent = text.size();
    PutU32(m, uint32_t(child.reports.size()));
    for (const auto& r : child.reports) PutStr(m, r);
    child.reports.clear();
    return WriteAll(child.toParent, m.data(), m.size());
}

// Called at the program's key wait. It uses _exit when the test is gone, because exit would run
// ChildEnd and write to the closed pipe again.
void ChildHandOver() {
    if (!SendState('W')) _exit(0);
    char type;
    if (!ReadAll(child.fromParent, &type, 1)) _exit(0); // the test is gone
    if (type == 'A') {
        char down;
        if (!ReadAll(child.fromParent, &down, 1)) _exit(0);
        headless::SetAltHeld(down != 0);
        return;
    }
    if (type == 'R') {
        uint32_t rows, cols;
        if (!GetU32(child.fromParent, rows) || !GetU32(child.fromParent, cols)) _exit(0);
        headless::SetSize(int(rows), int(cols));
        return;
    }
    uint32_t n;
    if (!GetU32(child.fromParent, n)) _exit(0);
    for (uint32_t i = 0; i < n; ++i) {
        std::string k;
        if (!GetStr(child.fromParent, k)) _exit(0);
        headless::PushKey(k);
    }
}

// Reached by return from the program or, through atexit, by a call of exit; endSent keeps the end
// record to one.
void ChildEnd() {
    if (!child.active || child.endSent) return;
    child.endSent = true;
    PresentConsole();
    SendState('E');
}

// Must not return: the copy of the test runner below it on the stack would go on and run the
// remaining tests a second time.
[[noreturn]] void RunChild(const std::function<int(int, char**)>& program,
                           const ScenarioOptions& opts) {
    if (!opts.dir.empty() && chdir(opts.dir.c_str()) != 0) {
        std::fprintf(stderr, "scenario: cannot enter %s: %s\n", opts.dir.c_str(),
                     std::strerror(errno));
        _exit(2);
    }
    unsetenv("NO_COLOR"); // the tester's own setting must not change the screen
    for (const auto& [name, value] : opts.env) setenv(name.c_str(), value.c_str(), 1);
#ifdef SCENARIO_SANITIZER
    __sanitizer_set_death_callback([] {
        char m = 'X';
        WriteAll(child.toParent, &m, 1);
    });
#endif
    OpenConsole(ConsoleKind::Headless);
    headless::SetSize(opts.rows, opts.cols);
    SyncConsoleSize();
    headless::SetHandOver(ChildHandOver);
    std::atexit(ChildEnd);
    std::vector<std::string> args{"tarn-mgr"};
    args.insert(args.end(), opts.args.begin(), opts.args.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int rc = program(int(args.size()), argv.data());
    ChildEnd();
    // _exit does not flush the stdio buffers, so they are written here.
    std::fflush(nullptr);
    // An exit status keeps eight bits: -1 becomes 255 and 256 becomes 0.
    _exit(rc & 0xFF);
}

} // namespace

// Kept until the next record goes out; reports made just before a fatal signal are lost.
void ScenarioReport(const std::string& s) {
    if (child.active) child.reports.push_back(s);
}

Scenario::Scenario(std::function<int()> program, ScenarioOptions opts) {
    Start([program](int, char**) { return program(); }, opts);
}

Scenario::Scenario(std::function<int(int, char**)> program, ScenarioOptions opts) {
    Start(std::move(program), opts);
}

void Scenario::Start(std::function<int(int, char**)> program, const ScenarioOptions& opts) {
    rows_ = opts.rows;
    cols_ = opts.cols;
    cells_.assign(size_t(rows_) * size_t(cols_) * 2, 0);
    for (size_t i = 0; i < cells_.size(); i += 2) {
        cells_[i] = ' ';
        cells_[i + 1] = 0x07;
    }
    int down[2], up[2];
    if (pipe(down) != 0 || pipe(up) != 0) {
        ADD_FAILURE() << "scenario: pipe failed: " << std::strerror(errno);
        ended_ = true;
        return;
    }
    // Text still buffered at the fork would be printed by both processes, since the child flushes
    // its copy too.
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ < 0) {
        ADD_FAILURE() << "scenario: fork failed: " << std::strerror(errno);
        ended_ = true;
        return;
    }
    if (pid_ == 0) {
        // Each side closes the ends it does not use. A child that kept down[1] would hold its own
        // input open and never see the test go away.
        close(down[1]);
        close(up[0]);
        child.active = true;
        child.fromParent = down[0];
        child.toParent = up[1];
        RunChild(program, opts);
    }
    // With up[1] left open here, the death of the child would not close the pipe and the reads
    // would wait for ever.
    close(down[0]);
    close(up[1]);
    toChild_ = down[1];
    fromChild_ = up[0];
    AwaitHandOver();
}

Scenario::~Scenario() {
    // A program still waiting for a key is killed without a failure; waitpid then keeps it from
    // staying as a zombie.
    if (pid_ > 0 && !ended_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (toChild_ >= 0) close(toChild_);
    if (fromChild_ >= 0) close(fromChild_);
}

void Scenario::AwaitHandOver() {
    if (ended_) return;
    char type = 0;
    pollfd pfd{fromChild_, POLLIN, 0};
    int ready;
    do ready = poll(&pfd, 1, HandOverDeadlineMs);
    while (ready < 0 && errno == EINTR);
    if (ready == 0) {
        ADD_FAILURE() << "scenario: the program neither waits for a key nor ends";
        // Tells Finish that the signal is the harness's own, so it adds no second failure. The
        // kill closes the pipe, so the read below normally fails and leads to Finish.
        stopped_ = true;
        kill(pid_, SIGKILL);
    }
    if (!ReadAll(fromChild_, &type, 1)) {
        Finish();
        return;
    }
    if (type == 'X') {
        ADD_FAILURE() << "scenario: the program hit a sanitizer error (its report is above)";
        stopped_ = true;
        Finish();
        return;
    }
    uint32_t rows = 0, cols = 0;
    bool ok = GetU32(fromChild_, rows) && GetU32(fromChild_, cols) && rows > 0 && cols > 0 &&
              rows < 10000 && cols < 10000;
    if (ok) {
        rows_ = int(rows);
        cols_ = int(cols);
        cells_.assign(size_t(rows) * size_t(cols) * 2, 0);
        ok = ReadAll(fromChild_, cells_.data(), cells_.size());
    }
    uint32_t row = 1, col = 1, beeps = 0, count = 0;
    char visible = 1;
    std::string text;
    // The chain reads in the order SendState wrote and stops at the first short read, leaving the
    // later fields as they were.
    ok = ok && GetU32(fromChild_, row) && GetU32(fromChild_, col) &&
         ReadAll(fromChild_, &visible, 1) && GetU32(fromChild_, beeps) &&
         GetI64(fromChild_, clockMs_) && GetStr(fromChild_, text) && GetU32(fromChild_, count);
    for (uint32_t i = 0; ok && i < count; ++i) {
        std::string r;
        ok = GetStr(fromChild_, r);
        if (ok) reports_.push_back(std::move(r));
    }
    cursorRow_ = int(row);
    cursorCol_ = int(col);
    cursorVisible_ = visible != 0;
    beeps_ = int(beeps);
    console_ += text;
    if (!ok || type == 'E') Finish();
}

// The child has ended (or was stopped): collect its status.
void Scenario::Finish() {
    ended_ = true;
    int st = 0;
    pid_t r;
    do r = waitpid(pid_, &st, 0);
    while (r < 0 && errno == EINTR);
    if (r != pid_) {
        status_ = -1;
    } else if (WIFEXITED(st)) {
        status_ = WEXITSTATUS(st);
    } else if (WIFSIGNALED(st)) {
        // The shell's convention: SIGKILL, number 9, gives 137.
        status_ = 128 + WTERMSIG(st);
        if (!stopped_) ADD_FAILURE() << "scenario: the program was killed by signal " << WTERMSIG(st);
    }
}

void Scenario::SendKeys(const std::vector<std::string>& keys) {
    if (ended_ || keys.empty()) return;
    std::string m(1, 'K');
    PutU32(m, uint32_t(keys.size()));
    for (const auto& k : keys) PutStr(m, k);
    if (!WriteAll(toChild_, m.data(), m.size())) {
        Finish();
        return;
    }
    AwaitHandOver();
}

void Scenario::SendAlt(bool down) {
    if (ended_) return;
    char m[2] = {'A', char(down ? 1 : 0)};
    if (!WriteAll(toChild_, m, 2)) {
        Finish();
        return;
    }
    AwaitHandOver();
}

// rows_ and cols_ keep the old size until the child's answering record brings the new one.
void Scenario::Resize(int rows, int cols) {
    if (ended_) return;
    std::string m(1, 'R');
    PutU32(m, uint32_t(rows));
    PutU32(m, uint32_t(cols));
    if (!WriteAll(toChild_, m.data(), m.size())) {
        Finish();
        return;
    }
    AwaitHandOver();
}

// One hand-over for each character: "abc" makes three, where TypeAhead sends all three keys in one
// message. It stops early if the program ends.
void Scenario::Type(std::string_view keys) {
    for (char c : keys) {
        if (ended_) return;
        SendKeys({std::string(1, c)});
    }
}

void Scenario::Key(int code) { SendKeys({KeyTextOf(code)}); }

void Scenario::TypeAhead(std::string_view keys) {
    std::vector<std::string> k;
    for (char c : keys) k.emplace_back(1, c);
    SendKeys(k);
}

void Scenario::TypeAheadKeys(const std::vector<int>& codes) {
    std::vector<std::string> k;
    for (int c : codes) k.push_back(KeyTextOf(c));
    SendKeys(k);
}

void Scenario::Click(int row, int col) { SendKeys({MouseClickText(row, col)}); }

void Scenario::Wheel(bool up) {
    std::deque<KeyText> keys;
    // Mouse reports in the SGR form: button 64 is wheel up and 65 wheel down, here at column 40,
    // row 10. They pass through DecodeKeys, so the program gets the keys that decoder makes of
    // them.
    const std::string report = up ? "\033[<64;40;10M" : "\033[<65;40;10M";
    DecodeKeys(std::u32string(report.begin(), report.end()), {}, true, keys);
    SendKeys(std::vector<std::string>(keys.begin(), keys.end()));
}

void Scenario::HoldAlt(bool down) { SendAlt(down); }

std::string Scenario::Row(int row) const { return WideRow(row).substr(0, TermCols); }

std::string Scenario::WideRow(int row) const {
    std::string s(size_t(cols_), ' ');
    if (row < 1 || row > rows_) return s;
    for (int c = 0; c < cols_; ++c) s[size_t(c)] = char(cells_[size_t(((row - 1) * cols_ + c) * 2)]);
    return s;
}

// Positions count from 1 and cells take two bytes: row 2, column 5 of an 80-column screen is at
// (80 + 4) * 2 = 168, its attribute at 169. Outside the window the result is 0.
uint8_t Scenario::Ch(int row, int col) const {
    if (row < 1 || row > rows_ || col < 1 || col > cols_) return 0;
    return cells_[size_t(((row - 1) * cols_ + col - 1) * 2)];
}

uint8_t Scenario::Attr(int row, int col) const {
    if (row < 1 || row > rows_ || col < 1 || col > cols_) return 0;
    return cells_[size_t(((row - 1) * cols_ + col - 1) * 2 + 1)];
}

std::string Scenario::Screen() const {
    std::string s;
    for (int r = 1; r <= rows_; ++r) {
        if (r > 1) s.push_back('\n');
        s += Row(r);
    }
    return s;
}

// Looks at full rows, so it also finds text beyond column 80, which Screen leaves out.
bool Scenario::Contains(std::string_view text) const {
    for (int r = 1; r <= rows_; ++r)
        if (WideRow(r).find(text) != std::string::npos) return true;
    return false;
}
